// Where two trackers on the same Ground Truth differ in kind, frame by frame:
// a GT box one matches and the other misses, an ID switch one makes and the
// other does not, and frames whose false positives differ in number. Both
// event lists must come from runs on the same GT rows (the GT boxes are
// paired by their row).
#pragma once

#include <cstdint>
#include <vector>

#include "metrics/orvo_metrics_events.h"

enum class orvoDifferenceKind : uint8_t {
  miss,             // a GT box matched by one tracker, missed by the other
  id_switch,        // a GT box on which one tracker switches IDs and the other does not
  false_positives,  // a frame whose false positives differ in number
};
inline constexpr int kOrvoDifferenceKinds = 3;

struct orvoTrackerDifference {
  int32_t frame = 0;
  orvoDifferenceKind kind = orvoDifferenceKind::miss;
  // miss, id_switch: which tracker missed or switched (0: the first, 1: the second).
  int which = 0;
  int32_t gt_id = 0;
  uint32_t gt_row = kOrvoNoRow;
  // The tracker IDs on the GT box (0 where a tracker has none) and, on a
  // switch, the switching tracker's ID before it.
  int32_t tracker_id[2] = {0, 0};
  bool matched[2] = {false, false};
  int32_t previous_id = 0;
  // false_positives: how many each tracker has in the frame.
  int64_t false_positives[2] = {0, 0};
};

// Sorted by frame (as unsigned numbers, the order of the files' frames), then
// kind, then GT ID. GT boxes that preprocessing took out in either run are
// left out. Throws std::invalid_argument when the two runs disagree on a GT
// row (its frame or ID), which means they were not on the same Ground Truth.
std::vector<orvoTrackerDifference> orvo_tracker_differences(const orvoMetricsEvents& first,
                                                            const orvoMetricsEvents& second);
