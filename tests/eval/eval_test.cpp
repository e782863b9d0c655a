/*
 * Checks an evaluation of tracker boxes (the E set) against ground-truth boxes (the GT set). For
 * each listed GT frame it keeps a sparse matrix of pairwise F-measures, occlusion flags and the
 * errors FP, FN, MT, MO and CD. Over the sequence it counts and sums coverings per GT ID and E ID,
 * picks each ID's partner and derives identification errors, purities and normalised sums.
 * Contexts are filled with events and a frame list, initialised with thresholds and a type filter,
 * then processed. A Reference struct recomputes all of it from the per-frame operations on random
 * sequences, and orvoEvalPass evaluates apart before installing.
 */
#include <cmath>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "eval/eval_support.h"
#include "eval/printf_report.h"

namespace {

// Every cell and occlusion flag of a frame against the plain geometry of the
// event module.
void expect_plain_geometry(const orvoFrameEval& f, float occlusion, const std::string& where) {
  // The score matrix is sized to the frame's selections: one row per E box and one column per GT
  // box, since at(k, j) below reads E box k against GT box j.
  ASSERT_EQ(f.fmeasure.gt_count(), f.gt.count()) << where;
  ASSERT_EQ(f.fmeasure.e_count(), f.e.count()) << where;
  // Only pairs that overlap are kept.
  ASSERT_TRUE(well_ordered(f.fmeasure)) << where;
  // Every stored cell must be positive; a pair that scores 0, such as touching boxes, leaves no
  // entry and at() reads it as 0.
  for (const orvoMatrixCell& cell : f.fmeasure.entries) EXPECT_GT(cell.value, 0.0f) << where;
  // One occlusion flag per GT box of the frame, in selection order, held as 0 or 1.
  ASSERT_EQ(f.occluded.size(), f.gt.count()) << where;
  int32_t occluded = 0;
  for (uint32_t j = 0; j < f.gt.count(); ++j) {
    // Column IDs follow the frame's GT selection, so column j names the object of GT box j.
    EXPECT_EQ(f.fmeasure.gt_ids[j], f.gt.events[j]->id) << where;
    // Occlusion is judged against the frame's own GT selection, the one left after the type
    // filter.
    const int32_t expected = orvo_event_set_is_occluded(f.gt.events[j], &f.gt, occlusion) ? 1 : 0;
    EXPECT_EQ(f.occluded[j], expected) << where << " GT box " << j;
    occluded += expected;
    for (uint32_t k = 0; k < f.e.count(); ++k) {
      // Each cell, stored or not, must equal the pairwise F-measure of the two events cast to
      // float; for boxes 0..10 and 5..15 of height 10 that is 2 x 50 / (100 + 100) = 0.5.
      EXPECT_EQ(f.fmeasure.at(k, j),
                static_cast<float>(orvo_event_set_fmeasure(f.e.events[k], f.gt.events[j])))
          << where << " cell " << k << "," << j;
    }
  }
  // Row IDs likewise follow the frame's E selection.
  for (uint32_t k = 0; k < f.e.count(); ++k) EXPECT_EQ(f.fmeasure.e_ids[k], f.e.events[k]->id) << where;
  // The stored count must equal the number of flags set.
  EXPECT_EQ(f.occluded_count, occluded) << where;
}

// The configuration errors counted the plain way from the cells and flags.
void expect_plain_counts(const orvoFrameEval& f, float coverage, const std::string& where) {
  // Recounts the five errors from the matrix alone; a pair covers only when its score is strictly
  // above the coverage threshold.
  int32_t fp = 0, fn = 0, mt = 0, mo = 0;
  // The E side is judged only in frames without any occluded GT box: one occluded pair exempts
  // every E box from FP and MO and sets CD to 0.
  const bool judged = f.occluded_count == 0;
  for (uint32_t j = 0; j < f.gt.count(); ++j) {
    uint32_t covers = 0;
    // The comparison adds as 0 or 1; a score equal to the threshold does not cover.
    for (uint32_t k = 0; k < f.e.count(); ++k) covers += f.fmeasure.at(k, j) > coverage;
    // Occluded GT boxes count neither FN nor MT, even when covered; the others count FN when
    // nothing covers them and MT when more than one E box does.
    if (!f.occluded[j]) fn += covers == 0, mt += covers > 1;
  }
  // With judged false the loop body never runs, leaving FP and MO at 0.
  for (uint32_t k = 0; k < f.e.count() && judged; ++k) {
    uint32_t covered = 0;
    for (uint32_t j = 0; j < f.gt.count(); ++j) covered += f.fmeasure.at(k, j) > coverage;
    // An E box covering no object is an FP, one covering two or more is an MO.
    fp += covered == 0, mo += covered > 1;
  }
  // CD is the signed difference of box counts, so two E boxes on one GT box give +1; frames with
  // an occluded object give 0.
  const int32_t cd = judged ? int32_t(f.e.count()) - int32_t(f.gt.count()) : 0;
  // Compared as whole vectors so one failure prints all five counts together.
  EXPECT_EQ(std::vector<int32_t>({f.fp, f.fn, f.mt, f.mo, f.cd}), std::vector<int32_t>({fp, fn, mt, mo, cd}))
      << where;
}

}  // namespace

// Each case evaluates one listed frame, 1, checks the stored counts, then re-derives geometry and
// counts with the helpers above. In "two trackers on one object" the second E box overlaps 9 x 10
// = 90, scoring 2 x 90 / 200 = 0.9 > 0.33, so the GT box is covered twice: MT 1 and CD 2 - 1 = +1.
// In the occlusion-threshold cases the GT boxes overlap 2 x 10 = 20, scoring 0.2. At 0.1 both are
// occluded; at 0.2 neither is, leaving two FNs and CD -2.
TEST(EvalFrame, CoverageOcclusionAndConfigurationErrors) {
  // In "score 0.33 against the default threshold 0.33" the boxes overlap 33 x 1, scoring 2 x 33 /
  // 200 = 0.33, on the threshold, so nothing covers and both sides err. Negative thresholds make
  // even a score of 0 cover or occlude, but boxes sharing an ID never occlude each other at any
  // threshold.
  struct Case {
    const char* name;
    std::vector<_orvoEvent> gt, e;
    // Coverage decides which pairs cover; occlusion decides which GT pairs mark each other
    // occluded, both by a strict comparison.
    float coverage, occlusion;
    // Expected counts; occluded is the expected number of flagged GT boxes.
    int32_t fp, fn, mt, mo, cd, occluded;
  } cases[] = {
      {"two trackers on one object",
       {box(1, 1, 0, 0, 10, 10)},
       {box(1, 1, 0, 0, 10, 10), box(1, 2, 1, 0, 11, 10)},
       0.33f,
       0.1f,
       0,
       0,
       1,
       0,
       +1,
       0},
      {"one tracker on two objects",
       {box(1, 1, 0, 0, 10, 10), box(1, 2, 12, 0, 22, 10)},
       {box(1, 1, 0, 0, 22, 10)},
       0.33f,
       0.1f,
       0,
       0,
       0,
       1,
       -1,
       0},
      {"occluded objects are exempt and the E side is not judged",
       {box(1, 1, 0, 0, 10, 10), box(1, 2, 5, 0, 15, 10)},
       {box(1, 1, 100, 100, 110, 110)},
       0.33f,
       0.1f,
       0,
       0,
       0,
       0,
       0,
       2},
      {"covered occluded objects count no MT",
       {box(1, 1, 0, 0, 10, 10), box(1, 2, 5, 0, 15, 10)},
       {box(1, 1, 0, 0, 10, 10), box(1, 2, 0, 0, 10, 10)},
       0.33f,
       0.1f,
       0,
       0,
       0,
       0,
       0,
       2},
      {"one occluded pair stops judging every E box of the frame",
       {box(1, 1, 0, 0, 10, 10), box(1, 2, 5, 0, 15, 10), box(1, 3, 50, 50, 60, 60)},
       {box(1, 1, 50, 50, 60, 60), box(1, 2, 200, 200, 210, 210)},
       0.33f,
       0.1f,
       0,
       0,
       0,
       0,
       0,
       2},
      {"score equal to the threshold does not cover",
       {box(1, 1, 0, 0, 10, 10)},
       {box(1, 1, 5, 0, 15, 10)},
       0.5f,
       0.1f,
       1,
       1,
       0,
       0,
       0,
       0},
      {"score just above the threshold covers",
       {box(1, 1, 0, 0, 10, 10)},
       {box(1, 1, 5, 0, 15, 10)},
       0.49f,
       0.1f,
       0,
       0,
       0,
       0,
       0,
       0},
      {"score 0.33 against the default threshold 0.33",
       {box(1, 1, 0, 0, 100, 1)},
       {box(1, 1, 67, 0, 167, 1)},
       0.33f,
       0.1f,
       1,
       1,
       0,
       0,
       0,
       0},
      {"touching boxes never cover",
       {box(1, 1, 0, 0, 10, 10)},
       {box(1, 1, 10, 0, 20, 10)},
       0.0f,
       0.1f,
       1,
       1,
       0,
       0,
       0,
       0},
      {"boxes without area score 0",
       {box(1, 1, 5, 5, 5, 5)},
       {box(1, 1, 5, 5, 5, 5)},
       0.0f,
       0.1f,
       1,
       1,
       0,
       0,
       0,
       0},
      {"inverted boxes never overlap",
       {box(1, 1, 10, 10, 0, 0)},
       {box(1, 1, 10, 10, 0, 0)},
       0.33f,
       0.1f,
       1,
       1,
       0,
       0,
       0,
       0},
      {"objects overlapping above the occlusion threshold",
       {box(1, 1, 0, 0, 10, 10), box(1, 2, 8, 0, 18, 10)},
       {},
       0.33f,
       0.1f,
       0,
       0,
       0,
       0,
       0,
       2},
      {"objects overlapping exactly at the occlusion threshold",
       {box(1, 1, 0, 0, 10, 10), box(1, 2, 8, 0, 18, 10)},
       {},
       0.33f,
       0.2f,
       0,
       2,
       0,
       0,
       -2,
       0},
      {"boxes of one object never occlude each other",
       {box(1, 1, 0, 0, 10, 10), box(1, 1, 2, 0, 12, 10)},
       {},
       0.33f,
       0.1f,
       0,
       2,
       0,
       0,
       -2,
       0},
      {"below 0 every pair covers, boxes apart and touching too",
       {box(1, 1, 0, 0, 10, 10)},
       {box(1, 1, 100, 100, 110, 110), box(1, 2, 10, 0, 20, 10)},
       -0.5f,
       0.1f,
       0,
       0,
       1,
       0,
       +1,
       0},
      {"below 0 objects apart occlude each other",
       {box(1, 1, 0, 0, 10, 10), box(1, 2, 100, 100, 110, 110), box(1, 3, 10, 0, 20, 10)},
       {box(1, 1, 300, 300, 310, 310)},
       0.33f,
       -1.0f,
       0,
       0,
       0,
       0,
       0,
       3},
      {"below 0 boxes of one object still do not occlude each other",
       {box(1, 1, 0, 0, 10, 10), box(1, 1, 100, 100, 110, 110)},
       {},
       0.33f,
       -1.0f,
       0,
       2,
       0,
       0,
       -2,
       0},
      {"boxes at the ends of the coordinates, one as wide as they go",
       {box(1, 1, INT32_MIN, 0, INT32_MIN + 10, 10), box(1, 2, INT32_MAX - 10, 0, INT32_MAX, 10),
        box(1, 3, INT32_MIN, 20, INT32_MAX, 30)},
       {box(1, 1, INT32_MIN, 0, INT32_MIN + 10, 10), box(1, 2, INT32_MAX - 10, 0, INT32_MAX, 10),
        box(1, 3, INT32_MIN, 0, INT32_MAX, 1)},
       0.33f,
       0.1f,
       1,
       1,
       0,
       0,
       0,
       0},
      {"a frame without E boxes", {box(1, 1, 0, 0, 10, 10)}, {}, 0.33f, 0.1f, 0, 1, 0, 0, -1, 0},
      {"a frame without GT boxes",
       {},
       {box(1, 1, 0, 0, 10, 10), box(1, 2, 0, 0, 5, 5), box(1, 3, 9, 9, 20, 20)},
       0.33f,
       0.1f,
       3,
       0,
       0,
       0,
       +3,
       0},
  };
  for (const Case& c : cases) {
    // The frame list holds only frame 1, so exactly one frame record results.
    EvalPtr EE = evaluate(c.gt, c.e, {1}, c.coverage, c.occlusion);
    ASSERT_EQ(EE->frame_count(), 1u) << c.name;
    const orvoFrameEval& f = EE->frames[0];
    EXPECT_EQ(f.frame, 1) << c.name;
    // Each frame record points back to the context that owns it.
    EXPECT_EQ(f.eval, EE.get()) << c.name;
    EXPECT_EQ(f.gt.count(), c.gt.size()) << c.name;
    EXPECT_EQ(f.e.count(), c.e.size()) << c.name;
    EXPECT_EQ(f.fp, c.fp) << c.name;
    EXPECT_EQ(f.fn, c.fn) << c.name;
    EXPECT_EQ(f.mt, c.mt) << c.name;
    EXPECT_EQ(f.mo, c.mo) << c.name;
    EXPECT_EQ(f.cd, c.cd) << c.name;
    EXPECT_EQ(f.occluded_count, c.occluded) << c.name;
    // Besides the expected numbers, each cell and flag is checked against the pairwise operations.
    expect_plain_geometry(f, c.occlusion, c.name);
    expect_plain_counts(f, c.coverage, c.name);
  }
}

// The filter selects events by type on both sides. With an empty filter the GT set's types are
// used, so only type 0 passes and the type 1 E box is dropped, leaving one FN. Filter {1} keeps
// only the E box (one FP), {1, 0} keeps both, which match, and {7} keeps nothing.
TEST(EvalFrame, TypeFilterAppliesToBothSetsAndDefaultsToTheGtTypes) {
  // GT from a text file of type 0, E from one of type 1.
  const std::vector<_orvoEvent> gt = {box(1, 1, 0, 0, 10, 10, 0)};
  const std::vector<_orvoEvent> e = {box(1, 1, 0, 0, 10, 10, 1)};
  struct Case {
    // Type filter handed to the evaluation; an empty list means no filter given.
    std::vector<int32_t> types;
    // Boxes expected in the frame's GT and E selections after filtering.
    uint32_t gt_boxes, e_boxes;
    int32_t fp, fn;
  } cases[] = {
      {{}, 1, 0, 0, 1},  // E type 1 never occurs in the GT set
      {{1}, 0, 1, 1, 0},
      {{1, 0}, 1, 1, 0, 0},
      {{7}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EvalPtr EE = evaluate(gt, e, {1}, 0.33f, 0.1f, c.types);
    const orvoFrameEval& f = EE->frames[0];
    EXPECT_EQ(f.gt.count(), c.gt_boxes) << c.types.size();
    EXPECT_EQ(f.e.count(), c.e_boxes) << c.types.size();
    EXPECT_EQ(f.fp, c.fp) << c.types.size();
    EXPECT_EQ(f.fn, c.fn) << c.types.size();
    // The context keeps the filter exactly as given: an empty filter stays empty rather than
    // holding the GT types it defaulted to.
    EXPECT_EQ(EE->types, c.types);
  }
}

TEST(EvalFrame, OnlyListedGtFramesAreEvaluated) {
  // Frame 2 has E boxes (and a GT box) but is not in the GT frame list;
  // frame 3 is listed without any box.
  EvalPtr EE =
      evaluate({box(1, 1, 0, 0, 10, 10), box(2, 1, 0, 0, 10, 10)},
               {box(1, 5, 0, 0, 10, 10), box(2, 6, 50, 50, 60, 60), box(2, 5, 0, 0, 10, 10)}, {1, 3});
  // Frame records follow the GT frame list, not the frames that hold events, so frame 2 gets none.
  ASSERT_EQ(EE->frame_count(), 2u);
  EXPECT_EQ(EE->frames[1].frame, 3);
  // A listed frame without boxes yields empty selections and no errors.
  EXPECT_EQ(EE->frames[1].gt.count() + EE->frames[1].e.count(), 0u);
  // Frame 2 would give an FP for the far-off E box 6; unlisted, it adds none.
  EXPECT_EQ(EE->fp, 0);
  EXPECT_EQ(EE->fn, 0);
  EXPECT_EQ(EE->id_map.e_ids, (std::vector<int32_t>{5, 6}));  // IDs come from all events
  // Frame counts per ID come only from evaluated frames: ID 5 appears in frame 1, ID 6 only in
  // unlisted frame 2, so 0.
  EXPECT_EQ(EE->e_frames, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(EE->gt_frames, (std::vector<int32_t>{1}));
  // Row 0 is E ID 5 and column 0 GT ID 1; they met in one evaluated frame.
  EXPECT_EQ(EE->id_map.at(0, 0), 1.0f);
}

// Normalised sums weigh each frame's errors by 1 / max(1, GT boxes of the frame) and divide by the
// number of frames, with CD taken as an absolute value. In the second case frame 1 has two objects
// and no tracker (FN 2, CD -2) and frame 2 one object and three far trackers (FP 3, FN 1, CD +2).
// CD totals 0, yet cdbar is (2/2 + 2/1) / 2 = 1.5 and fnbar (2/2 + 1/1) / 2 = 1.
TEST(EvalSequence, TotalsAndNormalisedSums) {
  struct Case {
    const char* name;
    std::vector<_orvoEvent> gt, e;
    std::vector<int32_t> frames;
    int32_t fp, fn, cd;
    // Expected normalised sums, compared exactly.
    float fpbar, fnbar, cdbar;
  } cases[] = {
      {"frame of four objects with two missed, then an empty frame",
       {box(1, 1, 0, 0, 10, 10), box(1, 2, 20, 0, 30, 10), box(1, 3, 40, 0, 50, 10),
        box(1, 4, 60, 0, 70, 10)},
       {box(1, 1, 0, 0, 10, 10), box(1, 2, 20, 0, 30, 10)},
       {1, 2},
       0,
       2,
       -2,
       0.0f,
       0.25f,
       0.25f},
      {"count differences of -2 and +2 cancel in CD only",
       {box(1, 1, 0, 0, 10, 10), box(1, 2, 20, 0, 30, 10), box(2, 1, 0, 0, 10, 10)},
       {box(2, 1, 100, 100, 110, 110), box(2, 2, 200, 100, 210, 110), box(2, 3, 300, 100, 310, 110)},
       {1, 2},
       3,
       3,
       0,
       1.5f,
       1.0f,
       1.5f},
      {"a frame without objects weighs its errors by 1",
       {box(1, 1, 0, 0, 10, 10)},
       {box(1, 1, 0, 0, 10, 10), box(2, 1, 0, 0, 10, 10), box(2, 2, 0, 0, 5, 5), box(2, 3, 9, 9, 20, 20)},
       {1, 2},
       3,
       0,
       3,
       1.5f,
       0.0f,
       1.5f},
  };
  // In the third case frame 2 has no GT box, so its FP 3 weighs by 1 and fpbar is 3 / 2 frames =
  // 1.5.
  for (const Case& c : cases) {
    EvalPtr EE = evaluate(c.gt, c.e, c.frames);
    EXPECT_EQ(EE->fp, c.fp) << c.name;
    EXPECT_EQ(EE->fn, c.fn) << c.name;
    EXPECT_EQ(EE->cd, c.cd) << c.name;
    EXPECT_EQ(EE->fpbar, c.fpbar) << c.name;
    EXPECT_EQ(EE->fnbar, c.fnbar) << c.name;
    EXPECT_EQ(EE->cdbar, c.cdbar) << c.name;
    // No case puts two boxes on one, so MT and MO stay 0.
    EXPECT_EQ(EE->mt + EE->mo, 0) << c.name;
  }
}

// Each GT ID's partner is the E ID that covered it most often, and each E ID's partner the GT ID
// it covered most often; a tie keeps the ID met first. A covering of a non-occluded GT box counts
// FIO when the E ID is not the object's partner and FIT when the GT ID is not the tracker's
// partner. Purity is an ID's largest covering count over the frames it appears in: an object
// handed over after 5 of 8 frames has 5/8.
TEST(EvalIdentification, PartnersErrorsAndPurities) {
  // Boxes: A sits at (0,0,10,10), B at (50,0,60,10); "off" is far from both.
  struct Case {
    // In the occluded case E ID 1 covers both occluded objects in frame 1, so each cell counts 1
    // and the tie goes to GT ID 1, met first. E ID 2 covers GT ID 1 in frames 2 and 3, giving that
    // object purity 2/3. No error counts, since the only stray covering lies in the occluded
    // frame.
    const char* name;
    std::vector<_orvoEvent> gt, e;
    std::vector<int32_t> frames;
    std::vector<int32_t> tracker_of;  // per GT ID in id_map order: the E ID, or -1
    std::vector<int32_t> object_of;   // per E ID in id_map order: the GT ID, or -1
    // Identification error totals over all frames.
    int32_t fit, fio;
    // Purities per GT ID and per E ID, in id_map order.
    std::vector<float> gt_purity, e_purity;
  } cases[] = {
      {"a tracker on its object in 8 of 10 frames",
       track(1, 1, 10, 0, 0, 10, 10),
       join({track(1, 1, 8, 0, 0, 10, 10), track(1, 9, 10, 100, 100, 110, 110)}),
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {1},
       {1},
       0,
       0,
       {0.8f},
       {0.8f}},
      {"an object handed over to a second tracker",
       track(1, 1, 8, 0, 0, 10, 10),
       join({track(1, 1, 5, 0, 0, 10, 10), track(2, 6, 8, 0, 0, 10, 10)}),
       {1, 2, 3, 4, 5, 6, 7, 8},
       {1},
       {1, 1},
       0,
       3,
       {5.0f / 8},
       {1.0f, 1.0f}},
      {"a tracker that jumps to a second object",
       join({track(1, 1, 4, 0, 0, 10, 10), track(2, 5, 8, 50, 0, 60, 10)}),
       join({track(1, 1, 4, 0, 0, 10, 10), track(1, 5, 8, 50, 0, 60, 10)}),
       {1, 2, 3, 4, 5, 6, 7, 8},
       {1, 1},
       {1},
       4,
       0,
       {1.0f, 1.0f},
       {0.5f}},
      {"equal trackers: the E ID met first wins, not the smaller",
       track(1, 1, 4, 0, 0, 10, 10),
       join({track(7, 1, 2, 0, 0, 10, 10), track(3, 3, 4, 0, 0, 10, 10)}),
       {1, 2, 3, 4},
       {7},
       {1, 1},
       0,
       2,
       {0.5f},
       {1.0f, 1.0f}},
      {"equal objects: the GT ID met first wins, not the smaller",
       {box(1, 9, 0, 0, 10, 10), box(2, 2, 50, 0, 60, 10)},
       {box(1, 1, 0, 0, 10, 10), box(2, 1, 50, 0, 60, 10)},
       {1, 2},
       {1, 1},
       {9},
       1,
       0,
       {1.0f, 1.0f},
       {0.5f}},
      {"coverings of occluded objects fill the map but count no errors",
       join({{box(1, 1, 0, 0, 10, 10), box(1, 2, 5, 0, 15, 10)}, track(1, 2, 3, 0, 0, 10, 10)}),
       join({{box(1, 1, 5, 0, 15, 10)}, track(2, 2, 3, 0, 0, 10, 10)}),
       {1, 2, 3},
       {2, 1},
       {1, 1},
       0,
       0,
       {2.0f / 3, 1.0f},
       {1.0f, 1.0f}},
      {"trackers and objects that never meet",
       track(1, 1, 2, 0, 0, 10, 10),
       track(4, 1, 2, 100, 100, 110, 110),
       {1, 2},
       {-1},
       {-1},
       0,
       0,
       {0.0f},
       {0.0f}},
  };
  for (const Case& c : cases) {
    EvalPtr EE = evaluate(c.gt, c.e, c.frames);
    const orvoIdMatrix& map = EE->id_map;
    std::vector<int32_t> tracker_of, object_of;
    // gt_tracker holds an E index into id_map, or a negative value when nothing covered the
    // object; it is turned into an ID for comparison.
    for (int32_t row : EE->gt_tracker) tracker_of.push_back(row < 0 ? -1 : map.e_ids[row]);
    // e_object likewise holds a GT index.
    for (int32_t col : EE->e_object) object_of.push_back(col < 0 ? -1 : map.gt_ids[col]);
    EXPECT_EQ(tracker_of, c.tracker_of) << c.name;
    EXPECT_EQ(object_of, c.object_of) << c.name;
    EXPECT_EQ(EE->fit, c.fit) << c.name;
    EXPECT_EQ(EE->fio, c.fio) << c.name;
    EXPECT_EQ(EE->gt_purity, c.gt_purity) << c.name;
    EXPECT_EQ(EE->e_purity, c.e_purity) << c.name;
    // The per-frame FIT and FIO must add up to the sequence totals.
    int32_t frame_fit = 0, frame_fio = 0;
    for (const orvoFrameEval& f : EE->frames) {
      frame_fit += f.fit;
      frame_fio += f.fio;
    }
    EXPECT_EQ(frame_fit, c.fit) << c.name;
    EXPECT_EQ(frame_fio, c.fio) << c.name;
  }
}

// E ID 2 covers the object in frames 6 to 8 (indexes 5 to 7), but E ID 1, with five frames, is its
// partner, so each of those frames counts one FIO. Weighted by 1 for one object and averaged over
// 8 frames, fiobar is 3 / 8.
TEST(EvalIdentification, HandedOverObjectCountsFioInTheFramesOfTheSecondTracker) {
  EvalPtr EE =
      evaluate(track(1, 1, 8, 0, 0, 10, 10),
               join({track(1, 1, 5, 0, 0, 10, 10), track(2, 6, 8, 0, 0, 10, 10)}), {1, 2, 3, 4, 5, 6, 7, 8});
  for (uint32_t t = 0; t < 8; ++t) EXPECT_EQ(EE->frames[t].fio, t >= 5 ? 1 : 0) << t;
  EXPECT_EQ(EE->fiobar, 3.0f * 0.125f);
  EXPECT_EQ(EE->fitbar, 0.0f);
}

// Two boxes of E ID 1 in one frame both cover GT ID 1. The map counts each box, giving 2, and sums
// their F-measures 1 and 2 x 90 / 200 = 0.9. The frame count of E ID 1 also counts per box, giving
// 2, while the frame itself shows one MT.
TEST(EvalIdentification, DuplicateBoxesOfOneTrackerCountTwice) {
  EvalPtr EE = evaluate({box(1, 1, 0, 0, 10, 10)}, {box(1, 1, 0, 0, 10, 10), box(1, 1, 1, 0, 11, 10)}, {1});
  EXPECT_EQ(dense(EE->id_map), (std::vector<float>{2.0f}));
  EXPECT_EQ(dense(EE->fsum_map), (std::vector<float>{1.0f + 0.9f}));
  EXPECT_EQ(EE->e_frames, (std::vector<int32_t>{2}));
  EXPECT_EQ(EE->frames[0].mt, 1);
}

// A per-GT F-measure is the sum over its coverings divided by their number. For A that is (1 +
// 0.5) / 2 = 0.75, where the shifted box overlaps 5 x 10 for 2 x 50 / 200 = 0.5. The sequence
// F-measure is the mean over GT IDs, (0.75 + 1) / 2 = 0.875.
TEST(EvalIdentification, FMeasuresAndTheObjectsAFilterRemoves) {
  // A (type 0) is covered with F-measures 1 and 0.5; B (type 5) with 1 twice.
  const std::vector<_orvoEvent> gt = {box(1, 1, 0, 0, 10, 10, 0), box(1, 2, 50, 0, 60, 10, 5),
                                      box(2, 1, 0, 0, 10, 10, 0), box(2, 2, 50, 0, 60, 10, 5)};
  const std::vector<_orvoEvent> e = {box(1, 1, 0, 0, 10, 10, 0), box(1, 2, 50, 0, 60, 10, 5),
                                     box(2, 1, 5, 0, 15, 10, 0), box(2, 2, 50, 0, 60, 10, 5)};
  EvalPtr all = evaluate(gt, e, {1, 2});
  EXPECT_EQ(all->gt_fmeasure, (std::vector<float>{0.75f, 1.0f}));
  EXPECT_EQ(all->fmeasure, 0.875f);
  EXPECT_EQ(all->opbar, 1.0f);
  // A pair of indexes that met gives its mean F-measure, here A's 0.75.
  EXPECT_EQ(orvo_events_eval_mean_fmeasure(all.get(), 0, 0), 0.75f);
  // A pair that never met gives 0 rather than a division by zero.
  EXPECT_EQ(orvo_events_eval_mean_fmeasure(all.get(), 0, 1), 0.0f);

  // Filter {0} drops B and E ID 2, both type 5, from every frame selection, but both keep their
  // map place since IDs come from all events.
  EvalPtr filtered = evaluate(gt, e, {1, 2}, 0.33f, 0.1f, {0});
  EXPECT_EQ(filtered->id_map.gt_ids, (std::vector<int32_t>{1, 2}));  // B keeps its column
  // Row-major, E rows by GT columns: only E ID 1 on A, in two frames.
  EXPECT_EQ(dense(filtered->id_map), (std::vector<float>{2.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(filtered->id_map.entries.size(), 1u);  // only the pair that met is kept
  // B appears in no selected frame.
  EXPECT_EQ(filtered->gt_frames, (std::vector<int32_t>{2, 0}));
  EXPECT_EQ(filtered->gt_fmeasure, (std::vector<float>{0.75f, 0.0f}));
  EXPECT_EQ(filtered->gt_purity, (std::vector<float>{1.0f, 0.0f}));
  EXPECT_EQ(filtered->fmeasure, 0.375f);  // B is in the denominator
  EXPECT_EQ(filtered->opbar, 1.0f);       // but not among the purities
  // E ID 1 has purity 2 / 2 = 1, and E ID 2, at 0, is left out of the mean.
  EXPECT_EQ(filtered->tpbar, 1.0f);
}

// Sums and counts of long sequences: kept in 32-bit reals, one object's
// F-measure over 50,000 frames drifted in the fourth decimal and the
// normalised errors with it (more the longer the sequence), and a count
// stopped growing at 2^24.
TEST(EvalSequence, LongSequencesNeitherDriftNorStopCounting) {
  // Each of 50,000 frames holds three objects and one 10 x 9 tracker box on the first, scoring 2 x
  // 90 / 190 = 18/19; the two others are never covered.
  const int32_t length = 50000;
  std::vector<_orvoEvent> gt, e;
  std::vector<int32_t> frames;
  for (int32_t f = 0; f < length; ++f) {
    gt.push_back(box(f, 1, 0, 0, 10, 10));
    gt.push_back(box(f, 2, 100, 0, 110, 10));
    gt.push_back(box(f, 3, 200, 0, 210, 10));
    e.push_back(box(f, 1, 0, 0, 10, 9));
    frames.push_back(f);
  }
  EvalPtr EE = evaluate(std::move(gt), std::move(e), std::move(frames));
  const float exact = float(18.0 / 19.0);  // 2 x 90 / (100 + 90)
  EXPECT_EQ(EE->gt_fmeasure[0], exact);
  // The sequence F-measure averages over all three GT IDs, two of them at 0.
  EXPECT_EQ(EE->fmeasure, float(double(exact) / 3));
  EXPECT_FLOAT_EQ(orvo_events_eval_mean_fmeasure(EE.get(), 0, 0), exact);
  EXPECT_EQ(EE->id_map.at(0, 0), float(length));
  // Two missed objects per frame.
  EXPECT_EQ(EE->fn, 2 * length);
  // Each frame weighs FN 2 by 1/3, so the mean over frames is 2/3; |CD| = |1 - 3| gives the same.
  EXPECT_EQ(EE->fnbar, float(2.0 / 3));
  EXPECT_EQ(EE->cdbar, float(2.0 / 3));
  EXPECT_EQ(EE->gt_purity[0], 1.0f);

  // 4097 x 4097 coverings of one object by one tracker in a single frame (a
  // threshold below 0 lets boxes far apart cover).
  EvalPtr crowd = evaluate(std::vector<_orvoEvent>(4097, box(1, 1, 0, 0, 10, 10)),
                           std::vector<_orvoEvent>(4097, box(1, 1, 100, 100, 110, 110)), {1}, -0.5f);
  // One GT ID with 4097 boxes in one frame counts 4097 frames. Its cell holds 4097 x 4097 =
  // 16,785,409 coverings, beyond 2^24 = 16,777,216, so the purity is 4097.
  EXPECT_EQ(crowd->gt_purity[0], 4097.0f);
  EXPECT_EQ(crowd->e_purity[0], 4097.0f);
  // Each of the 4097 GT boxes is covered by all 4097 E boxes, one MT each; weighted by 1/4097, the
  // frame gives mtbar 1. Boxes sharing ID 1 never occlude each other, so none is exempt.
  EXPECT_EQ(crowd->frames[0].mt, 4097);
  EXPECT_EQ(crowd->mtbar, 1.0f);
}

// With no GT ID, or no pair that ever met, the means have nothing to average and must read 0; OP
// and TP average only positive purities, of which there are none.
TEST(EvalIdentification, MeansOverNothingAreZero) {
  struct Case {
    const char* name;
    std::vector<_orvoEvent> gt, e;
  } cases[] = {
      {"GT frames without any object", {}, {box(1, 1, 0, 0, 10, 10)}},
      {"objects and trackers that never meet", {box(1, 1, 0, 0, 10, 10)}, {box(1, 2, 50, 50, 60, 60)}},
      {"no trackers at all", {box(1, 1, 0, 0, 10, 10)}, {}},
  };
  for (const Case& c : cases) {
    EvalPtr EE = evaluate(c.gt, c.e, {1, 2});
    EXPECT_EQ(EE->fmeasure, 0.0f) << c.name;
    EXPECT_EQ(EE->opbar, 0.0f) << c.name;
    EXPECT_EQ(EE->tpbar, 0.0f) << c.name;
  }
}

TEST(EvalContext, InitProcessAndLifecycle) {
  // Both calls fail: first there is no context, then a context not yet initialised.
  EXPECT_EQ(orvo_events_eval_process(nullptr), -1);
  EvalPtr EE = make_eval();
  EXPECT_EQ(orvo_events_eval_process(EE.get()), -1);  // nothing initialised yet

  // GT boxes of ID 1 and type 3 in listed frames 1 and 2; one E box of ID 4 in frame 1.
  fill(EE->gt, {box(1, 1, 0, 0, 10, 10, 3), box(2, 1, 0, 0, 10, 10, 3)}, {1, 2});
  fill(EE->e, {box(1, 4, 0, 0, 10, 10, 3)}, {1});
  const int32_t filter[] = {3, 4};
  // Init returns 1 and sets up frame records and map IDs but computes nothing.
  EXPECT_EQ(orvo_events_eval_init(EE.get(), 0.5f, 0.25f, filter, 2), 1);
  ASSERT_EQ(EE->frame_count(), 2u);
  EXPECT_EQ(EE->frames[0].gt.count() + EE->frames[0].e.count(), 0u);  // empty until processed
  EXPECT_EQ(EE->id_map.gt_ids, (std::vector<int32_t>{1}));
  EXPECT_EQ(EE->id_map.e_ids, (std::vector<int32_t>{4}));
  // The F-measure sum map is shaped to the IDs and zeroed.
  EXPECT_EQ(dense(EE->fsum_map), (std::vector<float>{0.0f}));

  // The context's own list may be passed back, whole or in part.
  EXPECT_EQ(orvo_events_eval_init(EE.get(), 0.5f, 0.25f, EE->types.data(), EE->type_count()), 1);
  EXPECT_EQ(EE->types, (std::vector<int32_t>{3, 4}));
  // The pointer lies inside the context's list; only the part from there to its end, {4}, remains,
  // whatever the count.
  orvo_events_eval_init(EE.get(), 0.5f, 0.25f, EE->types.data() + 1, 5);
  EXPECT_EQ(EE->types, (std::vector<int32_t>{4}));
  // Restores filter {3, 4} before processing.
  orvo_events_eval_init(EE.get(), 0.5f, 0.25f, filter, 2);

  // Frame 1 pairs ID 4 with ID 1 exactly (F-measure 1); frame 2 has no tracker, so one FN.
  ASSERT_EQ(orvo_events_eval_process(EE.get()), 1);
  EXPECT_EQ(EE->coverage_threshold, 0.5f);
  EXPECT_EQ(EE->occlusion_threshold, 0.25f);
  EXPECT_EQ(EE->types, (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(EE->fmeasure, 1.0f);
  EXPECT_EQ(EE->fn, 1);

  // A re-initialisation zeroes every result and drops the filter.
  orvo_events_eval_init(EE.get(), 0.5f, 0.25f, nullptr, 0);
  // A null list with count 0 leaves no filter.
  EXPECT_FALSE(EE->has_type_filter());
  EXPECT_EQ(EE->fmeasure, 0.0f);
  EXPECT_EQ(EE->fn, 0);
  // The map keeps its shape, but every count is zero again.
  EXPECT_EQ(dense(EE->id_map), (std::vector<float>{0.0f}));

  // A GT set that lost its frames after the last init is no success.
  orvo_event_set_reset(&EE->gt, 0);
  // The failed process also empties the frame records and the map.
  EXPECT_EQ(orvo_events_eval_process(EE.get()), -1);
  EXPECT_EQ(EE->frame_count(), 0u);
  EXPECT_EQ(EE->id_map.gt_count(), 0u);
}

// 7919 shares no factor with 3000, so n x 7919 % 3000 visits each of 0..2999 once, giving 3000
// distinct IDs centred on 0. Spread 700001 stretches them to about ±1.05e9, and the two extreme
// 32-bit values are added.
TEST(EvalContext, IdsInOrderOfFirstAppearanceWhateverTheirRange) {
  for (int32_t spread : {1, 700001}) {
    std::vector<int32_t> ids;
    for (int32_t n = 0; n < 3000; ++n) ids.push_back((n * 7919 % 3000 - 1500) * spread);
    if (spread > 1) ids.insert(ids.begin() + 10, {INT32_MIN, INT32_MAX});
    // Every object in frames 1 and 2 (in the opposite order), each with its
    // own place and its own tracker.
    std::vector<_orvoEvent> events;
    // Frame 1 lists the IDs in order and frame 2 in reverse, so the map order can only come from
    // first appearance.
    for (int32_t n = 0; n < int32_t(ids.size()); ++n)
      events.push_back(box(1, ids[n], 20 * n, 0, 20 * n + 10, 10));
    for (int32_t n = int32_t(ids.size()) - 1; n >= 0; --n) {
      events.push_back(box(2, ids[n], 20 * n, 0, 20 * n + 10, 10));
    }
    // The same events serve as GT and E.
    EvalPtr EE = evaluate(events, events, {1, 2});
    EXPECT_EQ(EE->id_map.gt_ids, ids) << spread;
    EXPECT_EQ(EE->id_map.e_ids, ids) << spread;
    EXPECT_EQ(EE->gt_frames, std::vector<int32_t>(ids.size(), 2)) << spread;
    EXPECT_EQ(EE->e_frames, std::vector<int32_t>(ids.size(), 2)) << spread;
    ASSERT_EQ(EE->id_map.entries.size(), ids.size()) << spread;
    for (uint32_t n = 0; n < ids.size(); ++n) {
      // Diagonal cells only, each met in both frames.
      EXPECT_EQ(EE->id_map.entries[n], (orvoMatrixCell{n, n, 2.0f})) << spread;
      // Each E ID's partner is the object with the same index.
      EXPECT_EQ(EE->e_object[n], int32_t(n)) << spread;
    }
  }
}

TEST(EvalContext, FrameAndMatrixOperations) {
  orvoIdMatrix matrix;
  orvoIdMatrix* m = &matrix;
  struct Case {
    uint32_t gt, e;
    int result;
  } cases[] = {{0, 0, -1}, {2, 0, -1}, {0, 3, -1}, {2, 3, 0}};
  for (const Case& c : cases) {
    // Resizing to a zero dimension returns -1 yet still takes the new size; 2 x 3 returns 0.
    EXPECT_EQ(orvo_events_eval_matrix_resize(m, c.gt, c.e), c.result) << c.gt << "x" << c.e;
    EXPECT_EQ(m->gt_count(), c.gt);
    EXPECT_EQ(m->e_count(), c.e);
    EXPECT_EQ(dense(*m), std::vector<float>(size_t{c.gt} * c.e, 0.0f));
    m->set(0, 0, 1.0f);  // a resize clears what was set
  }
  // Resizing needs a matrix.
  EXPECT_EQ(orvo_events_eval_matrix_resize(nullptr, 1, 1), -1);
  m->gt_ids = {7, 8};
  // Three E rows and two GT columns; E ID 5 appears twice.
  m->e_ids = {5, 9, 5};
  // Cells set in any order are kept in row-major order; setting one again
  // replaces it.
  m->entries.clear();
  for (const orvoMatrixCell& cell : {orvoMatrixCell{2, 1, 9.0f}, {0, 1, 1.5f}, {2, 0, 0.5f}, {0, 0, 3.0f}}) {
    m->set(cell.row, cell.col, cell.value);
  }
  m->set(2, 1, 2.5f);
  EXPECT_EQ(m->entries,
            (std::vector<orvoMatrixCell>{{0, 0, 3.0f}, {0, 1, 1.5f}, {2, 0, 0.5f}, {2, 1, 2.5f}}));
  // dense lays the 3 x 2 table out row by row, with unset cells 0.
  EXPECT_EQ(dense(*m), (std::vector<float>{3.0f, 1.5f, 0.0f, 0.0f, 0.5f, 2.5f}));
  EXPECT_EQ(m->at(1, 1), 0.0f);
  EXPECT_EQ(m->at(7, 7), 0.0f);  // outside the table
  // The cell count is rows times columns, 3 x 2, not the number of stored entries.
  EXPECT_EQ(m->cell_count(), 6u);
  // Lookups by ID return the index, or -1 when the ID is absent.
  EXPECT_EQ(orvo_events_eval_matrix_find_gt(m, 8), 1);
  EXPECT_EQ(orvo_events_eval_matrix_find_gt(m, 5), -1);
  EXPECT_EQ(orvo_events_eval_matrix_find_e(m, 5), 0);  // the first of two
  EXPECT_EQ(orvo_events_eval_matrix_find_e(m, 9), 1);

  EvalPtr EE = make_eval();
  fill(EE->gt, {box(4, 1, 0, 0, 10, 10)}, {4});
  fill(EE->e, {box(4, 2, 0, 0, 10, 10)}, {4});
  orvo_events_eval_init(EE.get(), 0.33f, 0.1f, nullptr, 0);
  // Index 0 is the first entry of the GT frame list, frame 4, and its only pair matches exactly.
  EXPECT_EQ(orvo_events_eval_frame(EE.get(), 0), 0);
  EXPECT_EQ(EE->frames[0].frame, 4);
  EXPECT_EQ(dense(EE->frames[0].fmeasure), (std::vector<float>{1.0f}));
  // Only one frame is listed, so index 1 is out of range.
  EXPECT_EQ(orvo_events_eval_frame(EE.get(), 1), -1);
  EXPECT_EQ(orvo_events_eval_frame(nullptr, 0), -1);

  orvoFrameEval record;
  orvoFrameEval* f = &record;
  // Preparation needs both a record and a context.
  EXPECT_EQ(orvo_events_eval_frame_prepare(f, nullptr, 4), -1);
  EXPECT_EQ(orvo_events_eval_frame_prepare(nullptr, EE.get(), 4), -1);
  EXPECT_EQ(orvo_events_eval_frame_compute(nullptr, 0.33f, 0.1f), -1);
  // Preparation returns 1 on success, while compute returns 0.
  EXPECT_EQ(orvo_events_eval_frame_prepare(f, EE.get(), 4), 1);
  // A record computed without its preparation is sized to its selections.
  f->fmeasure = orvoIdMatrix();
  EXPECT_EQ(orvo_events_eval_frame_compute(f, 0.33f, 0.1f), 0);
  EXPECT_EQ(dense(f->fmeasure), (std::vector<float>{1.0f}));
}

namespace {

// A sequence of many small frames with crowded, overlapping, duplicated,
// inverted and empty boxes of several types, its events shuffled so that no
// frame's events are together, E events in frames the GT set does not list,
// GT frames without events and a negative frame number.
void random_sequence(uint32_t seed, orvoEventSet& gt, orvoEventSet& e) {
  // The engine's draws are fixed by the seed.
  std::mt19937 rng(seed);
  auto uniform = [&rng](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  };
  std::vector<_orvoEvent> gt_events, e_events;
  std::vector<int32_t> frames;
  // Frames run from -1 to 299, skipping 0.
  for (int32_t frame = -1; frame < 300; ++frame) {
    if (frame == 0) continue;
    // Frames with frame % 11 == 5 stay out of the GT list, so their events are never evaluated; -1
    // % 11 is -1, so frame -1 is listed.
    const bool listed = frame % 11 != 5;
    if (listed) frames.push_back(frame);
    // Every 13th frame has no objects.
    const int32_t objects = frame % 13 == 0 ? 0 : uniform(0, 6);
    for (int32_t n = 0; n < objects; ++n) {
      int32_t x0 = uniform(0, 60), y0 = uniform(0, 60);
      int32_t x1 = x0 + uniform(0, 25), y1 = y0 + uniform(0, 25);
      // About one box in 21 on each axis is inverted.
      if (uniform(0, 20) == 0) std::swap(x0, x1);
      if (uniform(0, 20) == 0) std::swap(y0, y1);
      // Draws in statements of their own: the order in which a call's
      // arguments are evaluated differs between compilers.
      const int32_t type = uniform(0, 2), id = uniform(1, 7);
      // IDs 1 to 7 over three types, so one ID may appear in several boxes of a frame.
      const _orvoEvent g = box(frame, id, x0, y0, x1, y1, type);
      gt_events.push_back(g);
      if (uniform(0, 4) != 0) {  // a tracker box near the object
        const int32_t dx = uniform(-4, 4), dy = uniform(-4, 4);
        const int32_t e_type = uniform(0, 3), stretch = uniform(-3, 3), e_id = uniform(1, 9);
        // The tracker box is shifted by up to 4 and its width changed by up to 3, which can leave
        // it without area or inverted.
        e_events.push_back(box(frame, e_id, g.x0 + dx, g.y0 + dy, g.x1 + dx + stretch, g.y1 + dy, e_type));
      }
    }
    if (frame % 17 == 3) {  // a crowd: every box on every other, two IDs a side
      for (int32_t n = 0; n < 6; ++n) {
        // Six growing boxes per side lying on one another, IDs alternating.
        gt_events.push_back(box(frame, 1 + n % 2, 100 + n, 100, 140 + 2 * n, 140, 0));
        e_events.push_back(box(frame, 3 + n % 2, 101 + n, 99 + n, 139 + n, 141, 0));
      }
    }
    // Up to three stray E boxes, possibly without area, with IDs from -2 to 9, some never seen in
    // GT.
    for (int32_t n = uniform(0, 3); n > 0; --n) {
      const int32_t x0 = uniform(0, 70), y0 = uniform(0, 70);
      const int32_t e_type = uniform(0, 3), height = uniform(0, 30), width = uniform(0, 30),
                    e_id = uniform(-2, 9);
      e_events.push_back(box(frame, e_id, x0, y0, x0 + width, y0 + height, e_type));
    }
  }
  // Shuffled so that no frame's events lie together.
  std::shuffle(gt_events.begin(), gt_events.end(), rng);
  std::shuffle(e_events.begin(), e_events.end(), rng);
  fill(gt, gt_events, frames);
  orvo_event_set_sort_frames(&gt);
  std::vector<int32_t> e_frames;
  // The E frame list covers every frame, 0 included, though the GT list skips some.
  for (int32_t f = -1; f < 300; ++f) e_frames.push_back(f);
  fill(e, e_events, e_frames);
  orvo_event_set_sort_frames(&e);
}

// The identification statistics and sums computed the long way, from frames
// made by the plain per-frame operations and IDs found by linear search;
// sums in double and counts in 64 bits, stored in 32 bits at the end.
struct Reference {
  // One freshly prepared and computed record per GT frame, owned here.
  std::vector<std::unique_ptr<orvoFrameEval>> frames;
  orvoIdMatrix id_map;  // the IDs only
  // Dense copies in row-major order, E rows by GT columns, to compare with dense().
  std::vector<float> id_cells, fsum_cells;
  // tracker and object hold partner indexes, -1 when there is none.
  std::vector<int32_t> gt_frames, e_frames, tracker, object;
  std::vector<int32_t> fit, fio;
  // Unnormalised weighted sums, kept in double.
  double fpbar = 0, fnbar = 0, mtbar = 0, mobar = 0, cdbar = 0, fitbar = 0, fiobar = 0;
  std::vector<float> gt_fmeasure, gt_purity, e_purity;
  float fmeasure = 0, opbar = 0, tpbar = 0;

  // Takes the IDs from the context so that indexes line up, then counts in 64 bits and sums in
  // double before converting.
  explicit Reference(orvoEventsEval* EE) {
    id_map.gt_ids = EE->id_map.gt_ids;
    id_map.e_ids = EE->id_map.e_ids;
    const uint32_t G = id_map.gt_count(), E = id_map.e_count();
    std::vector<uint64_t> count(size_t{G} * E, 0);
    std::vector<double> sum(size_t{G} * E, 0.0);
    gt_frames.assign(G, 0);
    e_frames.assign(E, 0);
    const float cov = EE->coverage_threshold;
    for (uint32_t t = 0; t < EE->frame_count(); ++t) {
      // Prepared and computed with the context's thresholds, but apart from the context's own
      // frame records.
      orvoFrameEval* f = frames.emplace_back(std::make_unique<orvoFrameEval>()).get();
      orvo_events_eval_frame_prepare(f, EE, EE->gt.frames[t]);
      orvo_events_eval_frame_compute(f, cov, EE->occlusion_threshold);
      // Counts per box, so an ID boxed twice in a frame counts twice.
      for (const _orvoEvent* g : f->gt.events) ++gt_frames[orvo_events_eval_matrix_find_gt(&id_map, g->id)];
      for (const _orvoEvent* k : f->e.events) ++e_frames[orvo_events_eval_matrix_find_e(&id_map, k->id)];
      for (uint32_t j = 0; j < f->gt.count(); ++j) {
        for (uint32_t k = 0; k < f->e.count(); ++k) {
          // The same strict test as the evaluation: equal to the threshold does not cover.
          // Occluded pairs still count in the maps.
          if (!(f->fmeasure.at(k, j) > cov)) continue;
          // Row-major index, E index times G plus GT index, the layout of dense().
          const size_t cell = size_t(orvo_events_eval_matrix_find_e(&id_map, f->e.events[k]->id)) * G +
                              orvo_events_eval_matrix_find_gt(&id_map, f->gt.events[j]->id);
          sum[cell] += f->fmeasure.at(k, j);
          ++count[cell];
        }
      }
      // A frame without GT boxes weighs by 1 instead of dividing by zero.
      const double w = 1.0 / std::max(1u, f->gt.count());
      fpbar += f->fp * w;
      fnbar += f->fn * w;
      mtbar += f->mt * w;
      mobar += f->mo * w;
      // CD enters as an absolute value, so -2 and +2 do not cancel.
      cdbar += std::abs(f->cd) * w;
    }
    for (size_t cell = 0; cell < count.size(); ++cell) {
      id_cells.push_back(float(count[cell]));
      fsum_cells.push_back(float(sum[cell]));
    }
    tracker.assign(G, -1);
    // Only a strictly larger count replaces the best, so on a tie the lower index, the ID met
    // first, wins; an object never covered keeps -1.
    for (uint32_t j = 0; j < G; ++j) {
      uint64_t best = 0;
      for (uint32_t i = 0; i < E; ++i) {
        if (count[size_t{i} * G + j] > best) best = count[size_t{i} * G + j], tracker[j] = int32_t(i);
      }
    }
    object.assign(E, -1);
    // The same scan per E ID over the GT columns.
    for (uint32_t i = 0; i < E; ++i) {
      uint64_t best = 0;
      for (uint32_t j = 0; j < G; ++j) {
        if (count[size_t{i} * G + j] > best) best = count[size_t{i} * G + j], object[i] = int32_t(j);
      }
    }
    // A second pass, since partners need the counts of every frame first.
    for (const std::unique_ptr<orvoFrameEval>& f : frames) {
      int32_t frame_fit = 0, frame_fio = 0;
      for (uint32_t j = 0; j < f->gt.count(); ++j) {
        // Occluded GT boxes count no identification errors.
        if (f->occluded[j]) continue;
        const int32_t gt_id = f->gt.events[j]->id;
        const int32_t own = tracker[orvo_events_eval_matrix_find_gt(&id_map, gt_id)];
        for (uint32_t k = 0; k < f->e.count(); ++k) {
          if (!(f->fmeasure.at(k, j) > cov)) continue;
          const int32_t e_id = f->e.events[k]->id;
          const int32_t obj = object[orvo_events_eval_matrix_find_e(&id_map, e_id)];
          // FIO when the covering tracker is not the object's partner.
          if (own < 0 || id_map.e_ids[own] != e_id) ++frame_fio;
          // FIT when the covered object is not the tracker's partner.
          if (obj < 0 || id_map.gt_ids[obj] != gt_id) ++frame_fit;
        }
      }
      fit.push_back(frame_fit);
      fio.push_back(frame_fio);
      const double w = 1.0 / std::max(1u, f->gt.count());
      fitbar += frame_fit * w;
      fiobar += frame_fio * w;
    }
    // The F-measure averages over all GT IDs; OP and TP average only positive purities.
    double f_sum = 0, op_sum = 0, tp_sum = 0;
    uint32_t op_count = 0, tp_count = 0;
    for (uint32_t j = 0; j < G; ++j) {
      uint64_t n = 0, m = 0;
      double s = 0;
      for (uint32_t i = 0; i < E; ++i) {
        n += count[size_t{i} * G + j];
        s += sum[size_t{i} * G + j];
        m = std::max(m, count[size_t{i} * G + j]);
      }
      // Purity is the largest count in the ID's column over the frames it appeared in; an ID
      // absent from the evaluated frames gets 0.
      gt_purity.push_back(gt_frames[j] ? float(double(m) / gt_frames[j]) : 0.0f);
      // Mean F-measure per GT ID over all its coverings, 0 when there are none.
      gt_fmeasure.push_back(n ? float(s / double(n)) : 0.0f);
      f_sum += gt_fmeasure.back();
      op_sum += gt_purity.back();
      op_count += gt_purity.back() > 0;
    }
    for (uint32_t i = 0; i < E; ++i) {
      uint64_t m = 0;
      for (uint32_t j = 0; j < G; ++j) m = std::max(m, count[size_t{i} * G + j]);
      e_purity.push_back(e_frames[i] ? float(double(m) / e_frames[i]) : 0.0f);
      tp_sum += e_purity.back();
      tp_count += e_purity.back() > 0;
    }
    // Divides by every GT ID, including ones the filter removed from the frames.
    fmeasure = float(f_sum / G);
    opbar = float(op_sum / op_count);
    tpbar = float(tp_sum / tp_count);
  }
  // A normalised sum as the sequence stores it.
  float mean(double sum) const { return float(sum / double(frames.size())); }
};

}  // namespace

// Two random sequences under six settings, among them negative thresholds and filters in either
// order, must match the Reference value for value and in every per-frame record.
TEST(EvalProcess, EqualsThePlainPerFrameOperations) {
  struct Config {
    float coverage, occlusion;
    std::vector<int32_t> types;
  } configs[] = {{0.33f, 0.1f, {}},  {0.5f, 0.25f, {0, 2}},  {0.2f, 0.4f, {3, 1}},
                 {-0.5f, -1.0f, {}}, {-0.01f, 0.3f, {0, 2}}, {0.0f, -0.01f, {}}};
  for (uint32_t seed : {1u, 2u}) {
    for (const Config& config : configs) {
      EvalPtr EE = make_eval();
      random_sequence(seed, EE->gt, EE->e);
      // An empty filter passes as a null list.
      orvo_events_eval_init(EE.get(), config.coverage, config.occlusion,
                            config.types.empty() ? nullptr : config.types.data(),
                            static_cast<uint32_t>(config.types.size()));
      ASSERT_EQ(orvo_events_eval_process(EE.get()), 1);
      const std::string where =
          "seed " + std::to_string(seed) + " coverage " + std::to_string(config.coverage);
      // Built after processing, from the same context's IDs and thresholds.
      const Reference ref(EE.get());
      ASSERT_EQ(ref.frames.size(), EE->frame_count());
      int32_t coverings = 0, occluded = 0;
      for (uint32_t t = 0; t < EE->frame_count(); ++t) {
        const orvoFrameEval& got = EE->frames[t];
        const orvoFrameEval& want = *ref.frames[t];
        const std::string at = where + " frame " + std::to_string(got.frame);
        EXPECT_EQ(got.frame, want.frame) << at;
        // Selections compare as pointers, so both must pick the same events of the sets in the
        // same order.
        EXPECT_EQ(got.gt.events, want.gt.events) << at;
        EXPECT_EQ(got.e.events, want.e.events) << at;
        EXPECT_EQ(got.fmeasure.entries, want.fmeasure.entries) << at;
        EXPECT_EQ(got.fmeasure.gt_ids, want.fmeasure.gt_ids) << at;
        EXPECT_EQ(got.fmeasure.e_ids, want.fmeasure.e_ids) << at;
        EXPECT_EQ(got.occluded, want.occluded) << at;
        EXPECT_EQ(got.occluded_count, want.occluded_count) << at;
        // Per-frame FIT and FIO are checked against the Reference's second pass.
        EXPECT_EQ(std::vector<int32_t>({got.fp, got.fn, got.mt, got.mo, got.cd, got.fit, got.fio}),
                  std::vector<int32_t>({want.fp, want.fn, want.mt, want.mo, want.cd, ref.fit[t], ref.fio[t]}))
            << at;
        expect_plain_geometry(got, config.occlusion, at);
        expect_plain_counts(got, config.coverage, at);
        occluded += got.occluded_count;
      }
      // Total coverings across the map, so the sequence can be shown not to be trivial.
      for (float cell : ref.id_cells) coverings += int32_t(cell);
      EXPECT_EQ(dense(EE->id_map), ref.id_cells) << where;
      EXPECT_EQ(dense(EE->fsum_map), ref.fsum_cells) << where;
      // The maps keep the pairs that met, the same in both.
      EXPECT_TRUE(well_ordered(EE->id_map)) << where;
      // Both maps must store the same pairs in the same order.
      ASSERT_EQ(EE->fsum_map.entries.size(), EE->id_map.entries.size()) << where;
      for (size_t n = 0; n < EE->id_map.entries.size(); ++n) {
        // A stored pair has met at least once.
        EXPECT_GT(EE->id_map.entries[n].value, 0.0f) << where;
        EXPECT_EQ(EE->fsum_map.entries[n].row, EE->id_map.entries[n].row) << where;
        EXPECT_EQ(EE->fsum_map.entries[n].col, EE->id_map.entries[n].col) << where;
      }
      EXPECT_EQ(EE->gt_frames, ref.gt_frames) << where;
      EXPECT_EQ(EE->e_frames, ref.e_frames) << where;
      EXPECT_EQ(EE->gt_tracker, ref.tracker) << where;
      EXPECT_EQ(EE->e_object, ref.object) << where;
      EXPECT_EQ(EE->fpbar, ref.mean(ref.fpbar)) << where;
      EXPECT_EQ(EE->fnbar, ref.mean(ref.fnbar)) << where;
      EXPECT_EQ(EE->mtbar, ref.mean(ref.mtbar)) << where;
      EXPECT_EQ(EE->mobar, ref.mean(ref.mobar)) << where;
      EXPECT_EQ(EE->cdbar, ref.mean(ref.cdbar)) << where;
      EXPECT_EQ(EE->fitbar, ref.mean(ref.fitbar)) << where;
      EXPECT_EQ(EE->fiobar, ref.mean(ref.fiobar)) << where;
      EXPECT_EQ(EE->gt_fmeasure, ref.gt_fmeasure) << where;
      EXPECT_EQ(EE->gt_purity, ref.gt_purity) << where;
      EXPECT_EQ(EE->e_purity, ref.e_purity) << where;
      EXPECT_EQ(EE->fmeasure, ref.fmeasure) << where;
      EXPECT_EQ(EE->opbar, ref.opbar) << where;
      EXPECT_EQ(EE->tpbar, ref.tpbar) << where;
      // The sequence is rich enough to mean something.
      EXPECT_GT(coverings, 50) << where;
      EXPECT_GT(occluded, 0) << where;
      EXPECT_GT(EE->fit + EE->fio, 20) << where;

      // Evaluating again gives the same results, bit for bit.
      const std::string first = report_text(EE.get(), "seq");
      // The two report builders must give identical text.
      EXPECT_EQ(first, printf_report(EE.get(), "seq")) << where;
      // Copies the frame records so a second process can be compared with the first.
      const std::vector<orvoFrameEval> frames_before = EE->frames;
      // Processing again must reset the results rather than add to them: same report, purities,
      // sums and frame matrices.
      ASSERT_EQ(orvo_events_eval_process(EE.get()), 1);
      EXPECT_EQ(report_text(EE.get(), "seq"), first) << where;
      EXPECT_EQ(EE->gt_purity, ref.gt_purity) << where;
      EXPECT_EQ(dense(EE->fsum_map), ref.fsum_cells) << where;
      ASSERT_EQ(EE->frames.size(), frames_before.size());
      for (size_t t = 0; t < frames_before.size(); ++t) {
        EXPECT_EQ(EE->frames[t].fmeasure.entries, frames_before[t].fmeasure.entries) << where;
      }
    }
  }
}

// A pass made apart reads the context's sets while the context stays as it
// was (a front end keeps showing it); installed, it leaves the context as an
// evaluation in place would, with the settings it was made with.
TEST(EvalPass, ApartEqualsInPlaceAndCancelChangesNothing) {
  for (const std::vector<int32_t>& types : {std::vector<int32_t>{}, std::vector<int32_t>{0, 2}}) {
    // Two contexts over the same seed-3 sequence and settings; in_place is processed directly.
    EvalPtr in_place = make_eval(), apart = make_eval();
    for (orvoEventsEval* EE : {in_place.get(), apart.get()}) {
      random_sequence(3, EE->gt, EE->e);
      orvo_events_eval_init(EE, 0.3f, 0.2f, types.empty() ? nullptr : types.data(),
                            static_cast<uint32_t>(types.size()));
    }
    ASSERT_EQ(orvo_events_eval_process(in_place.get()), 1);

    // The context holds results of other settings; they stay until install.
    orvo_events_eval_init(apart.get(), 0.9f, 0.9f, nullptr, 0);
    ASSERT_EQ(orvo_events_eval_process(apart.get()), 1);
    const std::string shown = report_text(apart.get(), "seq");
    ASSERT_NE(shown, report_text(in_place.get(), "seq"));
    // The pass takes its settings from its arguments, not from the context.
    orvoEvalPass pass(*apart, 0.3f, 0.2f, types);
    EXPECT_EQ(pass.install(apart.get()), -1);  // not run yet
    ASSERT_EQ(pass.run(), 1);
    // Running the pass leaves the context's shown results as they were.
    EXPECT_EQ(report_text(apart.get(), "seq"), shown);
    EXPECT_EQ(pass.install(in_place.get()), -1);     // another context
    // Installing puts in the results with the pass's settings: types, thresholds, report and every
    // frame's matrix match in_place.
    ASSERT_EQ(pass.install(apart.get()), 1);
    EXPECT_EQ(apart->types, types);
    EXPECT_EQ(apart->coverage_threshold, 0.3f);
    EXPECT_EQ(report_text(apart.get(), "seq"), report_text(in_place.get(), "seq"));
    ASSERT_EQ(apart->frame_count(), in_place->frame_count());
    for (uint32_t t = 0; t < apart->frame_count(); ++t) {
      const orvoFrameEval& frame = apart->frames[t];
      // Each installed frame record points to the context it was installed into.
      EXPECT_EQ(frame.eval, apart.get());
      EXPECT_EQ(frame.fmeasure.entries, in_place->frames[t].fmeasure.entries);
      // The selections point into the context's own sets.
      for (const _orvoEvent* event : frame.gt.events) {
        EXPECT_TRUE(event >= apart->gt.events.data() && event < apart->gt.events.data() + apart->gt.events.size());
      }
    }
    EXPECT_EQ(pass.install(apart.get()), -1);  // once only

    const std::string before = report_text(apart.get(), "seq");
    orvoEvalPass cancelled(*apart, 0.5f, 0.5f, {});
    std::atomic<bool> cancel{true};
    // With the cancel flag already set, run returns 0 and leaves nothing to install.
    EXPECT_EQ(cancelled.run(&cancel), 0);
    EXPECT_EQ(cancelled.install(apart.get()), -1);
    EXPECT_EQ(report_text(apart.get(), "seq"), before);
  }
  // Nothing to evaluate.
  EvalPtr empty = make_eval();
  orvoEvalPass nothing(*empty, 0.5f, 0.5f, {});
  // An empty context gives -1 from run, and install then has nothing to put in.
  EXPECT_EQ(nothing.run(), -1);
  EXPECT_EQ(nothing.install(empty.get()), -1);
}
