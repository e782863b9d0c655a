// The second tracker, E2: loading and closing it, its standard metrics after
// each evaluation, the two trackers side by side in the video view and the
// list of the frames where they differ.
#include "app/mainform.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSlider>
#include <QSplitter>
#include <stdexcept>

#include "app/analysis_colours.h"
#include "app/difference_list.h"
#include "app/event_list.h"
#include "app/frame_browser.h"
#include "app/numbers_ui.h"
#include "app/share_splitter.h"
#include "app/standard_views.h"
#include "app/track_timelines.h"
#include "app/video_panel.h"
#include "controls/boxoverlay.h"
#include "platform/ui/orvo_handler.h"
#include "session/orvo_tracker_differences.h"

namespace {

// Shown in the difference list whenever no second tracker is loaded, since ShowComparisonState
// checks HasComparison first.
const char kNoComparison[] =
    "Load a second tracker (Estimation > Load comparison) to list where the two differ.";
// Used when the comparison is cleared for want of an evaluated sequence, and as the last fallback
// reason in ShowComparisonState.
const char kNotEvaluated[] = "The differences show here once the sequence is evaluated.";
// Passed to compare_.Start as the text that goes with the running computation.
const char kComputing[] = "Computing the second tracker's standard metrics ...";

// The files of a set by name; where both sets' names are alike, with as many
// of their folders as tell them apart (two trackers' results of one sequence
// often share the sequence's file name).
QStringList SetNames(const orvoSetFiles& files, int folders)
{
    QStringList names;
    // One name per file of the set, in the set's order; the caller joins them with " + ".
    for (const orvoSetFile& file : files.files()) {
        QStringList parts =
            QDir::fromNativeSeparators(QString::fromStdString(file.path)).split(QLatin1Char('/'));
        // Drops empty segments, such as the one a leading '/' or a doubled separator leaves.
        parts.removeAll(QString());
        // Keeps the last folders+1 segments: for "runs/a/seq.txt" with folders 1, size 3 gives
        // mid(1), so "a/seq.txt"; a count past the path's depth clamps to 0 and keeps the whole
        // path.
        names << QStringList(parts.mid(std::max<qsizetype>(parts.size() - 1 - folders, 0)))
                     .join(QLatin1Char('/'));
    }
    return names;
}

} // namespace

void TFormMain::BuildComparison()
{
    // In the Estimation menu, before Exit.
    QAction* before = nullptr;
    // Keeps the last action named mm_E_N; if there is none, before stays null and the new items
    // are appended to the menu's end.
    for (QAction* a : mm_E->actions())
        if (a->objectName() == QLatin1String("mm_E_N")) before = a;
    // Each item is owned by the menu, goes in just before `before` and calls its handler when
    // triggered.
    const auto item = [&](const char* name, const QString& caption, void (TFormMain::*handler)()) {
        auto* a = new QAction(caption, mm_E);
        a->setObjectName(QLatin1String(name));
        mm_E->insertAction(before, a);
        Bind(a, &QAction::triggered, handler);
        return a;
    };
    // The separator and then the two items each go before Exit, so they keep this order above it.
    mm_E->insertSeparator(before);
    mm_E_LoadComparison = item(
        "mm_E_LoadComparison", QStringLiteral("Load &comparison..."), &TFormMain::mm_E_LoadComparisonClick);
    mm_E_LoadComparison->setToolTip(
        QStringLiteral("A second tracker's results, shown beside the Estimation set's"));
    mm_E_CloseComparison = item(
        "mm_E_CloseComparison", QStringLiteral("C&lose comparison"), &TFormMain::mm_E_CloseComparisonClick);
    // Enabled only once LoadComparison has replaced the set, and disabled again by
    // CloseComparison.
    mm_E_CloseComparison->setEnabled(false);

    // In the Views menu, after the timelines.
    const QList<QAction*> views = mm_Views->actions();
    const qsizetype at = views.indexOf(mm_views_timelines);
    mm_views_differences = new QAction(QStringLiteral("&Differences between the trackers"), mm_Views);
    mm_views_differences->setObjectName(QStringLiteral("mm_views_differences"));
    mm_views_differences->setCheckable(true);
    // Goes right after the timelines item; if the timelines are missing or last, it is appended.
    mm_Views->insertAction(at >= 0 && at + 1 < views.size() ? views[at + 1] : nullptr, mm_views_differences);

    diffs_ = new TDifferenceListPanel(this);
    // Takes the width its size hint asks for, with a height of 60 at least.
    diffs_->setMinimumSize(diffs_->minimumSizeHint().width(), 60);
    AddPanel(diffs_, TPanelArea::BesideVideo);
    // It gains width as the event list does: its kind and IDs need it.
    middle_split_->SetWeight(
        middle_split_->indexOf(diffs_), middle_split_->Weight(middle_split_->indexOf(events_)));
    middle_split_->setCollapsible(middle_split_->indexOf(diffs_), true);
    connect(mm_views_differences, &QAction::triggered, this, [this](bool on) { ShowPanel(diffs_, on); });
    // Refreshed each time the menu opens, because the splitter can fold the panel without touching
    // the action.
    connect(mm_Views, &QMenu::aboutToShow, this, [this] { mm_views_differences->setChecked(PanelShown(diffs_)); });

    connect(diffs_, &TDifferenceListPanel::differenceChosen, this,
        [this](const orvoTrackerDifference& d) { RunHandler(ui_, [this, d] { GoToDifference(d); }); });
    // Matches the panel and video view to the files at hand, for instance the kNoComparison text
    // while none is loaded.
    ShowComparisonState();
}

bool TFormMain::HasComparison() const
{
    // True exactly while compare_files_ lists a file; CloseComparison clears it.
    return !compare_files_.files().empty();
}

QString TFormMain::TrackerName(bool second) const
{
    // Tries 0 to 3 folders and stops at the first count where E's and E2's joined names differ, or
    // at 3 in any case: "x/r1/seq.txt" against "x/r2/seq.txt" is alike at 0 and gives "r1/seq.txt"
    // at 1.
    for (int folders = 0; folders < 4; ++folders) {
        const QString e = SetNames(Files(orvoSide::e), folders).join(QStringLiteral(" + "));
        const QString e2 = SetNames(compare_files_, folders).join(QStringLiteral(" + "));
        if (e != e2 || folders == 3) return second ? QStringLiteral("E2: ") + e2 : QStringLiteral("E: ") + e;
    }
    return {};
}

void TFormMain::mm_E_LoadComparisonClick()
{
    // An empty path makes LoadComparison show the dialog.
    LoadComparison(QString());
}

void TFormMain::mm_E_CloseComparisonClick()
{
    CloseComparison();
}

bool TFormMain::LoadComparisonFile(const QString& file)
{
    // An empty path is refused here instead of opening the dialog.
    return !file.isEmpty() && LoadComparison(file);
}

bool TFormMain::LoadComparison(const QString& file)
{
    if (!Add_frm) return false;
    // Both are reset before the load; only compare_replaced_ being true afterwards counts as a
    // load.
    added_warnings_.clear();
    compare_replaced_ = false;
    Add_frm->setWindowTitle(QStringLiteral("Load Comparison Events"));
    Add_frm->file_title = QStringLiteral("File with a second tracker's events");
    Add_frm->file_filter = SetFilter();
    // The add form writes into the comparison set and its file list, replacing them rather than
    // adding to them.
    Add_frm->target_set = &compare_set_;
    Add_frm->target_files = &compare_files_;
    Add_frm->replace_set = true;
    Add_frm->start_folder = LastFolder("sets");
    // A file that cannot be read shows its reason and changes nothing.
    if (file.isEmpty())
        Add_frm->ShowModal();
    else
        RunHandler(ui_, [&] { Add_frm->AddFile(file, 0); });
    if (!compare_replaced_) {
        SetStatusText(QStringLiteral("Nothing was loaded: the comparison set is unchanged."));
        return false;
    }
    mm_E_CloseComparison->setEnabled(true);
    ShowComparisonState();
    // Only an evaluated sequence starts the second tracker's metrics at this point.
    if (evaluated) StartComparison();
    const size_t index = static_cast<size_t>(browser_->Position());
    // Redraws the boxes of the frame at the track bar, or passes null when not evaluated or when
    // the position lies past the frames.
    DrawFrameBoxes(evaluated && index < Context()->frames.size() ? &Context()->frames[index] : nullptr);
    UpdateTitle();
    const QString done =
        QStringLiteral("The second tracker was loaded for comparison (%1).").arg(TrackerName(true));
    SetStatusText(added_warnings_.isEmpty() ? done : done + QLatin1Char(' ') + added_warnings_);
    return true;
}

void TFormMain::CloseComparison()
{
    // With the files cleared, HasComparison is false, so ClearComparison ends with the
    // kNoComparison text.
    orvo_event_set_reset(&compare_set_, 0);
    compare_files_.clear();
    ClearComparison(QString());
    mm_E_CloseComparison->setEnabled(false);
    const size_t index = static_cast<size_t>(browser_->Position());
    DrawFrameBoxes(evaluated && index < Context()->frames.size() ? &Context()->frames[index] : nullptr);
    UpdateTitle();
    SetStatusText(QStringLiteral("The comparison was closed."));
}

void TFormMain::StartComparison()
{
    // Needs both a comparison and a non-empty Ground Truth set; otherwise it clears with
    // kNotEvaluated.
    if (!HasComparison() || orvo_event_set_is_empty(&Context()->gt)) {
        ClearComparison(QLatin1String(kNotEvaluated));
        return;
    }
    orvoStandardRun run = StandardRun();
    // The run takes the standard settings but is named after the first comparison file only.
    run.e_name = compare_files_.files().front().path;
    compare_.Start(orvo_session_standard_boxes(*Context(), Files(orvoSide::gt), compare_set_, compare_files_), run,
        Context()->gt.frames, QLatin1String(kComputing));
    ShowComparisonState();
}

void TFormMain::ComparisonComputed()
{
    // Once the context is gone or no longer evaluated, the result is dropped with kNotEvaluated.
    if (!Context() || !evaluated) {
        ClearComparison(QLatin1String(kNotEvaluated));
        return;
    }
    ShowComparisonState();
    const size_t index = static_cast<size_t>(browser_->Position());
    // Redraws the current frame only while params_changed is false.
    if (!params_changed && index < Context()->frames.size()) DrawFrameBoxes(&Context()->frames[index]);
    // Emitted here and from ClearComparison, so a listener hears of each outcome.
    emit comparisonSettled();
}

void TFormMain::ClearComparison(const QString& why)
{
    compare_.Clear(why);
    ShowComparisonState();
    emit comparisonSettled();
}

void TFormMain::WaitForComparison()
{
    // Blocks until the comparison job has finished.
    compare_.Wait();
}

void TFormMain::ShowComparisonState()
{
    // Nothing to update before BuildComparison has made the panel.
    if (!diffs_) return;
    const bool on = HasComparison();
    views_->SetComparisonAnalysis(compare_.Analysis());
    video_->SetComparison(on, TrackerName(false), TrackerName(true));
    if (!on) {
        diffs_->Clear(QLatin1String(kNoComparison));
    } else if (!compare_.Analysis() || !standard_.Analysis()) {
        const QString why = !compare_.Why().isEmpty() ? compare_.Why()
            : !standard_.Why().isEmpty()              ? standard_.Why()
                                                      : QLatin1String(kNotEvaluated);
        diffs_->Clear(why);
    } else {
        // An exception from orvo_tracker_differences is shown in the panel instead of propagating.
        try {
            diffs_->SetDifferences(
                orvo_tracker_differences(standard_.Analysis()->Events(), compare_.Analysis()->Events()),
                {TrackerName(false), TrackerName(true)});
        } catch (const std::exception& error) {
            diffs_->Clear(
                QStringLiteral("The trackers cannot be compared: ") + QString::fromUtf8(error.what()));
        }
    }
}

void TFormMain::GoToDifference(const orvoTrackerDifference& difference)
{
    if (!standard_.Analysis() || !evaluated) return;
    const std::vector<int32_t>& frames = Context()->gt.frames;
    if (frames.empty()) return;
    // Clamped to the last frame: with 100 frames, an index of 100 becomes 99.
    const int32_t index = std::min<int32_t>(
        standard_.Analysis()->IndexAtOrAfter(difference.frame), static_cast<int32_t>(frames.size()) - 1);
    // A false-positives difference has no Ground Truth track to pick.
    if (difference.kind != orvoDifferenceKind::false_positives)
        views_->Pick(TTrackPick{true, true, difference.gt_id});
    // A new position shows the frame through the browser's positionChanged; an unchanged one is
    // shown here, unless params_changed is set.
    if (browser_->Position() != index)
        browser_->SetPosition(index);
    else if (!params_changed)
        ShowFrame(Context(), index);
    // The timelines follow the pick the views now hold.
    timelines_->Pick(views_->Picked());
}
