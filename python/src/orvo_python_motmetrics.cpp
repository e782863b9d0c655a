/*
 * Converts what Python passes (lists, tuples, NumPy arrays, MOTChallenge files) into the metrics
 * library's vectors and boxes, checks them, and hands results back as dicts and NumPy columns.
 * Input goes through append_numbers and its wrappers, or through read_table and boxes_of, then
 * through the repeated-id checks before any library call. A MotAccumulator's acc_ is the state
 * kept between calls: update and the compare functions add frames to it, mot_compare_alphas
 * replaces it outright, and metrics and events read it. Every refusal is an orvoPythonError naming
 * the argument.
 */
#include "orvo_python_motmetrics.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "events/orvo_event_mot.h"
#include "metrics/orvo_motmetrics_accumulator.h"
#include "metrics/orvo_motmetrics_metrics.h"
#include "orvo_python_rows.h"

namespace py = pybind11;

namespace {

// %.17g prints enough digits for the double to read back unchanged, so an id of 3.0 shows as "3"
// and 0.1 as "0.10000000000000001"; 32 characters hold the longest such form.
std::string shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

using Reals = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Numbers from a list or tuple (nested one level for a matrix) without
// NumPy, so that plain Python callers never load it; anything else is read
// through NumPy. *rows and *cols get the shape when asked for.
void append_numbers(py::handle obj, const char* what, std::vector<double>* out, int depth, size_t* rows,
                    size_t* cols) {
  // Lists and tuples are walked here by hand; depth is 0 for the outer sequence and 1 inside a
  // row.
  if (py::isinstance<py::list>(obj) || py::isinstance<py::tuple>(obj)) {
    const py::sequence items = py::reinterpret_borrow<py::sequence>(obj);
    if (depth == 0 && rows) *rows = items.size();
    for (py::handle item : items) {
      // An item counts as a row when it is a list, a tuple or anything array-like with ndim and
      // __len__, such as one NumPy row in a list of rows; a row inside a row is refused, so at
      // most a matrix gets through.
      if (py::isinstance<py::list>(item) || py::isinstance<py::tuple>(item) ||
          (py::hasattr(item, "ndim") && py::hasattr(item, "__len__"))) {
        if (depth > 0) throw orvoPythonError(std::string(what) + ": nested more than a matrix");
        const size_t before = out->size();
        append_numbers(item, what, out, depth + 1, nullptr, nullptr);
        // cols ends as the length of the last row read, so ragged rows are not caught here but by
        // a caller comparing rows times cols with the total: [[1, 2], [3]] gives 2 rows, 1 column
        // and 3 numbers.
        if (cols) *cols = out->size() - before;
        continue;
      }
      // PyFloat_AsDouble takes floats, ints and objects convertible to float; since -1.0 is also a
      // real value, only a pending Python error marks the failure, and it is cleared so that the
      // C++ exception is the only error Python sees.
      const double value = PyFloat_AsDouble(item.ptr());
      if (value == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        // The index reported is the position in the flattened output, so the "x" in [[1, 2], [3,
        // "x"]] is named item 3.
        throw orvoPythonError(std::string(what) + ": item " + std::to_string(out->size()) + " (" +
                              std::string(py::repr(item)) + ") is not a number");
      }
      out->push_back(value);
    }
    return;
  }
  // forcecast lets NumPy convert any numeric dtype to float64; a null result means NumPy could
  // not, and left its own error pending, which is cleared.
  const Reals array = Reals::ensure(obj);
  if (!array) {
    PyErr_Clear();
    throw orvoPythonError(std::string(what) + ": " + std::string(py::repr(obj)) +
                          " is not an array of numbers");
  }
  // The shape is taken only at the top level; a 0-d array counts as one row.
  if (depth == 0 && rows) *rows = array.ndim() >= 1 ? static_cast<size_t>(array.shape(0)) : 1;
  if (depth == 0 && cols && array.ndim() >= 2) *cols = static_cast<size_t>(array.shape(1));
  // The array is C-contiguous, so all its elements, whatever the number of dimensions, are
  // appended in row-major order.
  out->insert(out->end(), array.data(), array.data() + array.size());
}

// None reads as no numbers rather than as an error.
std::vector<double> numbers(py::handle obj, const char* what) {
  std::vector<double> out;
  if (!obj.is_none()) append_numbers(obj, what, &out, 0, nullptr, nullptr);
  return out;
}

// NaN is refused as an id; any other number, fractional ones included, stays an id as given.
std::vector<double> ids_of(py::handle obj, const char* what) {
  std::vector<double> ids = numbers(obj, what);
  for (size_t k = 0; k < ids.size(); ++k) {
    if (std::isnan(ids[k]))
      throw orvoPythonError(std::string(what) + ": item " + std::to_string(k) + " is NaN");
  }
  return ids;
}

// The frame must be whole and below 9e15 in magnitude, inside the range where a double holds every
// integer exactly, so the cast to int64 is exact: 3.0 gives 3, while 2.5 is refused, and so are
// NaN and infinity, for which the negated comparison also fails.
int64_t frame_of(py::handle obj) {
  const double value = PyFloat_AsDouble(obj.ptr());
  if ((value == -1.0 && PyErr_Occurred()) || value != std::trunc(value) || !(std::fabs(value) < 9.0e15)) {
    PyErr_Clear();
    throw orvoPythonError("frameid: " + std::string(py::repr(obj)) + " is not a whole number");
  }
  return static_cast<int64_t>(value);
}

// Copies the values into a new one-dimensional NumPy array of the same length.
template <class T>
py::array_t<T> array_of(const std::vector<T>& values) {
  py::array_t<T> out(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), out.mutable_data());
  return out;
}

// Counts go in as Python ints and measures as floats, under the names Python code reads them by.
py::dict metrics_dict(const orvoMotMetrics& r) {
  py::dict out;
  const std::pair<const char*, int64_t> counts[] = {
      {"num_frames", r.num_frames},
      {"num_matches", r.num_matches},
      {"num_switches", r.num_switches},
      {"num_transfer", r.num_transfer},
      {"num_ascend", r.num_ascend},
      {"num_migrate", r.num_migrate},
      {"num_false_positives", r.num_false_positives},
      {"num_misses", r.num_misses},
      {"num_detections", r.num_detections},
      {"num_objects", r.num_objects},
      {"num_predictions", r.num_predictions},
      {"num_gt_ids", r.num_gt_ids},
      {"num_dt_ids", r.num_dt_ids},
      {"num_unique_objects", r.num_unique_objects},
      {"mostly_tracked", r.mostly_tracked},
      {"partially_tracked", r.partially_tracked},
      {"mostly_lost", r.mostly_lost},
      {"num_fragmentations", r.num_fragmentations},
  };
  for (const auto& [name, value] : counts) out[name] = value;
  const std::pair<const char*, double> reals[] = {
      {"motp", r.motp},
      {"mota", r.mota},
      {"precision", r.precision},
      {"recall", r.recall},
      {"idfp", r.idfp},
      {"idfn", r.idfn},
      {"idtp", r.idtp},
      {"idp", r.idp},
      {"idr", r.idr},
      {"idf1", r.idf1},
      {"deta_alpha", r.deta_alpha},
      {"assa_alpha", r.assa_alpha},
      {"hota_alpha", r.hota_alpha},
  };
  for (const auto& [name, value] : reals) out[name] = value;
  // Per-id values as plain lists: the caller makes them Series when asked.
  out["_object_ids"] = r.object_ids;
  out["_object_frequencies"] = r.object_frequencies;
  out["_track_ratios"] = r.track_ratios;
  out["_hypothesis_ids"] = r.hypothesis_ids;
  out["_hypothesis_frequencies"] = r.hypothesis_frequencies;
  out["_id_objects"] = r.id_objects;
  out["_id_hypotheses"] = r.id_hypotheses;
  out["_id_frames"] = r.id_frames;
  return out;
}

// The accumulator's event column is not part of the view; the metrics read only frame, type,
// object id, hypothesis id and distance.
orvoMotMetrics metrics_of(const orvoMotEvents& e) {
  return orvo_mot_metrics({e.frame, e.type, e.oid, e.hid, e.d});
}

// The accumulator as Python holds it.
class MotAccumulator {
 public:
  explicit MotAccumulator(double max_switch_time) : acc_(max_switch_time) {}

  // Every check runs before acc_.update, so a refused frame adds nothing to the accumulator.
  int64_t update(py::handle oids, py::handle hids, py::handle dists, py::handle frameid) {
    const std::vector<double> o = ids_of(oids, "oids"), h = ids_of(hids, "hids");
    std::vector<double> d;
    // dists of None reads as no distances, which passes the size check only when there are no
    // objects or no hypotheses, e.g. two objects and no hypotheses.
    if (!dists.is_none()) append_numbers(dists, "dists", &d, 0, nullptr, nullptr);
    // The flattened count must equal objects times hypotheses: two objects and three hypotheses
    // need six values, nested 2 x 3 or as a flat list.
    if (d.size() != o.size() * h.size()) {
      throw orvoPythonError("dists: " + std::to_string(d.size()) + " distances for " +
                            std::to_string(o.size()) + " objects and " + std::to_string(h.size()) +
                            " hypotheses (" + std::to_string(o.size() * h.size()) + " expected)");
    }
    for (const auto& [ids, what] : {std::pair{&o, "oids"}, std::pair{&h, "hids"}}) {
      // The library reports "no repeat" as NaN, a value ids_of has already ruled out as an id.
      const double repeated = orvo_mot_repeated_id(*ids);
      if (!std::isnan(repeated))
        throw orvoPythonError(std::string(what) + ": id " + shown(repeated) + " is given twice in the frame");
    }
    // Without frameid the accumulator chooses the next frame; the id used is returned so Python
    // can record it.
    const int64_t frame = frameid.is_none() ? acc_.next_frame() : frame_of(frameid);
    acc_.update(frame, o, h, d.data());
    return frame;
  }

  // Six parallel NumPy columns, each a new array copied from the accumulator's events, so later
  // updates leave them as they are.
  py::tuple events() const {
    const orvoMotEvents& e = acc_.events();
    return py::make_tuple(array_of(e.frame), array_of(e.event), array_of(e.type), array_of(e.oid),
                          array_of(e.hid), array_of(e.d));
  }

  // Public so that the module's functions (reset, metrics, the compare functions) read and fill it
  // directly.
  orvoMotAccumulator acc_;
};

// A MOTChallenge file as py-motmetrics' loader keeps it: boxes whose
// confidence reaches the minimum, left and top moved by -1.
struct MotTable {
  // Shown in error messages; an empty path makes them name the side ("gt" or "dt") instead.
  std::string path;
  std::vector<orvoMotBox> boxes;
  // Parallel to boxes: entry k of each belongs to box k.
  std::vector<double> confidence, object_class, visibility;
};

// The file is read with the GIL released, since nothing in the read touches Python; an exception
// thrown inside the block reacquires the GIL as the guard unwinds.
MotTable read_table(const std::string& path, double min_confidence) {
  std::vector<orvoMotRow> rows;
  std::string why;
  {
    py::gil_scoped_release unlocked;
    if (!orvo_mot_read(path, &rows, &why)) throw orvoPythonError(why);
  }
  MotTable t;
  t.path = path;
  for (const orvoMotRow& r : rows) {
    // The negated comparison also drops rows whose confidence is NaN; with a minimum of 0.5 a row
    // at 0.5 is kept and one at 0.49 dropped.
    if (!(r.confidence >= min_confidence)) continue;
    t.boxes.push_back({r.frame, static_cast<double>(r.id), {r.left - 1.0, r.top - 1.0, r.width, r.height}});
    t.confidence.push_back(r.confidence);
    t.object_class.push_back(static_cast<double>(r.object_class));
    t.visibility.push_back(r.visibility);
  }
  return t;
}

// The columns a DataFrame is built from: frame and id as int64, every other column as float64.
py::dict table_columns(const MotTable& t) {
  const size_t n = t.boxes.size();
  std::vector<int64_t> frame(n), id(n);
  std::vector<double> x(n), y(n), w(n), h(n);
  for (size_t k = 0; k < n; ++k) {
    const orvoMotBox& b = t.boxes[k];
    frame[k] = b.frame;
    id[k] = static_cast<int64_t>(b.id);
    x[k] = b.box[0];
    y[k] = b.box[1];
    w[k] = b.box[2];
    h[k] = b.box[3];
  }
  py::dict out;
  out["FrameId"] = array_of(frame);
  out["Id"] = array_of(id);
  out["X"] = array_of(x);
  out["Y"] = array_of(y);
  out["Width"] = array_of(w);
  out["Height"] = array_of(h);
  out["Confidence"] = array_of(t.confidence);
  out["ClassId"] = array_of(t.object_class);
  out["Visibility"] = array_of(t.visibility);
  return out;
}

// Refuses boxes with an id twice in one frame, naming where they came from.
void check_frames(std::span<const orvoMotBox> boxes, const std::string& what) {
  int64_t frame = 0;
  double id = 0.0;
  // On a repeat the library fills frame and id with the case it found, which the message names.
  if (orvo_mot_repeated_in_frames(boxes, &frame, &id)) {
    throw orvoPythonError(what + ": frame " + std::to_string(frame) + " has id " + shown(id) +
                          " more than once");
  }
}

// Quotes the file's path when the table came from a file, else falls back to the side's name.
std::string where(const MotTable& t, const char* side) {
  return t.path.empty() ? side : "\"" + t.path + "\"";
}

// Boxes from columns (frame, id, x, y, width, height), as a DataFrame gives them.
std::vector<orvoMotBox> boxes_of(const py::sequence& columns, const char* what) {
  // Exactly six sequences in the order frame, id, x, y, width, height; a seventh column is
  // refused, not ignored.
  if (columns.size() != 6) throw orvoPythonError(std::string(what) + ": six columns expected");
  std::vector<std::vector<double>> c;
  for (py::handle column : columns) c.push_back(numbers(column, what));
  // The number of boxes comes from the frame column, which every other column must match.
  std::vector<orvoMotBox> boxes(c[0].size());
  for (const auto& column : c) {
    if (column.size() != boxes.size())
      throw orvoPythonError(std::string(what) + ": columns of unequal length");
  }
  for (size_t k = 0; k < boxes.size(); ++k) {
    // Frames obey frame_of's rule; a NaN frame already fails the first comparison, since NaN
    // differs from itself.
    if (c[0][k] != std::trunc(c[0][k]) || !(std::fabs(c[0][k]) < 9.0e15))
      throw orvoPythonError(std::string(what) + ": frame " + shown(c[0][k]) + " is not a whole number");
    // NaN ids are refused as in update; fractional ids are kept as doubles.
    if (std::isnan(c[1][k])) throw orvoPythonError(std::string(what) + ": an id is NaN");
    boxes[k] = {static_cast<int64_t>(c[0][k]), c[1][k], {c[2][k], c[3][k], c[4][k], c[5][k]}};
  }
  return boxes;
}

}  // namespace

void orvo_python_add_motmetrics(py::module_& m) {
  py::class_<MotAccumulator>(m, "MotAccumulator")
      .def(py::init<double>(), py::arg("max_switch_time"))
      .def("update", &MotAccumulator::update, py::arg("oids"), py::arg("hids"), py::arg("dists"),
           py::arg("frameid"), "Adds a frame; returns its id.")
      .def("reset", [](MotAccumulator& a) { a.acc_.reset(); })
      .def("events", &MotAccumulator::events, "(frame, event, type, oid, hid, d) as NumPy columns.")
      .def("metrics", [](const MotAccumulator& a) { return metrics_dict(metrics_of(a.acc_.events())); })
      .def_property_readonly("size", [](const MotAccumulator& a) { return a.acc_.events().size(); });

  // The arrays are converted once to C-contiguous int64, uint8 and float64, and the view then
  // borrows their memory for the call without copying.
  m.def(
      "mot_metrics",
      [](const py::array_t<int64_t, py::array::c_style | py::array::forcecast>& frame,
         const py::array_t<uint8_t, py::array::c_style | py::array::forcecast>& type, const Reals& oid,
         const Reals& hid, const Reals& d) {
        // The type column sets the length every other column must have.
        const size_t n = static_cast<size_t>(type.size());
        if (static_cast<size_t>(frame.size()) != n || static_cast<size_t>(oid.size()) != n ||
            static_cast<size_t>(hid.size()) != n || static_cast<size_t>(d.size()) != n)
          throw orvoPythonError("events: columns of unequal length");
        for (size_t k = 0; k < n; ++k) {
          // Types are checked here because the view goes straight to the library, which must be
          // given only known event types.
          if (type.data()[k] >= kOrvoMotEventTypes) throw orvoPythonError("events: an unknown event type");
        }
        const orvoMotEventView view{
            {frame.data(), n}, {type.data(), n}, {oid.data(), n}, {hid.data(), n}, {d.data(), n}};
        return metrics_dict(orvo_mot_metrics(view));
      },
      py::arg("frame"), py::arg("type"), py::arg("oid"), py::arg("hid"), py::arg("d"),
      "The metrics of an events table given as columns.");

  // No constructor is bound, so Python gets a MotTable only from mot_read_table.
  py::class_<MotTable>(m, "MotTable")
      .def("__len__", [](const MotTable& t) { return t.boxes.size(); })
      .def("columns", &table_columns);
  m.def("mot_read_table", &read_table, py::arg("path"), py::arg("min_confidence"));
  m.def(
      "mot_compare_tables",
      [](const MotTable& gt, const MotTable& dt, double max_distance, MotAccumulator& acc) {
        // Repeated ids are refused first, with the file's path in the message, before any frame
        // reaches the accumulator.
        check_frames(gt.boxes, where(gt, "gt"));
        check_frames(dt.boxes, where(dt, "dt"));
        // Under the GIL: the accumulator is a Python object other threads may hold.
        orvo_mot_compare_iou(gt.boxes, dt.boxes, max_distance, &acc.acc_);
      },
      py::arg("gt"), py::arg("dt"), py::arg("max_distance"), py::arg("acc"));
  m.def(
      "mot_compare_columns",
      [](const py::sequence& gt, const py::sequence& dt, double max_distance, MotAccumulator& acc) {
        // Both sides are converted and checked before the accumulator is touched.
        const std::vector<orvoMotBox> g = boxes_of(gt, "gt"), t = boxes_of(dt, "dt");
        check_frames(g, "gt");
        check_frames(t, "dt");
        orvo_mot_compare_iou(g, t, max_distance, &acc.acc_);
      },
      py::arg("gt"), py::arg("dt"), py::arg("max_distance"), py::arg("acc"));
  m.def(
      "mot_compare_alphas",
      [](const py::object& gt, const py::object& dt, const std::vector<double>& alphas,
         const py::list& accs) {
        std::vector<orvoMotBox> g, t;
        std::string g_name = "gt", t_name = "dt";
        // Tables are used only when both sides are tables; in every other case both are read as
        // six columns.
        if (py::isinstance<MotTable>(gt) && py::isinstance<MotTable>(dt)) {
          // Assigning from the reference copies the boxes, so the tables stay as they were.
          g = gt.cast<const MotTable&>().boxes;
          t = dt.cast<const MotTable&>().boxes;
          g_name = where(gt.cast<const MotTable&>(), "gt");
          t_name = where(dt.cast<const MotTable&>(), "dt");
        } else {
          g = boxes_of(gt.cast<py::sequence>(), "gt");
          t = boxes_of(dt.cast<py::sequence>(), "dt");
        }
        check_frames(g, g_name);
        check_frames(t, t_name);
        // alphas and accs are paired by index, one accumulator per threshold.
        if (accs.size() != alphas.size()) throw orvoPythonError("one accumulator per threshold expected");
        // The comparison fills fresh accumulators while the GIL is released, so no Python object
        // is touched while other threads may run; the Python accumulators are filled only
        // afterwards.
        std::vector<orvoMotAccumulator> out(alphas.size());
        {
          py::gil_scoped_release unlocked;
          orvo_mot_compare_iou_alphas(g, t, alphas, out);
        }
        // Move assignment replaces whatever each accumulator held with the events of its
        // threshold.
        for (size_t k = 0; k < out.size(); ++k) accs[k].cast<MotAccumulator&>().acc_ = std::move(out[k]);
      },
      py::arg("gt"), py::arg("dt"), py::arg("alphas"), py::arg("accs"),
      "Boxes (tables or columns) compared at each threshold, for the alpha measures.");
  m.def(
      "mot_iou_matrix",
      [](const Reals& objs, const Reals& hyps, double max_iou) {
        // If either side has no boxes the result is 0 x 0, before any shape check, so objs of
        // shape (0, 4) against three hypotheses give 0 x 0, not 0 x 3.
        if (objs.size() == 0 || hyps.size() == 0) return py::array_t<double>(std::vector<py::ssize_t>{0, 0});
        if (objs.ndim() != 2 || hyps.ndim() != 2 || objs.shape(1) != 4 || hyps.shape(1) != 4)
          throw orvoPythonError("iou_matrix: boxes must be N x 4 (x, y, width, height)");
        const py::ssize_t n = objs.shape(0), k = hyps.shape(0);
        py::array_t<double> out({n, k});
        double* o = out.mutable_data();
        for (py::ssize_t i = 0; i < n; ++i) {
          for (py::ssize_t j = 0; j < k; ++j) {
            // Boxes are four numbers apart because both arrays are C-contiguous N x 4.
            const double d = orvo_mot_iou_distance(objs.data() + 4 * i, hyps.data() + 4 * j);
            // Distances above max_iou become NaN, the mark of a pair that may not match; with a
            // limit of 0.5 a distance of 0.7 becomes NaN and 0.5 itself is kept.
            o[i * k + j] = d > max_iou ? std::numeric_limits<double>::quiet_NaN() : d;
          }
        }
        return out;
      },
      py::arg("objs"), py::arg("hyps"), py::arg("max_iou"));
  m.def(
      "mot_assignment",
      [](py::handle costs) {
        std::vector<double> c;
        size_t rows = 0, cols = 0;
        // rows and cols come from the nesting or the NumPy shape, not from an argument.
        append_numbers(costs, "costs", &c, 0, &rows, &cols);
        // No rows, or rows holding no numbers, give two empty index lists.
        if (rows == 0 || c.empty()) return std::pair<std::vector<int32_t>, std::vector<int32_t>>();
        // A flat list such as [1, 2] has 2 rows and no columns and is refused, as are ragged rows.
        if (cols == 0 || rows * cols != c.size()) throw orvoPythonError("costs: not a matrix");
        orvoAssignmentSolver solver;
        std::pair<std::vector<int32_t>, std::vector<int32_t>> out;
        for (const auto& [r, k] :
             orvo_mot_assignment(static_cast<int32_t>(rows), static_cast<int32_t>(cols), c.data(), solver)) {
          out.first.push_back(r);
          out.second.push_back(k);
        }
        return out;
      },
      py::arg("costs"), "Row and column indices of the assignment, pairs of non-finite cost left out.");
  // Position k holds the name of event type k, so Python can turn the type codes of events() into
  // names.
  m.def("mot_event_names", [] {
    std::vector<std::string> names;
    for (int k = 0; k < kOrvoMotEventTypes; ++k)
      names.emplace_back(orvo_mot_event_name(static_cast<orvoMotEvent>(k)));
    return names;
  });
}
