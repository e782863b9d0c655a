/*
 * Builds the timelines panel. A bar of side and sort lists with Fit and Save buttons sits above a
 * TTimelineView, and a splitter sets this beside an ID pairs panel. SetAnalysis stores the
 * analysis and calls Rebuild, which orders the rows of the chosen side and hands the view the
 * analysis's timeline data, keeping the time window when the length is unchanged. Changing either
 * list rebuilds, and each rebuild reapplies the stored pick; Pick may switch sides, which rebuilds
 * and comes back into Pick. Clicks and tooltips turn a view row into its track through the
 * analysis.
 */
#include "app/track_timelines.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "app/analysis_colours.h"
#include "app/id_pairs.h"
#include "controls/elidedlabel.h"
#include "controls/timelineview.h"

namespace {

// E.g. 10 frames with 7 matched give 0.3; a track with no frames gives 0 rather than a division by
// zero.
double MissRatio(const orvoTrackSummary& track)
{
    return track.frames > 0 ? 1.0 - static_cast<double>(track.matched) / static_cast<double>(track.frames)
                            : 0.0;
}

} // namespace

TTimelinesPanel::TTimelinesPanel(QWidget* parent) : QGroupBox(QStringLiteral("Track timelines"), parent)
{
    setObjectName(QStringLiteral("timelines_panel"));
    side_cb = new QComboBox(this);
    side_cb->setObjectName(QStringLiteral("timelines_side_cb"));
    side_cb->addItem(QStringLiteral("GT tracks"));
    side_cb->addItem(QStringLiteral("Tracker tracks"));
    sort_cb = new QComboBox(this);
    sort_cb->setObjectName(QStringLiteral("timelines_sort_cb"));
    // Each item carries its TSort as data; Rebuild reads the data, and SortBy finds the item by
    // it, so neither depends on the items' order.
    sort_cb->addItem(QStringLiteral("by ID"), SortId);
    sort_cb->addItem(QStringLiteral("by ID switches"), SortSwitches);
    sort_cb->addItem(QStringLiteral("by fragmentations"), SortFragmentations);
    sort_cb->addItem(QStringLiteral("by miss ratio"), SortMissRatio);
    sort_cb->addItem(QStringLiteral("by length"), SortLength);
    sort_cb->setToolTip(
        QStringLiteral("Tracker tracks: ID switches count the GT IDs a track went on with, the miss "
                       "ratio its false positives"));
    fit_bt_ = new QPushButton(QStringLiteral("Fit"), this);
    fit_bt_->setObjectName(QStringLiteral("timelines_fit_bt"));
    fit_bt_->setToolTip(QStringLiteral("Show every frame"));
    export_bt_ = new QPushButton(QStringLiteral("Save..."), this);
    export_bt_->setObjectName(QStringLiteral("timelines_export_bt"));
    export_bt_->setToolTip(QStringLiteral("Save the timelines as a picture"));
    state_lbl_ = new TElidedLabel(this);
    state_lbl_->setObjectName(QStringLiteral("timelines_state_lbl"));
    for (QWidget* w : {static_cast<QWidget*>(fit_bt_), static_cast<QWidget*>(export_bt_),
             static_cast<QWidget*>(side_cb), static_cast<QWidget*>(sort_cb)})
        w->setFixedHeight(20);
    // In a narrow panel the lists give way; a button's text is never cut.
    for (QPushButton* b : {fit_bt_, export_bt_})
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The pairs beside the timelines and their bar, so that they get the
    // panel's whole height.
    auto* left = new QWidget(this);
    view_ = new TTimelineView(left);
    // The text shown over rows comes from SetToolTipText below instead.
    view_->setToolTip(QString());
    pairs_ = new TIdPairsPanel(this);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(side_cb);
    bar->addWidget(sort_cb);
    bar->addWidget(state_lbl_, 1);
    bar->addWidget(fit_bt_);
    bar->addWidget(export_bt_);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(0, 0, 0, 0);
    left_layout->setSpacing(3);
    left_layout->addLayout(bar);
    left_layout->addWidget(view_, 1);
    split_ = new QSplitter(Qt::Horizontal, this);
    split_->setObjectName(QStringLiteral("timelines_split"));
    // Neither side can be dragged down to nothing.
    split_->setChildrenCollapsible(false);
    split_->addWidget(left);
    split_->addWidget(pairs_);
    // Extra width goes four parts to the timelines and one part to the pairs.
    split_->setStretchFactor(0, 4);
    split_->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addWidget(split_, 1);

    connect(side_cb, &QComboBox::currentIndexChanged, this, [this] { Rebuild(); });
    connect(sort_cb, &QComboBox::currentIndexChanged, this, [this] { Rebuild(); });
    connect(fit_bt_, &QPushButton::clicked, view_, &TTimelineView::Fit);
    connect(export_bt_, &QPushButton::clicked, this, &TTimelinesPanel::exportRequested);
    connect(view_, &TTimelineView::timeWindowChanged, this, &TTimelinesPanel::windowChanged);
    // A click sends the side shown, the track's ID and the clicked index; it is ignored before any
    // analysis.
    connect(view_, &TTimelineView::clicked, this, [this](uint32_t row, int index) {
        if (!analysis_) return;
        const bool gt = ShowsGt();
        emit trackClicked(gt, analysis_->Track(gt, row).id, index);
    });
    view_->SetToolTipText([this](uint32_t row, int index) { return TipText(row, index); });
    // The panel starts empty, with the message telling when timelines appear.
    SetAnalysis(nullptr, QStringLiteral("The tracks' timelines show here once the sequence is evaluated."));
}

bool TTimelinesPanel::ShowsGt() const
{
    return side_cb->currentIndex() == 0;
}

void TTimelinesPanel::ShowSide(bool gt)
{
    side_cb->setCurrentIndex(gt ? 0 : 1);
}

void TTimelinesPanel::SortBy(TSort sort)
{
    sort_cb->setCurrentIndex(sort_cb->findData(sort));
}

void TTimelinesPanel::SetFrameNumber(std::function<int64_t(int)> number)
{
    // A copy is kept for the tooltips before the function is moved into the view.
    frame_number_ = number;
    view_->SetTimeNumber(std::move(number));
}

void TTimelinesPanel::SetAnalysis(std::shared_ptr<const TStandardAnalysis> analysis, const QString& why)
{
    analysis_ = std::move(analysis);
    // The reason shows only while there is no analysis.
    state_lbl_->SetFullText(analysis_ ? QString() : why);
    Rebuild();
}

void TTimelinesPanel::Rebuild()
{
    if (!analysis_) {
        view_->SetData(nullptr);
        return;
    }
    const bool gt = ShowsGt();
    const TTimelineData& lines = analysis_->Timelines(gt);
    const std::vector<orvoTrackSummary>& tracks =
        gt ? analysis_->Events().gt_tracks : analysis_->Events().tracker_tracks;
    std::vector<uint32_t> order(tracks.size());
    // Rows start in the analysis's own order 0, 1, 2 ...
    std::iota(order.begin(), order.end(), 0u);
    const auto sort = static_cast<TSort>(sort_cb->currentData().toInt());
    const auto by_id = [&](uint32_t a, uint32_t b) { return tracks[a].id < tracks[b].id; };
    // The most telling first; ties by ID.
    const auto descending = [&](auto key) {
        // Sorted by ID first, so the stable sort by key keeps ID order among ties. E.g. IDs 5, 2,
        // 9 with keys 1, 3, 1 give the order 2, 5, 9.
        std::stable_sort(order.begin(), order.end(), by_id);
        std::stable_sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return key(tracks[a]) > key(tracks[b]); });
    };
    switch (sort) {
    case SortId:
        std::stable_sort(order.begin(), order.end(), by_id);
        break;
    case SortSwitches:
        // On the tracker side the count of GT tracks that matched it stands in for ID switches.
        descending([gt](const orvoTrackSummary& t) {
            return gt ? static_cast<double>(t.id_switches) : static_cast<double>(t.covers.size());
        });
        break;
    case SortFragmentations:
        descending([](const orvoTrackSummary& t) { return static_cast<double>(t.fragmentations); });
        break;
    case SortMissRatio:
        descending([](const orvoTrackSummary& t) { return MissRatio(t); });
        break;
    case SortLength:
        descending([](const orvoTrackSummary& t) { return static_cast<double>(t.frames); });
        break;
    }
    // The current zoom is read before SetData replaces the data.
    const int first = view_->WindowFirst(), count = view_->WindowCount();
    // The window is restored only if the old data had the same length, e.g. on a side or sort
    // change; an analysis of a different length starts from the view's default.
    const bool had = view_->Data() != nullptr && view_->Data()->length == lines.length;
    // The aliasing shared_ptr points at the timelines but keeps the whole analysis alive while the
    // view holds them.
    view_->SetData(std::shared_ptr<const TTimelineData>(analysis_, &lines), std::move(order));
    if (had) view_->SetTimeWindow(first, count);
    // The rows have moved, so the picked track's row is looked up again.
    Pick(pick_);
}

void TTimelinesPanel::SetCurrent(int index)
{
    view_->SetCursor(index);
}

void TTimelinesPanel::SetTimeWindow(int first, int count)
{
    view_->SetTimeWindow(first, count);
}

void TTimelinesPanel::Pick(const TTrackPick& pick)
{
    pick_ = pick;
    // An invalid pick, or no analysis, clears the selection.
    if (!analysis_ || !pick.valid) {
        view_->SetSelectedRow(-1, false);
        return;
    }
    if (pick.gt != ShowsGt()) {
        ShowSide(pick.gt); // rebuilds, and comes back here
        return;
    }
    // TrackRow turns the picked ID into its row on the side shown.
    view_->SetSelectedRow(analysis_->TrackRow(pick.gt, pick.id), true);
}

QString TTimelinesPanel::TipText(uint32_t row, int index) const
{
    if (!analysis_) return {};
    const bool gt = ShowsGt();
    const orvoTrackSummary& t = analysis_->Track(gt, row);
    QString text = QStringLiteral("%1 %2: %3 boxes, frames %4 to %5, %6 matched")
                       .arg(gt ? QStringLiteral("GT") : QStringLiteral("Tracker"))
                       .arg(t.id)
                       .arg(t.frames)
                       .arg(t.first_frame)
                       .arg(t.last_frame)
                       .arg(t.matched);
    if (gt) text += QStringLiteral(" (%1)").arg(QString::fromLatin1(orvo_track_class_name(t.track_class)));
    if (!t.covers.empty()) {
        QStringList covers;
        // Lists at most six matching tracks with their frame counts, then "..." when there are
        // more.
        for (size_t i = 0; i < t.covers.size() && i < 6; ++i)
            covers << QStringLiteral("%1 (%2)").arg(t.covers[i].id).arg(t.covers[i].frames);
        if (t.covers.size() > 6) covers << QStringLiteral("...");
        text += QStringLiteral("\nmatched by %1").arg(covers.join(QStringLiteral(", ")));
    }
    if (gt)
        text +=
            QStringLiteral("\n%1 ID switches, %2 fragmentations").arg(t.id_switches).arg(t.fragmentations);
    if (t.not_evaluated > 0) text += QStringLiteral("\n%1 boxes not evaluated").arg(t.not_evaluated);
    if (t.has_partner)
        text += QStringLiteral("\nidentity partner %1 (%2 frames)").arg(t.partner).arg(t.partner_frames);
    // The index is shown as a frame number when a mapping was set, otherwise as the index itself.
    if (index >= 0) text += QStringLiteral("\nframe %1").arg(frame_number_ ? frame_number_(index) : index);
    return text;
}

void TTimelinesPanel::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    // A panel squeezed to its title and controls shows no part of a row.
    split_->setVisible(height() >= 90);
}

QSize TTimelinesPanel::PictureSize() const
{
    // The picture has the visible rows' size, not the whole panel's.
    return view_->viewport()->size();
}

void TTimelinesPanel::PaintPicture(QPainter& painter, QSize size) const
{
    // The view renders its own rows into the painter at the given size.
    view_->Render(painter, size);
}
