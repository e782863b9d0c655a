/*
 * Holds the steps shared by the console's commands: refusing file combinations before any I/O,
 * loading the Ground Truth and Estimation sets, turning parse errors, UsageError and other
 * exceptions into exit codes, and running the seed evaluation. Commands call check_files and
 * load_sets before evaluate_seed, and they wrap all of it in run_command. fail is the one path for
 * messages that end with kExitFailure.
 */
#include "console/console_evaluate.h"

#include <cstdio>
#include <new>

#include <CLI/CLI.hpp>

#include "base/orvo_files.h"
#include "eval/orvo_events_eval_report.h"

void check_files(const Options& options, const std::vector<OutputFile>& more_outputs,
                 const std::vector<OutputFile>& more_inputs) {
  // Only one of the two input files may read standard input.
  if (orvo_is_standard_stream(options.gt.path) && orvo_is_standard_stream(options.e.path)) {
    throw UsageError{"only one of GT_FILE and E_FILE can be \"-\" (standard input)"};
  }
  if (orvo_is_standard_stream(options.brief)) {
    throw UsageError{"--brief: the brief result is appended to a file; \"-\" is none"};
  }
  // A clash's output and other fields are indices into these two vectors, so their order must
  // match the path lists built below.
  std::vector<OutputFile> outputs = {{options.report, "the report file", "replace"},
                                     {options.brief, "the brief result file", "append to"}};
  outputs.insert(outputs.end(), more_outputs.begin(), more_outputs.end());
  std::vector<OutputFile> inputs = {{options.gt.path, "the Ground Truth file", ""},
                                    {options.e.path, "the Estimation file", ""}};
  inputs.insert(inputs.end(), more_inputs.begin(), more_inputs.end());
  std::vector<std::string> input_paths, output_paths;
  for (const OutputFile& file : inputs) input_paths.push_back(file.path);
  for (const OutputFile& file : outputs) output_paths.push_back(file.path);
  if (const auto clash = orvo_session_file_clash(input_paths, output_paths)) {
    const OutputFile& output = outputs[clash->output];
    // with_input tells whether the other index refers to inputs or to outputs.
    const OutputFile& other = clash->with_input ? inputs[clash->other] : outputs[clash->other];
    throw UsageError{std::string(output.what) + " " + orvo_quoted(output.path) + " is " + other.what +
                     ": refusing to " + output.verb + " it"};
  }
}

namespace {

// Takes the per-side reading choices from the set's source and the run-wide limits (max_gap,
// max_boxes) from the run's options.
orvoAddOptions add_options(const SetSource& source, const Options& run) {
  orvoAddOptions options;
  options.type = source.type;
  options.offset = source.offset;
  options.interpolate = source.interpolate;
  options.format = source.format;
  options.max_gap = run.max_gap;
  options.max_boxes = run.max_boxes;
  return options;
}

}  // namespace

bool load_sets(orvoSession& session, const Options& options, std::string& error,
               const orvoDatasetFormat* format) {
  const std::pair<orvoSide, const SetSource*> sides[] = {{orvoSide::gt, &options.gt},
                                                         {orvoSide::e, &options.e}};
  // Ground Truth is loaded before Estimation, and the first failure returns. The Estimation file
  // is then not read.
  for (const auto& [side, source] : sides) {
    const char* which = side == orvoSide::gt ? "Ground Truth" : "Estimation";
    std::string why;
    orvoWarnings warnings;
    const int loaded = format
                           ? session.load_dataset(side, source->path, *format, add_options(*source, options),
                                                  &why, &warnings)
                           : session.load(side, source->path, add_options(*source, options), &why, &warnings);
    for (const std::string& warning : warnings) {
      std::fprintf(stderr, "orvo-console: warning: %s file %s\n", which, warning.c_str());
    }
    // Only a return of exactly 1 counts as loaded. The loader's reason is prefixed with which file
    // it was.
    if (loaded != 1) {
      error = std::string(which) + " file " + why;
      return false;
    }
  }
  return true;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "orvo-console: %s\n", message.c_str());
  return kExitFailure;
}

int run_command(CLI::App& app, int argc, char** argv, const std::function<int()>& run) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help, the version or the parse error, and returns the code that maps to
    // 0 or kExitUsage.
    const int code = app.exit(e);  // 0 for help and version
    return code == 0 ? 0 : kExitUsage;
  }
  // UsageError is caught before std::exception. bad_alloc is also caught first, because it derives
  // from std::exception and would otherwise give its bare what() text.
  try {
    return run();
  } catch (const UsageError& e) {
    std::fputs(console_usage_message(e.message).c_str(), stderr);
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

int evaluate_seed(orvoSession& session, const Options& options) {
  // Any result other than 1 is taken as a Ground Truth file without frames.
  if (session.evaluate() != 1) {
    return fail("Ground Truth file " + orvo_quoted(options.gt.path) + " has no frames to evaluate");
  }
  orvoEventsEval* context = &session.context();
  const std::string& name = sequence_path(options);
  std::string why;
  // An empty or "-" report path goes to standard output. The flush is checked so that a failed
  // write to a pipe or a full disk is still reported.
  if (options.report.empty() || orvo_is_standard_stream(options.report)) {
    if (orvo_events_eval_write_report(stdout, context, name, options.maps) != 1 || std::fflush(stdout) != 0) {
      return fail("the report could not be written to standard output");
    }
  } else if (orvo_events_eval_save_report(options.report, context, name, &why, options.maps) != 1) {
    return fail("report " + why);
  }
  // The brief line is appended only when --brief named a file; "-" was already refused in
  // check_files.
  if (!options.brief.empty() && orvo_events_eval_save_brief(options.brief, context, name, &why) != 1) {
    return fail("brief result " + why);
  }
  return 0;
}
