// orvo.Accumulator's compiled part: boxes fed frame by frame from a training
// or tracking loop, evaluated as arrays are.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "orvo_python_datasets.h"
#include "orvo_python_rows.h"
#include "session/orvo_session.h"

namespace py = pybind11;

namespace {

// Boxes fed frame by frame, kept as the rows the metrics read. result()
// evaluates without the GIL while other threads may update: it works on the
// rows it was given, shared with the accumulator until the next update,
// which then appends to a copy of its own. The rows are only touched, and
// the sharing only changes, under the GIL.
class Accumulator {
 public:
  Accumulator(const std::vector<std::string>& metrics, double iou, const std::string& preproc, bool xyxy)
      : settings_(settings_of(metrics, iou, preproc, std::nullopt)), xyxy_(xyxy),
        boxes_(std::make_shared<orvoStandardBoxes>()) {}

  int32_t update(const orvoPyArray& gt_ids, const orvoPyArray& gt_boxes, const orvoPyArray& tracker_ids,
                 const orvoPyArray& tracker_boxes, std::optional<int64_t> frame, std::optional<bool> xyxy) {
    const int64_t number = frame ? *frame : int64_t{frame_} + 1;
    if (number < 1 || number > INT32_MAX) {
      throw orvoPythonError("frame: " + std::to_string(number) + " is not a frame number from 1");
    }
    const bool corners = xyxy.value_or(xyxy_);
    // A result in progress holds the rows: they stay as it was given them.
    if (boxes_.use_count() > 1) boxes_ = std::make_shared<orvoStandardBoxes>(*boxes_);
    orvoStandardBoxes& boxes = *boxes_;
    const size_t gt_size = boxes.gt.size(), tracker_size = boxes.e.size();
    try {
      orvo_python_frame_rows(gt_ids, gt_boxes, corners, static_cast<int32_t>(number), "Ground Truth",
                             &boxes.gt);
      orvo_python_frame_rows(tracker_ids, tracker_boxes, corners, static_cast<int32_t>(number), "tracker",
                             &boxes.e);
    } catch (...) {
      boxes.gt.resize(gt_size);  // a rejected frame adds nothing
      boxes.e.resize(tracker_size);
      throw;
    }
    frame_ = std::max(frame_, static_cast<int32_t>(number));
    return static_cast<int32_t>(number);
  }

  Metrics result(bool events) const {
    Settings s = settings_;
    s.length = frame_;
    // Released only once the GIL is held again, so that an update that sees
    // the rows unshared never races this call's last reads.
    const std::shared_ptr<const orvoStandardBoxes> boxes = boxes_;
    Metrics m;
    std::string why;
    auto recorded = events ? std::make_shared<orvoMetricsEvents>() : nullptr;
    bool evaluated = false;
    {
      py::gil_scoped_release unlocked;
      evaluated = orvo_session_run_standard(
          *boxes, run_of(s, "Ground Truth of the accumulator", "tracker of the accumulator"), &m.result, &why,
          nullptr, recorded.get());
    }
    if (!evaluated) throw orvoPythonError(why);
    m.events = std::move(recorded);
    return m;
  }

  int32_t frames() const { return frame_; }
  size_t gt_boxes() const { return boxes_->gt.size(); }
  size_t tracker_boxes() const { return boxes_->e.size(); }

 private:
  Settings settings_;
  bool xyxy_;
  int32_t frame_ = 0;
  std::shared_ptr<orvoStandardBoxes> boxes_;
};

}  // namespace

void orvo_python_add_accumulator(py::module_& m) {
  py::class_<Accumulator>(m, "Accumulator")
      .def(py::init<const std::vector<std::string>&, double, const std::string&, bool>(), py::arg("metrics"),
           py::arg("iou"), py::arg("preproc"), py::arg("xyxy"))
      .def("update", &Accumulator::update, py::arg("gt_ids"), py::arg("gt_boxes"), py::arg("tracker_ids"),
           py::arg("tracker_boxes"), py::arg("frame"), py::arg("xyxy"))
      .def("result", &Accumulator::result, py::arg("events") = false)
      .def_property_readonly("frames", &Accumulator::frames)
      .def_property_readonly("gt_boxes", &Accumulator::gt_boxes)
      .def_property_readonly("tracker_boxes", &Accumulator::tracker_boxes);
}
