// Files that come to the window other than through its menus: dropped on it,
// chosen from the recent files; and the folders the file dialogs start in.
#include "app/mainform.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

#include "app/recent_files.h"
#include "platform/ui/orvo_ui_services.h"

namespace {

// Containers that hold a video; a folder is a folder of numbered images.
bool IsVideoPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir()) return true;
    static const QStringList kVideos = {QStringLiteral("avi"), QStringLiteral("mp4"), QStringLiteral("mkv"),
        QStringLiteral("mov"), QStringLiteral("webm"), QStringLiteral("mpg"), QStringLiteral("mpeg"),
        QStringLiteral("m4v"), QStringLiteral("wmv"), QStringLiteral("flv"), QStringLiteral("ts")};
    return kVideos.contains(info.suffix().toLower());
}

QStringList LocalFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

} // namespace

void TFormMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event)
{
    const QStringList paths = LocalFiles(event->mimeData());
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    RunHandler(ui_, [this, paths] {
        if (Context()) DropFiles(paths);
    });
}

void TFormMain::DropFiles(const QStringList& paths)
{
    QStringList events;
    QString video;
    for (const QString& path : paths) {
        if (IsVideoPath(path))
            video = path; // of several, the last
        else
            events << path;
    }
    // The first file for a set loads it anew, the next ones are added.
    bool gt_loaded = false, e_loaded = false;
    for (const QString& path : events) {
        const int choice = ui_.Choose(QStringLiteral("Dropped file"),
            QStringLiteral("Load \"%1\" as Ground Truth or as Estimation (the tracker's output)?")
                .arg(QFileInfo(path).fileName()),
            {QStringLiteral("Ground Truth"), QStringLiteral("Estimation"), QStringLiteral("Skip")});
        if (choice != 0 && choice != 1) continue;
        const bool gt = choice == 0;
        bool& loaded = gt ? gt_loaded : e_loaded;
        orvoEventSet* set = gt ? &Context()->gt : &Context()->e;
        const QString what = gt ? QStringLiteral("Ground Truth") : QStringLiteral("Estimate");
        const QString title = QStringLiteral("File with %1 Events").arg(what);
        if (loaded)
            RunSetCommand(set, false, gt, QStringLiteral("Add %1 Events").arg(what), title,
                gt ? QStringLiteral("Ground Truth data from file was added to the GT set.")
                   : QStringLiteral("Estimation data from file was added to the E set."),
                path, std::nullopt);
        else
            loaded = RunSetCommand(set, true, gt, QStringLiteral("Load %1 Events").arg(what), title,
                gt ? QStringLiteral("Ground Truth data from file was loaded to the GT set.")
                   : QStringLiteral("Estimation data from file was added to the E set."),
                path, std::nullopt);
    }
    if (!video.isEmpty()) OpenVideo(video);
}

void TFormMain::AddRecent(TRecentFiles* list, const QString& path)
{
    if (list) list->Add(path);
}

QString TFormMain::LastFolder(const char* what) const
{
    return QSettings().value(QStringLiteral("folders/") + QLatin1String(what)).toString();
}

void TFormMain::RememberFolder(const char* what, const QString& path)
{
    const QFileInfo info(path);
    // A folder of images opened as a video: the next dialog starts beside it.
    const QString folder = info.isDir() ? info.absoluteDir().absolutePath() : info.absolutePath();
    QSettings().setValue(QStringLiteral("folders/") + QLatin1String(what), folder);
}
