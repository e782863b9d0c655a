// MOTChallenge files: the line parser, the event-set reader behind
// orvo_event_set_load, and the seqinfo.ini reader.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "events/orvo_event_mot.h"
#include "support/event_asserts.h"
#include "support/temp_dir.h"

using namespace std::string_literals;

// Accepted forms: commas with or without spaces, whitespace alone, a trailing comma, signs,
// exponents, a leading or trailing dot, and a final carriage return. The row fields are frame, id,
// left, top, width, height, confidence, class and visibility. Missing confidence, class and
// visibility default to 1, class 7.9 is truncated to 7, a frame of 1.0 counts as whole, and values
// past the ninth are ignored.
TEST(MotLine, Forms) {
  struct Case {
    const char* line;
    orvoMotRow row;
  } cases[] = {
      {"1,2,10.5,20.25,30,40,1,1,0.8", {1, 2, 10.5, 20.25, 30, 40, 1, 1, 0.8}},
      {"3, 4, 1, 2, 3, 4, -1, -1, -1, -1", {3, 4, 1, 2, 3, 4, -1, -1, -1}},
      {"5 6 1.5 2 3 4 0.9", {5, 6, 1.5, 2, 3, 4, 0.9, 1, 1}},
      {"7,8,1,2,3,4,", {7, 8, 1, 2, 3, 4, 1, 1, 1}},
      {"  9 ,\t10 , +1e1, -2.5e-1 , .5, 4.\r", {9, 10, 10, -0.25, 0.5, 4, 1, 1, 1}},
      {"1.0,-3,0,0,1,1,0,7.9,0.1", {1, -3, 0, 0, 1, 1, 0, 7, 0.1}},
      {"2,2,1,1,1,1,1,1,1,55,66", {2, 2, 1, 1, 1, 1, 1, 1, 1}},
      {"2,2,1e-400,1,1,1", {2, 2, 0, 1, 1, 1, 1, 1, 1}},  // too small for a real: 0, as Python reads it
  };
  for (const Case& c : cases) {
    orvoMotRow row;
    bool blank = true;
    std::string reason;
    ASSERT_TRUE(orvo_mot_parse_line(c.line, &row, &blank, &reason)) << c.line << ": " << reason;
    EXPECT_FALSE(blank);
    EXPECT_EQ(row.frame, c.row.frame) << c.line;
    EXPECT_EQ(row.id, c.row.id) << c.line;
    EXPECT_EQ(row.left, c.row.left) << c.line;
    EXPECT_EQ(row.top, c.row.top) << c.line;
    EXPECT_EQ(row.width, c.row.width) << c.line;
    EXPECT_EQ(row.height, c.row.height) << c.line;
    EXPECT_EQ(row.confidence, c.row.confidence) << c.line;
    EXPECT_EQ(row.object_class, c.row.object_class) << c.line;
    EXPECT_EQ(row.visibility, c.row.visibility) << c.line;
  }
}

// Each reason must begin with the expected text, which may go on. Empty, hexadecimal, doubled-sign
// or space-joined values are not numbers; nan and inf are not finite; an ID beyond 32 bits is not
// whole; overflow of either sign is too large. Every one of these reports blank as false. A line
// of only white space returns false with blank set, which tells a skippable line from a bad one.
TEST(MotLine, ErrorsSayWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"1,2,3,4,5", "5 values, a box needs at least 6"},
      {"1,2,3,4,5,x", "value 6 (\"x\") is not a number"},
      {"1,2,3,,5,6", "value 4 (\"\") is not a number"},
      {"1,2,3,4,5,6,nan", "value 7 (\"nan\") is not finite"},
      {"1,2,inf,4,5,6", "value 3 (\"inf\") is not finite"},
      {"1.5,2,3,4,5,6", "the frame (\"1.5\") is not a whole number"},
      {"1,3000000000,3,4,5,6", "the id (\"3000000000\") is not a whole number"},
      {"1,2,3,4,5,6 7", "value 6 (\"6 7\") is not a number"},
      {"1,2,0x10,4,5,6", "value 3 (\"0x10\") is not a number"},
      {"1,2,+-3,4,5,6", "value 3 (\"+-3\") is not a number"},
      {"1,2,1e309,4,5,6", "value 3 (\"1e309\") is too large"},
      {"1 2 3 4 5 -1e999", "value 6 (\"-1e999\") is too large"},
  };
  for (const auto& [line, expected] : cases) {
    orvoMotRow row;
    bool blank = true;
    std::string reason;
    EXPECT_FALSE(orvo_mot_parse_line(line, &row, &blank, &reason)) << line;
    EXPECT_FALSE(blank) << line;
    EXPECT_EQ(reason.rfind(expected, 0), 0u) << line << ": " << reason;
  }
  orvoMotRow row;
  bool blank = false;
  std::string reason;
  EXPECT_FALSE(orvo_mot_parse_line(" \t\r", &row, &blank, &reason));
  EXPECT_TRUE(blank);
}

// 20000 random decimals with up to nine fraction digits must match std::from_chars bit for bit.
// from_chars rounds to the nearest double, so any rounding on the parser's side would show.
TEST(MotLine, DecimalsReadExactlyAsACorrectlyRoundedParse) {
  std::mt19937_64 random(21);
  for (int k = 0; k < 20000; ++k) {
    const int whole = static_cast<int>(random() % 100000) - 50000;
    const int decimals = static_cast<int>(random() % 10);
    std::string text = std::to_string(whole);
    if (decimals > 0) {
      text += '.';
      for (int d = 0; d < decimals; ++d) text += static_cast<char>('0' + random() % 10);
    }
    double expected = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    orvoMotRow row;
    bool blank = false;
    std::string reason;
    ASSERT_TRUE(orvo_mot_parse_line("1,1," + text + ",0,1,1", &row, &blank, &reason)) << text;
    ASSERT_EQ(row.left, expected) << text;
  }
}

TEST(MotRead, ErrorNamesFileAndLine) {
  TempDir dir;
  std::vector<orvoMotRow> rows;
  std::string why;
  const std::string path = dir.write("t.txt",
                                     "\xEF\xBB\xBF"
                                     "1,1,0,0,5,5,1\n\n2,1,0,0,5,5,1\r\n2,2,zero,0,5,5\n");
  EXPECT_FALSE(orvo_mot_read(path, &rows, &why));
  EXPECT_EQ(why, "\"" + path + "\": line 4: value 3 (\"zero\") is not a number");
  EXPECT_FALSE(orvo_mot_read(dir.path("missing.txt"), &rows, &why));
  EXPECT_NE(why.find("missing.txt"), std::string::npos);

  ASSERT_TRUE(orvo_mot_read(dir.write("u.txt",
                                      "\xEF\xBB\xBF"
                                      "1,1,0,0,5,5,1\n\n2,1,0,0,5,5,1\r\n3,1,0,0,5,5"),
                            &rows, &why))
      << why;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].frame, 3);
}

// Files of several MiB, read by one thread and by several: the same boxes,
// and the same message for the first line that is no box, however far in.
TEST(MotRead, ThreadsGiveTheSameBoxesAndErrors) {
  TempDir dir;
  auto lines = [](const char* end, size_t bad_line) {
    std::string text = "frame,id,left,top,width,height,conf,class,vis" + std::string(end);
    for (size_t n = 2; n <= 120000; ++n) {
      if (n == bad_line) {
        text += "7,7,1,1,x,1" + std::string(end);
      } else if (n % 1000 == 0) {
        text += "   " + std::string(end);  // blank
      } else {
        text += std::to_string(n / 10) + "," + std::to_string(n % 10) + "," + std::to_string(n % 977) +
                ".25,3,40.5,80,1,1,0.5" + end;
      }
    }
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    size_t bad_line;  // 0: none
  } cases[] = {
      {"lf", lines("\n", 0), 0},
      {"crlf", lines("\r\n", 0), 0},
      {"cr", lines("\r", 0), 0},
      {"no last end", lines("\n", 0) + "5,5,1,1,1,1", 0},
      {"bad early", lines("\n", 3), 3},
      {"bad late", lines("\n", 99999), 99999},
      {"bad late crlf", lines("\r\n", 77777), 77777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("big.txt", c.text);
    std::vector<orvoMotRow> one, many;
    std::string why_one, why_many;
    // One thread and three must agree on success, rows and message. The line number in a message
    // is therefore counted over the whole file, whatever the thread count and the line end.
    const bool read_one = orvo_mot_read(path, &one, &why_one, 1);
    const bool read_many = orvo_mot_read(path, &many, &why_many, 3);
    EXPECT_EQ(read_many, read_one);
    EXPECT_EQ(read_one, c.bad_line == 0) << why_one;
    EXPECT_EQ(why_many, why_one);
    if (c.bad_line != 0) {
      EXPECT_NE(why_many.find("line " + std::to_string(c.bad_line) + ": value 5 (\"x\") is not a number"),
                std::string::npos)
          << why_many;
      continue;
    }
    // The appended row without a line end is the only text that ends in '1', which accounts for
    // the added row.
    EXPECT_EQ(one.size(), 119999u - 120 + (c.text.back() == '1' ? 1 : 0));
    ASSERT_EQ(many.size(), one.size());
    for (size_t k = 0; k < one.size(); ++k) {
      ASSERT_TRUE(many[k].frame == one[k].frame && many[k].id == one[k].id && many[k].left == one[k].left &&
                  many[k].visibility == one[k].visibility)
          << "row " << k;
    }
  }
}

// x0 and y0 are left and top truncated toward zero, and x1 and y1 are left + width and top +
// height truncated. For example, 10.7 + 5.5 = 16.2 gives 16, and -3.5 gives -3 while -3.5 + 10 =
// 6.5 gives 6. Every event takes the set's default_type, rows with confidence 0 or -1 are kept,
// and the frame list is sorted.
TEST(MotEventSet, LoadsByContentWithTheUsualConversion) {
  TempDir dir;
  orvoEventSet set;
  set.default_type = 4;
  std::string why;
  orvoWarnings warnings;
  const std::string path = dir.write(
      "gt.txt", "\n3,7,10.7,20.2,5.5,5.9,-1,-1,-1,-1\n1,2,-3.5,0,10,10,0.1,1,1\n3,8,0,0,1,1,0,2,1\n");
  ASSERT_EQ(orvo_event_set_load(&set, path, &why, &warnings), 1) << why;
  // x1 = left + width, truncated toward zero; no confidence filter.
  expect_events(set.events, {{3, 7, 4, 10, 20, 16, 26}, {1, 2, 4, -3, 0, 6, 10}, {3, 8, 4, 0, 0, 1, 1}},
                "MOT");
  EXPECT_EQ(set.frames, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(set.types, std::vector<int32_t>{4});
  EXPECT_TRUE(warnings.empty());

  // Five numbers, or no commas, is not the format: the text reader takes it.
  orvoEventSet five;
  // The text reader finds no box in this file and still returns 1.
  ASSERT_EQ(orvo_event_set_load(&five, dir.write("five.txt", "1,2,3,4,5\n"), &why), 1);
  EXPECT_TRUE(five.events.empty());
  orvoEventSet numeric;
  // Read as text, the seven values are frame, id, a third value that is not kept, and the four
  // corners; the type is 0.
  ASSERT_EQ(orvo_event_set_load(&numeric, dir.write("numeric.txt", "1 2 0.9 10 20 30 40\n"), &why), 1);
  expect_events(numeric.events, {{1, 2, 0, 10, 20, 30, 40}}, "numeric line");
}

TEST(MotEventSet, RecognisedByTheFormOfTheirLines) {
  // Whether the loader takes the file as MOTChallenge (its rows given back)
  // or as text, and what the MOTChallenge reader then says.
  const struct {
    const char* name;
    std::string content;
    size_t rows;  // 0: read as text
    const char* error;
  } cases[] = {
      {"commas", "1,2,10,20,30,40\n", 1, ""},
      {"white space, nine values", "1 2 10 20 30 40 1 1 0.5\n2 2 10 20 30 40 1 1 0.5\n", 2, ""},
      {"tabs, ten values", "1\t2\t10\t20\t30\t40\t0.9\t-1\t-1\t-1\n", 1, ""},
      {"white space, six values", "1 2 10 20 30 40\n", 1, ""},
      {"white space, seven values: the text form", "1 2 0.9 10 20 30 40\n", 0, ""},
      {"white space, eight values that make sense as text",
       "1000 1 0.727 536.16 344.5362 641.58 475.5361 0\n1001 1 0.7 445.9 252.90 560.3425 402.6\n", 0, ""},
      {"white space, seven values whose text box is inverted", "1 2 10 20 30 40 1\n", 1, ""},
      {"white space, mostly inverted as text",
       "1 2 10 20 30 40 1 1 1\n2 2 0.5 20 30 40 50 1 1\n3 2 10 20 30 40 1 1 1\n", 3, ""},
      {"white space, half inverted as text", "1 2 10 20 30 40 1 1 1\n2 2 0.5 20 30 40 50 1 1\n", 0, ""},
      {"white space, a negative size", "1 2 10 20 30 40 1 1 1\n2 2 10 20 -30 40 1 1 1\n", 0, ""},
      {"white space, a frame that is no whole number", "1 2 10 20 30 40 1 1 1\n2.5 2 10 20 30 40 1 1 1\n", 0,
       ""},
      {"white space, a text line among the boxes", "1 2 10 20 30 40 1 1 1\nframe 3\n", 0, ""},
      {"a header first", "frame,id,bb_left,bb_top,bb_width,bb_height,conf\n1,2,10,20,30,40,1\n", 1, ""},
      {"a header of words, then text lines", "# frame id conf x0 y0 x1 y1\n1 2 0.9 10 20 30 40\n", 0, ""},
      {"empty lines and a byte-order mark first", "\xEF\xBB\xBF\n \t\n1,2,10,20,30,40\n", 1, ""},
      {"carriage returns alone", "1,2,10,20,30,40\r2,2,10,20,30,40\r", 2, ""},
      {"a number too large", "1,2,1e309,20,30,40\n", 0, "line 1: value 3 (\"1e309\") is too large"},
      {"a header not first", "1,2,10,20,30,40\nframe,id,x,y,w,h\n", 0,
       "line 2: value 1 (\"frame\") is not a number"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.write("in.txt", c.content);
    orvoEventSet set;
    std::string why;
    std::vector<orvoMotRow> rows;
    // The fifth argument receives the parsed rows when the file is read as MOTChallenge and stays
    // empty for text.
    const int loaded = orvo_event_set_load(&set, path, &why, nullptr, &rows);
    if (*c.error) {
      EXPECT_EQ(loaded, -1) << c.name;
      EXPECT_EQ(why, "\"" + path + "\": " + c.error) << c.name;
      continue;
    }
    ASSERT_EQ(loaded, 1) << c.name << ": " << why;
    EXPECT_EQ(rows.size(), c.rows) << c.name;
    if (c.rows > 0) EXPECT_EQ(set.events.size(), c.rows) << c.name;
    else EXPECT_GE(set.events.size(), 1u) << c.name;
    // orvo_mot_is_mot_file must reach the loader's decision on its own.
    EXPECT_EQ(orvo_mot_is_mot_file(path), c.rows > 0) << c.name;
    if (c.rows > 0) {
      EXPECT_EQ(rows[0].width, 30.0) << c.name;
    }
  }
}

TEST(MotEventSet, AGuessIsToldAndTheUserChooses) {
  TempDir dir;
  // A MOTChallenge Ground Truth with its commas replaced by spaces.
  const std::string spaced = dir.write("spaced.txt", "1 1 912 484 97 109 0 7 1\n1 2 1338 418 167 379 1 1 1\n");
  const std::string text = dir.write("text.txt", "1 2 10 20 30 40 1 1 1\n2 2 10 20 30 40 1 1 1\n");
  const std::string commas = dir.write("commas.txt", "1,2,10,20,30,40\n");
  const std::string xml_named = dir.write("frames.xml", "frame 1\nobject 2 5 5 1 1\n");
  const struct {
    std::string path;
    orvoFileFormat format;
    Events events;
    bool rows;
    bool warned;
  } cases[] = {
      {spaced, orvoFileFormat::automatic, {{1, 1, 0, 912, 484, 1009, 593}, {1, 2, 0, 1338, 418, 1505, 797}}, true,
       true},
      {spaced, orvoFileFormat::text, {{1, 1, 0, 484, 97, 109, 0}, {1, 2, 0, 418, 167, 379, 1}}, false, false},
      {spaced, orvoFileFormat::mot, {{1, 1, 0, 912, 484, 1009, 593}, {1, 2, 0, 1338, 418, 1505, 797}}, true, false},
      {text, orvoFileFormat::text, {{1, 2, 0, 20, 30, 40, 1}, {2, 2, 0, 20, 30, 40, 1}}, false, false},
      {commas, orvoFileFormat::automatic, {{1, 2, 0, 10, 20, 40, 60}}, true, false},
      {commas, orvoFileFormat::text, {}, false, false},
      {xml_named, orvoFileFormat::text, {{1, 2, 0, 8, 8, 12, 12}}, false, false},
  };
  for (const auto& c : cases) {
    const std::string name = c.path + " as " + orvo_file_format_name(c.format);
    orvoEventSet set;
    std::string why;
    orvoWarnings warnings;
    std::vector<orvoMotRow> rows;
    ASSERT_EQ(orvo_event_set_load(&set, c.path, &why, &warnings, &rows, c.format), 1) << name << ": " << why;
    expect_events(set.events, c.events, name.c_str());
    EXPECT_EQ(!rows.empty(), c.rows) << name;
    const bool warned = std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
      return w.find("read as a MOTChallenge file") != std::string::npos &&
             w.find("choose the format \"text\"") != std::string::npos;
    });
    EXPECT_EQ(warned, c.warned) << name;
  }
  // XML asked for a text file: the XML reader's refusal, naming the file.
  orvoEventSet set;
  std::string why;
  EXPECT_EQ(orvo_event_set_load(&set, text, &why, nullptr, nullptr, orvoFileFormat::xml), -1);
  EXPECT_NE(why.find(text), std::string::npos) << why;

  orvoFileFormat format{};
  // Format names round-trip through parse and name, and parsing is case-sensitive, so MOT is
  // refused.
  for (const char* word : {"auto", "text", "xml", "mot"}) {
    ASSERT_TRUE(orvo_file_format_parse(word, &format)) << word;
    EXPECT_STREQ(orvo_file_format_name(format), word);
  }
  EXPECT_FALSE(orvo_file_format_parse("MOT", &format));
}

// A named pipe can be read only once, so the loader must decide the format and parse from the same
// bytes. Opening the pipe for writing blocks until the loader opens it, hence the writer thread,
// which is joined after loading. The MOTChallenge content yields two rows with left 10.5, the text
// content yields one event and no rows, and orvo_mot_is_mot_file returns false for the pipe.
TEST(MotEventSet, APipeIsReadOnceWhateverItsForm) {
  TempDir dir;
  const std::string fifo = dir.path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& content :
       {"\n1 2 10.5 20 30 40 1 1 1\n1 3 0 0 5 5 1 1 1\n"s, "frame 1\nobject 2 5 5 1 1\n"s}) {
    std::thread writer([&] { std::ofstream(fifo) << content; });
    orvoEventSet set;
    std::string why;
    std::vector<orvoMotRow> rows;
    ASSERT_EQ(orvo_event_set_load(&set, fifo, &why, nullptr, &rows), 1) << why;
    writer.join();
    EXPECT_FALSE(orvo_mot_is_mot_file(fifo)) << "a pipe is never looked at twice";
    if (content[0] == '\n') {
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_EQ(rows[0].left, 10.5);
      EXPECT_EQ(set.events.size(), 2u);
    } else {
      EXPECT_TRUE(rows.empty());
      expect_events(set.events, {{1, 2, 0, 8, 8, 12, 12}}, "text through a pipe");
    }
  }
}

TEST(MotEventSet, BrokenLineFailsAndRepeatedIdsWarn) {
  TempDir dir;
  orvoEventSet set;
  set.events = {{1, 2, 3, 4, 5, 6, 7}};
  std::string why;
  const std::string broken = dir.write("broken.txt", "1,1,0,0,5,5,1\n1,2,0,0,5\n");
  EXPECT_EQ(orvo_event_set_load(&set, broken, &why), -1);
  EXPECT_EQ(why, "\"" + broken +
                     "\": line 2: 5 values, a box needs at least 6 (frame, id, left, top, width, height)");
  EXPECT_EQ(set.events.size(), 1u);

  // The first repeat in file order, whether each frame's boxes come together
  // or a frame comes back later.
  const struct {
    const char* text;
    size_t boxes;
    const char* said;
  } cases[] = {
      {"1,1,0,0,5,5\n1,1,1,1,5,5\n2,1,0,0,5,5\n2,1,0,0,5,5\n", 4, "2 boxes repeat an ID already given in its frame, the first: frame 1, ID 1"},
      {"1,5,0,0,5,5\n1,9,0,0,5,5\n1,9,1,1,5,5\n1,5,2,2,5,5\n", 4, "2 boxes repeat an ID already given in its frame, the first: frame 1, ID 9"},
      {"1,4,0,0,5,5\n2,4,0,0,5,5\n2,3,0,0,5,5\n1,4,0,0,5,5\n", 4, "1 box repeats an ID already given in its frame, the first: frame 1, ID 4"},
      {"3,4,0,0,5,5\n1,4,0,0,5,5\n3,4,0,0,5,5\n1,2,0,0,5,5\n", 4, "1 box repeats an ID already given in its frame, the first: frame 3, ID 4"},
      {"1,4,0,0,5,5\n2,4,0,0,5,5\n1,3,0,0,5,5\n", 3, nullptr},
  };
  for (const auto& c : cases) {
    orvoWarnings warnings;
    const std::string file = dir.write("twice.txt", c.text);
    ASSERT_EQ(orvo_event_set_load(&set, file, &why, &warnings), 1) << why;
    EXPECT_EQ(set.events.size(), c.boxes) << c.text;
    if (!c.said) {
      EXPECT_TRUE(warnings.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u) << c.text;
    EXPECT_EQ(warnings[0], "\"" + file + "\": " + c.said) << c.text;
  }
}

// Only the [Sequence] section counts: the key is matched in any case, with spaces allowed around
// the equals sign, and a seqLength in a later section is ignored. The length must be a positive
// whole number. Lone carriage returns end lines as well, giving 9 for the last file.
TEST(MotLayoutFiles, SeqinfoAndSeqmap) {
  TempDir dir;
  int32_t length = 0;
  std::string why;
  ASSERT_TRUE(orvo_mot_read_seqinfo(
      dir.write("a.ini",
                "[Sequence]\r\nname=A\r\nframeRate=30\r\nSEQLENGTH = 412\r\n[Other]\r\nseqLength=3\r\n"),
      &length, &why))
      << why;
  EXPECT_EQ(length, 412);
  const std::pair<const char*, const char*> bad[] = {
      {"[Other]\nseqLength=3\n", "has no seqLength in its [Sequence] section"},
      {"[Sequence]\nseqLength=12.5\n", "seqLength \"12.5\" is not a positive whole number"},
      {"[Sequence]\nseqLength=0\n", "seqLength \"0\" is not a positive whole number"},
  };
  for (const auto& [content, reason] : bad) {
    const std::string path = dir.write("b.ini", content);
    EXPECT_FALSE(orvo_mot_read_seqinfo(path, &length, &why)) << content;
    EXPECT_EQ(why, "\"" + path + "\": " + reason);
  }
  ASSERT_TRUE(orvo_mot_read_seqinfo(dir.write("c.ini", "[Sequence]\nname=A\rseqLength=9\r[Other]\rseqLength=3\n"),
                                    &length, &why))
      << why;
  EXPECT_EQ(length, 9);
}

TEST(MotRead, ALoneCarriageReturnEndsALineAfterLineFeeds) {
  // Each way in: the box reader, and the event-set loader that tells the
  // format first. A lone "\r" is a line end, "\r\n" one line end, and the
  // lines it adds count in the numbers of later lines.
  const std::string good = "1,1,0,0,5,5,1\n2,1,0,0,5,5,1\r3,1,0,0,5,5,1\r\n4,1,0,0,5,5,1\r\r5,1,0,0,5,5";
  const std::string bad = "1,1,0,0,5,5,1\n2,1,0,0,5,5,1\r3,1,0,0,5,5,1\r\n4,1,zero,0,5,5\n";
  TempDir dir;
  const std::string good_path = dir.write("good.txt", good), bad_path = dir.write("bad.txt", bad);
  std::vector<orvoMotRow> rows;
  std::string why;
  ASSERT_TRUE(orvo_mot_read(good_path, &rows, &why)) << why;
  ASSERT_EQ(rows.size(), 5u);
  for (size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k].frame, static_cast<int32_t>(k + 1));
  orvoEventSet set;
  std::vector<orvoMotRow> loaded;
  ASSERT_EQ(orvo_event_set_load(&set, good_path, &why, nullptr, &loaded), 1) << why;
  EXPECT_EQ(loaded.size(), 5u);
  EXPECT_EQ(set.events.size(), 5u);

  const std::string message = "\"" + bad_path + "\": line 4: value 3 (\"zero\") is not a number";
  EXPECT_FALSE(orvo_mot_read(bad_path, &rows, &why));
  EXPECT_EQ(why, message);
  // The loader detects the format and then fails with the same message as the reader.
  EXPECT_EQ(orvo_event_set_load(&set, bad_path, &why, nullptr, &loaded), -1);
  EXPECT_EQ(why, message);
}

// The bulk of a file is read where it lies, the rare forms by the line
// parser: every form, read from a file among ordinary lines, gives the line
// parser's box or its message with the file and the line.
TEST(MotRead, EveryFormInAFileAsTheLineParserReadsIt) {
  const char* forms[] = {
      "1,2,10.5,20.25,30,40,1,1,0.8", "3, 4, 1, 2, 3, 4, -1, -1, -1, -1", "5 6 1.5 2 3 4 0.9",
      "7,8,1,2,3,4,", "7,8,1,2,3,4, \t", "  9 ,\t10 , +1e1, -2.5e-1 , .5, 4.", "1.0,-3,0,0,1,1,0,7.9,0.1",
      "2,2,1,1,1,1,1,1,1,55,66", "2,2,1e-400,1,1,1", "2,2,4.9e-320,1,1,1", "2,2,-0,-0.0,1,1",
      "2,2,0.1000000000000000055511151231257827,1234567890.123456789,1e22,1E-5",
      "2,2,123456789012345,1234567890123456,.5,7.", "-5,-6,-7.25,-.5,-8.,-9", "2,2,1e,1,1,1",
      "1,2,3,4,5", "1,2,3,4,5,x", "1,2,3,,5,6", "1,2,3,4,5,6,nan", "1,2,inf,4,5,6", "1,2,-inf,4,5,6",
      "1.5,2,3,4,5,6", "1,3000000000,3,4,5,6", "1,2,3,4,5,6 7", "1,2,0x10,4,5,6", "1,2,+-3,4,5,6",
      "1,2,--3,4,5,6", "1,2,1e309,4,5,6", "1 2 3 4 5 -1e999", "1,2,3,4,5,6,,", ",1,2,3,4,5,6", "1,2,.,4,5,6",
      "1,2,3,4,5,6\v", "   ", "",
  };
  TempDir dir;
  const std::string ordinary = "4,4,100.5,200.25,30.125,40,1,1,0.5\n";
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    std::string text;
    for (int k = 0; k < 500; ++k) text += ordinary;
    text += std::string(form) + "\n";
    for (int k = 0; k < 500; ++k) text += ordinary;
    const std::string path = dir.write("form.txt", text);
    orvoMotRow expected;
    bool blank = false;
    std::string reason;
    const bool parsed = orvo_mot_parse_line(form, &expected, &blank, &reason);
    std::vector<orvoMotRow> rows;
    std::string why;
    const bool read = orvo_mot_read(path, &rows, &why);
    ASSERT_EQ(read, parsed || blank) << why;
    if (!read) {
      EXPECT_EQ(why, "\"" + path + "\": line 501: " + reason);
      continue;
    }
    ASSERT_EQ(rows.size(), parsed ? 1001u : 1000u);
    if (!parsed) continue;
    const orvoMotRow& row = rows[500];
    EXPECT_EQ(row.frame, expected.frame);
    EXPECT_EQ(row.id, expected.id);
    for (const auto& [got, want] : {std::pair{row.left, expected.left}, {row.top, expected.top},
                                    {row.width, expected.width}, {row.height, expected.height},
                                    {row.confidence, expected.confidence}, {row.visibility, expected.visibility}}) {
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " " << want;  // -0 apart from 0
    }
    EXPECT_EQ(row.object_class, expected.object_class);
    EXPECT_EQ(rows[501].left, 100.5);
  }
}

// 50000 rows, with up to eleven fraction digits and, on every seventh row, an exponent from -20 to
// 19, must equal std::from_chars exactly.
TEST(MotRead, DecimalsInAFileReadExactly) {
  std::mt19937_64 random(8);
  std::string text;
  std::vector<double> expected;
  for (int k = 0; k < 50000; ++k) {
    std::string number = std::to_string(static_cast<int64_t>(random() % 2000000) - 1000000);
    const int decimals = static_cast<int>(random() % 12);
    if (decimals > 0) number += '.';
    for (int d = 0; d < decimals; ++d) number += static_cast<char>('0' + random() % 10);
    if (k % 7 == 0) number += "e" + std::to_string(static_cast<int>(random() % 40) - 20);
    double value = 0.0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    expected.push_back(value);
    text += "1," + std::to_string(k) + "," + number + ",0,1,1\n";
  }
  TempDir dir;
  std::vector<orvoMotRow> rows;
  std::string why;
  ASSERT_TRUE(orvo_mot_read(dir.write("decimals.txt", text), &rows, &why)) << why;
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t k = 0; k < rows.size(); ++k) ASSERT_EQ(rows[k].left, expected[k]) << "row " << k;
}

namespace {

// Coordinates are compared by bytes so that -0 and 0 differ. The considered flag and the class
// must match as well.
bool same_box(const orvoMotCompactRow& a, const orvoMotCompactRow& b) {
  return a.frame == b.frame && a.id == b.id && std::memcmp(&a.left, &b.left, sizeof a.left) == 0 &&
         std::memcmp(&a.top, &b.top, sizeof a.top) == 0 &&
         std::memcmp(&a.width, &b.width, sizeof a.width) == 0 &&
         std::memcmp(&a.height, &b.height, sizeof a.height) == 0 && a.object_class == b.object_class &&
         a.considered == b.considered;
}

}  // namespace

// The compact boxes the standard metrics read are filled by the same reader:
// for every form, line end and thread count, the full rows' boxes, or the
// same message.
TEST(MotRead, CompactBoxesAreTheRowsBoxesWithTheSameErrors) {
  const std::string ordinary = "4,4,100.5,200.25,30.125,40,1,1,0.5\n";
  const std::string forms[] = {
      "1,2,10.5,20.25,30,40,0.9,1,0.8",  // consider flag truncated: 0
      "1,2,10.5,20.25,30,40,-0.9,1",     // also 0
      "1,2,10.5,20.25,30,40,1.9,7.5",    // 1, class 7
      "3, 4, 1, 2, 3, 4, -1, -1, -1, -1",
      "5 6 1.5 2 3 4 0",
      "  9 ,\t10 , +1e1, -2.5e-1 , .5, 4.",
      "2,2,-0,-0.0,1,1,1e300,3e9",
      "2,2,1e-400,1,1,1",
      "header,a,b,c,d,e",
      "1,2,3,4,5,x",
      "1,2,inf,4,5,6",
      "1,2,3,4,5,6\r2,3,4,5,6,7,0",
      "1,2,3,4,5,6\r\n",
  };
  TempDir dir;
  for (const std::string& form : forms) {
    for (const bool first : {true, false}) {
      SCOPED_TRACE(form + (first ? " first" : " among others"));
      std::string text = first ? std::string() : ordinary;
      text += form + "\n";
      for (int k = 0; k < 3000; ++k) text += ordinary;  // enough for several threads
      const std::string path = dir.write("compact.txt", text);
      // Both readers must agree on success and message, and each compact box must equal
      // orvo_mot_compact_of applied to the full row at the same position.
      for (const unsigned threads : {1u, 3u}) {
        std::vector<orvoMotRow> rows;
        std::vector<orvoMotCompactRow> boxes;
        std::string why_rows, why_boxes;
        const bool read_rows = orvo_mot_read(path, &rows, &why_rows, threads);
        ASSERT_EQ(orvo_mot_read(path, &boxes, &why_boxes, threads), read_rows);
        EXPECT_EQ(why_boxes, why_rows);
        if (!read_rows) continue;
        ASSERT_EQ(boxes.size(), rows.size());
        for (size_t k = 0; k < rows.size(); ++k) {
          ASSERT_TRUE(same_box(boxes[k], orvo_mot_compact_of(rows[k]))) << "row " << k;
        }
      }
    }
  }
}

TEST(MotRead, CompactBoxKeepsTheConsiderFlagAsTruncated) {
  struct Case {
    double confidence;
    bool considered;
  } cases[] = {{1, true}, {0, false}, {0.99, false}, {-0.99, false}, {-1, true}, {2.5, true}, {1e300, true}};
  for (const Case& c : cases) {
    orvoMotRow row;
    row.confidence = c.confidence;
    row.object_class = 12;
    const orvoMotCompactRow box = orvo_mot_compact_of(row);
    EXPECT_EQ(box.considered, c.considered) << c.confidence;
    EXPECT_EQ(box.object_class, 12);
  }
}
