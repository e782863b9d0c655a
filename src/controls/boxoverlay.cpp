#include "controls/boxoverlay.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <limits>

namespace {

// Beyond this a press has become a drag of the picture.
constexpr int kClickSlack = 4;
// Boxes lower than this on screen carry no label.
constexpr double kMinLabelledHeight = 18;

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
    const double luminance =
        0.299 * background.redF() + 0.587 * background.greenF() + 0.114 * background.blueF();
    return luminance > 0.55 ? Qt::black : Qt::white;
}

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

// A text on a filled background whose top-left corner is `at`, moved inside
// `bounds` where it would leave them.
void DrawTag(
    QPainter& painter, QPointF at, const QString& text, const QColor& background, const QRectF& bounds)
{
    const QFontMetrics metrics = painter.fontMetrics();
    QRectF tag(at, QSizeF(metrics.horizontalAdvance(text) + 6, metrics.height() + 2));
    if (tag.right() > bounds.right()) tag.moveRight(bounds.right());
    if (tag.left() < bounds.left()) tag.moveLeft(bounds.left());
    if (tag.top() < bounds.top()) tag.moveTop(bounds.top());
    if (tag.bottom() > bounds.bottom()) tag.moveBottom(bounds.bottom());
    painter.fillRect(tag, background);
    painter.setPen(TextOn(background));
    painter.drawText(tag, Qt::AlignCenter, text);
}

} // namespace

TBoxOverlay::TBoxOverlay(QWidget* parent) : TLayerControl(parent)
{
    SetTransparent(true);
}

void TBoxOverlay::SetBoxes(std::vector<TOverlayBox> boxes)
{
    boxes_ = std::move(boxes);
    Invalidate();
}

void TBoxOverlay::SetLegend(std::vector<TLegendEntry> legend)
{
    legend_ = std::move(legend);
    Invalidate();
}

void TBoxOverlay::SetLabelsVisible(bool on)
{
    StoreAndInvalidate(labels_, on);
}

void TBoxOverlay::SetLegendVisible(bool on)
{
    StoreAndInvalidate(legend_visible_, on);
}

void TBoxOverlay::ApplyZoom(float xScale, float yScale, float xOffset, float yOffset)
{
    x_scale_ = xScale;
    y_scale_ = yScale;
    x_offset_ = xOffset;
    y_offset_ = yOffset;
    Invalidate();
}

QTransform TBoxOverlay::PictureToScreen() const
{
    return QTransform(x_scale_, 0, 0, y_scale_, x_offset_, y_offset_);
}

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

void TBoxOverlay::PaintWindow(QPainter* painter)
{
    PaintBackground(painter, Qt::black);
    PaintBoxes(*painter, PictureToScreen(), boxes_, labels_);
    // In a view too small to hold it beside the boxes the legend waits for
    // a larger one (the pictures saved have it).
    if (legend_visible_ && height() >= 200 && width() >= 240)
        PaintLegend(*painter, QRectF(rect()), legend_, PictureToScreen(), boxes_);
}

void TBoxOverlay::PaintBoxes(
    QPainter& painter, const QTransform& to_device, const std::vector<TOverlayBox>& boxes, bool labels)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QRectF bounds = painter.viewport();
    // Boxes first, then every label, so that no box hides a label.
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
    const int line = painter.fontMetrics().height() + 2;
    for (const TOverlayBox& box : boxes) {
        const QRectF r = to_device.mapRect(box.rect.normalized());
        // Outward from the box: the label next to it, then the mark.
        const double step = box.label_below ? line : -line;
        double y = box.label_below ? r.bottom() + 1 : r.top() - line;
        // A label on a box smaller than itself would hide the box: zoom in to read it.
        if (labels && !box.label.isEmpty() && r.height() >= kMinLabelledHeight) {
            DrawTag(painter, QPointF(r.left(), y), box.label, box.color, bounds);
            y += step;
        }
        if (!box.mark.isEmpty()) DrawTag(painter, QPointF(r.left(), y), box.mark, box.mark_color, bounds);
    }
    painter.restore();
}

void TBoxOverlay::PaintLegend(QPainter& painter, const QRectF& area, const std::vector<TLegendEntry>& legend,
    const QTransform& to_device, const std::vector<TOverlayBox>& boxes)
{
    if (legend.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Small in a small view, so that it leaves room for the boxes.
    QFont font = painter.font();
    font.setPixelSize(std::clamp(static_cast<int>(area.height() / 36), 8, 14));
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    const int kSwatch = metrics.height() * 2, kGap = 5, kPad = 4;
    const int line = metrics.height() + 2;
    int text_width = 0;
    for (const TLegendEntry& entry : legend)
        text_width = std::max(text_width, metrics.horizontalAdvance(entry.text));
    const QSizeF size(
        kPad * 2 + kSwatch + kGap + text_width, kPad * 2 + line * static_cast<int>(legend.size()));
    const QRectF inner = area.adjusted(4, 4, -4, -4);
    const QRectF corners[] = {QRectF(inner.topLeft(), size),
        QRectF(QPointF(inner.right() - size.width(), inner.top()), size),
        QRectF(QPointF(inner.left(), inner.bottom() - size.height()), size),
        QRectF(QPointF(inner.right() - size.width(), inner.bottom() - size.height()), size)};
    QRectF box = corners[0];
    double least = std::numeric_limits<double>::infinity();
    for (const QRectF& corner : corners) {
        double hidden = 0;
        for (const TOverlayBox& b : boxes) {
            const QRectF overlap = corner.intersected(to_device.mapRect(b.rect.normalized()));
            hidden += overlap.width() * overlap.height();
        }
        if (hidden < least) {
            least = hidden;
            box = corner;
        }
    }
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.setBrush(QColor(255, 255, 255, 225));
    painter.drawRect(box);
    double y = box.top() + kPad;
    for (const TLegendEntry& entry : legend) {
        const QRectF swatch(box.left() + kPad, y + 2, kSwatch, line - 6);
        // A white look is drawn on grey, or it would not show on the legend.
        if (entry.color.lightnessF() > 0.9)
            painter.fillRect(swatch.adjusted(-2, -2, 2, 2), QColor(0x70, 0x70, 0x70));
        DrawLook(painter, swatch, entry.color, entry.look, entry.width);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(swatch.right() + kGap, y, text_width + 2, line),
            Qt::AlignVCenter | Qt::AlignLeft, entry.text);
        y += line;
    }
    painter.restore();
}

void TBoxOverlay::mousePressEvent(QMouseEvent* event)
{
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
    if (click) emit boxClicked(BoxAt(event->position().toPoint()));
}
