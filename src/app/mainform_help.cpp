// Help and history.
#include "app/mainform.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/file_names.h"
#include "app/historyform.h"
#include "platform/ui/orvo_ui_services.h"

void TFormMain::mm_help_evaluatorClick()
{
    const QString path = DataFileName(help_file_);
    QFile file(path);
    // An empty name or a file that cannot be opened gives a message naming the current folder and
    // opens no window.
    if (help_file_.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        ui_.ShowMessage(QStringLiteral("Error"),
            QStringLiteral("The help file \"%1\" could not be opened in %2.")
                .arg(help_file_, QDir::currentPath()));
        return;
    }
    const QString html = QString::fromUtf8(file.readAll());
    // Built once and reused; each later call reloads the HTML into the same browser.
    if (!help_window_) {
        // Qt::Window makes it a separate top-level window that the form still owns.
        help_window_ = new QDialog(this, Qt::Window);
        help_window_->setObjectName(QStringLiteral("HelpWindow"));
        help_window_->setWindowTitle(QStringLiteral("Orvo Tracking Evaluator Help"));
        help_window_->resize(640, 560);
        auto* browser = new QTextBrowser(help_window_);
        browser->setObjectName(QStringLiteral("HelpBrowser"));
        browser->setOpenExternalLinks(true);
        auto* layout = new QVBoxLayout(help_window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
    }
    auto* browser = help_window_->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
    // Relative images and links resolve against the help file's own folder.
    browser->setSearchPaths({QFileInfo(path).absolutePath()});
    browser->setHtml(html);
    help_window_->show();
    // Non-modal; a window already open is brought to the front.
    help_window_->raise();
}

void TFormMain::mm_help_historyClick()
{
    // Modal, and only when the history form exists.
    if (frm_History) frm_History->exec();
}
