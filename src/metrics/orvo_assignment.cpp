#include "metrics/orvo_assignment.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <queue>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

namespace {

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

std::vector<uint32_t> orvo_max_weight_matching(uint32_t rows, uint32_t cols,
                                               std::span<const orvoWeightedEdge> edges, double* total) {
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  // Every row may stay unmatched: it then takes a column of its own (cols + row)
  // at cost W, and an edge costs W - weight, so the minimum-cost assignment of
  // all rows is the maximum-weight matching and every cost is >= 0.
  double top = 0.0;
  for (const orvoWeightedEdge& e : edges) top = std::max(top, e.weight);
  std::vector<uint32_t> start(rows + 1, 0), adjacent(edges.size());
  for (const orvoWeightedEdge& e : edges) ++start[e.row + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  {
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (uint32_t k = 0; k < edges.size(); ++k) adjacent[fill[edges[k].row]++] = k;
  }

  const size_t all_cols = size_t{cols} + rows;
  std::vector<double> u(rows, 0.0), v(all_cols, 0.0), dist(all_cols, kInfinity);
  std::vector<int32_t> row4col(all_cols, -1), col4row(rows, -1), path(all_cols, -1);
  std::vector<uint32_t> via(all_cols, kNone), edge_of_row(rows, kNone);
  std::vector<char> done(all_cols, 0);
  std::vector<uint32_t> touched, finished, seen_rows;
  using Item = std::pair<double, uint32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;

  auto reach = [&](uint32_t col, double distance, int32_t row, uint32_t edge) {
    if (done[col] || !(distance < dist[col])) return;
    if (dist[col] == kInfinity) touched.push_back(col);
    dist[col] = distance;
    path[col] = row;
    via[col] = edge;
    heap.emplace(distance, col);
  };
  auto relax = [&](int32_t row, double base) {
    for (uint32_t k = start[row]; k < start[row + 1]; ++k) {
      const orvoWeightedEdge& e = edges[adjacent[k]];
      reach(e.col, base + (top - e.weight) - u[row] - v[e.col], row, adjacent[k]);
    }
    const uint32_t own = cols + static_cast<uint32_t>(row);
    reach(own, base + top - u[row] - v[own], row, kNone);
  };

  for (uint32_t current = 0; current < rows; ++current) {
    seen_rows.assign(1, current);
    relax(static_cast<int32_t>(current), 0.0);
    uint32_t sink = 0;
    double min_val = 0.0;
    while (true) {
      const auto [distance, col] = heap.top();
      heap.pop();
      if (done[col] || distance > dist[col]) continue;
      done[col] = 1;
      finished.push_back(col);
      min_val = distance;
      if (row4col[col] == -1) {
        sink = col;
        break;
      }
      const int32_t row = row4col[col];
      seen_rows.push_back(static_cast<uint32_t>(row));
      relax(row, distance);
    }
    u[current] += min_val;
    for (size_t k = 1; k < seen_rows.size(); ++k) u[seen_rows[k]] += min_val - dist[col4row[seen_rows[k]]];
    for (uint32_t col : finished) v[col] -= min_val - dist[col];

    int32_t j = static_cast<int32_t>(sink);
    while (true) {
      const int32_t i = path[j];
      row4col[j] = i;
      edge_of_row[i] = via[j];
      std::swap(col4row[i], j);
      if (i == static_cast<int32_t>(current)) break;
    }
    for (uint32_t col : touched) {
      dist[col] = kInfinity;
      done[col] = 0;
    }
    touched.clear();
    finished.clear();
    heap = {};
  }

  std::vector<uint32_t> chosen;
  *total = 0.0;
  for (uint32_t e : edge_of_row) {
    if (e != kNone) chosen.push_back(e);
  }
  std::sort(chosen.begin(), chosen.end());
  for (uint32_t e : chosen) *total += edges[e].weight;
  return chosen;
}

namespace {

// The largest group, in cells, that is solved apart: proving its optimum
// unique solves it once more for each of its matches.
constexpr size_t kGroupCells = 64;

bool before_by_row(const orvoFrameMatcher::Edge& a, const orvoFrameMatcher::Edge& b) { return a.row < b.row; }

}  // namespace

int32_t orvoFrameMatcher::find(int32_t node) {
  while (parent_[node] != node) {
    parent_[node] = parent_[parent_[node]];
    node = parent_[node];
  }
  return node;
}

const std::vector<orvoFrameMatcher::Edge>& orvoFrameMatcher::match(int32_t rows, int32_t cols,
                                                                   std::span<const Edge> edges) {
  matches_.clear();
  if (edges.empty()) return matches_;
  if (!match_groups(rows, cols, edges)) {
    matches_.clear();
    match_whole(rows, cols, edges);
  }
  return matches_;
}

// Solves each connected group of edges alone; false, leaving the whole matrix
// to be searched, when some group's best matching is not unique by a clear
// margin (equal or nearly equal totals), since the dense search may then
// choose another one of them.
bool orvoFrameMatcher::match_groups(int32_t rows, int32_t cols, std::span<const Edge> edges) {
  // Far above the rounding of either search, far below the differences that
  // box scores show unless two matchings really are equal.
  double top = 1.0;
  for (const Edge& e : edges) top = std::max(top, e.score);
  const double margin = 1e-6 * top;
  // An edge scoring (nearly) 0 is a cell like those without an edge, which
  // the search may or may not take: only the whole search tells.
  for (const Edge& e : edges) {
    if (!(e.score > margin)) return false;
  }

  // Rows are nodes 0..rows-1, columns rows..rows+cols-1.
  const size_t nodes = static_cast<size_t>(rows) + cols;
  local_.assign(nodes, -1);
  bool shared = false;  // does any row or column have two edges?
  for (const Edge& e : edges) {
    shared = ++local_[e.row] > 0 || ++local_[rows + e.col] > 0 || shared;
  }
  if (!shared) {
    // Every edge is a group of its own, matched in any optimum.
    matches_.assign(edges.begin(), edges.end());
    if (!std::is_sorted(matches_.begin(), matches_.end(), before_by_row)) {
      std::stable_sort(matches_.begin(), matches_.end(), before_by_row);
    }
    return true;
  }
  parent_.resize(nodes);
  std::iota(parent_.begin(), parent_.end(), 0);
  for (const Edge& e : edges) {
    const int32_t a = find(e.row), b = find(rows + e.col);
    if (a != b) parent_[a] = b;
  }
  // Groups numbered in order of their first edge; edges grouped by group, in
  // their order.
  local_.assign(nodes, -1);
  root_.resize(edges.size());
  int32_t groups = 0;
  for (size_t k = 0; k < edges.size(); ++k) {
    int32_t& number = local_[find(edges[k].row)];
    if (number < 0) number = groups++;
    root_[k] = number;
  }
  std::vector<uint32_t>& start = group_start_;
  start.assign(static_cast<size_t>(groups) + 1, 0);
  for (int32_t c : root_) ++start[c + 1];
  for (int32_t c = 0; c < groups; ++c) start[c + 1] += start[c];
  order_.resize(edges.size());
  {
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (uint32_t k = 0; k < edges.size(); ++k) order_[fill[root_[k]]++] = k;
  }
  local_.assign(nodes, -1);

  for (int32_t c = 0; c < groups; ++c) {
    const std::span<const uint32_t> group(order_.data() + start[c], start[c + 1] - start[c]);
    if (group.size() == 1) {
      matches_.push_back(edges[group[0]]);
    } else if (!match_group(edges, group, rows, margin)) {
      return false;
    }
  }
  std::sort(matches_.begin(), matches_.end(), before_by_row);
  return true;
}

// One group by the dense solver, its matches appended. It is unique by the
// margin when leaving out any one of its matches costs more than the margin:
// every other matching lacks one of them.
bool orvoFrameMatcher::match_group(std::span<const Edge> edges, std::span<const uint32_t> group, int32_t rows,
                                   double margin) {
  group_rows_.clear();
  group_cols_.clear();
  for (uint32_t k : group) {
    const Edge& e = edges[k];
    if (local_[e.row] < 0) {
      local_[e.row] = 0;
      group_rows_.push_back(e.row);
    }
    if (local_[rows + e.col] < 0) {
      local_[rows + e.col] = 0;
      group_cols_.push_back(e.col);
    }
  }
  const int32_t nr = static_cast<int32_t>(group_rows_.size()), nc = static_cast<int32_t>(group_cols_.size());
  auto release = [&] {
    for (int32_t row : group_rows_) local_[row] = -1;
    for (int32_t col : group_cols_) local_[rows + col] = -1;
  };
  if (static_cast<size_t>(nr) * static_cast<size_t>(nc) > kGroupCells) {
    release();
    return false;
  }
  std::sort(group_rows_.begin(), group_rows_.end());
  std::sort(group_cols_.begin(), group_cols_.end());
  for (int32_t k = 0; k < nr; ++k) local_[group_rows_[k]] = k;
  for (int32_t k = 0; k < nc; ++k) local_[rows + group_cols_[k]] = k;
  cost_.assign(static_cast<size_t>(nr) * nc, 0.0);
  cell_edge_.assign(cost_.size(), -1);
  for (uint32_t k : group) {
    const Edge& e = edges[k];
    const size_t cell = static_cast<size_t>(local_[e.row]) * nc + local_[rows + e.col];
    cost_[cell] = -e.score;
    cell_edge_[cell] = static_cast<int32_t>(k);
  }
  release();

  // The matched edges of an optimum and their total score.
  auto solve = [&](std::vector<int32_t>& chosen) {
    chosen.clear();
    double total = 0.0;
    for (const auto& [r, col] : solver_.solve(nr, nc, cost_.data())) {
      const size_t cell = static_cast<size_t>(r) * nc + col;
      if (cost_[cell] != 0.0) {
        chosen.push_back(static_cast<int32_t>(cell));
        total -= cost_[cell];
      }
    }
    return total;
  };
  std::vector<int32_t> best, other;
  const double total = solve(best);
  for (int32_t cell : best) {
    const double kept = cost_[cell];
    cost_[cell] = 0.0;
    const double without = solve(other);
    cost_[cell] = kept;
    if (!(without < total - margin)) return false;
  }
  for (int32_t cell : best) matches_.push_back(edges[cell_edge_[cell]]);
  return true;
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
