// orvo-console with the standard metrics and the batch command, run as a
// program: options, sections, JSON and CSV files, and the reference
// evaluator's result files for a whole benchmark.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

class MetricsConsoleTest : public ::testing::Test {
 protected:
  MetricsConsoleTest() {
    // Two objects over four frames in the MOTChallenge format; the tracker
    // switches IDs on the second object and adds a box in frame 5.
    gt_ = dir_.write("gt.txt",
                     "1,1,10.5,20,40,80,1,1,1\n1,2,200,20,40,80,1,1,1\n2,1,12.5,20,40,80,1,1,1\n"
                     "2,2,202,20,40,80,1,1,1\n3,1,14.5,20,40,80,1,1,1\n3,2,204,20,40,80,1,1,1\n"
                     "4,1,16.5,20,40,80,1,1,1\n4,2,206,20,40,80,0,1,1\n");
    // The tracker keeps ID 7 on object 1 in frames 1 to 4, follows object 2 as 8 in frames 1 and 2
    // and as 9 in frame 3, has no box for object 2 in frame 4, and puts its frame-5 box far from
    // any GT box.
    e_ = dir_.write(
        "seq-a.txt",
        "1,7,11,21,40,80,0.9,-1,-1,-1\n1,8,201,21,40,80,-1,-1,-1,-1\n2,7,13,21,40,80,0.9,-1,-1,-1\n"
        "2,8,203,21,40,80,0.9,-1,-1,-1\n3,7,15,21,40,80,0.9,-1,-1,-1\n3,9,205,21,40,80,0.9,-1,-1,-1\n"
        "4,7,17,21,40,80,0.9,-1,-1,-1\n5,7,500,21,40,80,0.9,-1,-1,-1\n");
  }

  // as: a command that runs the program (another user's).
  Outcome run(const std::string& args, const std::string& as = std::string()) {
    const std::string out = dir_.path("stdout"), err = dir_.path("stderr");
    // as is pasted in front of the program with no space added, so a non-empty prefix must end
    // with a space.
    const int status =
        std::system((as + ORVO_CONSOLE + " " + args + " >" + out + " 2>" + err + " </dev/null").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read(out), TempDir::read(err)};
  }

  TempDir dir_;
  std::string gt_, e_;
};

// Root of the reference benchmark: the gt and trackers folders and the expected result files for
// each mode.
const std::string kReference = ORVO_METRICS_REFERENCE;

}  // namespace

TEST_F(MetricsConsoleTest, TheFullReportStaysAsItWasAndSectionsFollowIt) {
  // With no --metrics, only the full report is printed.
  const Outcome plain = run(gt_ + " " + e_);
  ASSERT_EQ(plain.status, 0) << plain.err;
  // MOTChallenge files load as event files: the report is not empty.
  EXPECT_NE(plain.out.find("---  F-measure (  1): "), std::string::npos) << plain.out;
  EXPECT_EQ(plain.out.find("Standard metrics"), std::string::npos);
  // Asking for seed alone gives the same output as the default.
  EXPECT_EQ(run("--metrics seed " + gt_ + " " + e_).out, plain.out);

  const Outcome more = run("--metrics seed,clear,identity " + gt_ + " " + e_);
  ASSERT_EQ(more.status, 0) << more.err;
  // The extra families append their sections after a full report that stays unchanged byte for
  // byte.
  ASSERT_EQ(more.out.compare(0, plain.out.size(), plain.out), 0);
  const std::string sections = more.out.substr(plain.out.size());
  EXPECT_NE(sections.find("---  Standard metrics: CLEAR MOT"), std::string::npos) << sections;
  EXPECT_NE(sections.find("---  IoU threshold: 0.5, preprocessing: MOT17, fractions in %\n"),
            std::string::npos);
  // 7 GT boxes (one zero-marked), 8 tracker boxes, 7 matches, one switch.
  EXPECT_NE(sections.find("---  CLR_TP:      7\n"), std::string::npos) << sections;
  // Of the 8 tracker boxes, 7 match, which leaves the frame-5 box as the one false positive.
  EXPECT_NE(sections.find("---  CLR_FP:      1\n"), std::string::npos) << sections;
  // Object 2 moves from tracker ID 8 to ID 9 in frame 3.
  EXPECT_NE(sections.find("---  IDSW:        1\n"), std::string::npos) << sections;
  EXPECT_NE(sections.find("---  Standard metrics: Identity"), std::string::npos);
  const Outcome vace = run("--metrics vace " + gt_ + " " + e_);
  ASSERT_EQ(vace.status, 0) << vace.err;
  EXPECT_NE(vace.out.find("---  Standard metrics: VACE"), std::string::npos) << vace.out;
  EXPECT_NE(vace.out.find("---  SFDA:        "), std::string::npos) << vace.out;
  EXPECT_NE(vace.out.find("---  ATA:         "), std::string::npos) << vace.out;
  // HOTA was not asked for, so it has no section.
  EXPECT_EQ(sections.find("Standard metrics: HOTA"), std::string::npos);
}

TEST_F(MetricsConsoleTest, JsonAndCsvFiles) {
  const std::string json = dir_.path("out.json"), csv = dir_.path("out.csv");
  // seed is not in the list, so stdout gets no full report; the values go only to the JSON and CSV
  // files.
  Outcome r =
      run("--metrics hota,clear,identity,count --json " + json + " --csv " + csv + " " + gt_ + " " + e_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Orvo Tracking Evaluator Console"), std::string::npos);  // no seed: no full report
  const std::string table = TempDir::read(csv);
  // rfind from position 0 checks that the table starts with the HOTA columns.
  EXPECT_EQ(table.rfind("seq,HOTA(0),LocA(0),HOTALocA(0),HOTA___5,", 0), 0u) << table;
  // CSV rows end in CRLF, and the sequence row takes its name from the estimation file, seq-a.
  EXPECT_NE(table.find(",Dets,GT_Dets,IDs,GT_IDs\r\nseq-a,"), std::string::npos);
  EXPECT_NE(table.find("\r\nCOMBINED,"), std::string::npos);
  std::string text = TempDir::read(json);
  EXPECT_NE(text.find("\"CLR_TP\": 7,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"CLR_Frames\": 5,"), std::string::npos);  // the frames either file names
  EXPECT_NE(text.find("\"preprocessing\": \"MOT17\""), std::string::npos);
  // seed values are written only when seed is asked for.
  EXPECT_EQ(text.find("\"seed\""), std::string::npos);

  // With seed, its values too; seqinfo.ini sets the frames.
  const std::string ini = dir_.write("seqinfo.ini", "[Sequence]\nseqLength=9\n");
  r = run("--metrics seed,clear --preproc none --seqinfo " + ini + " --json " + json + " " + gt_ + " " + e_);
  ASSERT_EQ(r.status, 0) << r.err;
  text = TempDir::read(json);
  EXPECT_NE(text.find("\"seed\": {"), std::string::npos) << text;
  EXPECT_NE(text.find("\"F-Measure\": "), std::string::npos);
  // seqLength=9 sets the frame count even though neither file goes past frame 5.
  EXPECT_NE(text.find("\"CLR_Frames\": 9"), std::string::npos);
  EXPECT_NE(text.find("\"preprocessing\": \"none\""), std::string::npos);

  // The full report alone, as JSON; the standard metrics are not computed.
  r = run("--json " + json + " " + gt_ + " " + e_);
  ASSERT_EQ(r.status, 0) << r.err;
  text = TempDir::read(json);
  EXPECT_NE(text.find("\"FIT\": "), std::string::npos) << text;
  // Without --metrics the JSON holds the full report's values and no standard section.
  EXPECT_EQ(text.find("\"standard\""), std::string::npos);
}

TEST_F(MetricsConsoleTest, EventFilesOfOtherFormsGiveStandardMetricsToo) {
  const std::string json = dir_.path("out.json");
  // The sample's gt.txt and tracker.xml are not in the MOTChallenge format but still give CLEAR
  // values.
  const Outcome r = run("--metrics clear --json " + json + " " + ORVO_SAMPLE_DIR + "/gt.txt " +
                        ORVO_SAMPLE_DIR + "/tracker.xml");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(TempDir::read(json).find("\"CLR_TP\": "), std::string::npos);
}

TEST_F(MetricsConsoleTest, TheEvaluationsEventTypesApplyToMotChallengeFilesToo) {
  // The boxes of both files are of event type 0: type 5 takes none of them,
  // in the full report and in the standard metrics alike, as in the window.
  const Outcome none = run("--metrics seed,count --types 5 " + gt_ + " " + e_);
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_NE(none.out.find("---  GT_Dets:     0\n"), std::string::npos) << none.out;
  EXPECT_NE(none.out.find("---  Dets:        0\n"), std::string::npos) << none.out;
  const Outcome all = run("--metrics count --types 0 " + gt_ + " " + e_);
  ASSERT_EQ(all.status, 0) << all.err;
  // Type 0 keeps the 7 GT boxes that count, that is the 8 lines minus the zero-marked one.
  EXPECT_NE(all.out.find("---  GT_Dets:     7\n"), std::string::npos) << all.out;
}

TEST_F(MetricsConsoleTest, EventsAndTrackSummariesAddUpToTheTotals) {
  const std::string events = dir_.path("events.csv"), tracks = dir_.path("tracks.csv"),
                    json = dir_.path("m.json");
  const Outcome r = run("--metrics clear --preproc none --events " + events + " --tracks " + tracks +
                        " --json " + json + " " + gt_ + " " + e_);
  ASSERT_EQ(r.status, 0) << r.err;
  // The tracker follows object 1 and switches from 8 to 9 on object 2; its
  // box in frame 5 has no GT; GT 2's box of frame 4 is zero-marked.
  EXPECT_EQ(TempDir::read(events),
            "frame,gt_id,tracker_id,event,iou,previous_tracker_id,reason,fragment\n"
            "1,1,7,MATCH,0.9515169995426132,,,0\n1,2,8,MATCH,0.9282916541126845,,,0\n"
            "2,1,7,MATCH,0.9515169995426132,,,0\n2,2,8,MATCH,0.9282916541126845,,,0\n"
            "3,1,7,MATCH,0.9515169995426132,,,0\n3,2,9,SWITCH,0.9282916541126845,8,,0\n"
            "4,1,7,MATCH,0.9515169995426132,,,0\n4,2,,IGNORED_GT,,,zero_marked,\n"
            "5,,7,FP,,,,\n");
  const std::string summaries = TempDir::read(tracks);
  // The summary of GT 2 lists tracker 8 on two frames and tracker 9 on one, as in the events
  // above.
  EXPECT_NE(summaries.find("\ngt,2,3,1,3,3,1,MT,1,0,8:2;9:1,8,2\n"), std::string::npos) << summaries;
  EXPECT_NE(TempDir::read(json).find("\"IDSW\": 1,"), std::string::npos);

  // --events needs --metrics; without it the run is a usage error.
  const Outcome refused = run("--events " + events + " " + gt_ + " " + e_);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--events writes the standard metrics"), std::string::npos) << refused.err;
  const Outcome same =
      run("--metrics clear --events " + events + " --tracks " + events + " " + gt_ + " " + e_);
  EXPECT_EQ(same.status, 2);
  EXPECT_NE(same.err.find("is the track summaries file"), std::string::npos) << same.err;
}

TEST_F(MetricsConsoleTest, UsageAndInputErrors) {
  // Each of these is a usage error (status 2) checked before any file is read; the GT and tracker
  // files are appended to each one.
  const std::pair<std::string, std::string> usage[] = {
      {"--metrics clear,bogus", "--metrics: \"bogus\" is none of seed, hota, clear, identity, vace, count"},
      {"--metrics ''", "--metrics: \"\" is none of"},
      {"--metrics clear --iou 0", "--iou: \"0\" is not above 0 and at most 1"},
      {"--metrics clear --iou 1.5", "--iou: \"1.5\" is not above 0 and at most 1"},
      {"--metrics clear --preproc mot16", "--preproc: \"mot16\" is none of mot17, mot20, none"},
      {"--metrics clear -r " + dir_.path("r.txt"), "--report and --brief write the full report"},
      {"--csv " + dir_.path("c.csv"), "--csv writes the standard metrics"},
  };
  for (const auto& [args, message] : usage) {
    const Outcome r = run(args + " " + gt_ + " " + e_);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find(message), std::string::npos) << args << ": " << r.err;
  }
  // Two boxes with ID 3 in frame 1: an input error, status 1.
  const std::string twice = dir_.write("twice.txt", "1,3,0,0,5,5,1\n1,3,9,9,5,5,1\n");
  Outcome r = run("--metrics clear " + gt_ + " " + twice);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\"" + twice + "\": frame 1 has ID 3 more than once"), std::string::npos) << r.err;
  // seqLength=4 leaves the tracker's frame-5 box outside the sequence.
  const std::string ini = dir_.write("short.ini", "[Sequence]\nseqLength=4\n");
  r = run("--metrics clear --seqinfo " + ini + " " + gt_ + " " + e_);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\"" + e_ + "\": frame 5 is outside the sequence's frames 1 to 4"), std::string::npos)
      << r.err;
}

TEST_F(MetricsConsoleTest, BatchReproducesTheReferenceFiles) {
  // Each mode's output folder has the same relative name as the reference folder it is compared
  // against, for example results-with-vace/plain.
  const std::string folders = " --gt-folder " + kReference + "/gt/mot_challenge --trackers-folder " +
                              kReference + "/trackers/mot_challenge";
  // The default families, and VACE too, with and without preprocessing.
  constexpr char kVace[] = " --metrics hota,clear,identity,vace,count";
  for (const auto& [mode, option] : {std::pair<std::string, std::string>{"results/mot17", ""},
                                     {"results/plain", " --preproc none"},
                                     {"results-with-vace/mot17", kVace},
                                     {"results-with-vace/plain", std::string(kVace) + " --preproc none"}}) {
    const std::string out = dir_.path(mode);
    const Outcome r = run("batch" + folders + option + " --output-folder " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;  // no progress bar when standard error is no terminal
    for (const char* tracker : {"fair", "good", "poor"}) {
      EXPECT_NE(r.out.find(std::string("\n") + tracker + ": MOT17-train, preprocessing "), std::string::npos);
      for (const char* file : {"pedestrian_summary.txt", "pedestrian_detailed.csv"}) {
        // The summary and the detailed CSV must match the reference files byte for byte.
        EXPECT_EQ(TempDir::read(out + "/" + tracker + "/" + file),
                  TempDir::read(kReference + "/" + mode + "/" + tracker + "/" + file))
            << mode << " " << tracker << " " << file;
      }
    }
    // After the trackers' tables a COMBINED line is printed.
    EXPECT_NE(r.out.find("\nCOMBINED  "), std::string::npos) << r.out;
  }
}

TEST_F(MetricsConsoleTest, BatchStopsAtABrokenFileOrSkipsItWhenAsked) {
  // A copy of the reference benchmark without one tracker file.
  const fs::path root = dir_.path("bench");
  fs::create_directories(root);
  fs::copy(kReference + "/gt", root / "gt", fs::copy_options::recursive);
  fs::copy(kReference + "/trackers", root / "trackers", fs::copy_options::recursive);
  const fs::path missing = root / "trackers/mot_challenge/MOT17-train/good/data/REF11-02.txt";
  fs::remove(missing);
  // -j 3 runs sequences in parallel; the expected messages must not depend on that.
  const std::string args = "batch --gt-folder " + (root / "gt/mot_challenge").string() +
                           " --trackers-folder " + (root / "trackers/mot_challenge").string() + " -j 3";

  // Without --keep-going the missing file stops the run with status 1 before any tracker's results
  // are written, fair's included, even though fair's files are intact.
  Outcome r = run(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\"" + missing.string() + "\": cannot be opened"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(root / "trackers/mot_challenge/MOT17-train/fair/pedestrian_summary.txt"));

  // With --keep-going the sequence is reported on stdout as skipped and the status is still 1.
  // Only good and fair are evaluated, so poor gets no summary.
  r = run(args + " --keep-going --trackers good,fair");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("REF11-02  skipped: \"" + missing.string() + "\": cannot be opened"),
            std::string::npos)
      << r.out;
  // Written into each tracker's own folder; the skipped sequence is left out.
  const std::string detailed =
      TempDir::read((root / "trackers/mot_challenge/MOT17-train/good/pedestrian_detailed.csv").string());
  EXPECT_EQ(detailed.find("REF11-02"), std::string::npos);
  EXPECT_NE(detailed.find("\r\nREF11-03,"), std::string::npos);
  EXPECT_TRUE(fs::exists(root / "trackers/mot_challenge/MOT17-train/fair/pedestrian_summary.txt"));
  EXPECT_FALSE(fs::exists(root / "trackers/mot_challenge/MOT17-train/poor/pedestrian_summary.txt"));

  // batch does not offer seed, so it is missing from the list of allowed families.
  r = run(args + " --metrics seed");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--metrics: \"seed\" is none of hota, clear, identity, vace, count"),
            std::string::npos)
      << r.err;
  // Without --seqmap the sequence list is looked for under the GT folder at
  // seqmaps/MOT17-train.txt.
  r = run("batch --gt-folder " + dir_.path("nothing") + " --trackers-folder " + dir_.path("nothing"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.err.find("sequence list \"" + dir_.path("nothing") + "/seqmaps/MOT17-train.txt\": cannot be opened"),
      std::string::npos)
      << r.err;
}

namespace {

// A copy of the small MOTChallenge benchmark (sequences REF11-01 and -02,
// trackers fair and good) that a test may change.
class BatchFilesTest : public MetricsConsoleTest {
 protected:
  BatchFilesTest() {
    // The base class, and with it dir_, is built first, so root_ already names a folder in the
    // temp dir; copy creates bench itself.
    fs::copy(std::string(ORVO_SAMPLE_DIR) + "/../mot-sample", root_, fs::copy_options::recursive);
  }

  // Starts with a space so it can follow the batch command word.
  std::string folders() const {
    return " --gt-folder " + (root_ / "gt/mot_challenge").string() + " --trackers-folder " +
           (root_ / "trackers/mot_challenge").string();
  }

  const fs::path root_ = dir_.path("bench");
  const fs::path gt_root_ = root_ / "gt/mot_challenge/MOT17-train";
  const fs::path trackers_ = root_ / "trackers/mot_challenge/MOT17-train";
  const fs::path seqmap_ = root_ / "gt/mot_challenge/seqmaps/MOT17-train.txt";
};

}  // namespace

TEST_F(MetricsConsoleTest, FilesThatGiveNoBoxAreRefusedBeforeAnythingIsWritten) {
  const std::string empty = dir_.write("empty.txt", ""),
                    junk = dir_.write("junk.txt", "garbage\nmore junk\n");
  const std::string report = dir_.path("report.txt"), brief = dir_.path("brief.txt");
  const std::string duplicate = dir_.write("dup.txt", "1,1,10,20,40,80,1,1,1\n1,1,100,20,40,80,1,1,1\n");
  struct Case {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"--metrics seed,hota " + empty + " " + e_, 1,
       "no boxes read from \"" + empty + "\" (the Ground Truth file): the standard metrics need its boxes"},
      {"--metrics seed,clear " + junk + " " + e_, 1,
       "no boxes read from \"" + junk + "\" (the Ground Truth file)"},
      // A tracker's file may be empty: a tracker that found nothing.
      {"--metrics seed,clear " + gt_ + " " + empty, 0,
       "warning: no boxes read from \"" + empty +
           "\" (the Estimation file): the standard metrics are those of a tracker that found nothing"},
      // The full report alone still evaluates an empty tracker output.
      {gt_ + " " + empty, 0, ""},
      // Lines that all failed name no frame.
      {junk + " " + e_, 1, "Ground Truth file \"" + junk + "\" has no frames to evaluate"},
      // A sequence the standard metrics refuse leaves no report or brief line.
      {"--metrics seed,clear " + duplicate + " " + e_, 1,
       "\"" + duplicate + "\": frame 1 has ID 1 more than once"},
  };
  for (const Case& c : cases) {
    // Every case also asks for a report (-r) and a brief (-b): they may exist afterwards only when
    // the run succeeded.
    const Outcome r = run(c.args + " -r " + report + " -b " + brief);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(fs::exists(report), c.status == 0) << c.args;
    EXPECT_EQ(fs::exists(brief), c.status == 0) << c.args;
    // Removed after each case so the next case starts with neither file.
    fs::remove(report);
    fs::remove(brief);
  }
}

TEST_F(MetricsConsoleTest, InterpolationBoundsAreOptions) {
  // One object annotated in frames 1 and 5000: a gap of 4999 frames, 5000 boxes.
  const std::string gap = dir_.write("gap.txt", "1,1,10,20,40,80,1,1,1\n5000,1,10,20,40,80,1,1,1\n");
  const std::string json = dir_.path("out.json");
  struct Case {
    std::string options;
    int status;
    std::string message;
  } cases[] = {
      {"", 0, ""},
      {"--max-gap 4999", 0, ""},
      {"--max-gap 4998", 1,
       "object 1 has a gap of 4999 frames (from frame 1 to frame 5000), more than the 4998"},
      {"--max-boxes 5000", 0, ""},
      {"--max-boxes 4999", 1, "interpolation would make 5000 boxes, more than the 4999"},
      {"--max-gap 0", 2, "--max-gap: \"0\" is not a whole number from 1 to 9223372036854775807"},
      {"--max-gap 9223372036854775808", 2, "--max-gap: \"9223372036854775808\" is not a whole number"},
      {"--max-boxes -5", 2, "--max-boxes: \"-5\" is not a whole number from 1 to 18446744073709551615"},
      {"--max-boxes 0x10", 2, "--max-boxes: \"0x10\" is not a whole number"},
  };
  // Only --gt-interpolate fills the gap; the default bounds accept this file.
  for (const Case& c : cases) {
    const Outcome r =
        run("--metrics count --gt-interpolate --json " + json + " " + c.options + " " + gap + " " + e_);
    EXPECT_EQ(r.status, c.status) << c.options << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.options << ": " << r.err;
    if (c.status == 0) {
      // Frames 1 to 5000 inclusive give 5000 interpolated GT boxes.
      EXPECT_NE(TempDir::read(json).find("\"GT_Dets\": 5000"), std::string::npos) << c.options;
    }
  }
  const Outcome help = run("--help");
  EXPECT_NE(help.out.find("--max-gap N"), std::string::npos);
  EXPECT_NE(help.out.find("--max-boxes N"), std::string::npos);
}

TEST_F(MetricsConsoleTest, MessagesKeepNamesOnOneLine) {
  // Single quotes let the shell pass the newline and the double quote inside the name.
  const Outcome r = run("'" + dir_.path("a\nb\"c.txt") + "' " + e_);
  EXPECT_EQ(r.status, 1);
  // The message escapes them as \n and \", so the whole error stays on one line.
  EXPECT_EQ(r.err, "orvo-console: Ground Truth file \"" + dir_.path("a\\nb\\\"c.txt") +
                       "\": cannot be opened: No such file or directory\n");
}

TEST_F(MetricsConsoleTest, TwoResultOptionsNamingOneNewFileAreRefused) {
  const std::string file = dir_.path("new.out");
  // The second spelling goes through sub, a folder that does not exist, yet it still names the
  // same file and is refused.
  for (const std::string& other : {file, dir_.path("sub/../new.out")}) {
    const Outcome r = run("--metrics clear --json " + file + " --csv " + other + " " + gt_ + " " + e_);
    EXPECT_EQ(r.status, 2) << other;
    EXPECT_NE(r.err.find("the JSON file \"" + file + "\" is the CSV file: refusing to replace it"),
              std::string::npos)
        << r.err;
    // A refused run must not create the file.
    EXPECT_FALSE(fs::exists(file));
  }
}

TEST_F(BatchFilesTest, ResultFilesThatAreInputsAreRefusedBeforeAnythingIsWritten) {
  // The seqmap where a result file of the last run was, named another way.
  const std::string out = dir_.path("out");
  fs::create_directories(out + "/good");
  fs::copy_file(seqmap_, out + "/good/pedestrian_summary.txt");
  // A tracker named data with a sequence named pedestrian_summary; another
  // whose files lie in its own folder.
  fs::create_directories(trackers_ / "data/data");
  fs::copy_file(trackers_ / "good/data/REF11-01.txt", trackers_ / "data/data/pedestrian_summary.txt");
  fs::copy_file(trackers_ / "good/data/REF11-01.txt", trackers_ / "good/pedestrian_summary.txt");
  const std::string tracker_text = TempDir::read((trackers_ / "good/pedestrian_summary.txt").string());
  const std::string seqmap_text = TempDir::read(seqmap_.string());
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {" --seqmap " + out + "/good/../good/pedestrian_summary.txt --output-folder " + out,
       "a result file of tracker \"good\", \"" + out +
           "/good/pedestrian_summary.txt\", is the sequence list (\"" + out +
           "/good/../good/pedestrian_summary.txt\")"},
      {" --trackers data --seq-lengths pedestrian_summary=150 --output-folder " +
           (trackers_ / "data").string(),
       "a result file of tracker \"data\", \"" + (trackers_ / "data/data/pedestrian_summary.txt").string() +
           "\", is the file of tracker \"data\" on sequence \"pedestrian_summary\""},
      {" --tracker-sub-folder '' --trackers good --seq-lengths pedestrian_summary=150",
       "is the file of tracker \"good\" on sequence \"pedestrian_summary\""},
  };
  for (const Case& c : cases) {
    const Outcome r = run("batch" + folders() + c.args);
    EXPECT_EQ(r.status, 2) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.message + ": refusing to replace it"), std::string::npos)
        << c.args << ": " << r.err;
  }
  // After every refusal the inputs are unchanged and no other tracker's folder or file was
  // created.
  EXPECT_EQ(TempDir::read(out + "/good/pedestrian_summary.txt"), seqmap_text);
  EXPECT_EQ(TempDir::read((trackers_ / "good/pedestrian_summary.txt").string()), tracker_text);
  EXPECT_FALSE(fs::exists(out + "/fair"));
  EXPECT_FALSE(fs::exists(trackers_ / "data/data/data"));
}

TEST_F(BatchFilesTest, WhatTheFoldersAndListsRepeatOrCannotGiveIsToldAndPassedOver) {
  // Two links that loop among the trackers; a sequence listed twice; a key
  // given twice in seqinfo.ini.
  fs::create_symlink("loop-b", trackers_ / "loop-a");
  fs::create_symlink("loop-a", trackers_ / "loop-b");
  std::ofstream(seqmap_, std::ios::app) << "REF11-01\nREF11-02\nREF11-01\n";
  const fs::path ini = gt_root_ / "REF11-01/seqinfo.ini";
  std::ofstream(ini, std::ios::app) << "seqlength=150\n";
  const std::string save = dir_.path("saved");
  fs::create_directories(save + "/good");
  fs::create_symlink("loop", save + "/loop");
  fs::create_symlink("loop.json", save + "/good/loop.json");

  // All these problems are warnings: the run still succeeds with status 0.
  Outcome r = run("batch" + folders() + " --output-folder " + dir_.path("out") + " --save-sequences " + save);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string too_many = "skipped: Too many levels of symbolic links\n";
  for (const std::string& message :
       {"trackers folder: \"" + (trackers_ / "loop-a").string() + "\": " + too_many,
        "trackers folder: \"" + (trackers_ / "loop-b").string() + "\": " + too_many,
        "\"" + seqmap_.string() +
            "\": line 4 repeats sequence \"REF11-01\" of line 2 (and 2 more lines repeat sequences): each "
            "sequence is evaluated once\n",
        "\"" + ini.string() +
            "\": line 9 gives key \"seqlength\" of section \"Sequence\" again (first on line 5): the last "
            "value "
            "of a key is the one used\n"}) {
    EXPECT_NE(r.err.find("orvo-console: warning: " + message), std::string::npos) << message << r.err;
  }
  // Each sequence counted once: the GT boxes of both sequences.
  EXPECT_NE(
      r.out.find("\nCOMBINED  80.416   78.69  82.182  90.296  85.675  89.713     0  35   0   102  93.216  "
                 "98.424  88.532  2398     2157   47      35\n"),
      std::string::npos)
      << r.out;

  // The links that loop in the save folder are warned about and passed over by combine as well.
  r = run("combine " + save + " --output-folder " + dir_.path("combined"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("warning: \"" + save + "/loop\": " + too_many), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("warning: \"" + save + "/good/loop.json\": " + too_many), std::string::npos) << r.err;

  // Listed again with another length, a sequence is an error.
  std::ofstream(seqmap_, std::ios::trunc) << "name\nREF11-01\nREF11-02,150\nREF11-02,140\n";
  r = run("batch" + folders());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.err.find("\"" + seqmap_.string() +
                 "\": line 4 gives sequence \"REF11-02\" again with 140 frames, line 3 with 150 frames"),
      std::string::npos)
      << r.err;
}

TEST_F(BatchFilesTest, ATrackerWithoutResultsKeepsNoFilesOfAnEarlierRun) {
  const std::string out = dir_.path("out");
  ASSERT_EQ(run("batch" + folders() + " --output-folder " + out).status, 0);
  ASSERT_TRUE(fs::exists(out + "/fair/pedestrian_summary.txt"));
  // A file that the next run does not write, to check that it is removed too.
  std::ofstream(out + "/fair/pedestrian_plot.png") << "an earlier plot";
  // Without its data folder, tracker fair has no files to evaluate.
  fs::rename(trackers_ / "fair/data", trackers_ / "fair/other");

  // With --keep-going the run goes on for good but exits with 1.
  const Outcome r = run("batch" + folders() + " --output-folder " + out + " --keep-going");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.err.find("warning: tracker \"fair\": no sequence was evaluated, so it has no result files (those "
                 "of an earlier run were removed)"),
      std::string::npos)
      << r.err;
  // All of fair's old result files are removed, the plot included.
  for (const char* file : {"pedestrian_summary.txt", "pedestrian_detailed.csv", "pedestrian_plot.png"})
    EXPECT_FALSE(fs::exists(out + "/fair/" + file)) << file;
  EXPECT_TRUE(fs::exists(out + "/good/pedestrian_summary.txt"));
}

TEST_F(BatchFilesTest, AResultFolderThatCannotBeMadeSaysWhy) {
  const std::string file = dir_.write("a-file", "");
  struct Case {
    std::string folder;
    std::string reason;
    bool as_other_user;
  } cases[] = {
      {file + "/out", "Not a directory", false},
      {dir_.path("closed/out"), "Permission denied", true},
  };
  fs::create_directories(dir_.path("closed"));
  // Read and execute for everyone but write for no one, so out cannot be created inside closed.
  fs::permissions(dir_.path("closed"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
  for (const Case& c : cases) {
    std::string as;
    // Root ignores the missing write permission, so the permission case is run as user 65534
    // instead, or skipped when setpriv is not available.
    if (c.as_other_user && geteuid() == 0) {
      // Root writes anywhere: the run is made by nobody, who may read the
      // benchmark but not write into the closed folder.
      if (std::system("command -v setpriv >/dev/null") != 0) continue;
      // Opens the temp folder to others so the other user can reach the benchmark.
      fs::permissions(dir_.path(""), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
      as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const Outcome r = run("batch" + folders() + " --output-folder " + c.folder, as);
    EXPECT_EQ(r.status, 1) << c.folder;
    // The message names the first tracker's folder, good, and the reason the system gave.
    EXPECT_NE(r.err.find("result folder \"" + c.folder + "/good\": cannot be created: " + c.reason),
              std::string::npos)
        << r.err;
  }
}
