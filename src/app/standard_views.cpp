/*
 * Holds which overlay the video view shows, its options, the picked track and the analyses, and
 * turns a frame record into boxes for the video panel's first pane and, when the panes compare,
 * its second. SetAnalysis moves the choice between Auto and Standard, Choose sets it to Errors or
 * Standard, and the standard overlay shows only while an analysis is present. Draw rebuilds each
 * pane's boxes together with refs_ or compare_refs_, which run parallel to the boxes. ClickedIn
 * later indexes those vectors to turn a clicked box into a boxPicked signal.
 */
#include "app/standard_views.h"

#include "app/video_panel.h"
#include "controls/boxoverlay.h"
#include "eval/orvo_events_eval.h"
#include "session/orvo_standard_analysis.h"

TStandardViews::TStandardViews(TVideoPanel& video, QObject* parent) : QObject(parent), video_(video)
{
    // The first pane accepts a click on any box, GT or tracker.
    connect(&video_, &TVideoPanel::overlayBoxClicked, this, [this](int index) { ClickedIn(refs_, index, false); });
    // A click on the second pane picks a GT box as a click on the first does.
    connect(video_.vid2_overlay, &TBoxOverlay::boxClicked, this,
        [this](int index) { ClickedIn(compare_refs_, index, true); });
}

void TStandardViews::SetOptions(bool labels, bool track_colours, bool safe_colours, bool legend)
{
    options_.labels = labels;
    options_.track_colours = track_colours;
    safe_colours_ = safe_colours;
    legend_ = legend;
    video_.SetBoxColours(ErrorsEColour(safe_colours), ErrorsGtColour(safe_colours));
    video_.ShowOverlayLabels(labels, legend);
}

void TStandardViews::SetAnalysis(std::shared_ptr<const TStandardAnalysis> analysis)
{
    analysis_ = std::move(analysis);
    // An arriving analysis switches only Auto to Standard; a user's Errors choice is kept.
    if (analysis_ && choice_ == TChoice::Auto) choice_ = TChoice::Standard;
    // Dropping the analysis turns Standard back into Auto, so the next analysis is shown by itself
    // again.
    if (!analysis_ && choice_ == TChoice::Standard) choice_ = TChoice::Auto;
}

void TStandardViews::SetComparisonAnalysis(std::shared_ptr<const TStandardAnalysis> analysis)
{
    compare_ = std::move(analysis);
}

void TStandardViews::Choose(bool standard)
{
    choice_ = standard ? TChoice::Standard : TChoice::Errors;
}

bool TStandardViews::ShowsStandard() const
{
    // Choose(true) before any analysis still shows the frame errors.
    return analysis_ && choice_ == TChoice::Standard;
}

std::vector<TLegendEntry> TStandardViews::Legend(bool standard) const
{
    return standard ? StandardLegend(options_) : ErrorsLegend(safe_colours_);
}

void TStandardViews::ShowChoice()
{
    const bool standard = ShowsStandard();
    video_.SetStandardView(standard);
    video_.SetOverlayLegend(Legend(standard));
}

void TStandardViews::Draw(const orvoFrameEval* record, const orvoEventSelection* e2_boxes)
{
    const bool standard = ShowsStandard();
    // The panel's view is switched only when it differs.
    if (video_.StandardView() != standard) video_.SetStandardView(standard);
    video_.SetOverlayLegend(Legend(standard));
    // Cleared first, so a click on a frame drawn in the errors view or without a record falls out
    // of range and picks nothing.
    refs_.clear();
    if (standard && record) {
        // Dereferencing analysis_ is sound here because standard implies it is non-null.
        std::vector<TOverlayBox> boxes = StandardBoxes(*record, *analysis_, options_, pick_, &refs_);
        AddMasks(boxes, refs_, record->frame, false);
        video_.SetOverlayBoxes(std::move(boxes));
    } else
        video_.SetOverlayBoxes({});

    if (!video_.Comparing()) return;
    TBoxOverlay* second = video_.vid2_overlay;
    second->SetLabelsVisible(options_.labels);
    second->SetLegendVisible(legend_);
    // The second pane always uses the standard legend, whatever overlay the first pane shows.
    second->SetLegend(StandardLegend(options_));
    compare_refs_.clear();
    if (!record || !e2_boxes || !compare_) {
        second->SetBoxes({});
        return;
    }
    std::vector<TOverlayBox> boxes =
        StandardBoxes(record->frame, record->gt, *e2_boxes, *compare_, options_, pick_, &compare_refs_);
    AddMasks(boxes, compare_refs_, record->frame, true);
    second->SetBoxes(std::move(boxes));
}

void TStandardViews::AddMasks(
    std::vector<TOverlayBox>& boxes, const std::vector<TOverlayRef>& refs, int32_t frame, bool second) const
{
    if (!mask_of_) return;
    // Box i and ref i describe the same box; the loop stops at the shorter vector.
    for (size_t i = 0; i < boxes.size() && i < refs.size(); ++i)
        if (const orvoRle* mask = mask_of_(refs[i].gt, refs[i].id, frame, second)) SetBoxMask(&boxes[i], *mask);
}

void TStandardViews::ClickedIn(const std::vector<TOverlayRef>& refs, int index, bool gt_only)
{
    // A negative or out-of-range index, or a tracker box clicked in the GT-only second pane, emits
    // an empty pick, which clears the selection.
    if (index < 0 || static_cast<size_t>(index) >= refs.size() || (gt_only && !refs[static_cast<size_t>(index)].gt)) {
        emit boxPicked({});
        return;
    }
    const TOverlayRef& ref = refs[static_cast<size_t>(index)];
    emit boxPicked({true, ref.gt, ref.id});
}
