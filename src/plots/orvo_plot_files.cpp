/*
 * Turns a painting function into the bytes of a PNG, PDF or SVG file in memory, and writes those
 * bytes so that a file at the path is only replaced once the whole write has succeeded. The
 * result-plot overloads wrap orvo_paint_result_plot into such a function with the plot's title.
 * orvoPlotApplication supplies an off-screen QGuiApplication, with Qt's lesser messages silenced,
 * to programs that have no application of their own.
 */
#include "plots/orvo_plot_files.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cstdio>

namespace {

// At 100 dots per inch a 640 x 480 figure is a 6.4 x 4.8 inch page, so the painter's units match
// pixels in every format.
constexpr int kDotsPerInch = 100;

}  // namespace

QString orvo_plot_extension(orvoPlotFormat format) {
  switch (format) {
    case orvoPlotFormat::png:
      return QStringLiteral("png");
    case orvoPlotFormat::pdf:
      return QStringLiteral("pdf");
    case orvoPlotFormat::svg:
      return QStringLiteral("svg");
  }
  return {};
}

QByteArray orvo_plot_bytes(const orvoPlotPainter& paint, const QString& title, orvoPlotFormat format,
                           QSize size) {
  // An empty size yields no bytes, which orvo_save_plot reports as a plot that could not be drawn.
  if (size.isEmpty()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QRectF area(QPointF(0, 0), QSizeF(size));
  switch (format) {
    case orvoPlotFormat::png: {
      QImage image(size, QImage::Format_ARGB32_Premultiplied);
      if (image.isNull()) return {};  // too large to hold
      image.fill(Qt::white);
      // 100 dots per inch is about 3937 dots per metre; the PNG records it so viewers show the
      // intended physical size.
      image.setDotsPerMeterX(static_cast<int>(kDotsPerInch / 0.0254));
      image.setDotsPerMeterY(static_cast<int>(kDotsPerInch / 0.0254));
      {
        QPainter painter(&image);
        paint(painter, area);
      }
      if (!image.save(&buffer, "PNG")) return {};
      break;
    }
    case orvoPlotFormat::pdf: {
      QPdfWriter writer(&buffer);
      writer.setResolution(kDotsPerInch);
      // The page is the size in inches at the writer's resolution, so the area in painter units
      // covers exactly the page.
      writer.setPageSize(
          QPageSize(QSizeF(size.width() / double(kDotsPerInch), size.height() / double(kDotsPerInch)),
                    QPageSize::Inch));
      writer.setPageMargins(QMarginsF(0, 0, 0, 0));
      writer.setCreator(QStringLiteral("Orvo Tracking Evaluator"));
      writer.setTitle(title);
      QPainter painter;
      if (!painter.begin(&writer)) return {};
      paint(painter, area);
      painter.end();
      break;
    }
    case orvoPlotFormat::svg: {
      QSvgGenerator generator;
      generator.setOutputDevice(&buffer);
      generator.setSize(size);
      // The view box equals the painted area, so painter coordinates are the SVG's user units one
      // to one.
      generator.setViewBox(area);
      generator.setResolution(kDotsPerInch);
      generator.setTitle(title);
      QPainter painter;
      if (!painter.begin(&generator)) return {};
      paint(painter, area);
      painter.end();
      break;
    }
  }
  return bytes;
}

bool orvo_save_plot(const QString& path, const orvoPlotPainter& paint, const QString& title,
                    orvoPlotFormat format, QString* why, QSize size) {
  const QByteArray bytes = orvo_plot_bytes(paint, title, format, size);
  if (bytes.isEmpty()) {
    if (why) *why = QStringLiteral("\"%1\": the plot could not be drawn").arg(path);
    return false;
  }
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and only commit() puts it at the path; on any failure the
  // temporary is discarded and an existing file is left as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (why) *why = QStringLiteral("\"%1\": could not be written: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

namespace {

orvoPlotPainter result_painter(const orvoResultPlot& plot) {
  // The plot is captured by reference, so the returned painter must not outlive it; both callers
  // use it only within the same call.
  return [&plot](QPainter& painter, const QRectF& area) { orvo_paint_result_plot(painter, area, plot); };
}

}  // namespace

QByteArray orvo_plot_bytes(const orvoResultPlot& plot, orvoPlotFormat format, QSize size) {
  return orvo_plot_bytes(result_painter(plot), plot.title, format, size);
}

bool orvo_save_plot(const QString& path, const orvoResultPlot& plot, orvoPlotFormat format, QString* why,
                    QSize size) {
  return orvo_save_plot(path, result_painter(plot), plot.title, format, why, size);
}

namespace {

// The handler that was installed before quiet_handler, put back when Quiet is destroyed.
QtMessageHandler previous_handler = nullptr;

// Qt's notes about the off-screen session (no runtime folder, no fonts
// configured) mean nothing to a console's user.
void quiet_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Debug, info and warning messages are dropped; critical and fatal ones still reach the earlier
  // handler, or stderr when there was none.
  if (type != QtCriticalMsg && type != QtFatalMsg) return;
  if (previous_handler) {
    previous_handler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
}

// Quiet from before the application is made until after it is gone.
struct Quiet {
  Quiet() { previous_handler = qInstallMessageHandler(quiet_handler); }
  ~Quiet() { qInstallMessageHandler(previous_handler); }
};

}  // namespace

struct orvoPlotApplication::Own {
  // Declared first, so the handler is installed before the application is constructed and removed
  // only after it has been destroyed.
  Quiet quiet;
  // argc and argv are members because QGuiApplication keeps references to them for its whole
  // lifetime; the arguments select Qt's offscreen platform so no display is needed.
  int argc = 3;
  char name[8] = "orvo";
  char option[10] = "-platform";
  char platform[10] = "offscreen";
  char* argv[4] = {name, option, platform, nullptr};
  QGuiApplication application{argc, argv};
};

orvoPlotApplication::orvoPlotApplication() {
  // When an application already exists nothing is made, own_ stays null, and the destructor
  // deletes nothing.
  if (!QCoreApplication::instance()) own_ = new Own;
}

orvoPlotApplication::~orvoPlotApplication() { delete own_; }
