// orvo._orvo: the compiled part of the Python package. Arrays and files go
// through the metrics library and the session library exactly as the console
// and the batch command take them; results are the library's records, and
// what they hold is described by the registry of metric families, so that a
// new family needs no code here.
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "base/orvo_files.h"
#include "datasets/orvo_metrics_files.h"
#include "metrics/orvo_metrics.h"
#include "metrics/orvo_metrics_events.h"
#include "metrics/orvo_metrics_events_csv.h"
#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_metrics_record.h"
#include "metrics/orvo_metrics_table.h"
#include "orvo_python_datasets.h"
#include "orvo_python_motmetrics.h"
#include "orvo_python_report.h"
#include "orvo_python_rows.h"
#include "session/orvo_session.h"

namespace py = pybind11;

Settings settings_of(const std::vector<std::string>& metrics, double iou, const std::string& preproc,
                     std::optional<int64_t> seq_length) {
  Settings s;
  // Cleared first so that only the families named in metrics are evaluated, whatever Settings
  // starts with.
  s.settings.families = 0;
  for (const std::string& name : metrics) {
    const orvoMetricFamily* family = orvo_metric_family(name);
    if (!family) throw orvoPythonError("metrics: \"" + name + "\" is none of " + orvo_metric_family_names());
    s.settings.families |= family->bit;
  }
  if (s.settings.families == 0) throw orvoPythonError("metrics: no metric family asked for");
  // The test is written negated so that NaN fails too, since every comparison with NaN is false.
  // For example, 0.0 and 1.5 are rejected and 1.0 is accepted.
  if (!(iou > 0.0 && iou <= 1.0))
    throw orvoPythonError("iou: " + std::to_string(iou) + " is not above 0 and at most 1");
  s.settings.iou = iou;
  if (preproc == "mot17") {
    s.settings.preprocessing = orvoPreprocessing::mot17;
  } else if (preproc == "mot20") {
    s.settings.preprocessing = orvoPreprocessing::mot20;
  } else if (preproc == "none") {
    s.settings.preprocessing = orvoPreprocessing::none;
  } else {
    throw orvoPythonError("preproc: \"" + preproc + "\" is none of mot17, mot20, none");
  }
  if (seq_length) {
    if (*seq_length < 1 || *seq_length > INT32_MAX) {
      throw orvoPythonError("seq_length: " + std::to_string(*seq_length) +
                            " is not a positive number of frames");
    }
    s.length = static_cast<int32_t>(*seq_length);
  }
  return s;
}

// Copies the validated settings and length into a run and names the two sides; the names are the
// texts the session library uses for them.
orvoStandardRun run_of(const Settings& s, const std::string& gt_name, const std::string& tracker_name) {
  orvoStandardRun run;
  run.settings = s.settings;
  run.length = s.length;
  run.gt_name = gt_name;
  run.e_name = tracker_name;
  return run;
}

namespace {

Metrics evaluate_arrays(const orvoPyArray& gt, const orvoPyArray& tracker, const Settings& s, bool events) {
  orvoStandardBoxes boxes;
  boxes.gt = orvo_python_rows(gt, "Ground Truth");
  boxes.e = orvo_python_rows(tracker, "tracker");
  py::gil_scoped_release unlocked;
  Metrics m;
  std::string why;
  // Events are allocated only when asked for. Otherwise .get() passes a null pointer and nothing
  // is recorded, and has_events later reports False.
  auto recorded = events ? std::make_shared<orvoMetricsEvents>() : nullptr;
  // The rows are this call's own: their memory goes back as they are read.
  if (!orvo_session_run_standard(std::move(boxes), run_of(s, "Ground Truth array", "tracker array"), &m.result,
                                 &why, nullptr, recorded.get())) {
    throw orvoPythonError(why);
  }
  // The events are held by a shared pointer, so copies of this Metrics share one set of events.
  m.events = std::move(recorded);
  return m;
}

// Turns a format word into a reader choice. side only names, in the error message, which argument
// was wrong.
orvoFileFormat format_of(const std::string& word, const char* side) {
  orvoFileFormat format{};
  if (!orvo_file_format_parse(word, &format))
    throw orvoPythonError(std::string("format: \"") + word + "\" (" + side + ") is not auto, text, xml or mot");
  return format;
}

// Collects the per-file reading options that session.load takes: the event type, the offset,
// whether to interpolate, and which reader to use.
orvoAddOptions add_options(int32_t type, int32_t offset, bool interpolate, orvoFileFormat format) {
  orvoAddOptions options;
  options.type = type;
  options.offset = offset;
  options.interpolate = interpolate;
  options.format = format;
  return options;
}

// Both files loaded as the console loads them: any of the readers, the
// evaluation's event types deciding which boxes the standard metrics see.
void load_session(orvoSession& session, const std::string& gt, const std::string& e,
                  const orvoAddOptions& gt_add, const orvoAddOptions& e_add,
                  std::vector<std::string>* warnings) {
  // Pairs each side with pointers to its file name and options, so one loop loads both. Ground
  // Truth comes first, so a failure there throws before the Estimation file is opened.
  const std::pair<orvoSide, std::pair<const std::string*, const orvoAddOptions*>> sides[] = {
      {orvoSide::gt, {&gt, &gt_add}}, {orvoSide::e, {&e, &e_add}}};
  for (const auto& [side, source] : sides) {
    const char* which = side == orvoSide::gt ? "Ground Truth" : "Estimation";
    std::string why;
    orvoWarnings read_warnings;
    // A "-" path is refused before session.load is called, so standard input is never read from
    // inside Python.
    if (orvo_is_standard_stream(*source.first)) {
      throw orvoPythonError(std::string(which) + " file \"-\": standard input is not read here");
    }
    // The reader's warnings are prefixed and appended before the result is checked, so they are
    // collected even for a file that then fails.
    const int loaded = session.load(side, *source.first, *source.second, &why, &read_warnings);
    for (const std::string& w : read_warnings) warnings->push_back(std::string(which) + " file " + w);
    if (loaded != 1) throw orvoPythonError(std::string(which) + " file " + why);
  }
}

// Loads two files as the console does and runs the standard metrics. The GIL is released for the
// whole call, because every argument is already a C++ value. The files are read with type 0,
// offset 0 and no interpolation; the session is then initialised with a fixed coverage of 0.33 and
// an occlusion of 0.1.
Metrics evaluate_files(const std::string& gt, const std::string& tracker, const Settings& s,
                       std::optional<std::vector<int32_t>> types, bool events, orvoFileFormat gt_format,
                       orvoFileFormat tracker_format, std::vector<std::string>* warnings) {
  py::gil_scoped_release unlocked;
  orvoSession session;
  load_session(session, gt, tracker, add_options(0, 0, false, gt_format), add_options(0, 0, false, tracker_format),
               warnings);
  // When types is None the session gets an empty span.
  session.init(0.33f, 0.1f, types ? std::span<const int32_t>(*types) : std::span<const int32_t>());
  Metrics m;
  std::string why;
  auto recorded = events ? std::make_shared<orvoMetricsEvents>() : nullptr;
  // The run is named after the two file paths, so error messages name the files.
  if (!session.standard_metrics(run_of(s, gt, tracker), &m.result, &why, nullptr, recorded.get())) {
    throw orvoPythonError(why);
  }
  m.events = std::move(recorded);
  return m;
}

// The box events as columns: a dict of NumPy arrays of one length.
py::dict box_events(const Metrics& m) {
  // Box events exist only for results evaluated with events=True. Results from evaluate_sequence,
  // combine and from_record never have them.
  if (!m.events) throw orvoPythonError("events: not computed; evaluate with events=True");
  const std::vector<orvoBoxEvent>& boxes = m.events->boxes;
  const auto n = static_cast<py::ssize_t>(boxes.size());
  // Every column is allocated with length n. The loop below writes each element, so none is read
  // uninitialised.
  py::array_t<int32_t> frame(n), gt_id(n), tracker_id(n), previous(n), object_class(n);
  py::array_t<double> iou(n);
  py::array_t<uint8_t> kind(n), reason(n);
  py::array_t<bool> fragment(n), has_gt(n), has_tracker(n), has_previous(n);
  for (py::ssize_t i = 0; i < n; ++i) {
    const orvoBoxEvent& e = boxes[static_cast<size_t>(i)];
    frame.mutable_data()[i] = e.frame;
    gt_id.mutable_data()[i] = e.gt_id;
    tracker_id.mutable_data()[i] = e.tracker_id;
    previous.mutable_data()[i] = e.previous_tracker_id;
    object_class.mutable_data()[i] = e.object_class;
    iou.mutable_data()[i] = e.iou;
    // Kind and reason are stored as their enum values as bytes. event_codes lists the name for
    // each of these values.
    kind.mutable_data()[i] = static_cast<uint8_t>(e.kind);
    reason.mutable_data()[i] = static_cast<uint8_t>(e.reason);
    fragment.mutable_data()[i] = e.fragment;
    // Removed boxes count as having a Ground Truth box even when has_gt() is false for them.
    has_gt.mutable_data()[i] = e.has_gt() || e.kind == orvoBoxEventKind::removed;
    has_tracker.mutable_data()[i] = e.has_tracker();
    // Only id switches have a previous tracker id. The previous column is filled on every row, so
    // readers must check has_previous before using it.
    has_previous.mutable_data()[i] = e.kind == orvoBoxEventKind::id_switch;
  }
  py::dict out;
  out["frame"] = frame;
  out["gt_id"] = gt_id;
  out["tracker_id"] = tracker_id;
  out["event"] = kind;
  out["iou"] = iou;
  out["previous_tracker_id"] = previous;
  out["reason"] = reason;
  out["object_class"] = object_class;
  out["fragment"] = fragment;
  out["has_gt"] = has_gt;
  out["has_tracker"] = has_tracker;
  out["has_previous"] = has_previous;
  return out;
}

// The names of the event and reason codes of box_events.
py::dict event_codes() {
  py::list kinds, reasons;
  // The codes are the enum values cast to int, the same values box_events stores as bytes.
  for (auto k : {orvoBoxEventKind::match, orvoBoxEventKind::id_switch, orvoBoxEventKind::miss,
                 orvoBoxEventKind::false_positive, orvoBoxEventKind::ignored_gt, orvoBoxEventKind::removed}) {
    kinds.append(py::make_tuple(static_cast<int>(k), orvo_box_event_name(k)));
  }
  for (auto r : {orvoRemovalReason::zero_marked, orvoRemovalReason::distractor_class,
                 orvoRemovalReason::other_class, orvoRemovalReason::matched_distractor}) {
    // The text without the class: "distractor_class_7" gives "distractor_class".
    std::string text = orvo_removal_reason_text(r, 0);
    // With class 0 the text ends in "_0", so cutting two characters drops the class:
    // "distractor_class_0" becomes "distractor_class". zero_marked is left whole, because it
    // carries no class suffix.
    if (r != orvoRemovalReason::zero_marked) text.resize(text.size() - 2);
    reasons.append(py::make_tuple(static_cast<int>(r), text));
  }
  py::dict out;
  out["event"] = kinds;
  out["reason"] = reasons;
  return out;
}

// One tuple per track, as the track summaries file writes them; None where a
// value does not apply.
py::list track_summaries(const Metrics& m) {
  // Ground Truth tracks are listed first and tracker tracks after them, each group in the order
  // the library recorded them.
  if (!m.events) throw orvoPythonError("tracks: not computed; evaluate with events=True");
  py::list out;
  for (const bool gt : {true, false}) {
    for (const orvoTrackSummary& t : gt ? m.events->gt_tracks : m.events->tracker_tracks) {
      std::string matched;
      for (const orvoTrackCover& c : t.covers) {
        // Each cover is written as "id:frames" and the covers are joined by ";". For example,
        // covers (5, 12) and (8, 3) give "5:12;8:3"; a track with no covers gives "".
        matched += (matched.empty() ? "" : ";") + std::to_string(c.id) + ":" + std::to_string(c.frames);
      }
      const py::object none = py::none();
      // Each tuple has 13 fields. Class, id switches and fragmentations are given only for Ground
      // Truth tracks; partner and partner_frames are None when the track has no partner.
      out.append(py::make_tuple(gt ? "gt" : "tracker", t.id, t.frames, t.first_frame, t.last_frame, t.matched,
                                t.not_evaluated, gt ? py::object(py::str(orvo_track_class_name(t.track_class))) : none,
                                gt ? py::object(py::int_(t.id_switches)) : none,
                                gt ? py::object(py::int_(t.fragmentations)) : none, matched,
                                t.has_partner ? py::object(py::int_(t.partner)) : none,
                                t.has_partner ? py::object(py::int_(t.partner_frames)) : none));
    }
  }
  return out;
}

// One sequence of a benchmark as the batch command evaluates it: the Ground
// Truth read once, then each tracker's file. The Ground Truth's fault (or
// ""), and an entry per tracker: the result, or the message of what failed.
// length, when given, takes the place of seqinfo.ini's seqLength.
std::pair<std::string, std::vector<std::variant<Metrics, std::string>>> evaluate_sequence(
    const std::string& gt, const std::string& seqinfo, const std::vector<std::string>& trackers,
    const Settings& s, std::optional<int64_t> length) {
  // Releasing the GIL here covers the whole sequence, because only C++ values are used until the
  // result is converted on return.
  py::gil_scoped_release unlocked;
  std::vector<std::variant<Metrics, std::string>> out;
  orvoMetricsGroundTruth truth;
  std::string why;
  if (!orvo_metrics_load_ground_truth(gt, length ? std::string() : seqinfo, &truth, &why)) {
    out.assign(trackers.size(), why);
    return {why, out};
  }
  // The cast cannot wrap when called from the module's evaluate_sequence, because settings_of has
  // already checked this length against 1 to INT32_MAX.
  if (length) truth.length = static_cast<int32_t>(*length);
  for (const std::string& tracker : trackers) {
    Metrics m;
    // why is reused for every tracker. A failure overwrites it before it is stored, so each entry
    // holds its own message.
    if (orvo_metrics_evaluate_tracker(truth, tracker, s.settings, &m.result, &why)) {
      out.emplace_back(m);
    } else {
      out.emplace_back(why);
    }
  }
  return {std::string(), out};
}

// Sums the results of several sequences into one result marked as combined; values() then reports
// it differently, because the combined flag is passed to family.values.
Metrics combine(const std::vector<const Metrics*>& parts) {
  // More could overflow the sums of the counts.
  if (parts.size() > kOrvoRecordMaxCombined) {
    throw orvoPythonError("combine: " + std::to_string(parts.size()) + " results, more than " +
                          std::to_string(kOrvoRecordMaxCombined));
  }
  std::vector<orvoMetricsResult> results;
  for (const Metrics* m : parts) results.push_back(m->result);
  Metrics m;
  m.result = orvo_metrics_combine(results);
  m.combined = true;
  return m;
}

py::object value_object(const orvoMetricValue& v) {
  // Whole values become Python ints through long long and all others become floats. For example, a
  // whole 12.0 is returned as 12.
  if (v.whole) return py::int_(static_cast<long long>(v.value));
  return py::float_(v.value);
}

// (family, column, value) for every value the result holds, in the detailed
// CSV's order; counts as int, the rest as float.
py::list values(const Metrics& m) {
  py::list out;
  // The registry is walked in its own order and families missing from the result's bits are
  // skipped, which gives the detailed CSV's order.
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    if (!(m.result.families & family.bit)) continue;
    std::vector<orvoMetricValue> vs;
    family.values(m.result, m.combined, &vs);
    for (const orvoMetricValue& v : vs) out.append(py::make_tuple(family.name, v.name, value_object(v)));
  }
  return out;
}

py::list families() {
  py::list out;
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    py::list fields, summary;
    for (const orvoMetricField& f : family.fields) {
      // "real" is the starting value, so the real case needs no assignment of its own.
      const char* kind = "real";
      switch (f.kind) {
        case orvoFieldKind::real:
          break;
        case orvoFieldKind::integer:
          kind = "integer";
          break;
        case orvoFieldKind::real_curve:
          kind = "real_curve";
          break;
        case orvoFieldKind::integer_curve:
          kind = "integer_curve";
          break;
      }
      fields.append(py::make_tuple(f.name, kind));
    }
    for (const orvoSummaryField& f : family.summary) {
      // Each summary field is given as (name, column, percent, headline), as the registry defines
      // it.
      summary.append(py::make_tuple(f.name, f.column, f.percent, f.headline));
    }
    py::dict d;
    d["name"] = family.name;
    d["key"] = family.key;
    d["title"] = family.title;
    d["fields"] = fields;
    d["summary"] = summary;
    out.append(d);
  }
  return out;
}

// Reads a MOTChallenge file with the GIL released, then builds an N x 9 float64 array while the
// GIL is held again. A file with no rows gives a 0 x 9 array.
py::array_t<double> read_mot(const std::string& path) {
  std::vector<orvoMotRow> rows;
  std::string why;
  {
    py::gil_scoped_release unlocked;
    if (!orvo_mot_read(path, &rows, &why)) throw orvoPythonError(why);
  }
  // A new array is C-contiguous, so walking one pointer nine values at a time fills it row by row.
  py::array_t<double> out({static_cast<py::ssize_t>(rows.size()), py::ssize_t{9}});
  double* d = out.mutable_data();
  for (const orvoMotRow& r : rows) {
    const double v[9] = {double(r.frame), double(r.id),           r.left,      r.top, r.width, r.height,
                         r.confidence,    double(r.object_class), r.visibility};
    std::copy(v, v + 9, d);
    d += 9;
  }
  return out;
}

// The element type is deduced from the container's value_type, so a vector of int32_t becomes an
// int32 array and a vector of double a float64 array.
template <class Values, class T = typename Values::value_type>
py::array_t<T> array_of(const Values& values) {
  py::array_t<T> out(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), out.mutable_data());
  return out;
}

// The seed evaluation of two files, as the console's full report and
// brief line give it.
py::dict evaluate_seed(const std::string& gt, const std::string& e, float coverage, float occlusion,
                       std::optional<std::vector<int32_t>> types, int32_t gt_type, int32_t e_type,
                       int32_t gt_offset, int32_t e_offset, bool gt_interpolate, bool e_interpolate,
                       const std::string& gt_format, const std::string& e_format) {
  // Both formats and the thresholds are checked before any file is opened, so bad arguments fail
  // without reading anything.
  const orvoFileFormat gt_reader = format_of(gt_format, "Ground Truth");
  const orvoFileFormat e_reader = format_of(e_format, "Estimation");
  // Negated range tests, so that NaN is rejected as well as values outside 0 to 1.
  if (!(coverage >= 0.0f && coverage <= 1.0f)) throw orvoPythonError("coverage: not between 0 and 1");
  if (!(occlusion >= 0.0f && occlusion <= 1.0f)) throw orvoPythonError("occlusion: not between 0 and 1");
  if (types && types->empty()) throw orvoPythonError("types: an empty list evaluates nothing");
  orvoSession session;
  std::vector<std::string> warnings;
  {
    // Loading and evaluating run without the GIL. All Python objects are built after this block,
    // once the guard has taken the GIL back.
    py::gil_scoped_release unlocked;
    load_session(session, gt, e, add_options(gt_type, gt_offset, gt_interpolate, gt_reader),
                 add_options(e_type, e_offset, e_interpolate, e_reader), &warnings);
    session.init(coverage, occlusion, types ? std::span<const int32_t>(*types) : std::span<const int32_t>());
    // Any result from evaluate() other than 1 is reported as a Ground Truth with no frames to
    // evaluate.
    if (session.evaluate() != 1) {
      throw orvoPythonError("Ground Truth file \"" + gt + "\" has no frames to evaluate");
    }
  }
  // c refers into the local session, so every value is copied into Python objects before the
  // function returns.
  const orvoEventsEval& c = session.context();
  py::dict brief;
  brief["F-Measure"] = c.fmeasure;
  const std::pair<const char*, int32_t> counts[] = {{"FN", c.fn}, {"FP", c.fp},   {"MT", c.mt},  {"MO", c.mo},
                                                    {"CD", c.cd}, {"FIT", c.fit}, {"FIO", c.fio}};
  for (const auto& [name, value] : counts) brief[name] = value;
  const std::pair<const char*, float> bars[] = {
      {"FNbar", c.fnbar},   {"FPbar", c.fpbar},   {"MTbar", c.mtbar}, {"MObar", c.mobar}, {"CDbar", c.cdbar},
      {"FITbar", c.fitbar}, {"FIObar", c.fiobar}, {"TPbar", c.tpbar}, {"OPbar", c.opbar}};
  for (const auto& [name, value] : bars) brief[name] = value;

  std::vector<int32_t> frame, gt_boxes, fp, fn, mt, mo, cd, fit, fio;
  for (const orvoFrameEval& f : c.frames) {
    frame.push_back(f.frame);
    // The number of Ground Truth boxes in each frame, narrowed to int32_t to fit the other
    // per-frame columns.
    gt_boxes.push_back(static_cast<int32_t>(f.gt.count()));
    fp.push_back(f.fp);
    fn.push_back(f.fn);
    mt.push_back(f.mt);
    mo.push_back(f.mo);
    cd.push_back(f.cd);
    fit.push_back(f.fit);
    fio.push_back(f.fio);
  }
  py::dict frames;
  frames["frame"] = array_of(frame);
  frames["gt"] = array_of(gt_boxes);
  frames["FP"] = array_of(fp);
  frames["FN"] = array_of(fn);
  frames["MT"] = array_of(mt);
  frames["MO"] = array_of(mo);
  frames["CD"] = array_of(cd);
  frames["FIT"] = array_of(fit);
  frames["FIO"] = array_of(fio);

  py::dict objects;
  // The per-object arrays copy the context's Ground Truth ids with their F-measure and purity
  // values.
  objects["id"] = array_of(c.id_map.gt_ids);
  objects["fmeasure"] = array_of(c.gt_fmeasure);
  objects["purity"] = array_of(c.gt_purity);

  py::dict out;
  out["brief"] = brief;
  out["frames"] = frames;
  out["objects"] = objects;
  out["coverage"] = c.coverage_threshold;
  out["occlusion"] = c.occlusion_threshold;
  out["warnings"] = warnings;
  return out;
}

// Rebuilds a result from its JSON record. The combined flag is not part of the record, so it is
// passed in separately, and the pickle keeps it next to the text.
Metrics from_record(const std::string& text, bool combined) {
  Metrics m;
  std::string why;
  if (!orvo_metrics_record_read(text, &m.result, &why)) throw orvoPythonError("result record: " + why);
  m.combined = combined;
  return m;
}

}  // namespace

PYBIND11_MODULE(_orvo, m) {
  m.doc() = "The compiled part of orvo: the metrics library and the session library.";
  m.attr("__version__") = ORVO_VERSION;
  // orvoPythonError reaches Python as orvo.OrvoError, a subclass of ValueError, so callers can
  // catch either.
  py::register_exception<orvoPythonError>(m, "OrvoError", PyExc_ValueError);
  orvo_python_add_report(m);

  // The Python wrapper of a result. Its families, values, summary and record are all derived from
  // the result and the registry on each access.
  py::class_<Metrics>(m, "Metrics", "The record of one sequence's result, or of sequences combined.")
      .def_property_readonly("combined", [](const Metrics& x) { return x.combined; })
      .def_property_readonly("families",
                             [](const Metrics& x) {
                               std::vector<std::string> names;
                               for (const orvoMetricFamily& f : orvo_metric_families()) {
                                 if (x.result.families & f.bit) names.push_back(f.name);
                               }
                               return names;
                             })
      .def("values", &values, "(family, column, value) of every value, in the detailed CSV's order.")
      .def(
          "summary", [](const Metrics& x) { return orvo_metrics_summary(x.result); },
          "(name, text) of the summary's values, as the summary file writes them.")
      .def(
          "record", [](const Metrics& x) { return orvo_metrics_record_text(x.result); },
          "The complete record as JSON text, exact.")
      .def_static("from_record", &from_record, py::arg("text"), py::arg("combined") = false)
      .def_property_readonly("has_events", [](const Metrics& x) { return x.events != nullptr; })
      .def("box_events", &box_events, "The per-frame box events as a dict of NumPy columns.")
      .def("track_summaries", &track_summaries, "One tuple per GT track, then per tracker track.")
      .def(py::pickle(
          [](const Metrics& x) { return py::make_tuple(orvo_metrics_record_text(x.result), x.combined); },
          [](const py::tuple& t) {
            // A pickle holds exactly the record text and the combined flag; any other tuple size
            // is refused before it is unpacked.
            if (t.size() != 2) throw orvoPythonError("result record: not a pickled result");
            return from_record(t[0].cast<std::string>(), t[1].cast<bool>());
          }));

  m.def("families", &families, "The registry of metric families.");
  m.def("event_codes", &event_codes, "The names of the event and reason codes of box_events.");
  m.def("read_mot", &read_mot, py::arg("path"),
        "Every box of a MOTChallenge file as an N x 9 array: frame, id, left, top, width, height, "
        "confidence, class, visibility.");
  m.def(
      "evaluate_arrays",
      [](const orvoPyArray& gt, const orvoPyArray& tracker, const std::vector<std::string>& metrics,
         double iou, const std::string& preproc, std::optional<int64_t> seq_length, bool events) {
        // settings_of runs first and throws on bad arguments before any rows are converted.
        return evaluate_arrays(gt, tracker, settings_of(metrics, iou, preproc, seq_length), events);
      },
      py::arg("gt"), py::arg("tracker"), py::arg("metrics"), py::arg("iou"), py::arg("preproc"),
      py::arg("seq_length"), py::arg("events") = false);
  m.def(
      "evaluate_files",
      [](const std::string& gt, const std::string& tracker, const std::vector<std::string>& metrics,
         double iou, const std::string& preproc, std::optional<int64_t> seq_length,
         std::optional<std::vector<int32_t>> types, bool events, const std::string& gt_format,
         const std::string& tracker_format) {
        std::vector<std::string> warnings;
        // The formats are parsed before the settings, so a bad format word is reported before a
        // bad metric name.
        const orvoFileFormat gt_reader = format_of(gt_format, "Ground Truth");
        const orvoFileFormat tracker_reader = format_of(tracker_format, "tracker");
        Metrics result = evaluate_files(gt, tracker, settings_of(metrics, iou, preproc, seq_length), types,
                                        events, gt_reader, tracker_reader, &warnings);
        // Returns a tuple of the result and the reader warnings of both files.
        return py::make_tuple(result, warnings);
      },
      py::arg("gt"), py::arg("tracker"), py::arg("metrics"), py::arg("iou"), py::arg("preproc"),
      py::arg("seq_length"), py::arg("types"), py::arg("events") = false, py::arg("gt_format") = "auto",
      py::arg("tracker_format") = "auto");
  m.def(
      "read_events",
      [](const std::string& path, const std::string& format, int32_t type) {
        const orvoFileFormat reader = format_of(format, "file");
        orvoEventSet set;
        set.default_type = type;
        std::string why;
        orvoWarnings warnings;
        {
          py::gil_scoped_release unlocked;
          // "-" is refused here too, before the reader is called.
          if (orvo_is_standard_stream(path))
            throw orvoPythonError("file \"-\": standard input is not read here");
          if (orvo_event_set_load(&set, path, &why, &warnings, nullptr, reader) != 1) throw orvoPythonError(why);
        }
        // Each event becomes one row of seven int32 values: frame, id, type, x0, y0, x1, y1. The
        // frames go out as a separate one-dimensional array.
        py::array_t<int32_t> events({static_cast<py::ssize_t>(set.events.size()), py::ssize_t{7}});
        auto out = events.mutable_unchecked<2>();
        for (size_t i = 0; i < set.events.size(); ++i) {
          const _orvoEvent& e = set.events[i];
          const int32_t values[7] = {e.frame, e.id, e.type, e.x0, e.y0, e.x1, e.y1};
          for (py::ssize_t k = 0; k < 7; ++k) out(static_cast<py::ssize_t>(i), k) = values[k];
        }
        py::array_t<int32_t> frames(static_cast<py::ssize_t>(set.frames.size()));
        std::copy(set.frames.begin(), set.frames.end(), frames.mutable_data());
        return py::make_tuple(events, frames, warnings);
      },
      py::arg("path"), py::arg("format"), py::arg("type"));
  m.def(
      "evaluate_sequence",
      [](const std::string& gt, const std::string& seqinfo, const std::vector<std::string>& trackers,
         const std::vector<std::string>& metrics, double iou, const std::string& preproc,
         std::optional<int64_t> length) {
        // The Settings are built and length is range-checked here, before evaluate_sequence
        // narrows it to int32_t.
        const Settings s = settings_of(metrics, iou, preproc, length);
        return evaluate_sequence(gt, seqinfo, trackers, s, length);
      },
      py::arg("gt"), py::arg("seqinfo"), py::arg("trackers"), py::arg("metrics"), py::arg("iou"),
      py::arg("preproc"), py::arg("length") = py::none());
  m.def("combine", &combine, py::arg("results"), "The results of sequences combined.");
  m.def(
      "plain_name",
      [](const std::string& name) -> std::optional<std::string> {
        std::string why;
        // Returns None when orvo_plain_name accepts the name, and otherwise the reason it gives.
        if (orvo_plain_name(name, &why)) return std::nullopt;
        return why;
      },
      py::arg("name"), "None when the name can be one component of a path, else why it cannot.");
  m.def(
      "file_clash",
      [](const std::vector<std::string>& inputs,
         const std::vector<std::string>& outputs) -> std::optional<std::tuple<size_t, bool, size_t>> {
        // The clash is returned as three values: the index of the output, whether it clashes with
        // an input, and the index of the input or earlier output it matches.
        const auto clash = orvo_session_file_clash(inputs, outputs);
        if (!clash) return std::nullopt;
        return std::tuple(clash->output, clash->with_input, clash->other);
      },
      py::arg("inputs"), py::arg("outputs"),
      "None, or (output, whether it is an input, the input or earlier output) for an output that is an input "
      "or another output under any name.");
  m.def(
      "detailed_csv",
      [](const std::vector<std::pair<std::string, const Metrics*>>& rows, const Metrics& combined) {
        std::vector<orvoMetricsRow> table;
        // Each row keeps its Python name next to a copy of its result; the combined result is
        // passed to the library separately.
        for (const auto& [name, metrics] : rows) table.push_back({name, metrics->result});
        return orvo_metrics_detailed_csv(table, combined.result);
      },
      py::arg("rows"), py::arg("combined"));
  m.def(
      "summary_text", [](const Metrics& combined) { return orvo_metrics_summary_text(combined.result); },
      py::arg("combined"));
  // The dataset and motmetrics bindings are added to the same module.
  orvo_python_add_datasets(m);
  orvo_python_add_motmetrics(m);
  // Only the two formats have defaults; every other argument of evaluate_seed must be given.
  m.def("evaluate_seed", &evaluate_seed, py::arg("gt"), py::arg("e"), py::arg("coverage"),
        py::arg("occlusion"), py::arg("types"), py::arg("gt_type"), py::arg("e_type"), py::arg("gt_offset"),
        py::arg("e_offset"), py::arg("gt_interpolate"), py::arg("e_interpolate"), py::arg("gt_format") = "auto",
        py::arg("e_format") = "auto");

  // The accumulator bindings are registered last, after every function above.
  orvo_python_add_accumulator(m);
}
