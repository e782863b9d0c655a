// The standard metrics from files: a sequence's Ground Truth and tracker
// output in the MOTChallenge format. Where a benchmark's files are is the
// layout's (datasets/orvo_benchmark_layout.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "metrics/orvo_metrics.h"

struct orvoMetricsSettings {
  unsigned families = ORVO_METRICS_ALL;
  double iou = 0.5;  // the IoU a match needs in CLEAR, Identity and VACE
  orvoPreprocessing preprocessing = orvoPreprocessing::mot17;
  // Threads that one sequence's frames are shared among (0: one per core);
  // the results are the same however many.
  unsigned threads = 1;
};

// A sequence's Ground Truth, read once for all trackers: its boxes in the
// compact form the metrics read, or, when asked for, as full rows (for views
// that show every column); the other is empty.
struct orvoMetricsGroundTruth {
  std::string path;
  std::vector<orvoMotRow> rows;
  std::vector<orvoMotCompactRow> boxes;
  int32_t length = 0;  // seqLength; 0: the frames either file names

  // Its side of a sequence to prepare.
  orvoMetricsSource source() const;
  // The boxes, whichever form holds them.
  size_t size() const { return rows.empty() ? boxes.size() : rows.size(); }
  // Gives the memory back once the last tracker needing it is prepared.
  void release();
};

// seqinfo may be empty (no seqinfo.ini). False with *why naming the file;
// what seqinfo.ini repeats goes to *warnings. threads as for orvo_mot_read.
// full_rows: read the boxes as full rows (truth->rows) instead of
// truth->boxes.
bool orvo_metrics_load_ground_truth(const std::string& gt, const std::string& seqinfo,
                                    orvoMetricsGroundTruth* truth, std::string* why,
                                    orvoWarnings* warnings = nullptr, unsigned threads = 1,
                                    bool full_rows = false);
// Reads the tracker file, prepares the sequence and computes the families.
bool orvo_metrics_evaluate_tracker(const orvoMetricsGroundTruth& truth, const std::string& tracker,
                                   const orvoMetricsSettings& settings, orvoMetricsResult* result,
                                   std::string* why);
// The same for a tracker file already read into rows, which are taken and
// freed once the sequence is prepared (before the families, which need the
// memory).
bool orvo_metrics_evaluate_tracker_rows(const orvoMetricsGroundTruth& truth, const std::string& tracker,
                                        std::vector<orvoMotRow>&& rows, const orvoMetricsSettings& settings,
                                        orvoMetricsResult* result, std::string* why);
// The same for compact boxes. prepared, when given, is called once the
// sequence is prepared and before the families: the last tracker of a
// Ground Truth releases it there. release_truth: this is that last tracker,
// and the Ground Truth's memory is given back as it is read
// (orvoMetricsSource::release_read); it must be released, unread, after.
bool orvo_metrics_evaluate_tracker_boxes(const orvoMetricsGroundTruth& truth, const std::string& tracker,
                                         std::vector<orvoMotCompactRow>&& boxes,
                                         const orvoMetricsSettings& settings, orvoMetricsResult* result,
                                         std::string* why, const std::function<void()>& prepared = {},
                                         bool release_truth = false);
