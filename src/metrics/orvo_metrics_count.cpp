#include "metrics/orvo_metrics_count.h"

orvoCountResult orvo_count_evaluate(const orvoMetricsSequence& sequence) {
  return {static_cast<int64_t>(sequence.tracker_dets()), static_cast<int64_t>(sequence.gt_dets()),
          sequence.tracker_id_count, sequence.gt_id_count};
}

orvoCountResult orvo_count_combine(std::span<const orvoCountResult> sequences) {
  orvoCountResult r;
  for (const orvoCountResult& s : sequences) {
    r.dets += s.dets;
    r.gt_dets += s.gt_dets;
    r.ids += s.ids;
    r.gt_ids += s.gt_ids;
  }
  return r;
}
