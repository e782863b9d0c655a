/*
 * Finds, for each frame, the pairs of a GT and a tracker box that overlap, scored by IoU. fill
 * turns one side's rows of a frame into corner boxes with areas, taken from stored corners when
 * the side has them and otherwise from left, top, width and height. find then sorts the tracker
 * boxes by their left edge and sweeps, for each GT box, only the tracker boxes that can reach it.
 * find keeps its buffers in members across calls, so one finder serves many frames.
 */
#include "metrics/orvo_metrics_overlap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

double box_iou(const orvoMetricsBox& a, const orvoMetricsBox& b) {
  const double width = std::min(a.x2, b.x2) - std::max(a.x1, b.x1);
  const double height = std::min(a.y2, b.y2) - std::max(a.y1, b.y1);
  // Boxes that only touch or do not meet give a width or height of zero or less, and the negated
  // tests also return 0 for NaN coordinates.
  if (!(width > 0.0) || !(height > 0.0) || a.area <= kEps || b.area <= kEps) return 0.0;
  const double intersection = width * height;
  const double union_area = a.area + b.area - intersection;
  // For example, (0,0,2,2) and (1,1,3,3) each have area 4 and intersect in 1, so the union is 7
  // and the IoU is 1/7.
  return union_area <= kEps ? 0.0 : intersection / union_area;
}

}  // namespace

namespace {

orvoMetricsBox box_of(const orvoMotRow& row) {
  const double x2 = row.left + row.width, y2 = row.top + row.height;
  // The area comes from the corners rather than from width and height, so this rounds the same way
  // that fill does.
  return {row.left, row.top, x2, y2, (x2 - row.left) * (y2 - row.top)};
}

}  // namespace

void orvoFrameBoxes::fill(const orvoMetricsSource& side, const uint32_t* first, const uint32_t* last) {
  boxes.clear();
  for (const uint32_t* k = first; k != last; ++k) {
    if (side.corners) {
      const orvoMetricsCorners& c = (*side.corners)[*k];
      boxes.push_back({c.x1, c.y1, c.x2, c.y2, (c.x2 - c.x1) * (c.y2 - c.y1)});
    } else {
      double left, top, width, height;
      side.rows.box(*k, left, top, width, height);
      const double x2 = left + width, y2 = top + height;
      boxes.push_back({left, top, x2, y2, (x2 - left) * (y2 - top)});
    }
  }
}

bool orvoOverlapFinder::find(const orvoFrameBoxes& gt, const orvoFrameBoxes& tracker,
                             std::vector<orvoFrameMatcher::Edge>& edges, uint64_t limit) {
  edges.clear();
  order_.clear();
  double widest = 0.0;
  const std::vector<orvoMetricsBox>& t = tracker.boxes;
  for (uint32_t j = 0; j < t.size(); ++j) {
    // A box without width or height overlaps nothing.
    if (!(t[j].x2 > t[j].x1 && t[j].y2 > t[j].y1)) continue;
    // order_ keeps only tracker boxes with width and height, and widest bounds how far left of a
    // GT box a candidate's left edge can lie.
    order_.push_back(j);
    widest = std::max(widest, t[j].x2 - t[j].x1);
  }
  std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) { return t[a].x1 < t[b].x1; });
  const size_t n = order_.size();
  left_.resize(n);
  sorted_.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const orvoMetricsBox& box = t[order_[k]];
    left_[k] = box.x1;
    sorted_[k] = {box.x1, box.y1, box.x2, box.y2, order_[k]};
  }
  columns_.resize(n);
  for (uint32_t i = 0; i < gt.boxes.size(); ++i) {
    const double gx1 = gt.boxes[i].x1, gy1 = gt.boxes[i].y1, gx2 = gt.boxes[i].x2, gy2 = gt.boxes[i].y2;
    if (!(gx2 > gx1 && gy2 > gy1)) continue;
    // Widened a little, so that rounding in x1 + width never hides a pair.
    const double reach = gx1 - widest - 1e-9 * (std::abs(gx1) + widest + 1.0);
    size_t found = 0;
    // Since left_ is ascending, the loop stops at the first left edge at or past the GT box's
    // right edge. With gx1 = 10, gx2 = 20 and widest = 5, only left edges in roughly [5, 20) are
    // tested.
    for (size_t k = std::lower_bound(left_.begin(), left_.end(), reach) - left_.begin();
         k < n && left_[k] < gx2; ++k) {
      const Sorted& c = sorted_[k];
      const size_t across = std::min(gx2, c.x2) > std::max(gx1, c.x1);
      const size_t down = std::min(gy2, c.y2) > std::max(gy1, c.y1);
      // The index is written every time, but found advances only on an overlap, so a miss is
      // overwritten by the next candidate. found never exceeds k, which stays below n, the size of
      // columns_.
      columns_[found] = c.j;
      found += across & down;
    }
    // The check runs before a GT box's pairs are added, so on failure edges holds only the earlier
    // GT boxes' pairs.
    if (edges.size() + found > limit) return false;
    std::sort(columns_.begin(), columns_.begin() + static_cast<ptrdiff_t>(found));
    for (size_t c = 0; c < found; ++c) {
      const uint32_t j = columns_[c];
      const double iou = box_iou(gt.boxes[i], t[j]);
      // box_iou can still return 0 for a box whose area is within epsilon, so such pairs are
      // dropped here.
      if (iou > 0.0) edges.push_back({static_cast<int32_t>(i), static_cast<int32_t>(j), iou, 0});
    }
  }
  return true;
}

double orvo_metrics_iou(const orvoMotRow& a, const orvoMotRow& b) { return box_iou(box_of(a), box_of(b)); }
