// The legend of a picture's boxes beside the picture, never over it: its
// entries in a grid (TLegendView), where it goes in a pane (PlaceLegend) and
// the pane that holds a picture's view with its legend (TLegendPane).
#pragma once

#include <QRect>
#include <QSizeF>
#include <QWidget>
#include <vector>

#include "controls/boxoverlay.h"

class QFontMetricsF;
class QPainter;

// The legend's entries in a grid, row by row.
class TLegendView : public QWidget {
    Q_OBJECT

public:
    explicit TLegendView(QWidget* parent = nullptr);

    void SetEntries(std::vector<TLegendEntry> entries);
    const std::vector<TLegendEntry>& Entries() const { return entries_; }
    void SetColumns(int columns);
    int Columns() const { return columns_; }

    // The text's size on screen and in pictures.
    static constexpr int kFontPixels = 11;
    // One entry's room: a swatch and the longest text.
    static QSizeF CellSize(const QFontMetricsF& metrics, const std::vector<TLegendEntry>& entries);
    // The grid of `count` cells in `columns` columns, with its frame.
    static QSizeF GridSize(QSizeF cell, int count, int columns);
    // Draws the grid into the top-left corner of `area`.
    static void PaintLegend(
        QPainter& painter, const QRectF& area, const std::vector<TLegendEntry>& legend, int columns);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TLegendEntry> entries_;
    int columns_ = 1;
};

// Where the view of a picture and its legend go in a pane.
struct TLegendPlacement {
    QRect view; // the picture's view, which fits the picture in itself
    QRect legend; // empty: no legend
    int columns = 1;
};

// A picture of width / height `ratio` fitted in `pane`, and a legend of
// `count` cells of size `cell`: in the margin beside or under the fitted
// picture when it is wide enough, else in a strip beside or under it that
// the view gives up, whichever leaves the larger picture.
TLegendPlacement PlaceLegend(QSize pane, double ratio, QSizeF cell, int count);

// A picture's view with its legend, placed by PlaceLegend. The legend's room
// follows `reserve` (the whole legend, so the picture keeps its size while
// the entries shown change from frame to frame); the entries shown may be
// fewer.
class TLegendPane : public QWidget {
    Q_OBJECT

public:
    TLegendPane(QWidget* view, QWidget* parent = nullptr);

    QWidget* View() const { return view_; }
    TLegendView* Legend() const { return legend_; }
    // The picture's width / height, as the view fits it.
    void SetRatio(double ratio);
    // What is shown, and the entries the legend's room is made for (none: no legend).
    void SetLegend(std::vector<TLegendEntry> shown, const std::vector<TLegendEntry>& reserve);
    TLegendPlacement Placement() const { return placement_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Relayout();

    QWidget* view_;
    TLegendView* legend_;
    double ratio_ = 0;
    QSizeF cell_;
    int count_ = 0;
    TLegendPlacement placement_;
};
