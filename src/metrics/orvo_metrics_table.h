// The standard metrics as named values and as the files of the reference
// evaluator (TrackEval): the detailed CSV and the summary, with its column
// names, order and number forms, so that scripts written for its files read
// these.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "metrics/orvo_metrics.h"
#include "metrics/orvo_metrics_families.h"

// Every value of the families the result holds, in the column order of the
// reference's detailed CSV (the registry's order). combined: the
// result is a combination of sequences (the "COMBINED" row); it decides, as
// in the reference, which values are written as integers.
std::vector<orvoMetricValue> orvo_metrics_values(const orvoMetricsResult& result, bool combined);

// A value as the reference writes it: an integer, or the shortest real that
// reads back exactly ("0.5", "127.0", "1e-05").
std::string orvo_metrics_value_text(const orvoMetricValue& value);

// The headline values in the reference's summary order: fractions as
// percentages with five significant digits ("87.292"), counts as integers.
std::vector<std::pair<std::string, std::string>> orvo_metrics_summary(const orvoMetricsResult& result);

// A named sequence result, a row of the detailed CSV.
struct orvoMetricsRow {
  std::string name;
  orvoMetricsResult result;
};

// The detailed CSV: a header, one row per sequence in name order, then the
// COMBINED row; CR LF line ends as the reference writes them.
std::string orvo_metrics_detailed_csv(std::span<const orvoMetricsRow> sequences,
                                      const orvoMetricsResult& combined);
// The summary file: the names on one line, the values on the next.
std::string orvo_metrics_summary_text(const orvoMetricsResult& combined);
