/*
 * Draws the per-frame error counts of one evaluation as seven stacked, transparent vector plots
 * over a shared background, with a cursor layer on top and a clickable coloured label beside each
 * curve. Reset sizes every curve and the occlusion flags to the sequence length. SetValues, Fill
 * and Update then write counts by frame index, and Update also moves the cursor. The visible
 * window is held in first_ and count_, where 0 means the whole sequence. ApplyWindow hands this
 * window to every curve and to the background, which draws the axes and shades occluded frames.
 * The cursor layer's event filter turns the mouse wheel into panning and zooming, and a hover into
 * a per-frame tooltip.
 */
#include "app/error_graphs.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "controls/curveplot.h"
#include "controls/graphicslistcontrol.h"
#include "controls/overlay.h"
#include "controls/vectorcontrol.h"
#include "imaging/pixcore.h"

namespace {

// The designed box is 801 x 126 with the curves at (8, 16), 673 x 104, and
// the labels 18 pixels right of them; the curves take what the box gains.
constexpr int kLeft = 8, kTop = 16, kWidth = 673, kHeight = 104;
constexpr int kBoxWidth = 801, kBoxHeight = 126;
constexpr int kLabelGap = 18;
// 801 - 8 - 673 = 120 pixels to the right of the curves, holding the labels.
constexpr int kRight = kBoxWidth - kLeft - kWidth; // the label column and its gap
// 126 - 16 - 104 = 6 pixels below the curves.
constexpr int kBottom = kBoxHeight - kTop - kHeight;
constexpr int kMinWidth = 200, kMinHeight = 60;

struct CurveLook {
    const char* vector_name;
    const char* label_name;
    const char* caption;
    int label_y;
    QColor color;
};

// In TErrorGraphs::TCurve order.
const CurveLook kLooks[] = {
    {"graphFP_vc", "graphFP_lb", "  FP error  ", 12, QColor(0x80, 0x00, 0x00)},
    {"graphFN_vc", "graphFN_lb", "  FN error  ", 27, QColor(0x00, 0x80, 0x00)},
    {"graphMO_vc", "graphMO_lb", "  MO error  ", 42, QColor(0x80, 0x00, 0x80)},
    {"graphMT_vc", "graphMT_lb", "  MT error  ", 57, QColor(0x00, 0x00, 0x80)},
    {"graphCD_vc", "graphCD_lb", "  CD error  ", 72, QColor(0x00, 0x00, 0x00)},
    {"graphFIT_vc", "graphFIT_lb", "  FIT error  ", 87, QColor(0xFF, 0x00, 0x00)},
    {"graphFIO_vc", "graphFIO_lb", "  FIO error  ", 103, QColor(0x00, 0xFF, 0x00)},
};

const QColor kHiddenLabel(0x80, 0x80, 0x80);
const QColor kOccludedBand(0xEC, 0xEC, 0xEC);
// The curves' value range: counts from 0 to 10.
constexpr double kCurveMax = 10;

void PaintLabel(QLabel* label, const QColor& background)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
}

} // namespace

// The white background of the curves, with the axes and the shading of the
// frames whose FP, MO and CD an occluded GT box zeroed, under the curves.
class TGraphBackground : public TVectorControl {
public:
    using TVectorControl::TVectorControl;

    TCurveWindow window;
    const std::vector<char>* occluded = nullptr;
    std::function<int64_t(int)> frame_number;

    void PaintWindow(QPainter* painter) override
    {
        TVectorControl::PaintWindow(painter);
        const QRect plot = rect();
        if (window.count <= 0) return;
        if (occluded && !occluded->empty()) {
            const int64_t columns = plot.width();
            const auto n = static_cast<int64_t>(occluded->size());
            for (int64_t col = 0; col < columns; ++col) {
                // Each pixel column covers the indices from lo up to hi, with hi rounded up and
                // capped at the flag count. With 1000 frames over 500 columns, column 3 covers
                // indices 6 and 7. With 100 frames over 500 columns, column 3 covers index 0. One
                // occluded frame in that range shades the whole column.
                const int64_t lo = window.first + col * window.count / columns;
                const int64_t hi =
                    std::min<int64_t>(window.first + ((col + 1) * window.count + columns - 1) / columns, n);
                for (int64_t i = lo; i < hi; ++i)
                    if ((*occluded)[static_cast<size_t>(i)]) {
                        painter->fillRect(QRect(static_cast<int>(col), 0, 1, plot.height()), kOccludedBand);
                        break;
                    }
            }
        }
        // Drawn after the shading, so the bands never cover the axes.
        PaintValueAxis(*painter, plot, kCurveMax);
        PaintTimeAxis(*painter, plot, window, frame_number, true);
    }
};

// The cursor's layer, over the curves: the axes' labels again on light
// patches, so that dense curves never hide them, then the cursor.
class TGraphCursor : public TGraphicsListControl {
public:
    TGraphCursor(const TGraphBackground* background, QWidget* parent)
        : TGraphicsListControl(parent), background_(background)
    {
    }

    void PaintWindow(QPainter* painter) override
    {
        if (background_->window.count > 0) {
            PaintValueAxis(*painter, rect(), kCurveMax, true);
            // Drawn before the base class paints its lines, so the cursor stays on top of the
            // label patches.
            PaintTimeAxis(*painter, rect(), background_->window, background_->frame_number, true, true);
        }
        TGraphicsListControl::PaintWindow(painter);
    }

private:
    const TGraphBackground* background_;
};

void TClickLabel::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs both the press and the release on the left button, with the release still
    // inside the label, so a drag off the label is not a click.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) emit clicked();
}

QColor TErrorGraphs::CurveColor(TCurve curve)
{
    return kLooks[curve].color;
}

TErrorGraphs::TErrorGraphs(QWidget* parent) : QGroupBox(QStringLiteral("Graphs of errors"), parent)
{
    setObjectName(QStringLiteral("graph_gb"));
    setGeometry(8, 512, kBoxWidth, kBoxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QGroupBox* box = this;
    background_ = new TGraphBackground(box);
    graphBG_vc = background_;
    graphBG_vc->setObjectName(QStringLiteral("graphBG_vc"));
    graphBG_vc->setGeometry(kLeft, kTop, kWidth, kHeight);
    graphBG_vc->SetAllocVector(false);
    graphBG_vc->SetColor(Qt::white);
    // SetMax(255) here fixes the background's value range; it is not the count range of the
    // curves, which is set in the loop below.
    graphBG_vc->SetMax(255);

    // Created bottom to top: the later a sibling, the higher it lies.
    for (TCurve curve : {CurveFIT, CurveFIO, CurveCD, CurveFP, CurveFN, CurveMO, CurveMT}) {
        auto* vc = new TVectorControl(box);
        vc->setObjectName(QLatin1String(kLooks[curve].vector_name));
        vc->setGeometry(kLeft, kTop, kWidth, kHeight);
        vc->SetAllocSize(1);
        vc->SetTransparent(true);
        vc->SetVectorColor(kLooks[curve].color);
        // Matches kCurveMax, so the curves and the value axis share one scale.
        vc->SetMax(10);
        curves_[curve] = vc;
    }

    // Created after the curves, so it lies on top and receives the mouse events. Those events
    // reach eventFilter through the filter installed below.
    graph_glc = new TGraphCursor(background_, box);
    graph_glc->setObjectName(QStringLiteral("graph_glc"));
    graph_glc->setGeometry(kLeft, kTop, kWidth, kHeight);
    graph_glc->SetAllocSize(2);
    graph_glc->SetTransparent(true);
    graph_glc->SetXScale(1);
    graph_glc->SetYScale(1);
    graph_glc->SetAutoEdit(false);
    graph_glc->setCursor(Qt::CrossCursor);
    graph_glc->installEventFilter(this);
    // Points into this object's own vector, which lives as long as the background child does.
    background_->occluded = &occluded_;

    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPixelSize(11);
    bold.setBold(true);
    for (int c = 0; c < CurveCount; ++c) {
        const CurveLook& look = kLooks[c];
        auto* label = new TClickLabel(QLatin1String(look.caption), box);
        label->setObjectName(QLatin1String(look.label_name));
        label->setFont(bold);
        label->setAutoFillBackground(true);
        PaintLabel(label, look.color);
        label->adjustSize();
        // The labels start at 8 + 673 + 18 = 699. On resize they keep their y and follow the right
        // edge of the curves.
        label->move(kLeft + kWidth + kLabelGap, look.label_y);
        labels_[static_cast<size_t>(c)] = label;
    }
}

QRect TErrorGraphs::PlotRect() const
{
    // The curves take all the growth: at a width of 1001, the plot is 1001 - 8 - 120 = 873 pixels
    // wide. Each side is at least 1 pixel.
    return QRect(kLeft, kTop, std::max(width() - kLeft - kRight, 1), std::max(height() - kTop - kBottom, 1));
}

QSize TErrorGraphs::minimumSizeHint() const
{
    // Every label shows.
    int labels = 0;
    for (const TClickLabel* label : labels_)
        labels = std::max(labels, label->geometry().bottom() + 1);
    // The height also covers the lowest label plus the bottom margin, so shrinking never clips a
    // label.
    return {kLeft + kMinWidth + kRight, std::max(kTop + kMinHeight + kBottom, labels + kBottom)};
}

QSize TErrorGraphs::sizeHint() const
{
    return {kBoxWidth, kBoxHeight};
}

void TErrorGraphs::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    const QRect plot = PlotRect();
    // Returns early when the plot keeps its size, for example on a resize that only moves the box.
    if (graphBG_vc->geometry() == plot) return;
    graphBG_vc->setGeometry(plot);
    for (TVectorControl* vc : curves_)
        vc->setGeometry(plot);
    graph_glc->setGeometry(plot);
    for (TClickLabel* label : labels_)
        label->move(plot.right() + 1 + kLabelGap, label->y());
    // The cursor's x depends on the plot width, so it is recomputed.
    PlaceCursor();
}

void TErrorGraphs::InitCursor()
{
    // Puts the cursor back on the first frame; its line spans the full height of the curves.
    cursor_index_ = 0;
    GraphicsLineStruct line;
    line.color = 255;
    line.y1 = static_cast<float>(curves_[CurveFP]->height());
    SetLineToList(graph_glc->List(), &line, 0);
    graph_glc->Invalidate();
}

void TErrorGraphs::PlaceCursor()
{
    GraphicsLineStruct line;
    line.color = 255;
    line.x0 = line.x1 = static_cast<float>(CursorX(cursor_index_));
    line.y1 = static_cast<float>(curves_[CurveFP]->height());
    SetLineToList(graph_glc->List(), &line, 0);
    graph_glc->Invalidate();
}

int32_t TErrorGraphs::Length() const
{
    // Every curve is sized together by Reset, so the FP curve's length stands for all of them.
    const VectorStruct* v = curves_[CurveFP]->Vector();
    return v ? v->length() : 0;
}

void TErrorGraphs::Repaint()
{
    for (TVectorControl* vc : curves_)
        vc->Invalidate();
}

void TErrorGraphs::Reset(uint32_t n)
{
    // Sequences longer than PixMaxVectorLength are cut to that length. Frames past it are ignored
    // by SetValues.
    const auto length = static_cast<int32_t>(std::min<uint32_t>(n, PixMaxVectorLength));
    occluded_.assign(static_cast<size_t>(length), 0);
    first_ = 0;
    count_ = 0;
    for (TVectorControl* vc : curves_) {
        VectorStruct* v = vc->Vector();
        DestroyVector(v);
        InitVectorSize(v, length);
        SetVectorLength(v, length);
        std::fill(v->values.begin(), v->values.end(), 0.0f);
    }
    // Also clears any zoom, since first_ and count_ were reset to the whole sequence.
    ApplyWindow();
    Repaint();
}

void TErrorGraphs::SetValues(size_t index, const orvoFrameEval& record)
{
    if (index < occluded_.size()) occluded_[index] = record.occluded_count > 0;
    // In TCurve order, matching curves_ and kLooks. An index past the curves' length is ignored.
    const int32_t counts[CurveCount] = {
        record.fp, record.fn, record.mo, record.mt, record.cd, record.fit, record.fio};
    for (int c = 0; c < CurveCount; ++c) {
        std::vector<float>& values = curves_[static_cast<size_t>(c)]->Vector()->values;
        if (index < values.size()) values[index] = static_cast<float>(counts[c]);
    }
}

void TErrorGraphs::Fill(const std::vector<orvoFrameEval>& records)
{
    for (size_t i = 0; i < records.size(); ++i)
        SetValues(i, records[i]);
    graphBG_vc->Invalidate();
    Repaint();
}

int TErrorGraphs::WindowCount() const
{
    // count_ == 0 stands for the whole sequence.
    return count_ > 0 ? count_ : Length();
}

void TErrorGraphs::SetWindow(int first, int count)
{
    const int length = Length();
    const TCurveWindow window = ClampWindow({first, count}, length);
    // The whole sequence is drawn as without a window, to the pixel.
    const bool whole = window.count >= length;
    // A window as wide as the sequence is stored as 0, 0, so it draws exactly like no window at
    // all.
    const int new_first = whole ? 0 : window.first, new_count = whole ? 0 : window.count;
    // No repaint when the clamped window has not changed.
    if (new_first == first_ && new_count == count_) return;
    first_ = new_first;
    count_ = new_count;
    ApplyWindow();
    Repaint();
    PlaceCursor();
}

void TErrorGraphs::ApplyWindow()
{
    for (TVectorControl* vc : curves_)
        vc->SetDisplayWindow(first_, count_);
    background_->window = {first_, WindowCount()};
    graphBG_vc->Invalidate();
}

void TErrorGraphs::SetFrameNumber(std::function<int64_t(int)> number)
{
    frame_number_ = number;
    background_->frame_number = std::move(number);
    graphBG_vc->Invalidate();
}

QString TErrorGraphs::ToolTipText(int index) const
{
    if (index < 0 || index >= Length()) return {};
    QString text = frame_number_ ? QStringLiteral("Frame %1").arg(frame_number_(index))
                                 : QStringLiteral("Frame index %1").arg(index);
    QStringList counts;
    for (TCurve c : {CurveFP, CurveFN, CurveMO, CurveMT, CurveCD, CurveFIT, CurveFIO})
        counts << QStringLiteral("%1 %2")
                      .arg(QString::fromLatin1(kLooks[c].caption).trimmed().section(QLatin1Char(' '), 0, 0))
                      .arg(static_cast<double>(curves_[c]->Vector()->values[static_cast<size_t>(index)]));
    text += QStringLiteral("\n") + counts.join(QStringLiteral(", "));
    if (static_cast<size_t>(index) < occluded_.size() && occluded_[static_cast<size_t>(index)])
        text += QStringLiteral("\nAn occluded Ground Truth box: FP, MO and CD count 0 in this frame.");
    return text;
}

bool TErrorGraphs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != graph_glc) return QGroupBox::eventFilter(watched, event);
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text =
            Length() > 0 ? ToolTipText(std::clamp(FrameAt(help->pos().x()), 0, Length() - 1)) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, graph_glc);
        return true;
    }
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint angle = wheel->angleDelta();
        const int length = Length();
        const TCurveWindow window{first_, WindowCount()};
        TCurveWindow next = window;
        if ((wheel->modifiers() & Qt::ShiftModifier) || angle.x() != 0) {
            // Shift or a horizontal wheel pans by one tenth of the window per 120-unit notch, and
            // by at least one frame. With a 500-frame window, one notch down (delta -120) moves
            // first by +50.
            const int delta = angle.x() != 0 ? angle.x() : angle.y();
            next = ClampWindow(
                {window.first - static_cast<int>(std::lround(delta / 120.0 * std::max(1, window.count / 10))),
                    window.count},
                length);
        } else if (angle.y() != 0) {
            const int at =
                std::clamp(FrameAt(static_cast<int>(wheel->position().x())), 0, std::max(length - 1, 0));
            // Zooms about the frame under the pointer. One notch up passes a factor of 0.8, one
            // notch down passes 1.25.
            next = ZoomWindow(window, length, at, std::pow(0.8, angle.y() / 120.0));
        }
        // windowChanged is emitted only when the window actually moved. The wheel event is
        // consumed either way.
        if (next.first != window.first || next.count != window.count) {
            SetWindow(next.first, next.count);
            emit windowChanged(first_, WindowCount());
        }
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

int TErrorGraphs::CursorX(int index) const
{
    const auto count = static_cast<uint64_t>(WindowCount());
    if (count == 0 || index < 0) return 0;
    // 64-bit arithmetic avoids overflow in width × offset. With width 673, first 0 and a count of
    // 1000, index 500 maps to x 336.
    const auto w = static_cast<uint64_t>(curves_[CurveFP]->width());
    // Left of the window the line lies outside the curves, where it is not drawn.
    if (index < first_) return -1;
    return static_cast<int>(std::min<uint64_t>(w * static_cast<uint64_t>(index - first_) / count, INT32_MAX));
}

void TErrorGraphs::Update(int index, const orvoFrameEval& record)
{
    // A negative index writes no values but still becomes the cursor index; CursorX then places it
    // at x 0.
    if (index >= 0) SetValues(static_cast<size_t>(index), record);
    Repaint();
    graphBG_vc->Invalidate();
    cursor_index_ = index;
    PlaceCursor();
}

int TErrorGraphs::FrameAt(int x) const
{
    const int64_t w = graph_glc->width();
    if (w <= 0) return 0;
    // Truncates toward zero, so a drag left of the graphs gives 0 or less and
    // the track bar keeps it in range.
    const int64_t frame = first_ + static_cast<int64_t>(WindowCount()) * x / w;
    return static_cast<int>(std::clamp<int64_t>(frame, INT32_MIN, INT32_MAX));
}

void TErrorGraphs::ToggleCurve(TCurve curve)
{
    TVectorControl* vc = curves_[curve];
    const bool show = vc->isHidden();
    vc->setHidden(!show);
    // A hidden curve's label turns grey; showing the curve brings its colour back.
    PaintLabel(labels_[curve], show ? kLooks[curve].color : kHiddenLabel);
    // The layers below show through where the hidden curve was.
    vc->parentWidget()->update(vc->geometry());
}
