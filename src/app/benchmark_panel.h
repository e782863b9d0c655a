// The benchmark panel: every tracker on every sequence of a benchmark, and
// each tracker over all of them (COMBINED), with the batch table's headline
// values, evaluated in the background by the batch command's own run. A row
// chosen (double-click or Enter) asks the window to load that sequence and
// tracker.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/background_job.h"
#include "app/benchmark_values.h"
#include "session/orvo_benchmark_run.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

// What a chosen row names.
struct TBenchmarkItem {
    QString sequence, tracker;
    QString gt_file, tracker_file;
    QString images; // the sequence's img1/ folder (MOTChallenge); empty: none is known
    QString compare_tracker, compare_file; // the tracker to compare with; empty: none
    orvoPreprocessing preprocessing = orvoPreprocessing::mot17; // the benchmark's, as batch applies it
};

// The values of one class of a run (class_index into options.classes), keyed
// by the summary's names as the batch command's tables print them.
TBenchmarkValues BenchmarkValuesOf(const orvoBenchmarkPlan& plan, const orvoBenchmarkOutcome& outcome,
    const std::vector<std::string>& classes, size_t class_index);

class TBenchmarkPanel : public QWidget {
    Q_OBJECT

public:
    explicit TBenchmarkPanel(QWidget* parent = nullptr);
    // Cancels a run going and waits for it.
    ~TBenchmarkPanel() override;

    // Numbers are shown with the locale's decimal separator.
    void SetLocale(const QLocale& locale);

    // Lists the plan's items and evaluates them with the batch command's
    // defaults; a run going is cancelled first. warnings: what listing the
    // benchmark noticed.
    void Start(const orvoBenchmarkPlan& plan, const orvoWarnings& warnings);
    bool Running() const;
    void Cancel();
    // Runs the event loop until the run going has ended.
    void WaitForRun();

    // The values of the class shown, per sequence and COMBINED.
    TBenchmarkValues Values() const;
    // The item of a row of the table as shown (sorted); false for a COMBINED
    // row or a row out of range.
    bool ItemAt(int row, TBenchmarkItem* item) const;

    // The table's columns: the tracker, the sequence, the values the metrics'
    // registry gives the panel, then the note.
    enum TColumn { ColTracker, ColSequence, ColFirstValue };
    // The column of a value by its summary name ("HOTA"), or -1.
    static int ValueColumn(const char* name);
    static int NoteColumn();

    // How the run went.
    QString StateText() const;
    // What the window loaded of the benchmark (a row's sequence and trackers).
    void ShowLoaded(const QString& text);

signals:
    void itemChosen(const TBenchmarkItem& item);
    void runEnded();

private:
    QLabel* title_lbl;
    QComboBox* class_cb; // shown when the benchmark has more than one class
    QComboBox* compare_cb; // "No comparison", then the trackers
    QTableView* table;
    QProgressBar* progress_pb;
    QPushButton* cancel_btn;
    QPushButton* export_btn; // enabled once a run has ended
    QLabel* state_lbl; // how the run went
    QLabel* loaded_lbl; // what the window loaded of the benchmark

    struct TRun;
    void RunEnded(const std::string& failure);
    // The rows of the class chosen; values once the run has ended.
    void FillRows();
    void RowActivated(const QModelIndex& index);

    QStandardItemModel* model_;
    QSortFilterProxyModel* proxy_;
    // The run's outcome is in its TRun; the job settles whether it threw.
    TBackgroundJob<bool> job_{this, [this](bool, const std::string& failure) { RunEnded(failure); }};
    std::shared_ptr<TRun> run_; // the run going, or the last one
    QStringList warnings_;
    QChar decimal_point_ = QLatin1Char('.');
};
