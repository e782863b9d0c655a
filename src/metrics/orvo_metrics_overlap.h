// The boxes of a frame and the pairs of a GT and a tracker box that overlap,
// with their IoU as the reference evaluator computes it. Internal to the
// metrics library.
#pragma once

#include <cstdint>
#include <vector>

#include "events/orvo_event_mot.h"
#include "metrics/orvo_assignment.h"
#include "metrics/orvo_metrics_sequence.h"

// A box by its corners, and its area.
struct orvoMetricsBox {
  double x1, y1, x2, y2, area;
};

// The boxes of a frame, for the overlap test of all pairs.
struct orvoFrameBoxes {
  std::vector<orvoMetricsBox> boxes;
  void fill(const orvoMetricsSource& side, const uint32_t* first, const uint32_t* last);
};

// Every pair of a GT and a tracker box that overlap, score = IoU, by GT then
// tracker. With the tracker boxes sorted by their left edge, each GT box is
// tested only against those whose left edge lies within the widest tracker
// box's width to its left, up to its own right edge; the test is free of
// branches, since about one candidate in ten overlaps.
// False, with the pairs found so far, once there are more than limit.
class orvoOverlapFinder {
 public:
  bool find(const orvoFrameBoxes& gt, const orvoFrameBoxes& tracker,
            std::vector<orvoFrameMatcher::Edge>& edges, uint64_t limit);

 private:
  struct Sorted {
    double x1, y1, x2, y2;
    uint32_t j;
  };
  std::vector<uint32_t> order_, columns_;
  std::vector<double> left_;
  std::vector<Sorted> sorted_;
};
