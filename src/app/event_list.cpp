/*
 * A table model over a shared analysis's list of events, and the panel around it. The model keeps
 * `shown_`, indices into that list of the events that pass the filters. SetAnalysis and SetFilter
 * both rebuild it in Refilter, inside a model reset, and data() and Event() read through it. The
 * panel builds the kinds menu, the minimum-run spin box and the ID search through its base class,
 * and turns them into a filter in ApplyFilter. It answers N and P with RowAfter and RowBefore,
 * which binary-search `shown_` and so assume the listed events are ordered by frame, taken as
 * unsigned.
 */
#include "app/event_list.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <algorithm>

#include "app/view_colours.h"

namespace {

// Compares as unsigned, so a negative frame sorts after every non-negative one: -1 compares as
// 4294967295.
bool UnsignedLess(int32_t a, int32_t b)
{
    return static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
}

// A binary search, so `ids` must be sorted ascending; SearchIds returns it sorted and without
// duplicates.
bool HasId(const std::vector<int32_t>& ids, int32_t id)
{
    return std::binary_search(ids.begin(), ids.end(), id);
}

} // namespace

// Every match of an optional minus and digits is an ID, so "3, 7-9" gives 3, 7 and -9. A number
// too large for int32 fails toInt and is dropped. The result is sorted and deduplicated for HasId,
// and empty text gives an empty list, which means no ID filter.
std::vector<int32_t> SearchIds(const QString& text)
{
    std::vector<int32_t> ids;
    // Static, so the pattern is built once and not on each keystroke.
    static const QRegularExpression number(QStringLiteral("-?\\d+"));
    for (auto it = number.globalMatch(text); it.hasNext();) {
        bool ok = false;
        const int32_t id = it.next().captured().toInt(&ok);
        if (ok) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

TEventListModel::TEventListModel(QObject* parent) : QAbstractTableModel(parent) { }

QString TEventListModel::KindName(orvoListedKind kind)
{
    switch (kind) {
    case orvoListedKind::id_switch:
        return QStringLiteral("ID switch");
    case orvoListedKind::fragmentation:
        return QStringLiteral("fragmentation");
    case orvoListedKind::miss_run:
        return QStringLiteral("missed");
    case orvoListedKind::false_positive_track:
        return QStringLiteral("false track");
    }
    return {};
}

QColor TEventListModel::KindColour(orvoListedKind kind)
{
    uint32_t rgb = 0;
    switch (kind) {
    case orvoListedKind::id_switch:
        rgb = ViewColours::kIdSwitch;
        break;
    case orvoListedKind::fragmentation:
        rgb = ViewColours::kFragmentation;
        break;
    case orvoListedKind::miss_run:
        rgb = ViewColours::kGtMissed;
        break;
    case orvoListedKind::false_positive_track:
        rgb = ViewColours::kFalsePositive;
        break;
    }
    // Setting the top byte to 0xFF makes the colour fully opaque, whatever that byte of the
    // constant held.
    return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u));
}

void TEventListModel::SetAnalysis(std::shared_ptr<const TStandardAnalysis> analysis)
{
    analysis_ = std::move(analysis);
    Refilter();
}

void TEventListModel::SetFilter(std::array<bool, kOrvoListedKinds> kinds, int min_run, std::vector<int32_t> ids)
{
    kinds_ = kinds;
    // A minimum of 0 or less is stored as 1.
    min_run_ = std::max(min_run, 1);
    ids_ = std::move(ids);
    Refilter();
}

// The reset makes attached views drop their old rows and indices. Indices are pushed in list
// order, so `shown_` keeps the analysis's order. Without an analysis nothing is shown.
void TEventListModel::Refilter()
{
    beginResetModel();
    shown_.clear();
    if (analysis_) {
        const std::vector<orvoListedEvent>& all = analysis_->Listed();
        for (size_t i = 0; i < all.size(); ++i) {
            const orvoListedEvent& e = all[i];
            // The kind is used as an index into `kinds_`, so each kind's value must lie below
            // kOrvoListedKinds.
            if (!kinds_[static_cast<size_t>(e.kind)]) continue;
            // Only runs of misses are filtered by length; the other kinds pass whatever their
            // length.
            if (e.kind == orvoListedKind::miss_run && e.length < min_run_) continue;
            // With IDs given, an event passes when its GT ID or tracker ID is searched for, each
            // only if the event has one, or, for an ID switch, its previous tracker ID.
            if (!ids_.empty() &&
                !((e.has_gt && HasId(ids_, e.gt_id)) || (e.has_tracker && HasId(ids_, e.tracker_id)) ||
                    (e.kind == orvoListedKind::id_switch && HasId(ids_, e.previous_id))))
                continue;
            shown_.push_back(static_cast<uint32_t>(i));
        }
    }
    endResetModel();
}

// `at()` throws on a row outside `shown_`. `shown_` is only non-empty while an analysis is set, so
// `analysis_` is not null here.
const orvoListedEvent& TEventListModel::Event(int row) const
{
    return analysis_->Listed()[shown_.at(static_cast<size_t>(row))];
}

int TEventListModel::TotalCount() const
{
    return analysis_ ? static_cast<int>(analysis_->Listed().size()) : 0;
}

// upper_bound finds the first shown event with a frame greater than `frame`. With shown frames 5,
// 8, 8, 12 and frame 8 it gives row 3, the one at 12; past the end it gives -1.
int TEventListModel::RowAfter(int32_t frame) const
{
    const auto at = std::upper_bound(shown_.begin(), shown_.end(), frame,
        [this](int32_t f, uint32_t i) { return UnsignedLess(f, analysis_->Listed()[i].frame); });
    return at == shown_.end() ? -1 : static_cast<int>(at - shown_.begin());
}

// lower_bound finds the first shown event at or after `frame`, and the row before it is the last
// one earlier. With frames 5, 8, 8, 12 and frame 8, lower_bound stops at row 1, so the result is
// row 0; at the first row it gives -1.
int TEventListModel::RowBefore(int32_t frame) const
{
    const auto at = std::lower_bound(shown_.begin(), shown_.end(), frame,
        [this](uint32_t i, int32_t f) { return UnsignedLess(analysis_->Listed()[i].frame, f); });
    return at == shown_.begin() ? -1 : static_cast<int>(at - shown_.begin()) - 1;
}

// A flat table: a valid parent has no children.
int TEventListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TEventListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// A fragmentation with length 0 leaves out the count of frames; runs and false tracks give their
// length and their first and last frames.
QString TEventListModel::Detail(const orvoListedEvent& e) const
{
    switch (e.kind) {
    case orvoListedKind::id_switch:
        return QStringLiteral("GT %1: %2 \u2192 %3").arg(e.gt_id).arg(e.previous_id).arg(e.tracker_id);
    case orvoListedKind::fragmentation:
        return e.length > 0 ? QStringLiteral("matched again after %1 frames").arg(e.length)
                            : QStringLiteral("matched again");
    case orvoListedKind::miss_run:
        return QStringLiteral("%1 boxes missed, frames %2 to %3")
            .arg(e.length)
            .arg(e.frame)
            .arg(e.last_frame);
    case orvoListedKind::false_positive_track:
        return QStringLiteral("never matched: %1 boxes, frames %2 to %3")
            .arg(e.length)
            .arg(e.frame)
            .arg(e.last_frame);
    }
    return {};
}

QVariant TEventListModel::data(const QModelIndex& index, int role) const
{
    // Indexes past `shown_` get nothing, so a view still holding an old index reads no stale
    // event.
    if (!index.isValid() || static_cast<size_t>(index.row()) >= shown_.size()) return {};
    const orvoListedEvent& e = Event(index.row());
    // Display and tool tip share the text, so a cut-off cell shows in full when hovered.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case ColFrame:
            return QString::number(e.frame);
        case ColEvent:
            return KindName(e.kind);
        case ColGt:
            return e.has_gt ? QString::number(e.gt_id) : QString();
        case ColTracker:
            return e.has_tracker ? QString::number(e.tracker_id) : QString();
        case ColDetail:
            return Detail(e);
        }
    }
    // Only the Event column gets the kind's colour as its decoration swatch.
    if (role == Qt::DecorationRole && index.column() == ColEvent) return KindColour(e.kind);
    // The numeric columns (frame, GT, tracker) are right-aligned; Event and What keep the default.
    if (role == Qt::TextAlignmentRole && index.column() != ColEvent && index.column() != ColDetail)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TEventListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kHeaders[] = {"Frame", "Event", "GT", "Tracker", "What"};
    // The headers follow the TColumn order; a section out of range gives a null value.
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kHeaders[section]) : QVariant();
}

TEventListPanel::TEventListPanel(QWidget* parent) : TFilteredList(QStringLiteral("Events"), QStringLiteral("events"), parent)
{
    setObjectName(QStringLiteral("event_list_panel"));
    setToolTip(
        QStringLiteral("The standard metrics' ID switches, fragmentations, runs of misses and false tracks; "
                       "a click shows the frame, N and P the next and the previous"));
    model_ = new TEventListModel(this);

    // This table must follow the numeric order of orvoListedKind: ApplyFilter copies kind_act[k]
    // to kinds[k], and Refilter indexes those flags by the event's kind.
    const TListKind kinds[kOrvoListedKinds] = {
        {"events_switch_act", "ID switches", "A GT ID matched to another tracker ID than at its last match",
            TEventListModel::KindColour(orvoListedKind::id_switch)},
        {"events_frag_act", "Fragmentations", "A GT ID matched again after frames without a match",
            TEventListModel::KindColour(orvoListedKind::fragmentation)},
        {"events_miss_act", "Runs of misses",
            "A GT ID missed in as many frames in a row as the number beside, or more",
            TEventListModel::KindColour(orvoListedKind::miss_run)},
        {"events_fp_act", "False tracks", "A tracker ID never matched to a GT ID",
            TEventListModel::KindColour(orvoListedKind::false_positive_track)},
    };
    const std::vector<QAction*> actions = AddKinds(
        kinds, QStringLiteral("The kinds of events listed; N and P go to the next and the previous of them"));
    // AddKinds returns one action per kind, in the table's order, so exactly kOrvoListedKinds
    // actions are copied.
    std::copy(actions.begin(), actions.end(), kind_act);
    min_run_sb = new QSpinBox(this);
    min_run_sb->setObjectName(QStringLiteral("events_min_run_sb"));
    min_run_sb->setRange(1, 1000000);
    // 10 matches the model's default `min_run_`, so the first filter matches what the model starts
    // with.
    min_run_sb->setValue(10);
    min_run_sb->setPrefix(QStringLiteral("misses \u2265 "));
    min_run_sb->setToolTip(QStringLiteral("Runs of misses of a GT ID are listed from this many frames on"));
    connect(min_run_sb, &QSpinBox::valueChanged, this, &TEventListPanel::ApplyFilter);
    SetSearch(QStringLiteral("IDs"), QStringLiteral("Only the events of these GT or tracker IDs"));
    // Build lays out the widgets made above and sets the model on the view, so it comes after
    // AddKinds and the spin box.
    Build(model_, {min_run_sb});

    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const QFontMetrics metrics = view_->fontMetrics();
    // Six zeros plus 10 px of padding, shared by the Frame, GT and Tracker columns.
    const int digits = metrics.horizontalAdvance(QStringLiteral("000000")) + 10;
    view_->setColumnWidth(TEventListModel::ColFrame, digits);
    view_->setColumnWidth(
        TEventListModel::ColEvent, metrics.horizontalAdvance(QStringLiteral("fragmentation")) + 30);
    view_->setColumnWidth(TEventListModel::ColGt, digits);
    view_->setColumnWidth(TEventListModel::ColTracker, digits);
    // Both a click and activation (Enter or double-click) choose the event; an invalid index is
    // ignored.
    const auto choose = [this](const QModelIndex& index) {
        if (index.isValid()) emit eventChosen(model_->Event(index.row()));
    };
    connect(view_, &QTableView::clicked, this, choose);
    connect(view_, &QTableView::activated, this, choose);
    // The panel starts with no analysis, so the empty label shows this hint until a sequence is
    // evaluated.
    SetAnalysis(
        nullptr, QStringLiteral("The standard metrics' events show here once the sequence is evaluated."));
}

void TEventListPanel::SetAnalysis(std::shared_ptr<const TStandardAnalysis> analysis, const QString& why)
{
    // Read before the move, since `analysis` is empty afterwards.
    const bool listed = analysis != nullptr;
    model_->SetAnalysis(std::move(analysis));
    SetListed(listed, why);
}

// Called by the base class on each change of kind, search text or listing, and by the spin box.
// Without an analysis the count label is blanked.
void TEventListPanel::ApplyFilter()
{
    std::array<bool, kOrvoListedKinds> kinds{};
    for (int k = 0; k < kOrvoListedKinds; ++k)
        kinds[static_cast<size_t>(k)] = kind_act[k]->isChecked();
    model_->SetFilter(kinds, min_run_sb->value(), SearchIds(search_ed->text()));
    count_lbl->setText(Listed()
            ? QStringLiteral("%1 of %2 events shown").arg(model_->ShownCount()).arg(model_->TotalCount())
            : QString());
}

// A row outside the shown ones is ignored. setCurrentIndex does not emit clicked or activated, so
// no eventChosen follows.
void TEventListPanel::SelectRow(int row)
{
    if (row < 0 || row >= model_->ShownCount()) return;
    const QModelIndex index = model_->index(row, 0);
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
}

// When the current row is at the shown frame, the step goes from that row, so several events at
// one frame are visited in turn. With frames 5, 8, 8, 12 and row 1 current at frame 8, the result
// is row 2; with no such row it is RowAfter(8), row 3.
std::optional<orvoListedEvent> TEventListPanel::Next(int32_t frame)
{
    const QModelIndex current = view_->currentIndex();
    int row = current.isValid() && model_->Event(current.row()).frame == frame ? current.row() + 1
                                                                               : model_->RowAfter(frame);
    // Past either end the selection stays and no event is returned.
    if (row < 0 || row >= model_->ShownCount()) return std::nullopt;
    SelectRow(row);
    return model_->Event(row);
}

// Mirrors Next: with row 2 current at frame 8 the result is row 1; otherwise it is RowBefore(8),
// row 0.
std::optional<orvoListedEvent> TEventListPanel::Previous(int32_t frame)
{
    const QModelIndex current = view_->currentIndex();
    int row = current.isValid() && model_->Event(current.row()).frame == frame ? current.row() - 1
                                                                               : model_->RowBefore(frame);
    if (row < 0 || row >= model_->ShownCount()) return std::nullopt;
    SelectRow(row);
    return model_->Event(row);
}
