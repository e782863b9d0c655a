/*
 * Writes the HTML report for results a Python script holds. It checks there is one result and one
 * error text per tracker and sequence, maps the dataset name, and flattens each item's per-class
 * Metrics into plain results, marking missing items as failed. With the GIL released it writes a
 * page for each MOTChallenge item that carries events, then the summary, and raises an
 * orvoPythonError if the writer fails.
 */
#include "orvo_python_report.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/stl.h>

#include "orvo_python_datasets.h"
#include "orvo_python_rows.h"
#include "report/orvo_report.h"

namespace py = pybind11;

namespace {

// results[k]: item k's result per class, or None when it failed (errors[k]
// says why). Pages are written for the MOTChallenge items that carry their
// events.
void write_report(const std::string& folder, const std::string& dataset, const std::vector<std::string>& classes,
                  const std::string& benchmark, const std::string& preprocessing, double iou,
                  const std::vector<std::pair<std::string, std::string>>& more,
                  const std::vector<std::string>& trackers, const std::vector<std::string>& sequences,
                  const std::vector<std::optional<std::vector<Metrics>>>& results,
                  const std::vector<std::string>& errors) {
  // Items are tracker-major: with 3 sequences, item 4 is tracker 1, sequence 1.
  const size_t count = trackers.size() * sequences.size();
  if (results.size() != count || errors.size() != count)
    throw orvoPythonError("write_report: a result and an error are needed per tracker and sequence");
  orvoReportSettings settings;
  if (!orvo_dataset_from_name(dataset, &settings.dataset))
    throw orvoPythonError("dataset: \"" + dataset + "\" is none of mot, kitti, bdd100k");
  settings.classes = classes;
  settings.benchmark = benchmark;
  settings.preprocessing = preprocessing;
  settings.iou = iou;
  settings.more = more;
  std::vector<std::vector<orvoMetricsResult>> plain(count);
  std::vector<std::string> failed = errors;
  for (size_t k = 0; k < count; ++k) {
    if (!results[k]) {
      // A missing result with no reason given still counts as failed, with a reason the report can
      // show.
      if (failed[k].empty()) failed[k] = "not evaluated";
      continue;
    }
    // Each present item needs exactly one Metrics per class.
    if (results[k]->size() != classes.size())
      throw orvoPythonError("write_report: item " + std::to_string(k) + " has no result for every class");
    for (const Metrics& m : *results[k]) plain[k].push_back(m.result);
  }
  std::string why;
  {
    py::gil_scoped_release unlocked;
    orvoReportWriter writer(folder, settings, trackers, sequences);
    if (writer.begin(&why)) {
      // Sequence pages are written only for the mot dataset; other datasets get only the summary.
      for (size_t k = 0; k < count && settings.dataset == orvoDataset::mot; ++k) {
        // Items without a result, with an error or without events get no page; the first class's
        // result is the one that carries the events.
        if (!results[k] || !failed[k].empty() || results[k]->front().events == nullptr) continue;
        const Metrics& m = results[k]->front();
        orvoStandardRun run;
        run.settings.families = m.result.families;
        run.settings.iou = iou;
        std::vector<int32_t> frames = orvo_standard_frames(*m.events, 0);
        const orvoStandardAnalysis analysis(run, m.result, *m.events, std::move(frames));
        writer.write_sequence(k, analysis);
      }
      // why is cleared only when finish succeeds, so it stays set after a failed begin or finish.
      if (writer.finish(plain, failed, {}, &why)) why.clear();
    }
  }
  // Raised only once the writer is destroyed and the GIL is held again.
  if (!why.empty()) throw orvoPythonError("HTML report " + why);
}

}  // namespace

void orvo_python_add_report(py::module_& m) {
  m.def("write_report", &write_report, py::arg("folder"), py::arg("dataset"), py::arg("classes"),
        py::arg("benchmark"), py::arg("preprocessing"), py::arg("iou"), py::arg("more"), py::arg("trackers"),
        py::arg("sequences"), py::arg("results"), py::arg("errors"),
        "Writes the HTML report of results[tracker * len(sequences) + sequence] into folder.");
}
