/*
 * Helpers shared by the bar charts and the comparison plots: a scale factor from the area's
 * height, fonts sized in scaled pixels, text placed by its middle and optionally turned upright,
 * axis steps and their tick positions and labels, and names shortened to a width without becoming
 * alike. A caller typically takes nice_step of a range, lists its multiples with ticks, and
 * formats each with tick_label using that same step.
 */
#include "plots/orvo_plot_drawing.h"

#include <algorithm>
#include <cmath>

namespace orvo_plot_drawing {

// A 480 pixel high area gives 1.0 and a 960 pixel one 2.0, so every size multiplied by this scales
// with the picture.
double unit_of(const QRectF& area) { return area.height() / 480.0; }

QFont sized_font(const QPainter& painter, double pixels) {
  QFont font = painter.font();
  // The size is rounded to whole pixels and kept at least 1, since a pixel size below 1 cannot be
  // set.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  return font;
}

void draw_text(QPainter& painter, const QFontMetricsF& metrics, double x, double y, const QString& text,
               Align align) {
  const double w = metrics.horizontalAdvance(text);
  const double left = align == Align::left ? x : align == Align::centre ? x - w / 2 : x - w;
  // The baseline is moved down by half of ascent minus descent, which puts the middle of the
  // glyphs at y rather than their baseline.
  painter.drawText(QPointF(left, y + (metrics.ascent() - metrics.descent()) / 2), text);
}

void draw_upright(QPainter& painter, const QFontMetricsF& metrics, double x, double y, const QString& text,
                  Align align) {
  painter.save();
  painter.translate(x, y);
  // After the turn the text's own x axis points up the page, so the horizontal alignment in
  // draw_text becomes alignment along y: `right` ends the text at the point.
  painter.rotate(-90.0);
  draw_text(painter, metrics, 0.0, 0.0, text, align);
  painter.restore();
}

double nice_step(double span) {
  // A zero, negative or NaN span fails the test and gets a step of 1.
  if (!(span > 0.0)) return 1.0;
  const double raw = span / 8.0;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    // Example: span 37 gives raw 4.625 and magnitude 1; 1 and 2 are too small, so 5 is chosen,
    // about seven ticks. The tolerance lets a raw value of exactly 2 take the step 2 despite
    // rounding.
    if (m * magnitude >= raw * (1.0 - 1e-9)) return m * magnitude;
  }
  return 10.0 * magnitude;
}

QString tick_label(double value, double step) {
  // Values within rounding of zero are snapped to zero so the label never reads "-0.0".
  if (std::fabs(value) < step * 1e-9) value = 0.0;
  int places = 0;
  // Counts the decimal places the step needs, up to six: step 5 needs 0, step 0.5 needs 1, step
  // 0.25 needs 2.
  while (places < 6 && std::fabs(step * std::pow(10.0, places) - std::round(step * std::pow(10.0, places))) >
                           1e-6 * std::pow(10.0, places)) {
    ++places;
  }
  return QString::number(value, 'f', places);
}

std::vector<double> ticks(double low, double high, double step) {
  std::vector<double> out;
  // The first multiple at or above low; the small tolerances here and in the loop keep an end that
  // lies within rounding of a multiple, so 0 .. 100 by 20 yields six ticks.
  const double first = std::ceil(low / step - 1e-9);
  for (double k = first; k * step <= high + step * 1e-9; k += 1.0) out.push_back(k * step);
  return out;
}

double value_of(const orvoPlotValues& values, const QString& name) {
  const auto it = values.find(name);
  // A name missing from the values reads as NaN, which the charts treat as no value.
  return it == values.end() ? kNaN : it->second;
}

std::vector<QString> elided_names(const QFontMetricsF& metrics, const std::vector<QString>& names,
                                  double width) {
  // Sorts a copy and looks for equal neighbours: true when no two cut names are the same.
  const auto distinct = [](std::vector<QString> cut) {
    std::sort(cut.begin(), cut.end());
    return std::adjacent_find(cut.begin(), cut.end()) == cut.end();
  };
  std::vector<QString> first;
  for (Qt::TextElideMode mode : {Qt::ElideMiddle, Qt::ElideRight, Qt::ElideLeft}) {
    std::vector<QString> cut;
    for (const QString& name : names) cut.push_back(metrics.elidedText(name, mode, width));
    if (distinct(cut)) return cut;
    // The middle cut is remembered as the answer used when no other way keeps the names apart.
    if (first.empty()) first = cut;
  }
  if (names.size() < 2) return first;
  // Shrinks common to the length of the prefix all names share.
  qsizetype common = names.front().size();
  for (const QString& name : names) {
    qsizetype k = 0;
    while (k < common && k < name.size() && name[k] == names.front()[k]) ++k;
    common = k;
  }
  const qsizetype from = std::max<qsizetype>(0, common - 6);
  // When the shared prefix is six characters or fewer, cutting before it gains nothing and the
  // middle cut is returned.
  if (from == 0) return first;
  std::vector<QString> cut;
  for (const QString& name : names) {
    // Each name keeps its tail from six characters before the shared prefix ends, behind an
    // ellipsis, then is cut at the right to the width.
    cut.push_back(metrics.elidedText(QStringLiteral("\u2026") + name.mid(from), Qt::ElideRight, width));
  }
  return distinct(cut) ? cut : first;
}

}  // namespace orvo_plot_drawing
