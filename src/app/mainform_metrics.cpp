// The standard metrics of the loaded sets, and what they read of the
// MOTChallenge files the sets were filled from.
#include "app/mainform.h"

#include <QAction>
#include <QFileInfo>

#include "app/metricsform.h"

void TFormMain::mm_eval_metricsClick()
{
    // The boxes that the evaluation took: its event types only.
    uint32_t type_count = 0;
    const int32_t* types = orvo_events_eval_types(EvalContext.get(), &type_count);
    TMetricsInput input;
    input.gt = gt_mot_boxes_.Rows(EvalContext->gt, types, type_count);
    input.e = e_mot_boxes_.Rows(EvalContext->e, types, type_count);
    input.sequence = QFileInfo(sequence_name).completeBaseName();
    input.mot_gt = !gt_mot_boxes_.Empty();
    TMetricsForm form(std::move(input), ui_, locale_, this);
    form.ShowModal();
}

TMotBoxes* TFormMain::MotBoxesOf(const orvoEventSet* set)
{
    if (set == &EvalContext->gt) return &gt_mot_boxes_;
    if (set == &EvalContext->e) return &e_mot_boxes_;
    return nullptr;
}

void TFormMain::RecordMotBoxes(const orvoEventSet* set, std::vector<orvoMotRow> rows)
{
    if (TMotBoxes* boxes = MotBoxesOf(set); boxes && !rows.empty()) boxes->AddRows(std::move(rows));
}

void TFormMain::ForgetMotBoxes(const orvoEventSet* set)
{
    if (TMotBoxes* boxes = MotBoxesOf(set)) boxes->Clear();
}
