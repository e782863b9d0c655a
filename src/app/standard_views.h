// What the video view draws over the frame shown and which track is picked:
// the overlay the user chose (the frame errors' or the standard metrics'),
// its options, the boxes of both panes with what a click on each picks, and
// the picked track. The window hands it the analyses as they arrive and the
// frame record to draw; the controller owns no data of the sequence.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/frame_overlay.h"

class TVideoPanel;
class TStandardAnalysis;
struct orvoFrameEval;
struct orvoEventSelection;

class TStandardViews : public QObject {
    Q_OBJECT

public:
    TStandardViews(TVideoPanel& video, QObject* parent);

    // The menu's options: IDs on the boxes, a colour per tracker ID, the
    // colour-blind-safe colours of the frame errors, the legend.
    void SetOptions(bool labels, bool track_colours, bool safe_colours, bool legend);
    const TOverlayOptions& Options() const { return options_; }

    // The tracker's and the second tracker's analyses (null: none yet).
    // The standard overlay is chosen by itself when the tracker's arrives,
    // unless the user chose the frame errors'; it is left when it is dropped.
    void SetAnalysis(std::shared_ptr<const TStandardAnalysis> analysis);
    void SetComparisonAnalysis(std::shared_ptr<const TStandardAnalysis> analysis);
    // The user's choice: the overlay of the standard metrics (true) or of the frame errors.
    void Choose(bool standard);
    bool ShowsStandard() const;
    // The video view's boxes and legend for the overlay chosen (no frame drawn).
    void ShowChoice();

    // The overlay of a frame record (null: none) in the overlay chosen, and the
    // second pane's boxes: E2's boxes of the frame in the look of its standard
    // metrics, when the panes compare.
    void Draw(const orvoFrameEval* record, const orvoEventSelection* e2_boxes);

    // The instance mask of a box, when the sets hold masks: GT or tracker,
    // its ID, its frame, and whether the tracker is the second pane's.
    using TMaskOf = std::function<const orvoRle*(bool gt, int32_t id, int32_t frame, bool second)>;
    void SetMasks(TMaskOf mask_of) { mask_of_ = std::move(mask_of); }

    const TTrackPick& Picked() const { return pick_; }
    void Pick(const TTrackPick& pick) { pick_ = pick; }

signals:
    // A click in either pane: the box's track, or none.
    void boxPicked(const TTrackPick& pick);

private:
    enum class TChoice { Auto, Errors, Standard };
    std::vector<TLegendEntry> Legend(bool standard) const;
    void ClickedIn(const std::vector<TOverlayRef>& refs, int index, bool gt_only);
    void AddMasks(std::vector<TOverlayBox>& boxes, const std::vector<TOverlayRef>& refs, int32_t frame,
        bool second) const;

    TVideoPanel& video_;
    TChoice choice_ = TChoice::Auto;
    TOverlayOptions options_;
    bool safe_colours_ = false;
    bool legend_ = true;
    TTrackPick pick_;
    std::shared_ptr<const TStandardAnalysis> analysis_, compare_;
    std::vector<TOverlayRef> refs_, compare_refs_; // what each pane's boxes stand for
    TMaskOf mask_of_;
};
