// The curves of a standard-metrics result over the 19 HOTA thresholds (alpha
// = 0.05 ... 0.95), as the reference evaluator plots them: HOTA, DetA, AssA,
// DetRe, DetPr, AssRe, AssPr and LocA, each with its mean in the legend.
// Drawing goes through a QPainter, so the same picture lands on a widget, an
// image, a PDF or an SVG file.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <array>
#include <vector>

#include "metrics/orvo_metrics_hota.h"

class QPainter;

struct orvoPlotCurve {
  QString name;  // "HOTA"
  std::array<double, kHotaAlphas> values{};
  QColor color;
  Qt::PenStyle style = Qt::SolidLine;
};

struct orvoResultPlot {
  QString title;  // "tracker - class"
  std::vector<orvoPlotCurve> curves;
};

// The eight curves of a HOTA result, in the reference's colours and dashes.
orvoResultPlot orvo_result_plot(const orvoHotaResult& hota, const QString& title);

// Draws the plot into area: axes 0 to 1 both ways, "alpha" and "score", the
// title above, the legend ("HOTA (0.63)", the mean rounded to two places) in
// the lower left corner. Leaves the painter's state as it found it.
void orvo_paint_result_plot(QPainter& painter, const QRectF& area, const orvoResultPlot& plot);
