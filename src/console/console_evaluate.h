// One evaluation of orvo-console over the session library: the checks of its
// files, loading both sets, the seed evaluation and its reports.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/console_options.h"
#include "session/orvo_session.h"

// Prints "orvo-console: message" on standard error; returns kExitFailure.
int fail(const std::string& message);

// Parses a command's options, then runs it: help and version exit 0, bad
// options and UsageError give kExitUsage, other exceptions a message and
// kExitFailure. Every command of the console ends here.
int run_command(CLI::App& app, int argc, char** argv, const std::function<int()>& run);

// A file that a run writes: its path (empty when not asked for), what it is
// and what the run does to it.
struct OutputFile {
  std::string path;
  const char* what;  // "the report file"
  const char* verb;  // "replace"
};
// Throws UsageError, before anything is read or written, for a run that would
// read standard input twice or write over one of its own files (an input,
// GT_FILE, E_FILE or more_inputs, or another output) under any name.
void check_files(const Options& options, const std::vector<OutputFile>& more_outputs = {},
                 const std::vector<OutputFile>& more_inputs = {});

// Loads GT_FILE and E_FILE into the session's sets as adding each to an empty
// set in the window does (with format, as files of that dataset), printing
// the readers' warnings. False with *error naming the file.
bool load_sets(orvoSession& session, const Options& options, std::string& error,
               const orvoDatasetFormat* format = nullptr);

// The seed evaluation of the loaded, initialised session and its full
// report and brief line; the process exit status.
int evaluate_seed(orvoSession& session, const Options& options);
