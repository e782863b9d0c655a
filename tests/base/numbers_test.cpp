/*
 * Tests the numeric conversions against the C library. Conversion to int truncates toward zero,
 * clamps to the int32 range and maps NaN to 0. The scanners skip whitespace, move the pointer past
 * what they read, honour the end of the range and report ok, no_match or end_of_input. The parse
 * functions read a leading number of a NUL-terminated text and give 0 when there is none. A seeded
 * random test requires bit-identical results to strtof and strtod, and the same stopping point.
 */
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "base/orvo_numbers.h"

TEST(Numbers, RealToIntTruncatesSaturatesAndZeroesNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double in;
    int32_t out;
  } cases[] = {
      {2.9, 2},       {-2.9, -2},      {-0.5, 0},         {1e10, INT_MAX},         {-1e10, INT_MIN},
      {inf, INT_MAX}, {-inf, INT_MIN}, {std::nan(""), 0}, {2147483647.0, INT_MAX}, {-2147483648.0, INT_MIN}};
  // 2147483647.0 and -2147483648.0 are exactly representable, so they land on the limits without
  // clamping.
  for (const Case& c : cases) EXPECT_EQ(orvo_real_to_int(c.in), c.out) << c.in;
}

TEST(Numbers, ScanIntLikeScanfButSaturated) {
  struct Case {
    const char* text;
    orvoScan status;
    int32_t value;
    size_t consumed;
  } cases[] = {
      {"  42 rest", orvoScan::ok, 42, 4},
      {"-7x", orvoScan::ok, -7, 2},
      {"+3", orvoScan::ok, 3, 2},
      {"12.5", orvoScan::ok, 12, 2},
      {"99999999999", orvoScan::ok, INT_MAX, 11},
      {"-99999999999999999999999", orvoScan::ok, INT_MIN, 24},
      {"x1", orvoScan::no_match, -1, 0},
      {"-", orvoScan::no_match, -1, 0},
      {" \t\r\n", orvoScan::end_of_input, -1, 4},
      {"", orvoScan::end_of_input, -1, 0},
  };
  // On no_match the pointer stays at the start and value keeps its -1. On end_of_input the
  // whitespace is consumed. Overflow still consumes every digit, so for "99999999999" consumed is
  // 11.
  for (const Case& c : cases) {
    const char* p = c.text;
    int32_t value = -1;
    EXPECT_EQ(orvo_scan_int(p, c.text + std::strlen(c.text), value), c.status) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(static_cast<size_t>(p - c.text), c.consumed) << c.text;
  }
}

TEST(Numbers, ScanFloatAcceptsWhatStrtofAccepts) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* text;
    orvoScan status;
    float value;
    size_t consumed;
  } cases[] = {
      {"1.5", orvoScan::ok, 1.5f, 3},
      {" +2", orvoScan::ok, 2.0f, 3},
      {"-.25e1x", orvoScan::ok, -2.5f, 6},
      {"7.", orvoScan::ok, 7.0f, 2},
      {"1e", orvoScan::ok, 1.0f, 1},
      {"0x1p3", orvoScan::ok, 8.0f, 5},
      {"-0X10", orvoScan::ok, -16.0f, 5},
      {"inf", orvoScan::ok, inf, 3},
      {"-Infinity", orvoScan::ok, -inf, 9},
      {"1e40", orvoScan::ok, inf, 4},
      {"0.1", orvoScan::ok, 0.1f, 3},
      {"+-5", orvoScan::no_match, -1.0f, 0},
      {".", orvoScan::no_match, -1.0f, 0},
      {"e5", orvoScan::no_match, -1.0f, 0},
      {"  ", orvoScan::end_of_input, -1.0f, 2},
  };
  // A dangling exponent is not taken: "1e" stops after 1 character. Hex and infinity spellings
  // follow strtof, and "1e40" exceeds the float range, so it becomes infinity.
  for (const Case& c : cases) {
    const char* p = c.text;
    float value = -1.0f;
    EXPECT_EQ(orvo_scan_float(p, c.text + std::strlen(c.text), value), c.status) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(static_cast<size_t>(p - c.text), c.consumed) << c.text;
  }
  const char* nan_text = "nan(1)";
  const char* p = nan_text;
  float value = 0;
  // The nan(...) form is accepted. The result is checked with isnan because NaN never compares
  // equal.
  EXPECT_EQ(orvo_scan_float(p, nan_text + 6, value), orvoScan::ok);
  EXPECT_TRUE(std::isnan(value));
}

// Short decimals are read by a quicker path than the others; every length
// on either side of its limits must round and stop as the C library does.
TEST(Numbers, DecimalsRoundAndStopAsStrtofAndStrtod) {
  // The fixed seed makes every run test the same 200000 texts.
  std::mt19937_64 random(11);
  for (int n = 0; n < 200000; ++n) {
    const int digits = 1 + static_cast<int>(random() % 18);
    // point ranges over 0 to digits + 1. 0 gives a leading ".", digits gives a trailing ".", and
    // digits + 1 leaves no point. For example, 3 digits with point 1 give "d.dd".
    const int point = static_cast<int>(random() % (digits + 2));  // digits + 1: no point
    std::string text = random() % 3 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (point == digits) text += '.';
    // The trailing " 5" checks that scanning stops at the space and leaves the rest alone.
    text += " 5";
    const char* begin = text.c_str();
    char* c_stop = nullptr;
    const float expected = std::strtof(begin, &c_stop);
    const char* p = begin;
    float value = -1.0f;
    ASSERT_EQ(orvo_scan_float(p, begin + text.size(), value), orvoScan::ok) << text;
    // memcmp compares bits, so a last-place rounding difference or a sign of zero shows up.
    ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
    ASSERT_EQ(p, c_stop) << text;
    const double expected_double = std::strtod(begin, nullptr);
    const double parsed = orvo_parse_double(begin);
    ASSERT_EQ(std::memcmp(&parsed, &expected_double, sizeof parsed), 0) << text;
  }
}

TEST(Numbers, ScanStopsAtTheEndOfTheRange) {
  const char* text = "12345";
  const char* p = text;
  int32_t value = 0;
  // The range ends after "12", so the scan must stop there although more digits follow.
  EXPECT_EQ(orvo_scan_int(p, text + 2, value), orvoScan::ok);
  EXPECT_EQ(value, 12);
  p = text;
  float real = 0;
  EXPECT_EQ(orvo_scan_float(p, text + 3, real), orvoScan::ok);
  EXPECT_EQ(real, 123.0f);
}

// The long parse stops at "." and at "e" ("1e3" gives 1), while the double parse reads the
// exponent (1000). Leading whitespace, newlines included, is skipped, and out-of-range values
// clamp to INT_MAX.
TEST(Numbers, ParseLongAndDoubleOfXmlTexts) {
  struct Case {
    const char* text;
    int32_t integer;
    double real;
  } cases[] = {{"12.7", 12, 12.7},
               {"  -3", -3, -3.0},
               {"", 0, 0.0},
               {"abc", 0, 0.0},
               {"5abc", 5, 5.0},
               {"1e3", 1, 1000.0},
               {"99999999999", INT_MAX, 99999999999.0},
               {"\n 40.5 \n", 40, 40.5}};
  for (const Case& c : cases) {
    EXPECT_EQ(orvo_parse_long(c.text), c.integer) << c.text;
    EXPECT_DOUBLE_EQ(orvo_parse_double(c.text), c.real) << c.text;
  }
}
