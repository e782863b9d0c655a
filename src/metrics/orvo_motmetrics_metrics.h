// py-motmetrics' metrics of one event log (orvo_motmetrics_accumulator's
// events, or a table of the same columns), computed at once: the counts,
// MOTA and MOTP as it sums them, the identity measures of its global
// assignment, the track ratios and the alpha measures of its HOTA helpers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The columns the metrics read (frame ids, types as orvoMotEvent, ids, distances).
struct orvoMotEventView {
  std::span<const int64_t> frame;
  std::span<const uint8_t> type;
  std::span<const double> oid;
  std::span<const double> hid;
  std::span<const double> d;
};

struct orvoMotMetrics {
  int64_t num_frames = 0;
  int64_t num_matches = 0, num_switches = 0, num_transfer = 0, num_ascend = 0, num_migrate = 0;
  int64_t num_false_positives = 0, num_misses = 0, num_detections = 0;
  int64_t num_objects = 0, num_predictions = 0, num_gt_ids = 0, num_dt_ids = 0, num_unique_objects = 0;
  int64_t mostly_tracked = 0, partially_tracked = 0, mostly_lost = 0, num_fragmentations = 0;
  double motp = 0.0, mota = 0.0, precision = 0.0, recall = 0.0;
  double idfp = 0.0, idfn = 0.0, idtp = 0.0, idp = 0.0, idr = 0.0, idf1 = 0.0;
  double deta_alpha = 0.0, assa_alpha = 0.0, hota_alpha = 0.0;

  // Per object (ascending id): rows of MATCH, SWITCH or MISS, and the share tracked.
  std::vector<double> object_ids;
  std::vector<int64_t> object_frequencies;
  std::vector<double> track_ratios;
  // Per hypothesis (ascending id): rows of MATCH, SWITCH or FP.
  std::vector<double> hypothesis_ids;
  std::vector<int64_t> hypothesis_frequencies;
  // The global identity assignment: matched (object, hypothesis) and the
  // frames in which they were within the distance threshold.
  std::vector<double> id_objects, id_hypotheses;
  std::vector<int64_t> id_frames;
};

// Columns of equal length (the caller checks).
orvoMotMetrics orvo_mot_metrics(const orvoMotEventView& events);
