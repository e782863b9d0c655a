// The standard metrics of the loaded sets.
#include "app/mainform.h"

#include <QAction>
#include <QFileInfo>

#include "app/metricsform.h"
#include "session/orvo_session.h"

void TFormMain::mm_eval_metricsClick()
{
    TMetricsInput input;
    input.boxes = orvo_session_standard_boxes(*EvalContext, gt_files_, e_files_);
    input.sequence = QFileInfo(sequence_name).completeBaseName();
    TMetricsForm form(std::move(input), ui_, locale_, this);
    form.ShowModal();
}
