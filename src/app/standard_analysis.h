// What the window's debugging views show of one run of the standard metrics:
// the values, the per-frame events and track summaries, and what the views
// derive from them, made once on the worker thread that computed them: where
// each frame's events lie, the per-frame curves, the event list and the track
// timelines. The views' time axis is the frame browser's: the index into the
// Ground Truth's frames; events of frames without Ground Truth boxes have no
// place on it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "controls/timeline_data.h"
#include "metrics/orvo_metrics_events.h"
#include "session/orvo_session.h"

// An entry of the event list.
enum class TListedKind : uint8_t { IdSwitch, Fragmentation, MissRun, FalsePositiveTrack };
inline constexpr int kListedKinds = 4;

struct TListedEvent {
    int32_t frame = 0; // where it happens; a run or a track: where it starts
    int32_t last_frame = 0; // a run or a track: where it ends
    int32_t gt_id = 0;
    int32_t tracker_id = 0;
    int32_t previous_id = 0; // a switch: the tracker ID of the GT ID's last match
    // A run: its missed boxes; a track: its boxes; a fragmentation: the
    // frames since the GT ID's last match.
    int32_t length = 0;
    TListedKind kind = TListedKind::IdSwitch;
    bool has_gt = false;
    bool has_tracker = false;
};

class TStandardAnalysis {
public:
    // frames: the Ground Truth's frame numbers the browser steps through,
    // ascending as unsigned numbers.
    TStandardAnalysis(
        orvoStandardRun run, orvoMetricsResult result, orvoMetricsEvents events, std::vector<int32_t> frames);

    const orvoStandardRun& Run() const { return run_; }
    const orvoMetricsResult& Result() const { return result_; }
    const orvoMetricsEvents& Events() const { return events_; }
    const std::vector<int32_t>& Frames() const { return frames_; }

    // The box events of a frame number; empty when it has none.
    std::span<const orvoBoxEvent> FrameEvents(int32_t frame) const;
    // The time index of a frame number; -1 when it is not a Ground Truth frame.
    int32_t IndexOf(int32_t frame) const;
    // The first time index whose frame is `frame` or comes after it; the
    // number of frames when none does.
    int32_t IndexAtOrAfter(int32_t frame) const;

    // Per time index: the boxes the standard metrics counted as misses, false
    // positives and ID switches.
    const std::vector<float>& Misses() const { return misses_; }
    const std::vector<float>& FalsePositives() const { return false_positives_; }
    const std::vector<float>& Switches() const { return switches_; }

    // Every ID switch, fragmentation, run of misses (of any length: the list
    // shows those as long as the user asks) and tracker track that was never
    // matched, by frame.
    const std::vector<TListedEvent>& Listed() const { return listed_; }

    // The timelines of the GT tracks or the tracker tracks: row i is summary
    // i of Events().gt_tracks or tracker_tracks. A GT track's matched
    // stretches take the colour of the tracker ID that matched them, its
    // misses are gaps, its boxes that preprocessing took out are hatched, and
    // its switches and fragmentations are marked. A tracker track's matched
    // stretches take its own colour, its false positives are thin, and a mark
    // shows where it went on with another GT ID.
    const TTimelineData& Timelines(bool gt) const { return gt ? gt_lines_ : tracker_lines_; }
    const orvoTrackSummary& Track(bool gt, size_t row) const;
    // The row of a track by its ID; -1 when the metrics saw no box of it.
    int64_t TrackRow(bool gt, int32_t id) const;

private:
    void IndexFrames();
    void Derive();

    orvoStandardRun run_;
    orvoMetricsResult result_;
    orvoMetricsEvents events_;
    std::vector<int32_t> frames_;

    struct FrameRange {
        int32_t frame;
        uint32_t begin, end;
        int32_t index; // time index, -1 for none
    };
    std::vector<FrameRange> ranges_; // by frame number
    std::vector<float> misses_, false_positives_, switches_;
    std::vector<TListedEvent> listed_;
    TTimelineData gt_lines_, tracker_lines_;
    std::vector<std::pair<int32_t, uint32_t>> gt_rows_, tracker_rows_; // (ID, row), by ID
};
