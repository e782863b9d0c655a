// Pictures of the views to save: the frame with its boxes and legend, the
// graphs and the timelines.
#include "app/mainform.h"

#include <QFileInfo>
#include <stdexcept>

#include "app/frame_browser.h"
#include "app/graphs_panel.h"
#include "app/track_timelines.h"
#include "app/video_panel.h"
#include "platform/ui/orvo_ui_services.h"

// Offers a save dialog for a picture in the given formats, then paints and writes the picture
// through SavePicture. It returns true only when the file was written. A cancelled dialog or a
// failed write returns false.
bool TFormMain::SavePictureAs(const QString& title, const QString& name,
    std::initializer_list<TPictureFormat> formats, QSize size, const std::function<void(QPainter&)>& paint)
{
    // The dialog starts on its first filter, which is the first of the listed formats.
    int filter_index = 1;
    // The suggested file sits inside the last pictures folder if that folder still exists.
    // Otherwise it is the bare name.
    QString file =
        QFileInfo(LastFolder("pictures")).isDir() ? LastFolder("pictures") + QLatin1Char('/') + name : name;
    if (!ui_.SaveFile(title, PictureFilter(formats), &filter_index, &file)) return false;
    // The format comes from ChosenPictureFormat, which is given the chosen file and filter index.
    const TPictureFormat format = ChosenPictureFormat(&file, filter_index, formats);
    QString why;
    if (!SavePicture(file, format, size, paint, &why)) {
        SetStatusText(QStringLiteral("The picture was not saved."));
        ui_.ShowMessage(
            QStringLiteral("Error"), QStringLiteral("The picture could not be saved into ") + why);
        return false;
    }
    // The folder is remembered only after a successful write.
    RememberFolder("pictures", file);
    SetStatusText(QStringLiteral("The picture was saved to \"%1\".").arg(file));
    return true;
}

void TFormMain::SaveFramePictureClick()
{
    const QSize size = video_->PictureSize();
    // A zero or negative width or height means no picture is shown.
    if (size.isEmpty()) throw std::runtime_error("There is no picture to save.");
    // The name takes the current position only after an evaluation. For example, sequence
    // "/x/seq01.txt" at position text "12" gives "seq01_frame_12". Before an evaluation it ends in
    // "_frame_none".
    const QString frame = evaluated ? FrameText(browser_->Position()) : QStringLiteral("none");
    const QString base =
        sequence_name.isEmpty() ? QStringLiteral("frame") : QFileInfo(sequence_name).completeBaseName();
    SavePictureAs(QStringLiteral("Save the frame picture"), base + QStringLiteral("_frame_") + frame,
        {TPictureFormat::Png}, size, [this](QPainter& painter) { video_->PaintPicture(painter); });
}

void TFormMain::SaveGraphsPictureClick()
{
    const QSize size = graphs_panel_->PictureSize();
    // The graphs may be saved as PNG or SVG. The size is captured so that the painting fills the
    // same size the dialog saved.
    SavePictureAs(QStringLiteral("Save the graphs picture"), QStringLiteral("graphs"),
        {TPictureFormat::Png, TPictureFormat::Svg}, size,
        [this, size](QPainter& painter) { graphs_panel_->PaintPicture(painter, size); });
}

void TFormMain::SaveTimelinesPictureClick()
{
    const QSize size = timelines_->PictureSize();
    // The timelines are saved the same way as the graphs, as PNG or SVG at the view's picture
    // size.
    SavePictureAs(QStringLiteral("Save the timelines picture"), QStringLiteral("timelines"),
        {TPictureFormat::Png, TPictureFormat::Svg}, size,
        [this, size](QPainter& painter) { timelines_->PaintPicture(painter, size); });
}
