// The standard metrics of the loaded sets.
#include "app/mainform.h"

#include <algorithm>

#include <QAction>
#include <QFileInfo>

#include "app/metricsform.h"
#include "session/orvo_session.h"

// Gathers callbacks and flags into a TMetricsInput for the modal TMetricsForm. Boxes are computed
// only when the form calls the lambdas, which read the current context and file records through
// this.
void TFormMain::mm_eval_metricsClick()
{
    TMetricsInput input;
    // The dialog is modal: the sets stay as they are while it takes them.
    input.boxes = [this] { return orvo_session_standard_boxes(*Context(), Files(orvoSide::gt), Files(orvoSide::e)); };
    input.mot_gt = Files(orvoSide::gt).has_mot_boxes();
    input.mot_preprocessing = mot_preprocessing_;
    // completeBaseName drops the folder and only the last suffix. For example, "/data/seq01.txt"
    // gives "seq01", and "a.b.txt" gives "a.b".
    input.sequence = QFileInfo(sequence_name).completeBaseName();
    // KITTI, BDD100K or mask Ground Truth: its dataset's classes.
    orvoDatasetFormat format{};
    if (Files(orvoSide::gt).has_dataset_boxes(&format)) {
        const std::vector<int32_t>& frames = Context()->gt.frames;
        // The flag is true only when GT has frames and its smallest frame is 0. Frames {0,1,2}
        // give true, frames {1,2} give false, and no frames give false.
        input.dataset = orvo_dataset_of_format(
            format, !frames.empty() && *std::min_element(frames.begin(), frames.end()) == 0);
        // The dataset is copied so that the lambda captures it by value.
        const orvoDataset dataset = input.dataset;
        input.class_boxes = [this, dataset](orvoClassBoxes* boxes, std::string* why) {
            orvoStandardRun run;
            run.dataset = dataset;
            run.gt_name = "Ground Truth set";
            run.e_name = "Estimation set";
            return orvo_session_class_boxes(*Context(), Files(orvoSide::gt), Files(orvoSide::e), run, boxes, why);
        };
    }
    // The second tracker's values beside E's.
    if (HasComparison()) {
        input.first_name = TrackerName(false);
        input.second_name = TrackerName(true);
        input.compare_boxes = [this] {
            return orvo_session_standard_boxes(*Context(), Files(orvoSide::gt), compare_set_, compare_files_);
        };
        // Per-class comparison is offered only when the dataset is not MOT.
        if (input.dataset != orvoDataset::mot) {
            const orvoDataset dataset = input.dataset;
            input.compare_class_boxes = [this, dataset](orvoClassBoxes* boxes, std::string* why) {
                orvoStandardRun run;
                run.dataset = dataset;
                run.gt_name = "Ground Truth set";
                // The second tracker's name in the class run is the path of its first file.
                run.e_name = compare_files_.files().front().path;
                return orvo_session_class_boxes(
                    *Context(), Files(orvoSide::gt), compare_set_, compare_files_, run, boxes, why);
            };
        }
    }
    // The input is moved into the form, and ShowModal blocks until the form closes.
    TMetricsForm form(std::move(input), ui_, locale_, this);
    form.ShowModal();
}
