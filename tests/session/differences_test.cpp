// Two trackers on one Ground Truth: the frames where they differ in kind.
#include <stdexcept>

#include <gtest/gtest.h>

#include "session/orvo_session.h"
#include "session/orvo_tracker_differences.h"
#include "support/temp_dir.h"

namespace {

// GT 1 and GT 2 over frames 1 to 4; GT 3 is zero-marked in frame 2.
constexpr char kGt[] =
    "1,1,10,10,40,80,1,1,1\n1,2,200,10,40,80,1,1,1\n"
    "2,1,10,10,40,80,1,1,1\n2,2,200,10,40,80,1,1,1\n2,3,400,10,40,80,0,1,1\n"
    "3,1,10,10,40,80,1,1,1\n3,2,200,10,40,80,1,1,1\n"
    "4,1,10,10,40,80,1,1,1\n4,2,200,10,40,80,1,1,1\n";
// First tracker: GT 1 goes from 7 to 8 in frame 3; two false positives in frame 4.
constexpr char kFirst[] =
    "1,7,11,11,40,80,1,-1,-1,-1\n1,9,201,11,40,80,1,-1,-1,-1\n"
    "2,7,11,11,40,80,1,-1,-1,-1\n2,9,201,11,40,80,1,-1,-1,-1\n"
    "3,8,11,11,40,80,1,-1,-1,-1\n3,9,201,11,40,80,1,-1,-1,-1\n"
    "4,8,11,11,40,80,1,-1,-1,-1\n4,9,201,11,40,80,1,-1,-1,-1\n"
    "4,20,600,300,40,80,1,-1,-1,-1\n4,21,700,300,40,80,1,-1,-1,-1\n";
// Second tracker: keeps 7 on GT 1, misses GT 2 in frame 2 (its box is far
// away: a false positive there), one false positive in frame 4.
constexpr char kSecond[] =
    "1,7,11,11,40,80,1,-1,-1,-1\n1,9,201,11,40,80,1,-1,-1,-1\n"
    "2,7,11,11,40,80,1,-1,-1,-1\n2,9,801,311,40,80,1,-1,-1,-1\n"
    "3,7,11,11,40,80,1,-1,-1,-1\n3,9,201,11,40,80,1,-1,-1,-1\n"
    "4,7,11,11,40,80,1,-1,-1,-1\n4,9,201,11,40,80,1,-1,-1,-1\n"
    "4,30,600,300,40,80,1,-1,-1,-1\n";

class DifferencesTest : public ::testing::Test {
 protected:
  orvoMetricsEvents Events(const char* gt, const char* e) {
    orvoSession session;
    std::string why;
    EXPECT_EQ(session.load(orvoSide::gt, dir_.write("gt.txt", gt), {}, &why), 1) << why;
    EXPECT_EQ(session.load(orvoSide::e, dir_.write("e.txt", e), {}, &why), 1) << why;
    session.init(0.33f, 0.1f, {});
    orvoStandardRun run;
    run.settings.preprocessing = orvoPreprocessing::mot17;
    orvoMetricsResult result;
    orvoMetricsEvents events;
    EXPECT_TRUE(session.standard_metrics(run, &result, &why, nullptr, &events)) << why;
    return events;
  }

  TempDir dir_;
};

TEST_F(DifferencesTest, ASwitchInOneAMissInTheOtherAndFalsePositivesThatDifferInNumber) {
  const orvoMetricsEvents first = Events(kGt, kFirst), second = Events(kGt, kSecond);
  const std::vector<orvoTrackerDifference> d = orvo_tracker_differences(first, second);
  ASSERT_EQ(d.size(), 4u);

  // Frame 2: the second tracker misses GT 2, and its box there is a false positive.
  EXPECT_EQ(d[0].frame, 2);
  EXPECT_EQ(d[0].kind, orvoDifferenceKind::miss);
  EXPECT_EQ(d[0].which, 1);
  EXPECT_EQ(d[0].gt_id, 2);
  EXPECT_EQ(d[0].tracker_id[0], 9);
  EXPECT_EQ(d[0].tracker_id[1], 0);
  EXPECT_EQ(d[1].frame, 2);
  EXPECT_EQ(d[1].kind, orvoDifferenceKind::false_positives);
  EXPECT_EQ(d[1].false_positives[0], 0);
  EXPECT_EQ(d[1].false_positives[1], 1);

  // Frame 3: the first tracker switches on GT 1, from 7 to 8; the second keeps 7.
  EXPECT_EQ(d[2].frame, 3);
  EXPECT_EQ(d[2].kind, orvoDifferenceKind::id_switch);
  EXPECT_EQ(d[2].which, 0);
  EXPECT_EQ(d[2].gt_id, 1);
  EXPECT_EQ(d[2].previous_id, 7);
  EXPECT_EQ(d[2].tracker_id[0], 8);
  EXPECT_EQ(d[2].tracker_id[1], 7);

  // Frame 4: two false positives against one. The zero-marked GT 3 of frame
  // 2 is in neither run's evaluation and never listed.
  EXPECT_EQ(d[3].frame, 4);
  EXPECT_EQ(d[3].kind, orvoDifferenceKind::false_positives);
  EXPECT_EQ(d[3].false_positives[0], 2);
  EXPECT_EQ(d[3].false_positives[1], 1);

  // The other way round, the same frames with the trackers' parts exchanged.
  const std::vector<orvoTrackerDifference> back = orvo_tracker_differences(second, first);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0].which, 0);
  EXPECT_EQ(back[2].which, 1);
  EXPECT_EQ(back[3].false_positives[0], 1);

  // A tracker against itself differs nowhere.
  EXPECT_TRUE(orvo_tracker_differences(first, first).empty());
}

TEST_F(DifferencesTest, RunsOnAnotherGroundTruthAreRefused) {
  constexpr char kOtherGt[] = "1,5,10,10,40,80,1,1,1\n1,6,200,10,40,80,1,1,1\n";
  EXPECT_THROW(orvo_tracker_differences(Events(kGt, kFirst), Events(kOtherGt, kFirst)),
               std::invalid_argument);
}

}  // namespace
