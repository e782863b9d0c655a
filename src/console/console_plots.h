// The plots of batch's results (--plot), when the console is built with the
// plots library (Qt): drawn by orvo-console-plot, a program beside the
// console that it starts for them; a console built without Qt refuses --plot.
#pragma once

#include <string>

#include "metrics/orvo_metrics.h"
#include "report/orvo_report.h"

// Throws UsageError when this console cannot draw plots.
void check_plots_available();
// FOLDER/<name>_plot.png and _plot.pdf of the result's HOTA curves, titled
// "tracker - name". False with *why naming the file.
bool write_result_plots(const std::string& folder, const std::string& name, const std::string& tracker,
                        const orvoMetricsResult& result, std::string* why);
// The comparison plots of the HTML report; none in a console without plots.
orvoReportFigures report_plot_figures();
// What draws the HTML report's thumbnails; none in a console without plots.
orvoReportPainter report_thumbnail_painter();
