/*
 * Counts how often each tracker (row) covered each object (column), and the F-measure sum of those
 * coverings, for the pairs that met only, then derives the identification results in store().
 * add_presence counts the frames each ID appears in, and add_covering adds to one pair. Pairs sit
 * in pairs_ in the order first met, found through pair_index_ by a key packing row and column.
 * store() sorts pairs_ row-major, so the positions recorded before no longer match it; store is
 * the last call.
 */
#include "eval/orvo_id_stats.h"

#include <algorithm>

#include "base/orvo_numbers.h"

namespace {

// Division is done in double and then narrowed, and an empty whole gives 0: part 3 of whole 4
// gives 0.75, part 3 of whole 0 gives 0.
float ratio(uint64_t part, uint64_t whole) {
  return whole == 0 ? 0.0f : static_cast<float>(static_cast<double>(part) / static_cast<double>(whole));
}

}  // namespace

orvoIdStats::orvoIdStats(uint32_t gt_ids, uint32_t e_ids)
    : gt_present_(gt_ids, 0), e_present_(e_ids, 0), last_of_column_(gt_ids, kNone) {}

void orvoIdStats::add_presence(const std::vector<uint32_t>& gt_columns, const std::vector<uint32_t>& e_rows) {
  for (uint32_t column : gt_columns) ++gt_present_[column];
  for (uint32_t row : e_rows) ++e_present_[row];
}

uint32_t orvoIdStats::lookup(uint32_t row, uint32_t col) {
  // The row fills the high 32 bits and the column the low ones, so each pair has its own key. A
  // new key gets the index pairs_.size(), and the check below appends a zeroed pair at that slot.
  const uint32_t index = pair_index_.find_or_add(uint64_t{row} << 32 | col);
  if (index == pairs_.size()) pairs_.push_back({row, col, 0, 0.0});
  return index;
}

void orvoIdStats::store(orvoEventsEval* EE) {
  const uint32_t gt_ids = EE->id_map.gt_count(), e_ids = EE->id_map.e_count();
  // Row-major order makes id_map and fsum_map list their entries by tracker, then by object.
  std::sort(pairs_.begin(), pairs_.end(),
            [](const Pair& a, const Pair& b) { return a.row < b.row || (a.row == b.row && a.col < b.col); });
  auto& counts = EE->id_map.entries;
  auto& sums = EE->fsum_map.entries;
  counts.clear();
  sums.clear();
  counts.reserve(pairs_.size());
  sums.reserve(pairs_.size());

  // Dominant partners from the exact counts, pairs in row-major order.
  // Strictly greater wins, so among equal maxima the ID met first in its
  // set's events is kept.
  std::vector<uint64_t> column_max(gt_ids, 0), row_max(e_ids, 0), column_coverings(gt_ids, 0);
  std::vector<double> column_fsum(gt_ids, 0.0);
  EE->gt_tracker.assign(gt_ids, -1);
  EE->e_object.assign(e_ids, -1);
  for (const Pair& pair : pairs_) {
    counts.push_back({pair.row, pair.col, static_cast<float>(pair.count)});
    sums.push_back({pair.row, pair.col, static_cast<float>(pair.sum)});
    if (pair.count > column_max[pair.col]) {
      column_max[pair.col] = pair.count;
      EE->gt_tracker[pair.col] = static_cast<int32_t>(pair.row);
    }
    if (pair.count > row_max[pair.row]) {
      row_max[pair.row] = pair.count;
      EE->e_object[pair.row] = static_cast<int32_t>(pair.col);
    }
    // The coverings of an object by all trackers give the divisor of its F-measure. Tracker 0
    // covering 3 times with sum 2.4 and tracker 1 once with 0.6 give (2.4 + 0.6) / 4 = 0.75.
    column_coverings[pair.col] += pair.count;
    column_fsum[pair.col] += pair.sum;
  }

  // Purities and F-measures. A mean over no positive purity, or over no
  // object at all, is 0.
  double f_sum = 0.0, op_sum = 0.0, tp_sum = 0.0;
  uint64_t op_count = 0, tp_count = 0;
  EE->gt_frames.resize(gt_ids);
  EE->gt_purity.resize(gt_ids);
  EE->gt_fmeasure.resize(gt_ids);
  for (uint32_t j = 0; j < gt_ids; ++j) {
    // The 64-bit count is clamped to the context's 32-bit field.
    EE->gt_frames[j] = orvo_saturate<int32_t>(static_cast<double>(gt_present_[j]));
    // Purity is the best tracker's share of the object's frames: present in 10 frames, best
    // covered in 6, gives 0.6.
    EE->gt_purity[j] = ratio(column_max[j], gt_present_[j]);
    EE->gt_fmeasure[j] = column_coverings[j] == 0
                             ? 0.0f
                             : static_cast<float>(column_fsum[j] / static_cast<double>(column_coverings[j]));
    f_sum += EE->gt_fmeasure[j];
    op_sum += EE->gt_purity[j];
    if (EE->gt_purity[j] > 0.0f) ++op_count;
  }
  // The mean F-measure divides by every object, counting never-covered ones as 0. opbar and tpbar
  // divide only by IDs with a positive purity.
  EE->fmeasure = gt_ids == 0 ? 0.0f : static_cast<float>(f_sum / gt_ids);
  EE->opbar = op_count == 0 ? 0.0f : static_cast<float>(op_sum / static_cast<double>(op_count));
  EE->e_frames.resize(e_ids);
  EE->e_purity.resize(e_ids);
  for (uint32_t i = 0; i < e_ids; ++i) {
    EE->e_frames[i] = orvo_saturate<int32_t>(static_cast<double>(e_present_[i]));
    EE->e_purity[i] = ratio(row_max[i], e_present_[i]);
    tp_sum += EE->e_purity[i];
    if (EE->e_purity[i] > 0.0f) ++tp_count;
  }
  EE->tpbar = tp_count == 0 ? 0.0f : static_cast<float>(tp_sum / static_cast<double>(tp_count));
}
