// Where a tracker succeeds and fails, box by box: the per-frame events of the
// CLEAR matching and of preprocessing, and a summary of each track, computed
// in the same pass as the totals and adding up to them exactly.
#pragma once

#include <cstdint>
#include <vector>

#include "metrics/orvo_metrics.h"
#include "metrics/orvo_metrics_trace.h"

enum class orvoBoxEventKind : uint8_t {
  match,           // a GT box matched by CLEAR: for the first time, or to the tracker ID of its last match
  id_switch,       // a GT box matched to another tracker ID than at its last match
  miss,            // a GT box without a match
  false_positive,  // a tracker box without a match
  ignored_gt,      // a GT box that preprocessing took out
  removed,         // a tracker box that preprocessing took out
};

// One box of a frame, or the two boxes of a match. IDs are the files' own.
// The double first leaves padding at the end only (40 bytes): a long
// sequence holds millions of these.
struct orvoBoxEvent {
  double iou = 0.0;                   // match, id_switch; removed: the IoU with the distractor
  int32_t frame = 0;                  // the frame number in the files
  int32_t gt_id = 0;                  // with a GT box, and for removed: the distractor's
  int32_t tracker_id = 0;             // with a tracker box
  int32_t previous_tracker_id = 0;    // id_switch: the tracker ID of the GT ID's last match
  int32_t object_class = 0;           // ignored_gt, removed: the class of the GT box that decided it
  uint32_t gt_row = kOrvoNoRow;       // the GT box's index in the GT rows (removed: the distractor's)
  uint32_t tracker_row = kOrvoNoRow;  // the tracker box's index in the tracker rows
  orvoBoxEventKind kind = orvoBoxEventKind::match;
  bool fragment = false;  // match, id_switch: the GT ID is matched again after an interruption
  orvoRemovalReason reason = orvoRemovalReason::zero_marked;  // ignored_gt, removed

  bool has_gt() const { return gt_row != kOrvoNoRow; }
  bool has_tracker() const { return tracker_row != kOrvoNoRow; }
};

// A track of the other side that CLEAR matched to this one, and in how many frames.
struct orvoTrackCover {
  int32_t id = 0;
  int64_t frames = 0;
};

// One ID of one side that the metrics evaluate.
struct orvoTrackSummary {
  int32_t id = 0;           // the file's
  int64_t frames = 0;       // boxes the metrics see
  int32_t first_frame = 0;  // frame numbers of the first and last of them
  int32_t last_frame = 0;
  int64_t matched = 0;        // CLEAR matches
  int64_t not_evaluated = 0;  // boxes with this ID that preprocessing took out
  // GT tracks only:
  orvoTrackClass track_class = orvoTrackClass::mostly_lost;
  int64_t id_switches = 0;
  int64_t fragmentations = 0;
  std::vector<orvoTrackCover> covers;  // most frames first, then by ID
  // The Identity metrics' one-to-one partner, and the frames they count as IDTP.
  bool has_partner = false;
  int32_t partner = 0;
  int64_t partner_frames = 0;
};

struct orvoMetricsEvents {
  // Frame by frame; within a frame every GT box in file order (a match holds
  // its tracker box too), then every unmatched tracker box in file order.
  std::vector<orvoBoxEvent> boxes;
  std::vector<uint64_t> frame_start{0};                     // per timestep into boxes, and one past the last
  std::vector<orvoTrackSummary> gt_tracks, tracker_tracks;  // by ID
};

// The families as orvo_metrics_evaluate computes them, with CLEAR and
// Identity always among them, and the events of the same run. trace is what
// orvo_metrics_prepare recorded for this sequence; one that does not fit it
// throws std::invalid_argument. threads as for orvo_metrics_evaluate.
orvoMetricsResult orvo_metrics_evaluate_with_events(const orvoMetricsSequence& sequence,
                                                    const orvoMetricsTrace& trace, unsigned families,
                                                    double iou_threshold, orvoMetricsEvents* events,
                                                    unsigned threads = 1);

// The names the CSV files give.
const char* orvo_box_event_name(orvoBoxEventKind kind);         // "MATCH", "SWITCH", ...
const char* orvo_track_class_name(orvoTrackClass track_class);  // "MT", "PT", "ML"
