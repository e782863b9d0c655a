// The event list: the standard metrics' ID switches, fragmentations, runs of
// misses of at least k frames and false-positive tracks, by frame, filtered by
// type and by ID. A model over the analysis's list (no widget per row), so
// that a hundred thousand events scroll and filter at once. A click on an
// event, N and P (the next and the previous event of the types shown) go to
// its frame and pick its box.
#pragma once

#include <QAbstractTableModel>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/analysis_colours.h"
#include "app/filtered_list.h"

class QAction;
class QSpinBox;

class TEventListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn { ColFrame, ColEvent, ColGt, ColTracker, ColDetail, ColumnCount };

    explicit TEventListModel(QObject* parent = nullptr);

    void SetAnalysis(std::shared_ptr<const TStandardAnalysis> analysis);
    // The events shown: of the kinds on, runs of at least min_run misses,
    // involving one of `ids` (none: any).
    void SetFilter(std::array<bool, kOrvoListedKinds> kinds, int min_run, std::vector<int32_t> ids);

    const orvoListedEvent& Event(int row) const;
    // The row of the first event shown after frame `frame` (or before it),
    // in the browser's order; -1 for none.
    int RowAfter(int32_t frame) const;
    int RowBefore(int32_t frame) const;
    int ShownCount() const { return static_cast<int>(shown_.size()); }
    int TotalCount() const;

    static QString KindName(orvoListedKind kind);
    static QColor KindColour(orvoListedKind kind);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void Refilter();
    QString Detail(const orvoListedEvent& e) const;

    std::shared_ptr<const TStandardAnalysis> analysis_;
    std::array<bool, kOrvoListedKinds> kinds_{true, true, true, true};
    int min_run_ = 10;
    std::vector<int32_t> ids_; // sorted
    std::vector<uint32_t> shown_; // indices into the analysis's list
};

class TEventListPanel : public TFilteredList {
    Q_OBJECT

public:
    explicit TEventListPanel(QWidget* parent = nullptr);

    // The events of a run of the standard metrics (null: none, with `why`
    // shown in the list's place).
    void SetAnalysis(std::shared_ptr<const TStandardAnalysis> analysis, const QString& why);
    TEventListModel* Model() const { return model_; }

    // The event N or P goes to from the frame shown; none at the end.
    std::optional<orvoListedEvent> Next(int32_t frame);
    std::optional<orvoListedEvent> Previous(int32_t frame);
    // Selects the list's row of an event shown, without activating it.
    void SelectRow(int row);

    // The kinds shown, in orvoListedKind order, in the menu of kinds_tb.
    QAction* kind_act[kOrvoListedKinds];
    QSpinBox* min_run_sb;

signals:
    // The user chose an event: its frame is to be shown and its box picked.
    void eventChosen(const orvoListedEvent& event);

private:
    void ApplyFilter() override;

    TEventListModel* model_;
};

// The IDs of a search text: its whole numbers, in any separators.
std::vector<int32_t> SearchIds(const QString& text);
