// Drawing shared by the benchmark's bar charts and tracker comparisons:
// sizes scaled with the picture, text placed and turned, axis ticks, names
// cut to a width. Internal to the plots library.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <limits>
#include <vector>

#include "plots/orvo_benchmark_plots.h"

namespace orvo_plot_drawing {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sizes are given for the reference's 480 pixel high figure and scaled with
// the area, so a larger picture is the same picture, sharper.
double unit_of(const QRectF& area);

QFont sized_font(const QPainter& painter, double pixels);

// Places text with its left end, centre or right end at x, its middle at y.
enum class Align { left, centre, right };

void draw_text(QPainter& painter, const QFontMetricsF& metrics, double x, double y, const QString& text,
               Align align);

// Text turned to read upwards, its middle at (x, y), its end at y when the
// alignment is `right`.
void draw_upright(QPainter& painter, const QFontMetricsF& metrics, double x, double y, const QString& text,
                  Align align);

// A step of 1, 2 or 5 times a power of ten that cuts span into five to
// eight.
double nice_step(double span);

// A tick's label: whole numbers without a fraction, others to the step's
// precision.
QString tick_label(double value, double step);

// Multiples of step within [low, high].
std::vector<double> ticks(double low, double high, double step);

double value_of(const orvoPlotValues& values, const QString& name);

inline const QColor kGrey(128, 128, 128);

// Names cut to a width, keeping them apart: the middle cut, else the end's,
// else the start's, else each from a little before where the names first
// differ; whichever leaves no two alike.
std::vector<QString> elided_names(const QFontMetricsF& metrics, const std::vector<QString>& names,
                                  double width);

}  // namespace orvo_plot_drawing
