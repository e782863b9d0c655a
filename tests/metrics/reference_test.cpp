// The standard metrics against the reference evaluator's own output on a
// small MOTChallenge benchmark, with and without MOT17 preprocessing, with
// its default families and with VACE as well.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "datasets/orvo_metrics_files.h"
#include "metrics/orvo_metrics_table.h"
#include "support/metrics_csv.h"

namespace {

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
  orvoMotLayout layout;
  layout.gt_folder = ORVO_METRICS_REFERENCE "/gt/mot_challenge";
  layout.trackers_folder = ORVO_METRICS_REFERENCE "/trackers/mot_challenge";
  std::vector<std::string> sequences, trackers;
  std::string why;
  ASSERT_TRUE(orvo_mot_read_seqmap(layout.seqmap_file(), &sequences, &why)) << why;
  ASSERT_EQ(sequences.size(), 4u);
  ASSERT_TRUE(layout.trackers(&trackers, &why)) << why;
  ASSERT_EQ(trackers, (std::vector<std::string>{"fair", "good", "poor"}));

  orvoMetricsSettings settings;
  settings.preprocessing = GetParam().preprocessing;
  settings.families = GetParam().families;
  // Shared among threads, each sequence gives the same results.
  for (unsigned threads : {1u, 3u}) {
    settings.threads = threads;
    for (const std::string& tracker : trackers) {
      std::vector<orvoMetricsRow> rows;
      std::vector<orvoMetricsResult> results;
      for (const std::string& sequence : sequences) {
        orvoMetricsGroundTruth truth;
        ASSERT_TRUE(orvo_metrics_load_ground_truth(layout.gt_file(sequence), layout.seqinfo_file(sequence),
                                                   &truth, &why, nullptr, threads))
            << why;
        orvoMetricsResult result;
        ASSERT_TRUE(orvo_metrics_evaluate_tracker(truth, layout.tracker_file(tracker, sequence), settings,
                                                  &result, &why))
            << why;
        rows.push_back({sequence, result});
        results.push_back(result);
      }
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

INSTANTIATE_TEST_SUITE_P(
    Preprocessing, ReferenceTest,
    ::testing::Values(Mode{"results/mot17", orvoPreprocessing::mot17, ORVO_METRICS_STANDARD},
                      Mode{"results/plain", orvoPreprocessing::none, ORVO_METRICS_STANDARD},
                      Mode{"results-with-vace/mot17", orvoPreprocessing::mot17, ORVO_METRICS_ALL},
                      Mode{"results-with-vace/plain", orvoPreprocessing::none, ORVO_METRICS_ALL}),
    [](const ::testing::TestParamInfo<Mode>& mode) {
      std::string name = mode.param.results;
      for (char& c : name) {
        if (c == '/' || c == '-') c = '_';
      }
      return name;
    });
