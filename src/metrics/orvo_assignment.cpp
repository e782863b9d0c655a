#include "metrics/orvo_assignment.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <utility>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A dense row-major matrix, row by row.
struct DenseRows {
  const double* cost;
  int32_t nc;
  const double* operator()(int32_t i) const { return cost + static_cast<size_t>(i) * nc; }
};

}  // namespace

// One shortest augmenting path from the free row `row` over the reduced
// costs; returns the free column it ends in.
template <class RowCosts>
int32_t orvoAssignmentSolver::augmenting_path(int32_t nc, RowCosts& row_costs, int32_t row,
                                              double* min_value) {
  double min_val = 0.0;
  // Filled in reverse, so that a constant matrix gives the identity.
  int32_t remaining = nc;
  for (int32_t it = 0; it < nc; ++it) remaining_[it] = nc - it - 1;
  std::fill(row_seen_.begin(), row_seen_.end(), 0);
  std::fill(col_seen_.begin(), col_seen_.end(), 0);
  std::fill(shortest_.begin(), shortest_.end(), kInfinity);

  int32_t sink = -1;
  int32_t i = row;
  while (sink == -1) {
    int32_t index = -1;
    double lowest = kInfinity;
    row_seen_[i] = 1;
    const double* cost = row_costs(i);
    for (int32_t it = 0; it < remaining; ++it) {
      const int32_t j = remaining_[it];
      const double r = min_val + cost[j] - u_[i] - v_[j];
      if (r < shortest_[j]) {
        path_[j] = i;
        shortest_[j] = r;
      }
      // Among equal lowest costs prefer a free column: it ends the search.
      if (shortest_[j] < lowest || (shortest_[j] == lowest && row4col_[j] == -1)) {
        lowest = shortest_[j];
        index = it;
      }
    }
    min_val = lowest;
    const int32_t j = remaining_[index];
    if (row4col_[j] == -1) {
      sink = j;
    } else {
      i = row4col_[j];
    }
    col_seen_[j] = 1;
    remaining_[index] = remaining_[--remaining];
  }
  *min_value = min_val;
  return sink;
}

template <class RowCosts>
void orvoAssignmentSolver::search(int32_t nr, int32_t nc, RowCosts& row_costs) {
  u_.assign(nr, 0.0);
  v_.assign(nc, 0.0);
  shortest_.resize(nc);
  path_.assign(nc, -1);
  col4row_.assign(nr, -1);
  row4col_.assign(nc, -1);
  row_seen_.resize(nr);
  col_seen_.resize(nc);
  remaining_.resize(nc);

  for (int32_t current = 0; current < nr; ++current) {
    double min_val = 0.0;
    const int32_t sink = augmenting_path(nc, row_costs, current, &min_val);
    u_[current] += min_val;
    for (int32_t i = 0; i < nr; ++i) {
      if (row_seen_[i] && i != current) u_[i] += min_val - shortest_[col4row_[i]];
    }
    for (int32_t j = 0; j < nc; ++j) {
      if (col_seen_[j]) v_[j] -= min_val - shortest_[j];
    }
    int32_t j = sink;
    while (true) {
      const int32_t i = path_[j];
      row4col_[j] = i;
      std::swap(col4row_[i], j);
      if (i == current) break;
    }
  }
}

const std::vector<std::pair<int32_t, int32_t>>& orvoAssignmentSolver::solve(int32_t rows, int32_t cols,
                                                                            const double* cost) {
  pairs_.clear();
  if (rows <= 0 || cols <= 0) return pairs_;
  // The method needs at least as many columns as rows: solve the transpose.
  const bool transpose = cols < rows;
  int32_t nr = rows;
  int32_t nc = cols;
  if (transpose) {
    transposed_.resize(static_cast<size_t>(rows) * cols);
    for (int32_t i = 0; i < rows; ++i) {
      for (int32_t j = 0; j < cols; ++j)
        transposed_[static_cast<size_t>(j) * rows + i] = cost[static_cast<size_t>(i) * cols + j];
    }
    std::swap(nr, nc);
    cost = transposed_.data();
  }
  DenseRows dense{cost, nc};
  search(nr, nc, dense);

  for (int32_t i = 0; i < nr; ++i) {
    if (transpose) {
      pairs_.emplace_back(col4row_[i], i);
    } else {
      pairs_.emplace_back(i, col4row_[i]);
    }
  }
  if (transpose) std::sort(pairs_.begin(), pairs_.end());
  return pairs_;
}

void orvoMaxWeightMatcher::solve(uint32_t rows, uint32_t cols, std::span<const orvoWeightedEdge> edges) {
  // Every row may stay unmatched: it then takes a column of its own (cols + row)
  // at cost W, and an edge costs W - weight, so the minimum-cost assignment of
  // all rows is the maximum-weight matching and every cost is >= 0.
  top_ = 0.0;
  for (const orvoWeightedEdge& e : edges) top_ = std::max(top_, e.weight);
  cols_ = cols;
  start_.assign(size_t{rows} + 1, 0);
  adjacent_.resize(edges.size());
  for (const orvoWeightedEdge& e : edges) ++start_[e.row + 1];
  std::partial_sum(start_.begin(), start_.end(), start_.begin());
  fill_.assign(start_.begin(), start_.end() - 1);
  for (uint32_t k = 0; k < edges.size(); ++k) adjacent_[fill_[edges[k].row]++] = k;

  const size_t all_cols = size_t{cols} + rows;
  u_.assign(rows, 0.0);
  v_.assign(all_cols, 0.0);
  dist_.assign(all_cols, kInfinity);
  row4col_.assign(all_cols, -1);
  col4row_.assign(rows, -1);
  path_.assign(all_cols, -1);
  via_.assign(all_cols, kNone);
  edge_of_row_.assign(rows, kNone);
  done_.assign(all_cols, 0);
  touched_.clear();
  finished_.clear();
  heap_.clear();
  const double top = top_;

  auto reach = [&](uint32_t col, double distance, int32_t row, uint32_t edge) {
    if (done_[col] || !(distance < dist_[col])) return;
    if (dist_[col] == kInfinity) touched_.push_back(col);
    dist_[col] = distance;
    path_[col] = row;
    via_[col] = edge;
    // Among equal distances a free column comes first: it ends the search,
    // where a matched one leads on to its row (with many equal weights, to
    // every row).
    heap_.emplace_back(distance, uint64_t{row4col_[col] != -1} << 32 | col);
    std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
  };
  auto relax = [&](int32_t row, double base) {
    for (uint32_t k = start_[row]; k < start_[row + 1]; ++k) {
      const orvoWeightedEdge& e = edges[adjacent_[k]];
      reach(e.col, base + (top - e.weight) - u_[row] - v_[e.col], row, adjacent_[k]);
    }
    const uint32_t own = cols + static_cast<uint32_t>(row);
    reach(own, base + top - u_[row] - v_[own], row, kNone);
  };

  // Each row starts at its heaviest edge, which the dual values make tight
  // (no reduced cost below 0), and takes it while its column is free: most
  // rows are then matched before any search.
  for (uint32_t row = 0; row < rows; ++row) {
    uint32_t heaviest = kNone;
    for (uint32_t k = start_[row]; k < start_[row + 1]; ++k) {
      if (heaviest == kNone || edges[adjacent_[k]].weight > edges[heaviest].weight) heaviest = adjacent_[k];
    }
    if (heaviest == kNone) continue;
    u_[row] = top - edges[heaviest].weight;
    const uint32_t col = edges[heaviest].col;
    if (row4col_[col] != -1) continue;
    row4col_[col] = static_cast<int32_t>(row);
    col4row_[row] = static_cast<int32_t>(col);
    edge_of_row_[row] = heaviest;
  }

  for (uint32_t current = 0; current < rows; ++current) {
    // A row without edges takes its own column and touches no other; a row
    // matched above needs no search.
    if (start_[current] == start_[current + 1] || col4row_[current] != -1) continue;
    seen_rows_.assign(1, current);
    relax(static_cast<int32_t>(current), 0.0);
    uint32_t sink = 0;
    double min_val = 0.0;
    while (true) {
      std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
      const auto [distance, key] = heap_.back();
      heap_.pop_back();
      const uint32_t col = static_cast<uint32_t>(key);
      if (done_[col] || distance > dist_[col]) continue;
      done_[col] = 1;
      finished_.push_back(col);
      min_val = distance;
      if (row4col_[col] == -1) {
        sink = col;
        break;
      }
      const int32_t row = row4col_[col];
      seen_rows_.push_back(static_cast<uint32_t>(row));
      relax(row, distance);
    }
    u_[current] += min_val;
    for (size_t k = 1; k < seen_rows_.size(); ++k)
      u_[seen_rows_[k]] += min_val - dist_[col4row_[seen_rows_[k]]];
    for (uint32_t col : finished_) v_[col] -= min_val - dist_[col];

    int32_t j = static_cast<int32_t>(sink);
    while (true) {
      const int32_t i = path_[j];
      row4col_[j] = i;
      edge_of_row_[i] = via_[j];
      std::swap(col4row_[i], j);
      if (i == static_cast<int32_t>(current)) break;
    }
    for (uint32_t col : touched_) {
      dist_[col] = kInfinity;
      done_[col] = 0;
    }
    touched_.clear();
    finished_.clear();
    heap_.clear();
  }
}

double orvoMaxWeightMatcher::row_dual(uint32_t row) const {
  // A row left unmatched has its own column, whose cost bounds it by 0.
  return edge_of_row_[row] == kNone ? 0.0 : std::max(0.0, top_ - u_[row]);
}

double orvoMaxWeightMatcher::col_dual(uint32_t col) const { return std::max(0.0, -v_[col]); }

std::vector<uint32_t> orvo_max_weight_matching(uint32_t rows, uint32_t cols,
                                               std::span<const orvoWeightedEdge> edges, double* total) {
  orvoMaxWeightMatcher matcher;
  matcher.solve(rows, cols, edges);
  std::vector<uint32_t> chosen;
  *total = 0.0;
  for (uint32_t r = 0; r < rows; ++r) {
    if (matcher.edge_of_row(r) != orvoMaxWeightMatcher::kNone) chosen.push_back(matcher.edge_of_row(r));
  }
  std::sort(chosen.begin(), chosen.end());
  for (uint32_t e : chosen) *total += edges[e].weight;
  return chosen;
}

namespace {

bool before_by_row(const orvoFrameMatcher::Edge& a, const orvoFrameMatcher::Edge& b) { return a.row < b.row; }

}  // namespace

const std::vector<orvoFrameMatcher::Edge>& orvoFrameMatcher::match(int32_t rows, int32_t cols,
                                                                   std::span<const Edge> edges) {
  matches_.clear();
  if (edges.empty()) return matches_;
  if (!match_unique(rows, cols, edges)) {
    matches_.clear();
    match_whole(rows, cols, edges);
  }
  return matches_;
}

// Finds the best matching on the edges alone and proves it the only one
// within a margin; false, leaving the whole matrix to be searched, when it
// cannot (equal or nearly equal totals), since the dense search may then
// choose another one of them.
bool orvoFrameMatcher::match_unique(int32_t rows, int32_t cols, std::span<const Edge> edges) {
  constexpr uint32_t kNone = orvoMaxWeightMatcher::kNone;
  // Far above the rounding of either search, far below the differences that
  // box scores show unless two matchings really are equal.
  double top = 1.0;
  for (const Edge& e : edges) top = std::max(top, e.score);
  const double margin = 1e-6 * top;
  // Edges this weak change no total by half the margin, all of them
  // together: they stay out of the matching, and are looked at once it is
  // found.
  const double weak = margin / (2.0 * (std::min(rows, cols) + 1));
  degree_.assign(static_cast<size_t>(rows) + cols, 0);
  for (const Edge& e : edges) {
    if (e.score > weak) ++degree_[e.row], ++degree_[rows + e.col];
  }
  // An edge that shares its row and column with no other is matched in the
  // best matching, and leaving it out costs its score; the others are
  // matched together.
  row_edge_.assign(rows, kNone);
  col_taken_.assign(cols, 0);
  strong_.clear();
  weighted_.clear();
  for (uint32_t k = 0; k < edges.size(); ++k) {
    const Edge& e = edges[k];
    if (!(e.score > weak)) continue;
    if (degree_[e.row] == 1 && degree_[rows + e.col] == 1) {
      if (!(e.score > margin)) return false;
      row_edge_[e.row] = k;
      col_taken_[e.col] = 1;
    } else {
      strong_.push_back(k);
    }
  }
  // Where most rows and columns meet many others, the search over the whole
  // matrix is the quicker one.
  if (strong_.size() > 8 * (static_cast<size_t>(rows) + cols)) return false;
  if (!strong_.empty() && strong_.size() <= kGroupedEdges) {
    // The groups: rows and columns joined by the remaining edges. Each is
    // matched apart; the few-edged ones here, the others by the sparse
    // matcher together.
    const size_t nodes = static_cast<size_t>(rows) + cols;
    root_.resize(nodes);
    std::iota(root_.begin(), root_.end(), 0u);
    auto find = [&](uint32_t node) {
      while (root_[node] != node) node = root_[node] = root_[root_[node]];
      return node;
    };
    for (uint32_t k : strong_) {
      const uint32_t a = find(static_cast<uint32_t>(edges[k].row));
      const uint32_t b = find(static_cast<uint32_t>(rows + edges[k].col));
      if (a != b) root_[std::max(a, b)] = std::min(a, b);
    }
    group_of_.assign(nodes, kNone);
    group_start_.clear();
    for (uint32_t k : strong_) {
      uint32_t& group = group_of_[find(static_cast<uint32_t>(edges[k].row))];
      if (group == kNone) {
        group = static_cast<uint32_t>(group_start_.size());
        group_start_.push_back(0);
      }
      ++group_start_[group];
    }
    uint32_t sum = 0;
    for (uint32_t& start : group_start_) sum += std::exchange(start, sum);
    group_start_.push_back(sum);
    grouped_.resize(strong_.size());
    for (uint32_t k : strong_) grouped_[group_start_[group_of_[find(static_cast<uint32_t>(edges[k].row))]]++] = k;
    for (size_t g = group_start_.size() - 1; g > 0; --g) group_start_[g] = group_start_[g - 1];
    group_start_[0] = 0;
    strong_.clear();
    for (size_t g = 0; g + 1 < group_start_.size(); ++g) {
      const std::span<const uint32_t> group(grouped_.data() + group_start_[g], group_start_[g + 1] - group_start_[g]);
      if (group.size() <= kFewEdges) {
        if (!group_best(edges, group, margin)) return false;
        continue;
      }
      for (uint32_t k : group) {
        strong_.push_back(k);
        weighted_.push_back({static_cast<uint32_t>(edges[k].row), static_cast<uint32_t>(edges[k].col), edges[k].score});
      }
    }
  }
  if (!strong_.empty() && weighted_.empty()) {
    for (uint32_t k : strong_) {
      weighted_.push_back({static_cast<uint32_t>(edges[k].row), static_cast<uint32_t>(edges[k].col), edges[k].score});
    }
  }
  if (!weighted_.empty()) {
    sparse_.solve(static_cast<uint32_t>(rows), static_cast<uint32_t>(cols), weighted_);
    row_match_.assign(rows, kNone);
    col_match_.assign(cols, kNone);
    row_dual_.resize(rows);
    col_dual_.resize(cols);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rows); ++r) {
      const uint32_t n = sparse_.edge_of_row(r);
      if (n != kNone) {
        row_match_[r] = col_match_[weighted_[n].col] = n;
        row_edge_[r] = strong_[n];
        col_taken_[weighted_[n].col] = 1;
      }
      row_dual_[r] = sparse_.row_dual(r);
    }
    for (uint32_t c = 0; c < static_cast<uint32_t>(cols); ++c) col_dual_[c] = sparse_.col_dual(c);
    auto index = [&](std::vector<uint32_t>& start, std::vector<uint32_t>& list, size_t nodes, auto node_of) {
      start.assign(nodes + 1, 0);
      for (const orvoWeightedEdge& e : weighted_) ++start[node_of(e) + 1];
      for (size_t k = 0; k < nodes; ++k) start[k + 1] += start[k];
      list.resize(weighted_.size());
      for (uint32_t n = 0; n < weighted_.size(); ++n) list[start[node_of(weighted_[n])]++] = n;
      for (size_t k = nodes; k > 0; --k) start[k] = start[k - 1];
      start[0] = 0;
    };
    index(by_row_start_, by_row_, rows, [](const orvoWeightedEdge& e) { return e.row; });
    index(by_col_start_, by_col_, cols, [](const orvoWeightedEdge& e) { return e.col; });
    dist_.assign(std::max(rows, cols), kInfinity);
    for (uint32_t n : row_match_) {
      if (n != kNone && !clearly_best(n, margin)) return false;
    }
  }
  // An edge between a row and a column that both stay free: a weak one is a
  // cell that the search may take or leave, as it may any cell without an
  // edge; a strong one means that rounding kept the matching from the best.
  for (const Edge& e : edges) {
    if (row_edge_[e.row] == kNone && !col_taken_[e.col]) return false;
  }
  for (uint32_t k : row_edge_) {
    if (k != kNone) matches_.push_back(edges[k]);
  }
  return true;
}

// The best matching of a group of a few edges, found by trying every one of
// its matchings (each edge in or out while its row and column are free);
// false when another one comes within the margin of it.
bool orvoFrameMatcher::group_best(std::span<const Edge> edges, std::span<const uint32_t> group, double margin) {
  // Each edge as the bits of its row and its column among the group's.
  int32_t rows[kFewEdges], cols[kFewEdges];
  uint32_t mask[kFewEdges];
  double score[kFewEdges];
  size_t row_count = 0, col_count = 0;
  const size_t n = group.size();
  for (size_t i = 0; i < n; ++i) {
    const Edge& e = edges[group[i]];
    size_t r = 0, c = 0;
    while (r < row_count && rows[r] != e.row) ++r;
    if (r == row_count) rows[row_count++] = e.row;
    while (c < col_count && cols[c] != e.col) ++c;
    if (c == col_count) cols[col_count++] = e.col;
    mask[i] = 1u << r | 1u << (kFewEdges + c);
    score[i] = e.score;
  }
  double best = -1.0, second = -1.0;
  uint32_t best_set = 0;
  auto visit = [&](auto& self, size_t i, uint32_t used, uint32_t set, double total) -> void {
    if (i == n) {
      if (total > best) {
        second = best;
        best = total;
        best_set = set;
      } else if (total > second) {
        second = total;
      }
      return;
    }
    if (!(used & mask[i])) self(self, i + 1, used | mask[i], set | 1u << i, total + score[i]);
    self(self, i + 1, used, set, total);
  };
  visit(visit, 0, 0, 0, 0.0);
  if (!(best - second > margin)) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!(best_set >> i & 1)) continue;
    const Edge& e = edges[group[i]];
    row_edge_[e.row] = group[i];
    col_taken_[e.col] = 1;
  }
  return true;
}

// True when every matching without the matched edge n scores more than the
// margin below the best one. Another matching differs from the best by
// chains that alternate between its own edges and the best one's: leaving
// out n = (r, c), r either stays free or takes another column, whose row
// then does the same, and so on, unless the chain comes back to c (a cycle);
// c likewise. By the dual values, each chain costs at least the slack of the
// edges it takes plus the dual value of the row or column it leaves free, so
// the cheapest chains from r and from c, found by shortest paths, bound the
// loss from below.
bool orvoFrameMatcher::clearly_best(uint32_t n, double margin) {
  constexpr uint32_t kNone = orvoMaxWeightMatcher::kNone;
  const orvoWeightedEdge& e = weighted_[n];
  auto slack = [&](const orvoWeightedEdge& f) {
    return std::max(0.0, row_dual_[f.row] + col_dual_[f.col] - f.weight);
  };
  // Shortest paths from one node over the given steps, no further than limit.
  auto search = [&](uint32_t from, double limit, auto&& step) {
    reached_.assign(1, from);
    dist_[from] = 0.0;
    heap_.assign(1, {0.0, from});
    auto reach = [&](uint32_t node, double distance) {
      if (!(distance < dist_[node])) return;
      if (dist_[node] == kInfinity) reached_.push_back(node);
      dist_[node] = distance;
      heap_.emplace_back(distance, node);
      std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
    };
    while (!heap_.empty()) {
      std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
      const auto [distance, node] = heap_.back();
      heap_.pop_back();
      if (distance > dist_[node]) continue;
      if (distance > limit) break;
      step(node, distance, reach);
    }
    for (uint32_t node : reached_) dist_[node] = kInfinity;
  };

  double cycle = kInfinity, row_free = kInfinity;
  search(e.row, margin, [&](uint32_t row, double distance, auto& reach) {
    row_free = std::min(row_free, distance + row_dual_[row]);
    for (uint32_t k = by_row_start_[row]; k < by_row_start_[row + 1]; ++k) {
      if (by_row_[k] == row_match_[row]) continue;
      const orvoWeightedEdge& f = weighted_[by_row_[k]];
      const double next = distance + slack(f);
      if (f.col == e.col) {
        cycle = std::min(cycle, next);
      } else if (col_match_[f.col] == kNone) {
        row_free = std::min(row_free, next);
      } else {
        reach(weighted_[col_match_[f.col]].row, next);
      }
    }
  });
  if (cycle <= margin) return false;
  if (row_free > margin) return true;

  double col_free = kInfinity;
  search(e.col, margin - row_free, [&](uint32_t col, double distance, auto& reach) {
    col_free = std::min(col_free, distance + col_dual_[col]);
    for (uint32_t k = by_col_start_[col]; k < by_col_start_[col + 1]; ++k) {
      if (by_col_[k] == col_match_[col]) continue;
      const orvoWeightedEdge& f = weighted_[by_col_[k]];
      if (f.row == e.row) continue;  // a cycle, already counted from the row
      const double next = distance + slack(f);
      if (row_match_[f.row] == kNone) {
        col_free = std::min(col_free, next);
      } else {
        reach(weighted_[row_match_[f.row]].col, next);
      }
    }
  });
  return row_free + col_free > margin;
}

// The whole matrix, searched as the dense solver searches it: each visited
// row's costs are spread from its edges into one row of zeros, so memory
// follows rows, columns and edges, and time the dense search's.
void orvoFrameMatcher::match_whole(int32_t rows, int32_t cols, std::span<const Edge> edges) {
  const bool transpose = cols < rows;
  const int32_t nr = transpose ? cols : rows, nc = transpose ? rows : cols;
  auto row_of = [&](const Edge& e) { return transpose ? e.col : e.row; };
  auto col_of = [&](const Edge& e) { return transpose ? e.row : e.col; };
  row_start_.assign(static_cast<size_t>(nr) + 1, 0);
  for (const Edge& e : edges) ++row_start_[row_of(e) + 1];
  for (int32_t i = 0; i < nr; ++i) row_start_[i + 1] += row_start_[i];
  row_edges_.resize(edges.size());
  {
    std::vector<uint32_t> fill(row_start_.begin(), row_start_.end() - 1);
    for (uint32_t k = 0; k < edges.size(); ++k) row_edges_[fill[row_of(edges[k])]++] = k;
  }
  // Cells without an edge hold the negated zero score, as the reference's
  // negated matrix does.
  row_costs_.assign(nc, -0.0);
  int32_t spread = -1;
  auto row_costs = [&](int32_t i) -> const double* {
    if (spread >= 0) {
      for (uint32_t k = row_start_[spread]; k < row_start_[spread + 1]; ++k)
        row_costs_[col_of(edges[row_edges_[k]])] = -0.0;
    }
    for (uint32_t k = row_start_[i]; k < row_start_[i + 1]; ++k) {
      const Edge& e = edges[row_edges_[k]];
      row_costs_[col_of(e)] = -e.score;
    }
    spread = i;
    return row_costs_.data();
  };
  solver_.search(nr, nc, row_costs);
  for (int32_t i = 0; i < nr; ++i) {
    for (uint32_t k = row_start_[i]; k < row_start_[i + 1]; ++k) {
      const Edge& e = edges[row_edges_[k]];
      if (col_of(e) == solver_.col4row_[i]) {
        matches_.push_back(e);
        break;
      }
    }
  }
  if (transpose) std::sort(matches_.begin(), matches_.end(), before_by_row);
}
