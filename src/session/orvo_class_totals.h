// The one rule by which every front end (the window, the console and its
// batch command, Python) turns a dataset's per-class results into the results
// of its classes and of its combined classes: each class's sequences are
// combined first, a single sequence too, as the reference does (HOTA's
// combination weights the association scores by their TP, which can move the
// last digits); then the dataset's combined classes are made of those.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "datasets/orvo_dataset.h"
#include "metrics/orvo_metrics.h"

struct orvoNamedResult {
  std::string name;
  orvoMetricsResult result;
};

struct orvoClassTotals {
  std::vector<orvoMetricsResult> classes;  // each class over its sequences, in the classes' order
  std::vector<orvoNamedResult> combined;   // the dataset's combined classes, in its order
};

// by_class[c]: class classes[c] on each sequence evaluated, in the sequences'
// order (the sums and means are taken in that order).
orvoClassTotals orvo_class_totals(orvoDataset dataset, std::span<const std::string> classes,
                                  std::span<const std::vector<orvoMetricsResult>> by_class);
// One sequence: results[c] is class classes[c] on it.
orvoClassTotals orvo_class_totals_of_sequence(orvoDataset dataset, std::span<const std::string> classes,
                                              std::span<const orvoMetricsResult> results);
