// Per-frame curves with a time axis and a value axis: the drawing (also for
// pictures written to files) and TCurvePlot, the control that shows it. In
// each pixel column a curve spans the least and the greatest value of the
// indices that fall into it, so that a long sequence shows its peaks; zoomed
// in, each index is a step. The control zooms about the mouse with the wheel,
// pans with Shift+wheel or a drag with the middle button (or a drag along the
// time axis under the curves), and reports the index under a left press or
// drag, as a scrub bar does.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

// The number a time index stands for (a frame number); the axes label and
// place their ticks by it.
using TTimeNumber = std::function<int64_t(int)>;

struct TCurveSeries {
    const std::vector<float>* values = nullptr; // one per time index; not owned
    QColor color;
    QString name;
    bool visible = true;
};

// Time indices [first, first + count) across the plot.
struct TCurveWindow {
    int first = 0;
    int count = 1;
};

// The least bound at or above the greatest value of the visible series in
// the window that halves into a whole number (1, 2, 4, 6, 8 times a power of
// ten), at least 1: the counts' axis is labelled at the bound and its half.
double NiceMaximum(const std::vector<TCurveSeries>& series, TCurveWindow window);
// The curves, inside `plot`, from 0 at its bottom to `max` at its top.
void PaintCurves(QPainter& painter, const QRect& plot, const std::vector<TCurveSeries>& series,
    TCurveWindow window, double max);
// Light grid lines at max and half of it, labelled inside the plot's right
// edge. labels_only: the labels alone, each on a light patch, so that they
// read over curves drawn since.
void PaintValueAxis(QPainter& painter, const QRect& plot, double max, bool labels_only = false);
// Ticks with labels under `plot` (inside along its top when `inside`) at the
// indices whose numbers (default: the index) are round; labels_only as above.
void PaintTimeAxis(QPainter& painter, const QRect& plot, TCurveWindow window, const TTimeNumber& number,
    bool inside, bool labels_only = false);
// The x of the left edge of time index `index`.
double TimeToX(const QRect& plot, TCurveWindow window, double index);

class TCurvePlot : public QWidget {
    Q_OBJECT

public:
    explicit TCurvePlot(QWidget* parent = nullptr);

    void SetSeries(std::vector<TCurveSeries> series);
    const std::vector<TCurveSeries>& Series() const { return series_; }
    void SetSeriesVisible(int series, bool on);
    // The number of time indices; the window is fitted to it.
    void SetLength(int length);
    int Length() const { return length_; }
    void SetWindow(TCurveWindow window);
    TCurveWindow Window() const { return window_; }
    void SetCursor(int index);
    int Cursor() const { return cursor_; }
    void SetTimeNumber(TTimeNumber number);
    void SetToolTipText(std::function<QString(int)> text) { tip_text_ = std::move(text); }
    // A text shown in the middle of the plot (why there are no curves).
    void SetMessage(const QString& message);
    QString Message() const { return message_; }

    // The curves' rectangle; the time axis lies under it.
    QRect PlotRect() const;
    static constexpr int kAxisHeight = 15;
    int IndexAt(int x) const;
    double Maximum() const;

    // The plot as shown, into a device of `size`.
    void Render(QPainter& painter, QSize size) const;

signals:
    // A left press or drag over the curves: the index under the mouse.
    void indexPicked(int index);
    // The user zoomed or panned.
    void windowChanged(int first, int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SetWindowByUser(int first, int count);
    void Paint(QPainter& painter, QRect plot) const;

    std::vector<TCurveSeries> series_;
    int length_ = 0;
    TCurveWindow window_;
    int cursor_ = -1;
    TTimeNumber time_number_;
    std::function<QString(int)> tip_text_;
    QString message_;
    bool scrubbing_ = false;
    bool panning_ = false;
    QPoint pan_from_;
    int pan_first_ = 0;
};

// Window arithmetic shared by every time view: zoom by `factor` (below 1: in)
// about index `at`, at least `min_count` indices, within [0, length).
TCurveWindow ZoomWindow(TCurveWindow window, int length, double at, double factor, int min_count = 10);
TCurveWindow ClampWindow(TCurveWindow window, int length, int min_count = 10);
