#include "console/console_options.h"

#include <charconv>
#include <cmath>
#include <map>

#include <CLI/CLI.hpp>

// Thresholds always take "." as the decimal point, whatever the locale.
double parse_number(const std::string& text, const char* option) {
  double value = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    throw UsageError{std::string(option) + ": \"" + text + "\" is not a number"};
  }
  return value;
}

float parse_threshold(const std::string& text, const char* option) {
  return static_cast<float>(parse_number(text, option));
}

std::vector<int32_t> parse_types(const std::string& text) {
  std::vector<int32_t> types;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int32_t value = 0;
    auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (item.empty() || ec != std::errc() || end != item.data() + item.size()) {
      throw UsageError{"--types: \"" + text + "\" is not a comma-separated list of event types"};
    }
    types.push_back(value);
    if (comma == std::string::npos) return types;
    start = comma + 1;
  }
}

namespace {

void add_set_options(CLI::App& app, const std::string& prefix, const std::string& which, SetSource& source) {
  app.add_option("--" + prefix + "-type", source.type,
                 "event type given to the events of a " + which + " text file")
      ->default_val(0);
  app.add_option("--" + prefix + "-offset", source.offset,
                 "added to every object ID of the " + which + " file when above 0")
      ->default_val(0);
  app.add_flag("--" + prefix + "-interpolate", source.interpolate,
               "interpolate the " + which + " boxes to every frame");
}

}  // namespace

void add_evaluation_options(CLI::App& app, Options& options) {
  app.add_option("-c,--coverage", options.coverage, "coverage threshold")->default_val("0.33");
  app.add_option("-o,--occlusion", options.occlusion, "occlusion threshold")->default_val("0.1");
  app.add_option("-t,--types", options.types,
                 "comma-separated event types to evaluate (default: the Ground Truth's own types)");
  add_set_options(app, "gt", "Ground Truth", options.gt);
  add_set_options(app, "e", "Estimation", options.e);
  app.add_option("--name", options.name,
                 "sequence name for the reports, its last path component is printed (default: E_FILE)");
  app.add_option("-r,--report", options.report, "write the full report to FILE (default: standard output)");
  app.add_option("-b,--brief", options.brief,
                 "append the brief result line to FILE, with the header when FILE is new or empty");
  static const std::map<std::string, orvoReportMaps> kMaps = {
      {"dense", orvoReportMaps::dense}, {"sparse", orvoReportMaps::sparse}, {"none", orvoReportMaps::none}};
  app.add_option_function<std::string>(
         "--maps", [&options](const std::string& value) { options.maps = kMaps.at(value); },
         "identification map and mean F-measure table in the report: full tables (dense), one line per "
         "tracker and object that met (sparse) or none")
      ->check(CLI::Validator(
          [](const std::string& value) {
            return kMaps.count(value) ? std::string() : "\"" + value + "\" is not dense, sparse or none";
          },
          ""))
      ->type_name("dense|sparse|none")
      ->default_str("dense");
  app.add_option("GT_FILE", options.gt.path, "Ground Truth event file (.txt or .xml)")->required();
  app.add_option("E_FILE", options.e.path, "Estimation event file (.txt or .xml)")->required();
}
