// The plots of a result: the curves where their values put them, the legend
// with each curve's mean, and the same picture as PNG, PDF and SVG.
#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "plots/orvo_plot_files.h"
#include "support/temp_dir.h"

namespace {

// Every curve flat at its own height, LocA at 0.9, HOTA at 0.5.
orvoResultPlot flat_plot() {
  orvoHotaResult hota;
  const std::pair<orvoHotaCurve orvoHotaResult::*, double> heights[] = {
      {&orvoHotaResult::hota, 0.5},  {&orvoHotaResult::deta, 0.4},  {&orvoHotaResult::assa, 0.6},
      {&orvoHotaResult::detre, 0.7}, {&orvoHotaResult::detpr, 0.3}, {&orvoHotaResult::assre, 0.8},
      {&orvoHotaResult::asspr, 0.2}, {&orvoHotaResult::loca, 0.9},
  };
  for (const auto& [curve, value] : heights) (hota.*curve).fill(value);
  hota.hota[18] = 0.1;  // a drop at the last threshold
  return orvo_result_plot(hota, QStringLiteral("good - car"));
}

bool reddish(QRgb c) { return qRed(c) > 180 && qGreen(c) < 120 && qBlue(c) < 120; }

}  // namespace

TEST(ResultPlot, CurvesInTheReferencesStylesAndLegend) {
  const orvoResultPlot plot = flat_plot();
  ASSERT_EQ(plot.curves.size(), 8u);
  EXPECT_EQ(plot.curves[0].name, "HOTA");
  EXPECT_EQ(plot.curves[0].color, QColor(255, 0, 0));
  EXPECT_EQ(plot.curves[3].name, "DetRe");
  EXPECT_EQ(plot.curves[3].style, Qt::DashLine);
  EXPECT_EQ(plot.curves[7].name, "LocA");

  QImage image(640, 480, QImage::Format_ARGB32);
  {
    QPainter painter(&image);
    orvo_paint_result_plot(painter, QRectF(0, 0, 640, 480), plot);
  }
  // The axes span x 80 to 576 and y 57.6 to 427.2 of this picture: HOTA at
  // 0.5 crosses alpha 0.5 half way up, red; nothing red near the top.
  const int x = static_cast<int>(80 + 0.5 * 496), y = static_cast<int>(427.2 - 0.5 * 369.6);
  bool red = false;
  for (int dy = -2; dy <= 2; ++dy) red = red || reddish(image.pixel(x, y + dy));
  EXPECT_TRUE(red);
  EXPECT_FALSE(reddish(image.pixel(x, static_cast<int>(427.2 - 0.95 * 369.6))));
  EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));

  // The legend gives each mean rounded to two places, as the reference does.
  const QByteArray svg = orvo_plot_bytes(plot, orvoPlotFormat::svg);
  ASSERT_TRUE(svg.contains("<svg"));
  EXPECT_TRUE(svg.contains("HOTA (0.48)")) << svg.left(2000).constData();
  EXPECT_TRUE(svg.contains("LocA (0.9)"));
  EXPECT_TRUE(svg.contains("good - car"));
}

TEST(ResultPlot, FilesInEachFormat) {
  const orvoResultPlot plot = flat_plot();
  const QByteArray png = orvo_plot_bytes(plot, orvoPlotFormat::png);
  ASSERT_TRUE(png.startsWith("\x89PNG"));
  const QImage decoded = QImage::fromData(png, "PNG");
  EXPECT_EQ(decoded.size(), QSize(640, 480));
  EXPECT_TRUE(orvo_plot_bytes(plot, orvoPlotFormat::pdf).startsWith("%PDF"));
  EXPECT_EQ(orvo_plot_bytes(plot, orvoPlotFormat::png, QSize(1280, 960)).size() > 0, true);

  TempDir dir;
  QString why;
  const QString path = QString::fromStdString(dir.path("plot.svg"));
  ASSERT_TRUE(orvo_save_plot(path, plot, orvoPlotFormat::svg, &why)) << why.toStdString();
  EXPECT_NE(TempDir::read(path.toStdString()).find("<svg"), std::string::npos);
  const QString nowhere = QString::fromStdString(dir.path("missing/plot.pdf"));
  EXPECT_FALSE(orvo_save_plot(nowhere, plot, orvoPlotFormat::pdf, &why));
  EXPECT_TRUE(why.contains(nowhere)) << why.toStdString();
}
