// The "Standard metrics" dialog: the HOTA, CLEAR MOT, Identity and Count
// values of the loaded sets, with the IoU threshold and the MOTChallenge
// preprocessing chosen in the dialog, recomputed on demand and copied to the
// clipboard as the reference evaluator's detailed CSV. The values are
// computed on a worker thread from a copy of the boxes taken for that run,
// while the dialog shows that it is busy and offers to cancel.
#pragma once

#include <QDialog>
#include <QLocale>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/background_job.h"
#include "metrics/orvo_metrics.h"
#include "platform/ui/orvo_handler.h"
#include "session/orvo_session.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TStringGrid;
class THotaCurvesView;
class TUiServices;

// The boxes the dialog computes the metrics of.
struct TMetricsInput {
    // The boxes as the sets hold them, taken anew for each run (the sets do
    // not change while the dialog is open), so that the dialog keeps no copy
    // of them between runs.
    std::function<orvoStandardBoxes()> boxes;
    bool mot_gt = false; // MOTChallenge GT classes: mot_preprocessing by default
    orvoPreprocessing mot_preprocessing = orvoPreprocessing::mot17;
    QString sequence; // the name of the CSV's sequence row
    // KITTI or BDD100K sets: each class with the dataset's preprocessing,
    // then its combined classes, from these boxes (taken anew for each run;
    // false with *why when a set holds none of the dataset's). mot: the one
    // class pedestrian of `boxes`.
    orvoDataset dataset = orvoDataset::mot;
    std::function<bool(orvoClassBoxes*, std::string*)> class_boxes;
    // A second tracker on the same Ground Truth (empty functions: none): its
    // values beside the first's, with their difference. The names head the
    // columns' tool tips.
    std::function<orvoStandardBoxes()> compare_boxes;
    std::function<bool(orvoClassBoxes*, std::string*)> compare_class_boxes;
    QString first_name, second_name;
    bool Comparing() const
    {
        return dataset == orvoDataset::mot ? bool(compare_boxes) : bool(compare_class_boxes);
    }
};

// What a run gives back from the worker: a result per class, then per
// combined class.
struct TMetricsOutcome {
    bool ok = false;
    std::vector<std::string> classes;
    std::vector<orvoMetricsResult> results;
    std::vector<orvoMetricsResult> compare_results; // the second tracker's, class by class
    std::string why;
};

class TMetricsForm : public QDialog {
    Q_OBJECT

public:
    // Starts computing the values with the defaults (IoU threshold 0.5).
    TMetricsForm(TMetricsInput input, TUiServices& ui, const QLocale& locale, QWidget* parent = nullptr);
    // A run still going is left to end on its own; its values are dropped.
    ~TMetricsForm() override;

    int ShowModal();

    // Starts computing with the threshold and preprocessing shown. Throws,
    // changing nothing, when the threshold is not a number above 0 and at
    // most 1 in the locale. A sequence that cannot be prepared (an ID twice
    // in one frame) is reported in the dialog in place of the values.
    void recompute_btClick();
    // The values shown, as a detailed CSV with the sequence row and COMBINED.
    void copy_btClick();
    // Stops waiting for the run: the dialog closes, its values are dropped.
    void cancel_btClick();
    // Saves the HOTA curves shown as a PNG, SVG or PDF file the user names.
    void save_curves_btClick();

    bool HasValues() const { return has_values_; }
    bool Busy() const { return busy_; }
    // Runs the event loop until the values of the run going are shown.
    void WaitForValues();

    QLineEdit* iou_ed;
    QComboBox* preproc_cb; // "none", "MOT17", "MOT20"; a dataset's name for KITTI and BDD100K
    QComboBox* class_cb; // the class whose values are shown: the classes, then the combined classes
    QPushButton* recompute_bt;
    QPushButton* copy_bt;
    QPushButton* close_bt;
    QPushButton* save_curves_bt;
    THotaCurvesView* curves_view; // HOTA, DetA, AssA ... over the thresholds
    QPushButton* cancel_bt; // shown while computing
    QProgressBar* busy_pb; // moves while computing
    QLabel* state_lbl; // what the values were computed with, or why there are none
    // One grid per metric family, named "<family>_sg" ("hota_sg", "clear_sg",
    // "identity_sg", "count_sg"), in the registry's order.
    std::vector<TStringGrid*> family_sg;
    // The grid of the family of that command-line name ("clear").
    TStringGrid* FamilyGrid(const char* family) const;

protected:
    void reject() override;

private:
    void Compute(double iou);
    // One tracker's values, class by class, on the worker thread.
    static TMetricsOutcome Evaluate(std::shared_ptr<const orvoStandardBoxes> boxes,
        std::shared_ptr<const orvoClassBoxes> class_boxes, const orvoStandardRun& run,
        const std::vector<std::string>& classes);
    void Computed(TMetricsOutcome outcome, const std::string& failure);
    std::vector<std::string> ClassNames() const;
    void ShowValues();
    void SetBusy(bool busy);
    // The class chosen: its values and curves.
    void ShowClass();

    TMetricsInput input_;
    TUiServices& ui_;
    QLocale locale_;
    std::vector<std::string> classes_;
    std::vector<orvoMetricsResult> results_;
    orvoMetricsResult result_; // of the class shown
    std::vector<orvoMetricsResult> compare_results_;
    orvoMetricsResult compare_result_;
    bool has_values_ = false;
    bool busy_ = false;
    QString computing_; // what the run going computes with
    // Closing the dialog drops the run going: the window is at once the user's again.
    TBackgroundJob<TMetricsOutcome> job_{this, [this](TMetricsOutcome outcome, const std::string& failure) {
        RunHandler(ui_, [&] { Computed(std::move(outcome), failure); });
    }};
};
