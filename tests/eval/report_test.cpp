/*
 * Tests the evaluation report: the full report and brief lines against golden files, saving over
 * existing files, failure messages that keep earlier contents whole, sequence names taken from
 * paths, a decimal point under any locale, the number formatters against snprintf, the
 * block-buffered text writer, byte equality with the printf reference, and the dense, sparse and
 * omitted map layouts. Helpers build a small hand-made sequence and a large synthetic one, capture
 * written report text through open_memstream, and bound file sizes to make a disk fill up part
 * way.
 */
#include <cfloat>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "eval/eval_support.h"
#include "eval/orvo_report_text.h"
#include "eval/printf_report.h"
#include "support/temp_dir.h"
#include "tools/orvo_synth.h"

namespace {

// GT IDs 3 and 5 over the listed frames 1, 2, 4 (no boxes) and 5; trackers 1,
// 2, 7 and 9, the last only in the unlisted frame 3. Tracker 1 follows 3 and
// jumps to 5 in frame 5, tracker 2 doubles it on 3 in frame 2, 7 is a false
// positive.
EvalPtr golden_sequence() {
  // The golden files report.txt and brief.txt hold the report of exactly these boxes, so any
  // change here changes what those files must contain.
  return evaluate({box(1, 3, 0, 0, 10, 10), box(1, 5, 50, 0, 60, 10), box(2, 3, 0, 0, 10, 10),
                   box(2, 5, 50, 0, 60, 10), box(5, 5, 50, 0, 60, 10)},
                  {box(1, 1, 0, 0, 10, 10), box(2, 1, 5, 0, 15, 10), box(2, 2, 0, 0, 10, 10),
                   box(2, 7, 100, 100, 110, 110), box(3, 9, 0, 0, 10, 10), box(5, 1, 50, 0, 60, 10)},
                  {1, 2, 4, 5});
}

std::string golden(const std::string& name) {
  // The test data directory comes from the build through the ORVO_EVAL_TEST_DATA macro.
  return TempDir::read(std::string(ORVO_EVAL_TEST_DATA) + "/" + name);
}

// Files written while this lives cannot grow beyond `bytes`.
class FileSizeLimit {
 public:
  // The current limit and the SIGXFSZ handler are saved first so the destructor can put both back.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process, so the save functions get to report it.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered; the hard limit is kept, so the destructor can raise it
    // again.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit is restored before the handler, so SIGXFSZ stays ignored for as long as the lower
    // limit holds.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

// A sequence with many IDs: objects come and go and the tracker loses them.
EvalPtr many_ids_sequence() {
  orvoSynthParams params;
  // A fixed seed makes the sequence, and so the ID counts asserted in
  // WriterMatchesPrintfByteForByte, the same on every run.
  params.seed = 11;
  params.frames = 600;
  params.objects = 30;
  // 30 objects over 600 frames with a mean life of 60 and fragments at a rate of 0.03 give many
  // short tracks, which the tests count as more than 200 GT and 400 tracker IDs.
  params.mean_life = 60;
  params.fragment_rate = 0.03;
  params.enter_and_leave = false;
  const orvoSynthSequence sequence = orvo_synth_generate(params);
  EvalPtr EE = make_eval();
  EE->gt = orvo_synth_truth_set(sequence);
  EE->e = orvo_synth_detection_set(sequence);
  // init must come before process; the thresholds 0.33 and 0.1 are also among the values
  // NumbersAsPrintfPrintsThem checks.
  orvo_events_eval_init(EE.get(), 0.33f, 0.1f, nullptr, 0);
  orvo_events_eval_process(EE.get());
  return EE;
}

std::string report_text(const orvoEventsEval* EE, const std::string& sequence_path, orvoReportMaps maps) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  // A failed write is recorded as a test failure, but whatever text was captured is still returned
  // for comparison.
  EXPECT_EQ(orvo_events_eval_write_report(out, EE, sequence_path, maps), 1);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// hexfloat prints the exact binary value, so a failing case names the exact double, for example
// 0.5 as 0x1p-1.
std::string hex(double value) {
  std::ostringstream text;
  text << std::hexfloat << value;
  return text.str();
}

// Counts every entry, files or directories, to prove a save leaves nothing extra behind.
size_t files_in(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

}  // namespace

TEST(Report, FullReportMatchesTheGoldenFile) {
  EvalPtr EE = golden_sequence();
  const std::string expected = golden("report.txt");
  ASSERT_FALSE(expected.empty());
  // The report prints only the last component of the path whichever separator precedes it, so this
  // path and the one saved below both give seq1.txt and match one golden file.
  EXPECT_EQ(report_text(EE.get(), "D:\\data/run\\seq1.txt"), expected);

  TempDir dir;
  // The existing file is longer than nothing but the report must replace it wholly, with no tail
  // of the old text left.
  const std::string path = dir.write("report.txt", "an older, longer report than the new one would be\n");
  std::string why;
  ASSERT_EQ(orvo_events_eval_save_report(path, EE.get(), "D:/data/seq1.txt", &why), 1) << why;
  EXPECT_EQ(TempDir::read(path), expected);
  EXPECT_EQ(files_in(dir.path("")), 1u);  // no temporary file left behind
}

TEST(Report, BriefLinesMatchTheGoldenFile) {
  EvalPtr EE = golden_sequence();
  TempDir dir;
  const std::string path = dir.path("brief.txt");
  std::string why;
  ASSERT_EQ(orvo_events_eval_save_brief(path, EE.get(), "D:/data/seq1.txt", &why), 1) << why;
  // The second save appends to the same file: the header is written once, then one line per save,
  // the second named "run 2".
  ASSERT_EQ(orvo_events_eval_save_brief(path, EE.get(), "run 2", &why), 1) << why;
  EXPECT_EQ(TempDir::read(path), golden("brief.txt"));
}

TEST(Report, BriefHeaderOnlyOnAnEmptyFile) {
  EvalPtr EE = golden_sequence();
  const std::string brief = golden("brief.txt");
  // header is the first line of the golden brief, and line is the second, the one a single save
  // adds.
  const std::string header = brief.substr(0, brief.find('\n') + 1);
  const std::string line = brief.substr(header.size(), brief.find('\n', header.size()) + 1 - header.size());
  TempDir dir;
  struct Case {
    const char* before;
    std::string after;
  } cases[] = {
      {"", header + line},
      {"made by hand\n", "made by hand\n" + line},
      {"no line end", "no line end\n" + line},  // the line break comes first
  };
  for (const Case& c : cases) {
    const std::string path = dir.write("brief.txt", c.before);
    ASSERT_EQ(orvo_events_eval_save_brief(path, EE.get(), "seq1.txt"), 1);
    EXPECT_EQ(TempDir::read(path), c.after) << c.before;
  }
}

TEST(Report, FailedSavesKeepWhatWasThereAndSayWhy) {
  EvalPtr EE = golden_sequence();
  TempDir dir;
  // The parent directories do not exist, so opening fails with ENOENT, whose strerror text is "No
  // such file or directory".
  const std::string missing = dir.path("no/such/dir/out.txt");
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {missing, "No such file or directory"},
      {dir.path(""), "directory"},
      {"", "no file name given"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(orvo_events_eval_save_report(c.path, EE.get(), "seq", &why), -1) << c.path;
    // The message quotes the path in double quotes, so the empty path shows as "".
    EXPECT_NE(why.find("\"" + c.path + "\""), std::string::npos) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    why.clear();
    EXPECT_EQ(orvo_events_eval_save_brief(c.path, EE.get(), "seq", &why), -1) << c.path;
    EXPECT_NE(why.find("\"" + c.path + "\""), std::string::npos) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  // None of the failed saves left a file behind.
  EXPECT_EQ(files_in(dir.path("")), 0u);

  // A disk that fills up part way: the old report stays whole, and the brief
  // file gets no half line.
  const std::string old_report = "an older report\n", old_brief = "made by hand\n";
  const std::string report = dir.write("report.txt", old_report);
  const std::string brief = dir.write("brief.txt", old_brief);
  {
    // old_brief is 13 bytes, so the limit is 53: the brief may grow by only 40 bytes and a new
    // report file cannot pass 53 bytes, so both saves must fail part way.
    FileSizeLimit limit(old_brief.size() + 40);
    std::string why;
    EXPECT_EQ(orvo_events_eval_save_report(report, EE.get(), "seq", &why), -1);
    EXPECT_NE(why.find("could not be written"), std::string::npos) << why;
    why.clear();
    EXPECT_EQ(orvo_events_eval_save_brief(brief, EE.get(), "seq", &why), -1);
    EXPECT_NE(why.find("could not be written"), std::string::npos) << why;
  }
  EXPECT_EQ(TempDir::read(report), old_report);
  EXPECT_EQ(TempDir::read(brief), old_brief);
  EXPECT_EQ(files_in(dir.path("")), 2u);
}

TEST(Report, StreamWriteFailureIsReported) {
  EvalPtr EE = golden_sequence();
  FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  // Unbuffered, the first write reaches /dev/full and fails at once; the second case keeps the
  // default buffering, where the failure only shows when a full buffer is flushed.
  std::setvbuf(full, nullptr, _IONBF, 0);
  EXPECT_EQ(orvo_events_eval_write_report(full, EE.get(), "seq"), -1);
  std::fclose(full);
  // Also when the stream buffers and the report is larger than a block.
  EvalPtr many = many_ids_sequence();
  full = std::fopen("/dev/full", "w");
  EXPECT_EQ(orvo_events_eval_write_report(full, many.get(), "seq"), -1);
  std::fclose(full);
}

TEST(Report, SequenceNameIsTheLastPathComponent) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"D:/data/seq1.txt", "seq1.txt"},
      {"D:\\data\\seq1.txt", "seq1.txt"},
      {"a\\b/c.xml", "c.xml"},
      {"a/b\\c.xml", "c.xml"},
      {"seq1.txt", "seq1.txt"},
      {"data/", "/"},
      {"data\\", "\\"},
      {"", ""},
  };
  // A path ending in a separator yields that separator as the name, and an empty path an empty
  // name.
  for (const Case& c : cases) EXPECT_EQ(orvo_events_eval_sequence_name(c.path), c.name) << c.path;
}

TEST(Report, RealsUseAPointWhateverTheLocale) {
  // Each candidate uses a comma as its decimal separator; the first one installed is used.
  const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"};
  // Copied into a string because the text setlocale returns may be overwritten by the next
  // setlocale call.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* found = nullptr;
  for (const char* name : candidates) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      found = name;
      break;
    }
  }
  if (found == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  EvalPtr EE = golden_sequence();
  const std::string text = report_text(EE.get(), "seq1.txt");
  TempDir dir;
  const std::string brief = dir.path("brief.txt");
  orvo_events_eval_save_brief(brief, EE.get(), "seq1.txt");
  // Restored before any check, so later tests run in the saved locale whatever the result here.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(text, golden("report.txt")) << found;
  // Only one save was made, so the expected brief is the golden one up to the "run 2" line: the
  // header and one line.
  EXPECT_EQ(TempDir::read(brief), golden("brief.txt").substr(0, golden("brief.txt").find("run 2")));
}

TEST(ReportText, NumbersAsPrintfPrintsThem) {
  // snprintf follows the locale, so the classic locale makes it print a point as the formatter
  // does.
  orvoClassicLocale classic;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.33f, 0.1f, 0.9473684f, 1.0 / 3, 2.0 / 3,
                                // Halfway cases of 0, 4 and 6 decimals, exact in binary or not, and
                                // their neighbours half an ulp away.
                                0.5, 1.5, 2.5, -0.5, -2.5, 0.125, 0.375, 0.00005, 0.00015, 0.00025, 0.0000005,
                                0.0000025, 0.99995, 0.9999995, 999.5, 1000.5, 8388608.5, 4503599627370495.5,
                                // Values that widen the field, large integers and the range's ends.
                                1234.0, 99999.99995, 123456.789, 16777217.0, 9007199254740993.0, 1e15, 1e21,
                                1e300, DBL_MAX, -DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(),
                                FLT_MAX, -FLT_MAX, FLT_MIN,
                                // Not numbers.
                                nan, -nan, inf, -inf};
  // count is fixed before the loop, so the neighbours pushed inside are not expanded again;
  // nextafter adds the values one ulp above and below each finite value.
  for (size_t n = 0, count = values.size(); n < count; ++n) {
    if (!std::isfinite(values[n])) continue;
    values.push_back(std::nextafter(values[n], inf));
    values.push_back(std::nextafter(values[n], -inf));
  }
  // The report prints 32-bit reals widened: every kind of them.
  std::mt19937 rng(5);
  for (int n = 0; n < 20000; ++n) {
    const uint32_t bits = static_cast<uint32_t>(rng());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // Odd rounds take random 32-bit patterns as floats, which covers subnormals, infinities, NaNs
    // and every exponent; even rounds take an integer below 2000000 scaled by a power of two down
    // to 2^-29, so 5 scaled by 2^-3 gives 0.625, a short exact binary fraction.
    values.push_back(n % 2 ? value
                           : std::ldexp(static_cast<double>(rng() % 2000000), -static_cast<int>(rng() % 30)));
  }
  const struct {
    const char* format;
    int width, precision;
  } fixed[] = {{"%f", 0, 6},      {"%3.0f", 3, 0}, {"%3.4f", 3, 4}, {"%6.4f", 6, 4},
               {"%12.6f", 12, 6}, {"%.0f", 0, 0},  {"%.4f", 0, 4}};
  // The widest expected text is DBL_MAX in %f: 309 integer digits and ".000000", 316 characters in
  // all.
  char expected[400];
  char got[kOrvoNumberChars];
  for (const auto& pattern : fixed) {
    for (double value : values) {
      std::snprintf(expected, sizeof expected, pattern.format, value);
      // The formatter returns the length it wrote and the text is built from that length; its
      // precision comes before its width.
      const size_t n = orvo_format_fixed(got, value, pattern.precision, pattern.width);
      ASSERT_EQ(std::string(got, n), expected) << pattern.format << " of " << hex(value);
    }
  }
  const int64_t integers[] = {0,         1,         -1,         5,          -5,        99,
                              -99,       100,       -100,       999,        1000,      -1000,
                              99999,     100000,    123456789,  -123456789, INT32_MAX, INT32_MIN,
                              INT64_MAX, INT64_MIN, UINT32_MAX, 4294967296};
  for (int width : {0, 3, 4, 5, 6}) {
    for (int64_t value : integers) {
      // %*lld takes the width from the argument list; a width of 0 means no padding.
      std::snprintf(expected, sizeof expected, "%*lld", width, static_cast<long long>(value));
      const size_t n = orvo_format_int(got, value, width);
      ASSERT_EQ(std::string(got, n), expected) << "width " << width << " of " << value;
    }
  }
}

TEST(ReportText, LongTextsAndRunsCrossTheBlocks) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  std::string expected;
  {
    orvoReportText text(out);
    for (int round = 0; round < 3; ++round) {
      // 300001 repeats of a four-byte piece make 1200004 bytes, and each long piece is 1500000
      // bytes or more, so the runs and texts are far longer than one write.
      text.repeat("\t  0", 300001);
      for (int n = 0; n < 300001; ++n) expected += "\t  0";
      const std::string long_piece(1500000 + round, static_cast<char>('a' + round));
      text.text(long_piece);
      expected += long_piece;
      text.integer(-round, 5);
      text.fixed(round + 0.25, 4, 9);
      text.repeat("\t0.0000", 3);
      // An empty piece or a count of zero must add nothing.
      text.repeat("", 10);
      text.repeat("x", 0);
      // integer(-round, 5) pads to five, so round 0 gives "    0" and round 1 "   -1"; fixed(round
      // + 0.25, 4, 9) gives "   0.2500" for round 0.
      expected += "   " + std::string(round ? "-" : " ") + std::to_string(round) + "   " +
                  std::to_string(round) + ".2500\t0.0000\t0.0000\t0.0000";
    }
    // finish writes what is still buffered and reports whether every write succeeded; it runs
    // before the stream is closed.
    EXPECT_TRUE(text.finish());
  }
  std::fclose(out);
  const std::string written(buffer, size);
  std::free(buffer);
  // Compared with == so that a failure prints the two sizes, not megabytes of text.
  EXPECT_TRUE(written == expected) << written.size() << " bytes, expected " << expected.size();
}

TEST(Report, WriterMatchesPrintfByteForByte) {
  EvalPtr EE = many_ids_sequence();
  // Many IDs that each met a few others: mostly empty tables.
  ASSERT_GT(EE->id_map.gt_count(), 200u);
  ASSERT_GT(EE->id_map.e_count(), 400u);
  // Fewer than one cell in 50 holds an entry, so the dense tables print mostly empty cells.
  ASSERT_LT(EE->id_map.entries.size(), EE->id_map.cell_count() / 50);
  EXPECT_EQ(report_text(EE.get(), "runs/many ids.txt"), printf_report(EE.get(), "runs/many ids.txt"));

  EvalPtr golden = golden_sequence();
  EXPECT_EQ(report_text(golden.get(), "seq1.txt"), printf_report(golden.get(), "seq1.txt"));
  // Thresholds and results that widen their fields, a name with a zero byte
  // (printed up to it), no IDs at all.
  golden->coverage_threshold = 12345678.0f;
  golden->occlusion_threshold = -0.0f;
  golden->fmeasure = -1.5f;
  golden->fn = INT32_MIN;
  golden->e_purity[0] = 1234.5f;
  golden->id_map.set(0, 0, 12345.0f);
  // The name after the backslash is "with", a zero byte and "zero"; printf stops at the zero byte,
  // so both must print "with".
  const std::string name("a/b\\with\0zero", 13);
  EXPECT_EQ(report_text(golden.get(), name), printf_report(golden.get(), name));
  // No boxes in frames 1 and 2 leave both ID lists empty, so the tables have heads but no rows.
  EvalPtr empty = evaluate({}, {}, {1, 2});
  EXPECT_EQ(report_text(empty.get(), ""), printf_report(empty.get(), ""));
}

TEST(Report, MapsAsTablesAsPairsOrNot) {
  EvalPtr EE = golden_sequence();
  const std::string dense = golden("report.txt");
  // The maps part runs from the rule before the identification map to the rule before the frame
  // errors, covering both the identification map and the mean F-measure table.
  const size_t maps_begin = dense.find(std::string(printf_reference::kRule) + "--- Identification map");
  const size_t maps_end = dense.find(std::string(printf_reference::kRule) + "--- Configuration errors");
  ASSERT_NE(maps_begin, std::string::npos);
  ASSERT_NE(maps_end, std::string::npos);
  const std::string before = dense.substr(0, maps_begin), after = dense.substr(maps_end);
  // Each pair line gives a tracker ID, a GT ID, the count from the map and the mean F-measure,
  // such as tracker 1 with GT 3 counted 2 with mean 0.7500.
  const std::string pairs =
      "-----------------------------------------------------\n"
      "--- Identification map, pairs that met            ---\n"
      "-----------------------------------------------------\n"
      "E ID; GT ID; count; mean F-measure\n"
      "1; 3; 2; 0.7500\n"
      "1; 5; 1; 1.0000\n"
      "2; 3; 1; 1.0000\n"
      "-----------------------------------------------------\n"
      "\n"
      "-----------------------------------------------------\n"
      "--- Purity                                        ---\n"
      "-----------------------------------------------------\n"
      "E ID; TP\n"
      "1; 0.6667\n"
      "2; 1.0000\n"
      "7; 0.0000\n"
      "9; 0.0000\n"
      "GT ID; OP\n"
      "3; 1.0000\n"
      "5; 0.3333\n"
      "-----------------------------------------------------\n"
      "\n";
  EXPECT_EQ(report_text(EE.get(), "D:/data/seq1.txt", orvoReportMaps::dense), dense);
  // sparse puts the pairs and purity sections in place of the two tables, and none drops them; the
  // text before and after stays the same.
  EXPECT_EQ(report_text(EE.get(), "D:/data/seq1.txt", orvoReportMaps::sparse), before + pairs + after);
  EXPECT_EQ(report_text(EE.get(), "D:/data/seq1.txt", orvoReportMaps::none), before + after);

  TempDir dir;
  std::string why;
  const std::string path = dir.path("report.txt");
  ASSERT_EQ(orvo_events_eval_save_report(path, EE.get(), "seq1.txt", &why, orvoReportMaps::sparse), 1) << why;
  EXPECT_EQ(TempDir::read(path), report_text(EE.get(), "seq1.txt", orvoReportMaps::sparse));

  // The pairs of a sequence with many IDs are those of the map, in its order.
  EvalPtr many = many_ids_sequence();
  const std::string text = report_text(many.get(), "seq", orvoReportMaps::sparse);
  std::istringstream lines(text.substr(text.find("E ID; GT ID; count; mean F-measure\n")));
  std::string line;
  std::getline(lines, line);
  // The pairs must follow id_map.entries in order, each cell giving the tracker row, the GT column
  // and the count.
  for (const orvoMatrixCell& cell : many->id_map.entries) {
    ASSERT_TRUE(std::getline(lines, line));
    char expected[100];
    std::snprintf(expected, sizeof expected, "%d; %d; %.0f; %.4f", many->id_map.e_ids[cell.row],
                  many->id_map.gt_ids[cell.col], double(cell.value),
                  double(orvo_events_eval_mean_fmeasure(many.get(), cell.row, cell.col)));
    EXPECT_EQ(line, expected);
  }
  // After the last pair the closing rule must follow, so the text holds no pair beyond those of
  // the map.
  std::getline(lines, line);
  EXPECT_EQ(line + "\n", printf_reference::kRule);
}
