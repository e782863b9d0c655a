// One evaluation of orvo-console: load both sets, evaluate, write the reports.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/console_options.h"
#include "events/orvo_event_set.h"

struct orvoEventsEval;

// Prints "orvo-console: message" on standard error; returns kExitFailure.
int fail(const std::string& message);

// A file that a run writes: its path (empty when not asked for), what it is
// and what the run does to it.
struct OutputFile {
  std::string path;
  const char* what;  // "the report file"
  const char* verb;  // "replace"
};
// Throws UsageError, before anything is read or written, for a run that would
// read standard input twice or write over one of its own files (an input or
// another output): the same regular file under any name.
void check_files(const Options& options, const std::vector<OutputFile>& more_outputs = {});

// As adding a file in the window does: empties target and adds the file;
// prints the reader's warnings. False with *error naming the file.
bool load_set(orvoEventSet* target, const SetSource& source, const char* which, std::string& error);

// Runs the evaluation the options describe and then `after`, when given, on
// the evaluated context; the process exit status. Throws UsageError for a bad
// option value.
int evaluate(const Options& options, const std::function<int(const orvoEventsEval&)>& after = {});
