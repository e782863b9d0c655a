// What the binding's files share: a result as Python holds it, the settings
// of a call, and the dataset functions (KITTI, BDD100K, per-class results).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "datasets/orvo_metrics_files.h"
#include "metrics/orvo_metrics_events.h"
#include "session/orvo_session.h"

// A result of one sequence, or of sequences (or classes) combined.
struct Metrics {
  orvoMetricsResult result;
  bool combined = false;
  // The per-frame events and track summaries of the same pass, when asked
  // for; not part of the record (pickles and combinations drop them).
  std::shared_ptr<const orvoMetricsEvents> events;
};

struct Settings {
  orvoMetricsSettings settings;
  int32_t length = 0;
};

// The families, threshold and preprocessing of a call, checked; raises
// orvo.OrvoError naming the argument.
Settings settings_of(const std::vector<std::string>& metrics, double iou, const std::string& preproc,
                     std::optional<int64_t> seq_length);

// What a call's settings ask of the session, the sets named as messages call them.
orvoStandardRun run_of(const Settings& s, const std::string& gt_name, const std::string& tracker_name);

// Registers the dataset functions on the module.
void orvo_python_add_datasets(pybind11::module_& m);

// Registers the accumulator (orvo.Accumulator's compiled part) on the module.
void orvo_python_add_accumulator(pybind11::module_& m);
