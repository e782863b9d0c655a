// The standard metrics of the loaded sets.
#include "app/mainform.h"

#include <QAction>
#include <QFileInfo>

#include "app/metricsform.h"
#include "session/orvo_session.h"

void TFormMain::mm_eval_metricsClick()
{
    TMetricsInput input;
    // The dialog is modal: the sets stay as they are while it takes them.
    input.boxes = [this] { return orvo_session_standard_boxes(*EvalContext, gt_files_, e_files_); };
    input.mot_gt = gt_files_.has_mot_boxes();
    input.sequence = QFileInfo(sequence_name).completeBaseName();
    TMetricsForm form(std::move(input), ui_, locale_, this);
    form.ShowModal();
}
