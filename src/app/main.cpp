// orvo-evaluator: the desktop evaluator.
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "app/application.h"
#include "app/benchmark_panel.h"
#include "app/mainform.h"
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
    // Without anyone to answer a box (--grab, or a platform with no
    // display) every box would wait for ever: errors go to standard error
    // and end the run with 1.
    const TStartOptions& options = command.options;
    const bool unattended = !options.grab.isEmpty() || PlatformHasNoDisplay();
    try {
        TQtUiServices shown;
        TUnattendedUiServices told(stderr);
        TQtUiServices& ui = unattended ? told : shown;
        TOrvoApplication forms(ui);
        ui.SetParent(forms.FormMain.get());
        forms.FormMain->show();
        forms.FormMain->StartWith(options);
        if (told.Errors() > 0) return 1;
        if (!options.grab.isEmpty()) {
            const auto grab = [&] {
                QString why;
                if (SavePicture(forms.FormMain->grab().toImage(), options.grab, options.grab_format, &why)) {
                    QApplication::exit(0);
                } else {
                    std::fprintf(stderr, "orvo-evaluator: \"%s\": %s\n", options.grab.toLocal8Bit().constData(),
                        why.toLocal8Bit().constData());
                    QApplication::exit(1);
                }
            };
            // Once the window has been laid out and painted, the standard
            // metrics' events of both trackers are in the views and a
            // benchmark asked for has been evaluated.
            QTimer::singleShot(0, forms.FormMain.get(), [&, grab] {
                forms.FormMain->WaitForEvaluation();
                forms.FormMain->WaitForStandard();
                forms.FormMain->WaitForComparison();
                if (TBenchmarkPanel* benchmark = forms.FormMain->BenchmarkPanel()) benchmark->WaitForRun();
                if (told.Errors() > 0) {
                    QApplication::exit(1);
                    return;
                }
                QTimer::singleShot(0, grab);
            });
        }
        const int code = QApplication::exec();
        return told.Errors() > 0 ? 1 : code;
    } catch (const std::exception& e) {
        if (unattended)
            std::fprintf(stderr, "orvo-evaluator: %s\n", e.what());
        else
            QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromUtf8(e.what()));
    } catch (...) {
        if (unattended)
            std::fputs("orvo-evaluator: the program failed.\n", stderr);
        else
            QMessageBox::critical(nullptr, QApplication::applicationName(), QString());
    }
    return 1;
}
