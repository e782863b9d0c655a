#include "datasets/orvo_metrics_files.h"

bool orvo_metrics_load_ground_truth(const std::string& gt, const std::string& seqinfo,
                                    orvoMetricsGroundTruth* truth, std::string* why, orvoWarnings* warnings,
                                    unsigned threads) {
  truth->path = gt;
  truth->length = 0;
  if (!seqinfo.empty() && !orvo_mot_read_seqinfo(seqinfo, &truth->length, why, warnings)) return false;
  return orvo_mot_read(gt, &truth->rows, why, threads);
}

bool orvo_metrics_evaluate_tracker(const orvoMetricsGroundTruth& truth, const std::string& tracker,
                                   const orvoMetricsSettings& settings, orvoMetricsResult* result,
                                   std::string* why) {
  std::vector<orvoMotRow> rows;
  if (!orvo_mot_read(tracker, &rows, why, settings.threads)) return false;
  return orvo_metrics_evaluate_tracker_rows(truth, tracker, std::move(rows), settings, result, why);
}

bool orvo_metrics_evaluate_tracker_rows(const orvoMetricsGroundTruth& truth, const std::string& tracker,
                                        std::vector<orvoMotRow>&& tracker_rows,
                                        const orvoMetricsSettings& settings, orvoMetricsResult* result,
                                        std::string* why) {
  std::vector<orvoMotRow> rows = std::move(tracker_rows);
  orvoMetricsSequence sequence;
  if (!orvo_metrics_prepare({truth.rows, truth.path}, {rows, tracker}, truth.length, settings.preprocessing,
                            &sequence, why, nullptr, settings.threads)) {
    return false;
  }
  // The metrics read the sequence alone: the rows' memory goes back first.
  std::vector<orvoMotRow>().swap(rows);
  *result = orvo_metrics_evaluate(sequence, settings.families, settings.iou, settings.threads);
  return true;
}
