// The matched sequence and the metric families on small hand-made sequences:
// preprocessing, errors, the rules of each family, and the number forms of
// the tables.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "metrics/box_rows.h"
#include "metrics/orvo_metrics.h"
#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_metrics_record.h"
#include "metrics/orvo_metrics_table.h"

namespace {

using box_rows::box;
using box_rows::join;
using box_rows::Rows;
using box_rows::track;

orvoMetricsSequence prepare(const Rows& gt, const Rows& tracker, orvoPreprocessing preprocessing,
                            int32_t length = 0) {
  orvoMetricsSequence sequence;
  std::string why;
  EXPECT_TRUE(
      orvo_metrics_prepare({gt, "gt.txt"}, {tracker, "tr.txt"}, length, preprocessing, &sequence, &why))
      << why;
  return sequence;
}

orvoMetricsResult evaluate(const Rows& gt, const Rows& tracker, int32_t length = 0) {
  return orvo_metrics_evaluate(prepare(gt, tracker, orvoPreprocessing::none, length), ORVO_METRICS_ALL);
}

}  // namespace

TEST(MetricsSequence, Preprocessing) {
  // GT: a pedestrian, a box of class C, another class, a zero-marked
  // pedestrian; a tracker box on each.
  auto gt_with = [](int32_t distractor_class) {
    return Rows{box(1, 1, 0), box(1, 2, 100, 1, distractor_class), box(1, 3, 200, 1, 3), box(1, 4, 300, 0)};
  };
  const Rows tracker{box(1, 11, 1), box(1, 12, 101), box(1, 13, 201), box(1, 14, 301)};
  struct Case {
    int32_t distractor_class;
    orvoPreprocessing preprocessing;
    int64_t gt_dets, dets;
  } cases[] = {
      {7, orvoPreprocessing::mot17, 1, 3},  // the box on the static person goes; GT of class 7 and 3 too
      {7, orvoPreprocessing::none, 3, 4},   // only the zero-marked GT box goes
      {6, orvoPreprocessing::mot17, 1, 4},  // class 6 is no distractor in MOT17
      {6, orvoPreprocessing::mot20, 1, 3},  // but in MOT20
      {12, orvoPreprocessing::mot17, 1, 3},
  };
  for (const Case& c : cases) {
    const orvoCountResult count =
        orvo_count_evaluate(prepare(gt_with(c.distractor_class), tracker, c.preprocessing));
    EXPECT_EQ(count.gt_dets, c.gt_dets) << c.distractor_class << " " << static_cast<int>(c.preprocessing);
    EXPECT_EQ(count.dets, c.dets) << c.distractor_class << " " << static_cast<int>(c.preprocessing);
  }
  // A tracker box overlapping a pedestrian (IoU 0.82) and a distractor
  // (IoU 0.67) is matched to the pedestrian by the optimal assignment and stays.
  const Rows gt{box(1, 1, 0), box(1, 2, 2, 1, 8)};
  EXPECT_EQ(orvo_count_evaluate(prepare(gt, {box(1, 9, 1)}, orvoPreprocessing::mot17)).dets, 1);
  // Dense IDs follow the file IDs that remain.
  const orvoMetricsSequence seq =
      prepare({box(1, 40, 0), box(1, 7, 50), box(2, 40, 0)}, {}, orvoPreprocessing::none);
  EXPECT_EQ(seq.gt_file_ids, (std::vector<int32_t>{7, 40}));
  EXPECT_EQ(std::vector<uint32_t>(seq.gt_ids.begin(), seq.gt_ids.end()), (std::vector<uint32_t>{1, 0, 1}));
}

TEST(MetricsSequence, ErrorsNameTheFile) {
  const struct {
    Rows gt, tracker;
    int32_t length;
    const char* why;
  } cases[] = {
      {{box(1, 1, 0), box(2, 5, 0), box(2, 5, 50)}, {}, 0, "\"gt.txt\": frame 2 has ID 5 more than once"},
      {{box(1, 1, 0)}, {box(3, 2, 0), box(3, 2, 9)}, 0, "\"tr.txt\": frame 3 has ID 2 more than once"},
      {{box(1, 1, 0)},
       {box(301, 2, 0)},
       300,
       "\"tr.txt\": frame 301 is outside the sequence's frames 1 to 300"},
      {{box(0, 1, 0)}, {}, 300, "\"gt.txt\": frame 0 is outside the sequence's frames 1 to 300"},
  };
  for (const auto& c : cases) {
    orvoMetricsSequence sequence;
    std::string why;
    EXPECT_FALSE(orvo_metrics_prepare({c.gt, "gt.txt"}, {c.tracker, "tr.txt"}, c.length,
                                      orvoPreprocessing::none, &sequence, &why));
    EXPECT_EQ(why, c.why);
    // The same messages from the compact boxes the readers give.
    why.clear();
    EXPECT_FALSE(orvo_metrics_prepare({orvo_mot_compact_rows(c.gt), "gt.txt"},
                                      {orvo_mot_compact_rows(c.tracker), "tr.txt"}, c.length,
                                      orvoPreprocessing::none, &sequence, &why));
    EXPECT_EQ(why, c.why);
  }
}

TEST(MetricsSequence, MemoryFollowsTheBoxesNotTheFrameCount) {
  // Two billion frames, four boxes: only the frames with boxes are held, the
  // others are counted.
  const Rows gt = join({track(1, 1, 2, 0), track(1, 1999999999, 1999999999, 0)});
  const Rows tracker = track(7, 1, 1, 0);
  const orvoMetricsSequence seq = prepare(gt, tracker, orvoPreprocessing::none, 2000000000);
  EXPECT_EQ(seq.frame_count(), 2000000000u);
  EXPECT_EQ(seq.box_frame_count(), 3u);
  const orvoMetricsResult r = orvo_metrics_evaluate(seq, ORVO_METRICS_ALL);
  EXPECT_EQ(r.clear.clr_frames, 2000000000);
  EXPECT_EQ(r.clear.clr_tp, 1);
  EXPECT_EQ(r.clear.clr_fn, 2);
  EXPECT_EQ(r.hota.hota_tp[0], 1.0);
}

TEST(MetricsSequence, AFrameMayHoldAMillionOverlappingPairs) {
  // 1,000 x 1,000 boxes in one place: every pair overlaps, a million pairs.
  Rows gt, tracker;
  for (int32_t k = 0; k < 1000; ++k) {
    gt.push_back(box(3, k, 0));
    tracker.push_back(box(3, k, 0));
  }
  orvoMetricsSequence seq = prepare(gt, tracker, orvoPreprocessing::none);
  EXPECT_EQ(seq.pairs.size(), kOrvoMetricsMaxFramePairs);
  // With equal IoUs everywhere, the matching is the reference's: box k to box k.
  EXPECT_EQ(orvo_clear_evaluate(seq, 0.5).clr_tp, 1000);
  // One box more is refused before the pairs take memory.
  gt.push_back(box(3, 1000, 0));
  std::string why;
  EXPECT_FALSE(
      orvo_metrics_prepare({gt, "gt.txt"}, {tracker, "-"}, 0, orvoPreprocessing::mot17, &seq, &why));
  EXPECT_EQ(why,
            "frame 3 of \"gt.txt\" and standard input: its 1001 Ground Truth and 1000 tracker boxes overlap "
            "in more than 1000000 pairs, the most that one frame may hold");
}

TEST(MetricsSequence, AFileWithoutBoxesIsRefused) {
  std::string why;
  EXPECT_TRUE(orvo_metrics_check_file_boxes("gt.txt", 1, &why));
  EXPECT_FALSE(orvo_metrics_check_file_boxes("gt.txt", 0, &why));
  EXPECT_EQ(why, "no boxes read from \"gt.txt\"");
  EXPECT_FALSE(orvo_metrics_check_file_boxes("-", 0, &why));
  EXPECT_EQ(why, "no boxes read from standard input");
}

TEST(MetricsSequence, IouOfRealBoxes) {
  const orvoMotRow a{1, 1, 0.5, 0.5, 10, 10, 1, 1, 1}, b{1, 2, 5.5, 0.5, 10, 10, 1, 1, 1};
  EXPECT_DOUBLE_EQ(orvo_metrics_iou(a, b), 50.0 / 150.0);
  EXPECT_EQ(orvo_metrics_iou(a, {1, 3, 10.5, 0.5, 10, 10, 1, 1, 1}), 0.0);  // touching
  EXPECT_EQ(orvo_metrics_iou(a, {1, 3, 0.5, 0.5, 0, 10, 1, 1, 1}), 0.0);    // no width
}

TEST(Clear, SwitchesFragmentsAndTrackedRatios) {
  // An ID switch with no gap: IDSW 1, Frag 0.
  orvoClearResult r = evaluate(track(1, 1, 10, 0), join({track(7, 1, 5, 0), track(8, 6, 10, 0)})).clear;
  EXPECT_EQ(r.clr_tp, 10);
  EXPECT_EQ(r.idsw, 1);
  EXPECT_EQ(r.frag, 0);
  EXPECT_DOUBLE_EQ(r.mota, 0.9);
  EXPECT_DOUBLE_EQ(r.motal, 1.0);  // log10(1) = 0
  // A gap of two frames (the tracker reports a box elsewhere): FN 2, Frag 1,
  // and 8 of 10 frames is not above 80 %: PT.
  r = evaluate(track(1, 1, 10, 0), join({track(7, 1, 3, 0), track(9, 4, 5, 500), track(7, 6, 10, 0)})).clear;
  EXPECT_EQ(r.clr_fn, 2);
  EXPECT_EQ(r.frag, 1);
  EXPECT_EQ(r.idsw, 0);
  EXPECT_EQ(r.mt + r.pt * 10 + r.ml * 100, 10);
  // As in the reference evaluator, frames in which the tracker reports
  // nothing at all do not interrupt a match.
  EXPECT_EQ(evaluate(track(1, 1, 10, 0), join({track(7, 1, 3, 0), track(7, 6, 10, 0)})).clear.frag, 0);
  // 2 of 10 frames is PT, 1 of 10 is ML.
  EXPECT_EQ(evaluate(track(1, 1, 10, 0), track(7, 1, 2, 0)).clear.pt, 1);
  EXPECT_EQ(evaluate(track(1, 1, 10, 0), track(7, 1, 1, 0)).clear.ml, 1);
}

TEST(Clear, MatchingPrefersThePreviousFramesPair) {
  // Frame 2: tracker 7 still overlaps (IoU 0.67), tracker 8 fits exactly;
  // the match of frame 1 continues, so there is no switch.
  const Rows gt = track(1, 1, 2, 0);
  const Rows tracker{box(1, 7, 0), box(2, 7, 2), box(2, 8, 0)};
  const orvoClearResult r = evaluate(gt, tracker).clear;
  EXPECT_EQ(r.idsw, 0);
  EXPECT_EQ(r.clr_fp, 1);
  EXPECT_NEAR(r.motp_sum, 1.0 + 80.0 / 120.0, 1e-12);
}

TEST(Clear, FramesAndBoxesWithoutGroundTruth) {
  const Rows gt = track(1, 1, 2, 0);
  const Rows tracker = track(7, 1, 3, 0);  // frame 3 has no GT: a false positive
  orvoClearResult r = evaluate(gt, tracker).clear;
  EXPECT_EQ(r.clr_fp, 1);
  EXPECT_EQ(r.clr_frames, 3);  // every frame either file names
  r = evaluate(gt, tracker, 10).clear;
  EXPECT_EQ(r.clr_frames, 10);  // 1 to seqLength
  EXPECT_DOUBLE_EQ(r.fp_per_frame, 0.1);
}

TEST(Clear, IouThreshold) {
  // IoU 0.67: a match at 0.5, none at 0.7.
  const Rows gt = track(1, 1, 1, 0), tracker = track(7, 1, 1, 2);
  const orvoMetricsSequence seq = prepare(gt, tracker, orvoPreprocessing::none);
  EXPECT_EQ(orvo_clear_evaluate(seq, 0.5).clr_tp, 1);
  EXPECT_EQ(orvo_clear_evaluate(seq, 0.7).clr_tp, 0);
  EXPECT_EQ(orvo_identity_evaluate(seq, 0.7).idtp, 0);
}

TEST(Identity, PairsTracksOverTheWholeSequence) {
  // Two objects; each tracker follows one for six frames, then the other.
  const Rows gt = join({track(1, 1, 10, 0), track(2, 1, 10, 100)});
  const Rows tracker =
      join({track(7, 1, 6, 0), track(7, 7, 10, 100), track(8, 1, 6, 100), track(8, 7, 10, 0)});
  const orvoIdentityResult r = evaluate(gt, tracker).identity;
  EXPECT_EQ(r.idtp, 12);
  EXPECT_EQ(r.idfn, 8);
  EXPECT_EQ(r.idfp, 8);
  EXPECT_DOUBLE_EQ(r.idf1, 0.6);
}

TEST(Identity, TwentyThousandIdsNeedNoDenseMatrix) {
  // 20,000 GT IDs and 20,000 tracker IDs: a dense pairing matrix would take
  // gigabytes; the pairs that overlap are 20,000.
  Rows gt, tracker;
  for (int32_t k = 1; k <= 20000; ++k) {
    gt.push_back(box(k, k, 0));
    tracker.push_back(box(k, 100000 - k, 0));
  }
  const orvoIdentityResult r = evaluate(gt, tracker).identity;
  EXPECT_EQ(r.idtp, 20000);
  EXPECT_EQ(r.idfn, 0);
}

TEST(Hota, PerfectAndEmptyTracking) {
  const Rows gt = join({track(1, 1, 5, 0), track(2, 3, 8, 100)});
  const orvoHotaResult perfect = evaluate(gt, join({track(5, 1, 5, 0), track(6, 3, 8, 100)})).hota;
  for (int a = 0; a < kHotaAlphas; ++a) {
    EXPECT_DOUBLE_EQ(perfect.hota[a], 1.0);
    EXPECT_DOUBLE_EQ(perfect.loca[a], 1.0);
    EXPECT_EQ(perfect.hota_tp[a], 11.0);
  }
  EXPECT_FALSE(perfect.shortcut);

  const orvoMetricsResult empty = evaluate(gt, {});
  EXPECT_TRUE(empty.hota.shortcut);
  EXPECT_EQ(empty.hota.hota_fn[0], 11.0);
  EXPECT_EQ(empty.hota.loca0, 1.0);
  EXPECT_EQ(empty.clear.ml, 2);
  EXPECT_EQ(empty.clear.mlr, 1.0);
  EXPECT_EQ(empty.clear.clr_frames, 0);  // as the reference evaluator returns it
  EXPECT_EQ(empty.identity.idfn, 11);
  // The reference writes the values it never computed as integers.
  for (const orvoMetricValue& v : orvo_metrics_values(empty, false)) {
    if (v.name == "HOTA(0)" || v.name == "MOTA" || v.name == "IDF1" || v.name == "Frag") {
      EXPECT_EQ(orvo_metrics_value_text(v), "0") << v.name;
    }
    if (v.name == "LocA(0)" || v.name == "MLR") {
      EXPECT_EQ(orvo_metrics_value_text(v), "1.0") << v.name;
    }
  }
}

TEST(Hota, AssociationLowersWithSwitches) {
  // Detection is perfect; one switch halfway halves the association.
  const Rows gt = track(1, 1, 10, 0);
  const orvoHotaResult r = evaluate(gt, join({track(7, 1, 5, 0), track(8, 6, 10, 0)})).hota;
  EXPECT_DOUBLE_EQ(r.deta[0], 1.0);
  EXPECT_DOUBLE_EQ(r.assa[0], 0.5);
  EXPECT_DOUBLE_EQ(r.hota[0], std::sqrt(0.5));
  EXPECT_DOUBLE_EQ(orvo_hota_alpha(0), 0.05);
  EXPECT_DOUBLE_EQ(orvo_hota_alpha(18), 0.05 + 18 * 0.05);
}

TEST(Vace, TemporalAndSpatialCorrespondence) {
  // GT 1 over frames 1-4; tracker 11 follows it in frames 1-2, tracker 12 in
  // 3-4; tracker 13 alone in frame 5. Each pair matches in 2 of the 4 frames
  // either is present: temporal IoU 0.5, one pair counts, STDA 0.5, ATA 0.5 /
  // ((3 + 1) / 2). Frames 1-4 match perfectly (1 each), frame 5 is non-empty
  // without GT: FDA 4, SFDA 4 / 5.
  const orvoMetricsResult r =
      evaluate(track(1, 1, 4, 0), join({track(11, 1, 2, 0), track(12, 3, 4, 0), track(13, 5, 5, 500)}));
  EXPECT_DOUBLE_EQ(r.vace.stda, 0.5);
  EXPECT_DOUBLE_EQ(r.vace.ata, 0.25);
  EXPECT_DOUBLE_EQ(r.vace.fda, 4.0);
  EXPECT_DOUBLE_EQ(r.vace.sfda, 0.8);
  EXPECT_EQ(r.vace.ids, 3);
  EXPECT_EQ(r.vace.gt_ids, 1);
  EXPECT_EQ(r.vace.non_empty_timesteps, 5);

  // A half-overlapping box (IoU 1/3) adds to FDA but not to STDA.
  const orvoMetricsResult shifted = evaluate(track(1, 1, 2, 0), track(11, 1, 2, 5));
  EXPECT_DOUBLE_EQ(shifted.vace.stda, 0.0);
  EXPECT_NEAR(shifted.vace.fda, 2.0 / 3.0, 1e-15);

  // Nothing on either side: the ratios stay 0, FDA an integer 0.
  const orvoMetricsResult empty = evaluate({}, {}, 3);
  EXPECT_EQ(empty.vace.ata, 0.0);
  EXPECT_EQ(empty.vace.sfda, 0.0);
  EXPECT_TRUE(empty.vace.fda_whole);
  const orvoMetricsResult combined = orvo_metrics_combine(std::vector<orvoMetricsResult>{r, empty});
  EXPECT_DOUBLE_EQ(combined.vace.sfda, 0.8);
  EXPECT_FALSE(combined.vace.fda_whole);
}

TEST(Combine, SumsCountsAndDerivesRatios) {
  const orvoMetricsResult a = evaluate(track(1, 1, 10, 0), join({track(7, 1, 5, 0), track(8, 6, 10, 0)}));
  const orvoMetricsResult b = evaluate(track(1, 1, 10, 0), {});
  const orvoMetricsResult both[] = {a, b};
  const orvoMetricsResult c = orvo_metrics_combine(both);
  EXPECT_EQ(c.clear.clr_tp, 10);
  EXPECT_EQ(c.clear.clr_fn, 10);
  EXPECT_DOUBLE_EQ(c.clear.mota, 9.0 / 20.0);
  EXPECT_EQ(c.identity.idtp + c.identity.idfn, 20);
  EXPECT_EQ(c.count.gt_ids, 2);
  EXPECT_EQ(c.hota.hota_tp[0], 10.0);
}

TEST(MetricsTable, NumbersAsTheReferenceWritesThem) {
  const std::pair<orvoMetricValue, const char*> cases[] = {
      {{"", 0.5, false}, "0.5"},
      {{"", 127.0, false}, "127.0"},
      {{"", 127.0, true}, "127"},
      {{"", 1e-05, false}, "1e-05"},
      {{"", 0.0001, false}, "0.0001"},
      {{"", 1e16, false}, "1e+16"},
      {{"", 1e15, false}, "1000000000000000.0"},
      {{"", 123456789012345678.0, false}, "1.2345678901234568e+17"},
      {{"", 0.1 + 0.2, false}, "0.30000000000000004"},
      {{"", -0.0, false}, "-0.0"},
      {{"", -2.5e-7, false}, "-2.5e-07"},
      {{"", std::numeric_limits<double>::quiet_NaN(), false}, "nan"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(orvo_metrics_value_text(value), text);

  orvoMetricsResult r;
  r.families = ORVO_METRICS_CLEAR | ORVO_METRICS_COUNT;
  r.clear.mota = 0.872918;
  r.clear.idsw = 8;
  r.count.dets = 13342;
  const auto summary = orvo_metrics_summary(r);
  ASSERT_EQ(summary.size(), 21u);
  EXPECT_EQ(summary[0], (std::pair<std::string, std::string>{"MOTA", "87.292"}));
  EXPECT_EQ(summary[11], (std::pair<std::string, std::string>{"IDSW", "8"}));
  EXPECT_EQ(summary[17], (std::pair<std::string, std::string>{"Dets", "13342"}));
  // A sequence name with a comma is quoted in the CSV.
  const orvoMetricsRow row{"a,b", r};
  const std::string csv = orvo_metrics_detailed_csv({&row, 1}, r);
  EXPECT_EQ(csv.rfind("seq,MOTA,MOTP,", 0), 0u);
  EXPECT_NE(csv.find("\r\n\"a,b\",0.872918,"), std::string::npos);
}

TEST(MetricsFamilies, TheRegistryDescribesWhatEachFamilyWrites) {
  // Every family once, by name and bit; every field's columns are the values
  // the family writes, in order; every summary value shows one of them.
  unsigned bits = 0;
  orvoMetricsResult all;
  all.families = ORVO_METRICS_ALL;
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    SCOPED_TRACE(family.name);
    EXPECT_EQ(orvo_metric_family(family.name), &family);
    EXPECT_EQ(bits & family.bit, 0u);
    bits |= family.bit;
    std::vector<std::string> columns;
    for (const orvoMetricField& field : family.fields) {
      const bool curve = field.kind == orvoFieldKind::real_curve || field.kind == orvoFieldKind::integer_curve;
      if (!curve) {
        columns.push_back(field.name);
        continue;
      }
      for (int a = 1; a <= kHotaAlphas; ++a) columns.push_back(std::string(field.name) + "___" + std::to_string(5 * a));
      columns.push_back(std::string(field.name) + "___AUC");
    }
    for (const bool combined : {false, true}) {
      std::vector<orvoMetricValue> values;
      family.values(all, combined, &values);
      std::vector<std::string> names;
      for (const orvoMetricValue& v : values) names.push_back(v.name);
      EXPECT_EQ(names, columns);
    }
    for (const orvoSummaryField& s : family.summary) {
      EXPECT_NE(std::find(columns.begin(), columns.end(), s.column), columns.end()) << s.column;
    }
  }
  EXPECT_EQ(bits, static_cast<unsigned>(ORVO_METRICS_ALL));
  EXPECT_EQ(orvo_metric_family("seed"), nullptr);
}

TEST(MetricsFamilies, EachFieldAndFlagOfATableIsItsOwnMemberOfItsFamilysRecord) {
  // With the tables' sizes checked against the records' member counts at
  // compile time, distinct members within the family's record mean that every
  // member is written, read and averaged.
  orvoMetricsResult r;
  const std::pair<unsigned, std::pair<const void*, size_t>> records[] = {
      {ORVO_METRICS_HOTA, {&r.hota, sizeof r.hota}},         {ORVO_METRICS_CLEAR, {&r.clear, sizeof r.clear}},
      {ORVO_METRICS_IDENTITY, {&r.identity, sizeof r.identity}}, {ORVO_METRICS_COUNT, {&r.count, sizeof r.count}},
      {ORVO_METRICS_VACE, {&r.vace, sizeof r.vace}},
  };
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    SCOPED_TRACE(family.name);
    const auto record = std::find_if(std::begin(records), std::end(records),
                                     [&](const auto& x) { return x.first == family.bit; });
    ASSERT_NE(record, std::end(records));
    const char* begin = static_cast<const char*>(record->second.first);
    std::set<const void*> members;
    auto inside = [&](const void* p) {
      const char* c = static_cast<const char*>(p);
      EXPECT_TRUE(c >= begin && c < begin + record->second.second);
      EXPECT_TRUE(members.insert(p).second) << "a member named twice";
    };
    for (const orvoMetricField& f : family.fields) {
      SCOPED_TRACE(f.name);
      switch (f.kind) {
        case orvoFieldKind::real:
          ASSERT_TRUE(f.real);
          inside(f.real(r));
          break;
        case orvoFieldKind::integer:
          ASSERT_TRUE(f.count);
          inside(f.count(r));
          break;
        case orvoFieldKind::real_curve:
        case orvoFieldKind::integer_curve:
          ASSERT_TRUE(f.curve);
          inside(f.curve(r));
          break;
      }
    }
    for (const orvoRecordFlag& flag : family.flags) inside(flag.at(r));
  }
}

TEST(MetricsFamilies, TheBenchmarkPanelsColumnsAreHeadlineValuesOfTheRegistry) {
  std::vector<std::string> names;
  for (const orvoSummaryField* f : orvo_metric_panel_fields()) {
    EXPECT_TRUE(f->headline) << f->name;
    EXPECT_EQ(f->panel, static_cast<int>(names.size())) << f->name;
    names.push_back(f->name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"HOTA", "DetA", "AssA", "MOTA", "IDF1", "IDSW"}));
}

TEST(MetricsRecord, SavedResultsCombineExactly) {
  // Two sequences, one without tracker boxes (the families' shortcuts), every
  // family: read back, every value and every combined value is the same bit
  // for bit, and so is each value's number form.
  const orvoMetricsResult a =
      evaluate(join({track(1, 1, 9, 0), track(2, 3, 7, 40)}), join({track(11, 1, 5, 1.5), track(12, 4, 9, 0.25)}));
  const orvoMetricsResult b = evaluate(track(1, 1, 4, 0), {}, 6);
  std::vector<orvoMetricsResult> read(2);
  std::string why;
  ASSERT_TRUE(orvo_metrics_record_read(orvo_metrics_record_text(a), &read[0], &why)) << why;
  ASSERT_TRUE(orvo_metrics_record_read(orvo_metrics_record_text(b), &read[1], &why)) << why;
  EXPECT_EQ(read[0].families, static_cast<unsigned>(ORVO_METRICS_ALL));
  auto same = [](const orvoMetricsResult& x, const orvoMetricsResult& y, bool combined) {
    const auto vx = orvo_metrics_values(x, combined), vy = orvo_metrics_values(y, combined);
    ASSERT_EQ(vx.size(), vy.size());
    for (size_t k = 0; k < vx.size(); ++k) {
      EXPECT_EQ(orvo_metrics_value_text(vx[k]), orvo_metrics_value_text(vy[k])) << vx[k].name;
    }
  };
  same(read[0], a, false);
  same(read[1], b, false);
  same(orvo_metrics_combine(read), orvo_metrics_combine(std::vector<orvoMetricsResult>{a, b}), true);

  // Only the families asked for; what is wrong is named.
  orvoMetricsResult some = a;
  some.families = ORVO_METRICS_CLEAR;
  ASSERT_TRUE(orvo_metrics_record_read(orvo_metrics_record_text(some), &read[0], &why)) << why;
  EXPECT_EQ(read[0].families, static_cast<unsigned>(ORVO_METRICS_CLEAR));
  const std::pair<const char*, const char*> broken[] = {
      {"[1]", "not a JSON object"},
      {"{\"clear\": {}}", "clear: \"MOTA\" is missing"},
      {"{\"bogus\": {}}", "\"bogus\" is none of"},
      {"{\"count\": {\"Dets\": 1.5, \"GT_Dets\": 1, \"IDs\": 1, \"GT_IDs\": 1}}", "\"Dets\" is not an integer"},
      {"{\"clear\"", "not a JSON record"},
      // Counts that would wrap or overflow a sum, values a result cannot hold.
      {"{\"count\": {\"Dets\": 18446744073709551615, \"GT_Dets\": 1, \"IDs\": 1, \"GT_IDs\": 1}}",
       "\"Dets\" is 18446744073709551615, more than 1099511627776"},
      {"{\"count\": {\"Dets\": 9223372036854775807, \"GT_Dets\": 1, \"IDs\": 1, \"GT_IDs\": 1}}",
       "\"Dets\" is 9223372036854775807, more than 1099511627776"},
      {"{\"count\": {\"Dets\": 1, \"GT_Dets\": -1, \"IDs\": 1, \"GT_IDs\": 1}}", "\"GT_Dets\" is negative"},
      {"{\"count\": {\"Dets\": 1, \"GT_Dets\": 1, \"IDs\": 1, \"GT_IDs\": 1, \"Extra\": 1}}",
       "count: \"Extra\" is no field of the family"},
      {"{\"identity\": {\"IDF1\": 1.5, \"IDR\": 1, \"IDP\": 1, \"IDTP\": 1, \"IDFN\": 0, \"IDFP\": 0, "
       "\"shortcut\": false}}",
       "\"IDF1\" is 1.5, not a fraction from 0 to 1"},
      {"{\"identity\": {\"IDF1\": 1e400, \"IDR\": 1, \"IDP\": 1, \"IDTP\": 1, \"IDFN\": 0, \"IDFP\": 0, "
       "\"shortcut\": false}}",
       "number overflow parsing '1e400'"},
  };
  for (const auto& [text, message] : broken) {
    EXPECT_FALSE(orvo_metrics_record_read(text, &read[0], &why)) << text;
    EXPECT_NE(why.find(message), std::string::npos) << why;
  }
}
