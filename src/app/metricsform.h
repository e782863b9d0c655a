// The "Standard metrics" dialog: the HOTA, CLEAR MOT, Identity and Count
// values of the loaded sets, with the IoU threshold and the MOTChallenge
// preprocessing chosen in the dialog, recomputed on demand and copied to the
// clipboard as the reference evaluator's detailed CSV.
#pragma once

#include <QDialog>
#include <QLocale>
#include <QString>
#include <vector>

#include "metrics/orvo_metrics.h"
#include "session/orvo_session.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TStringGrid;
class TUiServices;

// The boxes the dialog computes the metrics of.
struct TMetricsInput {
    orvoStandardBoxes boxes; // with MOTChallenge GT classes, MOT17 preprocessing by default
    QString sequence; // the name of the CSV's sequence row
};

class TMetricsForm : public QDialog {
    Q_OBJECT

public:
    // Computes the values with the defaults (IoU threshold 0.5) at once.
    TMetricsForm(TMetricsInput input, TUiServices& ui, const QLocale& locale, QWidget* parent = nullptr);

    int ShowModal();

    // Computes with the threshold and preprocessing shown. Throws, changing
    // nothing, when the threshold is not a number above 0 and at most 1 in
    // the locale. A sequence that cannot be prepared (an ID twice in one
    // frame) is reported in the dialog in place of the values.
    void recompute_btClick();
    // The values shown, as a detailed CSV with the sequence row and COMBINED.
    void copy_btClick();

    bool HasValues() const { return has_values_; }

    QLineEdit* iou_ed;
    QComboBox* preproc_cb; // "none", "MOT17", "MOT20"
    QPushButton* recompute_bt;
    QPushButton* copy_bt;
    QPushButton* close_bt;
    QLabel* state_lbl; // what the values were computed with, or why there are none
    // One grid per metric family, named "<family>_sg" ("hota_sg", "clear_sg",
    // "identity_sg", "count_sg"), in the registry's order.
    std::vector<TStringGrid*> family_sg;
    // The grid of the family of that command-line name ("clear").
    TStringGrid* FamilyGrid(const char* family) const;

private:
    void Compute(double iou);
    void ShowValues();

    TMetricsInput input_;
    TUiServices& ui_;
    QLocale locale_;
    orvoMetricsResult result_;
    bool has_values_ = false;
};
