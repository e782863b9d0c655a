/*
 * Drawing helpers for per-index curves, plus the widget that shows them. The free functions turn a
 * window of time indices into pixels: ClampWindow and ZoomWindow keep the window inside the
 * sequence, and NiceMaximum picks the top of the value scale. PaintCurves, PaintValueAxis and
 * PaintTimeAxis then draw from that window and that top. TCurvePlot keeps the series, length,
 * window, cursor and message, and draws them all through Paint, which both paintEvent and Render
 * use. Wheel and drag input goes through SetWindowByUser, which emits windowChanged only when the
 * clamped window really moves; left presses and drags over the curves emit indexPicked.
 */
#include "controls/curveplot.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "controls/timelineview.h"

namespace {

const QColor kGrid(0xE4, 0xE4, 0xE4);
const QColor kAxisText(0x55, 0x55, 0x55);
const QColor kLabelPatch(255, 255, 255, 200);

QString Number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

// Length is raised to 1 so an empty sequence still gets the window {0, 1}. Count is clamped first,
// to at least min(min_count, length) and at most length, then first is clamped so the window ends
// by length; e.g. length 100 and {95, 20} give {80, 20}.
TCurveWindow ClampWindow(TCurveWindow window, int length, int min_count)
{
    length = std::max(length, 1);
    window.count = std::clamp(window.count, std::min(min_count, length), length);
    window.first = std::clamp(window.first, 0, length - window.count);
    return window;
}

// Keeps `at` at the same fraction of the window. For example, {0, 100}, at 50 and factor 0.8 give
// count 80 and share 0.5, so the window becomes {10, 80}.
TCurveWindow ZoomWindow(TCurveWindow window, int length, double at, double factor, int min_count)
{
    const double count = std::max(1.0, window.count * factor);
    const double share = window.count > 0 ? (at - window.first) / window.count : 0.0;
    return ClampWindow(
        {static_cast<int>(std::lround(at - share * count)), static_cast<int>(std::lround(count))}, length,
        min_count);
}

double TimeToX(const QRect& plot, TCurveWindow window, double index)
{
    // Dividing by max(count, 1) keeps a zero count from dividing by zero.
    return plot.left() + (index - window.first) * plot.width() / std::max(window.count, 1);
}

double NiceMaximum(const std::vector<TCurveSeries>& series, TCurveWindow window)
{
    // Starting from 0 means negative values never raise the bound, and a negative window start is
    // read as 0.
    float top = 0;
    for (const TCurveSeries& s : series) {
        if (!s.visible || !s.values) continue;
        const auto begin = static_cast<size_t>(std::max(window.first, 0));
        const size_t end = std::min(s.values->size(), begin + static_cast<size_t>(std::max(window.count, 0)));
        for (size_t i = begin; i < end; ++i)
            top = std::max(top, (*s.values)[i]);
    }
    if (top <= 1) return 1;
    // The bound steps through 1, 2, 4, 6 and 8 times the power of ten: a top of 37 gives power 10
    // and bound 40, and a top at or under 1 gives 1.
    const double power = std::pow(10.0, std::floor(std::log10(static_cast<double>(top))));
    for (double f : {1.0, 2.0, 4.0, 6.0, 8.0, 10.0})
        if (f * power >= top) return f * power;
    return 10 * power;
}

void PaintCurves(QPainter& painter, const QRect& plot, const std::vector<TCurveSeries>& series,
    TCurveWindow window, double max)
{
    // `!(max > 0)` also rejects a NaN maximum.
    if (plot.width() <= 0 || plot.height() <= 1 || window.count <= 0 || !(max > 0)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(plot);
    const int64_t columns = plot.width();
    const double bottom = plot.bottom();
    // Scaling by height - 1 puts max exactly on the top row and 0 on the bottom row.
    const double scale = (plot.height() - 1) / max;
    // Values are clamped to [0, max] and rounded to the nearest whole row.
    const auto y_of = [&](float v) {
        return std::floor(bottom - std::clamp(static_cast<double>(v), 0.0, max) * scale + 0.5);
    };
    for (const TCurveSeries& s : series) {
        if (!s.visible || !s.values || s.values->empty()) continue;
        const auto n = static_cast<int64_t>(s.values->size());
        QPolygonF line;
        line.reserve(static_cast<int>(columns * 3));
        for (int64_t col = 0; col < columns; ++col) {
            // Column col covers indices lo through hi. With count 1000 over 100 columns, column 0
            // covers 0..9; with count 10, ten neighbouring columns share one index, so each index
            // draws as a flat step.
            const int64_t lo = window.first + col * window.count / columns;
            int64_t hi = window.first + ((col + 1) * window.count + columns - 1) / columns - 1;
            // hi is kept at or above lo and on the series' last index at most. The loop stops once
            // lo passes the end of a shorter series.
            hi = std::clamp(hi, lo, n - 1);
            if (lo >= n) break;
            float vmin = (*s.values)[static_cast<size_t>(lo)], vmax = vmin;
            for (int64_t i = lo + 1; i <= hi; ++i) {
                vmin = std::min(vmin, (*s.values)[static_cast<size_t>(i)]);
                vmax = std::max(vmax, (*s.values)[static_cast<size_t>(i)]);
            }
            const double x = plot.left() + static_cast<double>(col) + 0.5;
            const double last = y_of((*s.values)[static_cast<size_t>(hi)]);
            // Three points per column: its greatest value, its least, then its last value, so the
            // stroke to the next column starts from where the data ended.
            line << QPointF(x, y_of(vmax)) << QPointF(x, y_of(vmin)) << QPointF(x, last);
        }
        QPen pen(s.color, 1);
        // A cosmetic pen stays one pixel wide whatever transform the painter has.
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawPolyline(line);
    }
    painter.restore();
}

void PaintValueAxis(QPainter& painter, const QRect& plot, double max, bool labels_only)
{
    if (!(max > 0) || plot.height() < 8) return;
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    const double scale = (plot.height() - 1) / max;
    // There is a grid line at half the maximum and one at the maximum.
    for (double value : {max / 2, max}) {
        const double y = std::floor(plot.bottom() - value * scale + 0.5);
        if (!labels_only) painter.fillRect(QRectF(plot.left(), y, plot.width(), 1), kGrid);
        // Only whole values get a label, so with max 1 the line at 0.5 is drawn without one.
        if (value != std::floor(value)) continue;
        painter.setPen(kAxisText);
        // At the right end, clear of the time axis' labels on the left.
        const QString label = Number(value);
        const double w = painter.fontMetrics().horizontalAdvance(label);
        // The label at max hangs below its line, inside the plot; the half label sits above its
        // own line.
        const QRectF box(plot.right() - 2 - w, y + (value == max ? 0 : -11), w, 11);
        if (labels_only) painter.fillRect(box.adjusted(-1, 0, 1, 0), kLabelPatch);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, label);
    }
    painter.restore();
}

void PaintTimeAxis(QPainter& painter, const QRect& plot, TCurveWindow window, const TTimeNumber& number,
    bool inside, bool labels_only)
{
    if (plot.width() <= 0 || window.count <= 0) return;
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    // With no number function, each index labels itself.
    const auto value = [&](int index) { return number ? number(index) : static_cast<int64_t>(index); };
    const int end = window.first + window.count;
    // The widest label (the last index's number) plus an 18-pixel gap, expressed in indices;
    // NiceStep turns it into the step between labelled numbers.
    const double min_step =
        (metrics.horizontalAdvance(QString::number(value(end - 1))) + 18.0) * window.count / plot.width();
    const int step = NiceStep(min_step);
    // Inside the plot the labels go along its top, clear of the counts near 0.
    const double tick_top = inside ? plot.top() : plot.bottom() + 1;
    const double text_top = inside ? plot.top() + 2 : plot.bottom() + 3;
    painter.setPen(kAxisText);
    if (!inside && !labels_only)
        painter.drawLine(plot.left(), plot.bottom() + 1, plot.right(), plot.bottom() + 1);
    double last_right = -1e9;
    // Inside, the value axis' top label holds the right end.
    const double right_end =
        inside ? plot.right() - metrics.horizontalAdvance(QStringLiteral("000")) - 6 : plot.right();
    for (int index = window.first; index < end; ++index) {
        const int64_t n = value(index);
        // Only indices whose numbers are multiples of the step get a tick.
        if (n % step != 0) continue;
        const double x = std::floor(TimeToX(plot, window, static_cast<double>(index)));
        const QString label = QString::number(n);
        // Frames that skip numbers may bring two round ones close.
        if (x - metrics.horizontalAdvance(label) / 2.0 < last_right + 6) continue;
        if (inside && x + metrics.horizontalAdvance(label) / 2.0 > right_end) break;
        last_right = x + metrics.horizontalAdvance(label) / 2.0;
        if (!labels_only) painter.drawLine(QPointF(x, tick_top), QPointF(x, tick_top + 3));
        const double w = metrics.horizontalAdvance(label);
        double left = x - w / 2;
        // The label is shifted to stay between the plot's left and right edges.
        left = std::clamp(left, static_cast<double>(plot.left()), plot.right() - w);
        if (labels_only) painter.fillRect(QRectF(left - 1, text_top, w + 3, 11), kLabelPatch);
        painter.drawText(QRectF(left, text_top, w + 1, 11), Qt::AlignCenter, label);
    }
    painter.restore();
}

TCurvePlot::TCurvePlot(QWidget* parent) : QWidget(parent)
{
    // Tracking delivers moves with no button held; mouseMoveEvent still checks the button before
    // scrubbing.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    // At least 24 pixels of curves above the axis strip.
    setMinimumSize(120, 24 + kAxisHeight);
}

void TCurvePlot::SetSeries(std::vector<TCurveSeries> series)
{
    series_ = std::move(series);
    update();
}

void TCurvePlot::SetSeriesVisible(int series, bool on)
{
    if (series < 0 || static_cast<size_t>(series) >= series_.size()) return;
    series_[static_cast<size_t>(series)].visible = on;
    update();
}

void TCurvePlot::SetLength(int length)
{
    length_ = std::max(length, 0);
    // A new length shows the whole sequence; the window is {0, 1} when the length is 0.
    window_ = ClampWindow({0, length_}, length_);
    update();
}

void TCurvePlot::SetWindow(TCurveWindow window)
{
    window = ClampWindow(window, length_);
    // An unchanged window causes no repaint. SetWindow never emits, so only user actions here
    // raise windowChanged.
    if (window.first == window_.first && window.count == window_.count) return;
    window_ = window;
    update();
}

void TCurvePlot::SetWindowByUser(int first, int count)
{
    const TCurveWindow before = window_;
    SetWindow({first, count});
    // The comparison is made after clamping, so a pan against either end emits nothing.
    if (window_.first != before.first || window_.count != before.count)
        emit windowChanged(window_.first, window_.count);
}

void TCurvePlot::SetCursor(int index)
{
    if (index == cursor_) return;
    cursor_ = index;
    update();
}

void TCurvePlot::SetMessage(const QString& message)
{
    if (message == message_) return;
    message_ = message;
    update();
}

void TCurvePlot::SetTimeNumber(TTimeNumber number)
{
    time_number_ = std::move(number);
    update();
}

QRect TCurvePlot::PlotRect() const
{
    // The plot is at least one pixel high; the bottom kAxisHeight pixels hold the time axis.
    return QRect(0, 0, width(), std::max(height() - kAxisHeight, 1));
}

int TCurvePlot::IndexAt(int x) const
{
    const QRect plot = PlotRect();
    // The 64-bit product avoids overflow. With window {100, 200} and a width of 400, x = 200 gives
    // index 200.
    const int64_t index =
        window_.first + static_cast<int64_t>(x - plot.left()) * window_.count / std::max(plot.width(), 1);
    // The result is clamped to the sequence, and is 0 when it is empty.
    return static_cast<int>(std::clamp<int64_t>(index, 0, std::max(length_ - 1, 0)));
}

double TCurvePlot::Maximum() const
{
    return NiceMaximum(series_, window_);
}

void TCurvePlot::Paint(QPainter& painter, QRect plot) const
{
    // The grid is drawn before the curves so the curves cover it; the cursor and the message come
    // last, on top.
    painter.fillRect(plot, Qt::white);
    const double max = Maximum();
    PaintValueAxis(painter, plot, max);
    PaintCurves(painter, plot, series_, window_, max);
    PaintTimeAxis(painter, plot, window_, time_number_, false);
    // The cursor is drawn only while inside the window, as a line at its index's left edge.
    if (cursor_ >= window_.first && cursor_ < window_.first + window_.count) {
        const double x = std::floor(TimeToX(plot, window_, cursor_));
        painter.fillRect(QRectF(x, plot.top(), 1, plot.height()), Qt::black);
    }
    if (!message_.isEmpty()) {
        painter.setPen(QColor(0x50, 0x50, 0x50));
        painter.drawText(plot.adjusted(6, 2, -6, -2), Qt::AlignCenter | Qt::TextWordWrap, message_);
    }
}

void TCurvePlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    Paint(painter, PlotRect());
}

void TCurvePlot::Render(QPainter& painter, QSize size) const
{
    // This uses the same split as PlotRect but for the given size, without the widget's background
    // fill.
    Paint(painter, QRect(0, 0, size.width(), std::max(size.height() - kAxisHeight, 1)));
}

void TCurvePlot::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    const int x = static_cast<int>(event->position().x());
    // A horizontal wheel, or Shift with a vertical one, pans a tenth of the window per 120-unit
    // notch. With count 200, a delta of +120 moves first back by 20.
    if ((event->modifiers() & Qt::ShiftModifier) || angle.x() != 0) {
        const int delta = angle.x() != 0 ? angle.x() : angle.y();
        SetWindowByUser(
            window_.first - static_cast<int>(std::lround(delta / 120.0 * std::max(1, window_.count / 10))),
            window_.count);
    } else if (angle.y() != 0) {
        const TCurveWindow zoomed =
            ZoomWindow(window_, length_, IndexAt(x), std::pow(0.8, angle.y() / 120.0));
        SetWindowByUser(zoomed.first, zoomed.count);
    }
    event->accept();
}

void TCurvePlot::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The middle button, or the left one on the axis, drags the window.
    if (event->button() == Qt::MiddleButton ||
        (event->button() == Qt::LeftButton && at.y() > PlotRect().bottom())) {
        panning_ = true;
        pan_from_ = at;
        pan_first_ = window_.first;
        return;
    }
    // Scrubbing needs data to pick from.
    if (event->button() == Qt::LeftButton && length_ > 0) {
        scrubbing_ = true;
        emit indexPicked(IndexAt(at.x()));
    }
}

void TCurvePlot::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (panning_) {
        const int dx = at.x() - pan_from_.x();
        // The offset is measured from the press and applied to pan_first_, so repeated moves do
        // not accumulate rounding. Dragging right shows earlier indices.
        SetWindowByUser(pan_first_ -
                static_cast<int>(
                    std::lround(static_cast<double>(dx) * window_.count / std::max(PlotRect().width(), 1))),
            window_.count);
    } else if (scrubbing_ && (event->buttons() & Qt::LeftButton)) {
        emit indexPicked(IndexAt(at.x()));
    }
}

void TCurvePlot::mouseReleaseEvent(QMouseEvent*)
{
    // A release of any button ends both panning and scrubbing.
    scrubbing_ = false;
    panning_ = false;
}

bool TCurvePlot::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // A tip is shown only over the curves, not over the axis strip. Otherwise any tip is
        // hidden and the event is ignored, yet it is still reported as handled.
        if (tip_text_ && length_ > 0 && help->pos().y() <= PlotRect().bottom()) {
            QToolTip::showText(help->globalPos(), tip_text_(IndexAt(help->pos().x())), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}
