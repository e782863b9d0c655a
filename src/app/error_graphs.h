// The error graphs of the main window ("Graphs of errors"): seven per-frame
// error curves stacked over a white background, a red cursor line at the
// shown frame, and one coloured label per curve that hides and shows it. The
// curves fill the box but for the column of labels on its right, so they grow
// with the window. The background carries the axes (value lines, frame
// ticks) and shades the frames in which an occluded Ground Truth box zeroes
// FP, MO and CD. The graphs can show a part of the sequence (a window of
// frames): the wheel zooms about the mouse, Shift+wheel pans; the cursor and
// the mouse follow the window. A tool tip gives the frame's counts.
#pragma once

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "eval/orvo_events_eval.h"

class QMouseEvent;
class TGraphicsListControl;
class TGraphBackground;
class TVectorControl;

// A label that tells when it was clicked with the left button.
class TClickLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

class TErrorGraphs : public QGroupBox {
    Q_OBJECT

public:
    // The seven curves, in the order the vectors are reset.
    enum TCurve { CurveFP, CurveFN, CurveMO, CurveMT, CurveCD, CurveFIT, CurveFIO, CurveCount };

    explicit TErrorGraphs(QWidget* parent = nullptr);

    TVectorControl* Curve(TCurve curve) const { return curves_[curve]; }
    TClickLabel* Label(TCurve curve) const { return labels_[curve]; }
    TVectorControl* Background() const { return graphBG_vc; }
    TGraphicsListControl* Cursor() const { return graph_glc; }
    static QColor CurveColor(TCurve curve);

    // The cursor line at x = 0.
    void InitCursor();
    // Every vector gets n values, all 0.
    void Reset(uint32_t n);
    // Value i of every vector from frame record i, for the records there are.
    void Fill(const std::vector<orvoFrameEval>& records);
    // Value `index` from the record, and the cursor moved to that frame.
    void Update(int index, const orvoFrameEval& record);
    // The cursor's column for a frame index.
    int CursorX(int index) const;
    // The frame index under column x of the graphs; 0 without frames.
    int FrameAt(int x) const;
    // Hides a shown curve or shows a hidden one; its label turns grey while hidden.
    void ToggleCurve(TCurve curve);

    // The frames shown: `count` from index `first` (the whole sequence
    // after Reset). Kept within the vectors.
    void SetWindow(int first, int count);
    int WindowFirst() const { return first_; }
    int WindowCount() const;
    // The frame number of a frame index, for the axis and the tool tip.
    void SetFrameNumber(std::function<int64_t(int)> number);
    // Per frame index: an occluded GT box zeroed FP, MO and CD there.
    const std::vector<char>& Occluded() const { return occluded_; }
    // The tool tip of a frame index.
    QString ToolTipText(int index) const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    // The user zoomed or panned.
    void windowChanged(int first, int count);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetValues(size_t index, const orvoFrameEval& record);
    void Repaint();
    int32_t Length() const;
    void PlaceCursor();
    // The curves' rectangle for the box's size.
    QRect PlotRect() const;

    void ApplyWindow();

    TVectorControl* graphBG_vc;
    TGraphBackground* background_; // graphBG_vc, with its axes
    std::array<TVectorControl*, CurveCount> curves_{};
    TGraphicsListControl* graph_glc;
    std::array<TClickLabel*, CurveCount> labels_{};
    int cursor_index_ = 0;
    int first_ = 0;
    int count_ = 0; // 0: every frame
    std::vector<char> occluded_;
    std::function<int64_t(int)> frame_number_;
};
