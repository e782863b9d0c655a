#include "datasets/orvo_metrics_files.h"

#include <algorithm>
#include <filesystem>

#include "base/orvo_files.h"

namespace fs = std::filesystem;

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

std::string orvoMotLayout::seqmap_file() const {
  return seqmap.empty() ? (fs::path(gt_folder) / "seqmaps" / (split_folder() + ".txt")).string() : seqmap;
}

std::string orvoMotLayout::gt_file(const std::string& sequence) const {
  return (fs::path(gt_folder) / split_folder() / sequence / "gt" / "gt.txt").string();
}

std::string orvoMotLayout::seqinfo_file(const std::string& sequence) const {
  return (fs::path(gt_folder) / split_folder() / sequence / "seqinfo.ini").string();
}

std::string orvoMotLayout::tracker_folder(const std::string& tracker) const {
  return (fs::path(trackers_folder) / split_folder() / tracker).string();
}

std::string orvoMotLayout::tracker_file(const std::string& tracker, const std::string& sequence) const {
  return (fs::path(tracker_folder(tracker)) / "data" / (sequence + ".txt")).string();
}

bool orvoMotLayout::trackers(std::vector<std::string>* names, std::string* why) const {
  names->clear();
  const fs::path folder = fs::path(trackers_folder) / split_folder();
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // An entry whose kind cannot be told (a link that loops) is no tracker.
    std::error_code kind;
    if (it->is_directory(kind)) names->push_back(it->path().filename().string());
  }
  if (error) {
    if (why) *why = orvo_file_message(folder.string(), "cannot be listed: " + error.message());
    return false;
  }
  std::sort(names->begin(), names->end());
  return true;
}
