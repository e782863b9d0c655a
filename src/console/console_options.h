// The options of orvo-console and their parsing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eval/orvo_events_eval_report.h"

namespace CLI {
class App;
}

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// One input file and how it is added to its set.
struct SetSource {
  std::string path;
  int32_t type = 0;
  int32_t offset = 0;
  bool interpolate = false;
};

struct Options {
  SetSource gt, e;
  std::string coverage = "0.33";
  std::string occlusion = "0.1";
  std::string types;
  std::string name;
  std::string report;
  std::string brief;
  orvoReportMaps maps = orvoReportMaps::dense;
};

// A bad option value found after CLI parsing; exit status 2.
struct UsageError {
  std::string message;
};

// Registers every option of the evaluation on app, stored into options.
void add_evaluation_options(CLI::App& app, Options& options);

// Thresholds always take "." as the decimal point, whatever the locale.
double parse_number(const std::string& text, const char* option);
float parse_threshold(const std::string& text, const char* option);
std::vector<int32_t> parse_types(const std::string& text);
