// The complete record of a result as JSON text: every value each family
// keeps, at full precision, so that results saved apart (by the shards of a
// benchmark, or pickled on other machines) combine exactly as if they had
// stayed in memory.
#pragma once

#include <string>
#include <string_view>

#include "metrics/orvo_metrics.h"

// A JSON object with one member per family the result holds, named as on the
// command line ("hota": {...}).
std::string orvo_metrics_record_text(const orvoMetricsResult& result);
// Reads such an object back. False, with *why saying what is missing or
// wrong, when the text is not one.
bool orvo_metrics_record_read(std::string_view text, orvoMetricsResult* result, std::string* why);
