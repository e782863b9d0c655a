// The standard metrics against the reference evaluator's own output on a
// small MOTChallenge benchmark, with and without MOT17 preprocessing, with
// its default families and with VACE as well.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "datasets/orvo_benchmark_layout.h"
#include "metrics/orvo_metrics_table.h"
#include "support/metrics_csv.h"

namespace {

// Reading in binary keeps line endings intact, so the summary text compares byte for byte. A
// missing file gives an empty string, which fails the comparison rather than throwing.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Mode {
  const char* results;  // folder under the benchmark
  orvoPreprocessing preprocessing;
  unsigned families;
};

class ReferenceTest : public ::testing::TestWithParam<Mode> {};

}  // namespace

TEST_P(ReferenceTest, EveryColumnOfEveryRow) {
  // The MOT defaults are used with both folders pointed at the reference benchmark. Discovery must
  // find 4 sequences and exactly these three trackers in this order, with no warnings.
  orvoBenchmarkLayout layout = orvoBenchmarkLayout::defaults(orvoDataset::mot);
  layout.gt_folder = ORVO_METRICS_REFERENCE "/gt/mot_challenge";
  layout.trackers_folder = ORVO_METRICS_REFERENCE "/trackers/mot_challenge";
  std::vector<orvoBenchmarkSequence> sequences;
  std::vector<std::string> trackers;
  orvoWarnings warnings;
  std::string why;
  ASSERT_TRUE(layout.sequences(&sequences, &warnings, &why)) << why;
  ASSERT_EQ(sequences.size(), 4u);
  ASSERT_TRUE(layout.trackers(&trackers, &warnings, &why)) << why;
  ASSERT_EQ(trackers, (std::vector<std::string>{"fair", "good", "poor"}));
  EXPECT_TRUE(warnings.empty());

  orvoMetricsSettings settings;
  settings.preprocessing = GetParam().preprocessing;
  settings.families = GetParam().families;
  const std::string pedestrian[] = {"pedestrian"};
  // Shared among threads, each sequence gives the same results.
  for (unsigned threads : {1u, 3u}) {
    settings.threads = threads;
    for (const std::string& tracker : trackers) {
      std::vector<orvoMetricsRow> rows;
      std::vector<orvoMetricsResult> results;
      for (const orvoBenchmarkSequence& sequence : sequences) {
        orvoBenchmarkTruth truth;
        // Truth is loaded afresh for each sequence, with the same thread count as the evaluation.
        ASSERT_TRUE(orvo_benchmark_load_truth(layout, sequence, &truth, &warnings, &why, threads)) << why;
        std::vector<orvoMetricsResult> classes;
        ASSERT_TRUE(orvo_benchmark_evaluate(truth, layout.tracker_file(tracker, sequence.name), pedestrian,
                                            settings, &classes, &warnings, &why))
            << why;
        // Since "pedestrian" is the only class asked for, each sequence yields exactly one result.
        ASSERT_EQ(classes.size(), 1u);
        rows.push_back({sequence.name, classes.front()});
        results.push_back(classes.front());
      }
      // The result combined over all sequences goes into the detailed CSV alongside the
      // per-sequence rows, and it alone makes up the summary text.
      const orvoMetricsResult combined = orvo_metrics_combine(results);
      const std::string expected_folder =
          std::string(ORVO_METRICS_REFERENCE "/") + GetParam().results + "/" + tracker;
      expect_same_csv(orvo_metrics_detailed_csv(rows, combined),
                      read_file(expected_folder + "/pedestrian_detailed.csv"), tracker);
      EXPECT_EQ(orvo_metrics_summary_text(combined), read_file(expected_folder + "/pedestrian_summary.txt"))
          << tracker << ", " << threads << " threads";
    }
  }
}

// The four modes cross MOT17 or no preprocessing with the standard families or all of them, and
// each has its own folder of expected outputs.
INSTANTIATE_TEST_SUITE_P(
    Preprocessing, ReferenceTest,
    ::testing::Values(Mode{"results/mot17", orvoPreprocessing::mot17, ORVO_METRICS_STANDARD},
                      Mode{"results/plain", orvoPreprocessing::none, ORVO_METRICS_STANDARD},
                      Mode{"results-with-vace/mot17", orvoPreprocessing::mot17, ORVO_METRICS_ALL},
                      Mode{"results-with-vace/plain", orvoPreprocessing::none, ORVO_METRICS_ALL}),
    [](const ::testing::TestParamInfo<Mode>& mode) {
      // Test names allow only letters, digits and underscores, so "results-with-vace/mot17"
      // becomes "results_with_vace_mot17".
      std::string name = mode.param.results;
      for (char& c : name) {
        if (c == '/' || c == '-') c = '_';
      }
      return name;
    });
