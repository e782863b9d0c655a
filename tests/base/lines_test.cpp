/*
 * Tests line reading: each line reaches the callback without its ending, numbered from 1, and a
 * callback that returns false stops the read without counting as a failure. Unless any line end is
 * asked for, the first line's ending decides the rest. After a lone carriage return, carriage
 * returns, "\r\n" and line feeds all end lines. After a line feed, only line feeds do, and
 * carriage returns stay in the text. Cases place the deciding bytes at a read boundary.
 * orvoLineReader can keep lines and replay them after rewind.
 */
#include <gtest/gtest.h>

#include "base/orvo_lines.h"
#include "support/temp_dir.h"

TEST(ReadLines, LinesOfAnyLengthNumberedFromOne) {
  TempDir dir;
  // 3 << 20 is 3 MiB, three times the 1 MiB read size noted below.
  const std::string wide(3 << 20, 'x');  // spans several reads
  const std::string path = dir.write("in.txt",
                                     "\xEF\xBB\xBF"
                                     "first\r\n\n" +
                                         wide + "\nlast");
  std::vector<std::pair<size_t, std::string>> lines;
  std::string why;
  ASSERT_TRUE(orvo_read_lines(path, &why, [&](std::string_view text, size_t number) {
    lines.emplace_back(number, std::string(text));
    return true;
  }));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (std::pair<size_t, std::string>{1, "first\r"}));
  EXPECT_EQ(lines[1].second, "");
  EXPECT_EQ(lines[2].second, wide);
  EXPECT_EQ(lines[3], (std::pair<size_t, std::string>{4, "last"}));

  size_t calls = 0;
  // ++calls < 2 is true on the first call and false on the second, so reading stops after two
  // lines and the call still returns true.
  EXPECT_TRUE(orvo_read_lines(path, &why, [&](std::string_view, size_t) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2u);
  EXPECT_FALSE(orvo_read_lines(dir.path("missing.txt"), &why, [](std::string_view, size_t) { return true; }));
  EXPECT_NE(why.find("missing.txt\": cannot be opened"), std::string::npos) << why;
}

namespace {

// Collects every line of a file and checks that the numbers run consecutively from 1.
std::vector<std::string> all_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::string why;
  EXPECT_TRUE(orvo_read_lines(path, &why, [&](std::string_view text, size_t number) {
    EXPECT_EQ(number, lines.size() + 1);
    lines.emplace_back(text);
    return true;
  })) << why;
  return lines;
}

}  // namespace

TEST(ReadLines, LineEndsAsTheFirstLineEndsIt) {
  // block.substr(1) + "\r" is exactly 1 << 20 bytes, so the carriage return is the last byte of
  // the first read. Whether a line feed follows is only known from the next read.
  const std::string block(size_t{1} << 20, 'a');  // one read of the reader
  const struct {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"carriage returns alone", "a\rb\r\rc", {"a", "b", "", "c"}},
      {"then any line end", "a\rb\r\nc\nd\r", {"a", "b", "c", "d"}},
      {"after line feeds a carriage return stays", "a\r\nb\rc\n", {"a\r", "b\rc"}},
      {"a carriage return that ends the file", "a\r", {"a"}},
      {"decided across reads: carriage return", block.substr(1) + "\rb\rc", {block.substr(1), "b", "c"}},
      {"decided across reads: both", block.substr(1) + "\r\nb\rc\n", {block.substr(1) + "\r", "b\rc"}},
      {"a line feed after a carriage return across reads",
       "x\r" + block.substr(3) + "\r\ny",
       {"x", block.substr(3), "y"}},
  };
  TempDir dir;
  // Checking the size first with ASSERT stops the case before indexing past the shorter vector.
  for (const auto& c : cases) {
    const std::vector<std::string> lines = all_lines(dir.write("in.txt", c.content));
    ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k], c.lines[k]) << c.name << ", line " << k + 1;
  }
}

TEST(ReadLines, AnyLineEndWhenAskedForTheFormatsThatTakeIt) {
  const std::string block(size_t{1} << 20, 'a');
  const struct {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"a lone carriage return after line feeds", "a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"empty lines of each kind", "\r\n\r\r\n\n", {"", "", "", ""}},
      {"a line feed after a carriage return across reads", block.substr(1) + "\r\nb\rc", {block.substr(1), "b", "c"}},
  };
  TempDir dir;
  // "\r\n\r\r\n\n" gives four empty lines, one for each of "\r\n", "\r", "\r\n" and "\n".
  for (const auto& c : cases) {
    const std::string path = dir.write("in.txt", c.content);
    std::vector<std::string> lines;
    std::string why;
    ASSERT_TRUE(orvo_read_lines(
        path, &why,
        [&](std::string_view text, size_t number) {
          EXPECT_EQ(number, lines.size() + 1) << c.name;
          lines.emplace_back(text);
          return true;
        },
        orvoLineEnds::any))
        << why;
    EXPECT_EQ(lines, c.lines) << c.name;
  }
  // By default a lone carriage return after line feeds stays in its line,
  // as the text event formats read it.
  EXPECT_EQ(all_lines(dir.write("in.txt", "a\nb\rc\r\nd")), (std::vector<std::string>{"a", "b\rc\r", "d"}));
}

TEST(ReadLines, KeptLinesComeAgainBeforeTheRest) {
  TempDir dir;
  const std::string path = dir.write("in.txt", "\xEF\xBB\xBF \t\nfirst\n\n \nsecond\nthird\n\nfourth");
  orvoLineReader reader;
  std::string why;
  ASSERT_TRUE(reader.open(path, &why)) << why;
  std::string_view text;
  size_t number = 0;
  reader.keep();
  for (int k = 0; k < 5; ++k) ASSERT_TRUE(reader.next(text, number));
  EXPECT_EQ(text, "second");
  reader.rewind();
  std::vector<std::pair<size_t, std::string>> lines;
  while (reader.next(text, number)) lines.emplace_back(number, text);
  // failed stays false at a normal end of file, so it separates end of input from a read error.
  EXPECT_FALSE(reader.failed());
  EXPECT_EQ(lines, (std::vector<std::pair<size_t, std::string>>{
                       {1, ""}, {2, "first"}, {3, ""}, {4, ""}, {5, "second"}, {6, "third"}, {7, ""}, {8, "fourth"}}));
}
