// Pictures of a benchmark written to a folder: a bar chart of one metric per
// sequence for the chosen trackers, and the comparison plots of their
// combined values. The dialog gathers the choices; the writing stands alone
// so that it runs without one.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "app/benchmark_values.h"
#include "plots/orvo_plot_files.h"

class QWidget;

struct TBenchmarkExportChoices {
    QString metric = QStringLiteral("HOTA"); // the bar chart's
    std::vector<QString> trackers; // by name; the benchmark's order is kept
    QString folder; // made when missing
    std::vector<orvoPlotFormat> formats = {orvoPlotFormat::png};
    bool bar_chart = true;
    bool comparison = true;
};

struct TBenchmarkExportResult {
    QStringList written; // paths, in the order written
    QString failure; // empty when everything was written; else the file and the reason
};

// The bar chart's file name, without extension: "HOTA_per_sequence".
QString BenchmarkBarChartName(const QString& metric);

// Writes each chosen picture in each chosen format, every file replaced only
// once complete; stops at the first file that cannot be written.
TBenchmarkExportResult WriteBenchmarkPictures(
    const TBenchmarkValues& values, const TBenchmarkExportChoices& choices);

// The summary's names that some tracker of the benchmark has a value for, in
// the summary's order.
QStringList BenchmarkMetricNames(const TBenchmarkValues& values);

// Asks for the choices and writes the pictures, saying what was written or
// which file failed and why.
void ShowBenchmarkExport(const TBenchmarkValues& values, QWidget* parent);
