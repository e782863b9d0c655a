// The standard metrics from files: a sequence's Ground Truth and tracker
// output in the MOTChallenge format, and the folder layout of a MOTChallenge
// benchmark as the reference evaluator reads it.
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

// GT_FOLDER/BENCH-SPLIT/<seq>/gt/gt.txt and seqinfo.ini, the sequence list
// GT_FOLDER/seqmaps/BENCH-SPLIT.txt, and
// TRACKERS_FOLDER/BENCH-SPLIT/<tracker>/data/<seq>.txt.
struct orvoMotLayout {
  std::string gt_folder;
  std::string trackers_folder;
  std::string benchmark = "MOT17";
  std::string split = "train";
  std::string seqmap;  // another sequence list than the benchmark's own

  std::string split_folder() const { return benchmark + "-" + split; }
  std::string seqmap_file() const;
  std::string gt_file(const std::string& sequence) const;
  std::string seqinfo_file(const std::string& sequence) const;
  std::string tracker_folder(const std::string& tracker) const;
  std::string tracker_file(const std::string& tracker, const std::string& sequence) const;
  // The trackers: every folder of TRACKERS_FOLDER/BENCH-SPLIT, in name order
  // (an entry whose kind cannot be told, a link that loops, left out).
  bool trackers(std::vector<std::string>* names, std::string* why) const;
};
