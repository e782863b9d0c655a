// A benchmark's pictures written for the chosen trackers, metric, folder and
// formats, without the dialog; and the choices that cannot be written.
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "app/benchmark_export.h"
#include "support/temp_dir.h"

namespace {

// Three trackers on two sequences; "broken" failed on the second.
TBenchmarkValues SmallBenchmark()
{
    // Three trackers and two sequences, with values chosen so that each tracker's rows can be told
    // apart in the written pictures.
    TBenchmarkValues values;
    values.title = QStringLiteral("MOT17-train");
    values.sequences = {QStringLiteral("MOT17-02"), QStringLiteral("MOT17-04")};
    values.trackers = {QStringLiteral("good"), QStringLiteral("fair"), QStringLiteral("broken")};
    // Gives every listed metric the same base value, and IDSW the base divided by ten and rounded:
    // row(80) and row(81) both give IDSW 8, and row(62) gives 6.
    const auto row = [](double base) {
        TMetricValues v;
        for (const char* name :
            {"HOTA", "DetA", "AssA", "DetRe", "DetPr", "AssRe", "AssPr", "LocA", "MOTA", "IDF1"})
            v[QString::fromLatin1(name)] = base;
        v[QStringLiteral("IDSW")] = std::round(base / 10.0);
        return v;
    };
    // Indexed tracker first, then sequence, in the order of values.trackers; "broken" has a row
    // for the first sequence only.
    values.per_sequence = {{row(80), row(81)}, {row(60), row(62)}, {row(40)}};
    // One entry per tracker; the empty map for "broken" is a tracker with no combined values,
    // which neither picture checked below may show.
    values.combined = {row(80.5), row(61), {}};
    return values;
}

// With an empty name this is the temporary folder itself, which is how the tests choose it as the
// output folder.
QString Path(const TempDir& dir, const char* name)
{
    return QString::fromStdString(dir.path(name));
}

} // namespace

// The chosen metric names the bar chart only; the comparison pictures come out whatever the
// metric.
TEST(BenchmarkExport, WritesTheChosenPicturesInTheChosenFormats)
{
    const TBenchmarkValues values = SmallBenchmark();
    TempDir dir;
    // An earlier picture under the same name is replaced.
    dir.write("HOTA_vs_MOTA.png", "old");
    TBenchmarkExportChoices choices;
    // The bar chart's file is named after this metric, as "IDSW_per_sequence".
    choices.metric = QStringLiteral("IDSW");
    // Given in the opposite order to the benchmark's, so the bar chart can be checked to follow
    // the benchmark and not this list.
    choices.trackers = {QStringLiteral("fair"), QStringLiteral("good")};
    choices.folder = Path(dir, "");
    // Each picture is written once per format, png before svg, so seven pictures give fourteen
    // paths.
    choices.formats = {orvoPlotFormat::png, orvoPlotFormat::svg};

    // An empty failure means every picture was written; written holds the full paths in the order
    // they were made.
    const TBenchmarkExportResult result = WriteBenchmarkPictures(values, choices);
    ASSERT_TRUE(result.failure.isEmpty()) << result.failure.toStdString();
    QStringList names;
    for (const QString& path : result.written)
        names << QFileInfo(path).fileName();
    // The bar chart comes first, then HOTA's parts against each other with their parent in
    // brackets, then HOTA against LocA, MOTA and IDF1.
    const QStringList expected = {"IDSW_per_sequence.png", "IDSW_per_sequence.svg", "AssA_vs_DetA_(HOTA).png",
        "AssA_vs_DetA_(HOTA).svg", "AssPr_vs_AssRe_(AssA).png", "AssPr_vs_AssRe_(AssA).svg",
        "DetPr_vs_DetRe_(DetA).png", "DetPr_vs_DetRe_(DetA).svg", "HOTA_vs_LocA.png", "HOTA_vs_LocA.svg",
        "HOTA_vs_MOTA.png", "HOTA_vs_MOTA.svg", "HOTA_vs_IDF1.png", "HOTA_vs_IDF1.svg"};
    EXPECT_EQ(names, expected);
    for (const QString& path : result.written)
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();

    // The "old" file was replaced: QImage now reads it as a valid PNG.
    EXPECT_FALSE(QImage(Path(dir, "HOTA_vs_MOTA.png")).isNull());
    // The bar chart is widened for its bars; the chosen trackers only, in the
    // benchmark's order.
    const std::string bars = TempDir::read(dir.path("IDSW_per_sequence.svg"));
    // The title joins the metric, "per sequence" and the benchmark's title.
    EXPECT_NE(bars.find("IDSW per sequence - MOT17-train"), std::string::npos);
    EXPECT_NE(bars.find("MOT17-04"), std::string::npos);
    // The angle brackets match only the text of SVG elements, so a tracker name inside another
    // word or attribute does not count.
    EXPECT_LT(bars.find(">good<"), bars.find(">fair<"));
    EXPECT_EQ(bars.find("broken"), std::string::npos);
    const std::string plot = TempDir::read(dir.path("HOTA_vs_MOTA.svg"));
    EXPECT_NE(plot.find("good"), std::string::npos);
    EXPECT_EQ(plot.find("broken"), std::string::npos);
}

// Each case starts from one valid choice and spoils one part of it; a refusal must write nothing.
TEST(BenchmarkExport, RefusesWhatCannotBeWritten)
{
    const TBenchmarkValues values = SmallBenchmark();
    TempDir dir;
    const QString file = QString::fromStdString(dir.write("a-file", "x"));
    const struct {
        const char* what;
        std::function<void(TBenchmarkExportChoices&)> change;
        // Searched for as a part of the failure text, not compared whole.
        QString message; // a part of the failure
    } cases[] = {
        {"no tracker", [](TBenchmarkExportChoices& c) { c.trackers.clear(); }, "at least one tracker"},
        {"an unknown tracker", [](TBenchmarkExportChoices& c) { c.trackers.push_back("ghost"); },
            "\"ghost\""},
        {"no format", [](TBenchmarkExportChoices& c) { c.formats.clear(); }, "format"},
        {"nothing to draw",
            [](TBenchmarkExportChoices& c) {
                c.bar_chart = false;
                c.comparison = false;
            },
            "pictures"},
        {"no folder", [](TBenchmarkExportChoices& c) { c.folder.clear(); }, "folder"},
        {"a folder inside a file", [&](TBenchmarkExportChoices& c) { c.folder = file + "/pictures"; },
            file + "/pictures\": the folder could not be made: Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TBenchmarkExportChoices choices;
        choices.trackers = {QStringLiteral("good")};
        choices.folder = Path(dir, "out");
        // The change comes after the defaults are set, so it can undo them, as clearing the
        // trackers does.
        c.change(choices);
        const TBenchmarkExportResult result = WriteBenchmarkPictures(values, choices);
        EXPECT_TRUE(result.failure.contains(c.message)) << result.failure.toStdString();
        EXPECT_TRUE(result.written.isEmpty());
    }
    // No refused case made the "out" folder, so each refusal came before any folder was created.
    EXPECT_FALSE(QFileInfo::exists(Path(dir, "out")));
}

// With no metric chosen the bar chart is named after HOTA; the folder blocks its svg, so only the
// png that came before is written, and the failure names the path that could not be written.
TEST(BenchmarkExport, AFileThatCannotBeReplacedIsNamed)
{
    TempDir dir;
    // A folder where the second picture's file would go.
    ASSERT_TRUE(std::filesystem::create_directory(dir.path("HOTA_per_sequence.svg")));
    TBenchmarkExportChoices choices;
    choices.trackers = {QStringLiteral("good")};
    choices.folder = Path(dir, "");
    choices.formats = {orvoPlotFormat::png, orvoPlotFormat::svg};
    const TBenchmarkExportResult result = WriteBenchmarkPictures(SmallBenchmark(), choices);
    EXPECT_EQ(result.written, QStringList{Path(dir, "HOTA_per_sequence.png")});
    EXPECT_TRUE(result.failure.contains(Path(dir, "HOTA_per_sequence.svg"))) << result.failure.toStdString();
}

// The summary's order puts IDSW between MOTA and IDF1, not last, where SmallBenchmark's rows add
// it.
TEST(BenchmarkExport, MetricNamesInTheSummarysOrder)
{
    const QStringList names = BenchmarkMetricNames(SmallBenchmark());
    const QStringList expected = {
        "HOTA", "DetA", "AssA", "DetRe", "DetPr", "AssRe", "AssPr", "LocA", "MOTA", "IDSW", "IDF1"};
    EXPECT_EQ(names, expected);
}
