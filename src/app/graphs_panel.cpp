/*
 * Lays out the error graphs above a strip of the standard metrics' per-frame curves and keeps the
 * two frame windows in step. TStandardCurves is the strip: a curve plot, three clickable coloured
 * labels on its title line that hide or show curves, a note, and the Fit and Save buttons in a
 * column right of the plot. TGraphsPanel owns both parts and relays window changes in either
 * direction. syncing_ keeps a change made by one side from bouncing back, and windowChanged is
 * emitted outward once. SetStandard feeds the strip from a TStandardAnalysis or empties it behind
 * a message, and PaintPicture draws both graphs with a painter for saving.
 */
#include "app/graphs_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/analysis_colours.h"
#include "app/error_graphs.h"
#include "app/view_colours.h"
#include "controls/elidedlabel.h"
#include "controls/vectorcontrol.h"

namespace {

// As the error graphs: the curves at x = 8 and as wide as theirs, the labels
// 18 pixels right of them in a column of 120.
constexpr int kLeft = 8, kTop = 16, kRight = 120, kBottom = 4, kLabelGap = 18;

// One curve of the strip: its label's object name and caption, its colour, and the name the plot
// and the saved picture show. CurveColor and CurveName index the table by TCurve, and the
// constructor indexes it by c up to CurveCount.
struct StandardLook {
    const char* label_name;
    const char* caption;
    uint32_t rgb;
    const char* name;
};

// The spaces in the captions widen each label's coloured background beyond its text.
const StandardLook kStandardLooks[] = {
    {"std_misses_lb", "  Misses  ", ViewColours::kGtMissed, "misses"},
    {"std_fp_lb", "  False pos.  ", ViewColours::kFalsePositive, "false positives"},
    {"std_idsw_lb", "  ID switches  ", ViewColours::kIdSwitch, "ID switches"},
};

QColor Rgb(uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u));
}

// The text is black when the background's weighted brightness is above 0.6 and white otherwise.
// For example, white gives 1.0 and black text, while pure blue gives 0.114 and white text.
void PaintLabel(QLabel* label, const QColor& background)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    const double luminance =
        0.299 * background.redF() + 0.587 * background.greenF() + 0.114 * background.blueF();
    palette.setColor(QPalette::WindowText, luminance > 0.6 ? Qt::black : Qt::white);
    label->setPalette(palette);
}

} // namespace

QColor TStandardCurves::CurveColor(TCurve curve)
{
    return Rgb(kStandardLooks[curve].rgb);
}

QString TStandardCurves::CurveName(TCurve curve)
{
    return QString::fromLatin1(kStandardLooks[curve].name);
}

TStandardCurves::TStandardCurves(QWidget* parent)
    : QGroupBox(QStringLiteral("Standard metrics per frame"), parent)
{
    setObjectName(QStringLiteral("std_graph_gb"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    plot_ = new TCurvePlot(this);
    plot_->setObjectName(QStringLiteral("std_graph_plot"));
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPixelSize(11);
    bold.setBold(true);
    // The labels are positioned by hand in resizeEvent, not by a layout. adjustSize fixes each
    // one's size from its bold caption.
    for (int c = 0; c < CurveCount; ++c) {
        auto* label = new TClickLabel(QLatin1String(kStandardLooks[c].caption), this);
        label->setObjectName(QLatin1String(kStandardLooks[c].label_name));
        label->setFont(bold);
        label->setAutoFillBackground(true);
        PaintLabel(label, CurveColor(static_cast<TCurve>(c)));
        label->adjustSize();
        labels_[static_cast<size_t>(c)] = label;
        // c is captured by value, so each label toggles its own curve.
        connect(label, &TClickLabel::clicked, this, [this, c] { ToggleCurve(static_cast<TCurve>(c)); });
    }
    note_lbl = new TElidedLabel(this);
    note_lbl->setObjectName(QStringLiteral("graphs_note_lbl"));
    fit_tb = new QToolButton(this);
    fit_tb->setObjectName(QStringLiteral("graphs_fit_tb"));
    fit_tb->setText(QStringLiteral("Fit"));
    fit_tb->setToolTip(
        QStringLiteral("Every frame in the graphs. The wheel over the graphs zooms about the mouse, "
                       "Shift+wheel or a drag along the frame axis pans."));
    save_tb = new QToolButton(this);
    save_tb->setObjectName(QStringLiteral("graphs_save_tb"));
    save_tb->setText(QStringLiteral("Save..."));
    save_tb->setToolTip(QStringLiteral("Both graphs as a PNG image or an SVG drawing"));
    for (QToolButton* b : {fit_tb, save_tb}) {
        b->setAutoRaise(true);
        b->setFixedHeight(16);
    }
}

void TStandardCurves::ToggleCurve(TCurve curve)
{
    const auto& series = plot_->Series();
    // Does nothing until the plot has a series for this curve. A hidden curve's label turns grey
    // and gets its colour back when the curve is shown again.
    if (static_cast<size_t>(curve) >= series.size()) return;
    const bool show = !series[curve].visible;
    plot_->SetSeriesVisible(curve, show);
    PaintLabel(labels_[curve], show ? CurveColor(curve) : QColor(0x80, 0x80, 0x80));
}

QSize TStandardCurves::minimumSizeHint() const
{
    // The plot's margins plus at least 200 pixels of curves, and 20 pixels of height above the
    // time axis.
    return {kLeft + 200 + kRight, kTop + 20 + TCurvePlot::kAxisHeight + kBottom};
}

QSize TStandardCurves::sizeHint() const
{
    return {801, 96};
}

void TStandardCurves::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    const QRect plot(
        kLeft, kTop, std::max(width() - kLeft - kRight, 1), std::max(height() - kTop - kBottom, 1));
    plot_->setGeometry(plot);
    // The title's line: the labels, then the note up to the column right of
    // the curves, which holds the buttons.
    int x = fontMetrics().horizontalAdvance(title()) + 24;
    for (TClickLabel* label : labels_) {
        label->move(x, 1);
        x += label->width() + 4;
    }
    // column is the first x of the right-hand column, kLabelGap past the plot's right edge, where
    // the two buttons stand one under the other. The note's width never goes below 0.
    const int column = plot.right() + 1 + kLabelGap;
    note_lbl->setGeometry(x + 4, 0, std::max(column - x - 8, 0), 16);
    fit_tb->adjustSize();
    save_tb->adjustSize();
    fit_tb->move(column, kTop);
    save_tb->move(column, kTop + fit_tb->height() + 1);
}

void TStandardCurves::SetNote(const QString& text, const QString& tip)
{
    note_lbl->SetFullText(text, tip);
}

TGraphsPanel::TGraphsPanel(TErrorGraphs* graphs, QWidget* parent) : QWidget(parent), graphs_(graphs)
{
    setObjectName(QStringLiteral("graphs_panel"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The panel takes the error graphs as a child. Their window, FP curve length and occlusion
    // flags are what the strip and the note follow.
    graphs_->setParent(this);
    standard_ = new TStandardCurves(this);

    TCurvePlot* plot = standard_->Plot();
    plot->SetMessage(
        QStringLiteral("The standard metrics' misses, false positives and ID switches per frame show "
                       "here once the sequence is evaluated."));
    connect(graphs_, &TErrorGraphs::windowChanged, this, &TGraphsPanel::FromGraphs);
    // syncing_ is set while the strip's window is pushed into the error graphs. Their
    // windowChanged then returns early in FromGraphs, and windowChanged leaves the panel once.
    connect(plot, &TCurvePlot::windowChanged, this, [this](int first, int count) {
        if (syncing_) return;
        syncing_ = true;
        graphs_->SetWindow(first, count);
        syncing_ = false;
        emit windowChanged(first, count);
    });
    connect(plot, &TCurvePlot::indexPicked, this, &TGraphsPanel::indexPicked);
    // Fit goes through SetWindow, which emits nothing, so the button emits windowChanged itself.
    connect(standard_->fit_tb, &QToolButton::clicked, this, [this] {
        Fit();
        emit windowChanged(graphs_->WindowFirst(), graphs_->WindowCount());
    });
    connect(standard_->save_tb, &QToolButton::clicked, this, &TGraphsPanel::exportRequested);
}

void TGraphsPanel::FromGraphs(int first, int count)
{
    // The strip follows the error graphs' window, and syncing_ keeps the strip's own windowChanged
    // from being sent back.
    if (syncing_) return;
    syncing_ = true;
    standard_->Plot()->SetWindow({first, count});
    syncing_ = false;
    emit windowChanged(first, count);
}

void TGraphsPanel::SetLength(int n)
{
    // A new length resets the window to all n frames and recomputes the note with no current
    // frame.
    standard_->Plot()->SetLength(n);
    graphs_->SetWindow(0, n);
    UpdateNote(-1);
}

void TGraphsPanel::SetWindow(int first, int count)
{
    // This is the only window path that emits no windowChanged. The strip takes the window the
    // error graphs hold after their SetWindow, not the arguments.
    syncing_ = true;
    graphs_->SetWindow(first, count);
    standard_->Plot()->SetWindow({graphs_->WindowFirst(), graphs_->WindowCount()});
    syncing_ = false;
}

void TGraphsPanel::Fit()
{
    // The length of the FP curve's vector is used as the frame count.
    SetWindow(0, graphs_->Curve(TErrorGraphs::CurveFP)->Vector()->length());
}

void TGraphsPanel::SetCurrent(int index)
{
    standard_->Plot()->SetCursor(index);
    UpdateNote(index);
}

void TGraphsPanel::SetFrameNumber(TTimeNumber number)
{
    // frame_number_ maps an index to the frame number shown. When it is empty, the tooltip shows
    // the raw index.
    frame_number_ = number;
    graphs_->SetFrameNumber(number);
    standard_->Plot()->SetTimeNumber(number);
    // The tooltip reads analysis_ each time it is shown, so it follows later SetStandard calls. It
    // is empty with no analysis or past the analysis' frames.
    standard_->Plot()->SetToolTipText([this](int index) {
        if (!analysis_ || static_cast<size_t>(index) >= analysis_->Misses().size()) return QString();
        const auto at = static_cast<size_t>(index);
        return QStringLiteral("Frame %1\nmisses %2, false positives %3, ID switches %4")
            .arg(frame_number_ ? frame_number_(index) : index)
            .arg(static_cast<double>(analysis_->Misses()[at]))
            .arg(static_cast<double>(analysis_->FalsePositives()[at]))
            .arg(static_cast<double>(analysis_->Switches()[at]));
    });
}

void TGraphsPanel::SetStandard(std::shared_ptr<const TStandardAnalysis> analysis, const QString& why)
{
    // Each series points into one of the analysis' vectors, kept alive by analysis_. A curve keeps
    // the visibility its series had, and is visible when the plot had no series at that index.
    analysis_ = std::move(analysis);
    TCurvePlot* plot = standard_->Plot();
    std::vector<TCurveSeries> series;
    if (analysis_) {
        const std::vector<float>* values[] = {
            &analysis_->Misses(), &analysis_->FalsePositives(), &analysis_->Switches()};
        const auto& old = plot->Series();
        for (int c = 0; c < TStandardCurves::CurveCount; ++c) {
            const bool visible =
                static_cast<size_t>(c) < old.size() ? old[static_cast<size_t>(c)].visible : true;
            series.push_back({values[c], TStandardCurves::CurveColor(static_cast<TStandardCurves::TCurve>(c)),
                TStandardCurves::CurveName(static_cast<TStandardCurves::TCurve>(c)), visible});
        }
        const auto& run = analysis_->Run().settings;
        // Any preprocessing other than none and MOT20 is named MOT17.
        standard_->setToolTip(
            QStringLiteral("CLEAR MOT's misses, false positives and ID switches in each frame, "
                           "IoU threshold %1, preprocessing %2")
                .arg(run.iou)
                .arg(run.preprocessing == orvoPreprocessing::none       ? QStringLiteral("none")
                        : run.preprocessing == orvoPreprocessing::mot20 ? QStringLiteral("MOT20")
                                                                        : QStringLiteral("MOT17")));
    } else {
        // The labels keep what the user hid.
        for (const TCurveSeries& s : plot->Series())
            series.push_back({nullptr, s.color, s.name, s.visible});
        // Without an analysis, the series keep colour, name and visibility but have no values, and
        // why takes the plot's place.
        standard_->setToolTip(QString());
    }
    plot->SetSeries(std::move(series));
    plot->SetMessage(analysis_ ? QString() : why);
}

void TGraphsPanel::UpdateNote(int index)
{
    // occluded has one flag per frame, 1 where the error graphs shade it. With no flagged frame,
    // text stays empty, which clears both the note and its tip. For example, with 12 of 300 frames
    // flagged, including the current one, the note reads "This frame too: FP, MO and CD zeroed by
    // occlusion in 12 of 300 frames (shaded above)".
    const std::vector<char>& occluded = graphs_->Occluded();
    const auto zeroed = std::count(occluded.begin(), occluded.end(), 1);
    QString text, tip;
    if (zeroed > 0) {
        // An index of -1, as SetLength passes, or one past the flags is never counted as this
        // frame.
        const bool here = index >= 0 && static_cast<size_t>(index) < occluded.size() &&
            occluded[static_cast<size_t>(index)];
        text = QStringLiteral("%1FP, MO and CD zeroed by occlusion in %2 of %3 frames (shaded above)")
                   .arg(here ? QStringLiteral("This frame too: ") : QString())
                   .arg(zeroed)
                   .arg(occluded.size());
        tip = QStringLiteral(
            "In a frame with a Ground Truth box that another one occludes (their F-measure above the "
            "occlusion threshold) the window's evaluation counts no FP, MO and CD, however many "
            "there are; the shaded frames of the error graphs are those.");
    }
    standard_->SetNote(text, text.isEmpty() ? QString() : text + QStringLiteral(".\n") + tip);
    // note_ keeps the text without its tip, and NoteText returns it.
    note_ = text;
}

QString TGraphsPanel::NoteText() const
{
    return note_;
}

QSize TGraphsPanel::minimumSizeHint() const
{
    return graphs_->minimumSizeHint();
}

QSize TGraphsPanel::sizeHint() const
{
    return graphs_->sizeHint();
}

void TGraphsPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int h = height(), w = width();
    const int graphs_min = graphs_->minimumSizeHint().height();
    const int standard_min = standard_->minimumSizeHint().height();
    constexpr int kGap = 2;
    // When the height cannot hold both minimums and the gap, the strip is hidden and the error
    // graphs take the whole panel.
    if (h < graphs_min + kGap + standard_min) {
        standard_->hide();
        graphs_->setGeometry(0, 0, w, h);
        return;
    }
    // What is left beyond both minimums goes half to each: the strip's
    // curves are unreadable at their minimum height.
    const int extra = h - graphs_min - kGap - standard_min;
    // For example, with height 300 and minimums 150 and 60, extra is 88. The graphs get 194
    // pixels, and the strip gets 104 starting at y 196.
    const int graphs_h = graphs_min + extra / 2;
    graphs_->setGeometry(0, 0, w, graphs_h);
    standard_->setGeometry(0, graphs_h + kGap, w, h - graphs_h - kGap);
    standard_->show();
}

QSize TGraphsPanel::PictureSize() const
{
    // At least 900 pixels wide, otherwise as wide as the error graphs, and always 520 high.
    return {std::max(graphs_->width(), 900), 520};
}

void TGraphsPanel::PaintPicture(QPainter& painter, QSize size) const
{
    // Each half of size holds one panel: a title, a right-aligned legend of the visible series,
    // the plot, and the value and time axes. All of them use the error graphs' current window. The
    // painter's state is restored at the end.
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const int left = 44, right = 16, legend_height = 18;
    const int half = size.height() / 2;
    const TCurveWindow window{graphs_->WindowFirst(), graphs_->WindowCount()};

    const auto panel = [&](int top, const QString& title, const std::vector<TCurveSeries>& series, double max,
                           const std::vector<char>* shade) {
        painter.setPen(Qt::black);
        painter.drawText(QRect(left, top, size.width() - left - right, legend_height),
            Qt::AlignLeft | Qt::AlignVCenter, title);
        // The legend, right-aligned on the title's line.
        int x = size.width() - right;
        // The series are walked from the last and placed right to left, so the legend reads in
        // series order.
        for (auto s = series.rbegin(); s != series.rend(); ++s) {
            if (!s->visible) continue;
            const int w = painter.fontMetrics().horizontalAdvance(s->name);
            x -= w;
            painter.setPen(Qt::black);
            painter.drawText(QRect(x, top, w + 2, legend_height), Qt::AlignVCenter, s->name);
            x -= 20;
            painter.fillRect(QRect(x, top + legend_height / 2 - 1, 16, 3), s->color);
            x -= 12;
        }
        const QRect plot(left, top + legend_height + 4, size.width() - left - right,
            half - legend_height - 4 - TCurvePlot::kAxisHeight - 12);
        painter.fillRect(plot, Qt::white);
        if (shade && window.count > 0) {
            // Each pixel column covers frames lo up to hi of the window, with hi rounded up and
            // capped at the number of flags. The column is shaded if any of those frames is
            // flagged. For example, a window of 1000 frames from frame 0 over 500 columns gives
            // column 3 frames 6 and 7.
            for (int col = 0; col < plot.width(); ++col) {
                const int64_t lo = window.first + int64_t(col) * window.count / plot.width();
                const int64_t hi = std::min<int64_t>(
                    window.first + (int64_t(col + 1) * window.count + plot.width() - 1) / plot.width(),
                    static_cast<int64_t>(shade->size()));
                for (int64_t i = lo; i < hi; ++i)
                    if ((*shade)[static_cast<size_t>(i)]) {
                        painter.fillRect(
                            QRect(plot.left() + col, plot.top(), 1, plot.height()), QColor(0xEC, 0xEC, 0xEC));
                        break;
                    }
            }
        }
        PaintValueAxis(painter, plot, max);
        PaintCurves(painter, plot, series, window, max);
        painter.setPen(QColor(0x60, 0x60, 0x60));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(plot.adjusted(0, 0, -1, -1));
        PaintTimeAxis(painter, plot, window, frame_number_, false);
    };

    std::vector<TCurveSeries> errors;
    // The error curves keep their on-screen visibility, and each one's name is the first word of
    // its label.
    for (TErrorGraphs::TCurve c : {TErrorGraphs::CurveFP, TErrorGraphs::CurveFN, TErrorGraphs::CurveMO,
             TErrorGraphs::CurveMT, TErrorGraphs::CurveCD, TErrorGraphs::CurveFIT, TErrorGraphs::CurveFIO}) {
        const TVectorControl* vc = graphs_->Curve(c);
        errors.push_back({&vc->Vector()->values, TErrorGraphs::CurveColor(c),
            graphs_->Label(c)->text().trimmed().section(QLatin1Char(' '), 0, 0), !vc->isHidden()});
    }
    // The error panel's value axis is fixed at a maximum of 10.
    panel(0, QStringLiteral("Errors per frame (shaded: FP, MO and CD zeroed by an occluded GT box)"), errors,
        10, &graphs_->Occluded());
    const std::vector<TCurveSeries>& standard = standard_->Plot()->Series();
    // The strip's half is drawn only when some series has values, that is, after SetStandard was
    // given an analysis.
    bool any = false;
    for (const TCurveSeries& s : standard)
        any = any || s.values;
    if (any) panel(half, standard_->title(), standard, NiceMaximum(standard, window), nullptr);
    painter.restore();
}
