#include "metrics/orvo_metrics.h"

#include <vector>

orvoMetricsResult orvo_metrics_evaluate(const orvoMetricsSequence& sequence, unsigned families,
                                        double iou_threshold) {
  orvoMetricsResult r;
  r.families = families & ORVO_METRICS_ALL;
  if (r.families & ORVO_METRICS_HOTA) r.hota = orvo_hota_evaluate(sequence);
  if (r.families & ORVO_METRICS_CLEAR) r.clear = orvo_clear_evaluate(sequence, iou_threshold);
  if (r.families & ORVO_METRICS_IDENTITY) r.identity = orvo_identity_evaluate(sequence, iou_threshold);
  if (r.families & ORVO_METRICS_COUNT) r.count = orvo_count_evaluate(sequence);
  return r;
}

namespace {

template <class Result, class Member>
std::vector<Result> gather(std::span<const orvoMetricsResult> sequences, Member member) {
  std::vector<Result> parts;
  parts.reserve(sequences.size());
  for (const orvoMetricsResult& s : sequences) parts.push_back(s.*member);
  return parts;
}

}  // namespace

orvoMetricsResult orvo_metrics_combine(std::span<const orvoMetricsResult> sequences) {
  orvoMetricsResult r;
  r.families = ORVO_METRICS_ALL;
  for (const orvoMetricsResult& s : sequences) r.families &= s.families;
  if (sequences.empty()) r.families = 0;
  if (r.families & ORVO_METRICS_HOTA) {
    r.hota = orvo_hota_combine(gather<orvoHotaResult>(sequences, &orvoMetricsResult::hota));
  }
  if (r.families & ORVO_METRICS_CLEAR) {
    r.clear = orvo_clear_combine(gather<orvoClearResult>(sequences, &orvoMetricsResult::clear));
  }
  if (r.families & ORVO_METRICS_IDENTITY) {
    r.identity = orvo_identity_combine(gather<orvoIdentityResult>(sequences, &orvoMetricsResult::identity));
  }
  if (r.families & ORVO_METRICS_COUNT) {
    r.count = orvo_count_combine(gather<orvoCountResult>(sequences, &orvoMetricsResult::count));
  }
  return r;
}
