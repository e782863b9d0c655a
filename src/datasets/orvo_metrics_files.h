// The standard metrics from files: a sequence's Ground Truth and tracker
// output in the MOTChallenge format. Where a benchmark's files are is the
// layout's (datasets/orvo_benchmark_layout.h).
#pragma once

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

// A sequence's Ground Truth, read once for all trackers.
struct orvoMetricsGroundTruth {
  std::string path;
  std::vector<orvoMotRow> rows;
  int32_t length = 0;  // seqLength; 0: the frames either file names
};

// seqinfo may be empty (no seqinfo.ini). False with *why naming the file;
// what seqinfo.ini repeats goes to *warnings. threads as for orvo_mot_read.
bool orvo_metrics_load_ground_truth(const std::string& gt, const std::string& seqinfo,
                                    orvoMetricsGroundTruth* truth, std::string* why,
                                    orvoWarnings* warnings = nullptr, unsigned threads = 1);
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
