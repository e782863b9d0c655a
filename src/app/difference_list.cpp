/*
 * Lists the frames where two trackers differ in kind, as a flat table model over a vector, with a
 * panel that filters it and reports a chosen row. SetDifferences stores the full list, and
 * SetFilter stores which kinds are on and which GT IDs are searched. Both go through Refilter,
 * which rebuilds shown_, the indices of the rows that pass, inside a model reset. The panel builds
 * its kind actions and ID search on the filtered-list base. Its ApplyFilter reads them back into
 * SetFilter and updates the count label. A click or activation on a row emits differenceChosen
 * with that row's difference.
 */
#include "app/difference_list.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>

#include "app/event_list.h"
#include "app/view_colours.h"

namespace {

QColor KindColour(orvoDifferenceKind kind)
{
    // Misses take the default colour; the other two kinds override it.
    uint32_t rgb = ViewColours::kGtMissed;
    if (kind == orvoDifferenceKind::id_switch) rgb = ViewColours::kIdSwitch;
    if (kind == orvoDifferenceKind::false_positives) rgb = ViewColours::kFalsePositive;
    // Forces full alpha onto the 0xRRGGBB value, so the colour is opaque.
    return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u));
}

} // namespace

TDifferenceModel::TDifferenceModel(QObject* parent) : QAbstractTableModel(parent) { }

QString TDifferenceModel::KindName(orvoDifferenceKind kind)
{
    switch (kind) {
    case orvoDifferenceKind::miss:
        return QStringLiteral("missed by one");
    case orvoDifferenceKind::id_switch:
        return QStringLiteral("ID switch in one");
    case orvoDifferenceKind::false_positives:
        return QStringLiteral("false positives");
    }
    return {};
}

void TDifferenceModel::SetDifferences(
    std::vector<orvoTrackerDifference> differences, std::array<QString, 2> names)
{
    all_ = std::move(differences);
    names_ = std::move(names);
    Refilter();
}

void TDifferenceModel::SetFilter(std::array<bool, kOrvoDifferenceKinds> kinds, std::vector<int32_t> ids)
{
    kinds_ = kinds;
    ids_ = std::move(ids);
    Refilter();
}

void TDifferenceModel::Refilter()
{
    // A full model reset, because shown_ can change in length and order arbitrarily.
    beginResetModel();
    shown_.clear();
    for (size_t i = 0; i < all_.size(); ++i) {
        const orvoTrackerDifference& d = all_[i];
        // kinds_ is indexed by the kind's enum value, so the flags must follow
        // orvoDifferenceKind's order.
        if (!kinds_[static_cast<size_t>(d.kind)]) continue;
        // False positives belong to no GT ID: an ID search leaves them out.
        if (!ids_.empty() &&
            (d.kind == orvoDifferenceKind::false_positives ||
                !std::binary_search(ids_.begin(), ids_.end(), d.gt_id)))
            continue;
        shown_.push_back(static_cast<uint32_t>(i));
    }
    endResetModel();
}

const orvoTrackerDifference& TDifferenceModel::Difference(int row) const
{
    // at() throws std::out_of_range for a row outside the shown rows, instead of reading past
    // shown_.
    return all_[shown_.at(static_cast<size_t>(row))];
}

int TDifferenceModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TDifferenceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// What tracker k did: its ID on the GT box, "missed", "switched from", or its false positives.
QString TDifferenceModel::Side(const orvoTrackerDifference& d, int k) const
{
    const auto at = static_cast<size_t>(k);
    if (d.kind == orvoDifferenceKind::false_positives) return QString::number(d.false_positives[at]);
    if (!d.matched[at]) return QStringLiteral("missed");
    // Only the tracker that switched shows the change, as previous ID → current ID. The other
    // tracker shows its plain ID.
    if (d.kind == orvoDifferenceKind::id_switch && d.which == k)
        return QStringLiteral("%1 \u2192 %2").arg(d.previous_id).arg(d.tracker_id[at]);
    return QString::number(d.tracker_id[at]);
}

QVariant TDifferenceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || static_cast<size_t>(index.row()) >= shown_.size()) return {};
    const orvoTrackerDifference& d = Difference(index.row());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case ColFrame:
            // The frame is shown as an unsigned 32-bit number.
            return QString::number(static_cast<uint32_t>(d.frame));
        case ColKind:
            return KindName(d.kind);
        case ColGt:
            // False positives belong to no GT box, so that cell stays blank.
            return d.kind == orvoDifferenceKind::false_positives ? QString() : QString::number(d.gt_id);
        case ColFirst:
            return Side(d, 0);
        case ColSecond:
            return Side(d, 1);
        }
    }
    if (role == Qt::DecorationRole && index.column() == ColKind) return KindColour(d.kind);
    // Numbers are right-aligned; only the kind column, with its colour swatch, keeps the default
    // alignment.
    if (role == Qt::TextAlignmentRole && index.column() != ColKind)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TDifferenceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::ToolTipRole && (section == ColFirst || section == ColSecond))
        return names_[static_cast<size_t>(section - ColFirst)];
    if (role != Qt::DisplayRole) return {};
    switch (section) {
    case ColFrame:
        return QStringLiteral("Frame");
    case ColKind:
        return QStringLiteral("Difference");
    case ColGt:
        return QStringLiteral("GT");
    case ColFirst:
        return QStringLiteral("E");
    case ColSecond:
        return QStringLiteral("E2");
    }
    return {};
}

TDifferenceListPanel::TDifferenceListPanel(QWidget* parent)
    : TFilteredList(QStringLiteral("Differences E / E2"), QStringLiteral("differences"), parent)
{
    setObjectName(QStringLiteral("difference_list_panel"));
    setToolTip(QStringLiteral(
        "Where the two trackers differ in kind; a click shows the frame and picks the GT box"));
    model_ = new TDifferenceModel(this);

    // Listed in orvoDifferenceKind's order. ApplyFilter copies the k-th action's state into the
    // flag that Refilter looks up by the kind's value.
    const TListKind kinds[kOrvoDifferenceKinds] = {
        {"differences_miss_act", "Missed by one only", nullptr, KindColour(orvoDifferenceKind::miss)},
        {"differences_switch_act", "ID switches of one only", nullptr,
            KindColour(orvoDifferenceKind::id_switch)},
        {"differences_fp_act", "False positives differing in number", nullptr,
            KindColour(orvoDifferenceKind::false_positives)},
    };
    const std::vector<QAction*> actions = AddKinds(kinds, QStringLiteral("The kinds of differences listed"));
    std::copy(actions.begin(), actions.end(), kind_act);
    SetSearch(QStringLiteral("GT IDs"), QStringLiteral("Only the differences on these GT IDs"));
    Build(model_, {});

    const QFontMetrics metrics = view_->fontMetrics();
    // Six digits of frame number or GT ID, plus a margin.
    const int digits = metrics.horizontalAdvance(QStringLiteral("000000")) + 10;
    view_->setColumnWidth(TDifferenceModel::ColFrame, digits);
    view_->setColumnWidth(
        TDifferenceModel::ColKind, metrics.horizontalAdvance(QStringLiteral("ID switch in one")) + 30);
    view_->setColumnWidth(TDifferenceModel::ColGt, digits);
    view_->setColumnWidth(
        TDifferenceModel::ColFirst, metrics.horizontalAdvance(QStringLiteral("0000 \u2192 0000")) + 10);
    // Clicks and keyboard activation both choose the row. An invalid index, such as a click below
    // the last row, does nothing.
    const auto choose = [this](const QModelIndex& index) {
        if (index.isValid()) emit differenceChosen(model_->Difference(index.row()));
    };
    connect(view_, &QTableView::clicked, this, choose);
    connect(view_, &QTableView::activated, this, choose);
    // Until SetDifferences is called, the hint stands in the list's place.
    Clear(
        QStringLiteral("Load a second tracker (Estimation > Load comparison) to list where the two differ."));
}

void TDifferenceListPanel::SetDifferences(
    std::vector<orvoTrackerDifference> differences, std::array<QString, 2> names)
{
    model_->SetDifferences(std::move(differences), std::move(names));
    SetListed(true, QString());
}

void TDifferenceListPanel::Clear(const QString& why)
{
    model_->SetDifferences({}, {});
    SetListed(false, why);
}

void TDifferenceListPanel::ApplyFilter()
{
    std::array<bool, kOrvoDifferenceKinds> kinds{};
    for (int k = 0; k < kOrvoDifferenceKinds; ++k)
        kinds[static_cast<size_t>(k)] = kind_act[k]->isChecked();
    model_->SetFilter(kinds, SearchIds(search_ed->text()));
    // The count label stays empty while nothing is listed.
    count_lbl->setText(Listed()
            ? QStringLiteral("%1 of %2 differences shown").arg(model_->ShownCount()).arg(model_->TotalCount())
            : QString());
}
