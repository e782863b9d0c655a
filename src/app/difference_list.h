// The difference list: the frames where two trackers on the same Ground Truth
// differ in kind (a GT box one matches and the other misses, an ID switch of
// one only, false positives that differ in number), by frame, filtered by kind
// and by GT ID. A model over the list (no widget per row); a click on a row
// goes to its frame and picks its GT box.
#pragma once

#include <QAbstractTableModel>
#include <array>
#include <vector>

#include "app/filtered_list.h"
#include "session/orvo_tracker_differences.h"

class QAction;

class TDifferenceModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn { ColFrame, ColGt, ColFirst, ColSecond, ColKind, ColumnCount };

    explicit TDifferenceModel(QObject* parent = nullptr);

    // names: what the columns call the two trackers.
    void SetDifferences(std::vector<orvoTrackerDifference> differences, std::array<QString, 2> names);
    // The differences shown: of the kinds on, of one of the GT IDs (none: any).
    void SetFilter(std::array<bool, kOrvoDifferenceKinds> kinds, std::vector<int32_t> ids);

    const orvoTrackerDifference& Difference(int row) const;
    int ShownCount() const { return static_cast<int>(shown_.size()); }
    int TotalCount() const { return static_cast<int>(all_.size()); }

    static QString KindName(orvoDifferenceKind kind);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void Refilter();
    QString Side(const orvoTrackerDifference& d, int k) const;

    std::vector<orvoTrackerDifference> all_;
    std::array<QString, 2> names_;
    std::array<bool, kOrvoDifferenceKinds> kinds_{true, true, true};
    std::vector<int32_t> ids_; // sorted
    std::vector<uint32_t> shown_; // indices into all_
};

class TDifferenceListPanel : public TFilteredList {
    Q_OBJECT

public:
    explicit TDifferenceListPanel(QWidget* parent = nullptr);

    // The differences of the two trackers named; `why` is shown in the list's
    // place while there are none to show (no second tracker, computing).
    void SetDifferences(std::vector<orvoTrackerDifference> differences, std::array<QString, 2> names);
    void Clear(const QString& why);
    TDifferenceModel* Model() const { return model_; }

    QAction* kind_act[kOrvoDifferenceKinds];

signals:
    // The user chose a difference: its frame is to be shown and its GT box picked.
    void differenceChosen(const orvoTrackerDifference& difference);

private:
    void ApplyFilter() override;

    TDifferenceModel* model_;
};
