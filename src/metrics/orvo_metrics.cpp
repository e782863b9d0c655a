#include "metrics/orvo_metrics.h"

#include <vector>

#include "base/orvo_parallel.h"
#include "metrics/orvo_metrics_families.h"

orvoMetricsResult orvo_metrics_evaluate(const orvoMetricsSequence& sequence, unsigned families,
                                        double iou_threshold, unsigned threads) {
  orvoMetricsResult r;
  r.families = families & ORVO_METRICS_ALL;
  std::vector<const orvoMetricFamily*> chosen;
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    if (r.families & family.bit) chosen.push_back(&family);
  }
  // The first family (HOTA, when asked for) shares its frames among the
  // threads but has long passes of one thread; the others are such passes
  // throughout, so they run beside it. Each writes its own record.
  orvo_parallel_for(chosen.empty() ? 0 : 2, 1, chosen.size() > 1 ? threads : 1,
                    [&](size_t begin, size_t end, unsigned) {
                      for (size_t group = begin; group < end; ++group) {
                        const size_t first = group == 0 ? 0 : 1, last = group == 0 ? 1 : chosen.size();
                        for (size_t k = first; k < last; ++k)
                          chosen[k]->evaluate(sequence, iou_threshold, threads, &r);
                      }
                    });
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
