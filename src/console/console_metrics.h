// The standard tracking metrics in orvo-console: their options, the sections
// after the full report, and the JSON and CSV files.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "console/console_options.h"
#include "datasets/orvo_metrics_files.h"

namespace CLI {
class App;
}

struct MetricsOptions {
  std::string metrics;  // comma-separated families; the command's default until given
  std::string iou = "0.5";
  std::string preprocessing;  // empty: the command's default
  std::string seqinfo;
  std::string json;
  std::string csv;
  std::string events;  // the per-frame box events as CSV
  std::string tracks;  // the track summaries as CSV
  std::string dataset = "mot";
  std::string classes;     // empty: the dataset's
  std::string seq_length;  // empty: seqinfo.ini's, or the frames the files name
  std::string html;        // folder of the HTML report
};

// What the options ask for.
struct MetricsChoice {
  bool seed = false;  // the system's own evaluation and report
  orvoMetricsSettings settings;
};

// --metrics, --iou and --preproc, shared with the batch command.
void add_metric_choice_options(CLI::App& app, MetricsOptions& options, const std::string& default_metrics,
                               const std::string& default_preproc);
// The options of the single evaluation: the above with default "seed", and
// --seqinfo, --json, --csv, --events, --tracks.
void add_metrics_options(CLI::App& app, MetricsOptions& options);

// Throws UsageError for a bad value; seed only where allow_seed.
MetricsChoice parse_metrics_choice(const MetricsOptions& options, bool allow_seed,
                                   orvoPreprocessing default_preproc);
const char* preprocessing_name(orvoPreprocessing preprocessing);

// Writes text to path, replacing it only once complete.
bool write_text_file(const std::string& path, const std::string& text, std::string* why);
// Streams a file through write, replacing path only once it is complete and
// write reported no error.
bool write_stream_file(const std::string& path, std::string* why, const std::function<bool(std::FILE*)>& write);

// The single evaluation: the full report when seed is chosen (unchanged from
// evaluate()), then a section per standard family, then the JSON and CSV.
int evaluate_with_metrics(const Options& options, const MetricsOptions& metrics);
