// The registry of metric families: for each family its name on the command
// line, its title, its table of fields and the functions that compute and
// combine it. Each family declares its table in its own module (its values'
// column names, kinds, ranges, summary places and where the result keeps
// them); the detailed CSV's values, the JSON record, the class averages and
// the summary with its headline columns all derive from that table. The
// console's sections, the batch tables and files, the JSON and CSV writers,
// the window and Python read this list, so that a new family is its own
// module and one line of the registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "metrics/orvo_metrics.h"

enum class orvoFieldKind {
  real,           // a real (a fraction in 0..1 unless the summary says otherwise)
  integer,        // a count
  real_curve,     // one real per HOTA threshold, and their mean ("___AUC")
  integer_curve,  // one count per HOTA threshold, and their mean
};

// What a saved record's value may be when read back; NaN is always allowed,
// an infinite value never. Counts are always whole, non-negative and at most
// kOrvoRecordMaxCount (orvo_metrics_record.h).
enum class orvoFieldRange { any, fraction, at_most_one, non_negative };

// Where a family's field is kept in a result, typed by the field's kind.
using orvoRealAt = double* (*)(orvoMetricsResult&);
using orvoCountAt = int64_t* (*)(orvoMetricsResult&);
using orvoCurveAt = orvoHotaCurve* (*)(orvoMetricsResult&);
using orvoFlagAt = bool* (*)(orvoMetricsResult&);

// Where a field's value is shown besides the detailed CSV and the record.
struct orvoFieldShown {
  // Place in the family's summary (0 first), or -1; a curve's summary value
  // is its mean, a real's a percentage, a count's the count.
  int summary = -1;
  bool headline = false;  // a column of the batch command's printed tables
  int panel = -1;         // column among the values of the window's benchmark panel, or -1
};
constexpr orvoFieldShown orvo_in_summary(int place) { return {place, false, -1}; }
constexpr orvoFieldShown orvo_headline(int place, int panel = -1) { return {place, true, panel}; }

struct orvoMetricField {
  const char* name;  // "MOTA"; a curve's columns are "HOTA___5" ... "HOTA___95", "HOTA___AUC"
  orvoFieldKind kind;
  orvoFieldRange range;
  orvoFieldShown shown;
  // Whether a value of a single sequence (or of a combination) is written as
  // an integer, as the reference decides; null: counts are, reals are not.
  bool (*whole)(const orvoMetricsResult& result, bool combined);
  orvoRealAt real;    // kind real
  orvoCountAt count;  // kind integer
  orvoCurveAt curve;  // the curve kinds
};

// The fields of a table, one helper per kind so that the member's type must
// fit the kind: `at` is a family's accessor instantiated for the member.
using orvoWholeRule = bool (*)(const orvoMetricsResult&, bool);
constexpr orvoMetricField orvo_real_field(const char* name, orvoRealAt at, orvoFieldRange range,
                                          orvoFieldShown shown = {}, orvoWholeRule whole = nullptr) {
  return {name, orvoFieldKind::real, range, shown, whole, at, nullptr, nullptr};
}
constexpr orvoMetricField orvo_count_field(const char* name, orvoCountAt at, orvoFieldShown shown = {},
                                           orvoWholeRule whole = nullptr) {
  return {name, orvoFieldKind::integer, orvoFieldRange::non_negative, shown, whole, nullptr, at, nullptr};
}
constexpr orvoMetricField orvo_curve_field(const char* name, orvoCurveAt at, orvoFieldRange range,
                                           orvoFieldShown shown = {}) {
  return {name, orvoFieldKind::real_curve, range, shown, nullptr, nullptr, nullptr, at};
}
constexpr orvoMetricField orvo_count_curve_field(const char* name, orvoCurveAt at) {
  return {name, orvoFieldKind::integer_curve, orvoFieldRange::non_negative, {}, nullptr, nullptr, nullptr, at};
}

// How a flag of the record is taken over when classes are averaged.
enum class orvoFlagAverage {
  all,    // set when every class has it set
  set,    // always set
  unset,  // never set
};

// A state of a family's record that is no value of the tables (the
// reference's shortcuts and the number forms they imply): kept in the JSON
// record so that saved results combine as if they had stayed in memory.
struct orvoRecordFlag {
  const char* name;
  orvoFlagAt at;
  orvoFlagAverage average;
  bool optional;  // written only when set, read as unset when missing
};

// A value of the summary, the reference's headline list.
struct orvoSummaryField {
  const char* name;    // as the summary names it: "HOTA"
  const char* column;  // the detailed column it shows: "HOTA___AUC"
  bool percent;        // a fraction shown in percent; else a count
  bool headline;       // a column of the batch command's printed tables
  int panel;           // column among the values of the window's benchmark panel, or -1
};

// What a family's matching threshold is, for the headings that name it.
enum class orvoFamilyThreshold { none, iou, hota_alphas };

struct orvoMetricValue {
  std::string name;  // column name: "MOTA", "HOTA___50", "HOTA___AUC" ...
  double value;
  bool whole;  // written as an integer ("12"); otherwise as a real ("12.0")
};

struct orvoMetricFamily {
  unsigned bit;       // in orvoMetricsResult::families
  const char* name;   // on the command line: "hota"
  const char* title;  // in headings: "HOTA"
  const char* key;    // the reference's name in its result dictionaries: "CLEAR"
  orvoFamilyThreshold threshold;
  std::span<const orvoMetricField> fields;  // the detailed CSV's order
  std::span<const orvoRecordFlag> flags;
  // The reference's summary lists the values of its first families (HOTA,
  // CLEAR, Identity, Count) first, in a fixed order; a later family's follow.
  bool late_summary;
  // Computes the family on a sequence into its record of *result.
  void (*evaluate)(const orvoMetricsSequence& sequence, double iou_threshold, unsigned threads,
                   orvoMetricsResult* result);
  // Combines the family's records of sequences into *result.
  void (*combine)(std::span<const orvoMetricsResult> sequences, orvoMetricsResult* result);
  // The summary's values in its order, derived from the fields by the
  // registry (empty in a family's own descriptor).
  std::span<const orvoSummaryField> summary;

  // Appends every value in the order of `fields`; combined: the result is a
  // combination of sequences, which decides, as in the reference, which
  // values are written as integers.
  void values(const orvoMetricsResult& result, bool combined, std::vector<orvoMetricValue>* out) const;
  // Averages the family's records of classes into *result: counts summed,
  // each score the plain mean over the classes (orvo_metrics_classes.cpp).
  void average(std::span<const orvoMetricsResult> classes, orvoMetricsResult* result) const;
};

// Each family's own descriptor, in its module; the registry lists them.
orvoMetricFamily orvo_hota_family();
orvoMetricFamily orvo_clear_family();
orvoMetricFamily orvo_identity_family();
orvoMetricFamily orvo_vace_family();
orvoMetricFamily orvo_count_family();

// One family's records of several results, for its combining function.
template <class Record>
std::vector<Record> orvo_family_records(std::span<const orvoMetricsResult> results,
                                        Record orvoMetricsResult::*member) {
  std::vector<Record> records;
  records.reserve(results.size());
  for (const orvoMetricsResult& r : results) records.push_back(r.*member);
  return records;
}

// Every family, in the reference's column order.
std::span<const orvoMetricFamily> orvo_metric_families();
// The family of that command-line name, or null.
const orvoMetricFamily* orvo_metric_family(std::string_view name);
// The command-line names, comma-separated ("hota, clear, ...").
std::string orvo_metric_family_names();
// The summary values the window's benchmark panel shows, in its column order.
std::vector<const orvoSummaryField*> orvo_metric_panel_fields();

// The number of members of an aggregate such as a family's record: the most
// initialisers its braces take. The families' tables are checked against it,
// so that a member without a field is a compile error.
namespace orvo_detail {
struct any_initialiser {
  template <class T>
  constexpr operator T() const noexcept;  // never defined: only asked whether it converts
};
template <class T, class... A>
constexpr size_t aggregate_members() {
  if constexpr (requires { T{A{}..., any_initialiser{}}; }) {
    return aggregate_members<T, A..., any_initialiser>();
  } else {
    return sizeof...(A);
  }
}
}  // namespace orvo_detail
template <class T>
inline constexpr size_t kOrvoMemberCount = orvo_detail::aggregate_members<T>();
