// The frame matchings against SciPy itself (scipy_reference.py): random score
// matrices full of equal entries, and whole sequences of boxes on an integer
// grid, whose frames are full of matchings with equal totals.
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "metrics/orvo_assignment.h"
#include "metrics/orvo_metrics.h"
#include "support/temp_dir.h"

namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Runs the SciPy side on IN, into OUT.
::testing::AssertionResult run_reference(const char* mode, const std::string& in, const std::string& out) {
  // This is empty when no interpreter was found, and the test then fails with a hint instead of
  // running the command.
  const std::string python = ORVO_PYTHON3;
  if (python.empty()) {
    return ::testing::AssertionFailure()
           << "no python3 with SciPy was found when the build was configured (scripts/install-deps installs "
              "python3-scipy)";
  }
  // Every path is quoted in case it holds spaces, and the script path macro joins the quote
  // literals by string-literal concatenation. The command reads "python" "script" mode "in" "out".
  const std::string command =
      "\"" + python + "\" \"" ORVO_SCIPY_REFERENCE "\" " + mode + " \"" + in + "\" \"" + out + "\"";
  // Any nonzero status from std::system fails the test and reports the command text.
  if (std::system(command.c_str()) != 0) return ::testing::AssertionFailure() << command << " failed";
  return ::testing::AssertionSuccess();
}

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Matrix {
  int32_t rows = 0, cols = 0;
  std::vector<double> scores;  // row-major
  std::vector<char> edge;      // cells given to the frame matcher, some of them scoring 0
};

// Small integer or quarter scores, mostly equal to each other, and now and
// then real ones, whose best matching is unique; rectangular both ways, up to
// 24 rows or columns.
Matrix random_matrix(std::mt19937& random, int trial) {
  Matrix m;
  // Every eighth trial allows up to 24 rows and columns, the rest up to 8. Each side is drawn
  // separately, so shapes run from 1 x 1 up to 24 x 24 in both orientations.
  const int32_t limit = trial % 8 == 0 ? 24 : 8;
  m.rows = 1 + static_cast<int32_t>(random() % limit);
  m.cols = 1 + static_cast<int32_t>(random() % limit);
  m.scores.resize(static_cast<size_t>(m.rows) * m.cols);
  m.edge.resize(m.scores.size());
  // kind picks one of five score patterns. Kind 0 is 40% zeros, then 0, 1 or 2. Kind 1 is 0 to 3.
  // Kind 2 is 60% zeros, then quarters from 0 to 1 (a draw of 73 gives 3 / 4 = 0.75). Kind 3 is
  // 80% zeros, then 1 or 2. Kind 4 is half zeros, then real values that rarely tie.
  const int kind = trial % 5;
  for (size_t k = 0; k < m.scores.size(); ++k) {
    const uint32_t draw = static_cast<uint32_t>(random() % 100);
    double score = 0.0;
    if (kind == 0) {
      score = draw < 40 ? 0.0 : static_cast<double>(draw % 3);
    } else if (kind == 1) {
      score = static_cast<double>(draw % 4);
    } else if (kind == 2) {
      score = draw < 60 ? 0.0 : static_cast<double>(draw % 5) / 4.0;
    } else if (kind == 3) {
      score = draw < 80 ? 0.0 : 1.0 + static_cast<double>(draw % 2);
    } else {
      score = draw < 50 ? 0.0 : std::uniform_real_distribution<double>(0.01, 1.0)(random);
    }
    m.scores[k] = score;
    // Every positive score is an edge. For kinds 0, 2 and 4, about one zero cell in ten is also an
    // edge, so the matcher sees edges worth nothing as well.
    m.edge[k] = score > 0.0 || (kind % 2 == 0 && random() % 10 == 0);
  }
  return m;
}

// Reads integers two at a time as (row, column). An empty line gives no pairs, and an unpaired
// last number is dropped.
Pairs parse_pairs(const std::string& line) {
  std::istringstream in(line);
  Pairs pairs;
  for (int32_t r, c; in >> r >> c;) pairs.emplace_back(r, c);
  return pairs;
}

// Rows are split by " |", each score is cut to four characters (2.0 shows as "2.00", 0.25 as
// "0.25"), and a cell that is not an edge gets a trailing "_".
std::string show(const Matrix& m) {
  std::string text = std::to_string(m.rows) + " x " + std::to_string(m.cols) + ":";
  for (size_t k = 0; k < m.scores.size(); ++k) {
    text +=
        (k % m.cols == 0 ? " |" : " ") + std::to_string(m.scores[k]).substr(0, 4) + (m.edge[k] ? "" : "_");
  }
  return text;
}

// A sequence of boxes on a 5-pixel grid in a small field, so that boxes meet
// often and many IoUs are equal: GT of several classes, some zero-marked; a
// tracker that follows with offsets of a grid step, swaps and doubles boxes
// and adds false ones.
void write_grid_sequence(std::mt19937& random, const std::string& gt_path, const std::string& tracker_path) {
  // pick(n) draws a value from 0 to n - 1.
  auto pick = [&](uint32_t n) { return static_cast<int32_t>(random() % n); };
  std::ofstream gt(gt_path), tracker(tracker_path);
  // Each sequence has 6 to 17 frames and 2 to 7 objects.
  const int32_t frames = 6 + pick(12), objects = 2 + pick(6);
  struct Object {
    int32_t id, x, y, w, h, object_class, consider, tracker_id;
  };
  std::vector<Object> all;
  int32_t next_tracker = 1;
  for (int32_t k = 0; k < objects; ++k) {
    const int32_t kind = pick(20);
    // Objects start on multiples of 5 from 0 to 35, with sides of 10 or 20. Three draws in 20 take
    // class 2, 7, 8 or 12, one in 20 takes class 3, and the rest take class 1. A braced list is
    // evaluated left to right, so these draws happen in a fixed order.
    all.push_back({k + 1, 5 * pick(8), 5 * pick(8), 10 + 10 * pick(2), 10 + 10 * pick(2),
                   kind < 3    ? std::vector<int32_t>{2, 7, 8, 12}[pick(4)]
                   : kind == 3 ? 3
                               : 1,
                   1, next_tracker++});
  }
  for (int32_t frame = 1; frame <= frames; ++frame) {
    // Holds the ids already written in this frame. A second box under the same id is dropped, so
    // each tracker id appears at most once per frame.
    std::vector<int32_t> used;
    auto write_tracker = [&](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
      if (std::find(used.begin(), used.end(), id) != used.end()) return;
      used.push_back(id);
      tracker << frame << "," << id << "," << x << "," << y << "," << w << "," << h << ",1,-1,-1,-1\n";
    };
    for (Object& o : all) {
      // Every object moves -5, 0 or +5 on each axis every frame, kept within 0 to 40, even in
      // frames where it is out of view.
      o.x = std::clamp(o.x + 5 * (pick(3) - 1), 0, 40);
      o.y = std::clamp(o.y + 5 * (pick(3) - 1), 0, 40);
      if (pick(10) == 0) continue;  // out of view in this frame
      // About one row in 25 gets 0 in the seventh column (the zero-marked rows), and the last two
      // columns are the class and 1.
      gt << frame << "," << o.id << "," << o.x << "," << o.y << "," << o.w << "," << o.h << ","
         << (pick(25) == 0 ? 0 : 1) << "," << o.object_class << ",1\n";
      // One appearance in 8 changes the tracker id. A quarter of those take another object's
      // current id, and the rest take a fresh one.
      if (pick(8) == 0) o.tracker_id = pick(4) == 0 ? all[pick(objects)].tracker_id : next_tracker++;
      if (pick(7) == 0) continue;  // missed
      // Each axis is off by one grid step in either direction or not at all, and the offset
      // applies only when pick(2) gives 1.
      write_tracker(o.tracker_id, o.x + 5 * (pick(3) - 1) * (pick(2)), o.y + 5 * (pick(3) - 1) * pick(2), o.w,
                    o.h);
      // About one tracked object in 8 also gets an exact double under a fresh id.
      if (pick(8) == 0) write_tracker(next_tracker++, o.x, o.y, o.w, o.h);
    }
    // Each frame gets 0 to 2 false boxes with ids 1000 to 1004, and write_tracker drops any id
    // repeated within the frame.
    for (int32_t k = pick(3); k > 0; --k) {
      write_tracker(1000 + pick(5), 5 * pick(9), 5 * pick(9), 10 + 10 * pick(2), 10 + 10 * pick(2));
    }
  }
}

}  // namespace

TEST(AgainstScipy, TieRichMatricesGiveTheSamePairs) {
  TempDir dir;
  // The fixed seed makes the matrices, and so the whole run, the same every time.
  std::mt19937 random(2024);
  std::vector<Matrix> matrices;
  {
    std::ofstream out(dir.path("matrices.txt"));
    for (int trial = 0; trial < 4000; ++trial) {
      matrices.push_back(random_matrix(random, trial));
      const Matrix& m = matrices.back();
      out << m.rows << " " << m.cols;
      // 17 significant digits let Python read every double back as the same value.
      out.precision(17);
      for (double s : m.scores) out << " " << s;
      out << "\n";
    }
  }
  // The reference writes one line of pairs per matrix, in the order of matrices.txt.
  ASSERT_TRUE(run_reference("matrices", dir.path("matrices.txt"), dir.path("pairs.txt")));
  const std::vector<std::string> lines = lines_of(dir.path("pairs.txt"));
  ASSERT_EQ(lines.size(), matrices.size());

  orvoAssignmentSolver solver;
  orvoFrameMatcher matcher;
  int dense_differ = 0, matcher_differ = 0;
  for (size_t k = 0; k < matrices.size(); ++k) {
    const Matrix& m = matrices[k];
    const Pairs expected = parse_pairs(lines[k]);
    std::vector<double> cost(m.scores.size());
    // Scores are negated into costs, so the least-cost matching is the highest-scoring one.
    for (size_t c = 0; c < cost.size(); ++c) cost[c] = -m.scores[c];
    // Only the first three mismatches of each kind are printed. The counts keep going and are
    // checked at the end.
    if (solver.solve(m.rows, m.cols, cost.data()) != expected && dense_differ++ < 3) {
      ADD_FAILURE() << "dense solver, " << show(m) << "\n  SciPy: " << lines[k];
    }

    // The frame matcher is given the edges; SciPy's pairs on them are its answer.
    std::vector<orvoFrameMatcher::Edge> edges;
    for (int32_t r = 0; r < m.rows; ++r) {
      for (int32_t c = 0; c < m.cols; ++c) {
        const size_t cell = static_cast<size_t>(r) * m.cols + c;
        // Each edge carries its flat cell index as its tag, and the check below expects it back
        // with its own row and column.
        if (m.edge[cell]) edges.push_back({r, c, m.scores[cell], static_cast<uint32_t>(cell)});
      }
    }
    // The edges are shuffled so that the matcher's answer cannot depend on the order in which they
    // arrive.
    std::shuffle(edges.begin(), edges.end(), random);
    Pairs on_edges, matched;
    // A SciPy pair on a cell that is not an edge (a zero score the matcher never saw) is dropped,
    // so the matcher is only expected to return the rest.
    for (const auto& [r, c] : expected) {
      if (m.edge[static_cast<size_t>(r) * m.cols + c]) on_edges.emplace_back(r, c);
    }
    for (const orvoFrameMatcher::Edge& e : matcher.match(m.rows, m.cols, edges)) {
      EXPECT_EQ(e.tag, static_cast<uint32_t>(e.row * m.cols + e.col));
      matched.emplace_back(e.row, e.col);
    }
    // The vectors are compared as they stand, so the matcher must also list its pairs in SciPy's
    // order.
    if (matched != on_edges && matcher_differ++ < 3) {
      ADD_FAILURE() << "frame matcher, " << show(m) << "\n  SciPy: " << lines[k];
    }
  }
  EXPECT_EQ(dense_differ, 0) << "of " << matrices.size();
  EXPECT_EQ(matcher_differ, 0) << "of " << matrices.size();
}

TEST(AgainstScipy, GridSequencesGiveTheReferenceCounts) {
  TempDir dir;
  std::mt19937 random(77);
  // The fixed seed gives the same 300 sequences every run. Even-numbered ones are scored with
  // MOT17 preprocessing and odd ones with none, both here and, through the list file, on the
  // reference side.
  constexpr int kSequences = 300;
  {
    std::ofstream list(dir.path("sequences.txt"));
    for (int s = 0; s < kSequences; ++s) {
      const std::string gt = dir.path("gt" + std::to_string(s) + ".txt");
      const std::string tracker = dir.path("tr" + std::to_string(s) + ".txt");
      write_grid_sequence(random, gt, tracker);
      // Each list line names the preprocessing, then the truth file, then the tracker file.
      list << (s % 2 ? "none " : "mot17 ") << gt << " " << tracker << "\n";
    }
  }
  ASSERT_TRUE(run_reference("sequences", dir.path("sequences.txt"), dir.path("results.txt")));
  const std::vector<std::string> lines = lines_of(dir.path("results.txt"));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kSequences));

  int differ = 0;
  // Checking stops after three sequences differ, to keep the output short, so the remaining
  // sequences go unchecked in that case.
  for (int s = 0; s < kSequences && differ < 3; ++s) {
    std::vector<orvoMotRow> gt, tracker;
    std::string why;
    const std::string gt_path = dir.path("gt" + std::to_string(s) + ".txt");
    ASSERT_TRUE(orvo_mot_read(gt_path, &gt, &why)) << why;
    ASSERT_TRUE(orvo_mot_read(dir.path("tr" + std::to_string(s) + ".txt"), &tracker, &why)) << why;
    orvoMetricsSequence sequence;
    ASSERT_TRUE(orvo_metrics_prepare({gt, "gt"}, {tracker, "tracker"}, 0,
                                     s % 2 ? orvoPreprocessing::none : orvoPreprocessing::mot17, &sequence,
                                     &why))
        << why;
    // CLEAR is scored with a 0.5 threshold, and HOTA is compared below one alpha index at a time
    // over kHotaAlphas.
    const orvoClearResult clear = orvo_clear_evaluate(sequence, 0.5);
    const orvoHotaResult hota = orvo_hota_evaluate(sequence);
    const nlohmann::json expected = nlohmann::json::parse(lines[s]);
    const std::string where = gt_path + " (" + (s % 2 ? "none" : "mot17") + ")";
    const std::pair<const char*, int64_t> counts[] = {
        {"CLR_TP", clear.clr_tp}, {"CLR_FN", clear.clr_fn}, {"CLR_FP", clear.clr_fp}, {"IDSW", clear.idsw},
        {"MT", clear.mt},         {"PT", clear.pt},         {"ML", clear.ml},         {"Frag", clear.frag}};
    // same tracks only the integer counts and HOTA_TP, and it decides whether this sequence counts
    // toward the three allowed differences.
    bool same = true;
    for (const auto& [name, value] : counts) {
      same = same && expected[name].get<int64_t>() == value;
      EXPECT_EQ(expected[name].get<int64_t>(), value) << name << " of " << where;
    }
    // MOTP_sum is a sum of floating values, so it gets an absolute tolerance, while the counts
    // must match exactly.
    EXPECT_NEAR(expected["MOTP_sum"].get<double>(), clear.motp_sum, 1e-9) << where;
    for (int a = 0; a < kHotaAlphas; ++a) {
      same = same && expected["HOTA_TP"][a].get<double>() == hota.hota_tp[a];
      EXPECT_EQ(expected["HOTA_TP"][a].get<double>(), hota.hota_tp[a]) << "HOTA_TP " << a << " of " << where;
      EXPECT_EQ(expected["HOTA_FN"][a].get<double>(), hota.hota_fn[a]) << "HOTA_FN " << a << " of " << where;
      EXPECT_EQ(expected["HOTA_FP"][a].get<double>(), hota.hota_fp[a]) << "HOTA_FP " << a << " of " << where;
      // AssA and LocA are ratios and are allowed a gap of 1e-12, while the three HOTA counts must
      // be equal.
      EXPECT_NEAR(expected["AssA"][a].get<double>(), hota.assa[a], 1e-12) << "AssA " << a << " of " << where;
      EXPECT_NEAR(expected["LocA"][a].get<double>(), hota.loca[a], 1e-12) << "LocA " << a << " of " << where;
    }
    differ += !same;
  }
}
