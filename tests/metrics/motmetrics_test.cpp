// py-motmetrics' event log and metrics against its own outputs: the generic
// API cases (distance matrices frame by frame) give its events and summary.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "metrics/orvo_motmetrics_accumulator.h"
#include "metrics/orvo_motmetrics_metrics.h"

namespace {

// Each reference case here is a JSON file of frames, with an "_events.csv" and a "_summary.csv" of
// the same stem beside it; the test below reads all three.
const std::filesystem::path kApi = std::filesystem::path(ORVO_METRICS_REFERENCE) / "motmetrics/api";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Splits every line on commas, with no quoting, and an empty file gives no rows.
std::vector<std::vector<std::string>> read_csv(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, ',');) cells.push_back(cell);
    // std::getline drops a field after a final comma, so it is put back: "3,4," gives "3", "4" and
    // then "". Without it, a row whose last column is empty would be one cell short, and row[5]
    // would index past the end.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

// An empty cell stands for NaN. Any other text goes through std::stod, which throws on text that
// is not a number.
double number(const std::string& text) { return text.empty() ? kNaN : std::stod(text); }

// The tolerance is relative, so wanting 0.5 allows a gap of 5e-13 while wanting 0 demands exactly
// 0. An empty wanted cell demands NaN.
void expect_close(double got, const std::string& text, const std::string& where) {
  const double want = number(text);
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << where << ": " << got;
  } else {
    EXPECT_LE(std::fabs(got - want), 1e-12 * std::fabs(want)) << where << ": " << got << " != " << text;
  }
}

// Each frame's distance rows are flattened in order into one buffer, with null entries turned into
// NaN, and passed with the frame's oids and hids to update.
orvoMotAccumulator run_case(const nlohmann::json& c) {
  orvoMotAccumulator acc;
  for (const auto& f : c["frames"]) {
    const std::vector<double> oids = f["oids"].get<std::vector<double>>();
    const std::vector<double> hids = f["hids"].get<std::vector<double>>();
    std::vector<double> dists;
    for (const auto& row : f["dists"]) {
      for (const auto& d : row) dists.push_back(d.is_null() ? kNaN : d.get<double>());
    }
    // With auto_id set, the accumulator supplies the frame number through next_frame; otherwise
    // the case's own frameid is used.
    const int64_t frame = c["auto_id"].get<bool>() ? acc.next_frame() : f["frameid"].get<int64_t>();
    acc.update(frame, oids, hids, dists.data());
  }
  return acc;
}

}  // namespace

TEST(Motmetrics, GenericApiCasesGiveItsEventsAndSummary) {
  int cases = 0;
  // Every .json in the directory is a case. The count checked at the end keeps an empty directory
  // from passing with nothing compared.
  for (const auto& entry : std::filesystem::directory_iterator(kApi)) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    ++cases;
    const nlohmann::json c = nlohmann::json::parse(std::ifstream(entry.path()));
    const orvoMotAccumulator acc = run_case(c);
    const orvoMotEvents& e = acc.events();

    const auto rows = read_csv(kApi / (name + "_events.csv"));
    size_t k = 0;
    // Row 0 is the header. k walks the accumulator's log in step with the CSV rows and steps over
    // raw events, which the CSV does not list.
    for (size_t r = 1; r < rows.size(); ++r, ++k) {
      while (k < e.size() && e.type[k] == static_cast<uint8_t>(orvoMotEvent::raw)) ++k;
      // Each CSV row needs a non-raw event left to compare with.
      ASSERT_LT(k, e.size());
      const auto& row = rows[r];
      EXPECT_EQ(e.frame[k], std::stoll(row[0])) << r;
      EXPECT_EQ(e.event[k], std::stoll(row[1])) << r;
      EXPECT_EQ(orvo_mot_event_name(static_cast<orvoMotEvent>(e.type[k])), row[2]) << r;
      // An empty id cell expects NaN, and any other id must match exactly.
      for (const auto& [got, text] : {std::pair{e.oid[k], row[3]}, std::pair{e.hid[k], row[4]}}) {
        if (text.empty()) {
          EXPECT_TRUE(std::isnan(got)) << r;
        } else {
          EXPECT_EQ(got, std::stod(text)) << r;
        }
      }
      expect_close(e.d[k], row[5], "row " + std::to_string(r));
    }
    while (k < e.size() && e.type[k] == static_cast<uint8_t>(orvoMotEvent::raw)) ++k;
    // Once the trailing raw events are skipped, nothing may be left, so the log holds no non-raw
    // event beyond the CSV's rows.
    EXPECT_EQ(k, e.size());

    const orvoMotMetrics m = orvo_mot_metrics({e.frame, e.type, e.oid, e.hid, e.d});
    // Counts are widened to double so that one check covers every summary column.
    const std::map<std::string, double> values = {
        {"idf1", m.idf1},
        {"idp", m.idp},
        {"idr", m.idr},
        {"recall", m.recall},
        {"precision", m.precision},
        {"num_unique_objects", double(m.num_unique_objects)},
        {"mostly_tracked", double(m.mostly_tracked)},
        {"partially_tracked", double(m.partially_tracked)},
        {"mostly_lost", double(m.mostly_lost)},
        {"num_false_positives", double(m.num_false_positives)},
        {"num_misses", double(m.num_misses)},
        {"num_switches", double(m.num_switches)},
        {"num_fragmentations", double(m.num_fragmentations)},
        {"mota", m.mota},
        {"motp", m.motp},
        {"num_transfer", double(m.num_transfer)},
        {"num_ascend", double(m.num_ascend)},
        {"num_migrate", double(m.num_migrate)},
        {"num_frames", double(m.num_frames)},
        {"idtp", m.idtp},
        {"idfn", m.idfn},
        {"idfp", m.idfp},
    };
    const auto summary = read_csv(kApi / (name + "_summary.csv"));
    // The summary holds a header row and one row of values. Column 0 is not compared.
    ASSERT_EQ(summary.size(), 2u);
    for (size_t col = 1; col < summary[0].size(); ++col) {
      const std::string& metric = summary[0][col];
      // A column with no entry in the map fails the case rather than being skipped.
      ASSERT_TRUE(values.count(metric)) << metric;
      expect_close(values.at(metric), summary[1][col], metric);
    }
  }
  EXPECT_EQ(cases, 30);
}

// Costs are row-major, NaN marks a forbidden pair, and pairs come back as (row, column). On equal
// costs the lower index wins, so {2, 1, 1} in one row picks column 1 over column 2. With (1, 1)
// forbidden, {0.1, 0.2, 0.05} gives (0, 1) and (1, 0) at a total of 0.25 rather than (0, 0) alone
// at 0.1.
TEST(Motmetrics, AssignmentBreaksTiesAsSciPyAndDropsForbiddenPairs) {
  struct Case {
    int rows, cols;
    std::vector<double> cost;
    std::vector<std::pair<int32_t, int32_t>> pairs;
  };
  const Case cases[] = {
      {1, 2, {1, 1}, {{0, 0}}},
      {2, 1, {1, 1}, {{0, 0}}},
      {2, 2, {1, 1, 1, 1}, {{0, 0}, {1, 1}}},
      {1, 3, {2, 1, 1}, {{0, 1}}},
      {2, 2, {0, 0, 0, kNaN}, {{0, 1}, {1, 0}}},
      // The most allowed pairs first, then the least total.
      {2, 2, {0.1, 0.2, 0.05, kNaN}, {{0, 1}, {1, 0}}},
      {2, 2, {kNaN, kNaN, kNaN, kNaN}, {}},
      {2, 3, {kNaN, 0.3, kNaN, kNaN, kNaN, 0.4}, {{0, 1}, {1, 2}}},
  };
  // One solver serves all cases, so nothing left over from one call may change the next.
  orvoAssignmentSolver solver;
  for (const Case& c : cases) {
    EXPECT_EQ(orvo_mot_assignment(c.rows, c.cols, c.cost.data(), solver), c.pairs);
  }
}

// The distance is one minus the IoU of {x, y, w, h} boxes: a and half share 100 of a union of 200,
// giving 0.5. Touching and zero-area boxes have no overlap and give 1, not NaN.
TEST(Motmetrics, IouDistanceOfTouchingAndDegenerateBoxes) {
  const double a[4] = {0, 0, 10, 10};
  const double half[4] = {0, 0, 10, 20};
  const double apart[4] = {10, 0, 10, 10};  // shares an edge only
  const double flat[4] = {2, 2, 5, 0};
  EXPECT_EQ(orvo_mot_iou_distance(a, a), 0.0);
  EXPECT_EQ(orvo_mot_iou_distance(a, half), 0.5);
  EXPECT_EQ(orvo_mot_iou_distance(a, apart), 1.0);
  EXPECT_EQ(orvo_mot_iou_distance(a, flat), 1.0);
}

TEST(Motmetrics, MetricsOfEmptyLogsAndOddIdsAreValuesNotFaults) {
  const orvoMotMetrics m = orvo_mot_metrics({});
  EXPECT_EQ(m.num_frames, 0);
  EXPECT_TRUE(std::isnan(m.motp));
  EXPECT_TRUE(std::isnan(m.idf1));
  EXPECT_EQ(m.assa_alpha, 0.0);
  EXPECT_EQ(m.hota_alpha, 0.0);

  // Ids that are no array index (negative, fractional, huge): the association
  // is still the mean over the matched pairs.
  orvoMotAccumulator acc;
  // The diagonal of the 2 x 2 distances pairs -5 with 0.5 and 1e300 with 7, and the NaN
  // off-diagonal cells forbid the crossed pairs. Two identical frames give 4 matches, each object
  // always with the same hypothesis, so association and IDF1 both come to exactly 1.
  const std::vector<double> oids = {-5.0, 1e300}, hids = {0.5, 7.0};
  const double dists[4] = {0.1, kNaN, kNaN, 0.2};
  acc.update(0, oids, hids, dists);
  acc.update(1, oids, hids, dists);
  const orvoMotEvents& e = acc.events();
  const orvoMotMetrics odd = orvo_mot_metrics({e.frame, e.type, e.oid, e.hid, e.d});
  EXPECT_EQ(odd.num_matches, 4);
  EXPECT_EQ(odd.assa_alpha, 1.0);
  EXPECT_EQ(odd.idf1, 1.0);
}

TEST(Motmetrics, ThresholdAccumulatorsMatchByAlignedOverlapAndKeepOneSidedFrames) {
  // Frame 1: object 1 over hypothesis 7 (IoU 0.5); frame 2: the object alone;
  // frame 3: the hypothesis alone.
  const std::vector<orvoMotBox> gt = {{1, 1.0, {0, 0, 10, 10}}, {2, 1.0, {0, 0, 10, 10}}};
  const std::vector<orvoMotBox> dt = {{1, 7.0, {0, 0, 10, 20}}, {3, 7.0, {0, 0, 10, 10}}};
  const std::vector<double> alphas = {0.4, 0.5, 0.6};
  // One accumulator per alpha, in the same order, sized before the call fills them.
  std::vector<orvoMotAccumulator> accs(alphas.size());
  orvo_mot_compare_iou_alphas(gt, dt, alphas, accs);
  for (size_t k = 0; k < accs.size(); ++k) {
    const orvoMotEvents& e = accs[k].events();
    const orvoMotMetrics m = orvo_mot_metrics({e.frame, e.type, e.oid, e.hid, e.d});
    EXPECT_EQ(m.num_frames, 3) << k;
    EXPECT_EQ(m.num_matches, k < 2 ? 1 : 0) << k;  // IoU 0.5 reaches 0.4 and 0.5, not 0.6
    // At 0.6, frame 1 turns into a miss plus a false positive, on top of frame 2's miss and frame
    // 3's false positive.
    EXPECT_EQ(m.num_misses, k < 2 ? 1 : 2) << k;
    EXPECT_EQ(m.num_false_positives, k < 2 ? 1 : 2) << k;
  }
}
