// The report's comparison plots, drawn by the plots library as SVG: each
// tracker placed by two of its combined values (HOTA against MOTA, AssA
// against DetA over the HOTA contours ...), as batch's pictures draw them.
#pragma once

#include "report/orvo_report.h"

// Thumbnails drawn with Qt: the image scaled down, the boxes in their
// colours with their IDs, the caption above and the legend below. Makes the
// off-screen Qt application, so call it before any thread draws.
orvoReportPainter orvo_report_thumbnail_painter();

// The six comparison plots of a class's trackers. Makes an off-screen Qt
// application for the drawing when the program has none.
orvoReportFigures orvo_report_plot_figures();
