// The registry of metric families: for each family its name on the command
// line, its title, its fields in the reference evaluator's order and what
// they are, its summary, and the functions that compute, combine and list
// it. The console's sections, the batch tables and files, the JSON and CSV
// writers and the window read this list, so that a new family is added here
// (and in its own module) only.
#pragma once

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

struct orvoMetricField {
  const char* name;  // "MOTA"; a curve's columns are "HOTA___5" ... "HOTA___95", "HOTA___AUC"
  orvoFieldKind kind;
};

// A value of the summary, the reference's headline list.
struct orvoSummaryField {
  const char* name;    // as the summary names it: "HOTA"
  const char* column;  // the detailed column it shows: "HOTA___AUC"
  bool percent;        // a fraction shown in percent; else a count
  bool headline;       // a column of the batch command's printed tables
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
  std::span<const orvoMetricField> fields;     // the detailed CSV's order
  std::span<const orvoSummaryField> summary;   // the summary file's order
  // The reference's summary lists the values of its first families (HOTA,
  // CLEAR, Identity, Count) first, in a fixed order; a later family's follow.
  bool late_summary;
  // Computes the family on a sequence into its record of *result.
  void (*evaluate)(const orvoMetricsSequence& sequence, double iou_threshold, orvoMetricsResult* result);
  // Combines the family's records of sequences into *result.
  void (*combine)(std::span<const orvoMetricsResult> sequences, orvoMetricsResult* result);
  // Averages the family's records of classes into *result: counts summed,
  // each score the plain mean over the classes (orvo_metrics_classes.h).
  void (*average)(std::span<const orvoMetricsResult> classes, orvoMetricsResult* result);
  // Appends every value in the order of `fields`; combined: the result is a
  // combination of sequences, which decides, as in the reference, which
  // values are written as integers.
  void (*values)(const orvoMetricsResult& result, bool combined, std::vector<orvoMetricValue>* out);
};

// Every family, in the reference's column order.
std::span<const orvoMetricFamily> orvo_metric_families();
// The family of that command-line name, or null.
const orvoMetricFamily* orvo_metric_family(std::string_view name);
// The command-line names, comma-separated ("hota, clear, ...").
std::string orvo_metric_family_names();
