// The tables of the evaluation's results, the threshold edits, and saving
// the results.
#include "app/mainform.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSettings>

#include "app/busy_cursor.h"
#include "app/file_names.h"
#include "app/frame_browser.h"
#include "app/id_pairs.h"
#include "app/result_tables.h"
#include "app/sets_panel.h"
#include "app/shown_results.h"
#include "app/track_timelines.h"
#include "eval/orvo_events_eval_report.h"
#include "platform/ui/orvo_ui_services.h"

namespace {

// A dense report above this size is written only when the user says so.
constexpr double kLargeReportBytes = 100e6;
// The dense tables take about this much per cell: "\t  0" in the map and
// "\t0.0000" in the mean F-measures.
constexpr double kDenseCellBytes = 11;

// The settings key that holds the chosen map form ("dense", "sparse" or "none"). It is written by
// the maps menu's toggles and read back in BuildMapsMenu.
const char* const kMapsKey = "save/maps";

} // namespace

// Creates the shown results from the current context on first use. The same shared object is
// returned until KeepShownResults resets the pointer.
std::shared_ptr<TShownResults> TFormMain::LiveResults()
{
    if (!shown_results_) shown_results_ = std::make_shared<TShownResults>(*Context());
    return shown_results_;
}

void TFormMain::KeepShownResults()
{
    // Keep runs only when both the results and a context exist. The pointer is dropped in every
    // case, so the next LiveResults builds a fresh object, while other holders keep their own
    // copy.
    if (shown_results_ && Context()) shown_results_->Keep(*Context());
    shown_results_.reset();
}

void TFormMain::lbl_ed_thresh_CChange()
{
    // This only marks the thresholds as changed. ApplyEvalParams applies them later and clears the
    // flag.
    params_changed = true;
}

void TFormMain::lbl_ed_thresh_CKeyDown(int key)
{
    // Return or Enter redisplays the frame information. Other keys do nothing here.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) DisplayFrameInfo();
}

bool TFormMain::ExecuteSaveDialog(const QString& title, int* filter_index, QString* file)
{
    *file = LastFolder("results");
    // The dialog opens in the last results folder. On cancel it returns false, and the folder is
    // not remembered again.
    if (!ui_.SaveFile(title, QStringLiteral("TXT|*.txt|XML|*.xml"), filter_index, file)) return false;
    RememberFolder("results", *file);
    return true;
}

void TFormMain::ReportSaveFailure(const QString& path, const std::string& why)
{
    SetStatusText(QStringLiteral("The results failed to save."));
    // An empty reason is replaced by a generic one.
    ui_.ShowMessage(QStringLiteral("Error"),
        QStringLiteral("The results could not be saved into \"%1\": %2")
            .arg(path,
                why.empty() ? QStringLiteral("the file cannot be written") : QString::fromStdString(why)));
}

void TFormMain::mm_eval_saveresultClick()
{
    QString file;
    int filter_index = 1;
    if (ExecuteSaveDialog(QStringLiteral("Save final results into file."), &filter_index, &file)) {
        const QString path = ResultFileName(file);
        // CheckResultFile throws before anything is written when the chosen path is one of the
        // loaded event files.
        CheckResultFile(path);
        orvoReportMaps maps = orvoReportMaps::dense;
        // The three items are exclusive, so at most one of these tests changes maps.
        if (mm_eval_maps_sparse->isChecked()) maps = orvoReportMaps::sparse;
        if (mm_eval_maps_none->isChecked()) maps = orvoReportMaps::none;
        const double cells = static_cast<double>(Context()->id_map.cell_count());
        // A worked case: 10 million cells x 11 bytes = 110e6 bytes, which is above 100e6, so the
        // user is asked. 9 million cells give 99e6 bytes, and the report is written without
        // asking.
        if (maps == orvoReportMaps::dense && cells * kDenseCellBytes > kLargeReportBytes) {
            const QLocale english(QLocale::English);
            // Numbers are formatted in the English locale. The size is in MB with no decimals, so
            // 110e6 bytes show as "110".
            const int choice = ui_.Choose(QStringLiteral("Large report"),
                QStringLiteral("With the dense identification map the report would take about %1 MB: a table "
                               "of %2 trackers x %3 objects, written twice. The sparse form lists only the "
                               "trackers and objects that met.")
                    .arg(english.toString(cells * kDenseCellBytes / 1e6, 'f', 0),
                        english.toString(Context()->id_map.e_count()),
                        english.toString(Context()->id_map.gt_count())),
                {QStringLiteral("Write sparse"), QStringLiteral("Write dense"), QStringLiteral("Cancel")});
            // Choice 0 switches to sparse and choice 1 keeps dense. Any other value, Cancel
            // included, leaves without writing.
            if (choice == 0)
                maps = orvoReportMaps::sparse;
            else if (choice != 1) {
                SetStatusText(QStringLiteral("The results were not saved."));
                RepaintStatus();
                return;
            }
        }
        std::string why;
        // The busy cursor lasts until the write returns.
        BusyCursor busy;
        if (orvo_events_eval_save_report(
                path.toStdString(), Context(), sequence_name.toStdString(), &why, maps) >= 1)
            SetStatusText(QStringLiteral("The results were saved into file ") + path + QStringLiteral("."));
        else
            ReportSaveFailure(path, why);
    }
    RepaintStatus();
}

// Writes the brief results to a known path with no dialog. The clash check runs first, because the
// loaded sets may have changed since the path was chosen.
void TFormMain::SaveBrief(const QString& path)
{
    CheckResultFile(path);
    std::string why;
    if (orvo_events_eval_save_brief(
            path.toStdString(), Context(), sequence_name.toStdString(), &why) >= 1)
        SetStatusText(QStringLiteral("The results were saved into file ") + path + QStringLiteral("."));
    else
        ReportSaveFailure(path, why);
}

void TFormMain::mm_eval_savebrief_selectClick()
{
    QString file;
    int filter_index = 1;
    if (ExecuteSaveDialog(
            QStringLiteral("Save final results i brief version into file."), &filter_index, &file)) {
        // A refused file throws before it becomes the last brief file.
        const QString path = ResultFileName(file);
        CheckResultFile(path);
        // The path becomes the last brief file only once CheckResultFile has passed.
        last_brief_file = path;
        mm_eval_savebrief_last->setEnabled(true);
        SaveBrief(path);
    }
    RepaintStatus();
}

void TFormMain::mm_eval_savebrief_lastClick()
{
    // This reuses the path from the last accepted selection.
    SaveBrief(last_brief_file);
    RepaintStatus();
}

// Builds the exclusive checkable map-form items. Checking one stores its value in the settings,
// and the stored value decides which item starts checked.
void TFormMain::BuildMapsMenu()
{
    mm_eval_maps = new QMenu(QStringLiteral("&Identification map in reports"), this);
    mm_eval_maps->setObjectName(QStringLiteral("mm_eval_maps"));
    auto* group = new QActionGroup(this);
    const auto item = [&](const char* name, const QString& caption, const char* value) {
        QAction* action = mm_eval_maps->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        action->setData(QLatin1String(value));
        group->addAction(action);
        connect(action, &QAction::toggled, this, [value](bool on) {
            // Only the item turned on writes a value. The toggled(false) of the item turned off
            // changes nothing.
            if (on) QSettings().setValue(QLatin1String(kMapsKey), QLatin1String(value));
        });
        return action;
    };
    mm_eval_maps_dense = item("mm_eval_maps_dense", QStringLiteral("&Dense tables"), "dense");
    mm_eval_maps_sparse =
        item("mm_eval_maps_sparse", QStringLiteral("&Sparse: the pairs that met"), "sparse");
    mm_eval_maps_none = item("mm_eval_maps_none", QStringLiteral("&None"), "none");
    const QString chosen = QSettings().value(QLatin1String(kMapsKey), QStringLiteral("dense")).toString();
    // Checking an item here fires its toggle, which writes the same value back to the settings.
    for (QAction* action : group->actions())
        if (action->data().toString() == chosen) action->setChecked(true);
    // A stored value that matches no item, such as "foo", falls back to dense.
    if (!group->checkedAction()) mm_eval_maps_dense->setChecked(true);
}
