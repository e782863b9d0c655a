/*
 * Draws a picture's legend and decides where it goes beside a fitted picture. CellSize and
 * GridSize measure a grid of equal cells, and PaintLegend draws that grid row by row; it also
 * works on any painter, not only the widget's own. PlaceLegend tries a legend beside the picture
 * and one under it, using those sizes, and keeps whichever leaves the larger picture. It gives up
 * the legend when the picture would shrink below half its area. TLegendPane measures its entries
 * once in SetLegend, then reruns PlaceLegend on every resize or ratio change and moves its view
 * and legend widget to the result.
 */
#include "controls/legendview.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "base/orvo_numbers.h"

namespace {

// The legend's inner margin and its distance from the picture.
constexpr double kLegendPad = 4;
constexpr int kLegendGap = 4;

}  // namespace

TLegendView::TLegendView(QWidget* parent) : QWidget(parent)
{
    QFont small = font();
    small.setPixelSize(kFontPixels);
    setFont(small);
}

void TLegendView::SetEntries(std::vector<TLegendEntry> entries)
{
    // Only the entries are stored; the cell and grid sizes are worked out again at each paint.
    entries_ = std::move(entries);
    update();
}

void TLegendView::SetColumns(int columns)
{
    // A count of 0 or below becomes 1, so the grid always has a column to divide by.
    columns_ = std::max(columns, 1);
    update();
}

QSizeF TLegendView::CellSize(const QFontMetricsF& metrics, const std::vector<TLegendEntry>& entries)
{
    double text = 0;
    // The cell is as wide as the longest text, so every column is the same width.
    for (const TLegendEntry& entry : entries)
        text = std::max(text, metrics.horizontalAdvance(entry.text));
    // Example: a font height of 13.2 gives a line of 16, and with a longest text of 40 the cell is
    // ceil(28 + 5 + 40 + 12) = 85 wide.
    const double line = std::ceil(metrics.height()) + 2;
    // A swatch twice the text's height, a gap, the text, room before the next column.
    return {std::ceil(std::ceil(metrics.height()) * 2 + 5 + text + 12), line};
}

QSizeF TLegendView::GridSize(QSizeF cell, int count, int columns)
{
    if (count <= 0) return {};
    // More columns than cells would leave empty columns, so the count is capped at the number of
    // cells. Example: 5 cells in 2 columns give 3 rows, so the grid is 85 * 2 + 8 = 178 by 16 * 3
    // + 8 = 56 with the 85 x 16 cell.
    columns = std::clamp(columns, 1, count);
    const int rows = (count + columns - 1) / columns;
    return {cell.width() * columns + kLegendPad * 2, cell.height() * rows + kLegendPad * 2};
}

void TLegendView::PaintLegend(
    QPainter& painter, const QRectF& area, const std::vector<TLegendEntry>& legend, int columns)
{
    if (legend.empty()) return;
    // The font, pen, brush and antialiasing set below are undone by restore, so the caller's
    // painter comes back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font = painter.font();
    font.setPixelSize(kFontPixels);
    painter.setFont(font);
    // The metrics are taken for the painter's device, so the cells fit the text as it is drawn
    // there.
    const QFontMetricsF metrics(font, painter.device());
    const QSizeF cell = CellSize(metrics, legend);
    const int count = static_cast<int>(legend.size());
    columns = std::clamp(columns, 1, count);
    const QRectF frame(area.topLeft(), GridSize(cell, count, columns));
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.setBrush(Qt::white);
    // The outline is shrunk by one pixel so that its right and bottom edges stay inside the grid
    // size.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    const double swatch_width = std::ceil(metrics.height()) * 2;
    for (int k = 0; k < count; ++k) {
        const TLegendEntry& entry = legend[static_cast<size_t>(k)];
        // Cells fill row by row. Example: entry 3 in 2 columns goes to column 1, row 1.
        const QPointF at(frame.left() + kLegendPad + cell.width() * (k % columns),
            frame.top() + kLegendPad + cell.height() * (k / columns));
        // The swatch starts 2 pixels below the cell's top and is 6 pixels shorter than the cell,
        // so a 16-pixel cell gets a 10-pixel swatch.
        const QRectF swatch(at.x(), at.y() + 2, swatch_width, cell.height() - 6);
        // A white look is drawn on grey, or it would not show on the legend.
        if (entry.color.lightnessF() > 0.9)
            painter.fillRect(swatch.adjusted(-2, -2, 2, 2), QColor(0x70, 0x70, 0x70));
        PaintBoxLook(painter, swatch, entry.color, entry.look, entry.width);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(swatch.right() + 5, at.y(), cell.width() - swatch_width - 5, cell.height()),
            Qt::AlignVCenter | Qt::AlignLeft, entry.text);
    }
    painter.restore();
}

void TLegendView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintLegend(painter, QRectF(rect()), entries_, columns_);
}

TLegendPlacement PlaceLegend(QSize pane, double ratio, QSizeF cell, int count)
{
    // This result has the view fill the pane and an empty legend; it is returned whenever no
    // legend is placed.
    TLegendPlacement whole{QRect(QPoint(), pane), {}, 1};
    if (count <= 0 || pane.isEmpty() || cell.isEmpty()) return whole;
    // As the zoom panel fits the picture: centred, the sizes cut to whole pixels.
    const auto fit = [ratio](const QRect& area) {
        int w = area.width(), h = area.height();
        if (ratio > 0) {
            // Example: a 400 x 300 area with ratio 2 has 300 > 200, so h becomes 200 and the
            // picture is centred 50 pixels down.
            if (static_cast<double>(h) > static_cast<double>(w) / ratio)
                h = orvo_real_to_int(static_cast<double>(w) / ratio);
            else
                w = orvo_real_to_int(ratio * h);
        }
        return QRect(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
    };
    const auto grid = [&](int columns) {
        const QSizeF size = TLegendView::GridSize(cell, count, columns);
        return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
    };
    const QRect picture = fit(whole.view);
    // Beside: as few columns as the height allows; under: as many as the width allows.
    int side_columns = 1;
    // Beside the picture, the columns are added one at a time until the grid is no taller than the
    // pane; if even one per cell does not fit, it stops at count.
    while (side_columns < count && grid(side_columns).height() > pane.height())
        ++side_columns;
    int under_columns = count;
    // Under the picture, the columns are removed one at a time until the grid is no wider than the
    // pane, down to 1.
    while (under_columns > 1 && grid(under_columns).width() > pane.width())
        --under_columns;

    struct TOption {
        TLegendPlacement placement;
        // -1 marks an option that cannot be used because the view would have no room left.
        long long area = -1;
    };
    const auto beside = [&]() {
        const QSize size = grid(side_columns);
        TOption option;
        option.placement.columns = side_columns;
        QRect view = whole.view, shown = picture;
        // The legend fits in the margin right of the centred picture only when that margin holds
        // it plus the gap. Otherwise the view gives up a strip on its right and the picture is
        // fitted again.
        if (pane.width() - (picture.left() + picture.width()) < size.width() + kLegendGap) {
            view.setWidth(pane.width() - size.width() - kLegendGap);
            if (view.width() <= 0) return option;
            shown = fit(view);
        }
        // The legend lines up with the picture's top but is pulled up so its bottom stays in the
        // pane, if the pane is tall enough.
        const int top = std::clamp(shown.top(), 0, std::max(pane.height() - size.height(), 0));
        option.placement.view = view;
        option.placement.legend = QRect(QPoint(shown.left() + shown.width() + kLegendGap, top), size);
        option.area = static_cast<long long>(shown.width()) * shown.height();
        return option;
    };
    const auto under = [&]() {
        const QSize size = grid(under_columns);
        TOption option;
        option.placement.columns = under_columns;
        QRect view = whole.view, shown = picture;
        // Same test as beside, but on the margin below the picture and the view's height.
        if (pane.height() - (picture.top() + picture.height()) < size.height() + kLegendGap) {
            view.setHeight(pane.height() - size.height() - kLegendGap);
            if (view.height() <= 0) return option;
            shown = fit(view);
        }
        const int left = std::clamp(shown.left(), 0, std::max(pane.width() - size.width(), 0));
        option.placement.view = view;
        option.placement.legend = QRect(QPoint(left, shown.top() + shown.height() + kLegendGap), size);
        option.area = static_cast<long long>(shown.width()) * shown.height();
        return option;
    };
    const TOption side = beside(), below = under();
    // On equal areas the legend beside the picture wins.
    const TOption& best = below.area > side.area ? below : side;
    // A legend that would take most of a small view waits for a larger one
    // (the pictures saved have it).
    const long long full = static_cast<long long>(picture.width()) * picture.height();
    // Example: a full picture of 400 x 200 = 80000 keeps a legend that leaves 300 x 150 = 45000,
    // since 90000 is not below 80000. When neither option fits (area -1), this test also drops the
    // legend.
    if (best.area * 2 < full) return whole;
    return best.placement;
}

TLegendPane::TLegendPane(QWidget* view, QWidget* parent) : QWidget(parent), view_(view)
{
    // The view becomes the pane's child, and its geometry is set by Relayout from then on.
    view_->setParent(this);
    legend_ = new TLegendView(this);
    // The legend stays hidden until Relayout gives it a non-empty place.
    legend_->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TLegendPane::SetRatio(double ratio)
{
    ratio_ = ratio;
    Relayout();
}

void TLegendPane::SetLegend(std::vector<TLegendEntry> shown, const std::vector<TLegendEntry>& reserve)
{
    // The cell is measured over both lists, so it is wide enough for the longest text of either.
    std::vector<TLegendEntry> all = reserve;
    all.insert(all.end(), shown.begin(), shown.end());
    cell_ = TLegendView::CellSize(QFontMetricsF(legend_->font(), legend_), all);
    // The room is made for the larger of the two lists; with nothing shown the count is 0, so
    // PlaceLegend returns no legend.
    count_ = shown.empty() ? 0 : static_cast<int>(std::max(reserve.size(), shown.size()));
    legend_->SetEntries(std::move(shown));
    Relayout();
}

void TLegendPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void TLegendPane::Relayout()
{
    placement_ = PlaceLegend(size(), ratio_, cell_, count_);
    view_->setGeometry(placement_.view);
    if (placement_.legend.isEmpty()) {
        legend_->hide();
        return;
    }
    legend_->SetColumns(placement_.columns);
    legend_->setGeometry(placement_.legend);
    legend_->show();
    // Raised so that the view, set first, never paints over the legend.
    legend_->raise();
}
