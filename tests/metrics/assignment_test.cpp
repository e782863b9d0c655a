// The assignment solvers against exhaustive search on small random problems.
#include <algorithm>
#include <numeric>
#include <random>

#include <gtest/gtest.h>

#include "metrics/orvo_assignment.h"

namespace {

// The smallest total over all ways of giving min(rows, cols) rows distinct
// columns, by trying every permutation of the columns.
double brute_force_minimum(int rows, int cols, const std::vector<double>& cost) {
  const bool wide = cols >= rows;
  const int small = wide ? rows : cols, large = wide ? cols : rows;
  std::vector<int> order(large);
  std::iota(order.begin(), order.end(), 0);
  double best = std::numeric_limits<double>::infinity();
  do {
    double total = 0.0;
    for (int k = 0; k < small; ++k) total += wide ? cost[k * cols + order[k]] : cost[order[k] * cols + k];
    best = std::min(best, total);
  } while (std::next_permutation(order.begin(), order.end()));
  return best;
}

}  // namespace

TEST(Assignment, DenseSolverFindsTheMinimumOfRectangularMatrices) {
  std::mt19937 random(17);
  orvoAssignmentSolver solver;
  for (int trial = 0; trial < 400; ++trial) {
    const int rows = 1 + static_cast<int>(random() % 6), cols = 1 + static_cast<int>(random() % 6);
    std::vector<double> cost(rows * cols);
    // Small integers make ties common; reals, negative values and zeros too.
    for (double& c : cost) {
      c = trial % 2 ? static_cast<double>(random() % 4)
                    : std::uniform_real_distribution<double>(-5, 5)(random);
    }
    const auto& pairs = solver.solve(rows, cols, cost.data());
    ASSERT_EQ(pairs.size(), static_cast<size_t>(std::min(rows, cols)));
    std::vector<char> row_used(rows, 0), col_used(cols, 0);
    double total = 0.0;
    for (size_t k = 0; k < pairs.size(); ++k) {
      const auto [r, c] = pairs[k];
      ASSERT_TRUE(r >= 0 && r < rows && c >= 0 && c < cols);
      ASSERT_FALSE(row_used[r] || col_used[c]) << "row or column used twice";
      if (k > 0) {
        EXPECT_LT(pairs[k - 1].first, r) << "pairs sorted by row";
      }
      row_used[r] = col_used[c] = 1;
      total += cost[r * cols + c];
    }
    EXPECT_NEAR(total, brute_force_minimum(rows, cols, cost), 1e-9) << rows << " x " << cols;
  }
}

TEST(Assignment, ConstantMatrixGivesTheIdentity) {
  // The order of search decides among equal optima as the reference does.
  orvoAssignmentSolver solver;
  const std::vector<double> zeros(9, 0.0);
  const std::vector<std::pair<int32_t, int32_t>> identity{{0, 0}, {1, 1}, {2, 2}};
  EXPECT_EQ(solver.solve(3, 3, zeros.data()), identity);
}

TEST(Assignment, SparseMatchingHasTheWeightOfTheDenseOptimum) {
  std::mt19937 random(5);  // 32-bit results
  orvoAssignmentSolver solver;
  for (int trial = 0; trial < 300; ++trial) {
    const uint32_t rows = 1 + static_cast<uint32_t>(random() % 7),
                   cols = 1 + static_cast<uint32_t>(random() % 7);
    std::vector<orvoWeightedEdge> edges;
    std::vector<double> cost(rows * cols, 0.0);  // minimise -weight; no edge is weight 0
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < cols; ++c) {
        if (random() % 3 != 0) continue;
        const double weight = 1.0 + static_cast<double>(random() % 5);
        edges.push_back({r, c, weight});
        cost[r * cols + c] = -weight;
      }
    }
    std::shuffle(edges.begin(), edges.end(), random);
    double total = 0.0;
    const std::vector<uint32_t> chosen = orvo_max_weight_matching(rows, cols, edges, &total);
    std::vector<char> row_used(rows, 0), col_used(cols, 0);
    double sum = 0.0;
    for (uint32_t e : chosen) {
      ASSERT_FALSE(row_used[edges[e].row] || col_used[edges[e].col]);
      row_used[edges[e].row] = col_used[edges[e].col] = 1;
      sum += edges[e].weight;
    }
    EXPECT_EQ(sum, total);
    EXPECT_NEAR(-total, brute_force_minimum(static_cast<int>(rows), static_cast<int>(cols), cost), 1e-9);
  }
}

TEST(Assignment, FrameMatcherChoosesAsTheWholeMatrixDoes) {
  // Components solved apart give the optimum of the whole matrix.
  std::mt19937 random(9);
  orvoFrameMatcher matcher;
  orvoAssignmentSolver solver;
  for (int trial = 0; trial < 300; ++trial) {
    const int rows = 1 + static_cast<int>(random() % 7), cols = 1 + static_cast<int>(random() % 7);
    std::vector<orvoFrameMatcher::Edge> edges;
    std::vector<double> cost(rows * cols, 0.0);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        if (random() % 4 != 0) continue;
        const double score = std::uniform_real_distribution<double>(0.1, 1.0)(random);
        edges.push_back({r, c, score, static_cast<uint32_t>(edges.size())});
        cost[r * cols + c] = -score;
      }
    }
    double whole = 0.0;
    for (const auto& [r, c] : solver.solve(rows, cols, cost.data())) whole -= cost[r * cols + c];
    double parts = 0.0;
    for (const auto& m : matcher.match(rows, cols, edges)) {
      EXPECT_EQ(edges[m.tag].row, m.row);
      parts += m.score;
    }
    EXPECT_NEAR(parts, whole, 1e-12);
  }
}
