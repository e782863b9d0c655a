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
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "datasets/orvo_dataset.h"
#include "metrics/orvo_metrics.h"
#include "session/orvo_benchmark_run.h"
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

// A box drawn on a thumbnail, in the image's pixels, in a 0xRRGGBB colour.
struct orvoReportBox {
  double left = 0, top = 0, width = 0, height = 0;
  uint32_t rgb = 0;
  std::string label;
  bool thick = false;  // the box the moment is about
};
struct orvoReportLegendEntry {
  uint32_t rgb = 0;
  std::string text;
};
// Draws an image file scaled to `width` pixels wide with the boxes, a
// caption and a legend; JPEG bytes, empty when the image cannot be read.
// Called from several threads at once.
using orvoReportPainter = std::function<std::string(
    const std::string& image, const std::vector<orvoReportBox>& boxes, const std::string& caption,
    const std::vector<orvoReportLegendEntry>& legend, int width)>;
// Thumbnails of a sequence's worst moments: where a frame's image is (empty:
// none), and what draws it.
struct orvoReportImages {
  std::function<std::string(size_t sequence, int32_t frame)> image_of;
  orvoReportPainter paint;
};
// At most this many thumbnails per page: the first frames of ID switches,
// then of the longest runs of misses.
inline constexpr size_t kOrvoReportThumbnails = 12;

// The relative path of a sequence page within the report's folder.
std::string orvo_report_page_path(const std::string& tracker, const std::string& sequence);

class orvoReportWriter {
 public:
  // Item k is tracker k / sequences.size() on sequence k % sequences.size().
  orvoReportWriter(std::string folder, orvoReportSettings settings, std::vector<std::string> trackers,
                   std::vector<std::string> sequences);

  // Makes the folder and writes the script and style; false with *why.
  bool begin(std::string* why);
  // Thumbnails for the pages written from now on; without, none.
  void set_images(orvoReportImages images) { images_ = std::move(images); }
  // Writes the page of an item from its analysis (and its thumbnails, when
  // images are set and rows holds the boxes the events index). Safe to call
  // from several threads at once; a failure is kept and given by finish().
  void write_sequence(size_t item, const orvoStandardAnalysis& analysis, const orvoAnalysedRows& rows = {});
  // Writes index.html from results[item][class] (errors[item] non-empty: it
  // failed, and results[item] is not read); figures may be empty. False with
  // *why naming the file, when this or any page before could not be written.
  bool finish(const std::vector<std::vector<orvoMetricsResult>>& results, const std::vector<std::string>& errors,
              const orvoReportFigures& figures, std::string* why);

  // Bytes written so far, for the benchmark.
  size_t bytes() const;

 private:
  bool write_file(const std::string& relative, const std::string& text, std::string* why);
  struct Thumbnail {
    int32_t frame;
    std::string what;  // "ID switch: GT 3 from tracker ID 8 to 9"
    std::string file;  // relative to the page
  };
  // The thumbnails of a page; false when one could not be written.
  bool write_thumbnails(size_t item, const orvoStandardAnalysis& analysis, const orvoAnalysedRows& rows,
                        std::vector<Thumbnail>* thumbnails, std::string* why);

  orvoReportImages images_;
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
