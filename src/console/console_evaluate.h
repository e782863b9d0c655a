// One evaluation of orvo-console: load both sets, evaluate, write the reports.
#pragma once

#include <functional>
#include <string>

#include "console/console_options.h"
#include "events/orvo_event_set.h"

struct orvoEventsEval;

// Prints "orvo-console: message" on standard error; returns kExitFailure.
int fail(const std::string& message);

// As adding a file in the window does: empties target and adds the file;
// prints the reader's warnings. False with *error naming the file.
bool load_set(orvoEventSet* target, const SetSource& source, const char* which, std::string& error);

// Runs the evaluation the options describe and then `after`, when given, on
// the evaluated context; the process exit status. Throws UsageError for a bad
// option value.
int evaluate(const Options& options, const std::function<int(const orvoEventsEval&)>& after = {});
