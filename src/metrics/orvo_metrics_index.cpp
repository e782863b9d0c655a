/*
 * Builds compact indices for the two sides' rows. Frame values are mapped to dense ranks,
 * ascending, shared by both sides. Row indices are bucketed by frame rank with a counting sort,
 * and each side's IDs are numbered densely. When values span a range small compared with the row
 * count, lookup tables are filled directly; otherwise the values are sorted and deduplicated.
 * orvo_metrics_index_dense does all of this in one pass per side, provided frame and ID ranges are
 * compact. Otherwise it returns false before writing its outputs.
 */
#include "metrics/orvo_metrics_index.h"

namespace {

// Numbers in order the places k of a dense run of values low + k that
// present(k) says are there: table[k] (span long) becomes the place's number,
// and its value is appended to values. present may read table[k].
template <class Present>
void number_present(uint64_t span, int64_t low, const Present& present, std::vector<uint32_t>& table,
                    std::vector<int32_t>& values) {
  // Ranks ascend with value because k is scanned in order. Example: low 10 with k = 0 and 3
  // present sets table[0] = 0, table[3] = 1 and values {10, 13}. present is called before table[k]
  // is overwritten, so a table holding presence marks can be reused for ranks.
  for (uint64_t k = 0; k < span; ++k) {
    if (!present(k)) continue;
    table[k] = static_cast<uint32_t>(values.size());
    values.push_back(static_cast<int32_t>(low + static_cast<int64_t>(k)));
  }
}

}  // namespace

orvoFrameRanks::orvoFrameRanks(const orvoMetricsRows* const sides[2], const int64_t lows[2],
                               const int64_t highs[2], unsigned threads) {
  const size_t rows = sides[0]->size() + sides[1]->size();
  // With no rows, frames stays empty.
  if (rows == 0) return;
  low_ = std::min(lows[0], lows[1]);
  const int64_t high = std::max(highs[0], highs[1]);
  const uint64_t span = static_cast<uint64_t>(high - low_) + 1;
  // A direct table is used when the span is small. Example: 1000 rows over frames 0..4999 give
  // span 5000 ≤ 5024, so a table is built. A larger span leaves table_ empty.
  if (span <= 4 * rows + 1024) {
    std::vector<char> named[2];
    orvo_metrics_both_sides(threads, [&](size_t s) {
      // Each side writes only its own mark vector, so the two sides can run in parallel.
      named[s].assign(span, 0);
      sides[s]->visit([&](auto side) {
        for (const auto& row : side) named[s][row.frame - low_] = 1;
      });
    });
    table_.assign(span, 0);
    number_present(span, low_, [&](uint64_t k) { return named[0][k] || named[1][k]; }, table_, frames);
    return;
  }
  frames.reserve(rows);
  for (size_t s = 0; s < 2; ++s) {
    sides[s]->visit([&](auto side) {
      for (const auto& row : side) frames.push_back(row.frame);
    });
  }
  // Sorting and deduplicating gives the same ascending distinct frames as the table path.
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  frames.shrink_to_fit();
}

namespace {

template <class Row>
orvoRowsByFrame group_rows(std::span<const Row> rows, const orvoFrameRanks& ranks) {
  orvoRowsByFrame grouped;
  const size_t count = ranks.frames.size();
  grouped.start.assign(count + 1, 0);
  // Counting sort. Example: row ranks [1, 0, 1] give start [0, 1, 2], then [0, 1, 3] after the
  // prefix sums, and rows [1, 0, 2]. Within a frame, rows keep their input order.
  for (const Row& row : rows) ++grouped.start[ranks.rank(row.frame) + 1];
  for (size_t t = 0; t < count; ++t) grouped.start[t + 1] += grouped.start[t];
  grouped.rows.resize(rows.size());
  std::vector<uint32_t> fill(grouped.start.begin(), grouped.start.end() - 1);
  for (uint32_t k = 0; k < rows.size(); ++k) grouped.rows[fill[ranks.rank(rows[k].frame)]++] = k;
  return grouped;
}

template <class Row>
orvoIdRanks rank_ids(std::span<const Row> rows) {
  orvoIdRanks ranks;
  ranks.of_row.resize(rows.size());
  // of_row is sized first, so empty input returns empty vectors.
  if (rows.empty()) return ranks;
  const auto [low, high] =
      std::minmax_element(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
  // The difference is taken in 64 bits so that extreme IDs cannot overflow.
  const uint64_t span = static_cast<uint64_t>(int64_t{high->id} - low->id) + 1;
  if (span <= 4 * rows.size() + 1024) {
    std::vector<uint32_t> table(span, 0);
    // The table first marks presence, then number_present overwrites the marks with ranks.
    for (const Row& row : rows) table[row.id - low->id] = 1;
    number_present(span, low->id, [&](uint64_t k) { return table[k] != 0; }, table, ranks.ids);
    for (size_t k = 0; k < rows.size(); ++k) ranks.of_row[k] = table[rows[k].id - low->id];
    return ranks;
  }
  ranks.ids.reserve(rows.size());
  for (const Row& row : rows) ranks.ids.push_back(row.id);
  std::sort(ranks.ids.begin(), ranks.ids.end());
  ranks.ids.erase(std::unique(ranks.ids.begin(), ranks.ids.end()), ranks.ids.end());
  for (size_t k = 0; k < rows.size(); ++k) {
    // The position in the sorted distinct IDs is the dense rank.
    ranks.of_row[k] = static_cast<uint32_t>(std::lower_bound(ranks.ids.begin(), ranks.ids.end(), rows[k].id) -
                                            ranks.ids.begin());
  }
  return ranks;
}

}  // namespace

orvoRowsByFrame orvo_metrics_group_rows(const orvoMetricsRows& rows, const orvoFrameRanks& ranks) {
  return rows.visit([&](auto typed) { return group_rows(typed, ranks); });
}

orvoIdRanks orvo_metrics_rank_ids(const orvoMetricsRows& rows) {
  return rows.visit([](auto typed) { return rank_ids(typed); });
}

// The limits must bound every row's frame and id, since they index the tables directly. The frame
// test here (span ≤ rows + 1024) is stricter than the constructor's 4 * rows + 1024.
bool orvo_metrics_index_dense(const orvoMetricsRows* const sides[2], const orvoSideLimits limits[2],
                              unsigned threads, orvoFrameRanks* frame_ranks, orvoRowsByFrame grouped[2],
                              orvoIdRanks ranks[2]) {
  const size_t rows = sides[0]->size() + sides[1]->size();
  if (sides[0]->empty() || sides[1]->empty()) return false;
  const int64_t low = std::min(limits[0].frame_low, limits[1].frame_low);
  const uint64_t span = static_cast<uint64_t>(std::max(limits[0].frame_high, limits[1].frame_high) - low) + 1;
  if (span > rows + 1024) return false;
  uint64_t id_span[2];
  for (size_t s = 0; s < 2; ++s) {
    id_span[s] = static_cast<uint64_t>(limits[s].id_high - limits[s].id_low) + 1;
    if (id_span[s] > sides[s]->size() + 1024) return false;
  }
  std::vector<uint32_t> counts[2];  // rows per frame
  std::vector<uint32_t> id_table[2];
  orvo_metrics_both_sides(threads, [&](size_t s) {
    counts[s].assign(span, 0);
    id_table[s].assign(id_span[s], 0);
    const int64_t id_low = limits[s].id_low;
    sides[s]->visit([&](auto side) {
      for (const auto& row : side) {
        ++counts[s][row.frame - low];
        id_table[s][row.id - id_low] = 1;
      }
    });
  });
  std::vector<uint32_t> table(span, 0);
  std::vector<int32_t> frames;
  number_present(span, low, [&](uint64_t k) { return counts[0][k] || counts[1][k]; }, table, frames);
  orvo_metrics_both_sides(threads, [&](size_t s) {
    orvoRowsByFrame& g = grouped[s];
    g.start.assign(frames.size() + 1, 0);
    for (uint64_t k = 0; k < span; ++k) {
      // Only frames present on either side get a slot. A side's count is 0 for frames that only
      // the other side has.
      if (counts[0][k] || counts[1][k]) g.start[table[k] + 1] = counts[s][k];
    }
    for (size_t t = 0; t < frames.size(); ++t) g.start[t + 1] += g.start[t];
    orvoIdRanks& r = ranks[s];
    const int64_t id_low = limits[s].id_low;
    // id_table's presence marks become ranks in place.
    number_present(id_span[s], id_low, [&](uint64_t k) { return id_table[s][k] != 0; }, id_table[s], r.ids);
    g.rows.resize(sides[s]->size());
    r.of_row.resize(sides[s]->size());
    std::vector<uint32_t> fill(g.start.begin(), g.start.end() - 1);
    sides[s]->visit([&](auto side) {
      for (uint32_t k = 0; k < side.size(); ++k) {
        // This gives the same order as group_rows: frame order, then input order within a frame.
        g.rows[fill[table[side[k].frame - low]]++] = k;
        r.of_row[k] = id_table[s][side[k].id - id_low];
      }
    });
  });
  *frame_ranks = orvoFrameRanks(low, std::move(table), std::move(frames));
  return true;
}
