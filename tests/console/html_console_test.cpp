// orvo-console's --html: the report of a batch run and of one sequence, the
// same tables with it as without, and what it refuses.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "support/temp_dir.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

class HtmlConsoleTest : public ::testing::Test {
 protected:
  // Builds one shell command from ORVO_CONSOLE and args, sends stdout and stderr to two files in
  // the temp folder and reads stdin from /dev/null so the program never waits for input. The
  // arguments pass through the shell unquoted, so a case that needs an empty value writes ''
  // itself. Each call overwrites the same two files, and the status is -1 when the program did not
  // exit normally.
  Outcome run(const std::string& args) {
    const std::string out = dir_.path("stdout"), err = dir_.path("stderr");
    const int status =
        std::system((std::string(ORVO_CONSOLE) + " " + args + " >" + out + " 2>" + err + " </dev/null").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read(out), TempDir::read(err)};
  }

  // Takes the JSON text that follows the tag with id orvo-data and ends at the next </script>, and
  // parses it. When either marker is missing it returns a null value instead, so the lookups the
  // tests make on it fail.
  static json page_data(const fs::path& file) {
    const std::string text = TempDir::read(file.string());
    const std::string open = "id=\"orvo-data\">";
    const size_t begin = text.find(open), end = text.find("</script>", begin);
    if (begin == std::string::npos || end == std::string::npos) return json();
    return json::parse(text.substr(begin + open.size(), end - begin - open.size()));
  }

  TempDir dir_;
  // The mot-sample benchmark that lies beside ORVO_SAMPLE_DIR.
  const std::string sample_ = std::string(ORVO_SAMPLE_DIR) + "/../mot-sample";
  // Starts with a space so it can follow a command word directly; results always go to the results
  // folder of the temp dir.
  const std::string folders_ = " --gt-folder " + sample_ + "/gt/mot_challenge --trackers-folder " + sample_ +
                               "/trackers/mot_challenge --output-folder " + dir_.path("results");
};

}  // namespace

TEST_F(HtmlConsoleTest, BatchWritesTheIndexAndEveryPageAndPrintsTheSameTables) {
  const Outcome plain = run("batch" + folders_);
  // The same batch run with --html added must print exactly the same tables to stdout as the plain
  // run.
  const Outcome reported = run("batch" + folders_ + " --html " + dir_.path("report"));
  ASSERT_EQ(reported.status, 0) << reported.err;
  EXPECT_EQ(reported.out, plain.out);
  const json index = page_data(dir_.path("report/index.html"));
  ASSERT_EQ(index["classes"].size(), 1u);
  size_t pages = 0;
  // Only the rows that link a page are followed; each linked page must carry the same tracker and
  // sequence as its index row.
  for (const json& row : index["classes"][0]["rows"]) {
    if (!row.contains("page")) continue;
    ++pages;
    const json data = page_data(fs::path(dir_.path("report")) / row["page"].get<std::string>());
    EXPECT_EQ(data["tracker"], row["tracker"]);
    EXPECT_EQ(data["sequence"], row["sequence"]);
  }
  // The sample gives four pages, one for each tracker and sequence pair.
  EXPECT_EQ(pages, 4u);
  for (const char* asset : {"report.js", "report.css"})
    EXPECT_GT(fs::file_size(fs::path(dir_.path("report")) / asset), 0u) << asset;
}

TEST_F(HtmlConsoleTest, OneSequenceGetsItsPageWithTheSwitchesOfItsValues) {
  const std::string seq = sample_ + "/gt/mot_challenge/MOT17-train/REF11-01";
  const Outcome r = run("--metrics hota,clear,identity --json " + dir_.path("values.json") + " --seqinfo " + seq +
                        "/seqinfo.ini --html " + dir_.path("one") + " " + seq + "/gt/gt.txt " + sample_ +
                        "/trackers/mot_challenge/MOT17-train/fair/data/REF11-01.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const json values = json::parse(TempDir::read(dir_.path("values.json")));
  const json row = page_data(dir_.path("one/index.html"))["classes"][0]["rows"][0];
  ASSERT_TRUE(row.contains("page"));
  const json data = page_data(fs::path(dir_.path("one")) / row["page"].get<std::string>());
  int64_t switches = 0;
  // Events of kind 0 are the page's ID switches, so their count must equal IDSW in the JSON
  // written by the same run.
  for (const json& kind : data["events"]["kind"]) switches += kind == 0 ? 1 : 0;
  EXPECT_EQ(switches, values["standard"]["IDSW"].get<int64_t>());
  EXPECT_EQ(data["frames"]["count"], 150);  // seqinfo.ini's seqLength
}

TEST_F(HtmlConsoleTest, RefusesWhatCannotMakeAReport) {
  const std::string seq = sample_ + "/gt/mot_challenge/MOT17-train/REF11-01/gt/gt.txt";
  const struct {
    std::string args;
    int status;
    const char* message;
  } cases[] = {
      {"batch" + folders_ + " --html " + dir_.path("r") + " --shard 1/2 --save-sequences " + dir_.path("s"), 2,
       "--html writes the report of the whole run"},
      {"batch" + folders_ + " --html ''", 2, "--html: the value is empty"},
      {"--html " + dir_.path("r") + " " + seq + " " + seq, 2, "--html writes the standard metrics"},
      {"batch" + folders_ + " --html " + dir_.write("file", "x") + "/report", 1, "HTML report"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }
  // None of the refused runs may leave the report folder behind.
  EXPECT_FALSE(fs::exists(dir_.path("r")));
}

TEST_F(HtmlConsoleTest, CombineWritesTheIndexOfTheBatchRun) {
  ASSERT_EQ(run("batch" + folders_ + " --html " + dir_.path("batch")).status, 0);
  // A single shard (1/1) with --save-sequences gives combine the saved parts of the whole run.
  const Outcome shard = run("batch" + folders_ + " --shard 1/1 --save-sequences " + dir_.path("parts"));
  ASSERT_EQ(shard.status, 0) << shard.err;
  const Outcome combined = run("combine " + dir_.path("parts") + " --output-folder " + dir_.path("combined") +
                               " --html " + dir_.path("report"));
  ASSERT_EQ(combined.status, 0) << combined.err;
  const json ours = page_data(dir_.path("report/index.html")), batch = page_data(dir_.path("batch/index.html"));
  ASSERT_EQ(ours["classes"].size(), 1u);
  EXPECT_EQ(ours["columns"], batch["columns"]);
  const json& rows = ours["classes"][0]["rows"];
  ASSERT_EQ(rows.size(), batch["classes"][0]["rows"].size());
  // The combined index must repeat the batch index row for row, but no row links a page, because
  // combine writes only the index.
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r]["text"], batch["classes"][0]["rows"][r]["text"]) << r;
    EXPECT_FALSE(rows[r].contains("page"));
  }
}
