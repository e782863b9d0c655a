// The set commands: loading, adding, saving and emptying the two event sets,
// the event-type list and the parameters that re-initialise the context.
#include "app/mainform.h"

#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <stdexcept>
#include <vector>

#include "app/busy_cursor.h"
#include "app/file_names.h"
#include "app/frame_browser.h"
#include "app/numbers_ui.h"
#include "app/recent_files.h"
#include "app/result_tables.h"
#include "app/sets_panel.h"
#include "base/orvo_files.h"
#include "platform/ui/orvo_handler.h"
#include "platform/ui/orvo_ui_services.h"
#include "session/orvo_session.h"

namespace {

// The first warning and how many more, for the one line of the status bar.
QString WarningSummary(const orvoWarnings& warnings)
{
    // No warnings give an empty string, which FileAdded treats as nothing to show.
    if (warnings.empty()) return {};
    QString text = QStringLiteral("Warning: ") + QString::fromStdString(warnings.front());
    // A worked case: three warnings give "Warning: <first> (2 more)", while one warning shows no
    // count.
    if (warnings.size() > 1) text += QStringLiteral(" (%1 more)").arg(warnings.size() - 1);
    return text;
}

// The event files the set commands offer, MOTChallenge files among them.
const char kSetFilter[] = "Text files (*.txt)|*.txt|XML files (*.xml)|*.xml|"
                          "MOTChallenge files (*.txt *.csv)|*.txt;*.csv|"
                          "KITTI tracking labels (*.txt)|*.txt|BDD100K box tracking (*.json)|*.json|"
                          "All files (*)|*";

} // namespace

QString TFormMain::SetFilter()
{
    // The filter is written as description and pattern pairs separated by "|", six filters in all.
    return QLatin1String(kSetFilter);
}

void TFormMain::SetResultSavingEnabled(bool on)
{
    // The three result commands are switched together. The brief entry is a submenu and is
    // switched through its menuAction().
    mm_eval_saveresult->setEnabled(on);
    mm_eval_metrics->setEnabled(on);
    mm_eval_savebrief->menuAction()->setEnabled(on);
}

// Discards the evaluation results, then re-initialises the evaluation from the thresholds and
// types already stored in the context. ApplyEvalParams, by contrast, reads them from the sets
// panel.
void TFormMain::DropResults()
{
    StopEvaluation();
    // "Again" only where a sequence was evaluated.
    ClearStandard(evaluated
            ? QStringLiteral("The sets have changed: the standard metrics' events show here once the sequence "
                             "is evaluated again.")
            : QStringLiteral("The standard metrics' events show here once the sequence is evaluated."));
    evaluated = false;
    SetResultSavingEnabled(false);
    KeepShownResults();
    // An empty type list is passed as a null pointer.
    orvo_events_eval_init(Context(), Context()->coverage_threshold,
        Context()->occlusion_threshold, Context()->types.empty() ? nullptr : Context()->types.data(),
        Context()->type_count());
}

int32_t TFormMain::AskEventType()
{
    QString answer = QStringLiteral("0");
    // Cancelling the query answers "0".
    if (!ui_.InputQuery(QStringLiteral("Event type"),
            QStringLiteral("Set the type of loaded events [integer value]."), &answer))
        answer = QStringLiteral("0");
    return StrToInt(answer);
}

void TFormMain::ShowLoading()
{
    SetStatusText(QStringLiteral("Loading data ..."));
    RepaintStatus();
}

// Records a file that was added to a set: its warnings, its folder and, for GT or E, the recent
// list. For GT and E the file also becomes the sequence name, so the last file added wins.
void TFormMain::FileAdded(const QString& path, const orvoWarnings& warnings)
{
    // The second tracker names no sequence, and its warnings are its command's.
    if (Add_frm && Add_frm->target_set == &compare_set_) {
        added_warnings_ = WarningSummary(warnings);
        RememberFolder("sets", path);
        return;
    }
    sequence_name = path;
    added_warnings_ = WarningSummary(warnings);
    if (!added_warnings_.isEmpty()) SetStatusText(added_warnings_);
    RememberFolder("sets", path);
    if (Add_frm && Add_frm->target_set == &Context()->gt) AddRecent(recent_gt_, path);
    if (Add_frm && Add_frm->target_set == &Context()->e) AddRecent(recent_e_, path);
}

// Called before a set is replaced. set_replaced_ is how RunSetCommand learns that a load really
// happened.
void TFormMain::ReplacingSet(const orvoEventSet* set)
{
    // E2 is no part of the evaluation: only its own results go.
    if (set == &compare_set_) {
        ClearComparison(QString());
        compare_replaced_ = true;
        return;
    }
    // The frame records point into the sets: they go before a set changes.
    DropResults();
    set_replaced_ = true;
    // Replacing GT resets the MOT preprocessing to mot17.
    if (set == &Context()->gt) mot_preprocessing_ = orvoPreprocessing::mot17;
}

// Only the GT and E sets have file records. The comparison set or any other set gives nullptr.
orvoSetFiles* TFormMain::FilesOf(const orvoEventSet* set)
{
    if (set == &Context()->gt) return &Files(orvoSide::gt);
    if (set == &Context()->e) return &Files(orvoSide::e);
    return nullptr;
}

// Collects the paths of every GT, E and comparison file. It throws a runtime_error naming the
// first clash that orvo_session_file_clash reports, where clash->other is an index into those
// paths.
void TFormMain::CheckResultFile(const QString& path) const
{
    std::vector<std::string> inputs;
    for (const orvoSetFiles* files : std::initializer_list<const orvoSetFiles*>{
             &Files(orvoSide::gt), &Files(orvoSide::e), &compare_files_})
        for (const orvoSetFile& file : files->files())
            inputs.push_back(file.path);
    const std::string output = path.toStdString();
    if (const auto clash = orvo_session_file_clash(inputs, std::span(&output, 1)))
        throw std::runtime_error(orvo_file_message(output,
            "is the event file \"" + inputs[clash->other] +
                "\" of a loaded set; the results were not saved. Choose another file."));
}

// Reads one event file into the set. XML files are never taken as dataset files. Any result other
// than 1 throws with the reader's reason.
void TFormMain::LoadEventFile(const QString& file_name, orvoEventSet* set, int type)
{
    const std::string path = file_name.toStdString();
    // A KITTI or BDD100K box's event type is its class's index: nothing to ask.
    orvoDatasetFormat format{};
    const bool dataset = !orvo_event_set_is_xml_name(path) && orvo_dataset_format_of_file(path, &format);
    // A worked case: with type -1, a plain "a.txt" asks the user for a type, while "a.xml" sets
    // default_type to -1 as given. Dataset files leave default_type as it is.
    if (!dataset) set->default_type = !orvo_event_set_is_xml_name(path) && type < 0 ? AskEventType() : type;
    ShowLoading();
    BusyCursor busy;
    std::string why;
    orvoWarnings warnings;
    orvoSetFiles unrecorded;
    orvoSetFiles* files = FilesOf(set);
    int loaded = 0;
    if (dataset)
        loaded = (files ? files : &unrecorded)
                     ->replace_dataset(set, path, format, orvoAddOptions{}, &why, &warnings);
    else
        loaded =
            files ? files->load(set, path, &why, &warnings) : orvo_event_set_load(set, path, &why, &warnings);
    if (loaded != 1) throw std::runtime_error(why);
    if (!warnings.empty()) SetStatusText(WarningSummary(warnings));
}

// Runs a load or add command through Add_frm, either with its dialog or with a given file, then
// refreshes the evaluation and the views. It returns false only for a load that replaced no set.
bool TFormMain::RunSetCommand(orvoEventSet* target, bool load, bool gt, const QString& caption,
    const QString& title, const QString& done_text, const QString& file, std::optional<int32_t> type)
{
    // The warnings and set_replaced_ are cleared first because FileAdded and ReplacingSet fill
    // them while the command runs.
    added_warnings_.clear();
    set_replaced_ = false;
    if (!load) {
        // Adding merges into the set: the frame records that point into it go first.
        DropResults();
        SetResultSavingEnabled(false);
    }
    // Without Add_frm nothing is read. A load then stops just below because no set was replaced.
    if (Add_frm) {
        Add_frm->setWindowTitle(caption);
        Add_frm->file_title = title;
        Add_frm->file_filter = SetFilter();
        Add_frm->target_set = target;
        Add_frm->target_files = FilesOf(target);
        Add_frm->replace_set = load;
        Add_frm->start_folder = LastFolder("sets");
        // A given file that cannot be read shows its reason and changes
        // nothing, as when the user cancels the dialog after the error.
        if (file.isEmpty())
            Add_frm->ShowModal();
        else
            RunHandler(ui_, [&] { Add_frm->AddFile(file, type); });
    }
    if (load && !set_replaced_) {
        // Cancelled, or no file could be read: the set, its results and the
        // views stay as they were.
        SetStatusText(QStringLiteral("Nothing was loaded: the %1 set is unchanged.")
                          .arg(gt ? QStringLiteral("Ground Truth") : QStringLiteral("Estimation")));
        return false;
    }
    {
        BusyCursor busy;
        // DropResults re-initialises with the context's old parameters. ApplyEvalParams must
        // follow it so that the panel's current types and thresholds take effect.
        DropResults();
        ApplyEvalParams();
    }
    // Only a GT change refreshes the type list and the frame range, because both come from GT.
    if (gt) {
        FillTypeList();
        SetFrameRange(&Context()->gt);
        ResetErrorGraphs();
    }
    if (load) {
        // A set read anew: no number of the old sequence stays in view.
        tables_->ClearSequenceErrors();
        tables_->ClearMaps();
        ResetErrorGraphs();
    }
    ShowFrame(Context(), browser_->Position());
    FitCanvasToSequence();
    if (gt) SuggestVideoOffset();
    // What the reader noticed stays in view after the command's own text.
    SetStatusText(added_warnings_.isEmpty() ? done_text : done_text + QLatin1Char(' ') + added_warnings_);
    FinishSetCommand();
    // After a load reaches this point set_replaced_ is true, so every path through here returns
    // true.
    return !load || set_replaced_;
}

// Evaluation is enabled only when both sets have frames. For example, GT with 300 frames and E
// with 0 keeps the Sequence item and evaluate_tb disabled.
void TFormMain::FinishSetCommand()
{
    const bool both = Context()->gt.frame_count() != 0 && Context()->e.frame_count() != 0;
    mm_eval_sequence->setEnabled(both);
    evaluate_tb->setEnabled(both);
    evaluated = false;
    UpdateTitle();
}

bool TFormMain::LoadSetFile(bool gt, const QString& file)
{
    if (gt)
        return RunSetCommand(&Context()->gt, true, true, QStringLiteral("Load Ground Truth Events"),
            QStringLiteral("File with Ground Truth Events"),
            QStringLiteral("Ground Truth data from file was loaded to the GT set."), file);
    return RunSetCommand(&Context()->e, true, false, QStringLiteral("Load Estimate Events"),
        QStringLiteral("File with Estimate Events"),
        QStringLiteral("Estimation data from file was added to the E set."), file);
}

void TFormMain::mm_GT_LoadClick()
{
    LoadSetFile(true, QString());
}

void TFormMain::mm_GT_AddClick()
{
    RunSetCommand(&Context()->gt, false, true, QStringLiteral("Add Ground Truth Events"),
        QStringLiteral("File with Ground Truth Events"),
        QStringLiteral("Ground Truth data from file was added to the GT set."));
}

void TFormMain::mm_E_LoadClick()
{
    LoadSetFile(false, QString());
}

void TFormMain::mm_E_AddClick()
{
    RunSetCommand(&Context()->e, false, false, QStringLiteral("Add Estimate Events"),
        QStringLiteral("File with Estimate Events"),
        QStringLiteral("Estimation data from file was added to the E set."));
}

// Empties one set and its file records, then re-initialises and redisplays. FilesOf must give a
// record, so only the GT and E sets can be passed here.
void TFormMain::RunResetCommand(orvoEventSet* target, bool gt, const QString& done_text)
{
    {
        BusyCursor busy;
        StopEvaluation();
        orvo_event_set_reset(target, 0);
        FilesOf(target)->clear();
        SetResultSavingEnabled(false);
        DropResults();
    }
    // Only GT feeds the type list and the frame range. Both branches re-initialise the evaluation.
    if (gt) {
        FillTypeList();
        ApplyEvalParams();
        SetFrameRange(&Context()->gt);
        ResetErrorGraphs();
    } else {
        ApplyEvalParams();
    }
    ShowFrame(Context(), browser_->Position());
    FitCanvasToSequence();
    SetStatusText(done_text);
    FinishSetCommand();
}

void TFormMain::mm_GT_ResetClick()
{
    RunResetCommand(&Context()->gt, true, QStringLiteral("Ground Truth set was reset."));
}

void TFormMain::mm_E_ResetClick()
{
    RunResetCommand(&Context()->e, false, QStringLiteral("Estimation set was reset."));
}

// Saves a set under the name the dialog chose, without the part CutExtension removes. The dialog's
// filter index, where TXT is first and XML second, tells orvo_event_set_save the format.
void TFormMain::SaveSet(const orvoEventSet* set, const QString& title, const QString& what)
{
    QString file;
    int filter_index = 1;
    if (!ExecuteSaveDialog(title, &filter_index, &file)) return;
    const QString base = CutExtension(file);
    const int result = orvo_event_set_save(set, base.toStdString(), filter_index);
    // A result of 1 or more counts as saved, and the status shows the base name.
    if (result >= 1)
        SetStatusText(what + QStringLiteral(" set was saved into file ") + base + QStringLiteral("."));
    else
        SetStatusText(what + QStringLiteral(" set failed to save."));
}

void TFormMain::mm_GT_SaveClick()
{
    SaveSet(
        &Context()->gt, QStringLiteral("Save Ground Truth set into file."), QStringLiteral("Ground Truth"));
}

void TFormMain::mm_E_SaveClick()
{
    SaveSet(&Context()->e, QStringLiteral("Save Estimation set into file."), QStringLiteral("Estimation"));
}

void TFormMain::lb_typesClick()
{
    // The re-initialisation discards the results, so the window says so.
    evaluated = false;
    ClearStandard(
        QStringLiteral("The event types have changed: the standard metrics' events show here once the "
                       "sequence is evaluated again."));
    SetResultSavingEnabled(false);
    ApplyEvalParams();
    DisplayFrameInfo();
}

// Reads the selected types and thresholds from the sets panel using locale_, stops any evaluation,
// keeps the shown results, and re-initialises the context. Clearing params_changed marks the edits
// as applied.
void TFormMain::ApplyEvalParams()
{
    const std::vector<int32_t> types = sets_->SelectedTypes();
    const float occlusion = sets_->Occlusion(locale_);
    const float coverage = sets_->Coverage(locale_);
    StopEvaluation();
    KeepShownResults();
    orvo_events_eval_init(Context(), coverage, occlusion, types.empty() ? nullptr : types.data(),
        static_cast<uint32_t>(types.size()));
    params_changed = false;
}

void TFormMain::FillTypeList()
{
    orvoDatasetFormat format{};
    // GT read from a dataset format lists that format's types. Otherwise the types come from the
    // GT events.
    if (Files(orvoSide::gt).has_dataset_boxes(&format))
        sets_->FillTypeList(Context()->gt, orvo_dataset_types(format));
    else
        sets_->FillTypeList(Context()->gt);
}

void TFormMain::SetFrameRange(const orvoEventSet* set)
{
    // An empty set gives a range of 0. Otherwise the range is the set's frame count.
    browser_->SetRange(orvo_event_set_is_empty(set) ? 0 : set->frame_count());
}
