// orvo-console-plot: draws the plots of one result for orvo-console, which
// starts it (from its own folder) only when --plot is asked, so that the
// console itself never loads Qt and its libraries.
//   orvo-console-plot FOLDER NAME TRACKER RECORD
// RECORD is the result's record (orvo_metrics_record.h); FOLDER/NAME_plot.pdf
// and FOLDER/NAME_plot.png are written. Exit status 0, or 1 with the reason
// on standard error.
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/orvo_files.h"
#include "console/console_metrics.h"
#include "metrics/orvo_metrics_record.h"
#include "plots/orvo_plot_files.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: orvo-console-plot FOLDER NAME TRACKER RECORD\n");
    return 2;
  }
  const std::string folder = argv[1], name = argv[2], tracker = argv[3];
  orvoMetricsResult result;
  std::string why;
  if (!orvo_metrics_record_read(argv[4], &result, &why)) {
    std::fprintf(stderr, "the result to plot could not be read: %s\n", why.c_str());
    return 1;
  }
  orvoPlotApplication application;
  const orvoResultPlot plot = orvo_result_plot(
      result.hota, QString::fromStdString(tracker) + QStringLiteral(" - ") + QString::fromStdString(name));
  const std::pair<const char*, orvoPlotFormat> files[] = {{"_plot.pdf", orvoPlotFormat::pdf},
                                                          {"_plot.png", orvoPlotFormat::png}};
  for (const auto& [suffix, format] : files) {
    const std::string path = (std::filesystem::path(folder) / (name + suffix)).string();
    const QByteArray bytes = orvo_plot_bytes(plot, format);
    if (bytes.isEmpty()) why = orvo_file_message(path, "the plot could not be drawn");
    if (!why.empty() || !write_text_file(path, bytes.toStdString(), &why)) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return 1;
    }
  }
  return 0;
}
