#include "metrics/orvo_metrics_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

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

void add_hota(std::vector<orvoMetricValue>& out, const orvoHotaResult& r, bool combined) {
  // The reference's early return for an empty side leaves these at integer 0.
  const bool zero = r.shortcut && !combined;
  out.push_back({"HOTA(0)", r.hota0, zero});
  out.push_back({"LocA(0)", r.loca0, false});
  out.push_back({"HOTALocA(0)", r.hotaloca0, zero});
  for (const Curve& c : kCurves) {
    const orvoHotaCurve& curve = r.*c.curve;
    for (int a = 0; a < kHotaAlphas; ++a) {
      out.push_back({std::string(c.name) + "___" + std::to_string(5 * (a + 1)), curve[a], false});
    }
    out.push_back({std::string(c.name) + "___AUC", orvo_hota_mean(curve), false});
  }
}

void add_clear(std::vector<orvoMetricValue>& out, const orvoClearResult& r, bool combined) {
  const bool zero = r.shortcut && !combined;
  const std::pair<const char*, double> ratios[] = {
      {"MOTA", r.mota},
      {"MOTP", r.motp},
      {"MODA", r.moda},
      {"CLR_Re", r.clr_re},
      {"CLR_Pr", r.clr_pr},
      {"MTR", r.mtr},
      {"PTR", r.ptr},
      {"MLR", r.mlr},
      {"sMOTA", r.smota},
      {"CLR_F1", r.clr_f1},
      {"FP_per_frame", r.fp_per_frame},
      {"MOTAL", r.motal},
  };
  for (const auto& [name, value] : ratios) out.push_back({name, value, zero && std::string(name) != "MLR"});
  // Sums of IoUs and the fragmentation count are reals once any frame was matched.
  out.push_back({"MOTP_sum", r.motp_sum, r.clr_tp == 0});
  const std::pair<const char*, int64_t> counts[] = {
      {"CLR_TP", r.clr_tp}, {"CLR_FN", r.clr_fn}, {"CLR_FP", r.clr_fp}, {"IDSW", r.idsw},
      {"MT", r.mt},         {"PT", r.pt},         {"ML", r.ml},
  };
  for (const auto& [name, value] : counts) out.push_back({name, static_cast<double>(value), true});
  out.push_back({"Frag", static_cast<double>(r.frag), r.shortcut});
  out.push_back({"CLR_Frames", static_cast<double>(r.clr_frames), true});
}

void add_identity(std::vector<orvoMetricValue>& out, const orvoIdentityResult& r, bool combined) {
  const bool zero = r.shortcut && !combined;
  out.push_back({"IDF1", r.idf1, zero});
  out.push_back({"IDR", r.idr, zero});
  out.push_back({"IDP", r.idp, zero});
  out.push_back({"IDTP", static_cast<double>(r.idtp), true});
  out.push_back({"IDFN", static_cast<double>(r.idfn), true});
  out.push_back({"IDFP", static_cast<double>(r.idfp), true});
}

void add_count(std::vector<orvoMetricValue>& out, const orvoCountResult& r) {
  out.push_back({"Dets", static_cast<double>(r.dets), true});
  out.push_back({"GT_Dets", static_cast<double>(r.gt_dets), true});
  out.push_back({"IDs", static_cast<double>(r.ids), true});
  out.push_back({"GT_IDs", static_cast<double>(r.gt_ids), true});
}

// Python's repr of a float: the shortest digits that read back exactly, in
// positional form unless the exponent is below -4 or above 15.
std::string real_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string text(buffer, result.ptr);
  std::string sign;
  if (text[0] == '-') {
    sign = "-";
    text.erase(0, 1);
  }
  const size_t e = text.find('e');
  std::string digits = text.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int exponent = std::stoi(text.substr(e + 1));
  const int point = exponent + 1;  // digits before the decimal point
  const int count = static_cast<int>(digits.size());
  if (point > -4 && point <= 16) {
    if (point <= 0) return sign + "0." + std::string(-point, '0') + digits;
    if (point >= count) return sign + digits + std::string(point - count, '0') + ".0";
    return sign + digits.substr(0, point) + "." + digits.substr(point);
  }
  std::string mantissa = digits.substr(0, 1);
  if (count > 1) mantissa += "." + digits.substr(1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return sign + mantissa + exp;
}

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void add_csv_row(std::string& out, const std::string& name, const std::vector<orvoMetricValue>& values) {
  out += csv_field(name);
  for (const orvoMetricValue& v : values) {
    out += ',';
    out += orvo_metrics_value_text(v);
  }
  out += "\r\n";
}

}  // namespace

std::vector<orvoMetricValue> orvo_metrics_values(const orvoMetricsResult& result, bool combined) {
  std::vector<orvoMetricValue> out;
  if (result.families & ORVO_METRICS_HOTA) add_hota(out, result.hota, combined);
  if (result.families & ORVO_METRICS_CLEAR) add_clear(out, result.clear, combined);
  if (result.families & ORVO_METRICS_IDENTITY) add_identity(out, result.identity, combined);
  if (result.families & ORVO_METRICS_COUNT) add_count(out, result.count);
  return out;
}

std::string orvo_metrics_value_text(const orvoMetricValue& value) {
  if (value.whole) return std::to_string(static_cast<long long>(value.value));
  return real_text(value.value);
}

std::vector<std::pair<std::string, std::string>> orvo_metrics_summary(const orvoMetricsResult& result) {
  enum Kind { kPercent, kCount };
  struct Field {
    const char* name;
    const char* column;  // the detailed column it shows
    Kind kind;
  };
  static const Field kOrder[] = {
      {"HOTA", "HOTA___AUC", kPercent},
      {"DetA", "DetA___AUC", kPercent},
      {"AssA", "AssA___AUC", kPercent},
      {"DetRe", "DetRe___AUC", kPercent},
      {"DetPr", "DetPr___AUC", kPercent},
      {"AssRe", "AssRe___AUC", kPercent},
      {"AssPr", "AssPr___AUC", kPercent},
      {"LocA", "LocA___AUC", kPercent},
      {"OWTA", "OWTA___AUC", kPercent},
      {"HOTA(0)", "HOTA(0)", kPercent},
      {"LocA(0)", "LocA(0)", kPercent},
      {"HOTALocA(0)", "HOTALocA(0)", kPercent},
      {"MOTA", "MOTA", kPercent},
      {"MOTP", "MOTP", kPercent},
      {"MODA", "MODA", kPercent},
      {"CLR_Re", "CLR_Re", kPercent},
      {"CLR_Pr", "CLR_Pr", kPercent},
      {"MTR", "MTR", kPercent},
      {"PTR", "PTR", kPercent},
      {"MLR", "MLR", kPercent},
      {"CLR_TP", "CLR_TP", kCount},
      {"CLR_FN", "CLR_FN", kCount},
      {"CLR_FP", "CLR_FP", kCount},
      {"IDSW", "IDSW", kCount},
      {"MT", "MT", kCount},
      {"PT", "PT", kCount},
      {"ML", "ML", kCount},
      {"Frag", "Frag", kCount},
      {"sMOTA", "sMOTA", kPercent},
      {"IDF1", "IDF1", kPercent},
      {"IDR", "IDR", kPercent},
      {"IDP", "IDP", kPercent},
      {"IDTP", "IDTP", kCount},
      {"IDFN", "IDFN", kCount},
      {"IDFP", "IDFP", kCount},
      {"Dets", "Dets", kCount},
      {"GT_Dets", "GT_Dets", kCount},
      {"IDs", "IDs", kCount},
      {"GT_IDs", "GT_IDs", kCount},
  };
  const std::vector<orvoMetricValue> values = orvo_metrics_values(result, true);
  std::vector<std::pair<std::string, std::string>> out;
  for (const Field& f : kOrder) {
    const auto v = std::find_if(values.begin(), values.end(),
                                [&](const orvoMetricValue& x) { return x.name == f.column; });
    if (v == values.end()) continue;
    char text[64];
    if (f.kind == kPercent) {
      std::snprintf(text, sizeof text, "%.5g", 100.0 * v->value);
    } else {
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v->value));
    }
    out.emplace_back(f.name, text);
  }
  return out;
}

std::string orvo_metrics_detailed_csv(std::span<const orvoMetricsRow> sequences,
                                      const orvoMetricsResult& combined) {
  std::vector<const orvoMetricsRow*> order;
  for (const orvoMetricsRow& row : sequences) order.push_back(&row);
  std::stable_sort(order.begin(), order.end(),
                   [](const orvoMetricsRow* a, const orvoMetricsRow* b) { return a->name < b->name; });

  const std::vector<orvoMetricValue> combined_values = orvo_metrics_values(combined, true);
  std::string out = "seq";
  for (const orvoMetricValue& v : combined_values) {
    out += ',';
    out += csv_field(v.name);
  }
  out += "\r\n";
  for (const orvoMetricsRow* row : order)
    add_csv_row(out, row->name, orvo_metrics_values(row->result, false));
  add_csv_row(out, "COMBINED", combined_values);
  return out;
}

std::string orvo_metrics_summary_text(const orvoMetricsResult& combined) {
  std::string names, values;
  for (const auto& [name, text] : orvo_metrics_summary(combined)) {
    names += (names.empty() ? "" : " ") + name;
    values += (values.empty() ? "" : " ") + text;
  }
  return names + "\r\n" + values + "\r\n";
}
