// The rows of a sequence's two sides indexed for its preparation: the
// frames that either side names and the place of a frame among them, each
// side's rows grouped by frame, each side's IDs ranked. Internal to the
// metrics library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "base/orvo_parallel.h"
#include "metrics/orvo_metrics_sequence.h"

// Runs side(0) for the GT and side(1) for the tracker, on two threads when
// given them: the passes over both files' rows are as long as each other.
template <class Side>
void orvo_metrics_both_sides(unsigned threads, const Side& side) {
  orvo_parallel_for(2, 1, threads, [&](size_t begin, size_t end, unsigned) {
    for (size_t s = begin; s < end; ++s) side(s);
  });
}

// The distinct frames that either side names, ascending, and the place of
// a frame among them. Frames are usually a dense run: a table then replaces
// the search.
class orvoFrameRanks {
 public:
  orvoFrameRanks() = default;
  // A table already made: table[frame - low] is the frame's place.
  orvoFrameRanks(int64_t low, std::vector<uint32_t> table, std::vector<int32_t> named)
      : frames(std::move(named)), low_(low), table_(std::move(table)) {}
  // lows and highs: each side's first and last frame.
  orvoFrameRanks(const orvoMetricsRows* const sides[2], const int64_t lows[2], const int64_t highs[2],
                 unsigned threads);

  uint32_t rank(int32_t frame) const {
    if (!table_.empty()) return table_[frame - low_];
    return static_cast<uint32_t>(std::lower_bound(frames.begin(), frames.end(), frame) - frames.begin());
  }

  std::vector<int32_t> frames;

 private:
  int64_t low_ = 0;
  std::vector<uint32_t> table_;
};

// The rows of one side grouped by frame, file order kept within each.
struct orvoRowsByFrame {
  std::vector<uint32_t> start;  // per frame, and one past the last
  std::vector<uint32_t> rows;
};

orvoRowsByFrame orvo_metrics_group_rows(const orvoMetricsRows& rows, const orvoFrameRanks& ranks);

// The distinct IDs of one side in ascending order, and each row's rank among
// them. IDs are usually small numbers from 1 up: a table then replaces the sort.
struct orvoIdRanks {
  std::vector<int32_t> ids;
  std::vector<uint32_t> of_row;
};

orvoIdRanks orvo_metrics_rank_ids(const orvoMetricsRows& rows);

// The first and last frame and ID of one side.
struct orvoSideLimits {
  int64_t frame_low = INT64_MAX, frame_high = INT64_MIN, id_low = INT64_MAX, id_high = INT64_MIN;
};

// The frame ranks, each side's grouping by frame and its ID ranks at once,
// as the functions above make them, when the frames and each side's IDs are
// dense runs (the usual files): three passes over a side's rows instead of
// seven, its rows being far larger than what each pass reads of them. False,
// with nothing made, for other files.
bool orvo_metrics_index_dense(const orvoMetricsRows* const sides[2], const orvoSideLimits limits[2],
                              unsigned threads, orvoFrameRanks* frame_ranks, orvoRowsByFrame grouped[2],
                              orvoIdRanks ranks[2]);
