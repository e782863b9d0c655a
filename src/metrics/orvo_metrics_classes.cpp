#include "metrics/orvo_metrics_classes.h"

#include <vector>

#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_pairwise_sum.h"

namespace {

// The mean of one value over the classes, summed as the reference's
// numerical library sums a list of numbers.
template <class Record>
double mean(std::span<const Record> classes, double Record::*member) {
  std::vector<orvoSparseTerm> terms;
  terms.reserve(classes.size());
  for (size_t k = 0; k < classes.size(); ++k) terms.push_back({k, classes[k].*member});
  return orvo_pairwise_sum(terms.data(), terms.data() + terms.size(), 0, classes.size()) /
         static_cast<double>(classes.size());
}

template <class Record>
int64_t sum(std::span<const Record> classes, int64_t Record::*member) {
  int64_t total = 0;
  for (const Record& r : classes) total += r.*member;
  return total;
}

// A curve's mean over the classes: the reference averages the classes' rows
// of a table, adding them one after the other.
orvoHotaCurve mean_curve(std::span<const orvoHotaResult> classes, orvoHotaCurve orvoHotaResult::*member) {
  orvoHotaCurve total = classes.front().*member;
  for (size_t k = 1; k < classes.size(); ++k) {
    for (int a = 0; a < kHotaAlphas; ++a) total[a] += (classes[k].*member)[a];
  }
  for (double& v : total) v /= static_cast<double>(classes.size());
  return total;
}

}  // namespace

orvoHotaResult orvo_hota_average_classes(std::span<const orvoHotaResult> classes) {
  orvoHotaResult r;
  if (classes.empty()) return r;
  r.shortcut = true;
  for (const orvoHotaResult& c : classes) {
    for (int a = 0; a < kHotaAlphas; ++a) {
      r.hota_tp[a] += c.hota_tp[a];
      r.hota_fn[a] += c.hota_fn[a];
      r.hota_fp[a] += c.hota_fp[a];
    }
    r.shortcut = r.shortcut && c.shortcut;
  }
  for (auto member : {&orvoHotaResult::hota, &orvoHotaResult::deta, &orvoHotaResult::assa,
                      &orvoHotaResult::detre, &orvoHotaResult::detpr, &orvoHotaResult::assre,
                      &orvoHotaResult::asspr, &orvoHotaResult::loca, &orvoHotaResult::owta}) {
    r.*member = mean_curve(classes, member);
  }
  r.hota0 = mean(classes, &orvoHotaResult::hota0);
  r.loca0 = mean(classes, &orvoHotaResult::loca0);
  r.hotaloca0 = mean(classes, &orvoHotaResult::hotaloca0);
  return r;
}

orvoClearResult orvo_clear_average_classes(std::span<const orvoClearResult> classes) {
  orvoClearResult r;
  if (classes.empty()) return r;
  for (auto member : {&orvoClearResult::clr_tp, &orvoClearResult::clr_fn, &orvoClearResult::clr_fp,
                      &orvoClearResult::idsw, &orvoClearResult::mt, &orvoClearResult::pt,
                      &orvoClearResult::ml, &orvoClearResult::frag, &orvoClearResult::clr_frames}) {
    r.*member = sum(classes, member);
  }
  for (auto member :
       {&orvoClearResult::mota, &orvoClearResult::motp, &orvoClearResult::moda, &orvoClearResult::clr_re,
        &orvoClearResult::clr_pr, &orvoClearResult::mtr, &orvoClearResult::ptr, &orvoClearResult::mlr,
        &orvoClearResult::smota, &orvoClearResult::clr_f1, &orvoClearResult::fp_per_frame,
        &orvoClearResult::motal, &orvoClearResult::motp_sum}) {
    r.*member = mean(classes, member);
  }
  r.shortcut = true;
  for (const orvoClearResult& c : classes) r.shortcut = r.shortcut && c.shortcut;
  r.averaged = true;
  return r;
}

orvoIdentityResult orvo_identity_average_classes(std::span<const orvoIdentityResult> classes) {
  orvoIdentityResult r;
  if (classes.empty()) return r;
  r.idtp = sum(classes, &orvoIdentityResult::idtp);
  r.idfn = sum(classes, &orvoIdentityResult::idfn);
  r.idfp = sum(classes, &orvoIdentityResult::idfp);
  r.idf1 = mean(classes, &orvoIdentityResult::idf1);
  r.idr = mean(classes, &orvoIdentityResult::idr);
  r.idp = mean(classes, &orvoIdentityResult::idp);
  r.shortcut = true;
  for (const orvoIdentityResult& c : classes) r.shortcut = r.shortcut && c.shortcut;
  return r;
}

orvoCountResult orvo_count_average_classes(std::span<const orvoCountResult> classes) {
  orvoCountResult r;
  r.dets = sum(classes, &orvoCountResult::dets);
  r.gt_dets = sum(classes, &orvoCountResult::gt_dets);
  r.ids = sum(classes, &orvoCountResult::ids);
  r.gt_ids = sum(classes, &orvoCountResult::gt_ids);
  return r;
}

// The reference's own class average of VACE averages its counts too, over the
// classes with any ID, and its detection average cannot be written at all;
// here VACE combines as every other family does.
orvoVaceResult orvo_vace_average_classes(std::span<const orvoVaceResult> classes) {
  orvoVaceResult r;
  if (classes.empty()) return r;
  r.ids = sum(classes, &orvoVaceResult::ids);
  r.gt_ids = sum(classes, &orvoVaceResult::gt_ids);
  r.non_empty_timesteps = sum(classes, &orvoVaceResult::non_empty_timesteps);
  r.stda = mean(classes, &orvoVaceResult::stda);
  r.ata = mean(classes, &orvoVaceResult::ata);
  r.fda = mean(classes, &orvoVaceResult::fda);
  r.sfda = mean(classes, &orvoVaceResult::sfda);
  r.fda_whole = false;
  return r;
}

orvoMetricsResult orvo_metrics_combine_classes(std::span<const orvoMetricsResult> classes,
                                               orvoClassCombination how) {
  if (how == orvoClassCombination::detections) return orvo_metrics_combine(classes);
  orvoMetricsResult r;
  r.families = ORVO_METRICS_ALL;
  for (const orvoMetricsResult& c : classes) r.families &= c.families;
  if (classes.empty()) r.families = 0;
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    if (r.families & family.bit) family.average(classes, &r);
  }
  return r;
}
