// What the window's debugging views show of one run of the standard metrics:
// the values, the per-frame events and track summaries, and what the views
// derive from them, made once on the worker thread that computed them: where
// each frame's events lie, the per-frame curves, the event list and the
// track lines. The views' time axis is the frame browser's: the index into
// the Ground Truth's frames; events of frames without Ground Truth boxes have
// no place on it. Plain data: how any of it looks is the views' business.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <optional>
#include <vector>

#include "metrics/orvo_metrics_events.h"
#include "session/orvo_session.h"

// An entry of the event list.
enum class orvoListedKind : uint8_t { id_switch, fragmentation, miss_run, false_positive_track };
inline constexpr int kOrvoListedKinds = 4;

struct orvoListedEvent {
  int32_t frame = 0;       // where it happens; a run or a track: where it starts
  int32_t last_frame = 0;  // a run or a track: where it ends
  int32_t gt_id = 0;
  int32_t tracker_id = 0;
  int32_t previous_id = 0;  // a switch: the tracker ID of the GT ID's last match
  // A run: its missed boxes; a track: its boxes; a fragmentation: the
  // frames since the GT ID's last match.
  int32_t length = 0;
  orvoListedKind kind = orvoListedKind::id_switch;
  bool has_gt = false;
  bool has_tracker = false;
};

// What a track was doing over a stretch of time indices.
enum class orvoTrackState : uint8_t {
  matched,         // by tracker_id (a tracker track: by itself)
  false_positive,  // a tracker track's box that matched nothing
  not_evaluated,   // taken out by preprocessing
};
struct orvoTrackStretch {
  int32_t first = 0;  // time indices, inclusive
  int32_t last = 0;
  int32_t tracker_id = 0;  // matched only; 0 otherwise
  orvoTrackState state = orvoTrackState::matched;
};

enum class orvoTrackMarkKind : uint8_t { id_switch, fragmentation };
struct orvoTrackMark {
  int32_t at = 0;
  orvoTrackMarkKind kind = orvoTrackMarkKind::id_switch;
};

struct orvoTrackLine {
  int32_t id = 0;
  int32_t first = 0;  // the track's life, from its first box to its last, misses included
  int32_t last = -1;
  // Its stretches and marks in time order: [begin, end) of the lines' arrays.
  uint32_t stretch_begin = 0, stretch_end = 0;
  uint32_t mark_begin = 0, mark_end = 0;
};

// One line per track, over `length` time indices.
struct orvoTrackLines {
  int32_t length = 0;
  std::vector<orvoTrackLine> rows;
  std::vector<orvoTrackStretch> stretches;
  std::vector<orvoTrackMark> marks;
};

// The time axis of a sequence seen outside the window: frames 1 to length
// when the length is known, else every frame that holds an event, ascending.
std::vector<int32_t> orvo_standard_frames(const orvoMetricsEvents& events, int32_t length);

class orvoStandardAnalysis {
 public:
  // frames: the Ground Truth's frame numbers the browser steps through,
  // ascending as unsigned numbers.
  orvoStandardAnalysis(orvoStandardRun run, orvoMetricsResult result, orvoMetricsEvents events,
                       std::vector<int32_t> frames);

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
  const std::vector<orvoListedEvent>& Listed() const { return listed_; }
  // The first listed event of a track after `frame` (forward) or the last
  // before it: a GT track's switches, fragmentations and miss runs; a tracker
  // track's switches (to or from it), fragmentations and its unmatched run.
  std::optional<orvoListedEvent> TrackEvent(bool gt, int32_t id, int32_t frame, bool forward) const;

  // The lines of the GT tracks or the tracker tracks: row i is summary i of
  // Events().gt_tracks or tracker_tracks. A GT track is matched by the
  // tracker IDs that matched it, its misses are gaps within its life, its
  // boxes that preprocessing took out are not evaluated, and its switches
  // and fragmentations are marked. A tracker track is matched by itself,
  // its unmatched boxes are false positives, and a switch mark shows where
  // it went on with another GT ID.
  const orvoTrackLines& TrackLines(bool gt) const { return gt ? gt_lines_ : tracker_lines_; }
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
    int32_t index;  // time index, -1 for none
  };
  std::vector<FrameRange> ranges_;  // by frame number
  std::vector<float> misses_, false_positives_, switches_;
  std::vector<orvoListedEvent> listed_;
  orvoTrackLines gt_lines_, tracker_lines_;
  std::vector<std::pair<int32_t, uint32_t>> gt_rows_, tracker_rows_;  // (ID, row), by ID
};
