// Runs the real orvo-console binary: arguments, exit codes, where the output goes.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "support/temp_dir.h"

namespace {

// Status is the script's exit code, or -1 when bash did not exit normally (for instance when
// killed by a signal), so a crash never passes for a real code. out and err hold everything
// written to standard output and standard error.
struct RunResult {
  int status;
  std::string out, err;
};

class ConsoleTest : public ::testing::Test {
 protected:
  // Fixtures shared by most tests: object 1 in Ground Truth frames 1 and 2, and id 7 in Estimation
  // frames 1 and 2. Together they score an F-measure of 1.000000, and the refusal test compares
  // both files against these exact bytes afterwards.
  ConsoleTest() {
    gt_ = dir_.write("gt.txt", "frame 1\nobject 1 10 10 5 5\nframe 2\nobject 1 12 10 5 5\n");
    e_ = dir_.write("e.txt", "1 7 0.9 10 10 30 30\n2 7 0.9 14 10 34 30\n");
  }

  // The arguments are pasted unquoted into a bash command line, so callers can use shell quoting
  // such as '' or $'...' and redirections such as </dev/null.
  RunResult run(const std::string& args) { return run_script("\"$ORVO_CONSOLE\" " + args); }

  // A bash script in which $ORVO_CONSOLE names the program; its last
  // command's status and the script's output.
  RunResult run_script(const std::string& script) {
    // Both capture files have fixed names in the test's directory, so each call truncates the
    // previous call's output.
    const std::string out = dir_.path("stdout"), err = dir_.path("stderr");
    // The path is assigned in single quotes so bash takes it literally; the script file is
    // rewritten on every call.
    const std::string file =
        dir_.write("script.sh", "ORVO_CONSOLE='" + std::string(ORVO_CONSOLE) + "'\n" + script + "\n");
    // std::system returns a wait status for bash, whose exit code is that of the script's last
    // command. The redirections apply to bash, so every command in the script shares them unless
    // it redirects itself.
    const int status = std::system(("bash " + file + " >" + out + " 2>" + err).c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read(out), TempDir::read(err)};
  }

  // gtest builds a fresh fixture for each test, so no test sees another test's files.
  TempDir dir_;
  std::string gt_, e_;
};

// Checked as a prefix with rfind(kBanner, 0) == 0, which can only match at position 0.
const char kBanner[] = "Orvo Tracking Evaluator Console 1.3\n\n\n";

}  // namespace

TEST_F(ConsoleTest, PrintsTheReportWithoutReportFile) {
  RunResult r = run(gt_ + " " + e_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind(kBanner, 0), 0u) << r.out;
  EXPECT_NE(r.out.find("---  sequence name:       e.txt\n"), std::string::npos);
  EXPECT_NE(r.out.find("---  coverage threshold:      0.330000"), std::string::npos);
  EXPECT_NE(r.out.find("---  F-measure : 1.000000\n"), std::string::npos);
  EXPECT_TRUE(r.err.empty()) << r.err;
}

// Runs the same command twice. The report is replaced each time, while the brief file gains one
// row per run and writes its header only once, giving 3 newlines in all. The path given to --name
// shows only as seq7.txt, and with -r nothing reaches standard output.
TEST_F(ConsoleTest, WritesReportAndAppendsBriefLines) {
  const std::string report = dir_.path("report.txt"), brief = dir_.path("brief.txt");
  for (int i = 0; i < 2; ++i) {
    RunResult r =
        run("-c 0.5 -o 0.2 --name /data/run/seq7.txt -r " + report + " -b " + brief + " " + gt_ + " " + e_);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  const std::string text = TempDir::read(report);
  EXPECT_EQ(text.rfind(kBanner, 0), 0u);
  EXPECT_NE(text.find("---  sequence name:       seq7.txt\n"), std::string::npos);
  EXPECT_NE(text.find("---  coverage threshold:      0.500000"), std::string::npos);
  const std::string lines = TempDir::read(brief);
  EXPECT_EQ(lines.rfind("Sequence; F-Measure;", 0), 0u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3);
  EXPECT_NE(lines.find("\nseq7.txt; 1.000000; 0; 0; 0; 0; 0; "), std::string::npos) << lines;
}

TEST_F(ConsoleTest, OptionValuesMayBeNegativeNumbers) {
  // Both files' events get type -1 and the filter keeps them; offsets of 0 or
  // below change nothing.
  RunResult r = run("--gt-type -1 --e-type -1 --types -1,4 --gt-offset -3 --e-offset 0 " + gt_ + " " + e_);
  EXPECT_EQ(r.status, 0) << r.err;
  // The bracketed number is the Ground Truth object's id after the offset. It stays 1 here because
  // the offset is -3.
  EXPECT_NE(r.out.find("---  F-measure (  1): 1.000000\n"), std::string::npos) << r.out;
  r = run("--types 4 " + gt_ + " " + e_);  // nothing of type 4: no covering
  EXPECT_NE(r.out.find("---  F-measure : 0.000000\n"), std::string::npos) << r.out;
}

TEST_F(ConsoleTest, OffsetAndInterpolationApplyToTheirOwnFile) {
  const std::string sparse =
      dir_.write("sparse.txt", "frame 1\nobject 1 10 10 5 5\nframe 4\nobject 1 10 10 5 5\n");
  // The Ground Truth has boxes only in frames 1 and 4. Interpolation fills frames 2 and 3, giving
  // 4 frames, and --gt-offset 10 turns object 1 into 11 without touching the Estimation's id 7.
  RunResult r = run("--gt-interpolate --gt-offset 10 " + sparse + " " + e_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("---  Identification errors (    4 frames)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("---  F-measure ( 11): 0.900000\n"), std::string::npos) << r.out;
}

// Every entry must fail as a usage error: unknown options, bad real values, bad integers
// (hexadecimal, exponent notation, past the int range), a flag given a value with =, an option
// without its value, fewer than two files, both inputs on standard input, the brief result sent to
// standard output, and bad batch arguments.
TEST_F(ConsoleTest, UsageErrorsExitWithTwo) {
  const std::string files = " " + gt_ + " " + e_;
  for (const std::string& args : {"--bogus" + files,
                                  "-c abc" + files,
                                  "-c nan" + files,
                                  "-c 1e39" + files,
                                  "-o -1e39" + files,
                                  "-o 0.1x" + files,
                                  "--types 1,,2" + files,
                                  "--types ''" + files,
                                  "-t 0x4" + files,
                                  "--gt-offset x" + files,
                                  "--gt-offset 0x10" + files,
                                  "--e-type 1e3" + files,
                                  "--gt-offset 99999999999" + files,
                                  "--gt-interpolate=5" + files,
                                  "--e-interpolate=no" + files,
                                  "--gt-format csv" + files,
                                  "--e-format" + files,
                                  gt_,
                                  std::string(""),
                                  std::string("- -"),
                                  "-b -" + files,
                                  std::string("batch --bogus"),
                                  std::string("batch --gt-folder a --trackers-folder b -j 0x2")}) {
    // Standard input is /dev/null, so a case that reads it, such as "- -", meets end of file at
    // once instead of waiting.
    RunResult r = run(args + " </dev/null");
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.err.rfind("orvo-console: ", 0), 0u) << args << ": " << r.err;
  }
  // Besides listing each option with its placeholder, the help text must not use an upper-case
  // TEXT placeholder or write "a" before Estimation.
  RunResult help = run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* shown :
       {"-c,--coverage NUMBER", "-o,--occlusion NUMBER", "-t,--types LIST", "--gt-type NUMBER",
        "--e-offset NUMBER", "-r,--report FILE", "-b,--brief FILE", "an Estimation text file",
        "--gt-format auto|text|xml|mot"}) {
    EXPECT_NE(help.out.find(shown), std::string::npos) << shown << " in\n" << help.out;
  }
  EXPECT_EQ(help.out.find("TEXT"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("a Estimation"), std::string::npos) << help.out;
  RunResult version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("1.3"), std::string::npos);
}

TEST_F(ConsoleTest, NumbersAreDecimalAndAnEmptyNameIsAName) {
  // 010 is ten, not eight: object 1 becomes 11.
  RunResult r = run("--gt-offset 010 --e-type +0 --name '' " + gt_ + " " + e_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("---  F-measure ( 11): 1.000000\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("---  sequence name:       \n"), std::string::npos) << r.out;
}

TEST_F(ConsoleTest, RefusesToWriteOverItsOwnFiles) {
  const std::string brief = dir_.write("brief.txt", "Sequence; earlier results\n");
  // The refusal has to follow symbolic links, just as "./gt.txt" has to match gt.txt: outputs are
  // compared with the inputs by the file they name, not by spelling.
  std::filesystem::create_symlink(e_, dir_.path("e-link.txt"));
  struct Case {
    std::string args, message;
  } cases[] = {
      {"-r " + gt_, "the report file \"" + gt_ + "\" is the Ground Truth file: refusing to replace it"},
      {"-r " + dir_.path("./gt.txt"), "is the Ground Truth file"},
      {"-r " + dir_.path("e-link.txt"), "is the Estimation file"},
      {"-b " + e_, "the brief result file \"" + e_ + "\" is the Estimation file: refusing to append to it"},
      {"-r " + brief + " -b " + brief, "the report file \"" + brief + "\" is the brief result file"},
      {"--json " + e_, "the JSON file \"" + e_ + "\" is the Estimation file: refusing to replace it"},
      {"--metrics clear --csv " + gt_, "the CSV file \"" + gt_ + "\" is the Ground Truth file"},
  };
  // Each case is a usage error naming which output collides with which input. Afterwards all three
  // files must still hold their original bytes.
  for (const Case& c : cases) {
    RunResult r = run(c.args + " " + gt_ + " " + e_);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(TempDir::read(gt_), "frame 1\nobject 1 10 10 5 5\nframe 2\nobject 1 12 10 5 5\n");
  EXPECT_EQ(TempDir::read(e_), "1 7 0.9 10 10 30 30\n2 7 0.9 14 10 34 30\n");
  EXPECT_EQ(TempDir::read(brief), "Sequence; earlier results\n");
}

TEST_F(ConsoleTest, ReadsStandardInputPipesAndFifos) {
  // --name seq keeps the sequence name the same whatever input paths are used, so whole outputs
  // can be compared with this baseline.
  const std::string from_file = run("--name seq " + gt_ + " " + e_).out;
  ASSERT_FALSE(from_file.empty());
  ASSERT_EQ(mkfifo(dir_.path("fifo").c_str(), 0600), 0);
  const std::string console = "\"$ORVO_CONSOLE\" --name seq ";
  // The cases use the Estimation on standard input (with "-r -" sending the report to standard
  // output), the Ground Truth through a pipe, the Estimation through the FIFO, and the Ground
  // Truth through process substitution. In the FIFO case the console runs in the background, and
  // wait $! makes its status the script's last status.
  for (const std::string& script :
       {console + "-r - " + gt_ + " - <" + e_, "cat " + gt_ + " | " + console + "- " + e_,
        console + gt_ + " " + dir_.path("fifo") + " & cat " + e_ + " >" + dir_.path("fifo") + "; wait $!",
        console + "<(cat " + gt_ + ") " + e_}) {
    RunResult r = run_script(script);
    EXPECT_EQ(r.status, 0) << script << ": " << r.err;
    EXPECT_EQ(r.out, from_file) << script;
  }
  // A line that never ends is an error, not all of memory.
  RunResult r = run("/dev/zero " + e_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "orvo-console: Ground Truth file \"/dev/zero\": line 1 is longer than 256 MiB\n");
}

TEST_F(ConsoleTest, WarnsAboutFilesThatGiveNoEventsAndGoesOn) {
  // "1 7" and a line end in UTF-16 after its byte-order mark.
  const std::string utf16 = dir_.write("e16.txt", std::string("\xFF\xFE"
                                                              "1\0 \0"
                                                              "7\0\n\0",
                                                              10));
  RunResult r = run(gt_ + " " + utf16);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind("orvo-console: warning: Estimation file \"" + utf16 + "\": no events read; ", 0), 0u)
      << r.err;
  // With no events, both Ground Truth boxes count as false negatives: a rate of 1.000000 and a
  // count of 2.
  EXPECT_NE(r.out.find("---  FN:  1.000000 | 2\n"), std::string::npos) << r.out;
}

TEST_F(ConsoleTest, FormatOptionsChooseTheReader) {
  // A MOTChallenge Ground Truth separated by spaces: as the text format's
  // numeric lines its boxes would be inverted, so it is taken for what it is,
  // and the run says so; --gt-format text reads it as text.
  const std::string spaced = dir_.write("spaced.txt", "1 1 10 10 20 20 1 1 1\n2 1 12 10 20 20 1 1 1\n");
  const std::string tracker = dir_.write("tracker.txt", "1 7 0.9 10 10 30 30\n2 7 0.9 12 10 32 30\n");
  const struct {
    std::string options;
    const char* fmeasure;
    bool warned;
  } cases[] = {
      {"", "1.000000", true},
      {"--gt-format auto", "1.000000", true},
      {"--gt-format mot", "1.000000", false},
      {"--gt-format text", "0.000000", false},
  };
  // Detection, whether by default or with "auto", warns at the start of standard error. Naming mot
  // reads the file the same way but silently, and text finds no covering.
  for (const auto& c : cases) {
    RunResult r = run(c.options + " " + spaced + " " + tracker);
    ASSERT_EQ(r.status, 0) << c.options << ": " << r.err;
    EXPECT_NE(r.out.find("---  F-measure : " + std::string(c.fmeasure) + "\n"), std::string::npos)
        << c.options << "\n" << r.out;
    const std::string warning = "orvo-console: warning: Ground Truth file \"" + spaced +
                                "\": read as a MOTChallenge file (frame, id, left, top, width, height, ...)";
    EXPECT_EQ(r.err.rfind(warning, 0) == 0, c.warned) << c.options << ": " << r.err;
  }
  // The tracker's file read as XML: the XML reader's refusal names it.
  RunResult xml = run("--e-format xml " + spaced + " " + tracker);
  // A file the chosen reader cannot parse is a runtime error (status 1), not a usage error.
  EXPECT_EQ(xml.status, 1);
  EXPECT_NE(xml.err.find(tracker), std::string::npos) << xml.err;
  // A dataset's files are read as the dataset's: the choice is refused.
  RunResult dataset = run("--metrics hota --dataset kitti --gt-format text " + spaced + " " + tracker);
  EXPECT_EQ(dataset.status, 2) << dataset.err;
  EXPECT_NE(dataset.err.find("--gt-format"), std::string::npos) << dataset.err;
}

TEST_F(ConsoleTest, AGroundTruthWithoutBoxesIsRefusedByTheStandardMetricsOnly) {
  const std::string frames_only = dir_.write("frames.txt", "frame 1\n  2\nframe 3\n");
  // Frame lines with no objects are enough for the default evaluation, which exits 0 and counts 3
  // frames.
  RunResult seed = run(frames_only + " " + e_);
  EXPECT_EQ(seed.status, 0) << seed.err;
  EXPECT_NE(seed.out.find("(    3 frames)"), std::string::npos) << seed.out;
  RunResult standard = run("--metrics hota " + frames_only + " " + e_);
  EXPECT_EQ(standard.status, 1);
  EXPECT_NE(standard.err.find("no boxes read from"), std::string::npos) << standard.err;
}

TEST_F(ConsoleTest, BriefNameKeepsToItsColumn) {
  const std::string brief = dir_.path("brief.txt");
  // $'...' is bash ANSI-C quoting, so the name holds a real semicolon and newline. The report
  // prints them unchanged, but the brief row replaces both with underscores, keeping it to one
  // line (2 newlines with the header) and its columns split only at real separators.
  RunResult r = run("--name $'run;1\\nb' -b " + brief + " " + gt_ + " " + e_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("---  sequence name:       run;1\nb\n"), std::string::npos) << r.out;
  const std::string lines = TempDir::read(brief);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
  EXPECT_NE(lines.find("\nrun_1_b; 1.000000; "), std::string::npos) << lines;
}

TEST_F(ConsoleTest, AFileSizeLimitLeavesReportAndBriefAsTheyWere) {
  const std::string report = dir_.write("report.txt", "an older report\n");
  const std::string brief = dir_.write("brief.txt", std::string(1000, 'b') + "\n");
  // bash's ulimit -f counts blocks of 1024 bytes: the report is larger, and
  // the brief line goes past the limit.
  const std::string limited = "ulimit -f 1; exec \"$ORVO_CONSOLE\" ";
  // exec replaces bash with the console, so the console inherits the limit and its status becomes
  // the script's. Standard output is discarded so that only the brief file is tested.
  RunResult r = run_script(limited + "-b " + brief + " " + gt_ + " " + e_ + " >/dev/null");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("brief.txt\": could not be written: File too large"), std::string::npos) << r.err;
  EXPECT_EQ(TempDir::read(brief), std::string(1000, 'b') + "\n");
  r = run_script(limited + "-r " + report + " " + gt_ + " " + e_);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("report.txt\": could not be written: File too large"), std::string::npos) << r.err;
  EXPECT_EQ(TempDir::read(report), "an older report\n");
  // Neither failed write may leave a file with ".tmp" in its name behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path(""))) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(ConsoleTest, MapsOptionChoosesHowTheReportShowsTheMaps) {
  // Output with no --maps option; it is later compared with --maps dense, which shows that dense
  // is the default.
  const std::string dense = run(gt_ + " " + e_).out;
  const std::string maps = "--- Identification map                            ---\n";
  // The first row pairs event 7 with Ground Truth 1, with a count of 2. The mean F-measure that
  // follows is not checked.
  const std::string pairs = "E ID; GT ID; count; mean F-measure\n7; 1; 2; ";
  struct Case {
    const char* option;
    bool has_maps, has_pairs;
  } cases[] = {{"--maps dense", true, false}, {"--maps sparse", false, true}, {"--maps=none", false, false}};
  // The mode decides only the map sections: dense gives the identification map, sparse gives the
  // pair table, none gives neither. The per-frame configuration errors appear in every mode.
  for (const Case& c : cases) {
    RunResult r = run(std::string(c.option) + " " + gt_ + " " + e_);
    ASSERT_EQ(r.status, 0) << c.option << r.err;
    EXPECT_EQ(r.out.find(maps) != std::string::npos, c.has_maps) << c.option;
    EXPECT_EQ(r.out.find(pairs) != std::string::npos, c.has_pairs) << c.option << r.out;
    EXPECT_NE(r.out.find("--- Configuration errors for each frame"), std::string::npos) << c.option;
  }
  EXPECT_EQ(run("--maps dense " + gt_ + " " + e_).out, dense);
  const std::string report = dir_.path("report.txt");
  ASSERT_EQ(run("--maps sparse -r " + report + " " + gt_ + " " + e_).status, 0);
  EXPECT_NE(TempDir::read(report).find(pairs), std::string::npos);
  for (const char* bad : {"--maps full", "--maps 1", "--maps"}) {
    RunResult r = run(std::string(bad) + " " + gt_ + " " + e_);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--maps"), std::string::npos) << bad << r.err;
  }
}
