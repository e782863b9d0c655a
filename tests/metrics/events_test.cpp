// The per-frame events and track summaries: a hand-made sequence with every
// kind of event, the CSV files, and the events adding up to the totals on
// every sequence of the reference benchmark.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datasets/orvo_benchmark_layout.h"
#include "metrics/box_rows.h"
#include "metrics/orvo_metrics_events.h"
#include "metrics/orvo_metrics_events_csv.h"

namespace {

using box_rows::box;
using box_rows::join;
using box_rows::Rows;
using box_rows::track;

// Holds the prepared sequence together with what the event-recording run produced from it, so the
// checks can compare the two.
struct Evaluated {
  orvoMetricsSequence sequence;
  orvoMetricsEvents events;
  orvoMetricsResult result;
};

// The trace filled by prepare is what lets evaluate_with_events tie events back to file rows. The
// EXPECT lets a failed prepare still produce a result for the caller's checks.
Evaluated run(const Rows& gt, const Rows& tracker, orvoPreprocessing preprocessing, int32_t length = 0) {
  Evaluated r;
  orvoMetricsTrace trace;
  std::string why;
  EXPECT_TRUE(orvo_metrics_prepare({gt, "gt.txt"}, {tracker, "tr.txt"}, length, preprocessing, &r.sequence,
                                   &why, &trace))
      << why;
  r.result = orvo_metrics_evaluate_with_events(r.sequence, trace, ORVO_METRICS_ALL, 0.5, &r.events);
  return r;
}

// The events against the totals of the same run and of the plain path: each
// count exactly, every box of both files in exactly one event, each track's
// share adding up.
void expect_consistent(const Evaluated& r, size_t gt_rows, size_t tracker_rows, const std::string& what) {
  SCOPED_TRACE(what);
  const orvoClearResult& clear = r.result.clear;
  // kinds counts events by the numeric value of their kind. fragments sums the per-event fragment
  // marks, which should equal Frag.
  int64_t kinds[6] = {}, fragments = 0;
  std::vector<int> gt_seen(gt_rows, 0), tracker_seen(tracker_rows, 0);
  for (const orvoBoxEvent& e : r.events.boxes) {
    ++kinds[static_cast<int>(e.kind)];
    fragments += e.fragment;
    // False positives and removed boxes have no GT row, and misses and ignored GT boxes have no
    // tracker row. Every other kind names one of each.
    if (e.kind != orvoBoxEventKind::false_positive && e.kind != orvoBoxEventKind::removed) {
      ASSERT_LT(e.gt_row, gt_rows);
      ++gt_seen[e.gt_row];
    }
    if (e.kind != orvoBoxEventKind::miss && e.kind != orvoBoxEventKind::ignored_gt) {
      ASSERT_LT(e.tracker_row, tracker_rows);
      ++tracker_seen[e.tracker_row];
    }
  }
  // A switch is still a true positive. In the hand-made sequence, 8 matches and 1 switch make TP
  // 9.
  EXPECT_EQ(kinds[int(orvoBoxEventKind::match)] + kinds[int(orvoBoxEventKind::id_switch)], clear.clr_tp);
  EXPECT_EQ(kinds[int(orvoBoxEventKind::id_switch)], clear.idsw);
  EXPECT_EQ(kinds[int(orvoBoxEventKind::miss)], clear.clr_fn);
  EXPECT_EQ(kinds[int(orvoBoxEventKind::false_positive)], clear.clr_fp);
  EXPECT_EQ(fragments, clear.frag);
  // Every row of both inputs must appear in exactly one event: no row counted twice and none left
  // out.
  EXPECT_EQ(std::count(gt_seen.begin(), gt_seen.end(), 1), static_cast<int64_t>(gt_rows));
  EXPECT_EQ(std::count(tracker_seen.begin(), tracker_seen.end(), 1), static_cast<int64_t>(tracker_rows));

  // Frame by frame, in the sequence's frames with boxes.
  ASSERT_EQ(r.events.frame_start.size(), r.sequence.box_frame_count() + 1u);
  // frame_start holds one offset per frame with boxes plus an end offset equal to the event count.
  // In the hand-made sequence it is {0, 4, 8, 12, 14, 15, 16} for 16 events over six frames.
  EXPECT_EQ(r.events.frame_start.back(), r.events.boxes.size());
  // Each slice must hold a single frame, and each slice's frame must be later than the last frame
  // of the slice before it.
  for (uint32_t t = 0; t < r.sequence.box_frame_count(); ++t) {
    for (uint64_t k = r.events.frame_start[t]; k < r.events.frame_start[t + 1]; ++k) {
      ASSERT_EQ(r.events.boxes[k].frame, r.events.boxes[r.events.frame_start[t]].frame);
      if (k > 0 && k == r.events.frame_start[t]) {
        ASSERT_GT(r.events.boxes[k].frame, r.events.boxes[k - 1].frame);
      }
    }
  }

  // One summary per dense ID on each side.
  ASSERT_EQ(r.events.gt_tracks.size(), r.sequence.gt_id_count);
  ASSERT_EQ(r.events.tracker_tracks.size(), r.sequence.tracker_id_count);
  int64_t frames = 0, matched = 0, switches = 0, frags = 0, partner_frames = 0, classes[3] = {};
  for (const orvoTrackSummary& t : r.events.gt_tracks) {
    frames += t.frames;
    matched += t.matched;
    switches += t.id_switches;
    frags += t.fragmentations;
    partner_frames += t.partner_frames;
    // track_class 0, 1 and 2 are counted against MT, PT and ML in that order.
    ++classes[static_cast<int>(t.track_class)];
    int64_t covered = 0;
    // A track's covers split its matched frames by tracker. GT 1's "12:4;11:2" gives 6, its
    // matched count.
    for (const orvoTrackCover& c : t.covers) covered += c.frames;
    EXPECT_EQ(covered, t.matched) << "GT " << t.id;
  }
  // Ignored and removed boxes are left out of the frames. Hand-made: GT frames 6 + 4 = 10, the 13
  // GT rows less 3 ignored.
  EXPECT_EQ(frames, static_cast<int64_t>(r.sequence.gt_dets()));
  EXPECT_EQ(matched, clear.clr_tp);
  EXPECT_EQ(switches, clear.idsw);
  EXPECT_EQ(frags, clear.frag);
  // Each identity pair's frames appear once on the GT side and once on the tracker side, so both
  // sums equal IDTP.
  EXPECT_EQ(partner_frames, r.result.identity.idtp);
  EXPECT_EQ(classes[0], clear.mt);
  EXPECT_EQ(classes[1], clear.pt);
  EXPECT_EQ(classes[2], clear.ml);
  frames = matched = partner_frames = 0;
  for (const orvoTrackSummary& t : r.events.tracker_tracks) {
    frames += t.frames;
    matched += t.matched;
    partner_frames += t.partner_frames;
  }
  EXPECT_EQ(frames, static_cast<int64_t>(r.sequence.tracker_dets()));
  EXPECT_EQ(matched, clear.clr_tp);
  EXPECT_EQ(partner_frames, r.result.identity.idtp);

  // Recording the events changes no total.
  const orvoMetricsResult plain = orvo_metrics_evaluate(r.sequence, ORVO_METRICS_ALL, 0.5);
  EXPECT_EQ(clear.clr_tp, plain.clear.clr_tp);
  EXPECT_EQ(clear.clr_fn, plain.clear.clr_fn);
  EXPECT_EQ(clear.clr_fp, plain.clear.clr_fp);
  EXPECT_EQ(clear.idsw, plain.clear.idsw);
  EXPECT_EQ(clear.frag, plain.clear.frag);
  // Packs MT, PT and ML into one number to compare all three in one check. For example, 1 MT, 1 PT
  // and 0 ML give 10100, which stays unambiguous while each count is below 100.
  EXPECT_EQ(clear.mt * 10000 + clear.pt * 100 + clear.ml,
            plain.clear.mt * 10000 + plain.clear.pt * 100 + plain.clear.ml);
  EXPECT_EQ(clear.motp_sum, plain.clear.motp_sum);
  EXPECT_EQ(r.result.identity.idtp, plain.identity.idtp);
  EXPECT_EQ(r.result.hota.hota, plain.hota.hota);
}

// Two pedestrians, a distractor and a zero-marked pedestrian over six frames.
// GT 1 goes from tracker 11 to 12 in frame 3 (IoU 90/110), GT 2 is missed in
// frame 3 and matched again in 4; tracker 31 covers the distractor in frame 1
// and nothing in frame 2, tracker 41 the zero-marked box.
const Rows kGt = join({track(1, 1, 6, 0),
                       track(2, 1, 4, 100),
                       {box(1, 5, 300, 1, 7), box(2, 5, 300, 1, 7)},
                       {box(3, 6, 400, 0)}});
// Tracker 12's box at left 1 in frame 3 overlaps GT 1 by 9 x 10 = 90 of a 110 union, IoU 0.818.
// Tracker 21 skips frame 3, so GT 2 is missed there. Tracker 31 sits at 700 in frame 2, away from
// every box.
const Rows kTracker = join({track(11, 1, 2, 0),
                            {box(3, 12, 1)},
                            track(12, 4, 6, 0),
                            {box(1, 21, 100), box(2, 21, 100), box(4, 21, 100)},
                            {box(1, 31, 300), box(2, 31, 700), box(3, 41, 400)}});

// The expected box events of the hand-made sequence. A field that does not apply to a kind is left
// empty, and only matches and switches carry a 0/1 fragment mark.
const char* const kBoxEvents =
    "frame,gt_id,tracker_id,event,iou,previous_tracker_id,reason,fragment\n"
    "1,1,11,MATCH,1,,,0\n"
    "1,2,21,MATCH,1,,,0\n"
    "1,5,,IGNORED_GT,,,distractor_class_7,\n"
    "1,5,31,REMOVED,1,,matched_distractor_class_7,\n"
    "2,1,11,MATCH,1,,,0\n"
    "2,2,21,MATCH,1,,,0\n"
    "2,5,,IGNORED_GT,,,distractor_class_7,\n"
    "2,,31,FP,,,,\n"
    "3,1,12,SWITCH,0.8181818181818182,11,,0\n"
    "3,2,,MISS,,,,\n"
    "3,6,,IGNORED_GT,,,zero_marked,\n"
    "3,,41,FP,,,,\n"
    "4,1,12,MATCH,1,,,0\n"
    "4,2,21,MATCH,1,,,1\n"
    "5,1,12,MATCH,1,,,0\n"
    "6,1,12,MATCH,1,,,0\n";

// frames counts kept boxes only. Tracker 31 has two rows but frames 1, and its other box, removed
// on the distractor, is counted in not_evaluated. The MT/PT/ML class, switches and fragmentations
// are given for GT tracks only.
const char* const kTracks =
    "side,id,frames,first_frame,last_frame,matched,not_evaluated,class,id_switches,fragmentations,"
    "matched_ids,identity_partner,identity_frames\n"
    "gt,1,6,1,6,6,0,MT,1,0,12:4;11:2,12,4\n"
    "gt,2,4,1,4,3,0,PT,0,1,21:3,21,3\n"
    "tracker,11,2,1,2,2,0,,,,1:2,,\n"
    "tracker,12,4,3,6,4,0,,,,1:4,1,4\n"
    "tracker,21,3,1,4,3,0,,,,2:3,2,3\n"
    "tracker,31,1,2,2,0,1,,,,,,\n"
    "tracker,41,1,3,3,0,0,,,,,,\n";

// The writers leave the file position at the end, so it is rewound before reading back in
// 4096-byte chunks.
std::string file_text(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
  return text;
}

}  // namespace

TEST(MetricsEvents, EveryKindOfEventOnAHandMadeSequence) {
  const Evaluated r = run(kGt, kTracker, orvoPreprocessing::mot17);
  // The nine true positives are the eight MATCH events and the one SWITCH. The single
  // fragmentation is GT 2 returning in frame 4.
  EXPECT_EQ(r.result.clear.clr_tp, 9);
  EXPECT_EQ(r.result.clear.idsw, 1);
  EXPECT_EQ(r.result.clear.frag, 1);
  expect_consistent(r, kGt.size(), kTracker.size(), "hand-made");

  std::ostringstream boxes, tracks;
  ASSERT_TRUE(orvo_metrics_write_box_events(boxes, r.events));
  ASSERT_TRUE(orvo_metrics_write_track_summaries(tracks, r.events));
  EXPECT_EQ(boxes.str(), kBoxEvents);
  EXPECT_EQ(tracks.str(), kTracks);

  // The rows point back at the boxes: the switch is GT row 2 and tracker row 2.
  const orvoBoxEvent& change = r.events.boxes[8];
  EXPECT_EQ(change.kind, orvoBoxEventKind::id_switch);
  EXPECT_EQ(change.gt_row, 2u);
  EXPECT_EQ(change.tracker_row, 2u);
  // Frames 1 to 3 hold four events each, and frames 4, 5 and 6 hold two, one and one.
  EXPECT_EQ(r.events.frame_start, (std::vector<uint64_t>{0, 4, 8, 12, 14, 15, 16}));
}

TEST(MetricsEvents, WritersToFilesAndBrokenStreams) {
  const Evaluated r = run(kGt, kTracker, orvoPreprocessing::mot17);
  for (bool tracks : {false, true}) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(tracks ? orvo_metrics_write_track_summaries(file, r.events)
                       : orvo_metrics_write_box_events(file, r.events));
    EXPECT_EQ(file_text(file), tracks ? kTracks : kBoxEvents);
    std::fclose(file);

    std::ostringstream broken;
    // badbit makes any write to the stream fail, and both writers must report that as false.
    broken.setstate(std::ios::badbit);
    EXPECT_FALSE(tracks ? orvo_metrics_write_track_summaries(broken, r.events)
                        : orvo_metrics_write_box_events(broken, r.events));
  }
  // Output beyond one buffer: 30,000 frames of a match and a false positive.
  const Evaluated big = run(track(1, 1, 30000, 0), join({track(7, 1, 30000, 0), track(8, 1, 30000, 500)}),
                            orvoPreprocessing::none);
  std::ostringstream text;
  ASSERT_TRUE(orvo_metrics_write_box_events(text, big.events));
  const std::string all = text.str();
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 60001);
  EXPECT_NE(all.find("\n30000,,8,FP,,,,\n"), std::string::npos);
}

TEST(MetricsEvents, SequencesWithoutMatching) {
  const struct {
    const char* what;
    Rows gt, tracker;
    int32_t length;
  } cases[] = {
      {"no tracker boxes", join({track(1, 1, 3, 0), {box(2, 2, 50, 0)}}), {}, 0},
      {"no GT boxes", {}, track(7, 1, 3, 0), 0},
      {"frames without any box", track(1, 2, 3, 0), track(7, 3, 3, 0), 6},
      // No tracker box at all in frame 2 leaves the match as it was: no fragmentation.
      {"a frame without tracker boxes", track(1, 1, 3, 0), join({{box(1, 7, 0)}, {box(3, 7, 0)}}), 0},
  };
  for (const auto& c : cases) {
    const Evaluated r = run(c.gt, c.tracker, orvoPreprocessing::mot17, c.length);
    expect_consistent(r, c.gt.size(), c.tracker.size(), c.what);
  }
}

// prepare is called here without a trace, so the default trace belongs to no prepared sequence and
// recording events with it must throw.
TEST(MetricsEvents, ATraceOfAnotherSequenceIsRefused) {
  orvoMetricsSequence sequence;
  orvoMetricsTrace trace;
  std::string why;
  ASSERT_TRUE(
      orvo_metrics_prepare({kGt, "gt"}, {kTracker, "tr"}, 0, orvoPreprocessing::none, &sequence, &why));
  orvoMetricsEvents events;
  EXPECT_THROW(orvo_metrics_evaluate_with_events(sequence, trace, ORVO_METRICS_ALL, 0.5, &events),
               std::invalid_argument);
}

TEST(MetricsEvents, AddUpToTheTotalsOnTheReferenceBenchmark) {
  orvoBenchmarkLayout layout = orvoBenchmarkLayout::defaults(orvoDataset::mot);
  layout.gt_folder = ORVO_METRICS_REFERENCE "/gt/mot_challenge";
  layout.trackers_folder = ORVO_METRICS_REFERENCE "/trackers/mot_challenge";
  std::vector<orvoBenchmarkSequence> sequences;
  std::vector<std::string> trackers;
  std::string why;
  ASSERT_TRUE(layout.sequences(&sequences, nullptr, &why)) << why;
  ASSERT_TRUE(layout.trackers(&trackers, nullptr, &why)) << why;
  // The reference benchmark gives 12 pairs of sequence and tracker.
  ASSERT_EQ(sequences.size() * trackers.size(), 12u);
  // Each pair is checked with MOT17 preprocessing and with none.
  for (const orvoPreprocessing preprocessing : {orvoPreprocessing::mot17, orvoPreprocessing::none}) {
    int64_t ignored = 0, removed = 0;
    for (const orvoBenchmarkSequence& sequence : sequences) {
      orvoBenchmarkTruth benchmark_truth;
      ASSERT_TRUE(orvo_benchmark_load_truth(layout, sequence, &benchmark_truth, nullptr, &why, 1, true))
          << why;
      const orvoMetricsGroundTruth& truth = benchmark_truth.mot;
      for (const std::string& tracker : trackers) {
        orvoBenchmarkTracker read;
        ASSERT_TRUE(orvo_benchmark_read_tracker(orvoDataset::mot, layout.tracker_file(tracker, sequence.name),
                                                &read, nullptr, &why, 1, true))
            << why;
        const Rows& rows = read.rows;
        const Evaluated r = run(truth.rows, rows, preprocessing, truth.length);
        expect_consistent(r, truth.rows.size(), rows.size(), sequence.name + " " + tracker);
        for (const orvoBoxEvent& e : r.events.boxes) {
          ignored += e.kind == orvoBoxEventKind::ignored_gt;
          removed += e.kind == orvoBoxEventKind::removed;
        }
      }
    }
    // The benchmark has boxes of each kind that preprocessing takes out.
    EXPECT_GT(ignored, 0);
    // Ignored GT boxes appear under both settings. Removed tracker boxes appear only when
    // preprocessing is on.
    EXPECT_EQ(removed > 0, preprocessing != orvoPreprocessing::none);
  }
}
