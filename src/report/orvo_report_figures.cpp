#include "report/orvo_report_figures.h"

#include <QPainter>

#include "plots/orvo_benchmark_plots.h"
#include "plots/orvo_plot_files.h"

orvoReportFigures orvo_report_plot_figures() {
  return [](const std::string& class_name, const std::vector<orvoReportTrackerValues>& trackers) {
    static orvoPlotApplication application;
    std::vector<orvoTrackerValues> values;
    for (const orvoReportTrackerValues& tracker : trackers) {
      orvoTrackerValues entry{QString::fromStdString(tracker.tracker), {}};
      for (const auto& [name, value] : tracker.values) entry.values[QString::fromStdString(name)] = value;
      values.push_back(std::move(entry));
    }
    std::vector<orvoReportFigure> figures;
    for (const orvoComparisonKind& kind : orvo_comparison_kinds()) {
      const orvoComparisonPlot plot = orvo_comparison_plot(kind, values);
      const QString title = orvo_comparison_title(kind) + QStringLiteral(" - ") + QString::fromStdString(class_name);
      const QByteArray svg = orvo_plot_bytes(
          [&plot](QPainter& painter, const QRectF& area) { orvo_paint_comparison_plot(painter, area, plot); }, title,
          orvoPlotFormat::svg);
      if (!svg.isEmpty()) figures.push_back({title.toStdString(), svg.toStdString()});
    }
    return figures;
  };
}
