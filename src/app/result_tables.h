// The result tables: the errors of the frame shown ("Frame errors") and of
// the sequence ("Sequence errors"), the F-measures of the frame's box pairs
// and the identification map of the sequence. Every column is as wide as its
// widest text, recomputed with each fill.
#pragma once

#include <QLocale>
#include <QObject>
#include <initializer_list>
#include <memory>

#include "eval/orvo_events_eval.h"

class QLabel;
class QWidget;
class TShownResults;
class TStringGrid;

class TResultTables : public QObject {
    Q_OBJECT

public:
    explicit TResultTables(QWidget* parent);

    // Each table under its label, as the window lays them out.
    QWidget* FrameErrorsBox() const { return frame_errors_box_; }
    QWidget* SequenceErrorsBox() const { return sequence_errors_box_; }
    QWidget* FmeasureBox() const { return fmeasure_box_; }
    QWidget* IdMapBox() const { return idmap_box_; }

    void InitSequenceErrorsGrid();
    void InitFrameErrorsGrid();
    // The sums and normalised errors of the context's last evaluation.
    void FillSequenceErrors(const orvoEventsEval& context, const QLocale& locale);
    // The sequence errors' numbers emptied, their labels kept.
    void ClearSequenceErrors();
    void FillIdentificationMap(std::shared_ptr<const TShownResults> results, const QLocale& locale);
    void FillFmeasureTable(std::shared_ptr<const TShownResults> results, size_t index,
        const orvoFrameEval& record, const QLocale& locale);
    void FillFrameErrors(const orvoFrameEval& record, const QLocale& locale);
    void ClearFrameErrors();
    // The identification map and the F-measure table shrunk to one empty cell.
    void ClearMaps();

private:
    QLabel* frame_errors_lbl;
    TStringGrid* frame_errors_sg;
    QLabel* lbl_results;
    TStringGrid* errout_sg;
    QLabel* Fmeas_lbl;
    TStringGrid* Fmeas_sg;
    QLabel* IDmap_lbl;
    TStringGrid* IDmap_sg;

    // Columns "Errs", "sum" and "norm", a row per error label.
    void InitErrorsGrid(TStringGrid* grid, std::initializer_list<const char*> labels);
    // Fits an errors grid's columns and shows all of them.
    void FitErrorsGrid(TStringGrid* grid);

    QWidget* frame_errors_box_;
    QWidget* sequence_errors_box_;
    QWidget* fmeasure_box_;
    QWidget* idmap_box_;
};
