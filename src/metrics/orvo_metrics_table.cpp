/*
 * Turns metric results into the reference evaluator's text forms. Values are gathered family by
 * family in the registry's order and formatted as an integer or as the shortest real that reads
 * back exactly. They are then assembled into the detailed CSV: a header, rows sorted by sequence
 * name, and COMBINED last. The two-line summary instead looks up its headline fields by column
 * name among the combined values.
 */
#include "metrics/orvo_metrics_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Python's repr of a float: the shortest digits that read back exactly, in
// positional form unless the exponent is below -4 or above 15.
std::string real_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[64];
  // Scientific form without a precision yields the shortest round-tripping digits; the mantissa
  // and exponent are then re-laid out by hand.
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
  // Examples: 0.5 is "5e-01", so point 0 gives "0.5"; 127 is "1.27e+02", so point 3 equals count 3
  // and gives "127.0"; 1e-05 has point -4, which falls to the exponent form.
  const int point = exponent + 1;  // digits before the decimal point
  const int count = static_cast<int>(digits.size());
  // Point from -3 to 16 means an exponent from -4 to 15, the positional range.
  if (point > -4 && point <= 16) {
    if (point <= 0) return sign + "0." + std::string(-point, '0') + digits;
    if (point >= count) return sign + digits + std::string(point - count, '0') + ".0";
    return sign + digits.substr(0, point) + "." + digits.substr(point);
  }
  std::string mantissa = digits.substr(0, 1);
  if (count > 1) mantissa += "." + digits.substr(1);
  char exp[16];
  // The exponent is padded to at least two digits with an explicit sign: "e-05", "e+16".
  std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return sign + mantissa + exp;
}

std::string csv_field(const std::string& text) {
  // Only text holding a comma, quote, CR or LF is quoted, with inner quotes doubled: a"b becomes
  // "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void add_csv_row(std::string& out, const std::string& name, const std::vector<orvoMetricValue>& values) {
  // Only the name can need quoting; numbers never hold those characters.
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
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    if (result.families & family.bit) family.values(result, combined, &out);
  }
  return out;
}

std::string orvo_metrics_value_text(const orvoMetricValue& value) {
  if (value.whole) return std::to_string(static_cast<long long>(value.value));
  return real_text(value.value);
}

std::vector<std::pair<std::string, std::string>> orvo_metrics_summary(const orvoMetricsResult& result) {
  const std::vector<orvoMetricValue> values = orvo_metrics_values(result, true);
  std::vector<std::pair<std::string, std::string>> out;
  std::vector<const orvoMetricFamily*> order;
  // Two passes: families without late_summary come first, then the late ones, each group in
  // registry order.
  for (const bool late : {false, true}) {
    for (const orvoMetricFamily& family : orvo_metric_families()) {
      if ((result.families & family.bit) && family.late_summary == late) order.push_back(&family);
    }
  }
  for (const orvoMetricFamily* family : order) {
    for (const orvoSummaryField& f : family->summary) {
      const auto v = std::find_if(values.begin(), values.end(),
                                  [&](const orvoMetricValue& x) { return x.name == f.column; });
      // A summary field with no matching column is skipped silently.
      if (v == values.end()) continue;
      char text[64];
      if (f.percent) {
        // For example, 0.872923 prints as "87.292".
        std::snprintf(text, sizeof text, "%.5g", 100.0 * v->value);
      } else {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v->value));
      }
      out.emplace_back(f.name, text);
    }
  }
  return out;
}

std::string orvo_metrics_detailed_csv(std::span<const orvoMetricsRow> sequences,
                                      const orvoMetricsResult& combined) {
  std::vector<const orvoMetricsRow*> order;
  for (const orvoMetricsRow& row : sequences) order.push_back(&row);
  // The sort is stable, so sequences with equal names keep their input order.
  std::stable_sort(order.begin(), order.end(),
                   [](const orvoMetricsRow* a, const orvoMetricsRow* b) { return a->name < b->name; });

  // Header names come from the combined values; per-sequence rows differ only in which values
  // print as integers.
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
