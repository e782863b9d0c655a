#include "metrics/orvo_metrics.h"

#include "metrics/orvo_metrics_families.h"

orvoMetricsResult orvo_metrics_evaluate(const orvoMetricsSequence& sequence, unsigned families,
                                        double iou_threshold, unsigned threads) {
  orvoMetricsResult r;
  r.families = families & ORVO_METRICS_ALL;
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    if (r.families & family.bit) family.evaluate(sequence, iou_threshold, threads, &r);
  }
  return r;
}

orvoMetricsResult orvo_metrics_combine(std::span<const orvoMetricsResult> sequences) {
  orvoMetricsResult r;
  r.families = ORVO_METRICS_ALL;
  for (const orvoMetricsResult& s : sequences) r.families &= s.families;
  if (sequences.empty()) r.families = 0;
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    if (r.families & family.bit) family.combine(sequences, &r);
  }
  return r;
}
