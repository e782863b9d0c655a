/*
 * IdPairs turns the window's identification map into one TIdPair per met cell, reading each cell's
 * F-measure sum from a second map with its own cursor. TIdPairsModel keeps every pair and a vector
 * of indices into them, the rows shown. Rebuild recomputes those indices on each new pair list,
 * filter or sort, always filtering first and then sorting. TIdPairsPanel ties the search text to
 * the filter, a click to pairChosen and both to the "of" count.
 */
#include "app/id_pairs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "app/event_list.h"

std::vector<TIdPair> IdPairs(const orvoEventsEval& context)
{
    const orvoIdMatrix& map = context.id_map;
    const orvoIdMatrix& sums = context.fsum_map;
    std::vector<TIdPair> pairs;
    pairs.reserve(map.entries.size());
    // Both maps store the same cells in the same order.
    size_t s = 0;
    for (const orvoMatrixCell& cell : map.entries) {
        // Cells that point past the ID lists are skipped, so the ID lookups below stay in range.
        if (cell.row >= map.e_count() || cell.col >= map.gt_count()) continue;
        // The cursor only moves forward, comparing (row, col) pairs in row-major order; this works
        // only because both maps are sorted that way. A cell with no match in the sums gets a sum
        // of 0.
        while (s < sums.entries.size() &&
            std::tie(sums.entries[s].row, sums.entries[s].col) < std::tie(cell.row, cell.col))
            ++s;
        const float sum =
            s < sums.entries.size() && sums.entries[s].row == cell.row && sums.entries[s].col == cell.col
            ? sums.entries[s].value
            : 0.0f;
        // The mean F-measure is the sum divided by the count: a count of 4 with a sum of 3.0 gives
        // 0.75. A count of 0 gives 0 instead of a division by zero.
        pairs.push_back({map.e_ids[cell.row], map.gt_ids[cell.col], cell.value,
            cell.value == 0.0f ? 0.0 : static_cast<double>(sum / cell.value)});
    }
    return pairs;
}

TIdPairsModel::TIdPairsModel(QObject* parent) : QAbstractTableModel(parent) { }

void TIdPairsModel::SetPairs(std::vector<TIdPair> pairs)
{
    pairs_ = std::move(pairs);
    Rebuild();
}

void TIdPairsModel::SetFilter(std::vector<int32_t> ids)
{
    ids_ = std::move(ids);
    Rebuild();
}

void TIdPairsModel::Rebuild()
{
    beginResetModel();
    shown_.clear();
    for (size_t i = 0; i < pairs_.size(); ++i) {
        const TIdPair& p = pairs_[i];
        // A pair stays when its E or its GT ID is in ids_. binary_search needs ids_ in ascending
        // order; an empty list keeps every pair.
        if (!ids_.empty() && !std::binary_search(ids_.begin(), ids_.end(), p.e_id) &&
            !std::binary_search(ids_.begin(), ids_.end(), p.gt_id))
            continue;
        shown_.push_back(static_cast<uint32_t>(i));
    }
    // Every branch returns a tuple of two doubles, so the lambda has one return type. The second
    // part breaks ties: by E ID for the GT, count and F columns, by GT ID for the E column.
    const auto key = [this](uint32_t i) {
        const TIdPair& p = pairs_[i];
        switch (sort_column_) {
        case ColGt:
            return std::make_tuple(static_cast<double>(p.gt_id), static_cast<double>(p.e_id));
        case ColCount:
            return std::make_tuple(p.count, static_cast<double>(p.e_id));
        case ColFmeasure:
            return std::make_tuple(p.mean_fmeasure, static_cast<double>(p.e_id));
        default:
            return std::make_tuple(static_cast<double>(p.e_id), static_cast<double>(p.gt_id));
        }
    };
    // Only the shown indices are sorted. Descending order swaps the arguments, and the stable sort
    // keeps the pair order for keys that are fully equal.
    std::stable_sort(shown_.begin(), shown_.end(), [&](uint32_t a, uint32_t b) {
        return sort_order_ == Qt::AscendingOrder ? key(a) < key(b) : key(b) < key(a);
    });
    endResetModel();
}

// Called by the view when a header is clicked, and once by sortByColumn in the panel's
// constructor. The column is kept so that later refilters keep the order.
void TIdPairsModel::sort(int column, Qt::SortOrder order)
{
    sort_column_ = column;
    sort_order_ = order;
    Rebuild();
}

int TIdPairsModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TIdPairsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TIdPairsModel::data(const QModelIndex& index, int role) const
{
    // Rows are positions in shown_; Pair maps them to the stored pair.
    if (!index.isValid() || static_cast<size_t>(index.row()) >= shown_.size()) return {};
    const TIdPair& p = Pair(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColE:
            return QString::number(p.e_id);
        case ColGt:
            return QString::number(p.gt_id);
        case ColCount:
            // The count is printed without decimals.
            return QString::number(p.count, 'f', 0);
        case ColFmeasure:
            return QString::number(p.mean_fmeasure, 'f', 4);
        }
    }
    // Every column is numeric, so every cell is right-aligned.
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TIdPairsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kHeaders[] = {"E ID", "GT ID", "count", "mean F"};
    // A section outside the four columns gets an empty header.
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kHeaders[section]) : QVariant();
}

TIdPairsPanel::TIdPairsPanel(QWidget* parent)
    : QGroupBox(QStringLiteral("Identification map, pairs that met"), parent)
{
    setObjectName(QStringLiteral("id_pairs_panel"));
    model_ = new TIdPairsModel(this);
    search_ed = new QLineEdit(this);
    search_ed->setObjectName(QStringLiteral("pairs_search_ed"));
    search_ed->setPlaceholderText(QStringLiteral("IDs (E or GT)"));
    search_ed->setClearButtonEnabled(true);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("pairs_view"));
    view_->setModel(model_);
    view_->setSortingEnabled(true);
    // This runs the model's sort on the still empty list and sets the header's sort indicator to E
    // ascending.
    view_->sortByColumn(TIdPairsModel::ColE, Qt::AscendingOrder);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height of one text line plus 4 pixels.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    count_lbl_ = new QLabel(this);
    count_lbl_->setObjectName(QStringLiteral("pairs_count_lbl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(search_ed, 1);
    bar->addWidget(count_lbl_);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);
    // Each edit refilters the rows and updates the count.
    connect(search_ed, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_->SetFilter(SearchIds(text));
        UpdateCount();
    });
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // The clicked row is a shown row, so both IDs come through Pair and are never read by raw
        // pair index.
        if (index.isValid()) emit pairChosen(model_->Pair(index.row()).e_id, model_->Pair(index.row()).gt_id);
    });
    UpdateCount();
}

void TIdPairsPanel::SetPairs(std::vector<TIdPair> pairs)
{
    model_->SetPairs(std::move(pairs));
    UpdateCount();
}

void TIdPairsPanel::UpdateCount()
{
    // For example "12 of 340 pairs": the rows that pass the filter out of all pairs.
    count_lbl_->setText(QStringLiteral("%1 of %2 pairs").arg(model_->rowCount()).arg(model_->TotalCount()));
}
