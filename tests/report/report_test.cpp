// The HTML report: a benchmark run that hands out each item's analysis keeps
// its values, the pages carry what the views draw, failures are told, and
// names cannot lead a page out of the report's folder.
#include <filesystem>
#include <mutex>
#include <regex>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "metrics/orvo_metrics_record.h"
#include "metrics/orvo_metrics_table.h"
#include "report/orvo_report.h"
#include "session/orvo_benchmark_run.h"
#include "session/orvo_class_totals.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// The sample benchmark that every test here plans over; sample_plan points the MOT default
// layout's two folders into it.
const std::string kSample = std::string(ORVO_DATA_DIR) + "/mot-sample";

// Only the ground truth and trackers folders differ from the MOT defaults. A plan that fails is
// recorded as a test failure, but the plan is still returned, so the caller goes on and fails at
// its own checks instead of stopping here.
orvoBenchmarkPlan sample_plan() {
  orvoBenchmarkLayout layout = orvoBenchmarkLayout::defaults(orvoDataset::mot);
  layout.gt_folder = kSample + "/gt/mot_challenge";
  layout.trackers_folder = kSample + "/trackers/mot_challenge";
  orvoBenchmarkPlan plan;
  orvoWarnings warnings;
  std::string why;
  EXPECT_TRUE(orvo_benchmark_plan(layout, nullptr, &plan, &warnings, &why)) << why;
  return plan;
}

// The settings are the benchmark defaults for the plan's layout, so a run with these options gives
// the same values as a plain run. Two jobs let items be evaluated side by side, which is why the
// callbacks below that fill shared vectors take a mutex.
orvoBenchmarkRunOptions sample_options(const orvoBenchmarkPlan& plan) {
  orvoBenchmarkRunOptions options;
  options.classes = {"pedestrian"};
  options.settings = orvo_benchmark_default_settings(plan.layout);
  options.jobs = 2;
  return options;
}

// The names are in plan order, the order in which the report writer is given its sequences.
std::vector<std::string> names_of(const std::vector<orvoBenchmarkSequence>& sequences) {
  std::vector<std::string> names;
  for (const orvoBenchmarkSequence& s : sequences) names.push_back(s.name);
  return names;
}

// The JSON a page carries.
json page_data(const std::string& file) {
  // A page carries its data as JSON inside the script element whose id is orvo-data. The text
  // between that element's opening tag and the next closing script tag is cut out and parsed.
  const std::string text = TempDir::read(file);
  const std::string open = "id=\"orvo-data\">";
  const size_t begin = text.find(open);
  // The search starts from the opening tag, so an earlier script element on the page is never
  // taken for this one's end.
  const size_t end = text.find("</script>", begin);
  // A page without the element is a non-fatal failure. The empty value returned lets the test go
  // on and report every later mismatch.
  if (begin == std::string::npos || end == std::string::npos) {
    ADD_FAILURE() << file << " carries no data";
    return json();
  }
  return json::parse(text.substr(begin + open.size(), end - begin - open.size()));
}

// Gives a column's text as the metrics summary prints it, which is what the index rows carry.
// Returns "none" when the column is absent, so a missing column shows up as a mismatch instead of
// a match.
std::string summary_text(const orvoMetricsResult& result, const std::string& name) {
  for (const auto& [column, text] : orvo_metrics_summary(result)) {
    if (column == name) return text;
  }
  return "none";
}

// The sample run with its pages written as each item is evaluated.
struct WrittenReport {
  // The plan is kept with the outcome so that item k can be traced back to its tracker and
  // sequence: k = t × sequences + s.
  orvoBenchmarkPlan plan;
  orvoBenchmarkOutcome outcome;
};

// The order of calls matters here. begin() comes before the run, each item's page is written from
// the analysed callback while the run goes on, and finish() writes the index from the results and
// errors afterwards.
WrittenReport write_sample(const std::string& folder, std::vector<std::string>* errors = nullptr) {
  WrittenReport written;
  written.plan = sample_plan();
  orvoReportSettings settings;
  settings.benchmark = "MOT17-train";
  settings.preprocessing = "MOT17";
  settings.classes = {"pedestrian"};
  // A fixed value, so the index's settings list can be matched exactly further on.
  settings.date = "2026-01-01 00:00:00 UTC";
  orvoReportWriter writer(folder, settings, written.plan.trackers, names_of(written.plan.sequences));
  std::string why;
  EXPECT_TRUE(writer.begin(&why)) << why;
  orvoBenchmarkRunOptions options = sample_options(written.plan);
  options.analysed = [&](size_t item, const orvoStandardAnalysis& analysis, const orvoAnalysedRows&) { writer.write_sequence(item, analysis); };
  orvo_benchmark_run(written.plan, options, &written.outcome);
  // Given errors replace the run's own errors before finish, while every item's results stay in
  // place. This lets a failed item be shown without breaking any file.
  if (errors) written.outcome.errors = *errors;
  EXPECT_TRUE(writer.finish(written.outcome.results, written.outcome.errors, {}, &why)) << why;
  return written;
}

}  // namespace

// The same plan is run twice, once plain and once with an analysis callback. The callback counts
// ID switches in two ways: it sums the per-frame strip and counts the listed events of kind
// id_switch. Both counts must equal the plain run's CLEAR IDSW, and each record's text must match
// the plain run's exactly.
TEST(ReportRunTest, HandingOutTheAnalysisKeepsEveryValueAndShowsTheSameEvents) {
  const orvoBenchmarkPlan plan = sample_plan();
  orvoBenchmarkOutcome plain, analysed;
  orvo_benchmark_run(plan, sample_options(plan), &plain);
  orvoBenchmarkRunOptions options = sample_options(plan);
  std::mutex mutex;
  // Every slot starts at -1, which an ID switch count can never equal, so an item whose callback
  // never ran fails the comparison.
  std::vector<int64_t> switches(plan.items(), -1);
  std::vector<int64_t> listed(plan.items(), -1);
  options.analysed = [&](size_t item, const orvoStandardAnalysis& analysis, const orvoAnalysedRows&) {
    int64_t strip = 0, list = 0;
    for (const float v : analysis.Switches()) strip += static_cast<int64_t>(v);
    for (const orvoListedEvent& e : analysis.Listed()) list += e.kind == orvoListedKind::id_switch ? 1 : 0;
    // The lock guards the shared vectors against two jobs writing to them at once.
    std::lock_guard<std::mutex> lock(mutex);
    switches[item] = strip;
    listed[item] = list;
  };
  orvo_benchmark_run(plan, options, &analysed);
  ASSERT_FALSE(plain.failed());
  ASSERT_FALSE(analysed.failed());
  for (size_t k = 0; k < plan.items(); ++k) {
    // Each item gives one result per class, and this run asks only for pedestrian.
    ASSERT_EQ(analysed.results[k].size(), 1u);
    EXPECT_EQ(orvo_metrics_record_text(analysed.results[k][0]), orvo_metrics_record_text(plain.results[k][0]))
        << "item " << k;
    EXPECT_EQ(switches[k], plain.results[k][0].clear.idsw) << "item " << k;
    EXPECT_EQ(listed[k], plain.results[k][0].clear.idsw) << "item " << k;
  }
}

// With keep_going set, item 1's exception does not stop the other items. Its message becomes
// errors[1] word for word, while item 0 keeps an empty error.
TEST(ReportRunTest, AnAnalysisThatThrowsIsItsItemsError) {
  const orvoBenchmarkPlan plan = sample_plan();
  orvoBenchmarkRunOptions options = sample_options(plan);
  options.keep_going = true;
  options.analysed = [](size_t item, const orvoStandardAnalysis&, const orvoAnalysedRows&) {
    if (item == 1) throw std::runtime_error("page could not be written");
  };
  orvoBenchmarkOutcome outcome;
  orvo_benchmark_run(plan, options, &outcome);
  EXPECT_EQ(outcome.errors[1], "page could not be written");
  EXPECT_TRUE(outcome.errors[0].empty());
}

TEST(ReportWriterTest, WritesTheIndexAndAPagePerItemWithTheirValues) {
  TempDir dir;
  const std::string folder = dir.path("report");
  const WrittenReport written = write_sample(folder);
  const orvoBenchmarkPlan& plan = written.plan;
  for (const char* file : {"index.html", "report.js", "report.css"})
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / file)) << file;

  // For each class, the index lists one row per sequence of a tracker followed by that tracker's
  // combined row. With 2 trackers and 2 sequences this makes 6 rows, and r walks through them in
  // that order.
  const json index = page_data(folder + "/index.html");
  EXPECT_EQ(index["kind"], "index");
  ASSERT_EQ(index["classes"].size(), 1u);
  const json& rows = index["classes"][0]["rows"];
  ASSERT_EQ(rows.size(), plan.trackers.size() * (plan.sequences.size() + 1));
  const std::vector<std::string> columns = index["columns"];
  // A column that is missing leaves the position equal to columns.size(), which the ASSERT_LT
  // checks below catch.
  const size_t hota = std::find(columns.begin(), columns.end(), "HOTA") - columns.begin();
  const size_t idsw = std::find(columns.begin(), columns.end(), "IDSW") - columns.begin();
  ASSERT_LT(hota, columns.size());
  ASSERT_LT(idsw, columns.size());
  size_t r = 0;
  for (size_t t = 0; t < plan.trackers.size(); ++t) {
    std::vector<orvoMetricsResult> evaluated;
    for (size_t s = 0; s < plan.sequences.size(); ++s, ++r) {
      // Items are ordered tracker by tracker. With 2 sequences, tracker 1 on sequence 0 is item 1
      // × 2 + 0 = 2.
      const size_t k = t * plan.sequences.size() + s;
      const orvoMetricsResult& result = written.outcome.results[k][0];
      evaluated.push_back(result);
      EXPECT_EQ(rows[r]["tracker"], plan.trackers[t]);
      EXPECT_EQ(rows[r]["sequence"], plan.sequences[s].name);
      EXPECT_EQ(rows[r]["text"][hota], summary_text(result, "HOTA"));
      const std::string page = rows[r]["page"];
      EXPECT_EQ(page, orvo_report_page_path(plan.trackers[t], plan.sequences[s].name));

      // The page: its values, and the same ID switches in the strip, the
      // event list and the timelines' marks.
      const json data = page_data(folder + "/" + page);
      EXPECT_EQ(data["tracker"], plan.trackers[t]);
      EXPECT_EQ(data["sequence"], plan.sequences[s].name);
      // The page counts ID switches in three places: the summed idsw strip, the events of kind 0
      // and the timeline marks of kind 0. All three must equal the result's CLEAR IDSW.
      int64_t strip = 0, listed = 0, marks = 0;
      for (const json& v : data["strip"]["idsw"]) strip += v.get<int64_t>();
      for (const json& kind : data["events"]["kind"]) listed += kind == 0 ? 1 : 0;
      for (const json& kind : data["tracks"]["marks"]["kind"]) marks += kind == 0 ? 1 : 0;
      EXPECT_EQ(strip, result.clear.idsw);
      EXPECT_EQ(listed, result.clear.idsw);
      EXPECT_EQ(marks, result.clear.idsw);
      // The miss strip has one entry per frame, and the HOTA curve has one value for each of its
      // 19 thresholds.
      EXPECT_EQ(data["strip"]["miss"].size(), data["frames"]["count"].get<size_t>());
      EXPECT_EQ(data["hota"]["curves"][0]["values"].size(), 19u);
    }
    // The combined row must carry the same text as class totals built from this tracker's
    // per-sequence results, so the index and the totals combine in the same way.
    const orvoClassTotals totals = orvo_class_totals(orvoDataset::mot, std::vector<std::string>{"pedestrian"},
                                                     std::vector<std::vector<orvoMetricsResult>>{evaluated});
    EXPECT_TRUE(rows[r]["sequence"].is_null());
    EXPECT_EQ(rows[r]["text"][hota], summary_text(totals.classes[0], "HOTA"));
    EXPECT_EQ(rows[r]["text"][idsw], summary_text(totals.classes[0], "IDSW"));
    ++r;
  }
  bool dated = false;
  // Each setting is a pair, and its second element is the value.
  for (const json& setting : index["settings"]) dated = dated || setting[1] == "2026-01-01 00:00:00 UTC";
  EXPECT_TRUE(dated);
}

TEST(ReportWriterTest, AFailedItemIsToldAndLeftOutOfItsTrackersCombinedRow) {
  TempDir dir;
  const std::string folder = dir.path("report");
  // There is one entry per item, and item 1 (fair on the second sequence) fails. Its row carries
  // the error and no page link, and fair's combined row, rows[2], must equal the totals of item 0
  // alone.
  std::vector<std::string> errors = {"", "tracker file \"x\": line 3: not a box", "", ""};
  const WrittenReport written = write_sample(folder, &errors);
  const json rows = page_data(folder + "/index.html")["classes"][0]["rows"];
  EXPECT_EQ(rows[1]["error"], errors[1]);
  EXPECT_FALSE(rows[1].contains("page"));
  const std::vector<std::string> columns = page_data(folder + "/index.html")["columns"];
  const size_t hota = std::find(columns.begin(), columns.end(), "HOTA") - columns.begin();
  const orvoClassTotals only_first =
      orvo_class_totals(orvoDataset::mot, std::vector<std::string>{"pedestrian"},
                        std::vector<std::vector<orvoMetricsResult>>{{written.outcome.results[0][0]}});
  EXPECT_EQ(rows[2]["text"][hota], summary_text(only_first.classes[0], "HOTA"));
}

TEST(ReportWriterTest, APageThatCannotBeWrittenFailsTheReportNamingIt) {
  TempDir dir;
  const std::string folder = dir.path("report");
  fs::create_directories(folder);
  // A plain file where the pages folder should go. begin() still succeeds, so the failure can only
  // surface when pages are written, and finish() must then return false, name pages, and leave no
  // index behind.
  dir.write("report/pages", "a file where the pages' folder goes");
  orvoReportSettings settings;
  settings.classes = {"pedestrian"};
  const orvoBenchmarkPlan plan = sample_plan();
  orvoReportWriter writer(folder, settings, plan.trackers, names_of(plan.sequences));
  std::string why;
  ASSERT_TRUE(writer.begin(&why)) << why;
  orvoBenchmarkRunOptions options = sample_options(plan);
  options.analysed = [&](size_t item, const orvoStandardAnalysis& analysis, const orvoAnalysedRows&) { writer.write_sequence(item, analysis); };
  orvoBenchmarkOutcome outcome;
  orvo_benchmark_run(plan, options, &outcome);
  EXPECT_FALSE(writer.finish(outcome.results, outcome.errors, {}, &why));
  EXPECT_NE(why.find("pages"), std::string::npos) << why;
  EXPECT_FALSE(fs::exists(fs::path(folder) / "index.html"));

  // dir.write returns the path of the plain file it wrote. A report folder placed beneath that
  // file makes begin() itself fail, naming the file.
  orvoReportWriter into_file(dir.write("plain", "x") + "/report", settings, plan.trackers, names_of(plan.sequences));
  EXPECT_FALSE(into_file.begin(&why));
  EXPECT_NE(why.find("plain"), std::string::npos) << why;
}

TEST(ReportWriterTest, PagePathsStayInTheFolderAndTellNamesApart) {
  // Among these pairs are ".." and empty names, slashes, a leading dot, spaces, non-ASCII bytes
  // and HTML characters. Each path must match the pattern, whose parts cannot start with a dot, so
  // no name can climb out of the pages folder. Every pair must also give a path of its own.
  const std::pair<std::string, std::string> names[] = {
      {"tracker", "MOT17-02"}, {"a/b", "c"}, {"a_2Fb", "c"}, {"..", ".."}, {".hidden", "x y"},
      {"a", "b/../../etc"},  {"", ""},       {"\xc3\xa9t\xc3\xa9", "\"<>&"}};
  std::set<std::string> paths;
  const std::regex safe("pages/[A-Za-z0-9_][A-Za-z0-9._-]*/[A-Za-z0-9_][A-Za-z0-9._-]*\\.html");
  for (const auto& [tracker, sequence] : names) {
    const std::string path = orvo_report_page_path(tracker, sequence);
    EXPECT_TRUE(std::regex_match(path, safe)) << path;
    EXPECT_TRUE(paths.insert(path).second) << path << " twice";
  }
}

TEST(ReportWriterTest, DataNeverEndsItsScriptElement) {
  // A value that, written into the page as it stands, would close the script element and open
  // another.
  const std::string text = R"({"name":"</script><script>alert(1)</script><!--"})";
  const std::string safe = orvo_report_script_json(text);
  // With no '<' left in the output, nothing can end the element or start a comment. Parsing it
  // back gives the same JSON, so the escaping loses no data.
  EXPECT_EQ(safe.find('<'), std::string::npos);
  EXPECT_EQ(json::parse(safe), json::parse(text));
}

TEST(ReportWriterTest, ThumbnailsShowEverySwitchFirstWhereAnImageExists) {
  const orvoBenchmarkPlan plan = sample_plan();
  // A page gets thumbnails only when all three hold: an image is named for the frame, the painter
  // returns bytes, and the run keeps the boxes. Each case turns off one of these.
  struct Case {
    const char* name;
    bool image;    // image_of names a file
    bool drawn;    // the painter can read it
    bool rows;     // the run keeps the boxes
    bool expected;  // thumbnails appear
  };
  const Case cases[] = {{"images", true, true, true, true},
                        {"no image", false, true, true, false},
                        {"unreadable image", true, false, true, false},
                        {"no boxes", true, true, false, false}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string folder = dir.path("report");
    orvoReportSettings settings;
    settings.classes = {"pedestrian"};
    orvoReportWriter writer(folder, settings, plan.trackers, names_of(plan.sequences));
    std::string why;
    ASSERT_TRUE(writer.begin(&why)) << why;
    std::mutex mutex;
    std::vector<std::vector<orvoReportBox>> drawn;
    // The first function names a frame's image, where an empty name means there is none. The
    // painter records the boxes it is given and returns the content that every thumbnail file must
    // then hold, or an empty string when it cannot read the image.
    writer.set_images({[&](size_t, int32_t frame) { return c.image ? "frame" + std::to_string(frame) : ""; },
                       [&](const std::string&, const std::vector<orvoReportBox>& boxes, const std::string&,
                           const std::vector<orvoReportLegendEntry>&, int) {
                         std::lock_guard<std::mutex> lock(mutex);
                         drawn.push_back(boxes);
                         return c.drawn ? std::string("JPEG") : std::string();
                       }});
    orvoBenchmarkRunOptions options = sample_options(plan);
    // Without analysed_rows the callback receives no boxes, so there is nothing to draw.
    options.analysed_rows = c.rows;
    options.analysed = [&](size_t item, const orvoStandardAnalysis& analysis, const orvoAnalysedRows& rows) {
      writer.write_sequence(item, analysis, rows);
    };
    orvoBenchmarkOutcome outcome;
    orvo_benchmark_run(plan, options, &outcome);
    ASSERT_TRUE(writer.finish(outcome.results, outcome.errors, {}, &why)) << why;
    const std::string page = orvo_report_page_path("fair", "REF11-01");
    const json data = page_data(folder + "/" + page);
    const json& thumbnails = data["thumbnails"];
    EXPECT_EQ(!thumbnails.empty(), c.expected) << c.name;
    if (!c.expected) continue;
    EXPECT_LE(thumbnails.size(), kOrvoReportThumbnails);
    std::vector<int32_t> switches, shown;
    // The frames of every ID switch event, in event order, must be exactly the frames of the
    // thumbnails whose caption mentions an ID switch. No switch may be left out while the limit is
    // kept.
    for (size_t e = 0; e < data["events"]["kind"].size(); ++e) {
      if (data["events"]["kind"][e] == 0) switches.push_back(data["events"]["frame"][e]);
    }
    for (const json& t : thumbnails) {
      const std::string what = t["what"];
      if (what.find("ID switch") != std::string::npos) shown.push_back(t["frame"]);
      // A thumbnail's src is relative to its page's folder.
      const fs::path file = fs::path(folder + "/" + page).parent_path() / t["src"].get<std::string>();
      EXPECT_EQ(TempDir::read(file.string()), "JPEG") << file;
    }
    ASSERT_FALSE(switches.empty());
    EXPECT_EQ(shown, switches);
    // The moment's GT box is the thick one, in the switch's colour.
    bool thick_switch = false;
    for (const auto& boxes : drawn) {
      // At least one drawn box must be thick and in 0xCC79A7.
      for (const orvoReportBox& box : boxes) thick_switch = thick_switch || (box.thick && box.rgb == 0xCC79A7);
    }
    EXPECT_TRUE(thick_switch);
  }
}
