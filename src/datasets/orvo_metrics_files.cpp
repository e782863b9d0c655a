/*
 * Reads a sequence's Ground Truth once and evaluates tracker files against it, one at a time.
 * Tracker rows, whether full or compact, are moved into one template that prepares the sequence,
 * frees those rows, calls an optional hook and then computes the metric families. The caller that
 * owns the last tracker of a Ground Truth can have the truth's memory given back during
 * preparation and release it from the hook.
 */
#include "datasets/orvo_metrics_files.h"

// Full rows win whenever any are held; otherwise the compact boxes are used, even when they are
// empty.
orvoMetricsSource orvoMetricsGroundTruth::source() const {
  if (!rows.empty()) return {rows, path};
  return {boxes, path};
}

void orvoMetricsGroundTruth::release() {
  // Swapping with empty vectors gives the capacity back, which clear() would keep.
  std::vector<orvoMotRow>().swap(rows);
  std::vector<orvoMotCompactRow>().swap(boxes);
}

bool orvo_metrics_load_ground_truth(const std::string& gt, const std::string& seqinfo,
                                    orvoMetricsGroundTruth* truth, std::string* why, orvoWarnings* warnings,
                                    unsigned threads, bool full_rows) {
  // Reset before reading, so a failed read leaves no rows from an earlier load, and length stays 0
  // when there is no seqinfo.
  truth->path = gt;
  truth->length = 0;
  truth->release();
  if (!seqinfo.empty() && !orvo_mot_read_seqinfo(seqinfo, &truth->length, why, warnings)) return false;
  // Only one of the two forms is filled, which is what source() and size() rely on.
  return full_rows ? orvo_mot_read(gt, &truth->rows, why, threads)
                   : orvo_mot_read(gt, &truth->boxes, why, threads);
}

bool orvo_metrics_evaluate_tracker(const orvoMetricsGroundTruth& truth, const std::string& tracker,
                                   const orvoMetricsSettings& settings, orvoMetricsResult* result,
                                   std::string* why) {
  std::vector<orvoMotCompactRow> boxes;
  if (!orvo_mot_read(tracker, &boxes, why, settings.threads)) return false;
  return orvo_metrics_evaluate_tracker_boxes(truth, tracker, std::move(boxes), settings, result, why);
}

namespace {

// Prepares the sequence, frees the tracker's boxes and computes the families.
template <class Row>
bool evaluate(const orvoMetricsGroundTruth& truth, const std::string& tracker,
              std::vector<Row>&& tracker_rows, const orvoMetricsSettings& settings, orvoMetricsResult* result,
              std::string* why, const std::function<void()>& prepared, bool release_truth) {
  // The rows are moved into a local so that they are freed here on every return path.
  std::vector<Row> rows = std::move(tracker_rows);
  orvoMetricsSequence sequence;
  {
    // This scope ends the two sources, which refer to the rows, before the rows are freed below.
    orvoMetricsSource gt = truth.source();
    // With release_truth set, preparation may give the Ground Truth's memory back as it reads it.
    gt.release_read = release_truth;
    orvoMetricsSource side{rows, tracker};
    side.release_read = true;
    if (!orvo_metrics_prepare(gt, side, truth.length, settings.preprocessing, &sequence, why, nullptr,
                              settings.threads)) {
      return false;
    }
  }
  // The metrics read the sequence alone: the rows' memory goes back first.
  std::vector<Row>().swap(rows);
  if (prepared) prepared();
  *result = orvo_metrics_evaluate(sequence, settings.families, settings.iou, settings.threads);
  return true;
}

}  // namespace

bool orvo_metrics_evaluate_tracker_rows(const orvoMetricsGroundTruth& truth, const std::string& tracker,
                                        std::vector<orvoMotRow>&& rows, const orvoMetricsSettings& settings,
                                        orvoMetricsResult* result, std::string* why) {
  // The full-row path never releases the truth and calls no hook.
  return evaluate(truth, tracker, std::move(rows), settings, result, why, {}, false);
}

bool orvo_metrics_evaluate_tracker_boxes(const orvoMetricsGroundTruth& truth, const std::string& tracker,
                                         std::vector<orvoMotCompactRow>&& boxes,
                                         const orvoMetricsSettings& settings, orvoMetricsResult* result,
                                         std::string* why, const std::function<void()>& prepared,
                                         bool release_truth) {
  return evaluate(truth, tracker, std::move(boxes), settings, result, why, prepared, release_truth);
}
