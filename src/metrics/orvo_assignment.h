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
// Returns the indices of the chosen edges in ascending order; *total gets
// their weight.
std::vector<uint32_t> orvo_max_weight_matching(uint32_t rows, uint32_t cols,
                                               std::span<const orvoWeightedEdge> edges, double* total);

// Matching within one frame: the pairs that the dense assignment of the whole
// rows x cols score matrix (maximised; 0 wherever no edge is given) chooses
// among the given edges, equal-score optima included. Where the edges fall
// apart into connected groups whose best matchings are each unique by a clear
// margin, every exact solver finds those, so the groups are solved alone;
// otherwise the whole matrix is searched as the dense solver searches it,
// row by row from the edges, in memory that follows rows, columns and edges.
// Edges carry scores >= 0, at most one per cell; the result is sorted by row.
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
  bool match_groups(int32_t rows, int32_t cols, std::span<const Edge> edges);
  bool match_group(std::span<const Edge> edges, std::span<const uint32_t> group, int32_t rows, double margin);
  void match_whole(int32_t rows, int32_t cols, std::span<const Edge> edges);
  int32_t find(int32_t node);

  orvoAssignmentSolver solver_;
  std::vector<int32_t> parent_, root_, local_;
  std::vector<uint32_t> order_, group_start_;
  std::vector<int32_t> group_rows_, group_cols_;
  std::vector<double> cost_;
  std::vector<int32_t> cell_edge_;
  std::vector<uint32_t> row_start_, row_edges_;
  std::vector<double> row_costs_;
  std::vector<Edge> matches_;
};
