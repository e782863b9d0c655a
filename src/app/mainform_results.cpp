// The evaluation command and the tables of its results, the threshold
// edits, and saving the results.
#include "app/mainform.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "app/busy_cursor.h"
#include "app/file_names.h"
#include "app/numbers_ui.h"
#include "app/shown_results.h"
#include "eval/orvo_events_eval_report.h"
#include "platform/ui/orvo_string_grid.h"
#include "platform/ui/orvo_ui_services.h"

void TFormMain::btn_eval_setClick()
{
    // Keeps what the grids show before the context is re-initialised, which
    // the evaluation does once more.
    ApplyEvalParams();
    SetStatusText(QStringLiteral("Evaluating the sequence ..."));
    RepaintStatus();
    {
        BusyCursor busy;
        orvo_events_eval_process(EvalContext.get());
        evaluated = true;
        FillSequenceErrors();
        FillIdentificationMap();
        if (!orvo_event_set_is_empty(&EvalContext->gt)) {
            ResetErrorGraphs();
            FillErrorGraphs();
        }
        // The frame view shows the frame at the track bar with its results at
        // once rather than what it showed before the evaluation.
        const int index = tb_frame->value();
        if (index >= 0 && static_cast<uint32_t>(index) < EvalContext->frame_count())
            ShowFrame(EvalContext.get(), index);
    }
    SetResultSavingEnabled(true);
    SetStatusText(QStringLiteral("Sequence Evaluation done."));
}

void TFormMain::InitSequenceErrorsGrid()
{
    InitErrorsGrid(errout_sg, {"FN", "FP", "MO", "MT", "CD", "FIT", "FIO", "TP", "OP", "QM"});
}

void TFormMain::FillSequenceErrors()
{
    const orvoEventsEval& c = *EvalContext;
    const int32_t sums[] = {c.fn, c.fp, c.mo, c.mt, c.cd, c.fit, c.fio};
    const float norms[] = {
        c.fnbar, c.fpbar, c.mobar, c.mtbar, c.cdbar, c.fitbar, c.fiobar, c.tpbar, c.opbar, c.fmeasure};
    for (int r = 1; r <= 10; ++r) {
        errout_sg->SetCells(1, r, r <= 7 ? IntToStr(sums[r - 1]) : QString());
        errout_sg->SetCells(2, r, FormatFloat(locale_, norms[r - 1], 6));
    }
}

std::shared_ptr<TShownResults> TFormMain::LiveResults()
{
    if (!shown_results_) shown_results_ = std::make_shared<TShownResults>(*EvalContext);
    return shown_results_;
}

void TFormMain::KeepShownResults()
{
    if (shown_results_ && EvalContext) shown_results_->Keep(*EvalContext);
    shown_results_.reset();
}

void TFormMain::FillIdentificationMap()
{
    const std::shared_ptr<const TShownResults> results = LiveResults();
    const int g = static_cast<int>(results->id_map().gt_count());
    const int n = static_cast<int>(results->id_map().e_count());
    IDmap_sg->SetColCount(g + 2);
    IDmap_sg->SetFixedCols(1);
    IDmap_sg->SetRowCount(n + 3);
    IDmap_sg->SetFixedRows(1);
    const QLocale locale = locale_;
    IDmap_sg->SetCellProvider([results, g, n, locale](int col, int row) -> QString {
        const auto real = [&](const auto& values, int i) {
            return i >= 0 && static_cast<size_t>(i) < values.size()
                ? FormatFloat(locale, values[static_cast<size_t>(i)], 5)
                : QString();
        };
        const auto& map = results->id_map();
        if (map.gt_count() != static_cast<uint32_t>(g) || map.e_count() != static_cast<uint32_t>(n))
            return {};
        if (row == 0) {
            if (col >= 1 && col <= g) return IntToStr(map.gt_ids[static_cast<size_t>(col - 1)]);
            if (col == g + 1) return QStringLiteral("TP");
            return {};
        }
        if (col == 0) {
            if (row <= n) return IntToStr(map.e_ids[static_cast<size_t>(row - 1)]);
            if (row == n + 1) return QStringLiteral("OP");
            if (row == n + 2) return QStringLiteral("F-meas.");
            return {};
        }
        if (row <= n) {
            if (col <= g)
                return FormatFloat(
                    locale, map.at(static_cast<uint32_t>(row - 1), static_cast<uint32_t>(col - 1)), 0);
            return real(results->e_purity(), row - 1);
        }
        if (col > g) return {};
        if (row == n + 1) return real(results->gt_purity(), col - 1);
        return real(results->gt_fmeasure(), col - 1);
    });
}

void TFormMain::lbl_ed_thresh_CChange()
{
    params_changed = true;
}

void TFormMain::lbl_ed_thresh_CKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) DisplayFrameInfo();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbl_ed_thresh_C || watched == lbl_ed_thresh_occlusion) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            RunHandler(ui_, [this, key] {
                if (EvalContext) lbl_ed_thresh_CKeyDown(key);
            });
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the edit for another control of the window, not for a
            // menu, a dialog or another window.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::MenuBarFocusReason)
                RunHandler(ui_, [this] {
                    if (EvalContext) DisplayFrameInfo();
                });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::mm_eval_saveresultClick()
{
    QString file;
    int filter_index = 1;
    if (ExecuteSaveDialog(QStringLiteral("Save final results into file."), &filter_index, &file)) {
        const QString path = ResultFileName(file);
        CheckResultFile(path);
        if (orvo_events_eval_save_report(
                path.toStdString(), EvalContext.get(), sequence_name.toStdString()) >= 1)
            SetStatusText(QStringLiteral("The results were saved into file ") + path + QStringLiteral("."));
        else
            SetStatusText(QStringLiteral("The results failed to save."));
    }
    RepaintStatus();
}

void TFormMain::SaveBrief(const QString& path)
{
    CheckResultFile(path);
    if (orvo_events_eval_save_brief(path.toStdString(), EvalContext.get(), sequence_name.toStdString()) >= 1)
        SetStatusText(QStringLiteral("The results were saved into file ") + path + QStringLiteral("."));
    else
        SetStatusText(QStringLiteral("The results failed to save."));
}

void TFormMain::mm_eval_savebrief_selectClick()
{
    QString file;
    int filter_index = 1;
    if (ExecuteSaveDialog(
            QStringLiteral("Save final results i brief version into file."), &filter_index, &file)) {
        // A refused file throws before it becomes the last brief file.
        const QString path = ResultFileName(file);
        SaveBrief(path);
        last_brief_file = path;
        mm_eval_savebrief_last->setEnabled(true);
    }
    RepaintStatus();
}

void TFormMain::mm_eval_savebrief_lastClick()
{
    SaveBrief(last_brief_file);
    RepaintStatus();
}
