// The complete record of a result as JSON text: every value each family
// keeps, at full precision, so that results saved apart (by the shards of a
// benchmark, or pickled on other machines) combine exactly as if they had
// stayed in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "metrics/orvo_metrics.h"

// A JSON object with one member per family the result holds, named as on the
// command line ("hota": {...}).
std::string orvo_metrics_record_text(const orvoMetricsResult& result);
// The most a count of a record may hold: far above any benchmark's boxes,
// and low enough that the sums of kOrvoRecordMaxCombined records stay within
// 64 bits.
inline constexpr int64_t kOrvoRecordMaxCount = int64_t{1} << 40;
inline constexpr size_t kOrvoRecordMaxCombined = size_t{1} << 22;

// Reads such an object back. False, with *why saying what is missing or
// wrong, when the text is not one: an unknown family or field, a count that
// is negative or above kOrvoRecordMaxCount, a fraction outside 0 to 1, a
// number JSON cannot hold.
bool orvo_metrics_record_read(std::string_view text, orvoMetricsResult* result, std::string* why);
