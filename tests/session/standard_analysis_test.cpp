// What the debugging views derive from one run's events: the event list, the
// per-frame curves and the track lines, as plain data.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "masks/orvo_rle.h"
#include "session/orvo_session.h"
#include "session/orvo_standard_analysis.h"
#include "support/temp_dir.h"

namespace {

// GT 1 over frames 1 to 4; GT 3 in frame 1 and zero-marked in frame 2.
constexpr char kGt[] =
    "1,1,10,10,40,80,1,1,1\n1,3,400,10,40,80,1,1,1\n"
    "2,1,10,10,40,80,1,1,1\n2,3,400,10,40,80,0,1,1\n"
    "3,1,10,10,40,80,1,1,1\n"
    "4,1,10,10,40,80,1,1,1\n";
// Tracker 7 follows GT 1 in frames 1 and 2, strays in frame 3 (a miss and a
// false positive); tracker 8 takes GT 1 over in frame 4. Tracker 9 has GT 3
// in frame 1.
constexpr char kTracker[] =
    "1,7,11,11,40,80,1,-1,-1,-1\n1,9,401,11,40,80,1,-1,-1,-1\n"
    "2,7,11,11,40,80,1,-1,-1,-1\n"
    "3,7,600,300,40,80,1,-1,-1,-1\n"
    "4,8,11,11,40,80,1,-1,-1,-1\n";

// Analyse loads both files into a fresh session and runs the standard metrics with MOT17
// preprocessing, passing an events list as the fifth argument so the matches come back along with
// the totals. It then hands result, events and the frame list to orvoStandardAnalysis. The session
// is local, so everything the tests look at afterwards has to live in the returned analysis.
orvoStandardAnalysis Analyse(TempDir& dir) {
  orvoSession session;
  std::string why;
  EXPECT_EQ(session.load(orvoSide::gt, dir.write("gt.txt", kGt), {}, &why), 1) << why;
  EXPECT_EQ(session.load(orvoSide::e, dir.write("e.txt", kTracker), {}, &why), 1) << why;
  session.init(0.33f, 0.1f, {});
  orvoStandardRun run;
  run.settings.preprocessing = orvoPreprocessing::mot17;
  orvoMetricsResult result;
  orvoMetricsEvents events;
  EXPECT_TRUE(session.standard_metrics(run, &result, &why, nullptr, &events)) << why;
  // The frames 1 to 4 become indices 0 to 3 of every curve and track line: frame 3 is index 2, as
  // IndexOf shows below.
  return orvoStandardAnalysis(run, std::move(result), std::move(events), {1, 2, 3, 4});
}

TEST(StandardAnalysisTest, ListsTheSwitchTheFragmentationTheMissRunAndCountsThemPerFrame) {
  TempDir dir;
  const orvoStandardAnalysis analysis = Analyse(dir);
  // Tracker 7's frame-3 box at 600,300 does not overlap GT 1 at 10,10, so frame 3 holds both a
  // missed GT box and a false positive. Tracker 8 then takes GT 1 over from 7 in frame 4.
  const std::vector<orvoListedEvent>& listed = analysis.Listed();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].kind, orvoListedKind::miss_run);
  EXPECT_EQ(listed[0].frame, 3);
  EXPECT_EQ(listed[0].length, 1);
  EXPECT_EQ(listed[1].kind, orvoListedKind::id_switch);
  EXPECT_EQ(listed[1].frame, 4);
  EXPECT_EQ(listed[1].tracker_id, 8);
  EXPECT_EQ(listed[1].previous_id, 7);
  EXPECT_EQ(listed[2].kind, orvoListedKind::fragmentation);
  EXPECT_EQ(listed[2].length, 1);  // frame 3 between the two matches

  // One value per listed frame: index 2 (frame 3) carries the miss and the false positive, and
  // index 3 (frame 4) carries the switch.
  EXPECT_EQ(analysis.Misses(), (std::vector<float>{0, 0, 1, 0}));
  EXPECT_EQ(analysis.FalsePositives(), (std::vector<float>{0, 0, 1, 0}));
  EXPECT_EQ(analysis.Switches(), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(analysis.IndexOf(3), 2);
  // A frame that is not in the analysed list gives -1.
  EXPECT_EQ(analysis.IndexOf(5), -1);
}

TEST(StandardAnalysisTest, StepsThroughOneTracksEventsBothWays) {
  TempDir dir;
  const orvoStandardAnalysis analysis = Analyse(dir);
  // kind_at reduces a TrackEvent to its kind and frame. Frame -1 means there was no event, and the
  // kind is then only a placeholder.
  const auto kind_at = [&](bool gt, int32_t id, int32_t frame, bool forward) {
    const std::optional<orvoListedEvent> e = analysis.TrackEvent(gt, id, frame, forward);
    return e ? std::pair{e->kind, e->frame} : std::pair{orvoListedKind::false_positive_track, -1};
  };
  using K = orvoListedKind;
  // Frame 0 lies before every listed frame, so the forward search returns GT 1's first event.
  EXPECT_EQ(kind_at(true, 1, 0, true), std::pair(K::miss_run, 3));
  EXPECT_EQ(kind_at(true, 1, 3, true), std::pair(K::id_switch, 4)) << "strictly after the frame shown";
  // The backward search returns the event strictly before frame 4.
  EXPECT_EQ(kind_at(true, 1, 4, false), std::pair(K::miss_run, 3));
  EXPECT_EQ(kind_at(true, 1, 3, false).second, -1) << "nothing before the first";
  // A switch belongs to the tracker ID it left as well as the one it took.
  EXPECT_EQ(kind_at(false, 7, 0, true), std::pair(K::id_switch, 4));
  EXPECT_EQ(kind_at(false, 8, 0, true), std::pair(K::id_switch, 4));
  // Tracker 9 matched GT 3 only in frame 1. GT 3's frame-2 box is zero-marked, so neither ID has
  // an event.
  EXPECT_EQ(kind_at(false, 9, 0, true).second, -1);
  EXPECT_EQ(kind_at(true, 3, 0, true).second, -1);
}

TEST(StandardAnalysisTest, AMaskFilesIgnoreRegionsAreNoTracks) {
  // Two ignore regions in one frame under the one ID 10000, as mask files give them.
  const auto mask = [](uint32_t x0, uint32_t w) {
    // Each mask has 20 rows of 30 pixels. The band covers rows 2 to 11 and the columns x0 to
    // x0+w-1.
    std::vector<uint8_t> pixels(20 * 30, 0);
    for (uint32_t y = 2; y < 12; ++y)
      for (uint32_t x = x0; x < x0 + w; ++x) pixels[y * 30 + x] = 1;
    return orvo_rle_to_string(orvo_rle_from_pixels(pixels.data(), 20, 30));
  };
  TempDir dir;
  // Object 1 covers columns 0 to 4, the same pixels as tracker 7's mask. The two ID-10000 regions
  // cover columns 10 to 12 and 20 to 22.
  const std::string gt = "1 1 2 20 30 " + mask(0, 5) + "\n1 10000 10 20 30 " + mask(10, 3) +
                         "\n1 10000 10 20 30 " + mask(20, 3) + "\n";
  orvoSession session;
  std::string why;
  ASSERT_EQ(session.load_dataset(orvoSide::gt, dir.write("gt.txt", gt), orvoDatasetFormat::mots, {}, &why), 1)
      << why;
  ASSERT_EQ(session.load_dataset(orvoSide::e, dir.write("e.txt", "1 7 2 20 30 " + mask(0, 5) + "\n"),
                                 orvoDatasetFormat::mots, {}, &why),
            1)
      << why;
  session.init(0.33f, 0.1f, {});
  orvoStandardRun run;
  // Only the CLEAR family is computed, which is enough to see true positives and misses.
  run.settings.families = ORVO_METRICS_CLEAR;
  orvoMetricsResult result;
  ASSERT_TRUE(session.standard_metrics(run, &result, &why)) << why;
  EXPECT_EQ(result.clear.clr_tp, 1);
  EXPECT_EQ(result.clear.clr_fn, 0) << "the ignore regions are not missed objects";
}

TEST(StandardAnalysisTest, TrackLinesSayWhoMatchedEachStretchWithoutColours) {
  TempDir dir;
  const orvoStandardAnalysis analysis = Analyse(dir);

  const orvoTrackLines& gt = analysis.TrackLines(true);
  EXPECT_EQ(gt.length, 4);
  // TrackRow is negative for an unknown ID; the assertion guards the cast to an index.
  const int64_t row1 = analysis.TrackRow(true, 1);
  ASSERT_GE(row1, 0);
  const orvoTrackLine& line1 = gt.rows[static_cast<size_t>(row1)];
  EXPECT_EQ(line1.first, 0);
  EXPECT_EQ(line1.last, 3);  // the miss in frame 3 is within its life
  // GT 1 has a stretch for each matching tracker. Index 2, the missed frame, has no stretch of its
  // own but still lies within first..last.
  ASSERT_EQ(line1.stretch_end - line1.stretch_begin, 2u);
  const orvoTrackStretch& by7 = gt.stretches[line1.stretch_begin];
  const orvoTrackStretch& by8 = gt.stretches[line1.stretch_begin + 1];
  EXPECT_EQ(by7.state, orvoTrackState::matched);
  EXPECT_EQ(by7.tracker_id, 7);
  EXPECT_EQ(by7.first, 0);
  EXPECT_EQ(by7.last, 1);
  EXPECT_EQ(by8.tracker_id, 8);
  EXPECT_EQ(by8.first, 3);
  ASSERT_EQ(line1.mark_end - line1.mark_begin, 2u);
  // The first mark is at index 3, frame 4, where tracker 8 takes over.
  EXPECT_EQ(gt.marks[line1.mark_begin].at, 3);

  const int64_t row3 = analysis.TrackRow(true, 3);
  ASSERT_GE(row3, 0);
  const orvoTrackLine& line3 = gt.rows[static_cast<size_t>(row3)];
  ASSERT_EQ(line3.stretch_end - line3.stretch_begin, 2u);
  EXPECT_EQ(gt.stretches[line3.stretch_begin].tracker_id, 9);
  // GT 3's zero-marked box at index 1 (frame 2) forms a stretch that is not evaluated, not a miss.
  EXPECT_EQ(gt.stretches[line3.stretch_begin + 1].state, orvoTrackState::not_evaluated);
  EXPECT_EQ(gt.stretches[line3.stretch_begin + 1].first, 1);

  const orvoTrackLines& trackers = analysis.TrackLines(false);
  const int64_t row7 = analysis.TrackRow(false, 7);
  ASSERT_GE(row7, 0);
  const orvoTrackLine& line7 = trackers.rows[static_cast<size_t>(row7)];
  ASSERT_EQ(line7.stretch_end - line7.stretch_begin, 2u);
  EXPECT_EQ(trackers.stretches[line7.stretch_begin].state, orvoTrackState::matched);
  EXPECT_EQ(trackers.stretches[line7.stretch_begin].last, 1);
  // Tracker 7 is matched over indices 0 and 1; from index 2 its stray box is a false positive.
  EXPECT_EQ(trackers.stretches[line7.stretch_begin + 1].state, orvoTrackState::false_positive);
  EXPECT_EQ(trackers.stretches[line7.stretch_begin + 1].first, 2);
}

}  // namespace
