// What preprocessing did with each box of the two files: the row that each
// box of the matched sequence came from, and every box it took out, with the
// reason. Recorded only when asked, for the per-frame events.
#pragma once

#include <cstdint>
#include <vector>

// Why a box does not reach the metrics.
enum class orvoRemovalReason : uint8_t {
  zero_marked,         // GT box whose consider flag is 0
  distractor_class,    // GT box of a distractor class
  other_class,         // GT box of a class that is not evaluated
  matched_distractor,  // tracker box matched to a distractor GT box
};

inline constexpr uint32_t kOrvoNoRow = UINT32_MAX;

struct orvoMetricsRemoval {
  uint32_t timestep = 0;
  uint32_t row = 0;              // the box's index in its side's rows
  int32_t id = 0;                // its ID in the file
  int32_t object_class = 0;      // the GT box's class: this box's, or the distractor's
  uint32_t gt_row = kOrvoNoRow;  // matched_distractor: the distractor's row
  int32_t gt_id = 0;             // matched_distractor: the distractor's ID
  double iou = 0.0;              // matched_distractor: the IoU of that match
  orvoRemovalReason reason = orvoRemovalReason::zero_marked;
};

struct orvoMetricsTrace {
  std::vector<int32_t> frames;                  // per timestep: its frame number in the files
  std::vector<uint32_t> gt_rows, tracker_rows;  // per box of the sequence: its index in its side's rows
  std::vector<orvoMetricsRemoval> gt_removed, tracker_removed;  // by timestep, in file order within
};
