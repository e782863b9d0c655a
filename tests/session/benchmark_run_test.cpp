// A whole benchmark evaluated as the batch command and the window run it:
// its listing, progress, cancelling, and a broken file as one item's error.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>

#include <gtest/gtest.h>

#include "metrics/orvo_metrics_record.h"
#include "metrics/orvo_metrics_table.h"
#include "session/orvo_benchmark_run.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The small MOTChallenge benchmark: sequences REF11-01 and -02, trackers
// fair and good.
const std::string kSample = std::string(ORVO_DATA_DIR) + "/mot-sample";

// The MOT default layout with its two folders under root, so the tests can point it at a copy of
// the sample and break files in the copy.
orvoBenchmarkLayout mot_layout(const std::string& root) {
  orvoBenchmarkLayout layout = orvoBenchmarkLayout::defaults(orvoDataset::mot);
  layout.gt_folder = root + "/gt/mot_challenge";
  layout.trackers_folder = root + "/trackers/mot_challenge";
  return layout;
}

orvoBenchmarkPlan plan_of(const orvoBenchmarkLayout& layout) {
  orvoBenchmarkPlan plan;
  orvoWarnings warnings;
  std::string why;
  // The sample and its copies must plan without failing and without warnings, so each test starts
  // from a whole plan.
  EXPECT_TRUE(orvo_benchmark_plan(layout, nullptr, &plan, &warnings, &why)) << why;
  EXPECT_TRUE(warnings.empty());
  return plan;
}

// Jobs vary from test to test. The default settings for the layout keep the values equal to the
// batch values.
orvoBenchmarkRunOptions options_of(const orvoBenchmarkLayout& layout, unsigned jobs) {
  orvoBenchmarkRunOptions options;
  options.classes = {"pedestrian"};
  options.settings = orvo_benchmark_default_settings(layout);
  options.jobs = jobs;
  return options;
}

std::string summary_value(const orvoMetricsResult& result, const std::string& name) {
  for (const auto& [column, text] : orvo_metrics_summary(result)) {
    if (column == name) return text;
  }
  return "none";
}

}  // namespace

// Two trackers on two sequences give 4 items. Even with 3 jobs, progress must be called once per
// item, with done counting 1, 2, 3, 4 in order and total always 4. The calls are recorded under a
// lock because jobs report them.
TEST(BenchmarkRunTest, EvaluatesEveryTrackerOnEverySequenceWithTheBatchValues) {
  const orvoBenchmarkPlan plan = plan_of(mot_layout(kSample));
  ASSERT_EQ(plan.sequences.size(), 2u);
  EXPECT_EQ(plan.sequences[0].name, "REF11-01");
  EXPECT_EQ(plan.sequences[1].name, "REF11-02");
  EXPECT_EQ(plan.trackers, (std::vector<std::string>{"fair", "good"}));

  std::mutex mutex;
  std::vector<std::pair<size_t, size_t>> calls;
  orvoBenchmarkRunOptions options = options_of(plan.layout, 3);
  options.progress = [&](size_t done, size_t total) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.emplace_back(done, total);
  };
  orvoBenchmarkOutcome outcome;
  orvo_benchmark_run(plan, options, &outcome);
  EXPECT_FALSE(outcome.failed()) << outcome.first_error();
  EXPECT_FALSE(outcome.cancelled);
  ASSERT_EQ(calls.size(), 4u);
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], std::make_pair(i + 1, size_t{4}));
  ASSERT_EQ(outcome.results.size(), 4u);
  EXPECT_TRUE(std::all_of(outcome.evaluated.begin(), outcome.evaluated.end(), [](char e) { return e; }));

  // As the batch command's table prints them: fair on REF11-01, and good
  // over both sequences.
  EXPECT_EQ(summary_value(outcome.results[0][0], "HOTA"), "63.338");
  EXPECT_EQ(summary_value(outcome.results[1][0], "IDSW"), "6");
  // Items are ordered tracker by tracker, so items 2 and 3 are good on both sequences, combined as
  // the table's combined row is.
  const std::vector<orvoMetricsResult> sequences = {outcome.results[2][0], outcome.results[3][0]};
  const orvoMetricsResult good = orvo_metrics_combine(sequences);
  EXPECT_EQ(summary_value(good, "HOTA"), "80.416");
  EXPECT_EQ(summary_value(good, "IDF1"), "93.216");
}

TEST(BenchmarkRunTest, ACancelStopsTheItemsNotStarted) {
  const orvoBenchmarkPlan plan = plan_of(mot_layout(kSample));
  std::atomic<bool> cancel{false};
  size_t last_done = 0;
  // One job evaluates the items in order. Progress after the first item sets cancel, so items 1 to
  // 3 are never started: evaluated is {1, 0, 0, 0}, and a cancel is not a failure.
  orvoBenchmarkRunOptions options = options_of(plan.layout, 1);
  options.cancel = &cancel;
  options.progress = [&](size_t done, size_t) {
    last_done = done;
    if (done == 1) cancel = true;
  };
  orvoBenchmarkOutcome outcome;
  orvo_benchmark_run(plan, options, &outcome);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(last_done, 1u);
  EXPECT_EQ(outcome.evaluated, (std::vector<char>{1, 0, 0, 0}));
  EXPECT_FALSE(outcome.failed());

  // Cancelled before it starts, no Ground Truth is read.
  orvo_benchmark_run(plan, options, &outcome);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.evaluated, (std::vector<char>{0, 0, 0, 0}));
}

TEST(BenchmarkRunTest, AFileThatCannotBeReadIsThatItemsError) {
  TempDir dir;
  const std::string root = dir.path("bench");
  fs::copy(kSample, root, fs::copy_options::recursive);
  // A folder where good's file on REF11-01 should be (item 2).
  const std::string broken = root + "/trackers/mot_challenge/MOT17-train/good/data/REF11-01.txt";
  // With a folder in place of the file, reading it fails on item 2 only. Under keep_going, items
  // 0, 1 and 3 are still evaluated, the error quotes the path, and progress still counts the
  // failed item, giving 4 calls.
  fs::remove(broken);
  fs::create_directory(broken);
  const orvoBenchmarkPlan plan = plan_of(mot_layout(root));
  orvoBenchmarkRunOptions options = options_of(plan.layout, 1);
  size_t calls = 0;
  options.progress = [&](size_t, size_t) { ++calls; };

  options.keep_going = true;
  orvoBenchmarkOutcome outcome;
  orvo_benchmark_run(plan, options, &outcome);
  EXPECT_EQ(outcome.evaluated, (std::vector<char>{1, 1, 0, 1}));
  EXPECT_NE(outcome.errors[2].find("\"" + broken + "\""), std::string::npos) << outcome.errors[2];
  EXPECT_EQ(outcome.first_error(), outcome.errors[2]);
  EXPECT_TRUE(outcome.errors[3].empty());
  EXPECT_EQ(calls, 4u);

  // Without keep_going the items after it are not started.
  options.keep_going = false;
  // With one job and no keep_going, item 3 comes after the failure and is never started. Its error
  // stays empty, and the run is not marked cancelled.
  orvo_benchmark_run(plan, options, &outcome);
  EXPECT_EQ(outcome.evaluated, (std::vector<char>{1, 1, 0, 0}));
  EXPECT_FALSE(outcome.errors[2].empty());
  EXPECT_TRUE(outcome.errors[3].empty());
  EXPECT_FALSE(outcome.cancelled);

  // A sequence whose GT cannot be read is the error of each tracker on it.
  fs::remove(root + "/gt/mot_challenge/MOT17-train/REF11-02/gt/gt.txt");
  options.keep_going = true;
  // The ground truth of sequence 1 is missing, so item 1 (fair) and item 3 (good) both take its
  // error. Item 1 comes before item 2, which makes the ground truth's error the first error.
  orvo_benchmark_run(plan, options, &outcome);
  EXPECT_FALSE(outcome.truth_errors[1].empty());
  EXPECT_EQ(outcome.errors[1], outcome.truth_errors[1]);
  EXPECT_EQ(outcome.errors[3], outcome.truth_errors[1]);
  EXPECT_EQ(outcome.first_error(), outcome.truth_errors[1]);

  // Its tracker's file is read while the GT is: when both fail, the GT's
  // error is the item's, however many jobs.
  fs::remove(root + "/trackers/mot_challenge/MOT17-train/good/data/REF11-02.txt");
  // Item 3's tracker file and ground truth now both fail. The ground truth's error must win with
  // any number of jobs, leaving only item 0 evaluated.
  for (unsigned jobs : {1u, 2u, 4u}) {
    options.jobs = jobs;
    orvo_benchmark_run(plan, options, &outcome);
    EXPECT_EQ(outcome.errors[3], outcome.truth_errors[1]) << jobs << " jobs";
    EXPECT_EQ(outcome.evaluated, (std::vector<char>{1, 0, 0, 0})) << jobs << " jobs";
  }
}

TEST(BenchmarkRunTest, AFolderThatIsNoBenchmarkSaysWhatIsMissing) {
  TempDir dir;
  const std::string root = dir.path("bench");
  fs::copy(kSample, root, fs::copy_options::recursive);
  struct Case {
    std::string remove;
    std::string message;
  } cases[] = {
      {"/gt/mot_challenge/seqmaps",
       "sequence list \"" + root + "/gt/mot_challenge/seqmaps/MOT17-train.txt\": cannot be opened"},
      {"/trackers/mot_challenge/MOT17-train",
       "trackers folder \"" + root + "/trackers/mot_challenge/MOT17-train\""},
  };
  // Each case removes one part, checks that the plan fails with a message naming it, and copies
  // the part back from the sample, so the next case starts from a whole benchmark.
  for (const Case& c : cases) {
    fs::remove_all(root + c.remove);
    orvoBenchmarkPlan plan;
    orvoWarnings warnings;
    std::string why;
    EXPECT_FALSE(orvo_benchmark_plan(mot_layout(root), nullptr, &plan, &warnings, &why)) << c.remove;
    EXPECT_NE(why.find(c.message), std::string::npos) << why;
    fs::copy(kSample + c.remove, root + c.remove, fs::copy_options::recursive);
  }
  // A trackers folder that exists but is empty plans nothing and is refused with a message of its
  // own.
  fs::remove_all(root + "/trackers/mot_challenge/MOT17-train");
  fs::create_directories(root + "/trackers/mot_challenge/MOT17-train");
  orvoBenchmarkPlan plan;
  orvoWarnings warnings;
  std::string why;
  EXPECT_FALSE(orvo_benchmark_plan(mot_layout(root), nullptr, &plan, &warnings, &why));
  EXPECT_EQ(why, "no trackers to evaluate");
}

// Each Ground Truth is let go once the last tracker that reads it is
// prepared: every tracker still sees it whole, with any number of jobs, any
// run of the items, and the analysed path that reads full rows.
TEST(BenchmarkRunTest, EveryTrackerSeesItsGroundTruthWholeWhateverTheJobs) {
  const orvoBenchmarkPlan plan = plan_of(mot_layout(kSample));
  orvoBenchmarkOutcome alone;
  // One job over every item gives the baseline against which each case is compared.
  orvo_benchmark_run(plan, options_of(plan.layout, 1), &alone);
  ASSERT_FALSE(alone.failed()) << alone.first_error();
  struct Case {
    unsigned jobs;
    size_t first, last;
    bool analysed, rows;
  } cases[] = {{2, 0, 4, false, false}, {3, 0, 4, false, false}, {2, 1, 4, false, false},
               {2, 0, 4, true, false},  {2, 0, 4, true, true},   {3, 2, 3, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("jobs " + std::to_string(c.jobs) + ", items " + std::to_string(c.first) + " to " +
                 std::to_string(c.last) + (c.analysed ? ", analysed" : "") + (c.rows ? " with rows" : ""));
    orvoBenchmarkRunOptions options = options_of(plan.layout, c.jobs);
    options.first = c.first;
    options.last = c.last;
    std::atomic<size_t> full_rows{0};
    if (c.analysed) {
      options.analysed_rows = c.rows;
      options.analysed = [&](size_t, const orvoStandardAnalysis&, const orvoAnalysedRows& rows) {
        // A callback counts only when both its ground truth and tracker rows are present and
        // non-empty. The counter is atomic because jobs call it side by side.
        if (rows.gt && !rows.gt->empty() && rows.tracker && !rows.tracker->empty()) ++full_rows;
      };
    }
    orvoBenchmarkOutcome outcome;
    orvo_benchmark_run(plan, options, &outcome);
    ASSERT_FALSE(outcome.failed()) << outcome.first_error();
    for (size_t k = c.first; k < c.last; ++k) {
      ASSERT_TRUE(outcome.evaluated[k]) << "item " << k;
      EXPECT_EQ(orvo_metrics_record_text(outcome.results[k][0]),
                orvo_metrics_record_text(alone.results[k][0]))
          << "item " << k;
    }
    // Full rows are expected only when rows are kept, and then once per item in the range.
    EXPECT_EQ(full_rows, c.rows ? c.last - c.first : 0u);
  }
}
