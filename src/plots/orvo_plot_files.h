// A plot as the bytes of a PNG, PDF or SVG file, and written to a file in one
// piece (replacing the file only once it is complete). Any picture painted
// through a QPainter into a given area can be written this way.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>

#include "plots/orvo_plots.h"

enum class orvoPlotFormat { png, pdf, svg };

// The size of the reference's figures: 640 x 480 pixels (6.4 x 4.8 inches at
// 100 dots per inch).
inline constexpr QSize kOrvoPlotSize{640, 480};

// Paints the whole picture into the area (the page, in the file's units).
using orvoPlotPainter = std::function<void(QPainter& painter, const QRectF& area)>;

// The extension of a format's files, without its dot: "png", "pdf", "svg".
QString orvo_plot_extension(orvoPlotFormat format);

// The file's bytes; empty when Qt could not make them. The title goes into
// the PDF's and SVG's metadata.
QByteArray orvo_plot_bytes(const orvoPlotPainter& paint, const QString& title, orvoPlotFormat format,
                           QSize size = kOrvoPlotSize);
// Writes the file; false with *why naming it and the reason.
bool orvo_save_plot(const QString& path, const orvoPlotPainter& paint, const QString& title,
                    orvoPlotFormat format, QString* why, QSize size = kOrvoPlotSize);

// The same for the curves of a result.
QByteArray orvo_plot_bytes(const orvoResultPlot& plot, orvoPlotFormat format, QSize size = kOrvoPlotSize);
bool orvo_save_plot(const QString& path, const orvoResultPlot& plot, orvoPlotFormat format, QString* why,
                    QSize size = kOrvoPlotSize);

// Painting text needs a Qt GUI application. For a program without one (the
// console): makes an off-screen one for its lifetime when none exists.
class orvoPlotApplication {
 public:
  orvoPlotApplication();
  ~orvoPlotApplication();
  orvoPlotApplication(const orvoPlotApplication&) = delete;
  orvoPlotApplication& operator=(const orvoPlotApplication&) = delete;

 private:
  struct Own;
  Own* own_ = nullptr;
};
