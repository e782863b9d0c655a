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
  // Permutes the indices of the longer side and pairs the first `small` of them with the shorter
  // side in order. Every way of giving the shorter side distinct partners shows up among the
  // permutations, so the minimum is exact, at a cost of large! iterations (720 for 6).
  const bool wide = cols >= rows;
  const int small = wide ? rows : cols, large = wide ? cols : rows;
  std::vector<int> order(large);
  std::iota(order.begin(), order.end(), 0);
  double best = std::numeric_limits<double>::infinity();
  do {
    double total = 0.0;
    // When the matrix is wide, row k takes column order[k]; otherwise column k takes row order[k].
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
      // Odd trials use integers from 0 to 3, which tie often; even trials use reals in [-5, 5].
      c = trial % 2 ? static_cast<double>(random() % 4)
                    : std::uniform_real_distribution<double>(-5, 5)(random);
    }
    const auto& pairs = solver.solve(rows, cols, cost.data());
    // Exactly min(rows, cols) pairs come back: every row or every column is assigned, whichever
    // side is smaller.
    ASSERT_EQ(pairs.size(), static_cast<size_t>(std::min(rows, cols)));
    std::vector<char> row_used(rows, 0), col_used(cols, 0);
    double total = 0.0;
    for (size_t k = 0; k < pairs.size(); ++k) {
      const auto [r, c] = pairs[k];
      ASSERT_TRUE(r >= 0 && r < rows && c >= 0 && c < cols);
      ASSERT_FALSE(row_used[r] || col_used[c]) << "row or column used twice";
      if (k > 0) {
        // Rows must strictly increase from pair to pair, which also rules out a repeated row.
        EXPECT_LT(pairs[k - 1].first, r) << "pairs sorted by row";
      }
      row_used[r] = col_used[c] = 1;
      total += cost[r * cols + c];
    }
    // The solver's pairs must reach the exhaustive minimum, within 1e-9 for sums of reals.
    EXPECT_NEAR(total, brute_force_minimum(rows, cols, cost), 1e-9) << rows << " x " << cols;
  }
}

TEST(Assignment, ConstantMatrixGivesTheIdentity) {
  // The order of search decides among equal optima as the reference does.
  orvoAssignmentSolver solver;
  const std::vector<double> zeros(9, 0.0);
  const std::vector<std::pair<int32_t, int32_t>> identity{{0, 0}, {1, 1}, {2, 2}};
  // With all costs equal, ties must resolve to row k taking column k.
  EXPECT_EQ(solver.solve(3, 3, zeros.data()), identity);
}

TEST(Assignment, SparseMatchingHasTheWeightOfTheDenseOptimum) {
  std::mt19937 random(5);  // 32-bit results
  orvoAssignmentSolver solver;
  for (int trial = 0; trial < 300; ++trial) {
    const uint32_t rows = 1 + static_cast<uint32_t>(random() % 7),
                   cols = 1 + static_cast<uint32_t>(random() % 7);
    std::vector<orvoWeightedEdge> edges;
    // Minimising the negated weights, with pairs that have no edge costing 0, makes the dense
    // optimum equal to minus the largest matching weight, since taking such a pair adds nothing.
    std::vector<double> cost(rows * cols, 0.0);  // minimise -weight; no edge is weight 0
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < cols; ++c) {
        if (random() % 3 != 0) continue;
        const double weight = 1.0 + static_cast<double>(random() % 5);
        edges.push_back({r, c, weight});
        cost[r * cols + c] = -weight;
      }
    }
    // The shuffle keeps the matching from relying on edge order; the indices it returns refer to
    // the shuffled vector.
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
    // Weights are whole numbers from 1 to 5, so the sums are exact and plain equality holds.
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
        // Each edge is tagged with its own index, so every match can be traced back to it.
        edges.push_back({r, c, score, static_cast<uint32_t>(edges.size())});
        cost[r * cols + c] = -score;
      }
    }
    double whole = 0.0;
    // Pairs without an edge have cost 0 and add nothing to the total.
    for (const auto& [r, c] : solver.solve(rows, cols, cost.data())) whole -= cost[r * cols + c];
    double parts = 0.0;
    for (const auto& m : matcher.match(rows, cols, edges)) {
      EXPECT_EQ(edges[m.tag].row, m.row);
      parts += m.score;
    }
    // Only the totals are compared here; with ties, the pairs themselves may differ.
    EXPECT_NEAR(parts, whole, 1e-12);
  }
}

TEST(Assignment, FrameMatcherGroupsChooseAsTheDenseSolverDoesOnTies) {
  // Frames made of small groups (1 x 1 to 4 x 4, the common ones, and now and
  // then one of a dozen rows) at scattered rows and columns, with scores
  // that are often equal: the pairs, not only the total, must be the dense
  // solver's on the whole matrix, whichever way each group is solved.
  std::mt19937 random(31);
  orvoFrameMatcher matcher;
  orvoAssignmentSolver solver;
  int differ = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<std::pair<int, int>> shapes;
    for (int g = 1 + static_cast<int>(random() % 5); g > 0; --g) {
      const bool large = random() % 20 == 0;
      shapes.emplace_back(1 + static_cast<int>(random() % (large ? 12 : 4)),
                          1 + static_cast<int>(random() % (large ? 12 : 4)));
    }
    // Zero to two extra rows and columns get no edges at all.
    int rows = static_cast<int>(random() % 3), cols = static_cast<int>(random() % 3);  // rows and columns alone
    for (const auto& [r, c] : shapes) rows += r, cols += c;
    std::vector<int> row_at(rows), col_at(cols);
    std::iota(row_at.begin(), row_at.end(), 0);
    std::iota(col_at.begin(), col_at.end(), 0);
    // Shuffled positions scatter each group's rows and columns across the whole matrix.
    std::shuffle(row_at.begin(), row_at.end(), random);
    std::shuffle(col_at.begin(), col_at.end(), random);
    // Kind 0 draws scores in quarter steps from 0.25 to 1, kind 1 makes every score 0.5, and kind
    // 2 draws random reals, so ties are common in the first two.
    const int kind = trial % 3;
    std::vector<double> cost(static_cast<size_t>(rows) * cols, -0.0);
    std::vector<orvoFrameMatcher::Edge> edges;
    int row0 = 0, col0 = 0;
    for (const auto& [group_rows, group_cols] : shapes) {
      for (int i = 0; i < group_rows; ++i) {
        for (int j = 0; j < group_cols; ++j) {
          if (random() % 4 == 0) continue;
          const double score = kind == 0   ? 0.25 * static_cast<double>(1 + random() % 4)
                               : kind == 1 ? 0.5
                                           : std::uniform_real_distribution<double>(0.05, 1.0)(random);
          const int r = row_at[row0 + i], c = col_at[col0 + j];
          edges.push_back({r, c, score, static_cast<uint32_t>(r * cols + c)});
          cost[static_cast<size_t>(r) * cols + c] = -score;
        }
      }
      row0 += group_rows;
      col0 += group_cols;
    }
    std::shuffle(edges.begin(), edges.end(), random);
    std::vector<std::pair<int32_t, int32_t>> expected, matched;
    for (const auto& [r, c] : solver.solve(rows, cols, cost.data())) {
      // The dense solver may pair cells that have no edge; they are dropped because the matcher
      // returns only edges.
      if (cost[static_cast<size_t>(r) * cols + c] != 0.0) expected.emplace_back(r, c);
    }
    for (const auto& m : matcher.match(rows, cols, edges)) {
      EXPECT_EQ(m.tag, static_cast<uint32_t>(m.row * cols + m.col));
      matched.emplace_back(m.row, m.col);
    }
    // Every mismatch is counted, but only the first three are reported.
    if (matched != expected && differ++ < 3) ADD_FAILURE() << "trial " << trial << ": " << rows << " x " << cols;
  }
  EXPECT_EQ(differ, 0);
}
