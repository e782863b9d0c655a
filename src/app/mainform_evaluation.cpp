// The evaluation of the sequence on a worker thread. The window stays usable
// while it runs, with a busy bar and Cancel in the status bar, and keeps
// showing what it showed; the results replace it once they are in.
#include "app/mainform.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>

#include "app/busy_cursor.h"
#include "app/frame_browser.h"
#include "app/id_pairs.h"
#include "app/result_tables.h"
#include "app/sets_panel.h"
#include "app/track_timelines.h"
#include "base/orvo_parallel.h"

void TFormMain::BuildEvaluationStatus()
{
    AddBusyIndicator(QStringLiteral("eval_busy"), &eval_busy_lbl_, &eval_busy_pb_);
    eval_cancel_btn_ = new QToolButton(statusBar());
    eval_cancel_btn_->setObjectName(QStringLiteral("eval_cancel_btn"));
    eval_cancel_btn_->setText(QStringLiteral("Cancel"));
    eval_cancel_btn_->setToolTip(QStringLiteral("Stop the evaluation; the results shown stay."));
    ConnectHandler(eval_cancel_btn_, &QToolButton::clicked, this, ui_, [this] { CancelEvaluationClick(); });
    statusBar()->addPermanentWidget(eval_cancel_btn_);
    ShowEvaluationState();
}

void TFormMain::ShowEvaluationState()
{
    const bool running = eval_job_.Running();
    const bool cancelling = running && eval_cancel_ && eval_cancel_->load();
    // The status text already says that the sequence is being evaluated;
    // the label beside the bar tells only what Cancel has started.
    eval_busy_lbl_->setText(cancelling ? QStringLiteral("Cancelling the evaluation ...") : QString());
    eval_busy_lbl_->setVisible(cancelling);
    eval_busy_pb_->setVisible(running);
    eval_cancel_btn_->setVisible(running);
    eval_cancel_btn_->setEnabled(running && !cancelling);
}

void TFormMain::SetEvaluationStatus(const QString& text)
{
    SetStatusText(eval_prefix_ + text + eval_suffix_);
}

void TFormMain::btn_eval_setClick()
{
    StartEvaluation();
}

void TFormMain::StartEvaluation(const QString& prefix, const QString& suffix)
{
    StopEvaluation();
    // The context keeps its results, and the views show them, until the
    // pass's replace them: the pass takes the edits' thresholds and types.
    // A threshold that is no number is told here and starts nothing.
    const std::vector<int32_t> types = sets_->SelectedTypes();
    const float occlusion = sets_->Occlusion(locale_);
    const float coverage = sets_->Coverage(locale_);
    // Without results to keep, the context takes the edits' settings now: the
    // snapshot of the standard metrics' boxes reads its types.
    if (!evaluated) ApplyEvalParams();
    eval_prefix_ = prefix;
    eval_suffix_ = suffix;
    auto pass = std::make_shared<orvoEvalPass>(*Context(), coverage, occlusion, types);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    eval_cancel_ = cancel;
    const orvoEventsEval* context = Context();
    const orvoSetFiles* gt_files = &Files(orvoSide::gt);
    const orvoSetFiles* e_files = &Files(orvoSide::e);
    const bool standard = !orvo_event_set_is_empty(&context->gt) && !orvo_event_set_is_empty(&context->e);
    // The worker reads the context's sets and what they were read from; no
    // command changes them, nor the evaluation's types, before StopEvaluation
    // has waited for it.
    eval_job_.Start([pass, cancel, context, gt_files, e_files, standard] {
        TEvaluationOutcome outcome;
        outcome.pass = pass;
        // The snapshot beside the pass, on a core of its own: it needs none
        // of the pass's results.
        orvo_parallel_for(2, 1, 2, [&](size_t begin, size_t end, unsigned) {
            for (size_t part = begin; part < end; ++part) {
                if (part == 0) {
                    outcome.result = pass->run(cancel.get());
                } else if (standard) {
                    outcome.boxes = std::make_shared<orvoStandardBoxes>(
                        orvo_session_standard_boxes(*context, *gt_files, *e_files));
                }
            }
        });
        if (outcome.result != 1) outcome.boxes.reset();
        return outcome;
    });
    SetEvaluationStatus(QStringLiteral("Evaluating the sequence ..."));
    ShowEvaluationState();
}

void TFormMain::CancelEvaluationClick()
{
    if (!eval_job_.Running() || !eval_cancel_) return;
    // The worker looks at the flag between frames and then settles.
    eval_cancel_->store(true);
    ShowEvaluationState();
}

void TFormMain::StopEvaluation()
{
    if (eval_cancel_) eval_cancel_->store(true);
    eval_job_.Drop();
    eval_job_.Join();
    eval_cancel_.reset();
    if (eval_busy_lbl_) ShowEvaluationState();
}

void TFormMain::WaitForEvaluation()
{
    eval_job_.Wait();
}

void TFormMain::EvaluationSettled(TEvaluationOutcome outcome, const std::string& failure)
{
    const bool cancelled = eval_cancel_ && eval_cancel_->load();
    eval_cancel_.reset();
    ShowEvaluationState();
    if (!Context()) return;
    if (!failure.empty()) {
        SetEvaluationStatus(QStringLiteral("The evaluation failed."));
        ui_.ShowException(QStringLiteral("The sequence could not be evaluated: %1").arg(QString::fromStdString(failure)));
        return;
    }
    if (outcome.result == 0 || cancelled) {
        SetEvaluationStatus(evaluated
                ? QStringLiteral("The evaluation was cancelled: the results shown are those of before.")
                : QStringLiteral("The evaluation was cancelled."));
        return;
    }
    // The grids let go of the results they show before the context changes.
    KeepShownResults();
    if (outcome.result == 1) {
        outcome.pass->install(Context());
    } else {
        // Nothing to evaluate (a Ground Truth without frames): every result
        // 0, as the tables then show.
        ApplyEvalParams();
    }
    params_changed = false;
    {
        BusyCursor busy;
        evaluated = true;
        tables_->FillSequenceErrors(*Context(), locale_);
        tables_->FillIdentificationMap(LiveResults(), locale_);
        if (!orvo_event_set_is_empty(&Context()->gt)) {
            ResetErrorGraphs();
            FillErrorGraphs();
        }
        // The frame view shows the frame at the track bar with its results at
        // once rather than what it showed before the evaluation.
        const int index = browser_->Position();
        if (index >= 0 && static_cast<uint32_t>(index) < Context()->frame_count()) ShowFrame(Context(), index);
    }
    SetResultSavingEnabled(true);
    timelines_->Pairs()->SetPairs(IdPairs(*Context()));
    StartStandard(std::move(outcome.boxes));
    SetEvaluationStatus(QStringLiteral("Sequence Evaluation done."));
    eval_prefix_.clear();
    eval_suffix_.clear();
}
