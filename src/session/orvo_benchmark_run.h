// A benchmark evaluated whole, as the batch command and the window run it:
// the sequences and trackers of the layout, each sequence's Ground Truth read
// once, then every tracker on every sequence in parallel, with progress,
// cancelling and an error per item. Qt-free.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datasets/orvo_benchmark_layout.h"
#include "datasets/orvo_metrics_files.h"
#include "session/orvo_standard_analysis.h"

// What a run evaluates. Item k is tracker k / sequences.size() on sequence
// k % sequences.size().
struct orvoBenchmarkPlan {
  orvoBenchmarkLayout layout;
  std::vector<orvoBenchmarkSequence> sequences;
  std::vector<std::string> trackers;

  size_t items() const { return trackers.size() * sequences.size(); }
};

// Lists the layout's sequences and, unless `given_trackers` names them, the
// trackers of its trackers folder. The warnings of a list that was read go to
// *warnings (the trackers folder's as "trackers folder: ..."). False, with
// *why saying what is missing or wrong ("sequence list \"...\": cannot be
// opened", "no trackers to evaluate"), when there is nothing to evaluate.
bool orvo_benchmark_plan(const orvoBenchmarkLayout& layout, const std::vector<std::string>* given_trackers,
                         orvoBenchmarkPlan* plan, orvoWarnings* warnings, std::string* why);

// The batch command's defaults for a layout: HOTA, CLEAR, Identity and
// Count at IoU 0.5, the dataset's preprocessing for the benchmark
// (orvo_dataset_preprocessing).
orvoMetricsSettings orvo_benchmark_default_settings(const orvoBenchmarkLayout& layout);

// The boxes of an analysed item, as the events' gt_row and tracker_row index them.
struct orvoAnalysedRows {
  const std::vector<orvoMotRow>* gt = nullptr;
  const std::vector<orvoMotRow>* tracker = nullptr;
};

struct orvoBenchmarkRunOptions {
  std::vector<std::string> classes;  // as orvo_dataset_parse_classes gives them
  orvoMetricsSettings settings;      // settings.threads is the run's own choice
  unsigned jobs = 0;                 // evaluations at once; 0: one per core
  // false: the first failure leaves the items not yet started unevaluated.
  bool keep_going = false;
  size_t first = 0, last = SIZE_MAX;  // the items evaluated: [first, last)
  // Called after each item of [first, last) that was evaluated or failed,
  // with the items so far and their total; from the worker threads, one call
  // at a time.
  std::function<void(size_t done, size_t total)> progress;
  // Once set, no further Ground Truth is read and no further item started.
  const std::atomic<bool>* cancel = nullptr;
  // When set, each MOTChallenge item is evaluated with its per-frame events
  // in the same pass (the same values), handed to this on its worker thread
  // and then dropped, so that only the items being evaluated hold events.
  // What it throws is the item's error. With analysed_rows, the boxes that
  // the events' rows index come too (the tracker's are then kept until
  // then); else both are null.
  std::function<void(size_t item, const orvoStandardAnalysis& analysis, const orvoAnalysedRows& rows)> analysed;
  bool analysed_rows = false;
};

struct orvoBenchmarkOutcome {
  std::vector<std::vector<orvoMetricsResult>> results;  // [item][class], when evaluated
  std::vector<std::string> errors;                      // [item]: why it failed; empty otherwise
  std::vector<char> evaluated;                          // [item]
  std::vector<std::string> truth_errors;                // [sequence]: why its GT could not be read
  // What the GT files, then each item's files, noticed, in sequence and item order.
  orvoWarnings warnings;
  bool cancelled = false;

  bool failed() const;
  // The first GT error, else the first item's error; empty when none failed.
  std::string first_error() const;
};

// Evaluates the plan's items [first, last). Never throws for an item: what
// an item throws (out of memory among it) is its error.
void orvo_benchmark_run(const orvoBenchmarkPlan& plan, const orvoBenchmarkRunOptions& options,
                        orvoBenchmarkOutcome* outcome);
