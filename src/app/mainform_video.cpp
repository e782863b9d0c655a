// The video commands and the video view's steps in the frame browser: the
// video frame under the boxes, the boxes of the shown frame and the box of
// the clicked grid row, the canvas without a video, the frame offset.
#include "app/mainform.h"

#include <QFileInfo>

#include "app/frame_browser.h"
#include "app/numbers_ui.h"
#include "app/recent_files.h"
#include "app/sequence_picture.h"
#include "app/sets_panel.h"
#include "app/track_timelines.h"
#include "app/standard_views.h"
#include "app/video_panel.h"
#include "platform/ui/orvo_handler.h"
#include "platform/ui/orvo_string_grid.h"
#include "platform/ui/orvo_ui_services.h"

namespace {

// "Video files" first; FFmpeg reads the other containers through the same path.
const char kVideoFilter[] = "Video files (*.avi)|*.avi|"
                            "All videos (*.avi *.mp4 *.mkv *.mov *.webm)|*.avi;*.mp4;*.mkv;*.mov;*.webm|"
                            "All files (*)|*";

} // namespace

void TFormMain::mm_VideoOpenClick()
{
    QString file = LastFolder("video");
    int filter_index = 1;
    if (!ui_.OpenFile(QStringLiteral("Open video"), QLatin1String(kVideoFilter), &filter_index, &file))
        return;
    OpenVideo(file);
}

void TFormMain::mm_VideoOpenFolderClick()
{
    QString folder = LastFolder("video");
    if (!ui_.ChooseFolder(QStringLiteral("Open a folder of numbered images"), &folder)) return;
    OpenVideo(folder);
}

void TFormMain::OpenVideo(const QString& file_name)
{
    if (LoadVideo(file_name)) DisplayFrameInfo();
}

bool TFormMain::LoadVideo(const QString& file_name)
{
    // The panel closes the previous video before anything can fail: from
    // here on no frame of it is shown.
    video_open = false;
    video_file_.clear();
    QString status;
    bool opened = false;
    try {
        opened = video_->Open(file_name, &status);
    } catch (...) {
        FitCanvasToSequence();
        UpdateTitle();
        throw;
    }
    SetStatusText(status);
    if (!opened) {
        FitCanvasToSequence();
        UpdateTitle();
        return false;
    }
    video_open = true;
    video_file_ = file_name;
    RememberFolder("video", file_name);
    AddRecent(recent_video_, file_name);
    SuggestVideoOffset();
    UpdateTitle();
    return true;
}

void TFormMain::mm_VideoCloseClick()
{
    video_->Close();
    video_open = false;
    video_file_.clear();
    FitCanvasToSequence();
    UpdateTitle();
    DisplayFrameInfo();
}

void TFormMain::mm_VideoFitClick()
{
    video_->Fit();
}

void TFormMain::mm_VideoActualSizeClick()
{
    video_->ActualSize();
}

void TFormMain::vid_offset_sbChange()
{
    if (evaluated && !params_changed) ShowFrame(Context(), browser_->Position());
}

void TFormMain::FitCanvasToSequence()
{
    if (video_open) return;
    const QSize size = SequencePictureSize(*Context(), Files(orvoSide::gt), QSize(720, 576));
    video_->SetCanvas(size.width(), size.height());
}

void TFormMain::SuggestVideoOffset()
{
    if (!video_open) return;
    // MOTChallenge frames count from 1, a video file's from 0; the images of
    // a folder carry the annotation's own numbers.
    if (Files(orvoSide::gt).has_mot_boxes() && !video_->IsImageFolder())
        video_->SetOffset(1, QStringLiteral("Frame offset 1: MOTChallenge frames count from 1"));
    else
        video_->SetOffset(0);
}

void TFormMain::ShowVideoFrame(const orvoFrameEval* record)
{
    if (!video_open || !record || orvo_event_set_is_empty(&Context()->gt)) return;
    // A frame that cannot be decoded is reported, and the rest of the frame
    // view (graphs, status) still follows the track bar.
    RunHandler(ui_, [&] { video_->ShowFrame(record->frame); });
}

void TFormMain::DrawFrameBoxes(const orvoFrameEval* record)
{
    video_->DrawBoxes(record);
    DrawOverlay(record);
}

void TFormMain::HighlightSelectedBox(bool gt)
{
    if (const auto box = sets_->SelectedObjectBox(gt)) video_->Highlight(box->x0, box->y0, box->x1, box->y1);
}

void TFormMain::sg_objects_data_gtClick()
{
    RedrawWithSelectedBox(true);
}

void TFormMain::sg_objects_data_eClick()
{
    RedrawWithSelectedBox(false);
}

void TFormMain::RedrawWithSelectedBox(bool gt)
{
    // Only an evaluated sequence has frame records whose boxes are the sets' own.
    if (!evaluated || Context()->frames.empty()) return;
    const size_t index = static_cast<size_t>(browser_->Position());
    const orvoFrameEval* record = index < Context()->frames.size() ? &Context()->frames[index] : nullptr;
    // The clicked row's track is picked in the other views too.
    const int row = sets_->SelectedObjectRow(gt);
    if (record && row > 0) {
        const orvoEventSelection& selection = gt ? record->gt : record->e;
        if (static_cast<size_t>(row - 1) < selection.events.size()) {
            views_->Pick({true, gt, selection.events[static_cast<size_t>(row - 1)]->id});
            timelines_->Pick(views_->Picked());
        }
    }
    DrawFrameBoxes(record);
    HighlightSelectedBox(gt);
}
