// Pictures of a benchmark's results: a bar chart of one metric per sequence
// for several trackers, and the comparison plots of trackers that place each
// tracker by two of its combined values (HOTA against MOTA, AssA against DetA
// over the HOTA contours ...). Values are keyed by the summary's names and
// given as the batch command's tables print them: fractions in percent,
// counts as counts; NaN where there is no value.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <map>
#include <span>
#include <vector>

class QPainter;

using orvoPlotValues = std::map<QString, double>;

// Whether the summary shows that value in percent (HOTA, MOTA, IDF1 ...);
// false for counts (IDSW, Frag ...) and names it does not know.
bool orvo_metric_is_percent(const QString& name);

// The colour of the k-th tracker (a ten-colour cycle).
QColor orvo_tracker_color(size_t k);

// Bar chart ------------------------------------------------------------------

struct orvoBarSeries {
  QString name;                // the tracker
  std::vector<double> values;  // one per sequence; NaN: no bar
};

struct orvoBarChart {
  QString title;
  QString metric;  // the value axis' label
  bool percent = false;
  std::vector<QString> sequences;
  std::vector<orvoBarSeries> series;
};

// metric of values[tracker][sequence], each tracker's entry missing or
// shorter than the sequences meaning no value.
orvoBarChart orvo_bar_chart(const QString& title, const QString& metric,
                            const std::vector<QString>& sequences, const std::vector<QString>& trackers,
                            const std::vector<std::vector<orvoPlotValues>>& values);

// A size that leaves every bar a few pixels wide: the reference's 640 x 480,
// wider for many sequences and trackers.
QSize orvo_bar_chart_size(const orvoBarChart& chart);

// Where the chart's parts land in an area.
struct orvoBarLayout {
  QRectF axes;
  double low = 0.0, high = 100.0;  // the value axis, low <= 0 < high
  double step = 20.0;              // between its ticks
  double group_width = 0.0;        // one sequence's slot
  double bar_width = 0.0;

  double y_of(double value) const;
  // The column a bar of (sequence, series) takes, from the axis' top to its
  // bottom.
  QRectF slot(size_t sequence, size_t series) const;
};

orvoBarLayout orvo_bar_layout(QPainter& painter, const QRectF& area, const orvoBarChart& chart);

// Grouped bars, one colour per tracker, the sequences' names under the axis
// (turned upright when they do not fit side by side), a legend of the
// trackers to the right; a missing value is marked "n/a" in its slot.
void orvo_paint_bar_chart(QPainter& painter, const QRectF& area, const orvoBarChart& chart);

// Comparison plots -------------------------------------------------------------

// The lines of equal value drawn behind the points.
enum class orvoContour {
  none,
  geometric_mean,  // sqrt(x * y): HOTA over DetA and AssA
  jaccard,         // x * y / (x + y - x * y): DetA over DetRe and DetPr
};

struct orvoComparisonKind {
  const char* y;
  const char* x;
  const char* contour_name;  // the value the contours show; null without
  orvoContour contour;
};

// The six plots, in the reference's order: AssA/DetA (HOTA), AssPr/AssRe
// (AssA), DetPr/DetRe (DetA), HOTA/LocA, HOTA/MOTA, HOTA/IDF1.
std::span<const orvoComparisonKind> orvo_comparison_kinds();
// "AssA vs DetA (HOTA)"
QString orvo_comparison_title(const orvoComparisonKind& kind);
// The title with spaces as underscores, as the reference names its files
// ("AssA_vs_DetA_(HOTA)"), without extension.
QString orvo_comparison_file_name(const orvoComparisonKind& kind);

struct orvoTrackerValues {
  QString name;
  orvoPlotValues values;  // combined over the benchmark
};

struct orvoComparisonPoint {
  QString name;
  double x = 0.0, y = 0.0;  // NaN when the tracker lacks either value
};

struct orvoComparisonPlot {
  orvoComparisonKind kind{};
  std::vector<orvoComparisonPoint> points;  // best HOTA first; numbered from 1
  size_t left_out = 0;                      // trackers beyond kOrvoComparisonLimit
};

// At most this many trackers, the best by HOTA, as the reference plots.
inline constexpr size_t kOrvoComparisonLimit = 20;

orvoComparisonPlot orvo_comparison_plot(const orvoComparisonKind& kind,
                                        const std::vector<orvoTrackerValues>& trackers);

struct orvoComparisonLayout {
  QRectF axes;  // as wide per unit as it is high, unless one range is over twice the other
  double min_x = 0.0, max_x = 100.0, min_y = 0.0, max_y = 100.0;
  double x_step = 2.0, y_step = 2.0;  // between ticks; the contours' is the smaller

  QPointF map(double x, double y) const;
};

// The ranges as the reference chooses them (each point padded by 0.5 and
// rounded out to whole units, the shorter range widened to the longer, kept
// within 0 .. 100), extended to keep a value outside 0 .. 100 in view.
orvoComparisonLayout orvo_comparison_layout(QPainter& painter, const QRectF& area,
                                            const orvoComparisonPlot& plot);

// The points in blue, numbered in red, the Pareto front's staircase dashed
// red, the contours in grey with their values, and a legend of the numbers
// and names to the right.
void orvo_paint_comparison_plot(QPainter& painter, const QRectF& area, const orvoComparisonPlot& plot);
