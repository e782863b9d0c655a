// The video view: the video file and its frame under the boxes, the boxes of
// the shown frame and the box of the clicked grid row.
#include "app/mainform.h"

#include <QFileInfo>
#include <QSlider>
#include <algorithm>
#include <new>
#include <string>

#include "app/numbers_ui.h"
#include "controls/graphicslistcontrol.h"
#include "controls/imagecontrol.h"
#include "controls/overlay.h"
#include "controls/zoompanel.h"
#include "imaging/pixcolor.h"
#include "imaging/pixcore.h"
#include "platform/media/orvo_image_sequence.h"
#include "platform/ui/orvo_handler.h"
#include "platform/ui/orvo_string_grid.h"
#include "video/avfile.h"

namespace {

// "Video files" first; FFmpeg reads the other containers through the same path.
const char kVideoFilter[] = "Video files (*.avi)|*.avi|"
                            "All videos (*.avi *.mp4 *.mkv *.mov *.webm)|*.avi;*.mp4;*.mkv;*.mov;*.webm|"
                            "All files (*)|*";

// The frame shown on opening: 0, or for a folder of numbered images the
// number of its first image (MOTChallenge images start at 1, and a number
// without an image shows black).
int FirstVideoFrame(const QString& file_name)
{
    if (!QFileInfo(file_name).isDir()) return 0;
    orvoImageSequence sequence;
    std::string why;
    if (!orvo_find_image_sequence(file_name.toStdString(), &sequence, &why) || sequence.images.empty())
        return 0;
    return std::max(sequence.images.front().first, 0);
}

} // namespace

void TFormMain::mm_VideoOpenClick()
{
    QString file;
    int filter_index = 1;
    if (!ui_.OpenFile(QStringLiteral("Open video"), QLatin1String(kVideoFilter), &filter_index, &file))
        return;
    OpenVideo(file);
}

void TFormMain::mm_VideoOpenFolderClick()
{
    QString folder;
    if (!ui_.ChooseFolder(QStringLiteral("Open a folder of numbered images"), &folder)) return;
    OpenVideo(folder);
}

void TFormMain::OpenVideo(const QString& file_name)
{
    if (LoadVideo(file_name)) DisplayFrameInfo();
}

bool TFormMain::LoadVideo(const QString& file_name)
{
    // Open closes the previous video before it can fail: from here on no
    // frame is read until a new video is open.
    video_open = false;
    AVIFile.Open(file_name.toStdString(), AVModeRead, AVStreamVideo, true);
    const TAVVideoFormat format = AVIFile.GetVideoFormat();
    if (AVIFile.GetVideoLength() == 0) {
        SetStatusText(QStringLiteral("Video loading from AVI file failed."));
        video_open = false;
        return false;
    }
    ReplaceVideoImage(format.width, format.height);
    AVIFile.Seek(FirstVideoFrame(file_name));
    AVIFile.ReadFrameImage(video_image_.get());
    vid_ic->Invalidate();
    SetStatusText(QStringLiteral("Video loading from AVI file done."));
    video_open = true;
    return true;
}

void TFormMain::mm_VideoCloseClick()
{
    if (video_image_) {
        ImageFill(video_image_.get(), 0);
        vid_ic->Invalidate();
    }
    AVIFile.Close();
    video_open = false;
    DisplayFrameInfo();
}

void TFormMain::ShowVideoFrame(const orvoFrameEval* record)
{
    if (!video_open || !video_image_ || !record || orvo_event_set_is_empty(&EvalContext->gt)) return;
    // A frame the video does not have leaves the last one on screen; a
    // negative frame number compares as a large one.
    const auto frame = static_cast<uint32_t>(record->frame);
    if (frame >= static_cast<uint32_t>(AVIFile.GetVideoLength())) return;
    // A frame that cannot be decoded is reported, and the rest of the frame
    // view (graphs, status) still follows the track bar.
    RunHandler(ui_, [&] {
        AVIFile.Seek(record->frame);
        AVIFile.ReadFrameImage(video_image_.get());
        vid_ic->Invalidate();
    });
}

void TFormMain::InitVideoImage()
{
    ReplaceVideoImage(720, 576);
}

void TFormMain::ReplaceVideoImage(int width, int height)
{
    ImageOwner image(NewImageRGB(width, height));
    if (!image) throw std::bad_alloc();
    // The control lets go of the old picture before it is freed.
    vid_ic->SetImage(image.get());
    video_image_ = std::move(image);
    vid_ic->Invalidate();
    vid_zp->SetClientRatio(static_cast<float>(width) / static_cast<float>(height));
    vid_zp->Reset();
}

void TFormMain::FreeVideoImage()
{
    if (!video_image_) return;
    // The control must not paint a freed image.
    vid_ic->SetImage(nullptr);
    video_image_.reset();
}

void TFormMain::DrawFrameBoxes(const orvoFrameEval* record)
{
    GraphicsListStruct* list = vid_glc->List();
    ClearList(list);
    if (video_image_ && record) {
        const auto add = [list](const orvoEventSelection& selection, uint32_t color) {
            for (const _orvoEvent* e : selection.events) {
                GraphicsRectangleStruct box;
                box.color = color;
                box.left = static_cast<float>(e->x0);
                box.top = static_cast<float>(e->y0);
                box.right = static_cast<float>(e->x1);
                box.bottom = static_cast<float>(e->y1);
                AddRectangleToList(list, &box);
            }
        };
        // E first, so a GT box lies over an E box in the same place.
        add(record->e, ColorRef(QColor(0xFF, 0x00, 0x00)));
        add(record->gt, ColorRef(QColor(0x00, 0x80, 0x00)));
    }
    vid_glc->Invalidate();
}

void TFormMain::HighlightSelectedBox(TStringGrid* grid)
{
    const int row = grid->SelectionTop();
    if (row <= 0) return;
    GraphicsRectangleStruct box;
    box.color = ORVO_COLORREF_WHITE;
    box.left = static_cast<float>(StrToInt(grid->Cells(2, row)));
    box.top = static_cast<float>(StrToInt(grid->Cells(3, row)));
    box.right = static_cast<float>(StrToInt(grid->Cells(4, row)));
    box.bottom = static_cast<float>(StrToInt(grid->Cells(5, row)));
    AddRectangleToList(vid_glc->List(), &box);
    vid_glc->Invalidate();
}

void TFormMain::sg_objects_data_gtClick()
{
    RedrawWithSelectedBox(sg_objects_data_gt);
}

void TFormMain::sg_objects_data_eClick()
{
    RedrawWithSelectedBox(sg_objects_data_e);
}

void TFormMain::RedrawWithSelectedBox(TStringGrid* grid)
{
    // Only an evaluated sequence has frame records whose boxes are the sets' own.
    if (!evaluated || EvalContext->frames.empty()) return;
    const size_t index = static_cast<size_t>(tb_frame->value());
    DrawFrameBoxes(index < EvalContext->frames.size() ? &EvalContext->frames[index] : nullptr);
    HighlightSelectedBox(grid);
}
