// The graphs of the window: the error graphs of the window's own evaluation
// ("Graphs of errors") and under them the standard metrics' misses, false
// positives and ID switches per frame ("Standard metrics per frame"), both on
// the frame browser's time axis, zoomed and panned together (the wheel,
// Shift+wheel, a drag along the time axis, "Fit"), a note on the frames
// whose FP, MO and CD an occluded Ground Truth box zeroed, and both graphs as
// one picture to save. The standard curves take their place under the error
// graphs once the row is high enough for both; before, the error graphs
// have it all.
#pragma once

#include <QGroupBox>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "controls/curveplot.h"

class QLabel;
class QToolButton;
class TClickLabel;
class TErrorGraphs;
class TStandardAnalysis;

// "Standard metrics per frame": the curves under the error graphs, with the
// same left edge and width; a label per curve that hides and shows it, and
// the note, on the title's line; "Fit" and "Save..." right of the curves.
class TStandardCurves : public QGroupBox {
    Q_OBJECT

public:
    enum TCurve { CurveMisses, CurveFalsePositives, CurveSwitches, CurveCount };

    explicit TStandardCurves(QWidget* parent = nullptr);

    TCurvePlot* Plot() const { return plot_; }
    TClickLabel* Label(TCurve curve) const { return labels_[curve]; }
    static QColor CurveColor(TCurve curve);
    static QString CurveName(TCurve curve);
    void ToggleCurve(TCurve curve);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // The note in the title's line, after the title.
    void SetNote(const QString& text, const QString& tip);

    // In the title's line: the note on occlusion, "Fit" and "Save...".
    class TElidedLabel* note_lbl;
    QToolButton* fit_tb;
    QToolButton* save_tb;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TCurvePlot* plot_;
    std::array<TClickLabel*, CurveCount> labels_{};
};

class TGraphsPanel : public QWidget {
    Q_OBJECT

public:
    TGraphsPanel(TErrorGraphs* graphs, QWidget* parent = nullptr);

    TErrorGraphs* Graphs() const { return graphs_; }
    TStandardCurves* Standard() const { return standard_; }

    // The standard metrics' curves (null: none, with `why` in their place).
    void SetStandard(std::shared_ptr<const TStandardAnalysis> analysis, const QString& why);
    // After the error graphs were reset to n frames: the time fits them.
    void SetLength(int n);
    // The frames shown in both graphs.
    void SetWindow(int first, int count);
    void Fit();
    // The cursor of the standard curves and the note for the frame shown.
    void SetCurrent(int index);
    void SetFrameNumber(TTimeNumber number);
    // The note: how many frames have their FP, MO and CD zeroed by an
    // occluded GT box, and whether `index` is one of them.
    void UpdateNote(int index);
    QString NoteText() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // Both graphs, their legends and axes, as one picture.
    QSize PictureSize() const;
    void PaintPicture(QPainter& painter, QSize size) const;

signals:
    void windowChanged(int first, int count);
    // A press or drag in the standard curves: the frame index under the mouse.
    void indexPicked(int index);
    void exportRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FromGraphs(int first, int count);

    TErrorGraphs* graphs_;
    TStandardCurves* standard_;
    std::shared_ptr<const TStandardAnalysis> analysis_;
    TTimeNumber frame_number_;
    QString note_;
    bool syncing_ = false;
};
