// A benchmark's tracker comparisons: one score of every tracker against
// another, with the contours of the score they combine into and the Pareto
// front.
#include "plots/orvo_benchmark_plots.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <limits>

#include "metrics/orvo_metrics_families.h"
#include "plots/orvo_plot_drawing.h"

using namespace orvo_plot_drawing;

// Comparison plots -------------------------------------------------------------

std::span<const orvoComparisonKind> orvo_comparison_kinds() {
  // Each row pairs two metrics with the metric whose contours are drawn between them. Rows with a
  // null contour name carry orvoContour::none, so their title has no parenthesis and no curves are
  // drawn.
  static const orvoComparisonKind kinds[] = {
      {"AssA", "DetA", "HOTA", orvoContour::geometric_mean}, {"AssPr", "AssRe", "AssA", orvoContour::jaccard},
      {"DetPr", "DetRe", "DetA", orvoContour::jaccard},      {"HOTA", "LocA", nullptr, orvoContour::none},
      {"HOTA", "MOTA", nullptr, orvoContour::none},          {"HOTA", "IDF1", nullptr, orvoContour::none},
  };
  // The array is static, so the returned span stays valid for the program's lifetime.
  return kinds;
}

QString orvo_comparison_title(const orvoComparisonKind& kind) {
  // The y metric comes first, so the title reads "y vs x", with the contour metric in parentheses
  // when there is one.
  QString title = QString::fromLatin1(kind.y) + QStringLiteral(" vs ") + QString::fromLatin1(kind.x);
  if (kind.contour_name)
    title += QStringLiteral(" (") + QString::fromLatin1(kind.contour_name) + QLatin1Char(')');
  return title;
}

QString orvo_comparison_file_name(const orvoComparisonKind& kind) {
  // Only spaces are replaced; the parentheses of the title stay in the file name.
  return orvo_comparison_title(kind).replace(QLatin1Char(' '), QLatin1Char('_'));
}

orvoComparisonPlot orvo_comparison_plot(const orvoComparisonKind& kind,
                                        const std::vector<orvoTrackerValues>& trackers) {
  const QString hota = QStringLiteral("HOTA");
  // Indices start in input order, so the stable sort keeps that order among equal HOTA values and
  // among trackers whose HOTA is NaN.
  std::vector<size_t> order(trackers.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  // Best HOTA first; a tracker without one last.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const double ha = value_of(trackers[a].values, hota), hb = value_of(trackers[b].values, hota);
    // A NaN b sorts after any non-NaN a, and two NaNs compare equal. A non-NaN b goes ahead of a
    // NaN a.
    if (std::isnan(hb)) return !std::isnan(ha);
    return !std::isnan(ha) && ha > hb;
  });
  orvoComparisonPlot plot;
  plot.kind = kind;
  const QString x = QString::fromLatin1(kind.x), y = QString::fromLatin1(kind.y);
  for (size_t k : order) {
    // Trackers past kOrvoComparisonLimit, which are the lowest by HOTA, are only counted in
    // left_out.
    if (plot.points.size() == kOrvoComparisonLimit) {
      ++plot.left_out;
      continue;
    }
    orvoComparisonPoint point;
    point.name = trackers[k].name;
    point.x = value_of(trackers[k].values, x);
    point.y = value_of(trackers[k].values, y);
    // If either coordinate is not finite, both become NaN. Later code then needs to test only x to
    // spot a missing point.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) point.x = point.y = kNaN;
    plot.points.push_back(point);
  }
  return plot;
}

// This is a linear map with y flipped, since screen y grows downward. With x from 0 to 100, x = 25
// lands a quarter of the width from the left edge.
QPointF orvoComparisonLayout::map(double x, double y) const {
  return QPointF(axes.left() + (x - min_x) / (max_x - min_x) * axes.width(),
                 axes.bottom() - (y - min_y) / (max_y - min_y) * axes.height());
}

namespace {

struct ComparisonText {
  QFont font, title_font, number_font, small_font, contour_font;
  double legend_left = 0.0, number_width = 0.0;
  double widest_tick = 0.0;    // of the value axis' labels
  std::vector<QString> names;  // the legend's, cut to fit, " (no value)" added
  QString more;                // "5 more not shown"
};

orvoComparisonLayout comparison_layout(QPainter& painter, const QRectF& area, const orvoComparisonPlot& plot,
                                       ComparisonText* text) {
  orvoComparisonLayout layout;
  // The ranges: each point padded by half a unit, rounded out to whole units,
  // the shorter side widened about its centre to the longer.
  bool any = false;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (const orvoComparisonPoint& p : plot.points) {
    if (!std::isfinite(p.x)) continue;
    // For example, x = 37.2 gives floor(36.7) = 36 and ceil(37.7) = 38, so each point has at least
    // half a unit of room on either side.
    const double px1 = std::floor(p.x - 0.5), px2 = std::ceil(p.x + 0.5);
    const double py1 = std::floor(p.y - 0.5), py2 = std::ceil(p.y + 0.5);
    x1 = any ? std::min(x1, px1) : px1;
    x2 = any ? std::max(x2, px2) : px2;
    y1 = any ? std::min(y1, py1) : py1;
    y2 = any ? std::max(y2, py2) : py2;
    any = true;
  }
  if (any) {
    const double range = std::max(x2 - x1, y2 - y1);
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // Within 0 .. 100, unless a value lies outside.
    layout.min_x = std::max(cx - range / 2, std::min(0.0, x1));
    layout.max_x = std::min(cx + range / 2, std::max(100.0, x2));
    layout.min_y = std::max(cy - range / 2, std::min(0.0, y1));
    layout.max_y = std::min(cy + range / 2, std::max(100.0, y2));
    // A range stretched that far would put its points on the frame.
    const auto pad = [](double* low, double* high) {
      const double margin = 0.03 * (*high - *low);
      *low -= margin;
      *high += margin;
    };
    // The 3% margin applies only to an axis whose data leaves 0..100, since only then can a point
    // sit on the stretched bound.
    if (x1 < 0.0 || x2 > 100.0) pad(&layout.min_x, &layout.max_x);
    if (y1 < 0.0 || y2 > 100.0) pad(&layout.min_y, &layout.max_y);
  }
  const double range_x = layout.max_x - layout.min_x, range_y = layout.max_y - layout.min_y;
  // Only a value outside 0 .. 100 makes one range much longer than the
  // other; a unit then cannot be as long both ways.
  const bool square = std::max(range_x, range_y) <= 2.0 * std::min(range_x, range_y);
  // The reference's 2 while that stays legible, coarser for wide ranges.
  const auto step_for = [](double span) { return span <= 24.0 ? 2.0 : nice_step(span); };
  // Square plots share one step taken from the longer range, so grid squares are squares.
  layout.x_step = layout.y_step = step_for(std::max(range_x, range_y));
  if (!square) {
    layout.x_step = step_for(range_x);
    layout.y_step = step_for(range_y);
  }

  const double u = unit_of(area);
  text->font = sized_font(painter, 13.0 * u);
  text->title_font = sized_font(painter, 15.0 * u);
  text->number_font = sized_font(painter, 13.0 * u);
  text->small_font = sized_font(painter, 11.0 * u);
  text->contour_font = sized_font(painter, 9.0 * u);
  const QFontMetricsF metrics(text->font, painter.device());
  const QFontMetricsF title_metrics(text->title_font, painter.device());
  const QFontMetricsF small_metrics(text->small_font, painter.device());
  double& widest_tick = text->widest_tick;
  // The widest y label is kept in text so the painter puts the upright axis name in the same
  // column this margin reserves.
  for (double v : ticks(layout.min_y, layout.max_y, layout.y_step)) {
    widest_tick = std::max(widest_tick, metrics.horizontalAdvance(tick_label(v, layout.y_step)));
  }
  // The left margin holds the upright axis name, then the widest tick label, with gaps.
  const double left = 10 * u + metrics.height() + 8 * u + widest_tick + 8 * u;
  const double top = 12 * u + title_metrics.height() + 10 * u;
  const double bottom = 4 * u + 4 * u + metrics.height() + 6 * u + metrics.height() + 6 * u +
                        2 * small_metrics.height() + 8 * u;

  // The legend's names, cut to a third of the width at most.
  text->number_width = small_metrics.horizontalAdvance(QString::number(plot.points.size()));
  const QString no_value = QStringLiteral(" (no value)");
  bool missing = false;
  std::vector<QString> names;
  for (const orvoComparisonPoint& p : plot.points) {
    names.push_back(p.name);
    missing = missing || !std::isfinite(p.x);
  }
  // The budget for a name is 200u or 32% of the width, whichever is less, minus the number, the
  // gap and the " (no value)" suffix if any point lacks one. It never drops below 10u.
  const double longest = std::min(200 * u, 0.32 * area.width()) - text->number_width - 6 * u -
                         (missing ? small_metrics.horizontalAdvance(no_value) : 0.0);
  text->names = elided_names(small_metrics, names, std::max(longest, 10 * u));
  double widest = 0.0;
  for (size_t k = 0; k < text->names.size(); ++k) {
    // The suffix is added after eliding, so it is never cut off.
    if (!std::isfinite(plot.points[k].x)) text->names[k] += no_value;
    widest = std::max(widest, small_metrics.horizontalAdvance(text->names[k]));
  }
  if (plot.left_out > 0) {
    text->more = QStringLiteral("%1 more not shown").arg(plot.left_out);
    widest = std::max(widest, small_metrics.horizontalAdvance(text->more));
  }
  // With no points there is no legend and the axes take the full width.
  const double legend = text->names.empty() ? 0.0 : 20 * u + text->number_width + 6 * u + widest;

  const QRectF room(QPointF(area.left() + left, area.top() + top),
                    QPointF(area.right() - legend - 10 * u, area.bottom() - bottom));
  // As many pixels per unit across as up.
  const double per_unit = std::max(1e-9, std::min(room.width() / range_x, room.height() / range_y));
  // Non-square plots stretch each axis to fill the room.
  const double w = square ? per_unit * range_x : room.width(),
               h = square ? per_unit * range_y : room.height();
  // The axes and the legend together in the middle of what is left.
  const double spare = std::max(0.0, room.width() - w);
  // Only the spare width is split on both sides, while h is centred vertically. The legend follows
  // the axes, so both shift together.
  layout.axes = QRectF(room.left() + spare / 2, room.top() + (room.height() - h) / 2, w, h);
  text->legend_left = layout.axes.right() + 20 * u;
  return layout;
}

// The contour of `level` through (x, y): y for x, and by symmetry x for y.
double contour_other(orvoContour contour, double level, double v) {
  // !(v > 0) rejects zero, negatives and NaN. The geometric mean divides by v, and the Jaccard
  // formula needs positive values.
  if (!(v > 0.0)) return kNaN;
  switch (contour) {
    case orvoContour::geometric_mean:
      // This solves sqrt(x·y) = level for the other value. For example, level 50 with v 25 gives
      // 100.
      return level * level / v;
    case orvoContour::jaccard: {
      const double c = level / 100.0, x = v / 100.0;
      // This inverts J = xy/(x+y−xy) on the 0..1 scale. With level 50 and v 100: c = .5, x = 1,
      // below = 1, result 50. With v 20, below = .3−.5 < 0, so no partner exists.
      const double below = x * (1.0 + c) - c;
      return below > 0.0 ? 100.0 * c * x / below : kNaN;
    }
    case orvoContour::none:
      break;
  }
  return kNaN;
}

// The visible part of a contour, left to right: points sampled along both
// axes, so that it reaches the frame exactly and is smooth where steep.
std::vector<QPointF> contour_points(orvoContour contour, double level, const orvoComparisonLayout& l) {
  constexpr int kSamples = 400;
  std::vector<std::pair<double, double>> values;
  const auto inside = [&](double x, double y) {
    // The 1e-9 tolerance, relative to each range, lets samples that land on the frame through
    // rounding still count as inside.
    const double ex = 1e-9 * (l.max_x - l.min_x), ey = 1e-9 * (l.max_y - l.min_y);
    return std::isfinite(x) && std::isfinite(y) && x >= l.min_x - ex && x <= l.max_x + ex &&
           y >= l.min_y - ey && y <= l.max_y + ey;
  };
  // Both contours are symmetric in x and y, so one function serves both directions. The 401
  // samples along each axis give up to 802 points, which fills in the steep parts that samples
  // along x alone would skip.
  for (int k = 0; k <= kSamples; ++k) {
    const double x = l.min_x + (l.max_x - l.min_x) * k / kSamples;
    const double y = contour_other(contour, level, x);
    if (inside(x, y)) values.emplace_back(x, y);
    const double yy = l.min_y + (l.max_y - l.min_y) * k / kSamples;
    const double xx = contour_other(contour, level, yy);
    if (inside(xx, yy)) values.emplace_back(xx, yy);
  }
  // Sorting the pairs orders the points by x, so the polyline runs left to right.
  std::sort(values.begin(), values.end());
  std::vector<QPointF> points;
  for (const auto& [x, y] : values) points.push_back(l.map(x, y));
  return points;
}

// The steps of the Pareto front, from the left edge at the best y to the
// bottom edge below the point furthest right.
std::vector<QPointF> pareto_steps(const orvoComparisonPlot& plot, const orvoComparisonLayout& l) {
  std::vector<const orvoComparisonPoint*> rest;
  for (const orvoComparisonPoint& p : plot.points) {
    if (std::isfinite(p.x)) rest.push_back(&p);
  }
  std::vector<QPointF> steps;
  // With no finite points there is no front, not even the final drop.
  if (rest.empty()) return steps;
  double x = l.min_x;
  while (!rest.empty()) {
    const orvoComparisonPoint* best = rest.front();
    for (const orvoComparisonPoint* p : rest) {
      // Strict > keeps the first of equal y, which is the earlier in HOTA order.
      if (p->y > best->y) best = p;
    }
    steps.push_back(l.map(x, best->y));
    steps.push_back(l.map(best->x, best->y));
    x = best->x;
    // Every point not strictly right of the last step is dropped. For example, (40,90), (50,70),
    // (60,40) and (20,80) give steps to 90 at 40, 70 at 50 and 40 at 60, then a drop to min_y;
    // (20,80) is removed in the first pass.
    std::erase_if(rest, [&](const orvoComparisonPoint* p) { return !(p->x > x); });
  }
  steps.push_back(l.map(x, l.min_y));
  return steps;
}

QString level_label(double level) {
  // Whole levels print without decimals, e.g. "2". Others get up to 4 significant digits, e.g.
  // "2.5".
  return std::fabs(level - std::round(level)) < 1e-9 ? QString::number(std::lround(level))
                                                     : QString::number(level, 'g', 4);
}

}  // namespace

// The public layout runs the same computation as painting and discards the text, so callers get
// the geometry the painter will use on the same device.
orvoComparisonLayout orvo_comparison_layout(QPainter& painter, const QRectF& area,
                                            const orvoComparisonPlot& plot) {
  ComparisonText text;
  return comparison_layout(painter, area, plot, &text);
}

void orvo_paint_comparison_plot(QPainter& painter, const QRectF& area, const orvoComparisonPlot& plot) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(area, Qt::white);
  ComparisonText text;
  const orvoComparisonLayout layout = comparison_layout(painter, area, plot, &text);
  const QRectF& axes = layout.axes;
  const double u = unit_of(area);
  const QFontMetricsF metrics(text.font, painter.device());
  const QPen black(Qt::black, 0.8 * u);
  const double tick = 3.5 * u;

  // The contours and their values, under everything else.
  painter.save();
  // The contours and the front are clipped to the frame. The restore after the front lets dots and
  // numbers overhang it.
  painter.setClipRect(axes);
  if (plot.kind.contour != orvoContour::none) {
    painter.setFont(text.contour_font);
    const QFontMetricsF contour_metrics(text.contour_font, painter.device());
    // Levels step by the finer tick step and stop below 100. For example, a step of 2 gives 2, 4,
    // …, 98.
    const double gap = std::min(layout.x_step, layout.y_step);
    for (double level = gap; level < 100.0 - 1e-9; level += gap) {
      const std::vector<QPointF> points = contour_points(plot.kind.contour, level, layout);
      // A contour with fewer than two visible points misses the axes entirely.
      if (points.size() < 2) continue;
      painter.setPen(QPen(kGrey, 0.9 * u));
      painter.drawPolyline(points.data(), static_cast<int>(points.size()));
      // The value four fifths along, away from the diagonal where the points
      // tend to lie, on a white patch over the line.
      double length = 0.0;
      for (size_t k = 1; k < points.size(); ++k) length += QLineF(points[k - 1], points[k]).length();
      // Curves shorter than 30u get no label, which would hide them.
      if (length < 30 * u) continue;
      double walked = 0.0;
      QPointF at = points.front();
      for (size_t k = 1; k < points.size(); ++k) {
        const double step = QLineF(points[k - 1], points[k]).length();
        // This walks the segments until 80% of the total length lies inside the current one, then
        // interpolates within it. The zero-length guard avoids dividing by 0.
        if (walked + step >= 0.8 * length) {
          const double f = step > 0.0 ? (0.8 * length - walked) / step : 0.0;
          at = points[k - 1] + f * (points[k] - points[k - 1]);
          break;
        }
        walked += step;
      }
      const QString label = level_label(level);
      const double w = contour_metrics.horizontalAdvance(label) + 2 * u, h = contour_metrics.height();
      painter.fillRect(QRectF(at.x() - w / 2, at.y() - h / 2, w, h), Qt::white);
      draw_text(painter, contour_metrics, at.x(), at.y(), label, Align::centre);
    }
  }

  // The Pareto front, then the points and their numbers.
  const std::vector<QPointF> steps = pareto_steps(plot, layout);
  if (!steps.empty()) {
    painter.setPen(QPen(QColor(255, 0, 0), 1.5 * u, Qt::DashLine, Qt::FlatCap));
    painter.drawPolyline(steps.data(), static_cast<int>(steps.size()));
  }
  painter.restore();
  painter.setFont(text.number_font);
  // Numbers are k+1, matching the legend's numbering, and points without a value are skipped here
  // but still numbered.
  for (size_t k = 0; k < plot.points.size(); ++k) {
    const orvoComparisonPoint& p = plot.points[k];
    if (!std::isfinite(p.x)) continue;
    const QPointF at = layout.map(p.x, p.y);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 255));
    painter.drawEllipse(at, 4.5 * u, 4.5 * u);
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(at + QPointF(4 * u, -4 * u), QString::number(k + 1));
  }

  // The frame, its ticks, the axes' names and the title.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(black);
  painter.drawRect(axes);
  painter.setFont(text.font);
  // X ticks hang below the bottom edge at min_y, with labels centred under them.
  for (double v : ticks(layout.min_x, layout.max_x, layout.x_step)) {
    const QPointF p = layout.map(v, layout.min_y);
    painter.drawLine(p, p + QPointF(0, tick));
    draw_text(painter, metrics, p.x(), p.y() + tick + 4 * u + metrics.height() / 2,
              tick_label(v, layout.x_step), Align::centre);
  }
  for (double v : ticks(layout.min_y, layout.max_y, layout.y_step)) {
    const QPointF p = layout.map(layout.min_x, v);
    painter.drawLine(p, p - QPointF(tick, 0));
    draw_text(painter, metrics, p.x() - tick - 4 * u, p.y(), tick_label(v, layout.y_step), Align::right);
  }
  const double below = axes.bottom() + tick + 4 * u + metrics.height() + 6 * u;
  draw_text(painter, metrics, axes.center().x(), below + metrics.height() / 2,
            QString::fromLatin1(plot.kind.x), Align::centre);
  // The y name's centre is found by undoing the left margin from the axes: tick, gap, widest label
  // and gap, then half the text height.
  draw_upright(painter, metrics, axes.left() - tick - 4 * u - text.widest_tick - 8 * u - metrics.height() / 2,
               axes.center().y(), QString::fromLatin1(plot.kind.y), Align::centre);
  painter.setFont(text.title_font);
  const QFontMetricsF title_metrics(text.title_font, painter.device());
  draw_text(painter, title_metrics, axes.center().x(), area.top() + 12 * u + title_metrics.height() / 2,
            orvo_comparison_title(plot.kind), Align::centre);

  // What the numbers and the curves show, under the frame's corners.
  painter.setFont(text.small_font);
  const QFontMetricsF small_metrics(text.small_font, painter.device());
  // The notes start one line below the x axis name, under the frame's corners.
  const double notes = below + metrics.height() + 6 * u + small_metrics.height() / 2;
  painter.setPen(QColor(255, 0, 0));
  draw_text(painter, small_metrics, axes.left(), notes, QStringLiteral("label order:"), Align::left);
  // "label order:" over "HOTA" states what the numbering follows.
  draw_text(painter, small_metrics, axes.left(), notes + small_metrics.height(), QStringLiteral("HOTA"),
            Align::left);
  if (plot.kind.contour_name) {
    painter.setPen(kGrey);
    draw_text(painter, small_metrics, axes.right(), notes, QStringLiteral("curve values:"), Align::right);
    draw_text(painter, small_metrics, axes.right(), notes + small_metrics.height(),
              QString::fromLatin1(plot.kind.contour_name), Align::right);
  }

  // The legend: each number with its tracker, in the order of HOTA.
  const size_t lines = plot.points.size() + (plot.left_out > 0 ? 1 : 0);
  if (lines > 0) {
    // The line height shrinks to fit all lines within the axes' height.
    const double line = std::min(small_metrics.height() * 1.3, axes.height() / static_cast<double>(lines));
    const double number_width = text.number_width;
    for (size_t k = 0; k < plot.points.size(); ++k) {
      const double y = axes.top() + line * (static_cast<double>(k) + 0.5);
      painter.setPen(QColor(255, 0, 0));
      draw_text(painter, small_metrics, text.legend_left + number_width, y, QString::number(k + 1),
                Align::right);
      // Trackers without a value are listed in grey.
      painter.setPen(std::isfinite(plot.points[k].x) ? QColor(Qt::black) : kGrey);
      draw_text(painter, small_metrics, text.legend_left + number_width + 6 * u, y, text.names[k],
                Align::left);
    }
    if (!text.more.isEmpty()) {
      painter.setPen(kGrey);
      // The count of left-out trackers takes the line after the last name.
      draw_text(painter, small_metrics, text.legend_left + number_width + 6 * u,
                axes.top() + line * (static_cast<double>(plot.points.size()) + 0.5), text.more, Align::left);
    }
  }
  painter.restore();
}
