// The video view: the picture under the boxes, the boxes of the shown frame
// and the box of the clicked grid row.
#include "app/Mainform.h"

#include <QSlider>
#include <new>

#include "app/orvo_numbers_ui.h"
#include "controls/graphicslistcontrol.h"
#include "controls/imagecontrol.h"
#include "controls/overlay.h"
#include "controls/zoompanel.h"
#include "imaging/pixcolor.h"
#include "imaging/pixcore.h"
#include "platform/ui/orvo_string_grid.h"

void TFormMain::mm_VideoOpenClick()
{
    // Opening an AVI file comes with the video view.
}

void TFormMain::mm_VideoCloseClick()
{
    // Closing the AVI file comes with the video view.
}

void TFormMain::ShowVideoFrame(const orvoFrameEval*)
{
    // Reading the AVI frame into the video image comes with the video view.
}

void TFormMain::InitVideoImage()
{
    video_image_.reset(NewImageRGB(720, 576));
    if (!video_image_) throw std::bad_alloc();
    vid_ic->SetImage(video_image_.get());
    vid_ic->Invalidate();
    vid_zp->SetClientRatio(static_cast<float>(video_image_->xsize) / static_cast<float>(video_image_->ysize));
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
