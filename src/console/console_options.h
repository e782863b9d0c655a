// The options of orvo-console and their parsing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "eval/orvo_events_eval_report.h"
#include "events/orvo_event_add.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// One input file and how it is added to its set. "-" is standard input.
struct SetSource {
  std::string path;
  int32_t type = 0;
  int32_t offset = 0;
  bool interpolate = false;
  orvoFileFormat format = orvoFileFormat::automatic;
};

struct Options {
  SetSource gt, e;
  std::string coverage = "0.33";
  std::string occlusion = "0.1";
  std::string types;                // empty: the Ground Truth's own types
  std::optional<std::string> name;  // not given: E_FILE; given empty: an empty name
  std::string report;               // empty or "-": standard output
  std::string brief;
  orvoReportMaps maps = orvoReportMaps::dense;
  // Interpolation's bounds (--max-gap, --max-boxes), for both files.
  int64_t max_gap = kOrvoMaxInterpolationGap;
  uint64_t max_boxes = kOrvoMaxInterpolatedBoxes;
};

// A bad option value found after CLI parsing; exit status 2.
struct UsageError {
  std::string message;
};

// The name the reports give the sequence: --name when given (even empty),
// else E_FILE.
inline const std::string& sequence_path(const Options& options) {
  return options.name ? *options.name : options.e.path;
}

// An integer option that takes only whole decimal numbers ("010" is ten, not
// eight; "0x10" is no number) and shows NUMBER in the help.
CLI::Option* as_decimal_number(CLI::Option* option);

// Registers every option of the evaluation on app, stored into options.
void add_evaluation_options(CLI::App& app, Options& options);
// Usage errors read "orvo-console: message" and show the way to the help.
std::string console_usage_message(std::string message);
// The help flag and usage errors of a command in the console's words.
void use_console_style(CLI::App& app);

// Numbers always take "." as the decimal point, whatever the locale.
double parse_number(const std::string& text, const char* option);
// A number that fits a 32-bit real.
float parse_threshold(const std::string& text, const char* option);
// The items of a comma-separated list, empty ones included ("a,,b" gives
// three, "" one): each option decides what an empty item means.
std::vector<std::string> split_comma_list(const std::string& text);
// A non-empty comma-separated list of decimal event types.
std::vector<int32_t> parse_types(const std::string& text);
// A whole decimal 32-bit integer: optional sign, digits, nothing else (no
// octal or hexadecimal prefix).
bool parse_decimal(const std::string& text, int32_t& value);
