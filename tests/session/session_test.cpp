// The loaded sequence both programs share: which boxes the standard metrics
// see of the sets, loading without losing a set, and the check that no result
// file is one of the run's own files.
#include <filesystem>

#include <gtest/gtest.h>

#include "session/orvo_session.h"
#include "support/temp_dir.h"

namespace {

// Two objects over two frames; object 2 is a static person (class 7) and its
// second box is zero-marked.
constexpr char kGt[] =
    "1,1,10.5,20.25,40,80,1,1,1\n1,2,200,20,40,80,1,7,1\n"
    "2,1,12.5,20.25,40,80,1,1,0.5\n2,2,202,20,40,80,0,7,1\n";
constexpr char kTracker[] = "1,5,11,21,40,80,0.9,-1,-1,-1\n2,5,13,21,40,80,0.8,-1,-1,-1\n";

class SessionTest : public ::testing::Test {
 protected:
  void load(orvoSide side, const std::string& name, const char* text, orvoAddOptions options = {}) {
    std::string why;
    ASSERT_EQ(session_.load(side, dir_.write(name, text), options, &why), 1) << why;
  }

  orvoMetricsResult standard(std::vector<int32_t> types, orvoPreprocessing preprocessing) {
    session_.init(0.33f, 0.1f, types);
    orvoStandardRun run;
    run.settings.preprocessing = preprocessing;
    orvoMetricsResult result;
    std::string why;
    EXPECT_TRUE(session_.standard_metrics(run, &result, &why)) << why;
    return result;
  }

  TempDir dir_;
  orvoSession session_;
};

TEST_F(SessionTest, MotChallengeBoxesKeepWhatTheFileSaysAndTheEvaluationsTypesApply) {
  load(orvoSide::gt, "gt.txt", kGt);
  load(orvoSide::e, "e.txt", kTracker);
  session_.init(0.33f, 0.1f, {});
  const orvoStandardBoxes boxes = orvo_session_standard_boxes(
      session_.context(), session_.files(orvoSide::gt), session_.files(orvoSide::e));
  ASSERT_EQ(boxes.gt.size(), 4u);
  EXPECT_TRUE(boxes.mot_gt);
  EXPECT_DOUBLE_EQ(boxes.gt[0].left, 10.5);
  EXPECT_DOUBLE_EQ(boxes.gt[0].top, 20.25);
  EXPECT_EQ(boxes.gt[1].object_class, 7);
  EXPECT_DOUBLE_EQ(boxes.gt[2].visibility, 0.5);
  EXPECT_DOUBLE_EQ(boxes.gt[3].confidence, 0.0);
  ASSERT_EQ(boxes.e.size(), 2u);
  EXPECT_DOUBLE_EQ(boxes.e[1].confidence, 0.8);

  // Preprocessing drops the static person; the evaluation's types decide for
  // every file alike: type 5 takes none of these type-0 boxes.
  EXPECT_EQ(standard({}, orvoPreprocessing::mot17).count.gt_dets, 2);
  EXPECT_EQ(standard({}, orvoPreprocessing::none).count.gt_dets, 3);
  const orvoMetricsResult none = standard({5}, orvoPreprocessing::mot17);
  EXPECT_EQ(none.count.gt_dets, 0);
  EXPECT_EQ(none.count.dets, 0);
}

TEST_F(SessionTest, AnOffsetShiftsTheIdsOfMotChallengeBoxesToo) {
  orvoAddOptions shifted;
  shifted.offset = 100;
  load(orvoSide::gt, "gt.txt", kGt, shifted);
  session_.init(0.33f, 0.1f, {});
  const auto rows =
      orvo_session_metric_rows(session_.context(), session_.set(orvoSide::gt), session_.files(orvoSide::gt));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].id, 101);
  EXPECT_DOUBLE_EQ(rows[0].left, 10.5);
  EXPECT_EQ(rows[1].object_class, 7);
}

// Each box keeps its own decimals whether the file gives its frames in order
// or not, also where boxes share frame and whole pixels.
TEST_F(SessionTest, EveryBoxKeepsItsDecimalsWhateverTheFramesOrder) {
  for (const char* text : {"1,1,10.25,20,40,80,1,1,1\n1,2,10.5,20,40,80,1,1,1\n2,1,3.75,4,5,6,1,1,1\n",
                           "2,1,3.75,4,5,6,1,1,1\n1,2,10.5,20,40,80,1,1,1\n1,1,10.25,20,40,80,1,1,1\n"}) {
    load(orvoSide::gt, "gt.txt", text);
    session_.init(0.33f, 0.1f, {});
    const auto rows =
        orvo_session_metric_rows(session_.context(), session_.set(orvoSide::gt), session_.files(orvoSide::gt));
    ASSERT_EQ(rows.size(), 3u) << text;
    for (const orvoMotRow& row : rows) {
      const double left = row.frame == 2 ? 3.75 : row.id == 1 ? 10.25 : 10.5;
      EXPECT_DOUBLE_EQ(row.left, left) << text << " frame " << row.frame << " ID " << row.id;
    }
  }
}

// Files added to a set keep their boxes' decimals too: a box alike in frame
// and pixels to another file's is told apart by its ID, whether the files
// give their frames in order or not.
TEST_F(SessionTest, AddedFilesKeepTheirDecimals) {
  struct Case {
    const char* first;
    const char* added;
  } cases[] = {
      {"1,1,10.25,20,40,80,1,1,1\n2,1,3.75,4,5,6,1,1,1\n", "1,1,10.4,20,40,80,1,1,1\n3,2,7.5,8,9,10,1,1,1\n"},
      {"2,1,3.75,4,5,6,1,1,1\n1,1,10.25,20,40,80,1,1,1\n", "3,2,7.5,8,9,10,1,1,1\n1,1,10.4,20,40,80,1,1,1\n"},
  };
  for (const Case& c : cases) {
    load(orvoSide::gt, "gt.txt", c.first);
    orvoAddOptions shifted;
    shifted.offset = 10;
    std::string why;
    ASSERT_EQ(session_.files(orvoSide::gt).add(&session_.set(orvoSide::gt), dir_.write("more.txt", c.added), shifted,
                                               &why),
              1)
        << why;
    session_.init(0.33f, 0.1f, {});
    const auto rows =
        orvo_session_metric_rows(session_.context(), session_.set(orvoSide::gt), session_.files(orvoSide::gt));
    ASSERT_EQ(rows.size(), 4u) << c.first;
    for (const orvoMotRow& row : rows) {
      const double left = row.id == 11 ? 10.4 : row.id == 12 ? 7.5 : row.frame == 2 ? 3.75 : 10.25;
      EXPECT_DOUBLE_EQ(row.left, left) << c.first << " frame " << row.frame << " ID " << row.id;
    }
  }
}

TEST_F(SessionTest, BoxesOfTextFilesAndInterpolatedFramesArePedestriansOfWholePixels) {
  // Object 1 annotated in frames 1 and 3: frame 2 is interpolated.
  orvoAddOptions interpolate;
  interpolate.interpolate = true;
  load(orvoSide::gt, "gt.txt", "1,1,10.5,20,40,80,1,7,1\n3,1,14.5,20,40,80,1,7,1\n", interpolate);
  load(orvoSide::e, "e.txt", "frame 1\nobject 3 20 30 5 10\n");
  session_.init(0.33f, 0.1f, {});
  const orvoStandardBoxes boxes = orvo_session_standard_boxes(
      session_.context(), session_.files(orvoSide::gt), session_.files(orvoSide::e));
  ASSERT_EQ(boxes.gt.size(), 3u);
  EXPECT_EQ(boxes.gt[0].object_class, 7);
  EXPECT_DOUBLE_EQ(boxes.gt[0].left, 10.5);
  EXPECT_EQ(boxes.gt[1].frame, 2);
  EXPECT_EQ(boxes.gt[1].object_class, 1);
  ASSERT_EQ(boxes.e.size(), 1u);
  EXPECT_DOUBLE_EQ(boxes.e[0].left, 30.0);
  EXPECT_DOUBLE_EQ(boxes.e[0].width, 20.0);
  EXPECT_FALSE(session_.files(orvoSide::e).has_mot_boxes());
}

TEST_F(SessionTest, AFileThatCannotBeReadLeavesTheSetAndItsRecordAsTheyWere) {
  load(orvoSide::gt, "gt.txt", kGt);
  std::string why;
  EXPECT_EQ(session_.load(orvoSide::gt, dir_.path("missing.txt"), {}, &why), -1);
  EXPECT_NE(why.find("missing.txt"), std::string::npos) << why;
  EXPECT_EQ(session_.set(orvoSide::gt).event_count(), 4u);
  ASSERT_EQ(session_.files(orvoSide::gt).files().size(), 1u);
  EXPECT_EQ(session_.files(orvoSide::gt).files()[0].path, dir_.path("gt.txt"));
  EXPECT_TRUE(session_.files(orvoSide::gt).has_mot_boxes());
}

TEST_F(SessionTest, ADuplicateIdNamesTheFile) {
  load(orvoSide::gt, "gt.txt", "1,1,10,20,40,80,1,1,1\n1,1,100,20,40,80,1,1,1\n");
  load(orvoSide::e, "e.txt", kTracker);
  session_.init(0.33f, 0.1f, {});
  orvoStandardRun run;
  run.gt_name = "gt.txt";
  orvoMetricsResult result;
  std::string why;
  EXPECT_FALSE(session_.standard_metrics(run, &result, &why));
  EXPECT_NE(why.find("gt.txt"), std::string::npos) << why;
}

TEST_F(SessionTest, InterpolationOfDatasetFilesKeepsItsBounds) {
  // Car 1 annotated in frames 0 and 5000 of a KITTI file.
  const std::string path = dir_.write("gap.txt",
                                      "0 1 Car 0 0 0 10 20 110 80 1 1 1 1 1 1 1\n"
                                      "5000 1 Car 0 0 0 10 20 110 80 1 1 1 1 1 1 1\n");
  struct Case {
    int64_t max_gap;
    uint64_t max_boxes;
    const char* refusal;  // null: loaded
  } cases[] = {
      {5000, 5001, nullptr},
      {4999, 5001, "object 1 has a gap of 5000 frames"},
      {5000, 5000, "interpolation would make 5001 boxes, more than the 5000"},
  };
  for (const Case& c : cases) {
    orvoAddOptions options;
    options.interpolate = true;
    options.offset = 10;
    options.max_gap = c.max_gap;
    options.max_boxes = c.max_boxes;
    std::string why;
    const int loaded = session_.load_dataset(orvoSide::gt, path, orvoDatasetFormat::kitti, options, &why);
    if (!c.refusal) {
      EXPECT_EQ(loaded, 1) << why;
      EXPECT_EQ(session_.set(orvoSide::gt).event_count(), 5001u);
      continue;
    }
    EXPECT_EQ(loaded, -1);
    // The file's own ID, before the offset.
    EXPECT_NE(why.find("\"" + path + "\": " + c.refusal), std::string::npos) << why;
  }
}

TEST(FileClash, ResultFilesThatAreTheRunsOwnFilesUnderAnyName) {
  TempDir dir;
  const std::string gt = dir.write("gt.txt", "x"), e = dir.write("e.txt", "x");
  std::filesystem::create_symlink(gt, dir.path("link.txt"));
  const std::string here = std::filesystem::current_path().string();
  std::filesystem::current_path(dir.path(""));
  struct Case {
    std::vector<std::string> outputs;
    std::optional<orvoFileClash> clash;
  } cases[] = {
      {{dir.path("report.txt"), dir.path("brief.txt")}, std::nullopt},
      {{"", "-", "-"}, std::nullopt},  // not asked for, or a standard stream
      {{"./gt.txt"}, orvoFileClash{0, true, 0}},
      {{dir.path("link.txt")}, orvoFileClash{0, true, 0}},
      {{"", dir.path("sub/../e.txt")}, orvoFileClash{1, true, 1}},
      // One new file named twice: the second write would replace the first.
      {{dir.path("new.json"), "new.json"}, orvoFileClash{0, false, 1}},
      {{"./new.json", dir.path("other.json")}, std::nullopt},
      // Devices may be shared on purpose.
      {{"/dev/null", "/dev/null"}, std::nullopt},
      // The first of the outputs that repeat a name, and the next that does.
      {{dir.path("a.csv"), dir.path("b.csv"), "./b.csv", dir.path("b.csv")}, orvoFileClash{1, false, 2}},
      {{"e.txt", dir.path("x.csv")}, orvoFileClash{0, true, 1}},
  };
  const std::vector<std::string> inputs = {gt, e};
  for (const Case& c : cases) {
    const auto clash = orvo_session_file_clash(inputs, c.outputs);
    ASSERT_EQ(clash.has_value(), c.clash.has_value()) << c.outputs.back();
    if (!clash) continue;
    EXPECT_EQ(clash->output, c.clash->output) << c.outputs.back();
    EXPECT_EQ(clash->with_input, c.clash->with_input) << c.outputs.back();
    EXPECT_EQ(clash->other, c.clash->other) << c.outputs.back();
  }
  std::filesystem::current_path(here);
}

}  // namespace

TEST_F(SessionTest, DatasetFilesGiveAResultPerClassOfTheEvaluationsTypes) {
  // A car and a pedestrian in two frames; the tracker follows both, and
  // reports a van (a distractor of cars) as a car.
  constexpr char kKittiGt[] =
      "0 1 Car 0 0 0 10.5 20 110.5 80 1 1 1 1 1 1 1\n0 2 Pedestrian 0 0 0 300 20 340 120 1 1 1 1 1 1 1\n"
      "0 3 Van 0 0 0 500 20 600 90 1 1 1 1 1 1 1\n1 1 Car 0 0 0 12.5 20 112.5 80 1 1 1 1 1 1 1\n";
  constexpr char kKittiTracker[] =
      "0 7 Car -1 -1 -10 11 21 111 81 -1 -1 -1 -1000 -1000 -1000 -10 0.9\n"
      "0 8 Pedestrian -1 -1 -10 301 21 341 121 -1 -1 -1 -1000 -1000 -1000 -10 0.9\n"
      "0 9 Car -1 -1 -10 501 21 601 91 -1 -1 -1 -1000 -1000 -1000 -10 0.9\n"
      "1 7 Car -1 -1 -10 13 21 113 81 -1 -1 -1 -1000 -1000 -1000 -10 0.9\n";
  std::string why;
  orvoAddOptions offset;
  offset.offset = 100;
  ASSERT_EQ(session_.load_dataset(orvoSide::gt, dir_.write("gt.txt", kKittiGt), orvoDatasetFormat::kitti,
                                  offset, &why),
            1)
      << why;
  ASSERT_EQ(session_.load_dataset(orvoSide::e, dir_.write("e.txt", kKittiTracker), orvoDatasetFormat::kitti,
                                  {}, &why),
            1)
      << why;
  EXPECT_EQ(session_.context().gt.types, (std::vector<int32_t>{0, 3, 1}));
  orvoStandardRun run;
  run.dataset = orvoDataset::kitti;
  run.gt_name = "gt.txt";
  run.e_name = "e.txt";
  const std::vector<std::string> classes = {"car", "pedestrian"};
  std::vector<orvoMetricsResult> results;
  uint32_t frames = 0;
  session_.init(0.33f, 0.1f, std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_TRUE(session_.class_metrics(run, classes, &results, &why, &frames)) << why;
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(frames, 2u);
  // The car matched to the van is taken out; the corners are the file's.
  EXPECT_EQ(results[0].count.gt_dets, 2);
  EXPECT_EQ(results[0].count.dets, 2);
  EXPECT_EQ(results[0].clear.clr_tp, 2);
  EXPECT_EQ(results[1].clear.clr_tp, 1);
  EXPECT_GT(results[0].clear.motp, 0.95);

  // Without the pedestrian's type, the class sees none of its boxes.
  session_.init(0.33f, 0.1f, std::vector<int32_t>{0, 1});
  ASSERT_TRUE(session_.class_metrics(run, classes, &results, &why)) << why;
  EXPECT_EQ(results[1].count.gt_dets, 0);
  EXPECT_EQ(results[1].count.dets, 0);

  // MOTChallenge files are no KITTI files.
  load(orvoSide::e, "mot.txt", kTracker);
  EXPECT_FALSE(session_.class_metrics(run, classes, &results, &why));
  EXPECT_NE(why.find("\"e.txt\": holds no KITTI boxes"), std::string::npos) << why;
}
