// The evaluation results that the result grids read for every cell they
// paint: IDmap_sg the identification map with the purities and F-measures,
// Fmeas_sg the F-measure matrix of the frame shown. Right after they are
// filled the grids read the context's own results. Just before the context is
// re-initialised or freed, which discards them, Keep moves those result fields
// out of it, so the grids go on showing the last results: nothing is copied,
// however large the map. The grids share one holder and cannot change it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "eval/orvo_events_eval.h"

class TShownResults {
public:
    using IdMap = decltype(orvoEventsEval::id_map);
    using EPurity = decltype(orvoEventsEval::e_purity);
    using GtPurity = decltype(orvoEventsEval::gt_purity);
    using GtFmeasure = decltype(orvoEventsEval::gt_fmeasure);
    using FrameMatrix = decltype(orvoFrameEval::fmeasure);

    explicit TShownResults(const orvoEventsEval& context);

    // The frame record whose matrix Fmeas_sg shows.
    void SetShownFrame(size_t index) { shown_frame_ = index; }
    // Takes the result fields out of the context, which must not be read for
    // results again before its next initialisation. Later calls do nothing.
    void Keep(orvoEventsEval& context);

    const IdMap& id_map() const { return kept_ ? kept_->id_map : live_->id_map; }
    const EPurity& e_purity() const { return kept_ ? kept_->e_purity : live_->e_purity; }
    const GtPurity& gt_purity() const { return kept_ ? kept_->gt_purity : live_->gt_purity; }
    const GtFmeasure& gt_fmeasure() const { return kept_ ? kept_->gt_fmeasure : live_->gt_fmeasure; }
    // The matrix of frame record `index`; null when that is not the shown
    // frame once the results are kept, or no record of the context.
    const FrameMatrix* frame_fmeasure(size_t index) const;

private:
    struct Snapshot {
        IdMap id_map;
        EPurity e_purity;
        GtPurity gt_purity;
        GtFmeasure gt_fmeasure;
        FrameMatrix frame_fmeasure;
        size_t frame = 0;
        bool has_frame = false;
    };

    const orvoEventsEval* live_;
    std::shared_ptr<const Snapshot> kept_;
    size_t shown_frame_ = SIZE_MAX; // none
};
