// orvo-evaluator: the desktop evaluator.
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "app/application.h"
#include "app/start_options.h"
#include "base/orvo_files.h"
#include "platform/ui/orvo_qt_ui_services.h"

int main(int argc, char** argv)
{
    // A report being written when the user interrupts the program leaves no
    // temporary file behind.
    orvo_install_file_signal_handlers();
    {
        // --help and --version answer before the application connects to a
        // display, so they work without one.
        QStringList raw;
        for (int i = 0; i < argc; ++i)
            raw << QString::fromLocal8Bit(argv[i]);
        const TStartCommand early = ParseEarlyCommand(raw);
        if (early.quit) {
            std::fputs(early.text.toLocal8Bit().constData(), stdout);
            return early.exit_code;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvo Tracking Evaluator"));
    // Where the settings (window layout, recent files, folders) are kept.
    QApplication::setOrganizationName(QStringLiteral("Orvo"));
    const TStartCommand command = ParseStartCommand(QApplication::arguments());
    if (command.quit) {
        std::fputs(command.text.toLocal8Bit().constData(), command.exit_code == 0 ? stdout : stderr);
        return command.exit_code;
    }
    try {
        TQtUiServices ui;
        TOrvoApplication forms(ui);
        ui.SetParent(forms.FormMain.get());
        forms.FormMain->show();
        forms.FormMain->StartWith(command.options);
        if (!command.options.grab.isEmpty()) {
            const auto grab = [&] {
                if (forms.FormMain->grab().save(command.options.grab)) {
                    QApplication::exit(0);
                } else {
                    std::fprintf(stderr, "orvo-evaluator: \"%s\": the picture could not be saved.\n",
                        command.options.grab.toLocal8Bit().constData());
                    QApplication::exit(1);
                }
            };
            // Once the window has been laid out and painted, and the standard
            // metrics' events of both trackers are in the views.
            QTimer::singleShot(0, forms.FormMain.get(), [&, grab] {
                forms.FormMain->WaitForStandard();
                forms.FormMain->WaitForComparison();
                QTimer::singleShot(0, grab);
            });
        }
        return QApplication::exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), QString());
    }
    return 1;
}
