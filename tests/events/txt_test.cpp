/*
 * Tests the plain-text event reader and writer. Each test writes text into a file under a TempDir,
 * loads it into an orvoEventSet, and compares the results with what is expected: the events
 * (frame, id, type, x0, y0, x1, y1), the sorted frame list, the type list or the warnings. The
 * reader takes four line forms: "frame N" lines, half-scale "object" lines, image-name lines whose
 * digits give the frame, and numeric "frame id confidence x0 y0 x1 y1" lines. The writer emits
 * only the frame and object forms. So a saved set that is read back keeps its frames and IDs, and
 * its boxes come back rounded to even edges. Loads return 1 on success and -1 on failure.
 */
#include <climits>
#include <random>

#include <gtest/gtest.h>

#include "events/orvo_event_files.h"
#include "events/orvo_event_mot.h"
#include "support/event_asserts.h"
#include "support/temp_dir.h"

using namespace std::string_literals;

namespace {

// Every call rewrites the same "in.txt" in dir. The load must return 1, but this is checked with
// EXPECT, so a failed load is reported and the set is still returned to the caller's comparisons.
orvoEventSet load_text(const TempDir& dir, const std::string& content, int32_t type = 0) {
  orvoEventSet set;
  set.default_type = type;
  std::string why;
  EXPECT_EQ(orvo_event_set_load_txt(&set, dir.write("in.txt", content), &why), 1) << why;
  return set;
}

}  // namespace

// Object lines give a centre and half sizes at half scale. "object 7 20 30 5 10" becomes x0 =
// 2*(20-5) = 30, x1 = 2*(20+5) = 50, y0 = 2*(30-10) = 40 and y1 = 2*(30+10) = 80. Numeric lines
// keep their corners as given, and lines whose confidence is below 0.5 are dropped.
TEST(TxtRead, LineForms) {
  struct Case {
    const char* name;
    std::string content;
    Events events;
    std::vector<int32_t> frames;
  } cases[] = {
      {"empty file", "", {}, {}},
      {"frame and object line", "frame\t3\nobject\t7 20 30 5 10\n", {{3, 7, 0, 30, 40, 50, 80}}, {3}},
      {"image line sets the current frame",
       "image00012.jpg 4 10 20 30 40\nobject 5 20 30 5 10\n",
       {{12, 4, 0, 10, 20, 30, 40}, {12, 5, 0, 30, 40, 50, 80}},
       {12}},
      {"numeric line confidence 0.49 dropped, 0.5 read",
       "12 4 0.49 10 20 30 40\n13 4 0.5 10 20 30 40\n",
       {{13, 4, 0, 10, 20, 30, 40}},
       {13}},
      {"truncation toward zero", "5 1 0.9 10.7 20.2 -3.5 40\n", {{5, 1, 0, 10, 20, -3, 40}}, {5}},
      {"frame without objects", "frame 5\n", {}, {5}},
      {"negative frame drops its lines", "frame -2\nobject 1 5 5 1 1\n", {}, {}},
      {"CR LF line ends", "frame 3\r\nobject 7 20 30 5 10\r\n", {{3, 7, 0, 30, 40, 50, 80}}, {3}},
      {"last line without line end", "frame 2\nobject 1 10 10 2 2", {{2, 1, 0, 16, 16, 24, 24}}, {2}},
      {"comments and headers are skipped", "# header\nframe 4\n\n  % note\nframes are\n", {}, {4}},
      {"lone object repeats the earlier values",
       "frame 2\nobject 1 10 10 2 2\nobject\n",
       {{2, 1, 0, 16, 16, 24, 24}, {2, 1, 0, 16, 16, 24, 24}},
       {2}},
      {"lone image is an event with the earlier values",
       "frame 2\nobject 1 10 10 2 2\nimage\n",
       {{2, 1, 0, 16, 16, 24, 24}, {2, 1, 0, 16, 16, 24, 24}},
       {2}},
      {"partial object keeps the unfilled fields",
       "frame 1\nobject 1 10 10 2 2\nobject 2 20\n",
       {{1, 1, 0, 16, 16, 24, 24}, {1, 2, 0, 36, 16, 44, 24}},
       {1}},
      {"partial image reuses the box of an object line",
       "frame 1\nobject 1 10 10 2 2\nimage7.jpg 3\n",
       {{1, 1, 0, 16, 16, 24, 24}, {7, 3, 0, 16, 16, 24, 24}},
       {1, 7}},
      {"image name without a dot after the number",
       "image12_a.png 4 1 2 3 4\n",
       {{12, 0, 0, 0, 0, 0, 0}},
       {12}},
      {"object line that scans nothing is skipped", "frame 1\nobjects 3 4\nobjectx\n", {}, {1}},
      {"event before any frame belongs to frame 0", "object 1 5 5 1 1\n", {{0, 1, 0, 8, 8, 12, 12}}, {0}},
      {"line before any frame registers nothing", "# comment\n\nframe 4\n", {}, {4}},
      {"frame 0 is registered when named", "frame 0\n", {}, {0}},
      {"a numeric line that stops early names its frame", "15 3\n", {}, {15}},
      {"a bare frame number names its frame", "frame 2\n  42\nframe 4\n", {}, {2, 4, 42}},
      {"objects after a bare frame number belong to it",
       "frame 2\n15\nobject 1 5 5 1 1\n",
       {{15, 1, 0, 8, 8, 12, 12}},
       {2, 15}},
      {"a partial numeric line keeps what it filled for the next line",
       "frame 1\n9 4 0.9 100 200\nimage\n",
       {{9, 4, 0, 100, 200, 0, 0}},
       {1, 9}},
      {"numbers stopped by other separators still name their frames", "1;2;3;4\n7,5,6\n", {}, {1, 7}},
      {"trailing numbers and words after the seven fields are ignored",
       "3 1 0.7 10 20 30 40 0 extra\n4 2 1.0 1 2 3.0e0 4 word 9\n",
       {{3, 1, 0, 10, 20, 30, 40}, {4, 2, 0, 1, 2, 3, 4}},
       {3, 4}},
      {"a negative bare frame number drops the lines after it",
       "frame 1\n-5\nobject 1 5 5 1 1\n",
       {},
       {1}},
      {"dropped line sets the frame for the next line", "15 3 0.2 1 2 3 4\n\n", {}, {15}},
      {"dropped line alone registers nothing", "15 3 0.2 1 2 3 4\n", {}, {}},
      {"NaN confidence is dropped", "1 1 nan 1 2 3 4\n", {}, {}},
      {"huge values saturate",
       "1 1 1 1e30 -1e30 5 99999999999\n",
       {{1, 1, 0, INT_MAX, INT_MIN, 5, INT_MAX}},
       {1}},
      {"NUL ends the line for the scan",
       "frame 4\0 7\nobject 1 5 5 1 1 \0 9\n"s,
       {{4, 1, 0, 8, 8, 12, 12}},
       {4}},
      {"a UTF-8 byte-order mark before the first line",
       "\xEF\xBB\xBF"
       "frame\t3\nobject\t7 20 30 5 10\n",
       {{3, 7, 0, 30, 40, 50, 80}},
       {3}},
      {"frames are sorted by unsigned value, each once",
       "frame 9\nframe 2\nframe 9\nframe 5\n",
       {},
       {2, 5, 9}},
  };
  // One TempDir serves all cases, since each load overwrites in.txt. The default type is 0, so
  // every event type and the type list must be 0.
  TempDir dir;
  for (const Case& c : cases) {
    orvoEventSet set = load_text(dir, c.content, 0);
    expect_events(set.events, c.events, c.name);
    EXPECT_EQ(set.frames, c.frames) << c.name;
    EXPECT_EQ(set.types, std::vector<int32_t>{0}) << c.name;
  }
}

// Blank lines and whitespace-only lines are not reported. Lines that name a frame, such as "15 3",
// are not counted as skipped either. Only the first skipped line is quoted, cut to 60 characters
// plus "...". A repeated ID is named for the lowest frame, with a count of the others: frames 1, 2
// and 0 each repeat an ID, so frame 0's ID 4 is named with "2 more".
TEST(TxtRead, WarnsAboutLinesAndIdsThatLookWrong) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> warnings;  // each after the quoted path
  } cases[] = {
      {"every line read", "frame 1\nobject 1 5 5 1 1\n\n  \t\n1 2 0.1 0 0 1 1\n", {}},
      {"an empty file", "", {}},
      {"a comment among events",
       "frame 1\n# note\nobject 1 5 5 1 1\n",
       {"1 line matches no line form and was skipped (line 2: \"# note\")"}},
      {"lines that no form reads",
       "frame 1\nobject 1 5 5 1 1\nframes are\n15 3\nobject\t\x01\xC3\xA9\xFF\n",
       {"2 lines match no line form and were skipped (the first is line 3: \"frames are\")"}},
      {"a long line is shown in part",
       "1 1 1 0 0 1 1\n" + std::string(100, 'x') + "\n",
       {"1 line matches no line form and was skipped (line 2: \"" + std::string(60, 'x') + "...\")"}},
      {"a CSV file gives no event",
       "frame,id,x0,y0,x1,y1\n1,2,3,4,5,6\n",
       {"no events read; 1 line matches no line form (line 1: \"frame,id,x0,y0,x1,y1\")"}},
      {"a UTF-16 file gives no event",
       "\xFF\xFE"
       "f\0r\0a\0m\0e\0 \0001\0\n\0"s,
       {"no events read; 2 lines match no line form (the first is line 1: \"??f?r?a?m?e? ?1?\")"}},
      {"frames without objects", "frame 1\nframe 2\n", {"no events read"}},
      {"only lines below the confidence", "1 1 0.2 0 0 1 1\n", {"no events read"}},
      {"an ID twice in one frame",
       "frame 4\nobject 7 5 5 1 1\nobject 8 5 5 1 1\nobject 7 9 9 1 1\nframe 5\nobject 8 1 1 1 1\n",
       {"ID 7 appears more than once in frame 4"}},
      {"several IDs repeated",
       "1 3 1 0 0 1 1\n1 3 1 0 0 1 1\n1 3 1 0 0 1 1\n2 5 1 0 0 1 1\n2 5 1 0 0 1 1\n0 4 1 0 0 1 1\n0 4 1 0 0 "
       "1 1\n",
       {"ID 4 appears more than once in frame 0 (and 2 more IDs in their frames)"}},
      {"IDs repeated in frames that rise",
       "1 9 1 0 0 1 1\n1 2 1 0 0 1 1\n1 9 1 0 0 1 1\n2 3 1 0 0 1 1\n2 3 1 0 0 1 1\n",
       {"ID 9 appears more than once in frame 1 (and 1 more ID in their frames)"}},
      {"an ID repeated in a frame named twice",
       "frame 4\nobject 7 5 5 1 1\nframe 5\nobject 7 5 5 1 1\nframe 4\nobject 7 9 9 1 1\n",
       {"ID 7 appears more than once in frame 4"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.write("in.txt", c.content);
    orvoEventSet set;
    std::string why;
    orvoWarnings warnings;
    // Warnings accompany a successful load. A file that yields no events still returns 1 and only
    // warns "no events read".
    ASSERT_EQ(orvo_event_set_load_txt(&set, path, &why, &warnings), 1) << c.name << ": " << why;
    std::vector<std::string> want;
    // Each warning starts with the file path in double quotes followed by ": ".
    for (const std::string& w : c.warnings) want.push_back("\"" + path + "\": " + w);
    EXPECT_EQ(warnings, want) << c.name;
  }
}

// In the first case, "object 235 170.5 140.75 17 39.25" gives x0 = 2*(170.5-17) = 307 and y1 =
// 2*(140.75+39.25) = 360. The bare 42 registers frame 42, which sorts before 1000.
TEST(TxtRead, NumericLinesOfAnyLengthReadAsTextWhenChosenAutomatically) {
  // Bare frame numbers, partial lines and lines of more than seven fields are
  // text lines, whatever reader choice they go through.
  const struct {
    const char* name;
    std::string content;
    std::vector<int32_t> frames;
    Events events;
  } cases[] = {
      {"a bare frame number",
       "frame 1000\nobject 235 170.5 140.75 17 39.25\n  42\nobject 235 174.75 143.5 16.75 39\n",
       {42, 1000},
       {{1000, 235, 0, 307, 203, 375, 360}, {42, 235, 0, 316, 209, 383, 365}}},
      {"a numeric line that stops early",
       "13 5\n0 3 1 240 250 353 330 0\n0 1 1 130 66 242 126\n",
       {0, 13},
       {{0, 3, 0, 240, 250, 353, 330}, {0, 1, 0, 130, 66, 242, 126}}},
      {"an eighth number",
       "1000 1 0.727 536.16 344.5362 641.58 475.5361 0\n1001 1 0.7 445.9 252.90 560.3425 402.6\n"
       "1001 4 0.8 490.1419 48.5 505.9 195.9\n",
       {1000, 1001},
       {{1000, 1, 0, 536, 344, 641, 475}, {1001, 1, 0, 445, 252, 560, 402}, {1001, 4, 0, 490, 48, 505, 195}}},
      {"a trailing word",
       "100 3 1 333 372.0 377 406.000000 0\n100 8 1.0 392 478 451.0e0 526 extra\nframe 101\n"
       "object 2 87.25 139.5 22.25 37\n",
       {100, 101},
       {{100, 3, 0, 333, 372, 377, 406}, {100, 8, 0, 392, 478, 451, 526}, {101, 2, 0, 130, 205, 219, 353}}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    orvoEventSet set;
    std::string why;
    orvoWarnings warnings;
    std::vector<orvoMotRow> rows;
    // orvo_event_set_load chooses the reader itself and fills rows only for MOTChallenge input.
    // Every case here must therefore leave rows empty and go through the text reader.
    ASSERT_EQ(orvo_event_set_load(&set, dir.write("in.txt", c.content), &why, &warnings, &rows), 1)
        << c.name << ": " << why;
    EXPECT_TRUE(rows.empty()) << c.name << ": not read as MOTChallenge";
    EXPECT_EQ(set.frames, c.frames) << c.name;
    expect_events(set.events, c.events, c.name);
    // These lines are read as line forms, not skipped, so no warning is expected.
    EXPECT_TRUE(warnings.empty()) << c.name << ": " << (warnings.empty() ? "" : warnings[0]);
  }
}

// The default type set before loading goes to object lines and numeric lines alike. The type list
// then holds just that one value.
TEST(TxtRead, GivesEveryEventTheDefaultType) {
  TempDir dir;
  orvoEventSet set = load_text(dir, "frame 1\nobject 1 5 5 1 1\n1 2 1 0 0 4 4\n", 7);
  ASSERT_EQ(set.event_count(), 2u);
  EXPECT_EQ(set.events[0].type, 7);
  EXPECT_EQ(set.events[1].type, 7);
  EXPECT_EQ(set.types, std::vector<int32_t>{7});
}

TEST(TxtRead, ReadsLinesOfAnyLengthAsOneLine) {
  TempDir dir;
  // Longer than the reader's buffer, so the line spans refills.
  const std::string padding(3 << 20, ' ');
  // The digits before the first dot give frame 42, whatever the 100000 characters after the dot
  // are.
  const std::string long_name = "image00042." + std::string(100000, 'j');
  // The 3 << 20 = 3145728 spaces between "frame" and 9 must still read as frame 9.
  orvoEventSet set = load_text(
      dir, "frame" + padding + "9\n" + long_name + " 4 10 20 30 40\n#" + std::string(5000, '7') + "\n");
  expect_events(set.events, {{42, 4, 0, 10, 20, 30, 40}}, "long lines");
  // The comment is one line, not several whose runs of sevens would name
  // frames.
  EXPECT_EQ(set.frames, (std::vector<int32_t>{9, 42}));
  orvoWarnings warnings;
  // The file is loaded again only to collect warnings. The 5000-digit comment is counted as one
  // skipped line and quoted from its start.
  ASSERT_EQ(orvo_event_set_load_txt(&set, dir.path("in.txt"), nullptr, &warnings), 1);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("1 line matches no line form and was skipped (line 3: \"#777"), std::string::npos)
      << warnings[0];
}

TEST(TxtRead, BinaryGarbageGivesADefinedResult) {
  TempDir dir;
  // Seed 3 makes the 20 rounds of 4096 random bytes the same on every run.
  std::mt19937 rng(3);
  for (int round = 0; round < 20; ++round) {
    std::string bytes(4096, '\0');
    for (char& b : bytes) b = static_cast<char>(rng());
    // load_text still expects success on random bytes.
    orvoEventSet set = load_text(dir, bytes);
    // Each frame must be strictly greater than the previous one when compared as unsigned, which
    // also rules out repeated frames.
    for (size_t i = 1; i < set.frames.size(); ++i) {
      EXPECT_LT(static_cast<uint32_t>(set.frames[i - 1]), static_cast<uint32_t>(set.frames[i]));
    }
  }
}

// Both a missing file and dir.path("") must return -1, with a reason naming the file or mentioning
// "directory". The one event and one frame set beforehand must survive both failures.
TEST(TxtRead, FailureLeavesTheSetUntouched) {
  TempDir dir;
  orvoEventSet set;
  set.events = {{1, 2, 3, 4, 5, 6, 7}};
  set.frames = {1};
  std::string why;
  EXPECT_EQ(orvo_event_set_load_txt(&set, dir.path("none.txt"), &why), -1);
  EXPECT_NE(why.find("none.txt"), std::string::npos);
  EXPECT_EQ(orvo_event_set_load_txt(&set, dir.path(""), &why), -1);
  EXPECT_NE(why.find("directory"), std::string::npos);
  EXPECT_EQ(set.event_count(), 1u);
  EXPECT_EQ(set.frames, std::vector<int32_t>{1});
}

// Saving to "out" creates "out.txt". Events are grouped under their frame in frame order, keeping
// set order within a frame, and the type (5) is not written. Frame 3 has no events but still gets
// its line. The event 10..28 by 20..40 becomes centre (10+28)/4 = 9.5, written as 9, and half
// width (28-10)/4 = 4.5, written as 4.
TEST(TxtWrite, FramesThenObjectsAtHalfScale) {
  TempDir dir;
  orvoEventSet set;
  set.events = {{2, 9, 0, 0, 0, 4, 4}, {1, 3, 0, 10, 20, 30, 40}, {1, 4, 5, 10, 20, 28, 40}};
  set.frames = {1, 2, 3};
  ASSERT_EQ(orvo_event_set_save_txt(&set, dir.path("out")), 1);
  EXPECT_EQ(TempDir::read(dir.path("out.txt")),
            "frame\t1\n"
            "object\t3\t10\t15\t5\t5\n"
            "object\t4\t9\t15\t4\t5\n"
            "frame\t2\n"
            "object\t9\t1\t1\t1\t1\n"
            "frame\t3\n");
}

// Reading back, the 10..28 box returns as 2*(9-4) = 10 to 2*(9+4) = 26. The frame -3 line is
// written but dropped when read. Frame 4 survives as an empty frame line.
TEST(TxtWrite, ReadBackGivesFramesIdsAndEvenBoxes) {
  TempDir dir;
  orvoEventSet set;
  set.events = {{2, 5, 4, 10, 20, 30, 40},  // even edges, sides multiple of 4: exact
                {1, 6, 0, 10, 20, 28, 40},  // width 18: comes back 10..26
                {-3, 7, 0, 0, 0, 8, 8},     // negative frame: written, not read back
                {1, 8, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
  set.frames = {1, 2, 4, -3};
  // These types are not written. Every event read back takes the reader's default type 7 instead.
  set.types = {4, 0};
  ASSERT_EQ(orvo_event_set_save(&set, dir.path("round"), ORVO_SAVE_TXT), 1);
  orvoEventSet back;
  back.default_type = 7;
  ASSERT_EQ(orvo_event_set_load(&back, dir.path("round.txt")), 1);
  ASSERT_EQ(back.event_count(), 3u);
  // Frame 1's events come first, in set order, even though frame 2's event came first in the set.
  // The INT_MIN..INT_MAX box is checked only for frame, id and type.
  expect_events({back.events[0], back.events[1]},
                {{1, 6, 7, 10, 20, 26, 40},
                 {1, 8, 7, back.events[1].x0, back.events[1].y0, back.events[1].x1, back.events[1].y1}},
                "frame 1 in set order");
  expect_events({back.events[2]}, {{2, 5, 7, 10, 20, 30, 40}}, "frame 2");
  EXPECT_EQ(back.frames, (std::vector<int32_t>{1, 2, 4}));
  EXPECT_EQ(back.types, std::vector<int32_t>{7});
}

TEST(TxtWrite, CannotCreateTheFile) {
  TempDir dir;
  orvoEventSet set;
  std::string why;
  // The missing subdirectory makes file creation fail with -1. The reason names the full path with
  // ".txt" added.
  EXPECT_EQ(orvo_event_set_save_txt(&set, dir.path("missing/out"), &why), -1);
  EXPECT_NE(why.find("missing/out.txt"), std::string::npos) << why;
}
