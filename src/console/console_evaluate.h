// One evaluation of orvo-console: load both sets, evaluate, write the reports.
#pragma once

#include <string>

#include "console/console_options.h"

// Prints "orvo-console: message" on standard error; returns kExitFailure.
int fail(const std::string& message);

// Runs the evaluation the options describe; the process exit status.
// Throws UsageError for a bad option value.
int evaluate(const Options& options);
