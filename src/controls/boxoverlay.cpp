/*
 * Draws tracking boxes over a zoomable picture and places their labels where they hide as little
 * as possible. Paint draws the masks, then the outlines, with a halo around a selected box, then
 * asks LayOutLabels for the label positions. LayOutLabels maps each box to device space, sizes its
 * label and mark, and calls PlaceLabels, which tries the places given by Corners and tests them
 * against a TRectIndex grid of the boxes and of the labels placed so far. TBoxOverlay keeps the
 * boxes, the zoom and the labels of the last paint: tooltips use those labels, while a click,
 * which is a left press that moves no more than kClickSlack, finds its box by BoxAt.
 */
#include "controls/boxoverlay.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/orvo_numbers.h"

namespace {

// Beyond this a press has become a drag of the picture.
constexpr int kClickSlack = 4;
// Room kept around a box's outline, and around a selected box's halo, so
// that a label beside it leaves the line visible.
constexpr double kOutlineRoom = 2, kHaloRoom = 6;
// How far a label may move away from its box to find a free place, in label
// heights.
constexpr double kFurthest = 3;

// Thin and Hatched are always one pixel wide, and the other looks at least one. A cosmetic pen
// keeps its width in device pixels whatever the painter's transform.
QPen LookPen(const QColor& color, TBoxLook look, int width)
{
    QPen pen(color, look == TBoxLook::Thin || look == TBoxLook::Hatched ? 1 : std::max(width, 1));
    pen.setCosmetic(true);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    if (look == TBoxLook::Dashed) pen.setDashPattern({4, 3});
    if (look == TBoxLook::Dotted) pen.setDashPattern({1, 2});
    return pen;
}

// Black or white, whichever reads on the background.
QColor TextOn(const QColor& background)
{
    // Weighted luminance: yellow (1, 1, 0) gives 0.886, above 0.55, so black text; blue (0, 0, 1)
    // gives 0.114, so white.
    const double luminance =
        0.299 * background.redF() + 0.587 * background.greenF() + 0.114 * background.blueF();
    return luminance > 0.55 ? Qt::black : Qt::white;
}

// A hatched box is first filled with the diagonal pattern and no pen, then outlined with the
// one-pixel pen.
void DrawLook(QPainter& painter, const QRectF& rect, const QColor& color, TBoxLook look, int width)
{
    if (look == TBoxLook::Hatched) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(color, Qt::BDiagPattern));
        painter.drawRect(rect);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(LookPen(color, look, width));
    painter.drawRect(rect);
}

void DrawTag(QPainter& painter, const QRectF& tag, const QString& text, const QColor& background)
{
    painter.fillRect(tag, background);
    painter.setPen(TextOn(background));
    painter.drawText(tag, Qt::AlignCenter, text);
}

// A fixed pixel size, so labels keep their size at every zoom.
QFont LabelFont(QFont font)
{
    font.setPixelSize(11);
    return font;
}

double Area(const QRectF& r)
{
    return r.width() * r.height();
}

// Rectangles binned by a coarse grid, so that a label is tested only against
// the boxes and labels near it: a crowded frame has hundreds of each.
class TRectIndex {
public:
    // Cells are 64 units square, at most 256 per side: bounds of 1920 by 1080 give 30 columns and
    // 17 rows, because 1080 / 64 = 16.875 rounds up. Rectangles outside the bounds fall into the
    // edge cells, so they are still found.
    TRectIndex(const QRectF& bounds, size_t capacity) : origin_(bounds.topLeft())
    {
        cols_ = std::clamp(static_cast<int>(std::ceil(bounds.width() / kCell)), 1, 256);
        rows_ = std::clamp(static_cast<int>(std::ceil(bounds.height() / kCell)), 1, 256);
        cells_.resize(static_cast<size_t>(cols_) * static_cast<size_t>(rows_));
        rects_.reserve(capacity);
        seen_.reserve(capacity);
    }

    // Returns the rectangle's id, from 0 in the order added.
    int Add(const QRectF& r)
    {
        // Ids are indexes into rects_ and seen_, which grow together.
        const int id = static_cast<int>(rects_.size());
        rects_.push_back(r);
        seen_.push_back(0);
        ForCells(r, [&](std::vector<int>& cell) { cell.push_back(id); });
        return id;
    }
    const QRectF& Rect(int id) const { return rects_[static_cast<size_t>(id)]; }

    // Calls f(id) once for each rectangle that overlaps r.
    template <class F> void Visit(const QRectF& r, F f)
    {
        // A new stamp marks each id as reported for this call only, so a rectangle spanning
        // several cells is reported once without clearing seen_. Cells are coarse, so each
        // candidate is still tested with intersects.
        ++stamp_;
        ForCells(r, [&](std::vector<int>& cell) {
            for (int id : cell) {
                unsigned& seen = seen_[static_cast<size_t>(id)];
                if (seen == stamp_) continue;
                seen = stamp_;
                if (rects_[static_cast<size_t>(id)].intersects(r)) f(id);
            }
        });
    }

private:
    static constexpr double kCell = 64;

    // Visits every cell from the one holding r's top-left corner to the one holding its
    // bottom-right, row by row.
    template <class F> void ForCells(const QRectF& r, F f)
    {
        // Clamped before the conversion: a box far out of sight at a high
        // zoom lies beyond any int.
        const auto cell = [](double at, int count) {
            if (std::isnan(at)) return 0;
            return static_cast<int>(std::clamp(std::floor(at / kCell), 0.0, static_cast<double>(count - 1)));
        };
        const auto col = [&](double x) { return cell(x - origin_.x(), cols_); };
        const auto row = [&](double y) { return cell(y - origin_.y(), rows_); };
        // A NaN coordinate falls into cell 0.
        const int c0 = col(r.left()), c1 = col(r.right()), r0 = row(r.top()), r1 = row(r.bottom());
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
                f(cells_[static_cast<size_t>(y) * static_cast<size_t>(cols_) + static_cast<size_t>(x)]);
    }

    QPointF origin_;
    int cols_ = 1, rows_ = 1;
    std::vector<std::vector<int>> cells_;
    std::vector<QRectF> rects_;
    std::vector<unsigned> seen_;
    unsigned stamp_ = 0;
};

// The places a label of `size` tries around `box`, best first, before it
// moves further out.
std::vector<QRectF> Corners(const QRectF& box, QSizeF size, bool below)
{
    // The first four places always lie outside the box, above or below as `below` asks, and
    // PlaceLabels moves only those further out. Four corners inside the box follow only when the
    // label fits inside it, then four places beside the box, left and right.
    const double w = size.width(), h = size.height();
    const QRectF above_left(box.left(), box.top() - h, w, h), above_right(box.right() - w, box.top() - h, w, h);
    const QRectF below_left(box.left(), box.bottom(), w, h), below_right(box.right() - w, box.bottom(), w, h);
    std::vector<QRectF> places;
    if (below)
        places = {below_left, below_right, above_left, above_right};
    else
        places = {above_left, above_right, below_left, below_right};
    if (w <= box.width() && h <= box.height()) {
        const QRectF top_left(box.topLeft(), size), top_right(box.right() - w, box.top(), w, h);
        const QRectF bottom_left(box.left(), box.bottom() - h, w, h),
            bottom_right(box.right() - w, box.bottom() - h, w, h);
        if (below)
            places.insert(places.end(), {bottom_left, bottom_right, top_left, top_right});
        else
            places.insert(places.end(), {top_left, top_right, bottom_left, bottom_right});
    }
    const QRectF left_top(box.left() - w, box.top(), w, h), right_top(box.right(), box.top(), w, h);
    const QRectF left_bottom(box.left() - w, box.bottom() - h, w, h),
        right_bottom(box.right(), box.bottom() - h, w, h);
    if (below)
        places.insert(places.end(), {left_bottom, right_bottom, left_top, right_top});
    else
        places.insert(places.end(), {left_top, right_top, left_bottom, right_bottom});
    return places;
}

} // namespace

// Keeps, in legend order, the entries that some box uses. A box with a key of 0 or more matches
// only the entry with that key; a box with a negative key matches an entry with a negative key and
// the same look and RGB colour, with alpha ignored.
std::vector<TLegendEntry> LegendOfBoxes(const std::vector<TLegendEntry>& legend, const std::vector<TOverlayBox>& boxes)
{
    std::vector<TLegendEntry> present;
    for (const TLegendEntry& entry : legend) {
        const bool named = std::any_of(boxes.begin(), boxes.end(), [&](const TOverlayBox& box) {
            if (box.legend_key >= 0) return box.legend_key == entry.key;
            return entry.key < 0 && box.look == entry.look && box.color.rgb() == entry.color.rgb();
        });
        if (named) present.push_back(entry);
    }
    return present;
}

std::vector<QRectF> PlaceLabels(const std::vector<TLabelItem>& items, const QRectF& bounds)
{
    // Items of empty size get no place and their rectangle stays empty. The index holds n boxes
    // and at most n labels.
    const size_t n = items.size();
    std::vector<QRectF> placed(n);
    TRectIndex index(bounds, n * 2);
    // Ids 0 ... n - 1 are the boxes; placed labels follow.
    for (const TLabelItem& item : items)
        index.Add(item.box.normalized());
    std::vector<size_t> order;
    for (size_t i = 0; i < n; ++i)
        if (!items[i].size.isEmpty()) order.push_back(i);
    // Labels always shown go first, then bigger boxes; the stable sort keeps the input order among
    // ties.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (items[a].always != items[b].always) return items[a].always;
        return Area(items[a].box.normalized()) > Area(items[b].box.normalized());
    });

    // Half a unit of slack, so that a place flush with an edge of the bounds still counts as
    // inside.
    const QRectF inside = bounds.adjusted(-0.5, -0.5, 0.5, 0.5);
    for (size_t i : order) {
        const TLabelItem& item = items[i];
        const QRectF box = item.box.normalized();
        const int own = static_cast<int>(i);
        // A label's own box never blocks it, but every other box and every label already placed
        // does.
        const auto in_the_way = [&](const QRectF& place) {
            std::vector<int> hits;
            index.Visit(place, [&](int id) {
                if (id != own) hits.push_back(id);
            });
            return hits;
        };
        const std::vector<QRectF> corners = Corners(box, item.size, item.below);
        QRectF chosen;
        for (const QRectF& place : corners)
            if (inside.contains(place) && in_the_way(place).empty()) {
                chosen = place;
                break;
            }
        // Further out, above or below, past whatever is in the way.
        for (size_t c = 0; c < 4 && chosen.isEmpty(); ++c) {
            QRectF place = corners[c];
            const bool up = place.bottom() <= box.top();
            const double limit = item.size.height() * (kFurthest + 1);
            for (int step = 0; step < 8 && inside.contains(place); ++step) {
                const std::vector<int> hits = in_the_way(place);
                if (hits.empty()) {
                    chosen = place;
                    break;
                }
                double edge = up ? place.bottom() : place.top();
                for (int id : hits)
                    edge = up ? std::min(edge, index.Rect(id).top()) : std::max(edge, index.Rect(id).bottom());
                place.moveTop(up ? edge - place.height() - 1 : edge + 1);
                if ((up ? box.top() - place.top() : place.bottom() - box.bottom()) > limit) break;
            }
        }
        // A label overlap costs 1e6 per unit of area, so any place that hides only boxes beats any
        // place that hides a label; a label not always shown never takes a place that covers
        // another label.
        if (chosen.isEmpty()) {
            // No free place: the one that hides the least.
            double least = std::numeric_limits<double>::infinity();
            for (const QRectF& place : corners) {
                if (!inside.contains(place)) continue;
                double labels = 0, boxes = 0;
                index.Visit(place, [&](int id) {
                    if (id == own) return;
                    const double covered = Area(index.Rect(id).intersected(place));
                    (id < static_cast<int>(n) ? boxes : labels) += covered;
                });
                if (labels > 0 && !item.always) continue;
                const double cost = labels * 1e6 + boxes;
                if (cost < least) {
                    least = cost;
                    chosen = place;
                }
            }
            // A label always shown stays in sight, however small the view.
            if (chosen.isEmpty() && item.always && !corners.empty()) {
                chosen = corners.front();
                // Clamped right before left and bottom before top, so a label wider or taller than
                // the bounds starts at their left or top edge.
                chosen.moveRight(std::min(chosen.right(), bounds.right()));
                chosen.moveLeft(std::max(chosen.left(), bounds.left()));
                chosen.moveBottom(std::min(chosen.bottom(), bounds.bottom()));
                chosen.moveTop(std::max(chosen.top(), bounds.top()));
            }
        }
        // Left unplaced: placed[i] stays empty and nothing is added to the index.
        if (chosen.isEmpty()) continue;
        placed[i] = chosen;
        index.Add(chosen);
    }
    return placed;
}

TBoxOverlay::TBoxOverlay(QWidget* parent) : TLayerControl(parent)
{
    SetTransparent(true);
}

void TBoxOverlay::SetBoxes(std::vector<TOverlayBox> boxes)
{
    // The labels of the last paint belong to the old boxes, so they are dropped until the next
    // paint. Which legend entries apply depends on the boxes (see LegendOfBoxes), hence the
    // signal.
    boxes_ = std::move(boxes);
    placed_.clear();
    Invalidate();
    emit legendChanged();
}

void TBoxOverlay::SetLegend(std::vector<TLegendEntry> legend)
{
    legend_ = std::move(legend);
    emit legendChanged();
}

void TBoxOverlay::SetLabelsVisible(bool on)
{
    StoreAndInvalidate(labels_, on);
}

void TBoxOverlay::SetLegendVisible(bool on)
{
    // Emits only when Store reports a change.
    if (Store(legend_visible_, on)) emit legendChanged();
}

void TBoxOverlay::ApplyZoom(float xScale, float yScale, float xOffset, float yOffset)
{
    x_scale_ = xScale;
    y_scale_ = yScale;
    x_offset_ = xOffset;
    y_offset_ = yOffset;
    Invalidate();
}

// Picture to screen: x * x_scale_ + x_offset_, y * y_scale_ + y_offset_.
QTransform TBoxOverlay::PictureToScreen() const
{
    return QTransform(x_scale_, 0, 0, y_scale_, x_offset_, y_offset_);
}

// Of the boxes whose screen rectangle, grown by 2 pixels, holds the point, the smallest wins, so a
// small box inside a big one can be picked; on equal areas the earlier box wins. -1 when none
// holds it.
int TBoxOverlay::BoxAt(QPoint point) const
{
    const QTransform map = PictureToScreen();
    int best = -1;
    double best_area = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < boxes_.size(); ++i) {
        // A thin box is hard to hit on its edge alone: the whole inside counts.
        const QRectF screen = map.mapRect(boxes_[i].rect.normalized()).adjusted(-2, -2, 2, 2);
        if (!screen.contains(point)) continue;
        const double area = screen.width() * screen.height();
        if (area < best_area) {
            best_area = area;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Labels first, since they are drawn over the boxes; they come from the last paint.
int TBoxOverlay::LabelledBoxAt(QPoint point) const
{
    for (const TPlacedLabel& placed : placed_)
        if (placed.label.contains(point) || placed.mark.contains(point)) return placed.box;
    return BoxAt(point);
}

void TBoxOverlay::PaintWindow(QPainter* painter)
{
    PaintBackground(painter, Qt::black);
    // The placed labels are kept for tooltips.
    placed_ = Paint(*painter, PictureToScreen(), boxes_, labels_, QRectF(rect()));
}

std::vector<TPlacedLabel> TBoxOverlay::LayOutLabels(const QTransform& to_device,
    const std::vector<TOverlayBox>& boxes, bool labels, const QFontMetricsF& metrics, const QRectF& bounds)
{
    // Below kShortLabelScale horizontal zoom a box's short label is used when it has one.
    const bool short_text = std::abs(to_device.m11()) < kShortLabelScale;
    // Each line is the font height rounded up plus 2, and each tag is its text's advance rounded
    // up plus 6.
    const double line = std::ceil(metrics.height()) + 2;
    const auto tag_width = [&](const QString& text) { return std::ceil(metrics.horizontalAdvance(text)) + 6; };
    std::vector<TPlacedLabel> placed(boxes.size());
    std::vector<TLabelItem> items(boxes.size());
    for (size_t k = 0; k < boxes.size(); ++k) {
        const TOverlayBox& box = boxes[k];
        const QRectF r = to_device.mapRect(box.rect.normalized());
        TPlacedLabel& p = placed[k];
        p.box = static_cast<int>(k);
        TLabelItem& item = items[k];
        // The space a label avoids: the outline, or for a selected box its halo, plus room.
        item.box = r.adjusted(-kOutlineRoom, -kOutlineRoom, kOutlineRoom, kOutlineRoom);
        if (box.selected) item.box = r.adjusted(-kHaloRoom, -kHaloRoom, kHaloRoom, kHaloRoom);
        item.below = box.label_below;
        // A selected box or one with a mark is placed even when every place covers something.
        item.always = box.selected || !box.mark.isEmpty();
        // A box out of sight is labelled when it comes back.
        if (!r.intersects(bounds) && !bounds.contains(r.topLeft())) continue;
        // A label on a box much smaller than itself would hide the box: zoom in to read it.
        if (labels && !box.label.isEmpty() && (box.selected || r.height() >= kMinLabelledHeight))
            p.text = short_text && !box.short_label.isEmpty() ? box.short_label : box.label;
        double width = 0, height = 0;
        if (!p.text.isEmpty()) {
            width = tag_width(p.text);
            height += line;
        }
        if (!box.mark.isEmpty()) {
            width = std::max(width, tag_width(box.mark));
            height += line;
        }
        item.size = QSizeF(width, height);
    }
    const std::vector<QRectF> rects = PlaceLabels(items, bounds);
    for (size_t k = 0; k < boxes.size(); ++k) {
        TPlacedLabel& p = placed[k];
        const QRectF& block = rects[k];
        // Not placed: the text is cleared so that Paint draws no label.
        if (block.isEmpty()) {
            p.text.clear();
            continue;
        }
        const QRectF& box = items[k].box;
        // The label next to the box, the mark beyond it; both against the
        // box's edge that the place lines up with.
        const bool label_first = block.center().y() >= box.center().y();
        const bool right = std::abs(block.right() - box.right()) < std::abs(block.left() - box.left());
        const auto tag = [&](double top, const QString& text) {
            const double w = tag_width(text);
            return QRectF(right ? block.right() - w : block.left(), top, w, line);
        };
        const bool both = !p.text.isEmpty() && !boxes[k].mark.isEmpty();
        double y = block.top();
        if (!p.text.isEmpty() && (label_first || !both)) {
            p.label = tag(y, p.text);
            y += line;
        }
        if (!boxes[k].mark.isEmpty()) {
            p.mark = tag(y, boxes[k].mark);
            y += line;
        }
        // The label after the mark when the block is above the box.
        if (!p.text.isEmpty() && p.label.isEmpty()) p.label = tag(y, p.text);
    }
    return placed;
}

void TBoxOverlay::PaintBoxes(QPainter& painter, const QTransform& to_device, const std::vector<TOverlayBox>& boxes,
    bool labels, const QRectF& bounds)
{
    // Empty bounds mean the painter's whole viewport.
    Paint(painter, to_device, boxes, labels, bounds.isEmpty() ? QRectF(painter.viewport()) : bounds);
}

std::vector<TPlacedLabel> TBoxOverlay::Paint(QPainter& painter, const QTransform& to_device,
    const std::vector<TOverlayBox>& boxes, bool labels, const QRectF& bounds)
{
    painter.save();
    // No antialiasing, so that one-pixel outlines stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(LabelFont(painter.font()));
    // Masks under every outline, then the boxes, then every label, so that
    // no box hides a label.
    for (const TOverlayBox& box : boxes)
        if (!box.mask.isNull()) painter.drawImage(to_device.mapRect(box.mask_rect), box.mask);
    for (const TOverlayBox& box : boxes) {
        const QRectF r = to_device.mapRect(box.rect.normalized());
        if (box.selected) {
            painter.setBrush(Qt::NoBrush);
            QPen halo(Qt::black, 5);
            halo.setCosmetic(true);
            halo.setJoinStyle(Qt::MiterJoin);
            painter.setPen(halo);
            painter.drawRect(r.adjusted(-3, -3, 3, 3));
            halo.setColor(Qt::white);
            halo.setWidth(2);
            painter.setPen(halo);
            painter.drawRect(r.adjusted(-3, -3, 3, 3));
        }
        DrawLook(painter, r, box.color, box.look, box.width);
    }
    std::vector<TPlacedLabel> placed =
        LayOutLabels(to_device, boxes, labels, QFontMetricsF(painter.font(), painter.device()), bounds);
    for (const TPlacedLabel& p : placed) {
        const TOverlayBox& box = boxes[static_cast<size_t>(p.box)];
        if (!p.label.isEmpty()) DrawTag(painter, p.label, p.text, box.color);
        if (!p.mark.isEmpty()) DrawTag(painter, p.mark, box.mark, box.mark_color);
    }
    painter.restore();
    return placed;
}

bool TBoxOverlay::event(QEvent* event)
{
    // Tooltips show the whole label and mark; every other event goes to TLayerControl.
    if (event->type() != QEvent::ToolTip) return TLayerControl::event(event);
    // The whole label of the box under the mouse: shortened or hidden ones
    // are read here.
    const auto* help = static_cast<QHelpEvent*>(event);
    const int k = LabelledBoxAt(help->pos());
    QString text;
    if (k >= 0) {
        const TOverlayBox& box = boxes_[static_cast<size_t>(k)];
        text = box.label;
        if (!box.mark.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + box.mark;
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        // With nothing to show the tooltip is hidden and the event ignored, but it is still
        // reported as handled.
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, this);
    }
    return true;
}

void TBoxOverlay::mousePressEvent(QMouseEvent* event)
{
    // Only a left press can become a click; the press position is kept to measure the drag.
    pressed_ = event->button() == Qt::LeftButton;
    dragged_ = false;
    press_ = event->position().toPoint();
    TLayerControl::mousePressEvent(event);
}

void TBoxOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_ && (event->position().toPoint() - press_).manhattanLength() > kClickSlack) dragged_ = true;
    TLayerControl::mouseMoveEvent(event);
}

void TBoxOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && !dragged_ && event->button() == Qt::LeftButton;
    pressed_ = false;
    TLayerControl::mouseReleaseEvent(event);
    // The base class handles the release first; the click is decided from the state read before
    // pressed_ is reset, and uses BoxAt, so a press on a label alone hits no box.
    if (click) emit boxClicked(BoxAt(event->position().toPoint()));
}

void PaintBoxLook(QPainter& painter, const QRectF& rect, const QColor& color, TBoxLook look, int width)
{
    DrawLook(painter, rect, color, look, width);
}
