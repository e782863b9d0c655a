// The identification map in its sparse form: one row per tracker and object
// that met in the window's evaluation, with how often the tracker covered the
// object and the mean F-measure of those coverings, as the sparse report
// lists them. Sortable by any column and searchable by ID, for sequences
// whose thousands of IDs make the dense map unreadable.
#pragma once

#include <QAbstractTableModel>
#include <QGroupBox>
#include <vector>

#include "eval/orvo_events_eval.h"

class QLabel;
class QLineEdit;
class QTableView;

struct TIdPair {
    int32_t e_id = 0;
    int32_t gt_id = 0;
    double count = 0;
    double mean_fmeasure = 0;
};

// The pairs of the context's last evaluation.
std::vector<TIdPair> IdPairs(const orvoEventsEval& context);

class TIdPairsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn { ColE, ColGt, ColCount, ColFmeasure, ColumnCount };

    explicit TIdPairsModel(QObject* parent = nullptr);

    void SetPairs(std::vector<TIdPair> pairs);
    // Rows whose tracker or object ID is one of `ids` (none: every row).
    void SetFilter(std::vector<int32_t> ids);
    const TIdPair& Pair(int row) const { return pairs_[shown_.at(static_cast<size_t>(row))]; }
    int TotalCount() const { return static_cast<int>(pairs_.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    void Rebuild();

    std::vector<TIdPair> pairs_;
    std::vector<int32_t> ids_;
    std::vector<uint32_t> shown_;
    int sort_column_ = ColE;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};

class TIdPairsPanel : public QGroupBox {
    Q_OBJECT

public:
    explicit TIdPairsPanel(QWidget* parent = nullptr);

    void SetPairs(std::vector<TIdPair> pairs);
    TIdPairsModel* Model() const { return model_; }
    QTableView* View() const { return view_; }
    QLineEdit* search_ed;

signals:
    // A pair was clicked: its object's timeline is to be shown.
    void pairChosen(int32_t e_id, int32_t gt_id);

private:
    void UpdateCount();

    TIdPairsModel* model_;
    QTableView* view_;
    QLabel* count_lbl_;
};
