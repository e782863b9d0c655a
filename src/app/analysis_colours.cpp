/*
 * Turns the session's track lines into timeline data. Each stretch is coloured by its state, and
 * neighbouring stretches of one colour and look within a row are merged. Marks are mapped to
 * timeline kinds. Rows hold half-open begin/end indices into the flat segment and mark vectors.
 */
#include "app/analysis_colours.h"

#include <utility>

#include "app/view_colours.h"

namespace {

TTimelineSegment Colour(const orvoTrackStretch& stretch)
{
    // Only the matched state, which breaks out of the switch, gets the tracker ID's colour as a
    // plain bar.
    switch (stretch.state) {
    case orvoTrackState::false_positive:
        return {stretch.first, stretch.last, ViewColours::kFalsePositive, TTimelineLook::Thin};
    case orvoTrackState::not_evaluated:
        return {stretch.first, stretch.last, ViewColours::kNotEvaluated, TTimelineLook::Hatched};
    case orvoTrackState::matched:
        break;
    }
    return {stretch.first, stretch.last, ViewColours::TrackRgb(stretch.tracker_id), TTimelineLook::Bar};
}

TTimelineMarkKind Kind(orvoTrackMarkKind kind)
{
    // Every kind other than fragmentation is shown as a switch.
    return kind == orvoTrackMarkKind::fragmentation ? TTimelineMarkKind::Fragment : TTimelineMarkKind::Switch;
}

} // namespace

TTimelineData ColourTrackLines(const orvoTrackLines& lines)
{
    TTimelineData data;
    data.length = lines.length;
    data.rows.reserve(lines.rows.size());
    data.segments.reserve(lines.stretches.size());
    data.marks.reserve(lines.marks.size());
    for (const orvoTrackLine& line : lines.rows) {
        TTimelineRow row;
        row.id = line.id;
        row.first = line.first;
        row.last = line.last;
        row.segment_begin = static_cast<uint32_t>(data.segments.size());
        for (uint32_t i = line.stretch_begin; i < line.stretch_end; ++i) {
            const TTimelineSegment segment = Colour(lines.stretches[i]);
            // Two tracker IDs may share a colour: one bar, as the view draws it.
            if (data.segments.size() > row.segment_begin) {
                TTimelineSegment& back = data.segments.back();
                if (back.rgb == segment.rgb && back.look == segment.look && back.last + 1 == segment.first) {
                    back.last = segment.last;
                    continue;
                }
            }
            data.segments.push_back(segment);
        }
        row.segment_end = static_cast<uint32_t>(data.segments.size());
        row.mark_begin = static_cast<uint32_t>(data.marks.size());
        for (uint32_t i = line.mark_begin; i < line.mark_end; ++i)
            data.marks.push_back({lines.marks[i].at, Kind(lines.marks[i].kind)});
        row.mark_end = static_cast<uint32_t>(data.marks.size());
        data.rows.push_back(row);
    }
    return data;
}

// The base is built first, so TrackLines can be called for both members in the initialiser list.
TStandardAnalysis::TStandardAnalysis(
    orvoStandardRun run, orvoMetricsResult result, orvoMetricsEvents events, std::vector<int32_t> frames)
    : orvoStandardAnalysis(std::move(run), std::move(result), std::move(events), std::move(frames)),
      gt_lines_(ColourTrackLines(TrackLines(true))), tracker_lines_(ColourTrackLines(TrackLines(false)))
{
}
