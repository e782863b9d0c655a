// Assignment problems of the standard metrics: the dense rectangular linear
// assignment that matches boxes within a frame, and the sparse maximum-weight
// matching that pairs whole tracks.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// Minimum-cost assignment of a dense rows x cols matrix of finite reals
// (row-major): min(rows, cols) pairs, each row and column used at most once,
// with the smallest total. Shortest augmenting paths (Crouse 2016, the
// method of scipy.optimize.linear_sum_assignment), with the same order of
// search, tie-breaking and arithmetic, so equal-cost optima come out alike.
// Keeps its work arrays between calls.
class orvoAssignmentSolver {
 public:
  // Pairs (row, column) sorted by row.
  const std::vector<std::pair<int32_t, int32_t>>& solve(int32_t rows, int32_t cols, const double* cost);

 private:
  friend class orvoFrameMatcher;
  // The search over nr <= nc rows; row_costs(i) gives the nc costs of row i,
  // valid until its next call. Leaves each row's column in col4row_.
  template <class RowCosts>
  void search(int32_t nr, int32_t nc, RowCosts& row_costs);
  template <class RowCosts>
  int32_t augmenting_path(int32_t nc, RowCosts& row_costs, int32_t row, double* min_value);

  std::vector<double> transposed_, u_, v_, shortest_;
  std::vector<int32_t> path_, col4row_, row4col_, remaining_;
  std::vector<char> row_seen_, col_seen_;
  std::vector<std::pair<int32_t, int32_t>> pairs_;
};

// An edge of a bipartite graph with a positive weight.
struct orvoWeightedEdge {
  uint32_t row;
  uint32_t col;
  double weight;
};

// A matching of maximum total weight (not necessarily covering every row or
// column) of the bipartite graph rows x cols given by its edges; a row and a
// column pair at most once in the edge list. Works on the edges alone, so
// thousands of rows and columns with few edges each need little memory.
// Also gives the dual values that prove the matching optimal: a value >= 0
// per row and per column, their sum at least the weight of every edge and
// equal to it on the matched ones, 0 at rows and columns left unmatched.
// Keeps its work arrays between calls.
class orvoMaxWeightMatcher {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;
  void solve(uint32_t rows, uint32_t cols, std::span<const orvoWeightedEdge> edges);
  // The index of the edge matched at a row, or kNone.
  uint32_t edge_of_row(uint32_t row) const { return edge_of_row_[row]; }
  double row_dual(uint32_t row) const;
  double col_dual(uint32_t col) const;

 private:
  double top_ = 0.0;
  uint32_t cols_ = 0;
  std::vector<uint32_t> start_, fill_, adjacent_;
  std::vector<double> u_, v_, dist_;
  std::vector<int32_t> row4col_, col4row_, path_;
  std::vector<uint32_t> via_, edge_of_row_, touched_, finished_, seen_rows_;
  std::vector<char> done_;
  std::vector<std::pair<double, uint64_t>> heap_;  // distance, then matched and column
};

// The matching above; returns the indices of the chosen edges in ascending
// order; *total gets their weight.
std::vector<uint32_t> orvo_max_weight_matching(uint32_t rows, uint32_t cols,
                                               std::span<const orvoWeightedEdge> edges, double* total);

// Matching within one frame: the pairs that the dense assignment of the whole
// rows x cols score matrix (maximised; 0 wherever no edge is given) chooses
// among the given edges, equal-score optima included. When the best matching
// is unique by a clear margin, every exact solver finds it, so it is found on
// the edges alone, group by group (rows and columns joined by edges): a lone
// edge is its own best, a group of a few edges is settled by trying each of
// its matchings, a larger one by the sparse matcher, whose dual values show
// that every other matching scores clearly less. Otherwise the whole matrix
// is searched as the dense solver searches it, row by row from the edges, in
// memory that follows rows, columns and edges. Edges carry scores >= 0, at
// most one per cell; the result is sorted by row.
class orvoFrameMatcher {
 public:
  struct Edge {
    int32_t row;
    int32_t col;
    double score;
    uint32_t tag;  // the caller's: handed back with the match
  };
  const std::vector<Edge>& match(int32_t rows, int32_t cols, std::span<const Edge> edges);

 private:
  // The most edges of a group whose matchings are all tried.
  static constexpr size_t kFewEdges = 12;
  // Above this many edges in groups, they are all left to the sparse matcher.
  static constexpr size_t kGroupedEdges = 64;
  bool match_unique(int32_t rows, int32_t cols, std::span<const Edge> edges);
  bool group_best(std::span<const Edge> edges, std::span<const uint32_t> group, double margin);
  bool clearly_best(uint32_t matched, double margin);
  void match_whole(int32_t rows, int32_t cols, std::span<const Edge> edges);

  orvoAssignmentSolver solver_;
  orvoMaxWeightMatcher sparse_;
  std::vector<uint32_t> strong_;
  std::vector<orvoWeightedEdge> weighted_;
  std::vector<int32_t> degree_;
  std::vector<uint32_t> root_;                   // per row, then column: its group's, by union-find
  std::vector<uint32_t> group_of_, group_start_, grouped_;  // edges of the groups, group by group
  std::vector<uint32_t> row_edge_;               // matched edge per row
  std::vector<char> col_taken_;                  // per column: matched
  std::vector<uint32_t> row_match_, col_match_;  // matched edge of weighted_ per row and column
  std::vector<double> row_dual_, col_dual_;
  std::vector<uint32_t> by_row_start_, by_row_, by_col_start_, by_col_;
  std::vector<double> dist_;
  std::vector<uint32_t> reached_;
  std::vector<std::pair<double, uint32_t>> heap_;
  std::vector<uint32_t> row_start_, row_edges_;
  std::vector<double> row_costs_;
  std::vector<Edge> matches_;
};
