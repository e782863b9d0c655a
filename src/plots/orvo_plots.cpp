/*
 * Builds the eight threshold curves of a HOTA result and paints them in the reference evaluator's
 * style. orvo_result_plot copies each curve that kStyles names, through a member pointer, together
 * with its colour and dash; orvo_paint_result_plot then places the axes at fixed fractions of the
 * area and draws ticks, labels, title, the curves clipped to the axes, the frame, and a legend
 * giving each curve's mean. All sizes are multiples of the area's height over 480, and the
 * painter's state is saved at the start and restored at the end.
 */
#include "plots/orvo_plots.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>
#include <cstdio>

namespace {

// One curve's name, the member of orvoHotaResult it is read from, and its pen colour and dash.
struct Style {
  const char* name;
  const orvoHotaCurve orvoHotaResult::*curve;
  QColor color;
  Qt::PenStyle pen;
};

// The reference's styles: red, blue, green, blue dashed, blue dotted, green
// dashed, green dotted, magenta.
const Style kStyles[] = {
    {"HOTA", &orvoHotaResult::hota, QColor(255, 0, 0), Qt::SolidLine},
    {"DetA", &orvoHotaResult::deta, QColor(0, 0, 255), Qt::SolidLine},
    {"AssA", &orvoHotaResult::assa, QColor(0, 128, 0), Qt::SolidLine},
    {"DetRe", &orvoHotaResult::detre, QColor(0, 0, 255), Qt::DashLine},
    {"DetPr", &orvoHotaResult::detpr, QColor(0, 0, 255), Qt::DotLine},
    {"AssRe", &orvoHotaResult::assre, QColor(0, 128, 0), Qt::DashLine},
    {"AssPr", &orvoHotaResult::asspr, QColor(0, 128, 0), Qt::DotLine},
    {"LocA", &orvoHotaResult::loca, QColor(191, 0, 191), Qt::SolidLine},
};

// A mean as the legend shows it: rounded to two places, written shortest
// ("0.6", "0.63", "1.0").
QString legend_number(double value) {
  // Rounds to hundredths, prints two places and drops at most one trailing zero: 0.6 prints "0.60"
  // and shows "0.6", while 1.0 prints "1.00" and keeps "1.0".
  const double rounded = std::nearbyint(value * 100.0) / 100.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", rounded);
  QString s = QString::fromLatin1(text);
  if (s.endsWith(QLatin1Char('0'))) s.chop(1);
  return s;
}

double curve_mean(const std::array<double, kHotaAlphas>& values) {
  // The plot keeps plain arrays, so the values are copied back into an orvoHotaCurve to reuse
  // orvo_hota_mean.
  orvoHotaCurve curve{};
  for (int a = 0; a < kHotaAlphas; ++a) curve[a] = values[a];
  return orvo_hota_mean(curve);
}

}  // namespace

orvoResultPlot orvo_result_plot(const orvoHotaResult& hota, const QString& title) {
  orvoResultPlot plot;
  plot.title = title;
  for (const Style& style : kStyles) {
    orvoPlotCurve curve;
    curve.name = QString::fromLatin1(style.name);
    // The member pointer selects this style's curve out of the result.
    const orvoHotaCurve& values = hota.*style.curve;
    for (int a = 0; a < kHotaAlphas; ++a) curve.values[a] = values[a];
    curve.color = style.color;
    curve.style = style.pen;
    plot.curves.push_back(curve);
  }
  return plot;
}

void orvo_paint_result_plot(QPainter& painter, const QRectF& area, const orvoResultPlot& plot) {
  // Matched by the restore at the end, so render hints, font and pens set here do not leak to the
  // caller.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(area, Qt::white);
  // Proportions of the reference's figures.
  const double unit = area.height() / 480.0;
  // Fractions of the reference figure: for 640 x 480 the axes start at (80, 57.6) and are 496 wide
  // and 369.6 high.
  const QRectF axes(area.left() + 0.125 * area.width(), area.top() + 0.12 * area.height(),
                    0.775 * area.width(), 0.77 * area.height());
  QFont font = painter.font();
  // 13 pixels at the reference height, rounded and at least 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(13.0 * unit))));
  painter.setFont(font);
  // Measured against the painter's device so widths match what that device will draw.
  const QFontMetricsF metrics(font, painter.device());
  // Maps a value pair in 0 .. 1 into the axes, with y growing upwards.
  auto to_point = [&](double x, double y) {
    return QPointF(axes.left() + x * axes.width(), axes.bottom() - y * axes.height());
  };

  // Ticks and their labels, every 0.2.
  QPen black(Qt::black, 0.8 * unit);
  painter.setPen(black);
  const double tick = 3.5 * unit;
  // Six ticks, 0.0 to 1.0 by 0.2, each labelled on both axes.
  for (int k = 0; k <= 5; ++k) {
    const double v = 0.2 * k;
    const QString label = QString::number(v, 'f', 1);
    const QPointF x = to_point(v, 0.0), y = to_point(0.0, v);
    painter.drawLine(x, x + QPointF(0.0, tick));
    painter.drawLine(y, y - QPointF(tick, 0.0));
    const double w = metrics.horizontalAdvance(label);
    // The x labels are centred under their ticks, their tops 2 units below the tick's end.
    painter.drawText(QPointF(x.x() - w / 2, x.y() + tick + 2 * unit + metrics.ascent()), label);
    painter.drawText(
        QPointF(y.x() - tick - 3 * unit - w, y.y() + metrics.ascent() / 2 - metrics.descent() / 2), label);
  }
  // The axes' labels and the title.
  const QString alpha = QStringLiteral("alpha"), score = QStringLiteral("score");
  painter.drawText(QPointF(axes.center().x() - metrics.horizontalAdvance(alpha) / 2,
                           axes.bottom() + tick + 6 * unit + metrics.ascent() + metrics.height()),
                   alpha);
  painter.save();
  // x clears the widest tick label, "0.0", plus a descent; y is moved down by half the word's
  // width so that, once turned upright, "score" is centred on the axes.
  painter.translate(
      axes.left() - tick - 8 * unit - metrics.horizontalAdvance(QStringLiteral("0.0")) - metrics.descent(),
      axes.center().y() + metrics.horizontalAdvance(score) / 2);
  painter.rotate(-90.0);
  painter.drawText(QPointF(0.0, 0.0), score);
  painter.restore();
  QFont title_font = font;
  title_font.setPixelSize(std::max(1, static_cast<int>(std::lround(15.0 * unit))));
  painter.setFont(title_font);
  const QFontMetricsF title_metrics(title_font, painter.device());
  // The title is centred over the axes, its lowest point 8 units above their top.
  painter.drawText(QPointF(axes.center().x() - title_metrics.horizontalAdvance(plot.title) / 2,
                           axes.top() - 8 * unit - title_metrics.descent()),
                   plot.title);
  painter.setFont(font);

  // The curves, clipped to the axes.
  painter.save();
  // The clip is 2 units larger than the axes so that lines along the edges, 1.5 units thick, are
  // not cut in half.
  painter.setClipRect(axes.adjusted(-2 * unit, -2 * unit, 2 * unit, 2 * unit));
  for (const orvoPlotCurve& curve : plot.curves) {
    QPen pen(curve.color, 1.5 * unit, curve.style, Qt::FlatCap, Qt::RoundJoin);
    painter.setPen(pen);
    QPainterPath path;
    for (int a = 0; a < kHotaAlphas; ++a) {
      // A non-finite value is drawn at 0 so each curve stays one connected path.
      const double v = std::isfinite(curve.values[a]) ? curve.values[a] : 0.0;
      const QPointF p = to_point(orvo_hota_alpha(a), v);
      if (a == 0) {
        path.moveTo(p);
      } else {
        path.lineTo(p);
      }
    }
    painter.drawPath(path);
  }
  painter.restore();
  painter.setPen(black);
  painter.setBrush(Qt::NoBrush);
  // The frame is drawn after the curves so it lies over their ends.
  painter.drawRect(axes);

  // The legend in the lower left corner.
  if (!plot.curves.empty()) {
    std::vector<QString> labels;
    double widest = 0.0;
    for (const orvoPlotCurve& curve : plot.curves) {
      labels.push_back(curve.name + QStringLiteral(" (") + legend_number(curve_mean(curve.values)) +
                       QStringLiteral(")"));
      widest = std::max(widest, metrics.horizontalAdvance(labels.back()));
    }
    // Rows are 1.05 font heights apart; each row has a 26 unit pen sample and 5 units of padding
    // around it.
    const double line = metrics.height() * 1.05, sample = 26 * unit, pad = 5 * unit;
    // The box sits 7 units in from the axes' lower left corner and grows upwards with the number
    // of rows; its width fits the widest label.
    const QRectF box(axes.left() + 7 * unit,
                     axes.bottom() - 7 * unit - 2 * pad - line * static_cast<double>(labels.size()),
                     3 * pad + sample + widest, 2 * pad + line * static_cast<double>(labels.size()));
    painter.setPen(QPen(QColor(204, 204, 204), 0.8 * unit));
    // White at 204 of 255 opacity, so curves passing under the legend still show faintly.
    painter.setBrush(QColor(255, 255, 255, 204));
    painter.drawRoundedRect(box, 3 * unit, 3 * unit);
    for (size_t k = 0; k < labels.size(); ++k) {
      // The middle of the k-th row, which lines up the sample and its label.
      const double y = box.top() + pad + line * (static_cast<double>(k) + 0.5);
      painter.setPen(QPen(plot.curves[k].color, 1.5 * unit, plot.curves[k].style, Qt::FlatCap));
      painter.drawLine(QPointF(box.left() + pad, y), QPointF(box.left() + pad + sample, y));
      painter.setPen(black);
      painter.drawText(
          QPointF(box.left() + 2 * pad + sample, y + metrics.ascent() / 2 - metrics.descent() / 2),
          labels[k]);
    }
  }
  // Restores the state saved at the start, undoing the font, pens, brush and hints set above.
  painter.restore();
}
