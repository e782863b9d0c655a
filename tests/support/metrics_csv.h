// Comparing a detailed metrics CSV with the reference evaluator's: same
// columns and rows, integers written alike, reals within 1e-9 (relative to
// values above 1).
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Each line loses a trailing carriage return, and empty lines are skipped. Every remaining line is
// split at each comma, with no handling of quotes.
inline std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) fields.push_back(cell);
    rows.push_back(fields);
  }
  return rows;
}

// Text counts as an integer when it has no dot, no exponent and none of the letters of "nan" and
// "inf". So "12" is an integer, while "1e3", "nan" and "inf" are not.
inline bool is_integer_text(const std::string& text) {
  return text.find_first_of(".eEni") == std::string::npos;
}

// Row counts and headers must match exactly, and the first column, the row's label, is compared as
// text.
inline void expect_same_csv(const std::string& got, const std::string& want, const std::string& context) {
  const auto got_rows = csv_rows(got), want_rows = csv_rows(want);
  ASSERT_EQ(got_rows.size(), want_rows.size()) << context;
  ASSERT_EQ(got_rows.at(0), want_rows.at(0)) << context << ": header";
  const std::vector<std::string>& header = want_rows[0];
  int mismatches = 0;
  for (size_t r = 1; r < want_rows.size(); ++r) {
    ASSERT_EQ(got_rows[r].size(), header.size()) << context << " row " << r;
    EXPECT_EQ(got_rows[r][0], want_rows[r][0]) << context << " row " << r;
    // Comparison stops after 20 mismatched cells, which bounds the output when a whole file
    // differs.
    for (size_t c = 1; c < header.size() && mismatches < 20; ++c) {
      const std::string& g = got_rows[r][c];
      const std::string& w = want_rows[r][c];
      const std::string where = context + " " + want_rows[r][0] + " " + header[c];
      if (is_integer_text(w)) {
        if (g != w) ++mismatches;
        EXPECT_EQ(g, w) << where;
        continue;
      }
      const double gv = std::stod(g), wv = std::stod(w);
      // The tolerance is absolute up to 1 and relative above it: a wanted 0.5 allows 1e-9 of
      // difference, a wanted 1000 allows 1e-6.
      const bool close = std::abs(gv - wv) <= 1e-9 * std::max(1.0, std::abs(wv));
      // A real that is written like an integer ("1" where the reference wrote "1.0") counts as a
      // mismatch even when it is close.
      if (!close || is_integer_text(g)) ++mismatches;
      EXPECT_TRUE(close) << where << ": got " << g << ", want " << w;
      EXPECT_FALSE(is_integer_text(g)) << where << ": written as an integer: " << g;
    }
  }
}
