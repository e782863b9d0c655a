/*
 * Adapts the report's Qt-free hooks to Qt drawing. The figures function converts each tracker's
 * values into the plots library's form and renders every comparison kind as SVG. The painter reads
 * an image scaled to a width, draws the boxes over it with a caption band above and a legend band
 * below, and encodes the result as JPEG. Each keeps a static off-screen plot application: the
 * painter makes it when the painter is created, the figures function on its first call.
 */
#include "report/orvo_report_figures.h"

#include <algorithm>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "plots/orvo_benchmark_plots.h"
#include "plots/orvo_plot_files.h"

orvoReportFigures orvo_report_plot_figures() {
  return [](const std::string& class_name, const std::vector<orvoReportTrackerValues>& trackers) {
    // A function-local static, so it is built once, on the first call, even when several calls
    // race.
    static orvoPlotApplication application;
    std::vector<orvoTrackerValues> values;
    for (const orvoReportTrackerValues& tracker : trackers) {
      orvoTrackerValues entry{QString::fromStdString(tracker.tracker), {}};
      for (const auto& [name, value] : tracker.values) entry.values[QString::fromStdString(name)] = value;
      values.push_back(std::move(entry));
    }
    std::vector<orvoReportFigure> figures;
    for (const orvoComparisonKind& kind : orvo_comparison_kinds()) {
      const orvoComparisonPlot plot = orvo_comparison_plot(kind, values);
      const QString title = orvo_comparison_title(kind) + QStringLiteral(" - ") + QString::fromStdString(class_name);
      const QByteArray svg = orvo_plot_bytes(
          [&plot](QPainter& painter, const QRectF& area) { orvo_paint_comparison_plot(painter, area, plot); }, title,
          orvoPlotFormat::svg);
      // A plot that renders to no bytes is left out, so there may be fewer figures than kinds.
      if (!svg.isEmpty()) figures.push_back({title.toStdString(), svg.toStdString()});
    }
    return figures;
  };
}

orvoReportPainter orvo_report_thumbnail_painter() {
  // Built when the painter is made, not inside the lambda, so it exists before any thread draws.
  static orvoPlotApplication application;
  return [](const std::string& path, const std::vector<orvoReportBox>& boxes, const std::string& caption,
            const std::vector<orvoReportLegendEntry>& legend, int width) -> std::string {
    QImageReader reader(QString::fromStdString(path));
    const QSize full = reader.size();
    // An unreadable size or a non-positive width gives the empty string, as for an unreadable
    // image.
    if (!full.isValid() || full.width() <= 0 || width <= 0) return {};
    // E.g. 1920x1080 at width 480: scale 0.25, height 270; box coordinates are scaled by the same
    // factor.
    const double scale = static_cast<double>(width) / full.width();
    const int height = std::max(1, static_cast<int>(full.height() * scale));
    reader.setScaledSize(QSize(width, height));
    const QImage frame = reader.read();
    if (frame.isNull()) return {};
    // A band above for the caption and one below for the legend.
    const int band = 18;
    // The example gives 480x306: 270 rows of image plus two 18-pixel bands.
    QImage picture(width, height + 2 * band, QImage::Format_RGB32);
    picture.fill(QColor(0x20, 0x22, 0x25));
    {
      QPainter painter(&picture);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.drawImage(0, band, frame);
      QFont font = painter.font();
      font.setPixelSize(10);
      painter.setFont(font);
      for (const orvoReportBox& box : boxes) {
        // The colour is 0xRRGGBB, so the alpha is forced opaque.
        const QColor colour(QRgb(0xFF000000u | box.rgb));
        painter.setPen(QPen(colour, box.thick ? 3.0 : 1.5));
        painter.setBrush(Qt::NoBrush);
        // Shifted down by the band, since the frame was drawn at y = band.
        const QRectF rect(box.left * scale, band + box.top * scale, box.width * scale, box.height * scale);
        painter.drawRect(rect);
        painter.drawText(rect.topLeft() + QPointF(1, -2), QString::fromStdString(box.label));
      }
      painter.setPen(Qt::white);
      painter.drawText(QRectF(4, 0, width - 8, band), Qt::AlignVCenter | Qt::AlignLeft,
                       QString::fromStdString(caption));
      double x = 4;
      for (const orvoReportLegendEntry& entry : legend) {
        // Each entry's x advances by its swatch and gap, its text width, and 10 pixels of spacing.
        painter.fillRect(QRectF(x, height + band + 5, 8, 8), QColor(QRgb(0xFF000000u | entry.rgb)));
        const QString text = QString::fromStdString(entry.text);
        painter.drawText(QPointF(x + 11, height + band + 13), text);
        x += 11 + painter.fontMetrics().horizontalAdvance(text) + 10;
      }
    }
    // The painter's scope has closed, so all drawing is finished before the image is encoded.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG at quality 82; a failed encode also gives the empty string.
    if (!picture.save(&buffer, "JPEG", 82)) return {};
    return bytes.toStdString();
  };
}
