/*
 * Turns benchmark metrics into per-sequence bar charts and paints them, and also decides whether a
 * metric is a percentage and gives trackers their colours. orvo_bar_chart gathers one series per
 * tracker, with NaN where a value is absent. orvo_bar_chart_size picks an image size from the
 * counts of sequences and trackers. bar_layout computes the value range, fonts, elided labels and
 * axes rectangle. orvo_paint_bar_chart runs that layout again and draws the grid, bars, labels,
 * title and legend, and orvo_bar_layout returns the same layout without painting.
 */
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

bool orvo_metric_is_percent(const QString& name) {
  // The first summary field with a matching name in any family decides. An unknown name counts as
  // not a percent.
  const QByteArray wanted = name.toUtf8();
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    for (const orvoSummaryField& field : family.summary) {
      if (wanted == field.name) return field.percent;
    }
  }
  return false;
}

QColor orvo_tracker_color(size_t k) {
  // The reference's cycle of ten, darker, then lighter the second and third
  // time round.
  static const QColor colors[] = {
      QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c), QColor(0xd6, 0x27, 0x28),
      QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f),
      QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf),
  };
  // For example, k = 13 takes colour 3 darkened (second round), k = 25 takes colour 5 lightened,
  // and k = 30 is back to plain colour 0.
  const QColor color = colors[k % std::size(colors)];
  switch (k / std::size(colors) % 3) {
    case 1:
      return color.darker(160);
    case 2:
      return color.lighter(140);
    default:
      return color;
  }
}

// Bar chart ------------------------------------------------------------------

orvoBarChart orvo_bar_chart(const QString& title, const QString& metric,
                            const std::vector<QString>& sequences, const std::vector<QString>& trackers,
                            const std::vector<std::vector<orvoPlotValues>>& values) {
  orvoBarChart chart;
  chart.title = title;
  chart.metric = metric;
  chart.percent = orvo_metric_is_percent(metric);
  chart.sequences = sequences;
  for (size_t t = 0; t < trackers.size(); ++t) {
    orvoBarSeries series;
    series.name = trackers[t];
    // Trackers with no row, or a short one, keep NaN for the missing sequences. Values beyond the
    // sequences are ignored.
    series.values.assign(sequences.size(), kNaN);
    if (t < values.size()) {
      for (size_t s = 0; s < sequences.size() && s < values[t].size(); ++s) {
        series.values[s] = value_of(values[t][s], metric);
      }
    }
    chart.series.push_back(std::move(series));
  }
  return chart;
}

QSize orvo_bar_chart_size(const orvoBarChart& chart) {
  // At least one group and one bar, so an empty chart still gets a size.
  const int groups = static_cast<int>(std::max<size_t>(chart.sequences.size(), 1));
  const int bars = static_cast<int>(std::max<size_t>(chart.series.size(), 1));
  // Every bar 6 pixels or more, every group wide enough for an upright name.
  const int group = std::max(18, 6 * bars + 8);
  const int width = std::clamp(330 + groups * group, 640, 16000);
  return QSize(width, 480);
}

double orvoBarLayout::y_of(double value) const {
  // This is a linear map with high at the top. For example, with a 0..100 range, 25 lies a quarter
  // of the height above the bottom.
  return axes.bottom() - (value - low) / (high - low) * axes.height();
}

QRectF orvoBarLayout::slot(size_t sequence, size_t series) const {
  // Each group leaves 10% of its width on either side, since bar_width shares out the middle 80%.
  const double left = axes.left() + static_cast<double>(sequence) * group_width + 0.1 * group_width +
                      static_cast<double>(series) * bar_width;
  return QRectF(left, axes.top(), bar_width, axes.height());
}

namespace {

struct BarText {
  QFont font, title_font, small_font;
  std::vector<QString> sequences;  // elided
  std::vector<QString> names;      // elided
  bool upright = false;
};

// The value axis: 0 to 100 for percent, else 0 to a round number above the
// largest value; below 0 only for a negative value (MOTA can be).
void value_range(const orvoBarChart& chart, orvoBarLayout* layout) {
  double lowest = 0.0, highest = 0.0;
  for (const orvoBarSeries& series : chart.series) {
    for (double v : series.values) {
      if (!std::isfinite(v)) continue;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  }
  // Percentages that stay within 100 always end at 100.
  if (chart.percent && highest <= 100.0) {
    highest = 100.0;
    layout->step = nice_step(highest - lowest);
  } else {
    layout->step = nice_step(highest - lowest);
    if (!chart.percent) layout->step = std::max(layout->step, 1.0);  // counts are whole
    // The 1e-9 keeps exact multiples from being rounded up a step; if the step were 10, 40 stays
    // 40 and 37 becomes 40. At least one step is kept, so all-zero data still has a range.
    highest = std::max(layout->step, std::ceil(highest / layout->step - 1e-9) * layout->step);
  }
  layout->high = highest;
  // A negative low is rounded down to a step. With a step of 10, -13 becomes -20.
  layout->low = lowest < 0.0 ? std::floor(lowest / layout->step + 1e-9) * layout->step : 0.0;
}

orvoBarLayout bar_layout(QPainter& painter, const QRectF& area, const orvoBarChart& chart, BarText* text) {
  orvoBarLayout layout;
  value_range(chart, &layout);
  const double u = unit_of(area);
  text->font = sized_font(painter, 12.0 * u);
  text->title_font = sized_font(painter, 15.0 * u);
  text->small_font = sized_font(painter, 9.0 * u);
  const QFontMetricsF metrics(text->font, painter.device());
  const QFontMetricsF title_metrics(text->title_font, painter.device());

  // Left: the metric's name upright, then the ticks' labels.
  double widest_tick = 0.0;
  for (double v : ticks(layout.low, layout.high, layout.step)) {
    widest_tick = std::max(widest_tick, metrics.horizontalAdvance(tick_label(v, layout.step)));
  }
  const double left = 10 * u + metrics.height() + 8 * u + widest_tick + 8 * u;
  // Right: the legend, its names cut to a readable width.
  const double longest_name = 170 * u;
  std::vector<QString> names;
  for (const orvoBarSeries& series : chart.series) names.push_back(series.name);
  text->names = elided_names(metrics, names, longest_name);
  double widest_name = 0.0;
  for (const QString& name : text->names)
    widest_name = std::max(widest_name, metrics.horizontalAdvance(name));
  const double legend = chart.series.empty() ? 0.0 : 16 * u + 14 * u + 6 * u + widest_name + 10 * u;
  const double top = 12 * u + title_metrics.height() + 10 * u;

  layout.axes.setLeft(area.left() + left);
  // At least one pixel wide, so group_width and bar_width stay positive when the legend leaves no
  // room.
  layout.axes.setRight(std::max(layout.axes.left() + 1.0, area.right() - legend - 12 * u));
  const size_t groups = std::max<size_t>(chart.sequences.size(), 1);
  const size_t bars = std::max<size_t>(chart.series.size(), 1);
  layout.group_width = layout.axes.width() / static_cast<double>(groups);
  layout.bar_width = 0.8 * layout.group_width / static_cast<double>(bars);

  // Bottom: the sequences' names side by side when each fits its slot, else
  // upright, cut to a third of the height.
  const double longest_sequence = area.height() / 3.0;
  text->sequences = elided_names(metrics, chart.sequences, longest_sequence);
  double widest_sequence = 0.0;
  for (const QString& name : text->sequences) {
    widest_sequence = std::max(widest_sequence, metrics.horizontalAdvance(name));
  }
  // Names go upright when the widest one does not fit a group less 4u. The bottom margin then
  // grows to that name's length instead of one line.
  text->upright = widest_sequence > layout.group_width - 4 * u;
  const double labels = text->upright ? widest_sequence : metrics.height();
  const double bottom = 4 * u + 4 * u + labels + 10 * u;
  layout.axes.setTop(area.top() + top);
  // At least one pixel high, so y_of never divides by zero.
  layout.axes.setBottom(std::max(layout.axes.top() + 1.0, area.bottom() - bottom));
  return layout;
}

}  // namespace

orvoBarLayout orvo_bar_layout(QPainter& painter, const QRectF& area, const orvoBarChart& chart) {
  BarText text;
  return bar_layout(painter, area, chart, &text);
}

void orvo_paint_bar_chart(QPainter& painter, const QRectF& area, const orvoBarChart& chart) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(area, Qt::white);
  BarText text;
  const orvoBarLayout layout = bar_layout(painter, area, chart, &text);
  const QRectF& axes = layout.axes;
  const double u = unit_of(area);
  const QFontMetricsF metrics(text.font, painter.device());
  const QFontMetricsF small_metrics(text.small_font, painter.device());
  const QPen black(Qt::black, 0.8 * u);
  const double tick = 3.5 * u;

  // The value axis: light lines across at each tick, labels to the left.
  painter.setFont(text.font);
  // Grid lines are drawn before the bars so the bars cover them.
  for (double v : ticks(layout.low, layout.high, layout.step)) {
    const double y = layout.y_of(v);
    painter.setPen(QPen(QColor(225, 225, 225), 0.8 * u));
    painter.drawLine(QPointF(axes.left(), y), QPointF(axes.right(), y));
    painter.setPen(black);
    painter.drawLine(QPointF(axes.left() - tick, y), QPointF(axes.left(), y));
    draw_text(painter, metrics, axes.left() - tick - 4 * u, y, tick_label(v, layout.step), Align::right);
  }
  const QString axis_name = chart.metric + (chart.percent ? QStringLiteral(" (%)") : QString());
  draw_upright(painter, metrics, area.left() + 10 * u + metrics.height() / 2, axes.center().y(), axis_name,
               Align::centre);

  // The bars, from 0; a missing value's slot says so.
  const double zero = layout.y_of(0.0);
  painter.save();
  painter.setClipRect(axes);
  for (size_t t = 0; t < chart.series.size(); ++t) {
    const orvoBarSeries& series = chart.series[t];
    for (size_t s = 0; s < chart.sequences.size() && s < series.values.size(); ++s) {
      const QRectF slot = layout.slot(s, t);
      const double v = series.values[s];
      if (std::isfinite(v)) {
        // Values are clamped to the range, and the bar runs from the zero line. A negative value
        // therefore grows downward.
        const double y = layout.y_of(std::clamp(v, layout.low, layout.high));
        painter.fillRect(
            QRectF(QPointF(slot.left(), std::min(y, zero)), QPointF(slot.right(), std::max(y, zero))),
            orvo_tracker_color(t));
      } else {
        painter.setPen(kGrey);
        painter.setFont(text.small_font);
        const QString none = QStringLiteral("n/a");
        // A missing value gets a grey upright "n/a" above the zero line, and the regular font is
        // restored for the next slot.
        draw_upright(painter, small_metrics, slot.center().x(), zero - 3 * u, none, Align::left);
        painter.setFont(text.font);
      }
    }
  }
  painter.restore();
  painter.setPen(black);
  painter.setBrush(Qt::NoBrush);
  // A zero line is needed only when the axis goes below zero; otherwise zero is the frame's bottom
  // edge.
  if (layout.low < 0.0) painter.drawLine(QPointF(axes.left(), zero), QPointF(axes.right(), zero));
  painter.drawRect(axes);

  // The sequences under their groups.
  for (size_t s = 0; s < text.sequences.size(); ++s) {
    // The tick sits at the middle of each group, and the label is centred on it or hangs upright
    // from it.
    const double x = axes.left() + (static_cast<double>(s) + 0.5) * layout.group_width;
    painter.drawLine(QPointF(x, axes.bottom()), QPointF(x, axes.bottom() + tick));
    if (text.upright) {
      draw_upright(painter, metrics, x, axes.bottom() + tick + 4 * u, text.sequences[s], Align::right);
    } else {
      draw_text(painter, metrics, x, axes.bottom() + tick + 4 * u + metrics.height() / 2, text.sequences[s],
                Align::centre);
    }
  }

  // The title and the legend.
  painter.setFont(text.title_font);
  const QFontMetricsF title_metrics(text.title_font, painter.device());
  // Long titles lose their middle to fit the width less 20u.
  const QString title = title_metrics.elidedText(chart.title, Qt::ElideMiddle, area.width() - 20 * u);
  draw_text(painter, title_metrics, area.center().x(), area.top() + 12 * u + title_metrics.height() / 2,
            title, Align::centre);
  painter.setFont(text.font);
  if (!text.names.empty()) {
    // Legend lines shrink to fit all trackers within the axes' height, and the colour box shrinks
    // with them.
    const double line =
        std::min(metrics.height() * 1.3, axes.height() / static_cast<double>(text.names.size()));
    const double x = axes.right() + 16 * u;
    for (size_t t = 0; t < text.names.size(); ++t) {
      const double y = axes.top() + line * (static_cast<double>(t) + 0.5);
      const double box = std::min(10 * u, line * 0.8);
      painter.fillRect(QRectF(x, y - box / 2, 14 * u, box), orvo_tracker_color(t));
      painter.setPen(black);
      draw_text(painter, metrics, x + 14 * u + 6 * u, y, text.names[t], Align::left);
    }
  }
  painter.restore();
}
