/*
 * Supplies the grids' result data, first from the live context and then from a snapshot moved out
 * of it. The accessors read live_ until Keep runs and kept_ after that. Keep moves the four result
 * fields and, when the shown frame index lies within the context's frames, that frame's F-measure
 * matrix.
 */
#include "app/shown_results.h"

#include <utility>

TShownResults::TShownResults(const orvoEventsEval& context) : live_(&context) { }

void TShownResults::Keep(orvoEventsEval& context)
{
    // Returns early once results are kept, because live_ is then null, and for any context other
    // than the one given at construction.
    if (kept_ || live_ != &context) return;
    auto snapshot = std::make_shared<Snapshot>();
    // Emptied in the context rather than left moved-from: the next
    // initialisation rebuilds them from nothing.
    snapshot->id_map = std::exchange(context.id_map, {});
    snapshot->e_purity = std::exchange(context.e_purity, {});
    snapshot->gt_purity = std::exchange(context.gt_purity, {});
    snapshot->gt_fmeasure = std::exchange(context.gt_fmeasure, {});
    // Only the shown frame's matrix is moved. The default SIZE_MAX is never below the frame count,
    // so no matrix is kept before SetShownFrame is called.
    if (shown_frame_ < context.frames.size()) {
        snapshot->frame_fmeasure = std::exchange(context.frames[shown_frame_].fmeasure, {});
        snapshot->frame = shown_frame_;
        snapshot->has_frame = true;
    }
    kept_ = std::move(snapshot);
    live_ = nullptr;
}

const TShownResults::FrameMatrix* TShownResults::frame_fmeasure(size_t index) const
{
    // After Keep, only the kept frame index yields a matrix.
    if (kept_) return kept_->has_frame && kept_->frame == index ? &kept_->frame_fmeasure : nullptr;
    return index < live_->frames.size() ? &live_->frames[index].fmeasure : nullptr;
}
