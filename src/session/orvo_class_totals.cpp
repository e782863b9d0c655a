/*
 * Combines each class's per-sequence results into one result per class, then builds each of the
 * dataset's combined classes from those class totals. The single-sequence form wraps each class's
 * result in a one-element list, so it takes the same path.
 */
#include "session/orvo_class_totals.h"

#include <stdexcept>

#include "metrics/orvo_metrics_classes.h"

orvoClassTotals orvo_class_totals(orvoDataset dataset, std::span<const std::string> classes,
                                  std::span<const std::vector<orvoMetricsResult>> by_class) {
  // Lists and classes must pair one to one, because combined classes pick their members by class
  // index: 3 classes with 2 lists throws here.
  if (by_class.size() != classes.size()) {
    throw std::invalid_argument("class totals: " + std::to_string(by_class.size()) + " lists of results for " +
                                std::to_string(classes.size()) + " classes");
  }
  orvoClassTotals totals;
  for (const std::vector<orvoMetricsResult>& sequences : by_class)
    totals.classes.push_back(orvo_metrics_combine(sequences));
  for (const orvoCombinedClass& cc : orvo_dataset_combined_classes(dataset, classes)) {
    std::vector<orvoMetricsResult> members;
    // Member indices point into the class list, and totals.classes was filled above in that same
    // order.
    for (size_t m : cc.members) members.push_back(totals.classes[m]);
    totals.combined.push_back({cc.name, orvo_metrics_combine_classes(members, cc.how)});
  }
  return totals;
}

orvoClassTotals orvo_class_totals_of_sequence(orvoDataset dataset, std::span<const std::string> classes,
                                              std::span<const orvoMetricsResult> results) {
  std::vector<std::vector<orvoMetricsResult>> by_class;
  // Each result becomes its own one-sequence list, so a single sequence is still combined exactly
  // as several would be.
  for (const orvoMetricsResult& r : results) by_class.push_back({r});
  return orvo_class_totals(dataset, classes, by_class);
}
