// The standard metrics of the loaded sets, and what they read of the
// MOTChallenge files the sets were filled from.
#include "app/Mainform.h"

#include <QAction>
#include <QFileInfo>

#include "app/Metricsform.h"
#include "app/orvo_busy_cursor.h"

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

void TFormMain::RecordMotBoxes(const orvoEventSet* set, const QString& path)
{
    TMotBoxes* boxes = MotBoxesOf(set);
    const std::string name = path.toStdString();
    if (!boxes || orvo_event_set_is_xml_name(name) || !orvo_mot_is_mot_file(name)) return;
    BusyCursor busy;
    std::string why;
    // The file was read a moment ago; should it fail now, its boxes stay
    // whole pixels of considered pedestrians, and the status bar says so.
    if (!boxes->AddFile(name, &why) && added_warnings_.isEmpty())
        added_warnings_ = QStringLiteral("Warning: ") + QString::fromStdString(why);
}

void TFormMain::ForgetMotBoxes(const orvoEventSet* set)
{
    if (TMotBoxes* boxes = MotBoxesOf(set)) boxes->Clear();
}
