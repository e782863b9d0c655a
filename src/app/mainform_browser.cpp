// The frame browser: the frame at the track bar's position in the object
// grids, the F-measure table, the frame errors, the video view and the graphs.
#include "app/mainform.h"

#include "app/error_graphs.h"
#include "app/frame_browser.h"
#include "app/graphs_panel.h"
#include "app/result_tables.h"
#include "app/sets_panel.h"
#include "app/shown_results.h"
#include "app/track_timelines.h"
#include "platform/ui/orvo_string_grid.h"
#include "platform/ui/orvo_ui_services.h"

void TFormMain::SetFrameLabel()
{
    const orvoEventSet& gt = Context()->gt;
    if (orvo_event_set_is_empty(&gt) || gt.frames.empty()) {
        browser_->SetLabel({}, 0);
        return;
    }
    // The track bar and the context follow the GT frame list after every
    // completed set command; the bounds only guard a command that stopped.
    const size_t count = gt.frames.size();
    const size_t last = Context()->frame_count() > 0 ? Context()->frame_count() - 1 : count - 1;
    browser_->SetLabel(gt.frames, last);
}

void TFormMain::BrowserMessage(const QString& text)
{
    // A page step that a held mouse button repeats, or a drag, would raise
    // one box per step, even under the box.
    browser_->StopRepeat();
    if (browser_message_open_) return;
    browser_message_open_ = true;
    ui_.ShowMessage(QStringLiteral("Error"), text);
    browser_message_open_ = false;
}

void TFormMain::DisplayFrameInfo()
{
    if (orvo_event_set_is_empty(&Context()->gt)) {
        browser_->SetLabel({}, 0);
        BrowserMessage(QStringLiteral("No data in GT set. Load them first."));
        return;
    }
    SetFrameLabel();
    if (orvo_event_set_is_empty(&Context()->e))
        BrowserMessage(QStringLiteral("No data in E set. Load them first."));
    else if (params_changed)
        BrowserMessage(QStringLiteral("Evaluation parameters have changed. Evaluate the sequence again."));
    else if (evaluated)
        ShowFrame(Context(), browser_->Position());
    else
        BrowserMessage(QStringLiteral("Evaluate the sequence first."));
}

void TFormMain::ShowFrame(orvoEventsEval* context, int index)
{
    if (!context || index < 0 || static_cast<uint32_t>(index) >= context->frame_count()) {
        ClearFrameView();
        return;
    }
    const auto position = static_cast<size_t>(index);
    const orvoFrameEval& record = context->frames[position];
    SetFrameLabel();
    sets_->ShowObjects(&record.gt, &record.e);
    DrawFrameBoxes(&record);
    const std::shared_ptr<TShownResults> live = LiveResults();
    live->SetShownFrame(position);
    tables_->FillFmeasureTable(live, position, record, locale_);
    tables_->FillFrameErrors(record, locale_);
    ShowVideoFrame(&record);
    UpdateErrorGraphs(index);
    graphs_panel_->SetCurrent(index);
    timelines_->SetCurrent(index);
    SelectPickedRows(&record);
    FollowPickedTrack();
    SetStatusText(QStringLiteral("Frame Evaluation done."));
}

void TFormMain::ClearFrameView()
{
    sets_->ShowObjects(nullptr, nullptr);
    DrawFrameBoxes(nullptr);
    tables_->ClearMaps();
    ResetErrorGraphs();
}
