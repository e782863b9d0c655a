#include <gtest/gtest.h>

#include "base/orvo_lines.h"
#include "support/temp_dir.h"

TEST(ReadLines, LinesOfAnyLengthNumberedFromOne) {
  TempDir dir;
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
  EXPECT_TRUE(orvo_read_lines(path, &why, [&](std::string_view, size_t) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2u);
  EXPECT_FALSE(orvo_read_lines(dir.path("missing.txt"), &why, [](std::string_view, size_t) { return true; }));
  EXPECT_NE(why.find("missing.txt\": cannot be opened"), std::string::npos) << why;
}
