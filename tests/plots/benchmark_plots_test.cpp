// A benchmark's pictures: bars and points where their values put them,
// nothing where a value is missing, and the comparison plots as files under
// the names the reference gives them.
#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plots/orvo_benchmark_plots.h"
#include "plots/orvo_plot_files.h"
#include "support/temp_dir.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool near_color(QRgb pixel, const QColor& color, int tolerance = 40) {
  return std::abs(qRed(pixel) - color.red()) <= tolerance &&
         std::abs(qGreen(pixel) - color.green()) <= tolerance &&
         std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

QImage white_image(QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::white);
  return image;
}

QPoint pixel(QPointF p) {
  return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

// Two trackers on three sequences; "b" has no value on the second.
orvoBarChart sample_chart(const QString& metric) {
  const std::vector<QString> sequences = {"MOT17-02", "MOT17-04", "MOT17-05"};
  const std::vector<QString> trackers = {"a", "b"};
  std::vector<std::vector<orvoPlotValues>> values(2, std::vector<orvoPlotValues>(3));
  const double a[] = {50.0, 25.0, 75.0}, b[] = {90.0, kNaN, 10.0};
  for (size_t s = 0; s < 3; ++s) {
    values[0][s][metric] = a[s];
    if (!std::isnan(b[s])) values[1][s][metric] = b[s];
  }
  return orvo_bar_chart("per sequence", metric, sequences, trackers, values);
}

// A comparison plot painted on white, and where its painting put things.
struct PaintedComparison {
  QImage image;
  orvoComparisonLayout layout;
};
PaintedComparison paint_comparison(const orvoComparisonPlot& plot, QSize size = QSize(640, 480)) {
  PaintedComparison out{white_image(size), {}};
  QPainter painter(&out.image);
  const QRectF area(QPointF(0, 0), QSizeF(size));
  out.layout = orvo_comparison_layout(painter, area, plot);
  orvo_paint_comparison_plot(painter, area, plot);
  return out;
}

}  // namespace

TEST(BarChart, BarsReachTheirValuesAndAMissingValueHasNone) {
  const orvoBarChart chart = sample_chart("HOTA");
  ASSERT_TRUE(chart.percent);
  ASSERT_EQ(chart.series.size(), 2u);
  EXPECT_TRUE(std::isnan(chart.series[1].values[1]));

  const QSize size = orvo_bar_chart_size(chart);
  QImage image = white_image(size);
  QPainter painter(&image);
  const QRectF area(QPointF(0, 0), QSizeF(size));
  const orvoBarLayout layout = orvo_bar_layout(painter, area, chart);
  orvo_paint_bar_chart(painter, area, chart);
  painter.end();

  // A percent axis runs from 0 at the bottom to 100 at the top.
  EXPECT_EQ(layout.low, 0.0);
  EXPECT_EQ(layout.high, 100.0);
  EXPECT_NEAR(layout.y_of(50.0), layout.axes.center().y(), 1e-9);

  const struct {
    size_t sequence, series;
    double value;
  } bars[] = {{0, 0, 50.0}, {1, 0, 25.0}, {2, 0, 75.0}, {0, 1, 90.0}, {2, 1, 10.0}};
  for (const auto& bar : bars) {
    SCOPED_TRACE(testing::Message() << "sequence " << bar.sequence << ", tracker " << bar.series);
    const QRectF slot = layout.slot(bar.sequence, bar.series);
    const double top = layout.axes.bottom() - bar.value / 100.0 * layout.axes.height();
    const int x = static_cast<int>(slot.center().x());
    const QColor color = orvo_tracker_color(bar.series);
    EXPECT_TRUE(near_color(image.pixel(x, static_cast<int>(top + 3)), color, 0));
    EXPECT_TRUE(near_color(image.pixel(x, static_cast<int>(layout.axes.bottom() - 3)), color, 0));
    EXPECT_FALSE(near_color(image.pixel(x, static_cast<int>(top - 3)), color));
  }
  // No bar of b's colour in the slot of its missing value.
  const QRectF missing = layout.slot(1, 1);
  const QColor b = orvo_tracker_color(1);
  for (int y = static_cast<int>(layout.axes.top()) + 2; y < static_cast<int>(layout.axes.bottom()) - 1;
       y += 2) {
    EXPECT_FALSE(near_color(image.pixel(static_cast<int>(missing.center().x()), y), b, 20)) << "y " << y;
  }
  // ... and the slot says why.
  const QByteArray svg =
      orvo_plot_bytes([&](QPainter& p, const QRectF& a) { orvo_paint_bar_chart(p, a, chart); }, chart.title,
                      orvoPlotFormat::svg, size);
  EXPECT_TRUE(svg.contains("n/a"));
  EXPECT_TRUE(svg.contains("MOT17-04"));
}

TEST(BarChart, ValueAxisForCountsAndNegativeValues) {
  const struct {
    const char* metric;
    std::vector<double> values;
    double low, high;
  } cases[] = {
      {"IDSW", {3.0, 17.0}, 0.0, 20.0},       // a count: a round number above the largest
      {"IDSW", {0.0, 0.0}, 0.0, 1.0},         // nothing to count still has an axis
      {"MOTA", {-30.0, 80.0}, -40.0, 100.0},  // a negative MOTA shows below 0
      {"Frag", {1234.0}, 0.0, 1400.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.metric);
    std::vector<std::vector<orvoPlotValues>> values(1);
    std::vector<QString> sequences;
    for (double v : c.values) {
      sequences.push_back(QStringLiteral("s%1").arg(sequences.size()));
      values[0].push_back({{c.metric, v}});
    }
    const orvoBarChart chart = orvo_bar_chart("t", c.metric, sequences, {"a"}, values);
    QImage image = white_image(QSize(640, 480));
    QPainter painter(&image);
    const orvoBarLayout layout = orvo_bar_layout(painter, QRectF(0, 0, 640, 480), chart);
    EXPECT_EQ(layout.low, c.low);
    EXPECT_EQ(layout.high, c.high);
  }
}

TEST(BarChart, ManyLongNamesStayInsideThePicture) {
  std::vector<QString> sequences, trackers;
  for (int s = 0; s < 21; ++s)
    sequences.push_back(QStringLiteral("MOT20-%1-a-rather-long-sequence-name").arg(s));
  for (int t = 0; t < 4; ++t) {
    trackers.push_back(
        QStringLiteral("tracker-with-a-very-long-name-number-%1-and-as-many-words-after-it-as-before")
            .arg(t));
  }
  const orvoBarChart chart = orvo_bar_chart("t", "HOTA", sequences, trackers, {});
  const QSize size = orvo_bar_chart_size(chart);
  EXPECT_GT(size.width(), 640);
  QImage image = white_image(size);
  QPainter painter(&image);
  const orvoBarLayout layout = orvo_bar_layout(painter, QRectF(QPointF(0, 0), QSizeF(size)), chart);
  // The axes keep most of the picture, every bar a few pixels wide.
  EXPECT_GT(layout.axes.height(), 0.5 * size.height());
  EXPECT_GE(layout.bar_width, 5.0);
  EXPECT_LT(layout.slot(20, 3).right(), layout.axes.right());
  painter.end();
  // The names differ in their middle only, far from both ends: the legend
  // shows where they differ.
  const QByteArray svg =
      orvo_plot_bytes([&](QPainter& p, const QRectF& a) { orvo_paint_bar_chart(p, a, chart); }, chart.title,
                      orvoPlotFormat::svg, size);
  for (int t = 0; t < 4; ++t) EXPECT_TRUE(svg.contains(QStringLiteral("umber-%1-").arg(t).toUtf8())) << t;
  EXPECT_TRUE(svg.contains("MOT20-20-"));
}

TEST(ComparisonPlot, KindsAndFileNamesAsTheReferenceHasThem) {
  std::vector<QString> names;
  for (const orvoComparisonKind& kind : orvo_comparison_kinds())
    names.push_back(orvo_comparison_file_name(kind));
  const std::vector<QString> expected = {"AssA_vs_DetA_(HOTA)",   "AssPr_vs_AssRe_(AssA)",
                                         "DetPr_vs_DetRe_(DetA)", "HOTA_vs_LocA",
                                         "HOTA_vs_MOTA",          "HOTA_vs_IDF1"};
  EXPECT_EQ(names, expected);
}

TEST(ComparisonPlot, PointsInHotaOrderWhereTheirValuesSay) {
  const orvoComparisonKind& hota_mota = orvo_comparison_kinds()[4];
  ASSERT_EQ(orvo_comparison_title(hota_mota), "HOTA vs MOTA");
  const std::vector<orvoTrackerValues> trackers = {
      {"fair", {{"HOTA", 61.3}, {"MOTA", 70.2}}},
      {"none", {{"HOTA", 90.0}}},  // no MOTA: listed, not drawn
      {"good", {{"HOTA", 80.4}, {"MOTA", 85.7}}},
  };
  const orvoComparisonPlot plot = orvo_comparison_plot(hota_mota, trackers);
  ASSERT_EQ(plot.points.size(), 3u);
  EXPECT_EQ(plot.points[0].name, "none");
  EXPECT_TRUE(std::isnan(plot.points[0].x));
  EXPECT_EQ(plot.points[1].name, "good");
  EXPECT_EQ(plot.points[2].name, "fair");

  const auto [image, layout] = paint_comparison(plot);
  // The reference's ranges: 69 .. 87 across and 60 .. 81 up, the first
  // widened to the same 21 units about its centre.
  EXPECT_DOUBLE_EQ(layout.min_x, 67.5);
  EXPECT_DOUBLE_EQ(layout.max_x, 88.5);
  EXPECT_DOUBLE_EQ(layout.min_y, 60.0);
  EXPECT_DOUBLE_EQ(layout.max_y, 81.0);
  EXPECT_NEAR(layout.axes.width(), layout.axes.height(), 1.0);  // a unit as long both ways
  EXPECT_TRUE(QRectF(0, 0, 640, 480).contains(layout.axes));
  const QPointF good = layout.map(85.7, 80.4), fair = layout.map(70.2, 61.3);
  EXPECT_NEAR(fair.x(), layout.axes.left() + (70.2 - 67.5) / 21.0 * layout.axes.width(), 1e-9);
  EXPECT_NEAR(fair.y(), layout.axes.bottom() - (61.3 - 60.0) / 21.0 * layout.axes.height(), 1e-9);
  EXPECT_TRUE(near_color(image.pixel(pixel(good)), QColor(0, 0, 255)));
  EXPECT_TRUE(near_color(image.pixel(pixel(fair)), QColor(0, 0, 255)));
  // Nothing blue half way between them.
  EXPECT_FALSE(near_color(image.pixel(pixel((good + fair) / 2)), QColor(0, 0, 255), 100));
}

TEST(ComparisonPlot, AValueFarOutsideTheRangeStaysInView) {
  // Many false positives on few GT boxes: MOTA far below 0.
  const orvoComparisonPlot plot = orvo_comparison_plot(
      orvo_comparison_kinds()[4],
      {{"flood", {{"HOTA", 20.0}, {"MOTA", -2000.0}}}, {"ok", {{"HOTA", 60.0}, {"MOTA", 70.0}}}});
  const auto [image, layout] = paint_comparison(plot);
  EXPECT_LT(layout.min_x, -2000.5);
  EXPECT_GT(layout.max_x, 70.5);
  EXPECT_EQ(layout.min_y, 0.0);
  // The axes stay readable, not a sliver.
  EXPECT_GT(layout.axes.height(), 200.0);
  EXPECT_GT(layout.x_step, 100.0);
  for (const orvoComparisonPoint& p : plot.points) {
    const QPointF at = layout.map(p.x, p.y);
    EXPECT_TRUE(layout.axes.contains(at)) << p.name.toStdString();
    EXPECT_TRUE(near_color(image.pixel(pixel(at)), QColor(0, 0, 255))) << p.name.toStdString();
  }
}

TEST(ComparisonPlot, ContoursWhereTheirValuesHold) {
  // One tracker at DetA 45, AssA 55: 44 .. 46 by 54 .. 56 in view, where
  // sqrt(DetA x AssA) runs from 48.7 to 50.8, so the HOTA 50 contour crosses.
  const orvoComparisonKind& assa_deta = orvo_comparison_kinds()[0];
  const orvoComparisonPlot plot =
      orvo_comparison_plot(assa_deta, {{"t", {{"HOTA", 49.7}, {"DetA", 45.0}, {"AssA", 55.0}}}});
  // Named members, not a structured binding: the lambda below captures the image.
  const auto painted = paint_comparison(plot, QSize(1280, 960));
  const QImage& image = painted.image;
  const orvoComparisonLayout& layout = painted.layout;
  EXPECT_DOUBLE_EQ(layout.min_x, 44.0);
  EXPECT_DOUBLE_EQ(layout.max_y, 56.0);
  EXPECT_DOUBLE_EQ(layout.x_step, 2.0);
  const auto grey_near = [&](QPointF p) {
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        const QRgb c = image.pixel(pixel(p) + QPoint(dx, dy));
        if (qRed(c) < 235 && std::abs(qRed(c) - qGreen(c)) < 8 && std::abs(qGreen(c) - qBlue(c)) < 8)
          return true;
      }
    }
    return false;
  };
  // Away from its label (half way along): y = 50 * 50 / x.
  EXPECT_TRUE(grey_near(layout.map(44.8, 2500.0 / 44.8)));
  EXPECT_TRUE(grey_near(layout.map(45.9, 2500.0 / 45.9)));
  EXPECT_FALSE(grey_near(layout.map(45.9, 55.5)));
}

TEST(ComparisonPlot, AllSixWrittenInEachFormat) {
  std::vector<orvoTrackerValues> trackers;
  for (int t = 0; t < 25; ++t) {  // more than are drawn
    orvoPlotValues values;
    for (const char* name :
         {"HOTA", "DetA", "AssA", "DetRe", "DetPr", "AssRe", "AssPr", "LocA", "MOTA", "IDF1"}) {
      values[name] = 40.0 + t + (name[0] == 'D' ? 3.0 : 0.0);
    }
    trackers.push_back({QStringLiteral("tracker %1").arg(t), values});
  }
  TempDir dir;
  const std::pair<orvoPlotFormat, const char*> formats[] = {
      {orvoPlotFormat::png, "\x89PNG"}, {orvoPlotFormat::svg, "<?xml"}, {orvoPlotFormat::pdf, "%PDF"}};
  for (const orvoComparisonKind& kind : orvo_comparison_kinds()) {
    const orvoComparisonPlot plot = orvo_comparison_plot(kind, trackers);
    EXPECT_EQ(plot.points.size(), kOrvoComparisonLimit);
    EXPECT_EQ(plot.left_out, 5u);
    EXPECT_EQ(plot.points.front().name, "tracker 24");
    for (const auto& [format, header] : formats) {
      const QString path = QString::fromStdString(dir.path("")) + orvo_comparison_file_name(kind) +
                           QLatin1Char('.') + orvo_plot_extension(format);
      QString why;
      ASSERT_TRUE(orvo_save_plot(
          path, [&](QPainter& p, const QRectF& a) { orvo_paint_comparison_plot(p, a, plot); },
          orvo_comparison_title(kind), format, &why))
          << why.toStdString();
      EXPECT_EQ(TempDir::read(path.toStdString()).rfind(header, 0), 0u) << path.toStdString();
    }
  }
  // A folder that is not there: the file named, with the reason.
  const QString nowhere = QString::fromStdString(dir.path("missing/HOTA_vs_MOTA.png"));
  QString why;
  const orvoComparisonPlot plot = orvo_comparison_plot(orvo_comparison_kinds()[4], trackers);
  EXPECT_FALSE(orvo_save_plot(
      nowhere, [&](QPainter& p, const QRectF& a) { orvo_paint_comparison_plot(p, a, plot); }, "x",
      orvoPlotFormat::png, &why));
  EXPECT_TRUE(why.contains(nowhere)) << why.toStdString();
  EXPECT_TRUE(why.contains("No such file or directory")) << why.toStdString();
}
