#include "console/console_plots.h"

#include <filesystem>

#include "base/orvo_files.h"
#include "console/console_metrics.h"
#include "console/console_options.h"

#ifdef ORVO_CONSOLE_PLOTS
#include "plots/orvo_plot_files.h"
#include "report/orvo_report_figures.h"
#endif

void check_plots_available() {
#ifndef ORVO_CONSOLE_PLOTS
  throw UsageError{
      "--plot: this orvo-console was built without plots (Qt); build it with the desktop libraries"};
#endif
}

bool write_result_plots(const std::string& folder, const std::string& name, const std::string& tracker,
                        const orvoMetricsResult& result, std::string* why) {
#ifdef ORVO_CONSOLE_PLOTS
  if (!(result.families & ORVO_METRICS_HOTA)) return true;  // the curves are HOTA's
  static orvoPlotApplication application;
  const orvoResultPlot plot = orvo_result_plot(
      result.hota, QString::fromStdString(tracker) + QStringLiteral(" - ") + QString::fromStdString(name));
  const std::pair<const char*, orvoPlotFormat> files[] = {{"_plot.pdf", orvoPlotFormat::pdf},
                                                          {"_plot.png", orvoPlotFormat::png}};
  for (const auto& [suffix, format] : files) {
    const std::string path = (std::filesystem::path(folder) / (name + suffix)).string();
    const QByteArray bytes = orvo_plot_bytes(plot, format);
    if (bytes.isEmpty()) {
      *why = orvo_file_message(path, "the plot could not be drawn");
      return false;
    }
    if (!write_text_file(path, bytes.toStdString(), why)) return false;
  }
  return true;
#else
  (void)folder, (void)name, (void)tracker, (void)result;
  *why = "plots are not built in";
  return false;
#endif
}

orvoReportFigures report_plot_figures() {
#ifdef ORVO_CONSOLE_PLOTS
  return orvo_report_plot_figures();
#else
  return {};
#endif
}

orvoReportPainter report_thumbnail_painter() {
#ifdef ORVO_CONSOLE_PLOTS
  return orvo_report_thumbnail_painter();
#else
  return {};
#endif
}
