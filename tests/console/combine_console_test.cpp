// What orvo-console does with names and files it did not make itself: the
// per-sequence records that combine reads, tracker and sequence names that
// become paths, the files of a run that no output may replace, and "-".
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "support/temp_dir.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// status is the exit code, or -1 when the shell did not exit normally. out and err hold the
// captured output text.
struct Outcome {
  int status;
  std::string out, err;
};

class CombineConsoleTest : public ::testing::Test {
 protected:
  CombineConsoleTest() {
    // Each test gets its own copy of the sample tree, so tests can change files without affecting
    // one another.
    fs::copy(std::string(ORVO_SAMPLE_DIR) + "/../mot-sample", root_, fs::copy_options::recursive);
  }

  // before: what the shell runs first (a change of folder).
  Outcome run(const std::string& args, const std::string& before = std::string()) {
    // The command goes through the shell, so paths are joined in unquoted. Standard input is
    // /dev/null, so the console never waits for input.
    const std::string out = dir_.path("stdout"), err = dir_.path("stderr");
    const int status = std::system(
        (before + std::string(ORVO_CONSOLE) + " " + args + " >" + out + " 2>" + err + " </dev/null").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read(out), TempDir::read(err)};
  }

  std::string folders() const {
    return " --gt-folder " + (root_ / "gt/mot_challenge").string() + " --trackers-folder " +
           (root_ / "trackers/mot_challenge").string();
  }

  // Every tracker on every sequence as one shard's per-sequence files.
  void save(const std::string& folder, const std::string& args = std::string()) {
    // Saves per-sequence records for every tracker and sequence. A failed batch stops the calling
    // test through ASSERT_EQ.
    const Outcome r = run("batch" + folders() + args + " --shard 1/1 --save-sequences " + folder);
    ASSERT_EQ(r.status, 0) << r.err;
  }

  static json read_json(const fs::path& file) { return json::parse(TempDir::read(file.string())); }
  // std::ofstream truncates the record, so a rewrite replaces the whole file.
  static void write_json(const fs::path& file, const json& j) { std::ofstream(file) << j.dump(1); }

  // dir_ must be declared before root_ and trackers_, because members are built in declaration
  // order and both paths are derived from dir_.
  TempDir dir_;
  const fs::path root_ = dir_.path("bench");
  const fs::path trackers_ = root_ / "trackers/mot_challenge/MOT17-train";
};

}  // namespace

TEST_F(CombineConsoleTest, ARecordThatDoesNotFitItsRunIsRefusedBeforeAnythingIsWritten) {
  const std::string saved = dir_.path("saved"), with_vace = dir_.path("with-vace");
  save(saved);
  // The second save adds vace to the metrics, so a VACE result is available to splice into a
  // record of the plain run.
  save(with_vace, " --metrics hota,clear,identity,vace,count");
  const json vace = read_json(with_vace + "/good/REF11-01.json")["result"]["vace"];
  struct Case {
    std::string what;
    std::function<void(json&)> change;
    std::string message;
  } cases[] = {
      {"no HOTA", [](json& j) { j["result"].erase("hota"); },
       "result: holds the families clear,identity,count, the run computed hota,clear,identity,count"},
      {"VACE besides", [&](json& j) { j["result"]["vace"] = vace; },
       "result: holds the families hota,clear,identity,vace,count, the run computed "
       "hota,clear,identity,count"},
      {"a count that wraps",
       [](json& j) { j["result"]["clear"]["CLR_FP"] = std::numeric_limits<uint64_t>::max(); },
       "\"CLR_FP\" is 18446744073709551615, more than 1099511627776"},
      {"a count that overflows the sum",
       [](json& j) { j["result"]["identity"]["IDTP"] = std::numeric_limits<int64_t>::max(); },
       "\"IDTP\" is 9223372036854775807, more than 1099511627776"},
      {"a negative count", [](json& j) { j["result"]["count"]["Dets"] = -1; }, "\"Dets\" is negative"},
      {"a fraction above 1", [](json& j) { j["result"]["hota"]["DetA"][3] = 2.5; },
       "\"DetA\" is 2.5, not a fraction from 0 to 1"},
      {"an unknown field", [](json& j) { j["result"]["clear"]["MOTA2"] = 1; },
       "clear: \"MOTA2\" is no field of the family"},
      {"a tracker that is a path", [](json& j) { j["run"]["trackers"][0] = "../fair"; },
       "tracker \"../fair\" holds a path separator"},
      {"a sequence listed twice", [](json& j) { j["run"]["sequences"].push_back("REF11-01"); },
       "the run lists sequence \"REF11-01\" twice"},
      {"an error and a result", [](json& j) { j["error"] = "failed"; }, "holds both an error and a result"},
      {"an IoU outside 0 to 1", [](json& j) { j["run"]["iou"] = 7; }, "iou 7 is not above 0 and at most 1"},
  };
  const std::string out = dir_.path("out");
  // Each case starts from a fresh copy of the saved records, so only one change is ever present.
  for (const Case& c : cases) {
    const fs::path parts = dir_.path("parts");
    fs::remove_all(parts);
    fs::copy(saved, parts, fs::copy_options::recursive);
    const fs::path file = parts / "good/REF11-01.json";
    json j = read_json(file);
    c.change(j);
    write_json(file, j);
    const Outcome r = run("combine " + parts.string() + " --output-folder " + out);
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
    // The message must begin with the quoted path of the changed record.
    EXPECT_NE(r.err.find("\"" + file.string() + "\": "), std::string::npos) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out;
    // Output is refused as a whole: the output folder is not even created.
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }

  // An empty record says so.
  std::ofstream(fs::path(saved) / "good/REF11-01.json", std::ios::trunc);
  // A record file truncated to zero bytes is reported as empty.
  Outcome r = run("combine " + saved + " --output-folder " + out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("REF11-01.json\": is empty"), std::string::npos) << r.err;

  // A record that claims 20,001 trackers and sequences is held against the
  // files there are, not given room for every item it names.
  json j = read_json(with_vace + "/good/REF11-02.json");
  // 20000 extra names, together with the record's own, make the 20001 mentioned above. Only one
  // record file exists, so the check must fail on the first pairing with no record rather than on
  // the names it lists.
  for (int k = 0; k < 20000; ++k) {
    j["run"]["trackers"].push_back("t" + std::to_string(k));
    j["run"]["sequences"].push_back("s" + std::to_string(k));
  }
  const fs::path alone = dir_.path("alone");
  fs::create_directories(alone / "good");
  write_json(alone / "good/REF11-02.json", j);
  r = run("combine " + alone.string() + " --output-folder " + out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no result for tracker \"fair\" on sequence \"REF11-01\""), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(CombineConsoleTest, FilesGoToTheTrackersFoldersThatBatchReadWhereverCombineRuns) {
  // Batch run with folders relative to where it runs; combine from elsewhere.
  const std::string in_dir = "cd " + dir_.path("") + " && ";
  // Batch runs from dir_ with relative folders. Combine then runs from another folder and must
  // write where batch's trackers folder really is.
  Outcome r =
      run("batch --gt-folder bench/gt/mot_challenge --trackers-folder bench/trackers/mot_challenge "
          "--shard 1/1 --save-sequences saved",
          in_dir);
  ASSERT_EQ(r.status, 0) << r.err;
  fs::create_directories(dir_.path("elsewhere"));
  r = run("combine ../saved", "cd " + dir_.path("elsewhere") + " && ");
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* tracker : {"good", "fair"})
    EXPECT_TRUE(fs::exists(trackers_ / tracker / "pedestrian_summary.txt")) << tracker;
  // Nothing is written relative to where combine ran.
  EXPECT_FALSE(fs::exists(dir_.path("elsewhere/bench")));

  const fs::path saved = dir_.path("saved");
  // Rewrites every saved record with one change.
  auto change_all = [&](const std::function<void(json&)>& change) {
    for (const auto& tracker : fs::directory_iterator(saved)) {
      for (const auto& file : fs::directory_iterator(tracker.path())) {
        json j = read_json(file.path());
        change(j);
        write_json(file.path(), j);
      }
    }
  };
  // Records of one tracker that place its files apart.
  const json kept = read_json(saved / "good/REF11-02.json");
  json other = kept;
  other["trackers_folder"] = dir_.path("other");
  // One record of tracker good names a different trackers folder. The message names both that
  // record's folder and the folder another record gives.
  write_json(saved / "good/REF11-02.json", other);
  r = run("combine " + saved.string() + " --output-folder " + dir_.path("out"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.err.find("REF11-02.json\": places the files of tracker \"good\" in \"" + dir_.path("other") +
                 "\", \"" + (saved / "good/REF11-01.json").string() + "\" in \"" + trackers_.string() + "\""),
      std::string::npos)
      << r.err;
  // The original record is restored before the next check.
  write_json(saved / "good/REF11-02.json", kept);

  // A folder that is not there is not made.
  change_all([&](json& j) { j["trackers_folder"] = dir_.path("gone"); });
  // With no output folder, a recorded folder that does not exist is refused rather than created.
  r = run("combine " + saved.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.err.find("the folder of tracker \"fair\" that batch read, is no folder here: give --output-folder"),
      std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_.path("gone")));

  // The first version kept the folder relative to where batch ran: combine
  // needs --output-folder for those.
  change_all([&](json& j) {
    // Records in the older form carry a tracker_folder relative to where batch ran and no
    // trackers_folder.
    j["version"] = 1;
    j["tracker_folder"] = "bench/trackers/mot_challenge/MOT17-train/" + j["tracker"].get<std::string>();
    j.erase("trackers_folder");
  });
  // The summary is removed so that any write by the refused combine would be visible.
  fs::remove_all(trackers_ / "fair/pedestrian_summary.txt");
  r = run("combine ../saved", "cd " + dir_.path("elsewhere") + " && ");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.err.find("\"bench/trackers/mot_challenge/MOT17-train/fair\", the folder of tracker \"fair\" that "
                 "an earlier version's per-sequence files give, is relative to where batch ran: give "
                 "--output-folder, or run the shards again"),
      std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(trackers_ / "fair/pedestrian_summary.txt"));
  // The same older records are accepted once an output folder is given.
  r = run("combine " + saved.string() + " --output-folder " + dir_.path("out"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_.path("out/fair/pedestrian_summary.txt")));
}

TEST_F(CombineConsoleTest, NamesThatLeaveTheirFolderAreRefusedWhereTheyBecomePaths) {
  const std::string saved = dir_.path("deep/saved");
  // Each name would leave its folder or point at a folder itself. It is tried as a sequence name,
  // with and without sharding, and as a tracker name.
  for (const std::string name : {"../../ESCAPED", "a/b", "..", "."}) {
    for (const char* shard : {"", " --shard 1/2"}) {
      const Outcome r =
          run("batch" + folders() + " --seq-lengths '" + name + "=10' --save-sequences " + saved + shard);
      EXPECT_EQ(r.status, 1) << name << shard << ": " << r.err;
      EXPECT_NE(r.err.find("sequence \"" + name + "\" "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(": it cannot name a per-sequence result file in \"" + saved + "\""),
                std::string::npos)
          << r.err;
    }
    const Outcome r = run("batch" + folders() + " --trackers '" + name + "'");
    EXPECT_EQ(r.status, 1) << name << ": " << r.err;
    EXPECT_NE(r.err.find("tracker \"" + name + "\" "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(": it cannot name its result folder"), std::string::npos) << r.err;
  }
  // The refusals come before the saved folder is made and before anything could escape to a parent
  // folder.
  EXPECT_FALSE(fs::exists(dir_.path("deep")));
  EXPECT_FALSE(fs::exists(dir_.path("ESCAPED")));
}

TEST_F(CombineConsoleTest, EmptyValuesOfShardAndSaveSequencesAreRefused) {
  for (const std::string& args :
       {" --shard '' --save-sequences " + dir_.path("saved"), std::string(" --save-sequences ''")}) {
    // Empty option values end with status 2, as the option refusals below do, while refused
    // records give 1.
    const Outcome r = run("batch" + folders() + " --output-folder " + dir_.path("out") + args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find(": the value is empty"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_.path("out")));
    EXPECT_FALSE(fs::exists(trackers_ / "good/pedestrian_summary.txt"));
  }
}

TEST_F(CombineConsoleTest, TheSequenceInformationFileIsAnInputNoResultReplaces) {
  const fs::path sequence = root_ / "gt/mot_challenge/MOT17-train/REF11-01";
  const std::string ini = (sequence / "seqinfo.ini").string();
  const std::string text = TempDir::read(ini);
  const std::string files =
      " " + (sequence / "gt/gt.txt").string() + " " + (trackers_ / "good/data/REF11-01.txt").string();
  for (const char* option : {"-r", "-b", "--json", "--csv", "--events", "--tracks"}) {
    // Every output option is pointed at the file that --seqinfo also reads. Each must be refused,
    // and the file must keep its text.
    const Outcome r = run("--metrics seed,clear --seqinfo " + ini + " " + option + " " + ini + files);
    EXPECT_EQ(r.status, 2) << option << ": " << r.err;
    EXPECT_NE(r.err.find("\"" + ini + "\" is the sequence information file: refusing to"), std::string::npos)
        << option << ": " << r.err;
    EXPECT_EQ(TempDir::read(ini), text) << option;
  }
}

TEST_F(CombineConsoleTest, ADashMeansStandardOutputAndThenItCarriesNothingElse) {
  const fs::path sequence = root_ / "gt/mot_challenge/MOT17-train/REF11-01";
  const std::string files =
      " " + (sequence / "gt/gt.txt").string() + " " + (trackers_ / "good/data/REF11-01.txt").string();
  const std::string in_dir = "cd " + dir_.path("") + " && ";
  const std::pair<const char*, const char*> outputs[] = {
      {"--json", "{"}, {"--csv", "seq,"}, {"--events", "frame,"}, {"--tracks", "side,"}};
  for (const auto& [option, start] : outputs) {
    // Runs in dir_, so a stray file named "-" would appear there.
    const Outcome r = run(std::string("--metrics clear ") + option + " -" + files, in_dir);
    EXPECT_EQ(r.status, 0) << option << ": " << r.err;
    // rfind(start, 0) == 0 checks that standard output begins with the format's first bytes.
    EXPECT_EQ(r.out.rfind(start, 0), 0u) << option << ": " << r.out.substr(0, 200);
    // The human-readable report must not be mixed into standard output.
    EXPECT_EQ(r.out.find("Standard metrics"), std::string::npos) << option;
    EXPECT_FALSE(fs::exists(dir_.path("-"))) << option;
  }
  const Outcome json_out = run("--metrics clear --json -" + files, in_dir);
  EXPECT_EQ(json::parse(json_out.out)["standard"]["CLR_Frames"], 150) << json_out.out;

  // Two outputs both on "-", or --tracks on "-" while the full report also goes to standard
  // output, are refused with status 2.
  const std::pair<std::string, std::string> refused[] = {
      {"--metrics clear --json - --csv -", "--json and --csv both name standard output (\"-\")"},
      {"--metrics seed,clear --tracks -", "--tracks -: standard output would carry the full report too"},
  };
  for (const auto& [args, message] : refused) {
    const Outcome r = run(args + files, in_dir);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_.path("-"))) << args;
  }
}
