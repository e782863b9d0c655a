// A benchmark's results as a folder of HTML pages that any browser opens
// from the disk, with no network: index.html (every tracker on every
// sequence per class and combined class, a bar chart per sequence, the
// comparison plots, the run's settings) and one page per tracker and
// sequence with the debugging views (HOTA curves, the per-frame strip of
// errors, the track timelines, the event list). The data goes into each
// page as JSON (file:// pages cannot fetch); report.js and report.css,
// written beside them, draw it. Qt-free: pictures drawn elsewhere come in
// as SVG text.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "datasets/orvo_dataset.h"
#include "metrics/orvo_metrics.h"
#include "session/orvo_standard_analysis.h"

// What the report says of the run.
struct orvoReportSettings {
  orvoDataset dataset = orvoDataset::mot;
  std::string benchmark;      // "MOT17-train"
  std::string preprocessing;  // "MOT17", "KITTI" ...
  double iou = 0.5;
  std::vector<std::string> classes;
  std::string date;  // empty: now, in UTC
  // Any further lines of the settings table (the folders, the command).
  std::vector<std::pair<std::string, std::string>> more;
};

// A picture drawn by the plots library, as an SVG document.
struct orvoReportFigure {
  std::string title;
  std::string svg;
};

// The values a class's comparison plots place each tracker by, keyed by the
// summary's names as the tables show them (percent for fractions).
struct orvoReportTrackerValues {
  std::string tracker;
  std::map<std::string, double> values;
};
// The pictures of one class or combined class; may be empty.
using orvoReportFigures = std::function<std::vector<orvoReportFigure>(
    const std::string& class_name, const std::vector<orvoReportTrackerValues>& trackers)>;

// The relative path of a sequence page within the report's folder.
std::string orvo_report_page_path(const std::string& tracker, const std::string& sequence);

class orvoReportWriter {
 public:
  // Item k is tracker k / sequences.size() on sequence k % sequences.size().
  orvoReportWriter(std::string folder, orvoReportSettings settings, std::vector<std::string> trackers,
                   std::vector<std::string> sequences);

  // Makes the folder and writes the script and style; false with *why.
  bool begin(std::string* why);
  // Writes the page of an item from its analysis. Safe to call from several
  // threads at once; a failure is kept and given by finish().
  void write_sequence(size_t item, const orvoStandardAnalysis& analysis);
  // Writes index.html from results[item][class] (errors[item] non-empty: it
  // failed, and results[item] is not read); figures may be empty. False with
  // *why naming the file, when this or any page before could not be written.
  bool finish(const std::vector<std::vector<orvoMetricsResult>>& results, const std::vector<std::string>& errors,
              const orvoReportFigures& figures, std::string* why);

  // Bytes written so far, for the benchmark.
  size_t bytes() const;

 private:
  bool write_file(const std::string& relative, const std::string& text, std::string* why);

  std::string folder_;
  orvoReportSettings settings_;
  std::vector<std::string> trackers_, sequences_;
  mutable std::mutex mutex_;
  std::vector<char> pages_;  // [item]: its page was written
  std::string error_;        // the first page that failed
  size_t bytes_ = 0;
};

// JSON text made safe inside a <script> element.
std::string orvo_report_script_json(const std::string& json);
