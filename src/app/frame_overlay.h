// What the video view draws over a frame: in the standard metrics' view each
// box in the look of what the metrics did with it, with its ID and, on an ID
// switch, "GT 7: 1003 → 1004"; in both views the legend.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/boxoverlay.h"
#include "eval/orvo_events_eval.h"
#include "masks/orvo_rle.h"

class TStandardAnalysis;

struct TOverlayOptions {
    bool labels = true; // IDs on the boxes
    bool track_colours = false; // each tracker ID in its own colour
};

// A track picked by the user: it is outlined in the view, its row selected
// in the object tables and in the timelines.
struct TTrackPick {
    bool valid = false;
    bool gt = true;
    int32_t id = 0;
    friend bool operator==(const TTrackPick&, const TTrackPick&) = default;
};

// One drawn box: which side and ID, and its row among the frame's boxes of
// that side (the row of its object table, from 0).
struct TOverlayRef {
    bool gt = true;
    int32_t id = 0;
    int row = 0;
};

// The standard metrics' boxes of a frame record: GT boxes matched (solid),
// missed (dashed) or not evaluated (hatched grey); tracker boxes matched
// (thin), false positives, ID switches (with their mark) and boxes
// preprocessing took out (dotted grey). refs[i] names box i.
std::vector<TOverlayBox> StandardBoxes(const orvoFrameEval& record, const TStandardAnalysis& analysis,
    const TOverlayOptions& options, const TTrackPick& pick, std::vector<TOverlayRef>* refs);
// The same for a frame's GT and tracker boxes given apart (a second tracker's
// boxes beside the record's GT boxes).
std::vector<TOverlayBox> StandardBoxes(int32_t frame, const orvoEventSelection& gt,
    const orvoEventSelection& tracker, const TStandardAnalysis& analysis, const TOverlayOptions& options,
    const TTrackPick& pick, std::vector<TOverlayRef>* refs);
// The looks of the standard metrics' boxes: each box names its legend entry
// by one of these keys, so that the legend lists only the looks a frame has.
enum class TStandardLook : int {
    GtMatched,
    GtMissed,
    GtIgnored,
    TrackerMatched,
    FalsePositive,
    IdSwitch,
    TakenOut,
    NotEvaluated, // a box the standard metrics never saw
};
std::vector<TLegendEntry> StandardLegend(const TOverlayOptions& options);
// An instance mask under a box: its pixels in the box's colour, translucent,
// over their extent. Costs the mask's area, not the image's. Nothing for a
// mask without pixels.
void SetBoxMask(TOverlayBox* box, const orvoRle& mask);
// The window's own evaluation's boxes: E and GT in the designed red and
// green, or in a blue and vermilion that colour-blind readers tell apart.
uint32_t ErrorsEColour(bool safe); // Windows RGB order, as the overlay list stores it
uint32_t ErrorsGtColour(bool safe);
std::vector<TLegendEntry> ErrorsLegend(bool safe);
