// One sequence shared among threads: the prepared sequence, its trace, every
// family's values and the events are those of one thread, bit for bit, and
// the first error in frame order is the one reported.
#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "metrics/orvo_metrics.h"
#include "metrics/orvo_metrics_events.h"
#include "metrics/orvo_metrics_events_csv.h"
#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_metrics_table.h"
#include "metrics/orvo_metrics_trace.h"

namespace {

using Rows = std::vector<orvoMotRow>;

// Enough frames for many runs of frames: objects that come and go, crowd
// together, and a tracker with noise, misses, new IDs, false boxes and
// frames it leaves empty; distractors and zero-marked GT.
void synthetic(Rows* gt, Rows* tracker) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<double> noise(0.0, 3.0);
  struct Object {
    int32_t id, tracker_id, object_class;
    double x, y;
  };
  std::vector<Object> objects;
  int32_t next_id = 1, next_tracker = 1000;
  for (int32_t frame = 1; frame <= 1500; ++frame) {
    if (objects.size() < 12 && unit(random) < 0.3) {
      const double kind = unit(random);
      objects.push_back({next_id++, next_tracker++, kind < 0.1 ? 7 : (kind < 0.15 ? 3 : 1),
                         300 * unit(random), 100 * unit(random)});
    }
    for (size_t k = 0; k < objects.size();) {
      Object& o = objects[k];
      if (unit(random) < 0.01) {
        objects.erase(objects.begin() + static_cast<ptrdiff_t>(k));
        continue;
      }
      o.x += 2 * unit(random) - 1;
      if (unit(random) < 0.01) o.tracker_id = next_tracker++;
      gt->push_back({frame, o.id, o.x, o.y, 40, 80, unit(random) < 0.03 ? 0.0 : 1.0, o.object_class, 1});
      if (frame % 97 != 0 && unit(random) < 0.9) {
        tracker->push_back({frame, o.tracker_id, o.x + noise(random), o.y + noise(random), 40 + noise(random),
                            80 + noise(random), unit(random), -1, -1});
      }
      ++k;
    }
    if (unit(random) < 0.2)
      tracker->push_back({frame, next_tracker++, 300 * unit(random), 0, 30, 60, 0.5, -1, -1});
  }
}

std::string events_csv(const orvoMetricsEvents& events) {
  std::ostringstream out;
  EXPECT_TRUE(orvo_metrics_write_box_events(out, events));
  EXPECT_TRUE(orvo_metrics_write_track_summaries(out, events));
  return out.str();
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The same frames, dense IDs and pairs, bit for bit (the file IDs aside).
void expect_same_sequence(const orvoMetricsSequence& a, const orvoMetricsSequence& b) {
  EXPECT_EQ(a.gt_start, b.gt_start);
  EXPECT_EQ(a.tracker_start, b.tracker_start);
  EXPECT_EQ(a.pair_start, b.pair_start);
  EXPECT_EQ(a.gt_ids, b.gt_ids);
  EXPECT_EQ(a.tracker_ids, b.tracker_ids);
  EXPECT_EQ(a.id_pairs, b.id_pairs);
  ASSERT_EQ(a.pairs.size(), b.pairs.size());
  for (size_t k = 0; k < b.pairs.size(); ++k) {
    const orvoMetricsPair &p = a.pairs[k], &q = b.pairs[k];
    ASSERT_TRUE(p.gt == q.gt && p.tracker == q.tracker && p.ids == q.ids && same_bits(p.similarity, q.similarity))
        << "pair " << k;
  }
}

}  // namespace

TEST(MetricsThreads, SameSequenceResultsAndEvents) {
  Rows gt, tracker;
  synthetic(&gt, &tracker);
  for (orvoPreprocessing preprocessing : {orvoPreprocessing::none, orvoPreprocessing::mot17}) {
    orvoMetricsSequence one;
    orvoMetricsTrace one_trace;
    std::string why;
    ASSERT_TRUE(
        orvo_metrics_prepare({gt, "gt"}, {tracker, "tr"}, 0, preprocessing, &one, &why, &one_trace, 1))
        << why;
    orvoMetricsEvents one_events;
    const orvoMetricsResult one_result =
        orvo_metrics_evaluate_with_events(one, one_trace, ORVO_METRICS_ALL, 0.5, &one_events, 1);
    for (unsigned threads : {2u, 3u, 0u}) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      orvoMetricsSequence many;
      orvoMetricsTrace many_trace;
      ASSERT_TRUE(orvo_metrics_prepare({gt, "gt"}, {tracker, "tr"}, 0, preprocessing, &many, &why,
                                       &many_trace, threads))
          << why;
      ASSERT_NO_FATAL_FAILURE(expect_same_sequence(many, one));
      EXPECT_EQ(many.gt_file_ids, one.gt_file_ids);
      EXPECT_EQ(many.tracker_file_ids, one.tracker_file_ids);
      EXPECT_EQ(many_trace.frames, one_trace.frames);
      EXPECT_EQ(many_trace.gt_rows, one_trace.gt_rows);
      EXPECT_EQ(many_trace.tracker_rows, one_trace.tracker_rows);
      EXPECT_EQ(many_trace.gt_removed.size(), one_trace.gt_removed.size());
      EXPECT_EQ(many_trace.tracker_removed.size(), one_trace.tracker_removed.size());

      orvoMetricsEvents many_events;
      const orvoMetricsResult with_events =
          orvo_metrics_evaluate_with_events(many, many_trace, ORVO_METRICS_ALL, 0.5, &many_events, threads);
      EXPECT_EQ(events_csv(many_events), events_csv(one_events));
      const orvoMetricsResult plain = orvo_metrics_evaluate(many, ORVO_METRICS_ALL, 0.5, threads);
      for (const orvoMetricsResult* result : {&with_events, &plain}) {
        for (const orvoMetricFamily& family : orvo_metric_families()) {
          std::vector<orvoMetricValue> expected, got;
          family.values(one_result, false, &expected);
          family.values(*result, false, &got);
          ASSERT_EQ(got.size(), expected.size());
          for (size_t v = 0; v < got.size(); ++v) {
            EXPECT_TRUE(same_bits(got[v].value, expected[v].value))
                << got[v].name << ": " << got[v].value << " against " << expected[v].value;
          }
        }
      }
    }
  }
}

TEST(MetricsThreads, FirstErrorInFrameOrder) {
  Rows gt, tracker;
  synthetic(&gt, &tracker);
  // The same ID twice in a late frame and in an earlier one, in either file.
  auto twice = [](Rows& rows, int32_t frame) {
    for (const orvoMotRow& row : rows) {
      if (row.frame == frame) {
        rows.push_back(row);
        return;
      }
    }
  };
  twice(gt, 1400);
  twice(tracker, 900);
  twice(gt, 300);
  for (unsigned threads : {1u, 4u}) {
    orvoMetricsSequence sequence;
    std::string why;
    EXPECT_FALSE(orvo_metrics_prepare({gt, "gt.txt"}, {tracker, "tr.txt"}, 0, orvoPreprocessing::mot17,
                                      &sequence, &why, nullptr, threads));
    EXPECT_NE(why.find("gt.txt"), std::string::npos) << why;
    EXPECT_NE(why.find("frame 300 has ID"), std::string::npos) << why;
  }
}

// Files whose frames or IDs are far apart are indexed by sorting, the usual
// dense ones by tables: spread out, the same boxes make the same sequence.
TEST(MetricsThreads, SparseFramesAndIdsMakeTheSameSequence) {
  Rows gt, tracker;
  synthetic(&gt, &tracker);
  orvoMetricsSequence dense;
  std::string why;
  ASSERT_TRUE(orvo_metrics_prepare({gt, "gt"}, {tracker, "tr"}, 0, orvoPreprocessing::mot17, &dense, &why,
                                   nullptr, 2))
      << why;
  for (int spread : {0, 1, 2}) {
    SCOPED_TRACE("spread " + std::to_string(spread));
    Rows sparse_gt = gt, sparse_tracker = tracker;
    for (Rows* side : {&sparse_gt, &sparse_tracker}) {
      for (orvoMotRow& row : *side) {
        if (spread != 1) row.id *= 100003;  // IDs far apart
        if (spread != 0) row.frame *= 1000;  // frames far apart
      }
    }
    orvoMetricsSequence sparse;
    ASSERT_TRUE(orvo_metrics_prepare({sparse_gt, "gt"}, {sparse_tracker, "tr"}, 0, orvoPreprocessing::mot17,
                                     &sparse, &why, nullptr, 2))
        << why;
    ASSERT_NO_FATAL_FAILURE(expect_same_sequence(sparse, dense));
    ASSERT_EQ(sparse.gt_file_ids.size(), dense.gt_file_ids.size());
    EXPECT_EQ(sparse.gt_file_ids.back(), dense.gt_file_ids.back() * (spread != 1 ? 100003 : 1));
  }
}

// The compact boxes the readers give make the sequence, the trace and the
// events of the full rows they come from, on either side and any threads;
// a consider flag below 1 (0.5) counts as 0, as in the rows.
TEST(MetricsThreads, CompactBoxesMakeTheSequenceOfTheirRows) {
  Rows gt, tracker;
  synthetic(&gt, &tracker);
  for (size_t k = 0; k < gt.size(); k += 41) gt[k].confidence = 0.5;
  const std::vector<orvoMotCompactRow> gt_boxes = orvo_mot_compact_rows(gt),
                                       tracker_boxes = orvo_mot_compact_rows(tracker);
  for (orvoPreprocessing preprocessing : {orvoPreprocessing::none, orvoPreprocessing::mot17}) {
    orvoMetricsSequence full;
    orvoMetricsTrace full_trace;
    std::string why;
    ASSERT_TRUE(
        orvo_metrics_prepare({gt, "gt"}, {tracker, "tr"}, 0, preprocessing, &full, &why, &full_trace, 1))
        << why;
    orvoMetricsEvents full_events;
    orvo_metrics_evaluate_with_events(full, full_trace, ORVO_METRICS_ALL, 0.5, &full_events, 1);
    for (unsigned threads : {1u, 2u}) {
      for (const bool compact_tracker : {true, false}) {
        SCOPED_TRACE("threads " + std::to_string(threads) +
                     (compact_tracker ? ", both compact" : ", GT compact"));
        orvoMetricsSequence compact;
        orvoMetricsTrace compact_trace;
        const orvoMetricsSource tracker_side =
            compact_tracker ? orvoMetricsSource{tracker_boxes, "tr"} : orvoMetricsSource{tracker, "tr"};
        ASSERT_TRUE(orvo_metrics_prepare({gt_boxes, "gt"}, tracker_side, 0, preprocessing, &compact, &why,
                                         &compact_trace, threads))
            << why;
        ASSERT_NO_FATAL_FAILURE(expect_same_sequence(compact, full));
        EXPECT_EQ(compact.gt_file_ids, full.gt_file_ids);
        EXPECT_EQ(compact_trace.gt_rows, full_trace.gt_rows);
        EXPECT_EQ(compact_trace.tracker_rows, full_trace.tracker_rows);
        orvoMetricsEvents compact_events;
        orvo_metrics_evaluate_with_events(compact, compact_trace, ORVO_METRICS_ALL, 0.5, &compact_events,
                                          threads);
        EXPECT_EQ(events_csv(compact_events), events_csv(full_events));
      }
    }
  }
}

// Rows whose memory prepare gives back as it reads them make the same
// sequence and trace, on any threads, full or compact; the pages read are
// given back when the file is in frame order, and a file in another order
// keeps what is still to read.
TEST(MetricsThreads, RowsGivenBackAsReadMakeTheSameSequence) {
  Rows gt, tracker;
  synthetic(&gt, &tracker);
  Rows shuffled = tracker;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  for (const bool in_order : {true, false}) {
    const Rows& tracker_rows = in_order ? tracker : shuffled;
    orvoMetricsSequence kept;
    orvoMetricsTrace kept_trace;
    std::string why;
    ASSERT_TRUE(orvo_metrics_prepare({gt, "gt"}, {tracker_rows, "tr"}, 0, orvoPreprocessing::mot17, &kept, &why,
                                     &kept_trace, 1))
        << why;
    for (unsigned threads : {1u, 2u}) {
      for (const bool compact : {false, true}) {
        SCOPED_TRACE("threads " + std::to_string(threads) + (compact ? ", compact" : ", full") +
                     (in_order ? "" : ", tracker shuffled"));
        Rows gt_copy = gt, tracker_copy = tracker_rows;
        std::vector<orvoMotCompactRow> gt_boxes = orvo_mot_compact_rows(gt),
                                       tracker_boxes = orvo_mot_compact_rows(tracker_rows);
        orvoMetricsSource gt_side = compact ? orvoMetricsSource{gt_boxes, "gt"} : orvoMetricsSource{gt_copy, "gt"};
        orvoMetricsSource tracker_side =
            compact ? orvoMetricsSource{tracker_boxes, "tr"} : orvoMetricsSource{tracker_copy, "tr"};
        gt_side.release_read = tracker_side.release_read = true;
        orvoMetricsSequence released;
        orvoMetricsTrace released_trace;
        ASSERT_TRUE(orvo_metrics_prepare(gt_side, tracker_side, 0, orvoPreprocessing::mot17, &released, &why,
                                         &released_trace, threads))
            << why;
        ASSERT_NO_FATAL_FAILURE(expect_same_sequence(released, kept));
        EXPECT_EQ(released_trace.gt_rows, kept_trace.gt_rows);
        EXPECT_EQ(released_trace.tracker_rows, kept_trace.tracker_rows);
        // Every file frame is 1 or more: a 0 is a row given back.
        const auto given_back = [](const orvoMetricsRows& rows) {
          size_t count = 0;
          for (size_t k = 0; k < rows.size(); ++k) count += rows.frame(k) == 0;
          return count;
        };
        EXPECT_GT(given_back(gt_side.rows), gt.size() / 2);
        if (in_order) {
          EXPECT_GT(given_back(tracker_side.rows), tracker.size() / 2);
        } else {
          EXPECT_EQ(given_back(tracker_side.rows), 0u);
        }
      }
    }
  }
}
