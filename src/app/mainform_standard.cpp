// The standard metrics' events after each evaluation, computed on a worker
// thread, and the views that show them: the overlay of the frame shown (or
// the frame errors' one), the event list with N and P, the track timelines
// and the standard curves under the error graphs, all picking the same track.
#include "app/mainform.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

#include "app/analysis_colours.h"
#include "app/error_graphs.h"
#include "app/event_list.h"
#include "app/frame_browser.h"
#include "app/graphs_panel.h"
#include "app/id_pairs.h"
#include "app/numbers_ui.h"
#include "app/sets_panel.h"
#include "app/standard_views.h"
#include "app/share_splitter.h"
#include "app/track_timelines.h"
#include "app/video_panel.h"
#include "controls/boxoverlay.h"
#include "platform/ui/orvo_handler.h"
#include "platform/ui/orvo_string_grid.h"
#include "session/orvo_session.h"

namespace {

// The reason ClearStandard hands to the views while nothing is computed: at start-up, when no
// boxes came or a side's event set is empty, and when a computation ends after the sequence
// stopped being evaluated.
const char kNotEvaluated[] = "The standard metrics' events show here once the sequence is evaluated.";
// Passed to standard_.Start as the text the views carry while the worker runs.
const char kComputing[] = "Computing the standard metrics' events ...";

// The views' settings that last between runs.
const char kLabelsKey[] = "views/labels";
// Each toggle in BuildViewsMenu reads its key once for its first check state and writes the key
// again on every change, so the choice outlasts the run.
const char kTrackColoursKey[] = "views/track_colours";
const char kSafeColoursKey[] = "views/safe_colours";
const char kLegendKey[] = "views/legend";
// Read with a fallback of false, so following is off until it is first switched on.
const char kFollowKey[] = "views/follow";

} // namespace

// Builds the Views menu in the order it appears. The two overlays and the two layouts are each an
// exclusive group, four display toggles and Follow are restored from QSettings, and the event
// steps get letter shortcuts. The actions made here are dereferenced later by ApplyOverlayOptions,
// so this must run before BuildStandardViews.
void TFormMain::BuildViewsMenu()
{
    mm_Views = menuBar()->addMenu(QStringLiteral("Vie&ws"));
    mm_Views->setObjectName(QStringLiteral("mm_Views"));
    // A QActionGroup is exclusive by default, so checking one overlay unchecks the other.
    auto* overlay = new QActionGroup(this);
    mm_views_errors = mm_Views->addAction(QStringLiteral("Overlay of the frame &errors"));
    mm_views_errors->setObjectName(QStringLiteral("mm_views_errors"));
    mm_views_standard = mm_Views->addAction(QStringLiteral("Overlay of the &standard metrics"));
    mm_views_standard->setObjectName(QStringLiteral("mm_views_standard"));
    for (QAction* a : {mm_views_errors, mm_views_standard}) {
        a->setCheckable(true);
        overlay->addAction(a);
    }
    // Only the starting state: ShowStandardState later sets the check from
    // views_->ShowsStandard().
    mm_views_errors->setChecked(true);
    connect(mm_views_errors, &QAction::triggered, this,
        [this] { RunHandler(ui_, [this] { ShowOverlay(false); }); });
    connect(mm_views_standard, &QAction::triggered, this,
        [this] { RunHandler(ui_, [this] { ShowOverlay(true); }); });
    mm_Views->addSeparator();
    // Captured by reference in toggle, which is only called within this function, so the object
    // outlives every use.
    const QSettings settings;
    // Adds a checkable action whose state comes from key, or fallback when unset. Each change
    // saves the key, reapplies all four options and redraws the current frame.
    const auto toggle = [&](const char* name, const QString& caption, const char* key, bool fallback) {
        QAction* a = mm_Views->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        a->setChecked(settings.value(QLatin1String(key), fallback).toBool());
        // key points at a namespace-scope array, so the captured pointer stays valid after this
        // function returns.
        connect(a, &QAction::toggled, this, [this, key](bool on) {
            QSettings().setValue(QLatin1String(key), on);
            RunHandler(ui_, [this] {
                if (!Context()) return;
                ApplyOverlayOptions();
                // A negative position wraps to a huge size_t: -1 becomes SIZE_MAX, which fails the
                // range test below and draws with a null record.
                const size_t index = static_cast<size_t>(browser_->Position());
                // The frame record is passed only while evaluated and in range. Otherwise the
                // boxes are drawn with no record.
                DrawFrameBoxes(
                    evaluated && index < Context()->frames.size() ? &Context()->frames[index] : nullptr);
            });
        });
        return a;
    };
    // Fallbacks: IDs and legend start on, a colour per ID and the safe colours start off.
    mm_views_labels = toggle("mm_views_labels", QStringLiteral("&IDs on the boxes"), kLabelsKey, true);
    mm_views_track_colours =
        toggle("mm_views_track_colours", QStringLiteral("A &colour per tracker ID"), kTrackColoursKey, false);
    mm_views_safe_colours = toggle("mm_views_safe_colours",
        QStringLiteral("Colour-&blind-safe colours for the frame errors"), kSafeColoursKey, false);
    mm_views_legend = toggle("mm_views_legend", QStringLiteral("&Legend"), kLegendKey, true);
    mm_Views->addSeparator();
    // Added without a handler. The four event steps are connected below, each with its shortcut.
    mm_views_next_event = AddItem(mm_Views, "mm_views_next_event", QStringLiteral("&Next event"), nullptr);
    mm_views_previous_event =
        AddItem(mm_Views, "mm_views_previous_event", QStringLiteral("&Previous event"), nullptr);
    mm_views_next_track_event = AddItem(
        mm_Views, "mm_views_next_track_event", QStringLiteral("Next event of the picked &track"), nullptr);
    mm_views_previous_track_event = AddItem(mm_Views, "mm_views_previous_track_event",
        QStringLiteral("Previous event of the picked tr&ack"), nullptr);
    mm_views_follow = mm_Views->addAction(QStringLiteral("&Follow the picked track"));
    mm_views_follow->setObjectName(QStringLiteral("mm_views_follow"));
    mm_views_follow->setCheckable(true);
    mm_views_follow->setChecked(QSettings().value(QLatin1String(kFollowKey), false).toBool());
    mm_views_follow->setShortcut(QKeySequence(Qt::Key_F));
    mm_views_follow->setShortcutContext(Qt::WindowShortcut);
    // Switching Follow on centres on the picked track at once, not only at the next step.
    connect(mm_views_follow, &QAction::toggled, this, [this](bool on) {
        QSettings().setValue(QLatin1String(kFollowKey), on);
        RunHandler(ui_, [this] {
            if (Context()) FollowPickedTrack();
        });
    });
    // N and P step through every listed event, and Shift with the same letter steps through the
    // picked track's events.
    mm_views_next_event->setShortcut(QKeySequence(Qt::Key_N));
    mm_views_previous_event->setShortcut(QKeySequence(Qt::Key_P));
    mm_views_next_track_event->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_N));
    mm_views_previous_track_event->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_P));
    // From any control but a text edit, which keeps its letters (a number box
    // takes none and lets them through: TSpinBoxLetters); from the menu always.
    for (auto [action, handler] : {std::pair{mm_views_next_event, &TFormMain::NextEventClick},
             std::pair{mm_views_previous_event, &TFormMain::PreviousEventClick},
             std::pair{mm_views_next_track_event, &TFormMain::NextTrackEventClick},
             std::pair{mm_views_previous_track_event, &TFormMain::PreviousTrackEventClick}}) {
        action->setShortcutContext(Qt::WindowShortcut);
        // The init-capture copies this iteration's member-function pointer into the lambda.
        connect(action, &QAction::triggered, this, [this, handler = handler] { Run(handler); });
    }
    mm_Views->addSeparator();
    mm_views_events = mm_Views->addAction(QStringLiteral("E&vent list"));
    mm_views_events->setObjectName(QStringLiteral("mm_views_events"));
    mm_views_timelines = mm_Views->addAction(QStringLiteral("Track ti&melines"));
    mm_views_timelines->setObjectName(QStringLiteral("mm_views_timelines"));
    for (QAction* a : {mm_views_events, mm_views_timelines})
        a->setCheckable(true);
    // The triggered state says whether to show or hide the panel.
    connect(mm_views_events, &QAction::triggered, this, [this](bool on) { ShowPanel(events_, on); });
    connect(mm_views_timelines, &QAction::triggered, this, [this](bool on) { ShowPanel(timelines_, on); });
    // The checks are re-read from PanelShown each time the menu opens, not kept in step with every
    // change to the panels.
    connect(mm_Views, &QMenu::aboutToShow, this, [this] {
        mm_views_events->setChecked(PanelShown(events_));
        mm_views_timelines->setChecked(PanelShown(timelines_));
    });
    mm_Views->addSeparator();
    auto* layouts = new QActionGroup(this);
    mm_views_layout_designed = mm_Views->addAction(QStringLiteral("&Designed layout"));
    mm_views_layout_designed->setObjectName(QStringLiteral("mm_views_layout_designed"));
    mm_views_layout_debugging = mm_Views->addAction(QStringLiteral("De&bugging layout: the video first"));
    mm_views_layout_debugging->setObjectName(QStringLiteral("mm_views_layout_debugging"));
    for (QAction* a : {mm_views_layout_designed, mm_views_layout_debugging}) {
        a->setCheckable(true);
        layouts->addAction(a);
    }
    // The designed layout is the starting choice of its exclusive group.
    mm_views_layout_designed->setChecked(true);
    connect(mm_views_layout_designed, &QAction::triggered, this, [this] { SetLayout(TLayout::Designed); });
    connect(mm_views_layout_debugging, &QAction::triggered, this, [this] { SetLayout(TLayout::Debugging); });
    mm_Views->addSeparator();
    mm_views_save_frame = AddItem(mm_Views, "mm_views_save_frame",
        QStringLiteral("Save the &frame picture..."), &TFormMain::SaveFramePictureClick);
    mm_views_save_graphs = AddItem(mm_Views, "mm_views_save_graphs",
        QStringLiteral("Save the &graphs picture..."), &TFormMain::SaveGraphsPictureClick);
    mm_views_save_timelines = AddItem(mm_Views, "mm_views_save_timelines",
        QStringLiteral("Save the &timelines picture..."), &TFormMain::SaveTimelinesPictureClick);
}

// Hands the four toggles to the views in a fixed order: labels, colour per ID, safe colours,
// legend.
void TFormMain::ApplyOverlayOptions()
{
    views_->SetOptions(mm_views_labels->isChecked(), mm_views_track_colours->isChecked(),
        mm_views_safe_colours->isChecked(), mm_views_legend->isChecked());
}

// Creates the standard views over the video panel, the event list, the timelines and the busy
// indicator, then starts them cleared. Needs mm_views_* from BuildViewsMenu, and ClearStandard at
// the end reaches events_, timelines_, graphs_panel_ and the busy label, so each of those must
// exist by then.
void TFormMain::BuildStandardViews()
{
    views_ = new TStandardViews(*video_, this);
    // Mask files (MOTS) draw each box's mask under it.
    views_->SetMasks([this](bool gt, int32_t id, int32_t frame, bool second) -> const orvoRle* {
        // Without a session there are no mask files, so no box gets a mask.
        if (!session_) return nullptr;
        // Ground Truth masks come from the GT files. An estimation box takes compare_files_ when
        // second is set and the estimation files otherwise.
        const orvoSetFiles& files = gt ? Files(orvoSide::gt) : second ? compare_files_ : Files(orvoSide::e);
        return files.mask_of(frame, id);
    });
    ApplyOverlayOptions();
    views_->ShowChoice();
    // A null action is a separator.
    browser_->SetOverlayOptions({mm_views_labels, mm_views_track_colours, mm_views_safe_colours, mm_views_legend,
        nullptr, mm_views_save_frame});

    events_ = new TEventListPanel(this);
    timelines_ = new TTimelinesPanel(this);
    // Frame numbers as the frame label writes them: unsigned.
    const auto frame_number = [this](int index) { return FrameNumber(index); };
    graphs_panel_->SetFrameNumber(frame_number);
    timelines_->SetFrameNumber(frame_number);

    // Fills standard_busy_lbl_ and standard_busy_pb_, which ShowStandardState shows only while a
    // computation runs.
    AddBusyIndicator(QStringLiteral("standard_busy"), &standard_busy_lbl_, &standard_busy_pb_);
    BuildEvaluationStatus();
    ClearStandard(QLatin1String(kNotEvaluated));
}

// Connects the views' signals to the form. It dereferences views_, events_, timelines_ and
// graphs_panel_, so it must run after BuildStandardViews.
void TFormMain::BindStandardViews()
{
    connect(browser_, &TFrameBrowser::overlayChosen, this,
        [this](bool standard) { RunHandler(ui_, [this, standard] { ShowOverlay(standard); }); });
    // A box pick is dropped when no sequence context exists.
    connect(views_, &TStandardViews::boxPicked, this, [this](const TTrackPick& pick) {
        RunHandler(ui_, [this, pick] {
            if (Context()) PickTrack(pick);
        });
    });
    connect(events_, &TEventListPanel::eventChosen, this,
        [this](const orvoListedEvent& e) { RunHandler(ui_, [this, e] { GoToEvent(e); }); });
    // A timeline click picks the clicked track. A negative index leaves the shown frame where it
    // is.
    connect(timelines_, &TTimelinesPanel::trackClicked, this, [this](bool gt, int32_t id, int index) {
        RunHandler(ui_, [=, this] {
            if (!Context()) return;
            PickTrack({true, gt, id});
            if (index >= 0) browser_->SetPosition(index);
        });
    });
    // Picks the pair's GT id and ignores the first argument.
    connect(timelines_->Pairs(), &TIdPairsPanel::pairChosen, this, [this](int32_t, int32_t gt_id) {
        RunHandler(ui_, [=, this] { PickTrack({true, true, gt_id}); });
    });
    // One time window for the graphs and the timelines.
    connect(graphs_panel_, &TGraphsPanel::windowChanged, timelines_, &TTimelinesPanel::SetTimeWindow);
    connect(timelines_, &TTimelinesPanel::windowChanged, graphs_panel_, &TGraphsPanel::SetWindow);
    // A picked index on the graphs moves the frame browser there.
    connect(graphs_panel_, &TGraphsPanel::indexPicked, this, [this](int index) {
        RunHandler(ui_, [this, index] {
            if (Context()) browser_->SetPosition(index);
        });
    });
    Bind(graphs_panel_, &TGraphsPanel::exportRequested, &TFormMain::SaveGraphsPictureClick);
    Bind(timelines_, &TTimelinesPanel::exportRequested, &TFormMain::SaveTimelinesPictureClick);
}

// Opens or folds panel in splitter, taking room from or giving it back to the pane at index donor.
// Unfolding a panel already open leaves the sizes as they were, and a panel not in the splitter or
// a donor out of range changes nothing.
void TFormMain::UnfoldPanel(QSplitter* splitter, QWidget* panel, int donor, bool unfold)
{
    const int index = splitter->indexOf(panel);
    QList<int> sizes = splitter->sizes();
    if (index < 0 || donor < 0 || donor >= sizes.size()) return;
    if (unfold && sizes[index] == 0) {
        // A third of what the donor has, at least the panel's minimum.
        const bool across = splitter->orientation() == Qt::Horizontal;
        const int minimum = across ? panel->minimumWidth() : panel->minimumHeight();
        // The donor keeps at least 60 px. With the donor at 900 and a minimum of 200, room is
        // min(max(300,200), 840) = 300. With the donor at 100 it is min(200, 40) = 40. With the
        // donor under 60, room is 0 and the panel stays folded.
        const int room = std::min(std::max(sizes[donor] / 3, minimum), std::max(sizes[donor] - 60, 0));
        sizes[index] = room;
        sizes[donor] -= room;
    } else if (!unfold) {
        // Folding gives the panel's whole size back to the donor, so the other panes keep theirs.
        sizes[donor] += sizes[index];
        sizes[index] = 0;
    }
    splitter->setSizes(sizes);
}

// Creates a label and a bar on the status bar and stores them through the two out-pointers.
void TFormMain::AddBusyIndicator(const QString& name, QLabel** label, QProgressBar** bar)
{
    *label = new QLabel(statusBar());
    (*label)->setObjectName(name + QStringLiteral("_lbl"));
    *bar = new QProgressBar(statusBar());
    (*bar)->setObjectName(name + QStringLiteral("_pb"));
    (*bar)->setRange(0, 0); // busy, without a share done
    (*bar)->setTextVisible(false);
    (*bar)->setFixedSize(80, 12);
    // Permanent widgets sit at the right of the status bar and are not covered by temporary
    // messages.
    statusBar()->addPermanentWidget(*label);
    statusBar()->addPermanentWidget(*bar);
}

// Maps a browser index to the frame number of the Ground Truth set's frame at that index. Without
// a context, or with the index out of range, the index itself is returned.
int64_t TFormMain::FrameNumber(int index) const
{
    // Read in place: the axes ask for every label they paint.
    if (!Context() || index < 0 || static_cast<size_t>(index) >= Context()->gt.frames.size()) return index;
    // The cast shows a negative stored number as unsigned: -1 becomes 4294967295.
    return static_cast<uint32_t>(Context()->gt.frames[static_cast<size_t>(index)]);
}

QString TFormMain::FrameText(int index) const
{
    return QString::number(FrameNumber(index));
}

// Fills the settings for one standard run. The MOT preprocessing applies only when the GT files
// have MOT boxes, and matching uses an IoU threshold of 0.5.
orvoStandardRun TFormMain::StandardRun() const
{
    orvoStandardRun run;
    run.settings.preprocessing =
        Files(orvoSide::gt).has_mot_boxes() ? mot_preprocessing_ : orvoPreprocessing::none;
    run.settings.iou = 0.5;
    run.settings.families = ORVO_METRICS_STANDARD;
    run.settings.threads = 0; // the one sequence on every core
    run.gt_name = "Ground Truth set";
    run.e_name = "Estimation set";
    return run;
}

// Starts the worker on the standard metrics of the current sequence, or clears the views with the
// not-evaluated reason when there are no boxes or either side has no events.
void TFormMain::StartStandard(std::shared_ptr<orvoStandardBoxes> boxes)
{
    if (!boxes || orvo_event_set_is_empty(&Context()->gt) || orvo_event_set_is_empty(&Context()->e)) {
        ClearStandard(QLatin1String(kNotEvaluated));
        return;
    }
    standard_.Start(std::move(*boxes), StandardRun(), Context()->gt.frames, QLatin1String(kComputing));
    // Shows the running state: the busy indicator, and the views carrying the computing reason.
    ShowStandardState();
    StartComparison();
}

// Runs when the worker's result is in. When the context is gone or the sequence is no longer
// evaluated, the result is cleared rather than shown.
void TFormMain::StandardComputed()
{
    if (!Context() || !evaluated) {
        ClearStandard(QLatin1String(kNotEvaluated));
        emit standardSettled();
        return;
    }
    ShowStandardState();
    ShowComparisonState();
    const int index = browser_->Position();
    // With unchanged parameters and a valid position, the current frame is shown again so the new
    // analysis is drawn on it. Otherwise ShowOverlay redraws with the overlay already chosen.
    if (!params_changed && index >= 0 && static_cast<uint32_t>(index) < Context()->frame_count())
        ShowFrame(Context(), index);
    else
        ShowOverlay(ShowsStandardOverlay());
    emit standardSettled();
}

// Drops the analysis and keeps why as the text the views show. It empties the ID pairs and clears
// the comparison with the same reason.
void TFormMain::ClearStandard(const QString& why)
{
    standard_.Clear(why);
    ShowStandardState();
    timelines_->Pairs()->SetPairs({});
    ClearComparison(why);
    emit standardSettled();
}

// Pushes one analysis pointer, null when there is none, and its reason to the overlay, event list,
// timelines and graphs. It then brings the busy indicator, the menu checks and the browser's
// overlay choice in line with views_->ShowsStandard().
void TFormMain::ShowStandardState()
{
    const std::shared_ptr<const TStandardAnalysis>& analysis = standard_.Analysis();
    views_->SetAnalysis(analysis);
    events_->SetAnalysis(analysis, standard_.Why());
    timelines_->SetAnalysis(analysis, standard_.Why());
    graphs_panel_->SetStandard(analysis, standard_.Why());
    standard_busy_lbl_->setText(standard_.Running() ? QStringLiteral("Standard metrics ...") : QString());
    standard_busy_lbl_->setVisible(standard_.Running());
    standard_busy_pb_->setVisible(standard_.Running());
    // The standard overlay can be chosen while there is one to show.
    mm_views_standard->setEnabled(analysis != nullptr);
    const bool standard = views_->ShowsStandard();
    browser_->ShowOverlayChoice(standard, analysis != nullptr);
    (standard ? mm_views_standard : mm_views_errors)->setChecked(true);
    views_->ShowChoice();
}

void TFormMain::WaitForStandard()
{
    standard_.Wait();
}

TTrackPick TFormMain::PickedTrack() const
{
    return views_->Picked();
}

bool TFormMain::ShowsStandardOverlay() const
{
    return views_->ShowsStandard();
}

// Chooses the overlay, brings the menus in line and redraws the current frame. Context() is
// reached only when evaluated is true, because of the short-circuit.
void TFormMain::ShowOverlay(bool standard)
{
    views_->Choose(standard);
    ShowStandardState();
    const size_t index = static_cast<size_t>(browser_->Position());
    if (evaluated && index < Context()->frames.size()) DrawFrameBoxes(&Context()->frames[index]);
}

void TFormMain::DrawOverlay(const orvoFrameEval* record)
{
    // When the video panel's view differs from the chosen overlay, the state is refreshed before
    // drawing.
    if (video_->StandardView() != views_->ShowsStandard()) ShowStandardState();
    if (!evaluated) record = nullptr;
    // E2's boxes of the frame, of the evaluation's types.
    orvoEventSelection e2_boxes;
    uint32_t count = 0;
    const int32_t* types = orvo_events_eval_types(Context(), &count);
    // The second estimation's boxes are drawn only with a record, while comparing, and when the
    // evaluation has at least one type.
    const bool compare = record && video_->Comparing() && count > 0;
    if (compare) orvo_event_set_select(&e2_boxes, &compare_set_, record->frame, types, count);
    views_->Draw(record, compare ? &e2_boxes : nullptr);
}

// Sets the pick in the overlay and the timelines, then redraws the current frame and selects the
// track's grid row.
void TFormMain::PickTrack(const TTrackPick& pick)
{
    views_->Pick(pick);
    timelines_->Pick(pick);
    const size_t index = static_cast<size_t>(browser_->Position());
    const orvoFrameEval* record =
        evaluated && index < Context()->frames.size() ? &Context()->frames[index] : nullptr;
    DrawFrameBoxes(record);
    SelectPickedRows(record);
}

// Selects the grid row of the picked track's box in the current frame. Grid rows count from 1, so
// the third event of the selection is row 3, and only the first box with that id is selected.
void TFormMain::SelectPickedRows(const orvoFrameEval* record)
{
    const TTrackPick& pick = views_->Picked();
    if (!record || !pick.valid) return;
    const orvoEventSelection& selection = pick.gt ? record->gt : record->e;
    for (size_t i = 0; i < selection.events.size(); ++i) {
        if (selection.events[i]->id != pick.id) continue;
        sets_->SelectObjectRow(pick.gt, static_cast<int>(i) + 1);
        return;
    }
}

// Moves to an event's frame and picks its GT track, or its tracker track when it has no GT id.
void TFormMain::GoToEvent(const orvoListedEvent& event)
{
    if (!standard_.Analysis() || !evaluated) return;
    const std::vector<int32_t>& frames = Context()->gt.frames;
    if (frames.empty()) return;
    // Whatever index IndexAtOrAfter gives is clamped to the last frame: with 3 frames, any index
    // above 2 becomes 2.
    const int32_t index =
        std::min<int32_t>(standard_.Analysis()->IndexAtOrAfter(event.frame), static_cast<int32_t>(frames.size()) - 1);
    views_->Pick(event.has_gt ? TTrackPick{true, true, event.gt_id} : TTrackPick{true, false, event.tracker_id});
    // SetPosition is called only when the position changes. At the same position the frame is
    // shown directly, unless the parameters changed.
    if (browser_->Position() != index)
        browser_->SetPosition(index);
    else if (!params_changed)
        ShowFrame(Context(), index);
    timelines_->Pick(views_->Picked());
    // When the landed frame is not the event's own, the status bar says which frame is shown
    // instead.
    if (frames[static_cast<size_t>(index)] != event.frame)
        SetStatusText(QStringLiteral("Frame %1 has no Ground Truth box: frame %2 is shown.")
                          .arg(UIntToStr(event.frame), UIntToStr(frames[static_cast<size_t>(index)])));
}

void TFormMain::NextEventClick()
{
    StepToEvent(true);
}

void TFormMain::PreviousEventClick()
{
    StepToEvent(false);
}

// Steps to the next or previous listed event from the frame number at the current position. With
// none in that direction, only the status bar changes.
void TFormMain::StepToEvent(bool forward)
{
    if (!standard_.Analysis() || !evaluated || Context()->gt.frames.empty()) return;
    const int32_t frame = Context()->gt.frames[static_cast<size_t>(browser_->Position())];
    if (const std::optional<orvoListedEvent> e = forward ? events_->Next(frame) : events_->Previous(frame))
        GoToEvent(*e);
    else
        SetStatusText(QStringLiteral("No event of those listed %1 frame %2.")
                          .arg(forward ? QStringLiteral("after") : QStringLiteral("before"), UIntToStr(frame)));
}

void TFormMain::NextTrackEventClick()
{
    StepToTrackEvent(true);
}

void TFormMain::PreviousTrackEventClick()
{
    StepToTrackEvent(false);
}

// Steps through the picked track's own events, which needs a valid pick. The status bar reports
// when there is no pick or no event in that direction.
void TFormMain::StepToTrackEvent(bool forward)
{
    if (!standard_.Analysis() || !evaluated || Context()->gt.frames.empty()) return;
    const TTrackPick pick = views_->Picked();
    if (!pick.valid) {
        SetStatusText(QStringLiteral("Pick a track first: click its box, its row or its timeline."));
        return;
    }
    const int32_t frame = Context()->gt.frames[static_cast<size_t>(browser_->Position())];
    const QString track = (pick.gt ? QStringLiteral("GT ") : QStringLiteral("tracker ")) + UIntToStr(pick.id);
    const std::optional<orvoListedEvent> e = standard_.Analysis()->TrackEvent(pick.gt, pick.id, frame, forward);
    if (!e) {
        SetStatusText(QStringLiteral("No event of %1 %2 frame %3.")
                          .arg(track, forward ? QStringLiteral("after") : QStringLiteral("before"), UIntToStr(frame)));
        return;
    }
    GoToEvent(*e);
    // The track followed stays picked, whoever else the event names.
    PickTrack(pick);
    // Centres the view on the track's box only when Follow is checked.
    FollowPickedTrack();
}

// Centres the video on the picked track's box in the current frame. It does nothing unless Follow
// is checked, the pick is valid, the sequence is evaluated and the position is in range. It uses
// the first box with the picked id, and the view stays put when the track has no box in this
// frame.
void TFormMain::FollowPickedTrack()
{
    const TTrackPick& pick = views_->Picked();
    const size_t index = static_cast<size_t>(browser_->Position());
    if (!mm_views_follow->isChecked() || !pick.valid || !evaluated || index >= Context()->frames.size()) return;
    const orvoFrameEval& record = Context()->frames[index];
    for (const _orvoEvent* e : (pick.gt ? record.gt : record.e).events)
        if (e->id == pick.id) {
            video_->CentreOn(QRectF(QPointF(e->x0, e->y0), QPointF(e->x1, e->y1)));
            return;
        }
}

// Searches the Ground Truth frame numbers linearly and moves the browser to the first match. It
// returns false, with the browser untouched, when the number is absent.
bool TFormMain::ShowFrameNumber(int32_t frame)
{
    const std::vector<int32_t>& frames = Context()->gt.frames;
    const auto at = std::find(frames.begin(), frames.end(), frame);
    if (at == frames.end()) return false;
    browser_->SetPosition(static_cast<int>(at - frames.begin()));
    return true;
}
