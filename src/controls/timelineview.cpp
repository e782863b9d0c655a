/*
 * Draws TTimelineData as one row per track under a time axis, inside a scroll area. The horizontal
 * scroll bar counts time indices, not pixels: its value is first_ and its page is count_.
 * SetWindow is the one place the window (first_, count_) is clamped and changed. UpdateScrollBars
 * mirrors the window onto the bars while updating_bars_ is set, so the bar's valueChanged does not
 * feed back. The vertical bar scrolls rows in pixels. Paint visits only visible rows and
 * binary-searches each row's segments and marks, so those must be in time order. Wheel and drag go
 * through SetWindow; a release without a drag emits clicked.
 */
#include "controls/timelineview.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Manhattan distance in pixels within which a press and release still count as a click rather than
// a drag.
constexpr int kClickSlack = 4;
constexpr int kMinCount = 10; // the deepest zoom shows this many indices
const QColor kLifeLine(0xB0, 0xB0, 0xB0);
const QColor kSelectedRow(0xFF, 0xF3, 0xB0);
const QColor kLabels(0xF2, 0xF2, 0xF2);
const QColor kAxisText(0x40, 0x40, 0x40);
const QColor kSwitchMark(0xCC, 0x79, 0xA7);
const QColor kFragmentMark(0x00, 0x9E, 0x73);

// The data hold 0xRRGGBB; the alpha byte is forced to opaque.
QColor Rgb(uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u));
}

} // namespace

// Tries 1, 2 and 5 times the decade at or below min_step and moves up a decade when all are too
// small. For example, 37 gives power 10, then 10 and 20 fail and 50 is returned; 9.99 fails 1, 2
// and 5 and returns 10. Values of 1 or less, and NaN, give 1. The result is capped at 1e9 to fit
// an int.
int NiceStep(double min_step)
{
    if (!(min_step > 1)) return 1;
    double power = std::pow(10.0, std::floor(std::log10(min_step)));
    for (;;) {
        for (double f : {1.0, 2.0, 5.0})
            if (f * power >= min_step) return static_cast<int>(std::min(f * power, 1e9));
        power *= 10;
    }
}

TTimelineView::TTimelineView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("timeline_view"));
    // Move events then arrive with no button held; mouseMoveEvent ignores them unless pressed_.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumSize(160, kAxisHeight + 3 * kRowHeight + 20);
    QFont f = font();
    f.setPixelSize(10);
    setFont(f);
    // The bar's value is the first index of the window. While UpdateScrollBars changes range and
    // value itself, the resulting signals are ignored.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!updating_bars_) SetWindow(value, count_, true);
    });
}

void TTimelineView::SetData(std::shared_ptr<const TTimelineData> rows, std::vector<uint32_t> order)
{
    data_ = std::move(rows);
    order_ = std::move(order);
    // New data clear the selection and show the whole length; count_ stays at least 1 even for
    // missing or empty data.
    selected_ = -1;
    first_ = 0;
    count_ = std::max(data_ ? data_->length : 1, 1);
    verticalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
}

void TTimelineView::SetOrder(std::vector<uint32_t> order)
{
    order_ = std::move(order);
    viewport()->update();
    // Re-applies the selection so its new place in the order is scrolled into view.
    if (selected_ >= 0) SetSelectedRow(selected_, true);
}

int TTimelineView::RowCount() const
{
    if (!data_) return 0;
    // With an order, only the listed rows count, including entries past the data, which Paint
    // skips.
    return static_cast<int>(order_.empty() ? data_->rows.size() : order_.size());
}

uint32_t TTimelineView::RowAt(int place) const
{
    return order_.empty() ? static_cast<uint32_t>(place) : order_[static_cast<size_t>(place)];
}

void TTimelineView::SetWindow(int first, int count, bool by_user)
{
    const int length = data_ ? std::max(data_->length, 1) : 1;
    // count is clamped to [min(10, length), length], then first is clamped so the window fits. For
    // example, length 100 with first 95 and count 20 gives first 80. Length 5 forces count 5.
    count = std::clamp(count, std::min(kMinCount, length), length);
    first = std::clamp(first, 0, length - count);
    // An unchanged window neither repaints nor signals.
    if (first == first_ && count == count_) return;
    first_ = first;
    count_ = count;
    UpdateScrollBars();
    viewport()->update();
    // Only zooms and pans by the user are reported, so a caller's own SetTimeWindow does not echo
    // back.
    if (by_user) emit timeWindowChanged(first_, count_);
}

void TTimelineView::SetTimeWindow(int first, int count)
{
    SetWindow(first, count, false);
}

void TTimelineView::Fit()
{
    SetWindow(0, data_ ? data_->length : 1, true);
}

void TTimelineView::ZoomAbout(double at, double factor)
{
    // Keeps `at` at the same fraction of the window. For example, first 100, count 200, at 150 and
    // factor 0.5 give count 100 and share 0.25, so first = 150 - 25 = 125, and 150 stays a quarter
    // in. SetWindow clamps the result afterwards.
    const double count = std::max(1.0, count_ * factor);
    const double share = count_ > 0 ? (at - first_) / count_ : 0.0;
    SetWindow(static_cast<int>(std::lround(at - share * count)), static_cast<int>(std::lround(count)), true);
}

void TTimelineView::SetCursor(int index)
{
    if (index == cursor_) return;
    cursor_ = index;
    viewport()->update();
}

void TTimelineView::SetSelectedRow(int64_t row, bool show)
{
    selected_ = row;
    if (show && row >= 0 && data_) {
        // Finds the place of the data row with a linear scan; a row missing from the order leaves
        // -1 and nothing scrolls.
        int place = -1;
        if (order_.empty())
            place = static_cast<int>(row);
        else
            for (size_t i = 0; i < order_.size(); ++i)
                if (order_[i] == row) place = static_cast<int>(i);
        if (place >= 0) {
            const int top = verticalScrollBar()->value();
            const int visible = viewport()->height() - kAxisHeight;
            const int y = place * kRowHeight;
            // Scrolls only when the row is not wholly visible, then centres it, never above 0.
            if (y < top || y + kRowHeight > top + visible)
                verticalScrollBar()->setValue(std::max(0, y - visible / 2));
        }
    }
    viewport()->update();
}

double TTimelineView::XOf(double index) const
{
    // The plot excludes the labels column and is at least 1 px wide. For example, width 564,
    // labels 64 and count 250 give 2 px per index, so first_ + 10 sits at x 84.
    const double plot = std::max(viewport()->width() - labels_width_, 1);
    return labels_width_ + (index - first_) * plot / std::max(count_, 1);
}

int TTimelineView::TimeAt(int x) const
{
    const double plot = std::max(viewport()->width() - labels_width_, 1);
    // Inverse of XOf, floored: x 84 gives first_ + 10 in the same example. Positions in the labels
    // column or past the right edge clamp into the window.
    const int index = first_ + static_cast<int>(std::floor((x - labels_width_) * count_ / plot));
    return std::clamp(index, first_, first_ + count_ - 1);
}

int TTimelineView::PlaceAt(int y) const
{
    if (y < kAxisHeight) return -1;
    // Adds the vertical scroll offset before dividing by row height; places past the last row give
    // -1.
    const int place = (y - kAxisHeight + verticalScrollBar()->value()) / kRowHeight;
    return place < RowCount() ? place : -1;
}

void TTimelineView::UpdateScrollBars()
{
    updating_bars_ = true;
    const int length = data_ ? std::max(data_->length, 1) : 1;
    QScrollBar* h = horizontalScrollBar();
    // The maximum value is the last first index at which the window still fits; a page step of
    // count_ sizes the handle to the visible share.
    h->setRange(0, length - count_);
    h->setPageStep(count_);
    h->setSingleStep(std::max(1, count_ / 20));
    h->setValue(first_);
    QScrollBar* v = verticalScrollBar();
    const int visible = std::max(viewport()->height() - kAxisHeight, 0);
    // Pixels of rows beyond what fits under the axis; the range is 0 when every row fits.
    v->setRange(0, std::max(0, RowCount() * kRowHeight - visible));
    v->setPageStep(std::max(visible, kRowHeight));
    v->setSingleStep(kRowHeight);
    updating_bars_ = false;
}

void TTimelineView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport height changes the vertical range.
    UpdateScrollBars();
}

void TTimelineView::scrollContentsBy(int, int)
{
    // No pixels are moved: Paint reads the vertical offset itself, and horizontal changes arrive
    // through SetWindow.
    viewport()->update();
}

void TTimelineView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    Paint(painter, viewport()->size(), verticalScrollBar()->value());
}

void TTimelineView::Render(QPainter& painter, QSize size) const
{
    Paint(painter, size, verticalScrollBar()->value());
}

void TTimelineView::Paint(QPainter& painter, QSize size, int top) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font());
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const int width = size.width();
    if (data_) {
        // Rows scrolled partly under the axis are clipped below it.
        painter.setClipRect(QRect(0, kAxisHeight, width, size.height() - kAxisHeight));
        const int rows = RowCount();
        // Starts at the row at or above `top`; its y may lie above the axis. For example, top 20
        // gives place 1 and y = 18 + 14 - 20 = 12, the clipped part of that row.
        int place = top / kRowHeight;
        for (int y = kAxisHeight + place * kRowHeight - top; place < rows && y < size.height();
             ++place, y += kRowHeight) {
            const uint32_t row = RowAt(place);
            // An order entry beyond the data keeps its place but draws nothing.
            if (row >= data_->rows.size()) continue;
            if (static_cast<int64_t>(row) == selected_)
                painter.fillRect(QRect(0, y, width, kRowHeight), kSelectedRow);
            painter.fillRect(QRect(0, y, labels_width_ - 2, kRowHeight),
                static_cast<int64_t>(row) == selected_ ? kSelectedRow : kLabels);
            painter.setPen(Qt::black);
            const QString text = row_text_ ? row_text_(row) : QString::number(data_->rows[row].id);
            painter.drawText(
                QRect(3, y, labels_width_ - 6, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
            painter.save();
            // Segments before first_ map left of labels_width_, so this clip keeps them off the
            // labels column.
            painter.setClipRect(
                QRect(labels_width_, kAxisHeight, width - labels_width_, size.height() - kAxisHeight));
            PaintRow(painter, data_->rows[row], y, width);
            painter.restore();
        }
        painter.setClipping(false);
    }
    PaintAxis(painter, width);
    // The cursor line is a 1 px line at the centre of its index column, across axis and rows,
    // drawn only when in the window.
    if (cursor_ >= first_ && cursor_ < first_ + count_) {
        const int x = static_cast<int>(std::floor(XOf(cursor_ + 0.5)));
        painter.fillRect(QRect(x, 0, 1, size.height()), Qt::black);
    }
    painter.restore();
}

void TTimelineView::PaintAxis(QPainter& painter, int width) const
{
    painter.fillRect(QRect(0, 0, width, kAxisHeight), kLabels);
    painter.setPen(kAxisText);
    painter.drawLine(labels_width_, kAxisHeight - 1, width, kAxisHeight - 1);
    const int plot = std::max(width - labels_width_, 1);
    const QFontMetrics metrics = painter.fontMetrics();
    const auto value = [this](int index) {
        return time_number_ ? time_number_(index) : static_cast<int64_t>(index);
    };
    const int end = first_ + count_;
    // Label width in indices: the widest expected number plus 16 px, scaled by indices per pixel.
    // For example, a 30 px label, count 1000 and plot 500 give 92 indices, so step 100.
    const double min_step =
        (metrics.horizontalAdvance(QString::number(value(end - 1))) + 16.0) * count_ / plot;
    const int step = NiceStep(min_step);
    double last_right = -1e9;
    for (int index = first_; index < end; ++index) {
        const int64_t n = value(index);
        // Labels fall on indices whose mapped number is a multiple of the step, so they follow
        // time_number_, not raw indices.
        if (n % step != 0) continue;
        const QString text = QString::number(n);
        const double x = XOf(index + 0.5);
        const double w = metrics.horizontalAdvance(text);
        // Skips a label that would come within 6 px of the previous one.
        if (x - w / 2 < last_right + 6) continue;
        last_right = x + w / 2;
        painter.drawLine(QPointF(x, kAxisHeight - 5), QPointF(x, kAxisHeight - 1));
        // Whole at the ends of the axis, never cut by the view's edge.
        const double left = std::clamp(x - w / 2, static_cast<double>(labels_width_), width - w - 2);
        painter.drawText(QRectF(left, 0, w + 1, kAxisHeight - 4), Qt::AlignCenter, text);
    }
}

void TTimelineView::PaintRow(QPainter& painter, const TTimelineRow& row, int y, int width) const
{
    const int end = first_ + count_;
    const auto x_of = [this](int index) { return static_cast<int>(std::floor(XOf(index))); };
    // The life of the track, under its segments.
    if (row.last >= first_ && row.first < end && row.first <= row.last) {
        // x1 is the column after the last index, so a one-index life spans that index's width.
        const int x0 = x_of(std::max(row.first, first_)), x1 = x_of(std::min(row.last, end - 1) + 1);
        painter.fillRect(QRect(x0, y + kRowHeight / 2, std::max(x1 - x0, 1), 1), kLifeLine);
    }
    const TTimelineSegment* segments = data_->segments.data();
    // First segment ending at or after first_; this relies on the row's segments being in time
    // order.
    const TTimelineSegment* first = std::lower_bound(segments + row.segment_begin, segments + row.segment_end,
        first_, [](const TTimelineSegment& s, int at) { return s.last < at; });
    int covered = -1; // the last column painted: tiny segments share pixels
    for (const TTimelineSegment* s = first; s != segments + row.segment_end && s->first < end; ++s) {
        const int x0 = x_of(std::max(s->first, first_));
        const int x1 = std::max(x_of(std::min(s->last, end - 1) + 1), x0 + 1);
        // Zoomed out, many indices share one column. A 1 px segment inside an already painted
        // column is skipped unless it is a Bar, so Bars are always painted.
        if (x1 - 1 <= covered && x1 - x0 == 1 && s->look != TTimelineLook::Bar) continue;
        covered = x1 - 1;
        const QColor color = Rgb(s->rgb);
        switch (s->look) {
        case TTimelineLook::Bar:
            painter.fillRect(QRect(x0, y + 2, x1 - x0, kRowHeight - 4), color);
            break;
        case TTimelineLook::Thin:
            painter.fillRect(QRect(x0, y + kRowHeight / 2 - 2, x1 - x0, 4), color);
            break;
        case TTimelineLook::Hatched:
            painter.fillRect(QRect(x0, y + 3, x1 - x0, kRowHeight - 6), QBrush(color, Qt::BDiagPattern));
            break;
        }
    }
    const TTimelineMark* marks = data_->marks.data();
    const TTimelineMark* mark = std::lower_bound(marks + row.mark_begin, marks + row.mark_end, first_,
        [](const TTimelineMark& m, int at) { return m.at < at; });
    for (; mark != marks + row.mark_end && mark->at < end; ++mark) {
        const int x = static_cast<int>(std::floor(XOf(mark->at)));
        if (mark->kind == TTimelineMarkKind::Switch) {
            // Switch: a 3 px line the row's height with a 7 px cap at the top; Fragment: a 5 px
            // tick at the bottom.
            painter.fillRect(QRect(x - 1, y, 3, kRowHeight), kSwitchMark);
            painter.fillRect(QRect(x - 3, y, 7, 2), kSwitchMark);
        } else {
            painter.fillRect(QRect(x - 1, y + kRowHeight - 5, 3, 5), kFragmentMark);
        }
    }
    static_cast<void>(width);
}

void TTimelineView::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    const int x = static_cast<int>(event->position().x());
    if (event->modifiers() & Qt::ControlModifier) {
        // 120 units per notch: one notch up multiplies count by 0.8 (zoom in), one down by 1.25.
        // The index under the mouse stays put.
        if (angle.y() != 0) ZoomAbout(TimeAt(x), std::pow(0.8, angle.y() / 120.0));
        event->accept();
        return;
    }
    if ((event->modifiers() & Qt::ShiftModifier) || angle.x() != 0) {
        const int delta = angle.x() != 0 ? angle.x() : angle.y();
        // Pans a tenth of the window per notch, at least 1 index; for example, count 500 moves 50
        // indices.
        SetWindow(
            first_ - static_cast<int>(std::lround(delta / 120.0 * std::max(1, count_ / 10))), count_, true);
        event->accept();
        return;
    }
    // A plain wheel scrolls rows through the base class.
    QAbstractScrollArea::wheelEvent(event);
}

void TTimelineView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    dragged_ = false;
    press_ = event->position().toPoint();
    // Drag offsets are applied to the window and scroll position at press time, not accumulated
    // between moves.
    press_first_ = first_;
    press_scroll_ = verticalScrollBar()->value();
}

void TTimelineView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_) return;
    const QPoint delta = event->position().toPoint() - press_;
    if (!dragged_ && delta.manhattanLength() <= kClickSlack) return;
    dragged_ = true;
    const double plot = std::max(viewport()->width() - labels_width_, 1);
    // Content follows the pointer: dragging right by the plot's width moves the window back by
    // count indices.
    SetWindow(press_first_ - static_cast<int>(std::lround(delta.x() * count_ / plot)), count_, true);
    verticalScrollBar()->setValue(press_scroll_ - delta.y());
}

void TTimelineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    // A drag ends without a click.
    if (dragged_) return;
    const QPoint at = event->position().toPoint();
    const int place = PlaceAt(at.y());
    if (place < 0 || !data_) return;
    // Index -1 means the click was in the labels column.
    emit clicked(RowAt(place), at.x() < labels_width_ ? -1 : TimeAt(at.x()));
}

bool TTimelineView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int place = PlaceAt(help->pos().y());
        // Empty text or no callback hides any tip; the event counts as handled either way.
        if (place >= 0 && tip_text_) {
            const QString text =
                tip_text_(RowAt(place), help->pos().x() < labels_width_ ? -1 : TimeAt(help->pos().x()));
            if (!text.isEmpty()) {
                QToolTip::showText(help->globalPos(), text, viewport());
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
