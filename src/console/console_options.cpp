/*
 * Registers the console's evaluation options with CLI11 and parses their values. Integer options
 * pass through validators that both check the text and rewrite it to plain decimal digits before
 * CLI11 converts it. Thresholds and type lists stay as strings in Options, and parse_number,
 * parse_threshold and parse_types convert them after parsing by throwing UsageError.
 * add_evaluation_options builds the whole command line, calling add_set_options once for each
 * input set. console_usage_message and use_console_style put CLI11's failures into the console's
 * wording.
 */
#include "console/console_options.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include <CLI/CLI.hpp>

// std::from_chars reads only "." as the decimal point, whatever the locale, and accepts no leading
// '+' or white space. The whole text must be consumed, so "0.5x" and "" fail. "1e999" fails with
// result_out_of_range, and "inf" or "nan" parse but fail the isfinite test.
double parse_number(const std::string& text, const char* option) {
  double value = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    throw UsageError{std::string(option) + ": \"" + text + "\" is not a number"};
  }
  return value;
}

float parse_threshold(const std::string& text, const char* option) {
  const double value = parse_number(text, option);
  // A double such as 1e39 is finite but would become infinity as a float, so it is refused here.
  // Tiny values such as 1e-50 pass and round toward zero.
  if (std::fabs(value) > FLT_MAX) {
    throw UsageError{std::string(option) + ": \"" + text + "\" is beyond the range of a threshold"};
  }
  return static_cast<float>(value);
}

bool parse_decimal(const std::string& text, int32_t& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // Integer from_chars rejects a leading '+', so one is skipped here. It is skipped only when a
  // character follows that is not '-', which leaves "+" and "+-5" for from_chars to reject.
  if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
  auto [stop, ec] = std::from_chars(begin, end, value, 10);
  // The begin != end test refuses empty text. A value outside int32_t, such as "3000000000", fails
  // with result_out_of_range.
  return begin != end && ec == std::errc() && stop == end;
}

// Each pass takes the text up to the next comma. A trailing comma therefore yields a final empty
// item: "a," gives {"a", ""}.
std::vector<std::string> split_comma_list(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

// Empty text splits into one empty item, which parse_decimal refuses, so an empty list throws. The
// message quotes the whole list, not the bad item.
std::vector<int32_t> parse_types(const std::string& text) {
  std::vector<int32_t> types;
  for (const std::string& item : split_comma_list(text)) {
    int32_t value = 0;
    if (!parse_decimal(item, value)) {
      throw UsageError{"--types: \"" + text + "\" is not a comma-separated list of event types"};
    }
    types.push_back(value);
  }
  return types;
}

namespace {

// Checks a whole decimal 32-bit integer and hands CLI11 its plain digits, so
// that "010" is ten, not eight.
CLI::Validator decimal_integer() {
  // A validator whose function takes std::string& acts as a transform: the text it leaves is what
  // CLI11 converts. The empty string is the validator's description.
  return CLI::Validator(
      [](std::string& text) {
        int32_t value = 0;
        if (!parse_decimal(text, value)) return "\"" + text + "\" is not a whole decimal number";
        // to_string normalises the text, so "+007" reaches CLI11 as "7".
        text = std::to_string(value);
        return std::string();
      },
      "");
}

// A whole decimal number from 1 to the type's largest, as plain digits.
template <class Integer>
CLI::Validator positive_whole() {
  // Integer decides the range. int64_t is used for --max-gap and uint64_t for --max-boxes, so the
  // upper bound in the message follows that type.
  return CLI::Validator(
      [](std::string& text) {
        Integer value = 0;
        const char* begin = text.data();
        const char* end = begin + text.size();
        if (begin != end && *begin == '+') ++begin;
        const auto [stop, ec] = std::from_chars(begin, end, value, 10);
        // The value < 1 test refuses zero and signed negatives. For example, "0" with int64_t
        // reports "is not a whole number from 1 to 9223372036854775807".
        if (begin == end || ec != std::errc() || stop != end || value < 1)
          return "\"" + text + "\" is not a whole number from 1 to " +
                 std::to_string(std::numeric_limits<Integer>::max());
        text = std::to_string(value);
        return std::string();
      },
      "");
}

}  // namespace

CLI::Option* as_decimal_number(CLI::Option* option) {
  return option->transform(decimal_integer())->type_name("NUMBER");
}

namespace {

// Registers the type, offset, interpolation and format options of one input set under
// "--<prefix>-". Every value is stored into source, which must outlive the parse.
void add_set_options(CLI::App& app, const std::string& prefix, const std::string& which, SetSource& source) {
  // Only an uppercase vowel as the first letter selects "an", giving "an Estimation" but "a Ground
  // Truth".
  const std::string article = std::string("AEIOU").find(which.front()) == std::string::npos ? "a " : "an ";
  as_decimal_number(app.add_option("--" + prefix + "-type", source.type,
                                   "event type given to the events of " + article + which + " text file"))
      ->default_val(0);
  as_decimal_number(app.add_option("--" + prefix + "-offset", source.offset,
                                   "added to every object ID of the " + which + " file when above 0"))
      ->default_val(0);
  app.add_flag("--" + prefix + "-interpolate", source.interpolate,
               "interpolate the boxes of each " + which + " object to every frame of its span")
      ->disable_flag_override();
  // CLI11 runs the check below before this callback, so only words that orvo_file_format_parse
  // accepts reach it, and its result need not be tested.
  app.add_option_function<std::string>(
         "--" + prefix + "-format",
         [&source](const std::string& word) { orvo_file_format_parse(word, &source.format); },
         "how the " + which + " file is read: auto (\".xml\" names XML, comma-separated boxes and "
         "white-space-separated lines that make sense only as boxes of left, top, width and height name "
         "MOTChallenge, the rest is text), text, xml or mot")
      ->check(CLI::Validator(
          [](const std::string& word) {
            // The check parses into a scratch value so that validating never alters source.format.
            orvoFileFormat format{};
            return orvo_file_format_parse(word, &format) ? std::string()
                                                          : "\"" + word + "\" is not auto, text, xml or mot";
          },
          ""))
      ->type_name("auto|text|xml|mot")
      ->default_str("auto");
}

}  // namespace

// Coverage and occlusion are kept as text with default_val. Their range is checked later by
// parse_threshold, not by CLI11.
void add_evaluation_options(CLI::App& app, Options& options) {
  app.add_option("-c,--coverage", options.coverage,
                 "coverage threshold: an Estimation box covers a Ground Truth box when their box F-measure "
                 "is above it")
      ->type_name("NUMBER")
      ->default_val("0.33");
  app.add_option("-o,--occlusion", options.occlusion,
                 "occlusion threshold: Ground Truth boxes of different objects whose box F-measure is "
                 "above it are occluded")
      ->type_name("NUMBER")
      ->default_val("0.1");
  app.add_option("-t,--types", options.types,
                 "comma-separated event types to evaluate (default: the Ground Truth's own types)")
      ->check(CLI::Validator(
          [](std::string& text) {
            try {
              parse_types(text);
              return std::string();
            } catch (const UsageError&) {
              return "\"" + text + "\" is not a comma-separated list of event types";
            }
          },
          ""))
      ->type_name("LIST");
  add_set_options(app, "gt", "Ground Truth", options.gt);
  add_set_options(app, "e", "Estimation", options.e);
  // With no --max-gap, the field keeps its initialiser, which is the same constant the help shows.
  // The transform refuses 0.
  app.add_option("--max-gap", options.max_gap,
                 "interpolation refuses an object whose annotations lie more than N frames apart (default " +
                     std::to_string(kOrvoMaxInterpolationGap) + ")")
      ->transform(positive_whole<int64_t>())
      ->type_name("N");
  app.add_option("--max-boxes", options.max_boxes,
                 "interpolation refuses a file that it would make more than N boxes of (default " +
                     std::to_string(kOrvoMaxInterpolatedBoxes) + ")")
      ->transform(positive_whole<uint64_t>())
      ->type_name("N");
  app.add_option("--name", options.name,
                 "sequence name for the reports; only its last path component is printed (default: E_FILE)")
      ->type_name("PATH");
  app.add_option("-r,--report", options.report,
                 "write the full report to FILE, \"-\" for standard output (default: standard output)")
      ->type_name("FILE");
  app.add_option("-b,--brief", options.brief,
                 "append the brief result line to FILE, with the header line when FILE is new or empty")
      ->type_name("FILE");
  // The map is static, so the lambdas below use it without capturing it. The check refuses unknown
  // words, so the .at lookup always finds a key.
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
  app.add_option("GT_FILE", options.gt.path,
                 "Ground Truth event file (text, MOTChallenge or .xml), \"-\" for standard input")
      ->type_name("")
      ->required();
  app.add_option("E_FILE", options.e.path,
                 "Estimation event file (text, MOTChallenge or .xml), \"-\" for standard input")
      ->type_name("")
      ->required();
}

// The first letter is lowered only when the first word is longer than one character and all its
// later letters are lowercase. "Could not convert" becomes "could not convert", while "A value"
// and "INI file" stay as they are. A message without a space is left unchanged.
std::string console_usage_message(std::string message) {
  // CLI11's sentences start with a capital; ours continue "orvo-console: ".
  const size_t word = message.find(' ');
  const bool plain_word = word != std::string::npos && word > 1 &&
                          std::all_of(message.begin() + 1, message.begin() + static_cast<long>(word),
                                      [](char c) { return std::islower(static_cast<unsigned char>(c)); });
  if (plain_word) message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
  return "orvo-console: " + message + "\nRun 'orvo-console --help' for more information.\n";
}

void use_console_style(CLI::App& app) {
  app.set_help_flag("-h,--help", "print this help and exit");
  // Every CLI11 parse failure of app is printed through console_usage_message.
  app.failure_message([](const CLI::App*, const CLI::Error& e) { return console_usage_message(e.what()); });
}
