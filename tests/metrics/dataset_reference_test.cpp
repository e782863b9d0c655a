// The per-class results of the KITTI and BDD100K benchmarks against the
// reference evaluator's own files: every column of every row of every class
// and combined class, the summaries byte for byte, and the preprocessing's
// counts box for box.
#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "datasets/orvo_benchmark_layout.h"
#include "metrics/orvo_metrics_table.h"
#include "support/metrics_csv.h"

namespace {

// Binary mode keeps each byte as written, so the "\r\n" line ends of the reference CSVs reach the
// comparison untranslated.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One instantiation of the suite: the dataset, its folder under ORVO_METRICS_DATA, and the Ground
// Truth and tracker folders under that folder, which the test joins into full paths.
struct Benchmark {
  orvoDataset dataset;
  const char* folder;  // under the test data
  const char* gt;      // under the folder
  const char* trackers;
};

// Holds no state; it only ties the parameter type Benchmark to the TEST_P below.
class DatasetReferenceTest : public ::testing::TestWithParam<Benchmark> {};

}  // namespace

// For each tracker, each sequence is loaded, prepared and evaluated for all classes at once, and
// its preprocessing counts are checked. The per-sequence results of each class are then combined
// and compared with that class's files, and the class results are combined again into the
// dataset's combined classes.
TEST_P(DatasetReferenceTest, EveryColumnOfEveryClass) {
  const Benchmark& b = GetParam();
  const std::string root = std::string(ORVO_METRICS_DATA "/") + b.folder;
  // Starts from the dataset's default layout and moves only the two root folders, so the file
  // names inside them stay the defaults.
  orvoBenchmarkLayout layout = orvoBenchmarkLayout::defaults(b.dataset);
  layout.gt_folder = root + "/" + b.gt;
  layout.trackers_folder = root + "/" + b.trackers;
  std::vector<orvoBenchmarkSequence> sequences;
  std::vector<std::string> trackers;
  std::string why;
  ASSERT_TRUE(layout.sequences(&sequences, nullptr, &why)) << why;
  ASSERT_TRUE(layout.trackers(&trackers, nullptr, &why)) << why;
  // The reference results exist for exactly these three trackers, and the comparison expects this
  // order.
  ASSERT_EQ(trackers, (std::vector<std::string>{"fair", "good", "poor"}));
  std::vector<std::string> classes;
  for (const char* c : orvo_dataset_classes(b.dataset)) classes.emplace_back(c);
  const std::vector<orvoCombinedClass> combined_classes = orvo_dataset_combined_classes(b.dataset, classes);
  // Only BDD100K defines combined classes here, five of them. The other three datasets give an
  // empty list, so the second loop below does nothing for them.
  EXPECT_EQ(combined_classes.size(), b.dataset == orvoDataset::bdd100k ? 5u : 0u);

  // Keyed as per_sequence, then tracker, then sequence name, then class name. The fields are read
  // with at(), so a missing count throws instead of reading as zero.
  const nlohmann::json counts = nlohmann::json::parse(read_file(root + "/preproc_counts.json"));
  orvoMetricsSettings settings;
  settings.families = ORVO_METRICS_STANDARD;
  for (const std::string& tracker : trackers) {
    // Both are indexed by the class's position in classes, and each gets one entry per sequence in
    // the order of sequences. The CSV rows and the combined result therefore cover the same
    // sequences.
    std::vector<std::vector<orvoMetricsRow>> rows(classes.size());
    std::vector<std::vector<orvoMetricsResult>> results(classes.size());
    for (const orvoBenchmarkSequence& sequence : sequences) {
      orvoBenchmarkTruth truth;
      ASSERT_TRUE(orvo_benchmark_load_truth(layout, sequence, &truth, nullptr, &why)) << why;
      orvoDatasetFile file;
      // The tracker file is read in the dataset's own format, the same one used for its truth.
      ASSERT_TRUE(orvo_dataset_read(orvo_dataset_format(b.dataset),
                                    layout.tracker_file(tracker, sequence.name), &file, nullptr, &why))
          << why;
      orvoDatasetSequence prepared;
      // The truth's path and the name "tracker" are passed with the files. The sequence length
      // comes from the truth.
      ASSERT_TRUE(
          prepared.prepare(b.dataset, {truth.file, truth.path}, {file, "tracker"}, truth.length, &why))
          << why;
      std::vector<orvoMetricsResult> per_class;
      std::vector<orvoDatasetCounts> per_class_counts;
      // per_class and per_class_counts come back in the order of classes, which the index c below
      // relies on.
      ASSERT_TRUE(prepared.evaluate(classes, settings, &per_class, &why, &per_class_counts)) << why;
      for (size_t c = 0; c < classes.size(); ++c) {
        rows[c].push_back({sequence.name, per_class[c]});
        results[c].push_back(per_class[c]);
        const nlohmann::json& want = counts["per_sequence"][tracker][sequence.name][classes[c]];
        const orvoDatasetCounts& got = per_class_counts[c];
        const std::string where = tracker + " " + sequence.name + " " + classes[c];
        EXPECT_EQ(got.gt_raw, want.at("gt_raw").get<int64_t>()) << where;
        EXPECT_EQ(got.gt_kept, want.at("gt_kept").get<int64_t>()) << where;
        EXPECT_EQ(got.trk_raw, want.at("trk_raw").get<int64_t>()) << where;
        EXPECT_EQ(got.trk_kept, want.at("trk_kept").get<int64_t>()) << where;
        // KITTI reports distractor, truncation/occlusion, small-box and "dontcare" counts
        // separately. The mask datasets name their tracker ignore count "trk_removed_ignore", and
        // the others name it "trk_ignore".
        if (b.dataset == orvoDataset::kitti) {
          EXPECT_EQ(got.gt_distractor, want.at("gt_distractor").get<int64_t>()) << where;
          EXPECT_EQ(got.gt_trunc_occ, want.at("gt_trunc_occ").get<int64_t>()) << where;
          EXPECT_EQ(got.trk_matched_distractor, want.at("trk_matched_distractor").get<int64_t>()) << where;
          EXPECT_EQ(got.trk_matched_trunc_occ, want.at("trk_matched_trunc_occ").get<int64_t>()) << where;
          EXPECT_EQ(got.trk_small, want.at("trk_small").get<int64_t>()) << where;
          EXPECT_EQ(got.trk_ignore, want.at("trk_dontcare").get<int64_t>()) << where;
        } else if (orvo_dataset_descriptor(b.dataset).masks) {
          EXPECT_EQ(got.trk_ignore, want.at("trk_removed_ignore").get<int64_t>()) << where;
        } else {
          EXPECT_EQ(got.trk_ignore, want.at("trk_ignore").get<int64_t>()) << where;
        }
      }
    }
    // Each tracker's expected files are <class>_detailed.csv and <class>_summary.txt under
    // results/<tracker>/.
    const std::string expected = root + "/results/" + tracker + "/";
    std::vector<orvoMetricsResult> class_results;
    for (size_t c = 0; c < classes.size(); ++c) {
      // Sums this class over all sequences. The result is also kept at index c in class_results,
      // because the combined classes name their members by that index.
      const orvoMetricsResult combined = orvo_metrics_combine(results[c]);
      class_results.push_back(combined);
      expect_same_csv(orvo_metrics_detailed_csv(rows[c], combined),
                      read_file(expected + classes[c] + "_detailed.csv"), tracker + " " + classes[c]);
      // The summary must match byte for byte, unlike the CSV, which goes through expect_same_csv.
      EXPECT_EQ(orvo_metrics_summary_text(combined), read_file(expected + classes[c] + "_summary.txt"))
          << tracker << " " << classes[c];
    }
    for (const orvoCombinedClass& cc : combined_classes) {
      std::vector<orvoMetricsResult> members;
      // cc.members holds positions in classes, so each member is the class result already combined
      // over the sequences.
      for (size_t m : cc.members) members.push_back(class_results[m]);
      const orvoMetricsResult combined = orvo_metrics_combine_classes(members, cc.how);
      // A combined class has no per-sequence rows, so the detailed CSV carries only the combined
      // line.
      expect_same_csv(orvo_metrics_detailed_csv({}, combined),
                      read_file(expected + cc.name + "_detailed.csv"), tracker + " " + cc.name);
      EXPECT_EQ(orvo_metrics_summary_text(combined), read_file(expected + cc.name + "_summary.txt"))
          << tracker << " " << cc.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Datasets, DatasetReferenceTest,
    ::testing::Values(Benchmark{orvoDataset::kitti, "kitti-synthetic", "gt/kitti/kitti_2d_box_train",
                                "trackers/kitti/kitti_2d_box_train"},
                      Benchmark{orvoDataset::bdd100k, "bdd100k-synthetic", "gt/bdd100k/bdd100k_val",
                                "trackers/bdd100k/bdd100k_val"},
                      Benchmark{orvoDataset::mots, "mots-synthetic", "gt/mot_challenge",
                                "trackers/mot_challenge"},
                      Benchmark{orvoDataset::kitti_mots, "kitti-mots-synthetic", "gt/kitti/kitti_mots_val",
                                "trackers/kitti/kitti_mots_val"}),
    [](const ::testing::TestParamInfo<Benchmark>& b) {
      // gtest accepts only letters, digits and underscores in parameter names, so the dashes of
      // the dataset names become underscores.
      std::string name = orvo_dataset_name(b.param.dataset);
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

TEST(DatasetSequence, KittiMemoryFollowsTheBoxesNotTheFrameNumbers) {
  // Two billion frames, by the length given or by the last frame a file
  // names: only the frames with boxes are held, the others counted.
  auto car = [](int32_t frame, int32_t id) {
    // A 50 x 80 box. Every car is identical, so a GT and a tracker car in the same frame overlap
    // fully.
    orvoDatasetBox box;
    box.frame = frame;
    box.id = id;
    box.x1 = 10;
    box.y1 = 10;
    box.x2 = 60;
    box.y2 = 90;
    return box;
  };
  orvoDatasetFile gt, tracker;
  // KITTI frames start at 0, so frames 0 to 1999999999 make two billion frames. With length 0 that
  // count comes from the last frame named.
  gt.boxes = {car(0, 1), car(1999999999, 1)};
  tracker.boxes = {car(1999999999, 5)};
  orvoMetricsSettings settings;
  settings.families = ORVO_METRICS_STANDARD;
  for (const int32_t length : {2000000000, 0}) {
    orvoDatasetSequence sequence;
    std::string why;
    ASSERT_TRUE(sequence.prepare(orvoDataset::kitti, {gt, "gt"}, {tracker, "tracker"}, length, &why)) << why;
    EXPECT_EQ(sequence.frame_count(), 2000000000u);
    std::vector<orvoMetricsResult> results;
    ASSERT_TRUE(sequence.evaluate(std::vector<std::string>{"car"}, settings, &results, &why)) << why;
    EXPECT_EQ(results[0].clear.clr_frames, 2000000000);
    // The tracker car in the last frame matches the GT car there, and the GT car of frame 0 has no
    // tracker box.
    EXPECT_EQ(results[0].clear.clr_tp, 1);
    EXPECT_EQ(results[0].clear.clr_fn, 1);
  }
  // A frame whose timestep would pass 32 bits.
  tracker.boxes = {car(std::numeric_limits<int32_t>::max(), 5)};
  orvoDatasetSequence sequence;
  std::string why;
  // Length 0 makes the frame count come from the files, so this frame is refused by prepare.
  EXPECT_FALSE(sequence.prepare(orvoDataset::kitti, {gt, "gt"}, {tracker, "tracker"}, 0, &why));
  EXPECT_NE(why.find("frame 2147483647 is beyond the last frame that can be evaluated (2147483646)"),
            std::string::npos)
      << why;
}

TEST(DatasetReference, MotsInputsTheReferenceRefusesAreRefused) {
  // The reference stops on both with "Tracker has overlapping masks": we name
  // the file at fault, the frame, the lines and the pixels shared.
  const std::string root = ORVO_METRICS_DATA "/mots-synthetic/";
  // reason is the part of the message that names the frame and the kind of overlap. file is the
  // file expected at the start of the message.
  struct Case {
    const char* gt;
    const char* trackers;
    const char* tracker;
    const char* file;  // at fault, under root
    const char* reason;
  };
  const Case cases[] = {
      {"gt/mot_challenge", "error_cases/overlapping_tracker_masks/trackers/mot_challenge", "overlap",
       "error_cases/overlapping_tracker_masks/trackers/mot_challenge/MOTS-train/overlap/data/SYN11-02.txt",
       "frame 41: the masks of line "},
      {"error_cases/gt_mask_over_ignore/gt/mot_challenge", "error_cases/gt_mask_over_ignore/trackers/mot_challenge",
       "good", "error_cases/gt_mask_over_ignore/gt/mot_challenge/MOTS-train/SYN11-02/gt/gt.txt",
       "frame 14: the mask of line "},
  };
  for (const Case& c : cases) {
    orvoBenchmarkLayout layout = orvoBenchmarkLayout::defaults(orvoDataset::mots);
    layout.gt_folder = root + c.gt;
    layout.trackers_folder = root + c.trackers;
    std::vector<orvoBenchmarkSequence> sequences;
    std::string why;
    ASSERT_TRUE(layout.sequences(&sequences, nullptr, &why)) << why;
    orvoBenchmarkSequence sequence{"SYN11-02", 0};
    orvoBenchmarkTruth truth;
    ASSERT_TRUE(orvo_benchmark_load_truth(layout, sequence, &truth, nullptr, &why)) << why;
    orvoMetricsSettings settings;
    settings.families = ORVO_METRICS_STANDARD;
    std::vector<orvoMetricsResult> results;
    // Evaluation must fail on both cases, whether the fault lies in the tracker's masks or the
    // GT's.
    EXPECT_FALSE(orvo_benchmark_evaluate(truth, layout.tracker_file(c.tracker, "SYN11-02"),
                                         std::vector<std::string>{"pedestrian"}, settings, &results, nullptr,
                                         &why));
    // rfind with position 0 checks only a prefix: the message must begin with the quoted path of
    // the file at fault and a colon.
    EXPECT_EQ(why.rfind("\"" + root + c.file + "\": ", 0), 0u) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_NE(why.find(" must not overlap"), std::string::npos) << why;
  }
}
