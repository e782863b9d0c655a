// Number conversions shared by the readers and writers, all independent of the
// process locale ("." is always the decimal point).
#pragma once

#include <locale.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

// The real-to-integer rule of every layer: truncates toward zero, saturates at
// the range of T, NaN gives 0.
template <class T>
T orvo_saturate(double value) {
  if (std::isnan(value)) return T(0);
  if (value <= static_cast<double>(std::numeric_limits<T>::lowest())) {
    return std::numeric_limits<T>::lowest();
  }
  if (value >= static_cast<double>(std::numeric_limits<T>::max())) {
    return std::numeric_limits<T>::max();
  }
  return static_cast<T>(value);
}
inline int32_t orvo_real_to_int(double value) { return orvo_saturate<int32_t>(value); }
int32_t orvo_saturate_int(int64_t value);

// The classic "C" locale, for the _l functions and uselocale.
locale_t orvo_classic_locale();

// One conversion of a scanf-style scan over [p, end). On success p moves past
// the text that was read.
enum class orvoScan {
  ok,            // a value was read
  no_match,      // the text at p is not such a value (a matching failure)
  end_of_input,  // only white space was left (an input failure)
};
bool orvo_is_space(char c);
void orvo_skip_space(const char*& p, const char* end);
// "%d": optional sign and decimal digits, saturated at the 32-bit range.
orvoScan orvo_scan_int(const char*& p, const char* end, int32_t& out);
// "%f": what strtof accepts (decimal, exponent, hex, inf, nan), read straight
// to a 32-bit real.
orvoScan orvo_scan_float(const char*& p, const char* end, float& out);
// "%s": a run of non-space characters; nothing is stored.
orvoScan orvo_scan_word(const char*& p, const char* end);
// An unsigned plain decimal ("12", "0.75", "7.", ".5") of at most 15 digits,
// rounded as strtod rounds it; false, with p unmoved, for any other form.
bool orvo_read_plain_decimal(const char*& p, const char* end, double& out);

// Appends the decimal digits of value, as "%d" prints them.
void orvo_append_int(std::string& text, int64_t value);

// Whole-text conversions of XML values: atol-like (leading space, sign,
// digits up to the first other character, 0 when there are none, saturated),
// and strtod-like (0 when nothing converts).
int32_t orvo_parse_long(const char* text);
double orvo_parse_double(const char* text);
