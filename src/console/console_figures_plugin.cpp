/*
 * Exports the plug-in's entry point: a static table of the report's plot and thumbnail drawers.
 */
#include "console/console_figures_plugin.h"

#include "report/orvo_report_figures.h"

extern "C" __attribute__((visibility("default"))) const orvoConsoleFigures* orvo_console_figures() {
  static const orvoConsoleFigures figures{&orvo_report_plot_figures, &orvo_report_thumbnail_painter};
  return &figures;
}
