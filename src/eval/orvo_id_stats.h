// The identification statistics of a sequence (who covered whom, how often,
// how well), kept for the pairs of IDs that met rather than for every pair of
// IDs: a long sequence has thousands of IDs but each object meets only a few
// trackers. Counts are kept in 64 bits and F-measure sums in double, added in
// frame order; the results go into the context's 32-bit fields once. Internal
// to the engine.
#pragma once

#include <cstdint>
#include <vector>

#include "base/orvo_key_index.h"
#include "eval/orvo_events_eval.h"

// The mean box F-measure of a tracker and object pair from its cells of
// fsum_map and id_map: 0 when they never met.
inline float orvo_eval_mean_fmeasure(float fsum, float count) { return count == 0.0f ? 0.0f : fsum / count; }

class orvoIdStats {
 public:
  orvoIdStats(uint32_t gt_ids, uint32_t e_ids);

  // One frame's boxes, by id_map column (GT) and row (E).
  void add_presence(const std::vector<uint32_t>& gt_columns, const std::vector<uint32_t>& e_rows);
  // One covering of object `col` by tracker `row` with that box F-measure.
  void add_covering(uint32_t row, uint32_t col, float fmeasure) {
    Pair& pair = pairs_[find_or_add(row, col)];
    ++pair.count;
    pair.sum += fmeasure;
  }

  // Fills id_map and fsum_map with the pairs that met, gt_frames and
  // e_frames, the dominant partners (gt_tracker, e_object), the purities and
  // F-measures and their means. The maps' IDs must be set.
  void store(orvoEventsEval* EE);

 private:
  struct Pair {
    uint32_t row, col;
    uint64_t count;
    double sum;
  };
  static constexpr uint32_t kNone = UINT32_MAX;

  uint32_t find_or_add(uint32_t row, uint32_t col) {
    const uint32_t last = last_of_column_[col];
    if (last != kNone && pairs_[last].row == row) return last;
    return last_of_column_[col] = lookup(row, col);
  }
  uint32_t lookup(uint32_t row, uint32_t col);

  std::vector<uint64_t> gt_present_, e_present_;
  std::vector<Pair> pairs_;
  orvoKeyIndex pair_index_;  // (row, col) to the pair's index in pairs_, until store() sorts them
  // Per column the pair it met last: an object is mostly covered by the
  // same tracker frame after frame, so most lookups end here.
  std::vector<uint32_t> last_of_column_;
};
