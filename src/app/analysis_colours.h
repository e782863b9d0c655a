// The standard metrics' analysis as the debugging views take it: the
// session's analysis with its track lines turned into the timelines' colours
// and looks, made on the worker thread with it so that a large run costs the
// window nothing when it arrives.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/timeline_data.h"
#include "session/orvo_standard_analysis.h"

// The timelines of a side's track lines: a matched stretch in the colour of
// the tracker ID that matched it, a false positive thin in its colour, a box
// not evaluated hatched grey; neighbouring stretches of one look become one
// segment.
TTimelineData ColourTrackLines(const orvoTrackLines& lines);

class TStandardAnalysis : public orvoStandardAnalysis {
public:
    TStandardAnalysis(
        orvoStandardRun run, orvoMetricsResult result, orvoMetricsEvents events, std::vector<int32_t> frames);

    // The track lines of the GT tracks or the tracker tracks, coloured.
    const TTimelineData& Timelines(bool gt) const { return gt ? gt_lines_ : tracker_lines_; }

private:
    TTimelineData gt_lines_, tracker_lines_;
};
