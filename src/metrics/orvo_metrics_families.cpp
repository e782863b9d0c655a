#include "metrics/orvo_metrics_families.h"

#include <vector>

#include "metrics/orvo_metrics_classes.h"

namespace {

using K = orvoFieldKind;

// HOTA ---------------------------------------------------------------------

struct Curve {
  const char* name;
  const orvoHotaCurve orvoHotaResult::*curve;
};
constexpr Curve kCurves[] = {
    {"HOTA", &orvoHotaResult::hota},       {"DetA", &orvoHotaResult::deta},
    {"AssA", &orvoHotaResult::assa},       {"DetRe", &orvoHotaResult::detre},
    {"DetPr", &orvoHotaResult::detpr},     {"AssRe", &orvoHotaResult::assre},
    {"AssPr", &orvoHotaResult::asspr},     {"LocA", &orvoHotaResult::loca},
    {"OWTA", &orvoHotaResult::owta},       {"HOTA_TP", &orvoHotaResult::hota_tp},
    {"HOTA_FN", &orvoHotaResult::hota_fn}, {"HOTA_FP", &orvoHotaResult::hota_fp},
};

constexpr orvoMetricField kHotaFields[] = {
    {"HOTA(0)", K::real},           {"LocA(0)", K::real},           {"HOTALocA(0)", K::real},
    {"HOTA", K::real_curve},        {"DetA", K::real_curve},        {"AssA", K::real_curve},
    {"DetRe", K::real_curve},       {"DetPr", K::real_curve},       {"AssRe", K::real_curve},
    {"AssPr", K::real_curve},       {"LocA", K::real_curve},        {"OWTA", K::real_curve},
    {"HOTA_TP", K::integer_curve},  {"HOTA_FN", K::integer_curve},  {"HOTA_FP", K::integer_curve},
};
constexpr orvoSummaryField kHotaSummary[] = {
    {"HOTA", "HOTA___AUC", true, true},   {"DetA", "DetA___AUC", true, true},
    {"AssA", "AssA___AUC", true, true},   {"DetRe", "DetRe___AUC", true, false},
    {"DetPr", "DetPr___AUC", true, false}, {"AssRe", "AssRe___AUC", true, false},
    {"AssPr", "AssPr___AUC", true, false}, {"LocA", "LocA___AUC", true, true},
    {"OWTA", "OWTA___AUC", true, false},  {"HOTA(0)", "HOTA(0)", true, false},
    {"LocA(0)", "LocA(0)", true, false},  {"HOTALocA(0)", "HOTALocA(0)", true, false},
};

void hota_values(const orvoMetricsResult& result, bool combined, std::vector<orvoMetricValue>* out) {
  const orvoHotaResult& r = result.hota;
  // The reference's early return for an empty side leaves these at integer 0.
  const bool zero = r.shortcut && !combined;
  out->push_back({"HOTA(0)", r.hota0, zero});
  out->push_back({"LocA(0)", r.loca0, false});
  out->push_back({"HOTALocA(0)", r.hotaloca0, zero});
  for (const Curve& c : kCurves) {
    const orvoHotaCurve& curve = r.*c.curve;
    for (int a = 0; a < kHotaAlphas; ++a) {
      out->push_back({std::string(c.name) + "___" + std::to_string(5 * (a + 1)), curve[a], false});
    }
    out->push_back({std::string(c.name) + "___AUC", orvo_hota_mean(curve), false});
  }
}

// CLEAR --------------------------------------------------------------------

constexpr orvoMetricField kClearFields[] = {
    {"MOTA", K::real},         {"MOTP", K::real},   {"MODA", K::real},   {"CLR_Re", K::real},
    {"CLR_Pr", K::real},       {"MTR", K::real},    {"PTR", K::real},    {"MLR", K::real},
    {"sMOTA", K::real},        {"CLR_F1", K::real}, {"FP_per_frame", K::real},
    {"MOTAL", K::real},        {"MOTP_sum", K::real},                    {"CLR_TP", K::integer},
    {"CLR_FN", K::integer},    {"CLR_FP", K::integer},                   {"IDSW", K::integer},
    {"MT", K::integer},        {"PT", K::integer},  {"ML", K::integer},  {"Frag", K::integer},
    {"CLR_Frames", K::integer},
};
constexpr orvoSummaryField kClearSummary[] = {
    {"MOTA", "MOTA", true, true},       {"MOTP", "MOTP", true, true},       {"MODA", "MODA", true, false},
    {"CLR_Re", "CLR_Re", true, false},  {"CLR_Pr", "CLR_Pr", true, false},  {"MTR", "MTR", true, false},
    {"PTR", "PTR", true, false},        {"MLR", "MLR", true, false},        {"CLR_TP", "CLR_TP", false, false},
    {"CLR_FN", "CLR_FN", false, false}, {"CLR_FP", "CLR_FP", false, false}, {"IDSW", "IDSW", false, true},
    {"MT", "MT", false, true},          {"PT", "PT", false, false},         {"ML", "ML", false, true},
    {"Frag", "Frag", false, true},      {"sMOTA", "sMOTA", true, false},
};

void clear_values(const orvoMetricsResult& result, bool combined, std::vector<orvoMetricValue>* out) {
  const orvoClearResult& r = result.clear;
  const bool zero = r.shortcut && !combined;
  const std::pair<const char*, double> ratios[] = {
      {"MOTA", r.mota},     {"MOTP", r.motp},     {"MODA", r.moda},
      {"CLR_Re", r.clr_re}, {"CLR_Pr", r.clr_pr}, {"MTR", r.mtr},
      {"PTR", r.ptr},       {"MLR", r.mlr},       {"sMOTA", r.smota},
      {"CLR_F1", r.clr_f1}, {"FP_per_frame", r.fp_per_frame}, {"MOTAL", r.motal},
  };
  for (const auto& [name, value] : ratios) out->push_back({name, value, zero && std::string(name) != "MLR"});
  // Sums of IoUs and the fragmentation count are reals once any frame was matched.
  out->push_back({"MOTP_sum", r.motp_sum, r.clr_tp == 0 && !r.averaged});
  const std::pair<const char*, int64_t> counts[] = {
      {"CLR_TP", r.clr_tp}, {"CLR_FN", r.clr_fn}, {"CLR_FP", r.clr_fp}, {"IDSW", r.idsw},
      {"MT", r.mt},         {"PT", r.pt},         {"ML", r.ml},
  };
  for (const auto& [name, value] : counts) out->push_back({name, static_cast<double>(value), true});
  out->push_back({"Frag", static_cast<double>(r.frag), r.shortcut});
  out->push_back({"CLR_Frames", static_cast<double>(r.clr_frames), true});
}

// Identity -----------------------------------------------------------------

constexpr orvoMetricField kIdentityFields[] = {
    {"IDF1", K::real},    {"IDR", K::real},     {"IDP", K::real},
    {"IDTP", K::integer}, {"IDFN", K::integer}, {"IDFP", K::integer},
};
constexpr orvoSummaryField kIdentitySummary[] = {
    {"IDF1", "IDF1", true, true},   {"IDR", "IDR", true, true},     {"IDP", "IDP", true, true},
    {"IDTP", "IDTP", false, false}, {"IDFN", "IDFN", false, false}, {"IDFP", "IDFP", false, false},
};

void identity_values(const orvoMetricsResult& result, bool combined, std::vector<orvoMetricValue>* out) {
  const orvoIdentityResult& r = result.identity;
  const bool zero = r.shortcut && !combined;
  out->push_back({"IDF1", r.idf1, zero});
  out->push_back({"IDR", r.idr, zero});
  out->push_back({"IDP", r.idp, zero});
  out->push_back({"IDTP", static_cast<double>(r.idtp), true});
  out->push_back({"IDFN", static_cast<double>(r.idfn), true});
  out->push_back({"IDFP", static_cast<double>(r.idfp), true});
}

// Count --------------------------------------------------------------------

constexpr orvoMetricField kCountFields[] = {
    {"Dets", K::integer}, {"GT_Dets", K::integer}, {"IDs", K::integer}, {"GT_IDs", K::integer}};
constexpr orvoSummaryField kCountSummary[] = {
    {"Dets", "Dets", false, true}, {"GT_Dets", "GT_Dets", false, true},
    {"IDs", "IDs", false, true},   {"GT_IDs", "GT_IDs", false, true},
};

void count_values(const orvoMetricsResult& result, bool, std::vector<orvoMetricValue>* out) {
  const orvoCountResult& r = result.count;
  out->push_back({"Dets", static_cast<double>(r.dets), true});
  out->push_back({"GT_Dets", static_cast<double>(r.gt_dets), true});
  out->push_back({"IDs", static_cast<double>(r.ids), true});
  out->push_back({"GT_IDs", static_cast<double>(r.gt_ids), true});
}

// VACE ---------------------------------------------------------------------

constexpr orvoMetricField kVaceFields[] = {
    {"STDA", K::real},     {"ATA", K::real},         {"FDA", K::real},
    {"SFDA", K::real},     {"VACE_IDs", K::integer}, {"VACE_GT_IDs", K::integer},
    {"num_non_empty_timesteps", K::integer},
};
constexpr orvoSummaryField kVaceSummary[] = {{"SFDA", "SFDA", true, true}, {"ATA", "ATA", true, true}};

void vace_values(const orvoMetricsResult& result, bool, std::vector<orvoMetricValue>* out) {
  const orvoVaceResult& r = result.vace;
  out->push_back({"STDA", r.stda, false});
  out->push_back({"ATA", r.ata, false});
  out->push_back({"FDA", r.fda, r.fda_whole});
  out->push_back({"SFDA", r.sfda, false});
  out->push_back({"VACE_IDs", static_cast<double>(r.ids), true});
  out->push_back({"VACE_GT_IDs", static_cast<double>(r.gt_ids), true});
  out->push_back({"num_non_empty_timesteps", static_cast<double>(r.non_empty_timesteps), true});
}

// ---------------------------------------------------------------------------

// The records of one family across sequences, for its combining function.
template <class Record>
std::vector<Record> gather(std::span<const orvoMetricsResult> sequences, Record orvoMetricsResult::*member) {
  std::vector<Record> parts;
  parts.reserve(sequences.size());
  for (const orvoMetricsResult& s : sequences) parts.push_back(s.*member);
  return parts;
}

const orvoMetricFamily kFamilies[] = {
    {ORVO_METRICS_HOTA, "hota", "HOTA", "HOTA", orvoFamilyThreshold::hota_alphas, kHotaFields, kHotaSummary,
     false,
     [](const orvoMetricsSequence& s, double, orvoMetricsResult* r) { r->hota = orvo_hota_evaluate(s); },
     [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
       r->hota = orvo_hota_combine(gather(s, &orvoMetricsResult::hota));
     },
     [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
       r->hota = orvo_hota_average_classes(gather(s, &orvoMetricsResult::hota));
     },
     hota_values},
    {ORVO_METRICS_CLEAR, "clear", "CLEAR MOT", "CLEAR", orvoFamilyThreshold::iou, kClearFields, kClearSummary,
     false,
     [](const orvoMetricsSequence& s, double iou, orvoMetricsResult* r) {
       r->clear = orvo_clear_evaluate(s, iou);
     },
     [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
       r->clear = orvo_clear_combine(gather(s, &orvoMetricsResult::clear));
     },
     [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
       r->clear = orvo_clear_average_classes(gather(s, &orvoMetricsResult::clear));
     },
     clear_values},
    {ORVO_METRICS_IDENTITY, "identity", "Identity", "Identity", orvoFamilyThreshold::iou, kIdentityFields,
     kIdentitySummary, false,
     [](const orvoMetricsSequence& s, double iou, orvoMetricsResult* r) {
       r->identity = orvo_identity_evaluate(s, iou);
     },
     [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
       r->identity = orvo_identity_combine(gather(s, &orvoMetricsResult::identity));
     },
     [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
       r->identity = orvo_identity_average_classes(gather(s, &orvoMetricsResult::identity));
     },
     identity_values},
    {ORVO_METRICS_VACE, "vace", "VACE", "VACE", orvoFamilyThreshold::iou, kVaceFields, kVaceSummary, true,
     [](const orvoMetricsSequence& s, double iou, orvoMetricsResult* r) {
       r->vace = orvo_vace_evaluate(s, iou);
     },
     [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
       r->vace = orvo_vace_combine(gather(s, &orvoMetricsResult::vace));
     },
     [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
       r->vace = orvo_vace_average_classes(gather(s, &orvoMetricsResult::vace));
     },
     vace_values},
    {ORVO_METRICS_COUNT, "count", "Count", "Count", orvoFamilyThreshold::none, kCountFields, kCountSummary,
     false,
     [](const orvoMetricsSequence& s, double, orvoMetricsResult* r) { r->count = orvo_count_evaluate(s); },
     [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
       r->count = orvo_count_combine(gather(s, &orvoMetricsResult::count));
     },
     [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
       r->count = orvo_count_average_classes(gather(s, &orvoMetricsResult::count));
     },
     count_values},
};

}  // namespace

std::span<const orvoMetricFamily> orvo_metric_families() { return kFamilies; }

const orvoMetricFamily* orvo_metric_family(std::string_view name) {
  for (const orvoMetricFamily& family : kFamilies) {
    if (name == family.name) return &family;
  }
  return nullptr;
}

std::string orvo_metric_family_names() {
  std::string names;
  for (const orvoMetricFamily& family : kFamilies) names += (names.empty() ? "" : ", ") + std::string(family.name);
  return names;
}
