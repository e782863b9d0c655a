// The HTML report's drawing with Qt (its comparison plots and thumbnails), in
// a plug-in the console loads only when a report is written, so that its
// every other start pays nothing for Qt. The plug-in sits beside the console
// in the build and in the library folder once installed.
#pragma once

#include "report/orvo_report.h"

struct orvoConsoleFigures {
  orvoReportFigures (*plot_figures)();
  orvoReportPainter (*thumbnail_painter)();
};

// The plug-in's one entry point: extern "C" const orvoConsoleFigures* orvo_console_figures().
inline constexpr char kOrvoConsoleFiguresEntry[] = "orvo_console_figures";
inline constexpr char kOrvoConsoleFiguresFile[] = "orvo-console-figures.so";
