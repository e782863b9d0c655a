/*
 * Combines the results of several classes into one. Combining by detections is the same as
 * combining sequences. Otherwise, for each family that every class holds, average walks the
 * family's field table: real fields become the mean over the classes, integer fields and integer
 * curves are summed, real curves are summed and then divided by the class count, and each record
 * flag is set by its averaging rule. Means go through the pairwise summation helper, and curve
 * sums add the classes in the order given.
 */
#include "metrics/orvo_metrics_classes.h"

#include <vector>

#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_pairwise_sum.h"

namespace {

// The fields' accessors change a result; the classes are only read through them.
orvoMetricsResult& readable(const orvoMetricsResult& r) { return const_cast<orvoMetricsResult&>(r); }

// The mean of one value over the classes, summed as the reference's
// numerical library sums a list of numbers.
double mean(std::span<const orvoMetricsResult> classes, orvoRealAt at) {
  // There is one term per class, with index k, so the pairwise sum covers every index in [0,
  // classes.size()) in class order.
  std::vector<orvoSparseTerm> terms;
  terms.reserve(classes.size());
  for (size_t k = 0; k < classes.size(); ++k) terms.push_back({k, *at(readable(classes[k]))});
  return orvo_pairwise_sum(terms.data(), terms.data() + terms.size(), 0, classes.size()) /
         static_cast<double>(classes.size());
}

// A curve's sum over the classes: the reference adds the classes' rows of a
// table one after the other.
orvoHotaCurve sum_curve(std::span<const orvoMetricsResult> classes, orvoCurveAt at) {
  orvoHotaCurve total{};
  for (const orvoMetricsResult& c : classes) {
    const orvoHotaCurve& curve = *at(readable(c));
    for (int a = 0; a < kHotaAlphas; ++a) total[a] += curve[a];
  }
  return total;
}

}  // namespace

void orvoMetricFamily::average(std::span<const orvoMetricsResult> classes, orvoMetricsResult* result) const {
  // An empty list leaves the result untouched, which also keeps mean and the curve division from
  // dividing by zero.
  if (classes.empty()) return;
  for (const orvoMetricField& f : fields) {
    switch (f.kind) {
      case orvoFieldKind::real:
        *f.real(*result) = mean(classes, f.real);
        break;
      case orvoFieldKind::integer: {
        int64_t total = 0;
        for (const orvoMetricsResult& c : classes) total += *f.count(readable(c));
        *f.count(*result) = total;
        break;
      }
      case orvoFieldKind::real_curve: {
        orvoHotaCurve curve = sum_curve(classes, f.curve);
        for (double& v : curve) v /= static_cast<double>(classes.size());
        *f.curve(*result) = curve;
        break;
      }
      case orvoFieldKind::integer_curve:
        *f.curve(*result) = sum_curve(classes, f.curve);
        break;
    }
  }
  for (const orvoRecordFlag& flag : flags) {
    // unset always gives false and set always gives true. all gives true only when every class has
    // the flag, so averaged becomes true and shortcut stays true only if every class was a
    // shortcut.
    bool value = flag.average != orvoFlagAverage::unset;
    if (flag.average == orvoFlagAverage::all) {
      for (const orvoMetricsResult& c : classes) value = value && *flag.at(readable(c));
    }
    *flag.at(*result) = value;
  }
}

orvoMetricsResult orvo_metrics_combine_classes(std::span<const orvoMetricsResult> classes,
                                               orvoClassCombination how) {
  // By detections, classes combine exactly as sequences do.
  if (how == orvoClassCombination::detections) return orvo_metrics_combine(classes);
  orvoMetricsResult r;
  r.families = ORVO_METRICS_ALL;
  for (const orvoMetricsResult& c : classes) r.families &= c.families;
  // With no classes the loop leaves the mask at ALL, so it is cleared here and no family is
  // averaged.
  if (classes.empty()) r.families = 0;
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    if (r.families & family.bit) family.average(classes, &r);
  }
  return r;
}
