// The tables and result files of a benchmark run, shared by the batch
// command, which evaluates, and combine, which reads what shards evaluated.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "console/console_metrics.h"
#include "datasets/orvo_dataset.h"

namespace CLI {
class App;
}

// How the tables and files of a run are made.
struct ReportOptions {
  orvoDataset dataset = orvoDataset::mot;
  std::string title;  // "MOT17-train", "KITTI training", "BDD100K"
  std::vector<std::string> classes;
  std::string output_folder;
  bool print_combined = false;
  bool plot = false;
};

// Every tracker on every sequence, k = tracker * sequences + sequence: its
// result per class, or why it failed.
struct Outcomes {
  std::vector<std::string> trackers, sequences;
  std::vector<std::vector<orvoMetricsResult>> results;
  std::vector<std::string> errors;           // empty: results[k] holds the result
  std::vector<std::string> tracker_folders;  // where each tracker's files go by default
};

// The result files of one class or combined class of a tracker; the plots
// only where they are drawn.
std::vector<std::string> class_file_names(const std::filesystem::path& folder, const std::string& name,
                                          bool plot);

// The tables and the result files of every tracker, as one batch run gives
// them; status is the run's so far.
int report(const Outcomes& outcomes, const MetricsChoice& choice, const ReportOptions& options, int status);

// --print-combined and --plot.
void add_report_options(CLI::App& app, bool& print_combined, bool& plot);
