/*
 * Writes an HTML report into a folder: report.js and report.css, one page per tracker and
 * sequence, and index.html. Every page is a fixed HTML shell whose contents are a JSON object
 * embedded in a script element, for report.js to render. orvoReportWriter::begin writes the
 * assets; write_sequence writes one item's page and thumbnails, where an item is the tracker's
 * index times the sequence count plus the sequence's index; finish builds the index from all
 * results. Per-item success flags, the first error and the byte count are shared state, updated
 * under mutex_, and finish fails without writing the index if any page failed.
 */
#include "report/orvo_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/orvo_files.h"
#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_metrics_table.h"
#include "report/orvo_report_assets.h"
#include "session/orvo_class_totals.h"

#ifndef ORVO_REPORT_VERSION
// The version shown in the settings when the build defines none.
#define ORVO_REPORT_VERSION "unknown"
#endif

using json = nlohmann::json;

namespace {

// A name as a file name that is safe on every system and tells names apart:
// letters, digits, '-' and '.' stay, everything else becomes _XX.
std::string file_part(const std::string& name) {
  // Example: "MOT17-02" stays as it is and "a b" becomes "a_20b". Each byte outside the kept set
  // becomes '_' and two hex digits, including '_' itself ("_5F"), so two different names never
  // share a file name; bytes of non-ASCII characters are escaped one by one.
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.') {
      out += ch;
    } else {
      out += '_';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  // "." and ".." name folders, and a leading dot hides the file.
  if (!out.empty() && out[0] == '.') out = "_2E" + out.substr(1);
  // An empty name becomes "_", which no non-empty name maps to, since a literal underscore is
  // escaped.
  return out.empty() ? std::string("_") : out;
}

// Escapes the four characters that matter in element text and double-quoted attribute values.
std::string html_text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// True when any family lists the name as a headline field of its summary.
bool is_headline(const std::string& name) {
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    for (const orvoSummaryField& field : family.summary) {
      if (field.headline && name == field.name) return true;
    }
  }
  return false;
}

// The first family's field with that name decides; unknown names count as not percent.
bool is_percent(const std::string& name) {
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    for (const orvoSummaryField& field : family.summary) {
      if (name == field.name) return field.percent;
    }
  }
  return false;
}

// A summary's text as a number; null for text that is none ("nan").
json number_of(const std::string& text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must parse; from_chars accepts "nan", so the value != value test turns NaN into
  // null as well. Text with anything after the number, such as a unit, also gives null.
  if (error != std::errc() || end != text.data() + text.size() || value != value) return nullptr;
  return value;
}

std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  // Converts to UTC with the POSIX gmtime_r, which fills the local parts struct.
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

json settings_json(const orvoReportSettings& settings) {
  char iou[32];
  // %g writes the threshold shortest, so 0.5 shows as "0.5".
  std::snprintf(iou, sizeof iou, "%g", settings.iou);
  json rows = json::array();
  // Settings are [name, value] pairs so the page keeps this display order.
  auto add = [&rows](const std::string& name, const std::string& value) { rows.push_back({name, value}); };
  add("Dataset", orvo_dataset_title(settings.dataset));
  if (!settings.benchmark.empty()) add("Benchmark", settings.benchmark);
  add("Preprocessing", settings.preprocessing);
  add("IoU threshold (CLEAR, Identity)", iou);
  add("HOTA thresholds", "0.05 to 0.95 in steps of 0.05");
  std::string classes;
  // The classes joined by ", ", empty when there are none.
  for (const std::string& c : settings.classes) classes += (classes.empty() ? "" : ", ") + c;
  add("Classes", classes);
  for (const auto& [name, value] : settings.more) add(name, value);
  add("Version", std::string("orvo ") + ORVO_REPORT_VERSION);
  add("Written", settings.date.empty() ? utc_now() : settings.date);
  return rows;
}

// The HOTA curves over the thresholds, when the result holds them.
json hota_json(const orvoMetricsResult& result) {
  // Null when the result was computed without the HOTA family, so the page can omit the curves.
  if (!(result.families & ORVO_METRICS_HOTA)) return nullptr;
  const orvoHotaResult& h = result.hota;
  json curves = json::object();
  json alphas = json::array();
  for (int a = 0; a < kHotaAlphas; ++a) alphas.push_back(orvo_hota_alpha(a));
  curves["alpha"] = alphas;
  const std::pair<const char*, const orvoHotaCurve*> named[] = {
      {"HOTA", &h.hota},   {"DetA", &h.deta},   {"AssA", &h.assa},   {"DetRe", &h.detre},
      {"DetPr", &h.detpr}, {"AssRe", &h.assre}, {"AssPr", &h.asspr}, {"LocA", &h.loca}};
  json list = json::array();
  for (const auto& [name, curve] : named) {
    json values = json::array();
    // JSON has no NaN, so a threshold without a value becomes null.
    for (const double v : *curve) values.push_back(v == v ? json(v) : json(nullptr));
    list.push_back({{"name", name}, {"values", values}});
  }
  curves["curves"] = list;
  return curves;
}

json summary_json(const orvoMetricsResult& result) {
  json rows = json::array();
  // Each row is [name, text, headline], in the summary's order.
  for (const auto& [name, text] : orvo_metrics_summary(result)) rows.push_back({name, text, is_headline(name)});
  return rows;
}

// One side's track lines as columns, the way the page reads them.
json lines_json(const orvoStandardAnalysis& analysis) {
  // Row r of these lines is paired with Track(true, r), so both must list the same tracks in the
  // same order; the per-row values are stored as parallel arrays of equal length.
  const orvoTrackLines& lines = analysis.TrackLines(true);
  json id = json::array(), first = json::array(), last = json::array(), switches = json::array(),
       fragmentations = json::array(), frames = json::array(), matched = json::array(), stretch = json::array(),
       mark = json::array();
  for (size_t r = 0; r < lines.rows.size(); ++r) {
    const orvoTrackLine& row = lines.rows[r];
    const orvoTrackSummary& track = analysis.Track(true, r);
    id.push_back(row.id);
    first.push_back(row.first);
    last.push_back(row.last);
    switches.push_back(track.id_switches);
    fragmentations.push_back(track.fragmentations);
    frames.push_back(track.frames);
    matched.push_back(track.matched);
    stretch.push_back(row.stretch_end);
    mark.push_back(row.mark_end);
  }
  json s_first = json::array(), s_last = json::array(), s_id = json::array(), s_state = json::array();
  for (const orvoTrackStretch& s : lines.stretches) {
    s_first.push_back(s.first);
    s_last.push_back(s.last);
    s_id.push_back(s.tracker_id);
    // Enums are stored as their integer values, which report.js must read the same way.
    s_state.push_back(static_cast<int>(s.state));
  }
  json m_at = json::array(), m_kind = json::array();
  for (const orvoTrackMark& m : lines.marks) {
    m_at.push_back(m.at);
    m_kind.push_back(static_cast<int>(m.kind));
  }
  return {{"id", id},
          {"first", first},
          {"last", last},
          {"idsw", switches},
          {"frag", fragmentations},
          {"frames", frames},
          {"matched", matched},
          {"stretch_end", stretch},
          {"mark_end", mark},
          {"stretches", {{"first", s_first}, {"last", s_last}, {"tracker", s_id}, {"state", s_state}}},
          {"marks", {{"at", m_at}, {"kind", m_kind}}}};
}

json events_json(const orvoStandardAnalysis& analysis) {
  json kind = json::array(), frame = json::array(), last = json::array(), gt = json::array(),
       tracker = json::array(), previous = json::array(), length = json::array();
  for (const orvoListedEvent& e : analysis.Listed()) {
    kind.push_back(static_cast<int>(e.kind));
    frame.push_back(e.frame);
    last.push_back(e.last_frame);
    // Null where the event has no GT or no tracker ID; previous is only set for ID switches.
    gt.push_back(e.has_gt ? json(e.gt_id) : json(nullptr));
    tracker.push_back(e.has_tracker ? json(e.tracker_id) : json(nullptr));
    previous.push_back(e.kind == orvoListedKind::id_switch ? json(e.previous_id) : json(nullptr));
    length.push_back(e.length);
  }
  return {{"kind", kind},   {"frame", frame},        {"last", last},    {"gt", gt},
          {"tracker", tracker}, {"previous", previous}, {"length", length}};
}

// The frames of the time axis: [first, count] when they follow each other,
// else the list.
json frames_json(const std::vector<int32_t>& frames) {
  bool contiguous = true;
  for (size_t i = 1; i < frames.size() && contiguous; ++i) contiguous = frames[i] == frames[i - 1] + 1;
  // Example: frames 5, 6, 7 give first 5 and count 3; frames 1, 3 give the list. No frames gives
  // first 1, count 0.
  if (contiguous) return {{"first", frames.empty() ? 1 : frames.front()}, {"count", frames.size()}};
  return {{"list", frames}};
}

json counts_json(const std::vector<float>& values) {
  json out = json::array();
  // The counts are held as floats and truncated to whole numbers for the page.
  for (const float v : values) out.push_back(static_cast<int64_t>(v));
  return out;
}

std::string page(const std::string& title, const std::string& root, const std::string& body,
                 const std::string& data) {
  // root is "" for the index and "../../" for pages under pages/<tracker>/, so both find the
  // shared stylesheet and script; the data passes through orvo_report_script_json before it is
  // embedded.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         html_text(title) + "</title>\n<link rel=\"stylesheet\" href=\"" + root +
         "report.css\">\n</head>\n<body>\n" + body + "<script type=\"application/json\" id=\"orvo-data\">" +
         orvo_report_script_json(data) + "</script>\n<script src=\"" + root +
         "report.js\"></script>\n</body>\n</html>\n";
}

// An SVG document as an element of the page: without its XML declaration and
// document type.
std::string inline_svg(const std::string& svg) {
  // Everything before the first "<svg" is dropped; text without one gives an empty string, which
  // finish skips.
  const size_t start = svg.find("<svg");
  return start == std::string::npos ? std::string() : svg.substr(start);
}

// A tracker ID's own colour, as the window gives it: hues spread by the
// golden ratio, saturation 0.7, value 0.88.
uint32_t id_rgb(int32_t id) {
  // The ID is reinterpreted as unsigned, so negative IDs get a hue too; multiplying by the golden
  // ratio's conjugate and keeping the fraction spreads neighbouring IDs far apart on the colour
  // wheel, and the times 6 gives the hue's sector in 0 .. 6.
  const double h = std::fmod(static_cast<double>(static_cast<uint32_t>(id)) * 0.6180339887498949, 1.0) * 6.0;
  const double v = 0.88, c = v * 0.7, x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0)), m = v - c;
  double r = 0, g = 0, b = 0;
  // Standard HSV to RGB by sector. Example: ID 1 gives h 3.708, sector 3, c 0.616, x 0.180, m
  // 0.264, so RGB (67, 113, 224).
  switch (static_cast<int>(h) % 6) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  // Adds m to lift each channel to the value 0.88, then scales to 0 .. 255.
  auto channel = [m](double q) { return static_cast<uint32_t>(std::lround((q + m) * 255.0)); };
  return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// The debugging views' colours.
constexpr uint32_t kGtMatched = 0x0072B2, kGtMissed = 0xE69F00, kNotEvaluated = 0x999999,
                   kFalsePositive = 0xD55E00, kIdSwitch = 0xCC79A7;

}  // namespace

std::string orvo_report_script_json(const std::string& text) {
  // "</script" would end the element, "<!--" start a comment in it.
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

std::string orvo_report_page_path(const std::string& tracker, const std::string& sequence) {
  // The page's path under the report folder; both names pass through file_part, so any tracker and
  // sequence name gives a valid path.
  return "pages/" + file_part(tracker) + "/" + file_part(sequence) + ".html";
}

orvoReportWriter::orvoReportWriter(std::string folder, orvoReportSettings settings,
                                   std::vector<std::string> trackers, std::vector<std::string> sequences)
    : folder_(std::move(folder)),
      settings_(std::move(settings)),
      trackers_(std::move(trackers)),
      sequences_(std::move(sequences)),
      pages_(trackers_.size() * sequences_.size(), 0) {
  // The date is fixed once, so every page and the index show the same written time.
  if (settings_.date.empty()) settings_.date = utc_now();
}

bool orvoReportWriter::write_file(const std::string& relative, const std::string& text, std::string* why) {
  const std::filesystem::path path = std::filesystem::path(folder_) / relative;
  std::error_code error;
  // Creates pages/<tracker>/ and deeper folders as needed; an existing folder is no error.
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) {
    *why = orvo_file_message(path.parent_path().string(), "cannot be created: " + error.message());
    return false;
  }
  orvoReplacingFile out;
  // The text goes through orvoReplacingFile; bytes_ only grows once commit has succeeded.
  if (!out.open(path.string(), why)) return false;
  std::fwrite(text.data(), 1, text.size(), out.file());
  if (!out.commit(why)) return false;
  // bytes_ is shared with other calls, so it is updated under the lock.
  std::lock_guard<std::mutex> lock(mutex_);
  bytes_ += text.size();
  return true;
}

bool orvoReportWriter::begin(std::string* why) {
  // && stops at the first failure, leaving its reason in *why.
  return write_file("report.js", orvo_report_script(), why) && write_file("report.css", orvo_report_style(), why);
}

bool orvoReportWriter::write_thumbnails(size_t item, const orvoStandardAnalysis& analysis,
                                        const orvoAnalysedRows& rows, std::vector<Thumbnail>* thumbnails,
                                        std::string* why) {
  // Without both callbacks and both sets of rows there is nothing to draw, which is not an error.
  if (!images_.paint || !images_.image_of || !rows.gt || !rows.tracker) return true;
  // The first frames of ID switches, then of the longest runs of misses.
  std::vector<const orvoListedEvent*> moments;
  for (const orvoListedEvent& e : analysis.Listed()) {
    if (e.kind == orvoListedKind::id_switch) moments.push_back(&e);
  }
  std::vector<const orvoListedEvent*> runs;
  for (const orvoListedEvent& e : analysis.Listed()) {
    if (e.kind == orvoListedKind::miss_run && e.length >= 2) runs.push_back(&e);
  }
  // Miss runs of two frames or more, longest first; the stable sort keeps listing order among
  // equal lengths.
  std::stable_sort(runs.begin(), runs.end(),
                   [](const orvoListedEvent* a, const orvoListedEvent* b) { return a->length > b->length; });
  moments.insert(moments.end(), runs.begin(), runs.end());
  // ID switches come before the runs, so they are kept first when the list is cut to
  // kOrvoReportThumbnails.
  if (moments.size() > kOrvoReportThumbnails) moments.resize(kOrvoReportThumbnails);
  // The chosen moments are then shown in frame order.
  std::stable_sort(moments.begin(), moments.end(),
                   [](const orvoListedEvent* a, const orvoListedEvent* b) { return a->frame < b->frame; });
  const std::vector<orvoReportLegendEntry> legend = {{kGtMatched, "GT matched"},
                                                     {kGtMissed, "GT missed"},
                                                     {kIdSwitch, "ID switch"},
                                                     {kFalsePositive, "false positive"},
                                                     {kNotEvaluated, "not evaluated"},
                                                     {0xFFFFFF, "tracker: its ID's colour"}};
  // Example: with 3 sequences, item 7 is tracker 2 and sequence 1.
  const std::string& tracker = trackers_[item / sequences_.size()];
  const std::string& sequence = sequences_[item % sequences_.size()];
  const std::string folder = file_part(sequence);
  for (size_t n = 0; n < moments.size(); ++n) {
    const orvoListedEvent& moment = *moments[n];
    // The image callback gets the sequence's index and the frame; an empty answer means no image
    // and the moment is skipped.
    const std::string image = images_.image_of(item % sequences_.size(), moment.frame);
    if (image.empty()) continue;
    std::vector<orvoReportBox> boxes;
    auto box_of = [](const orvoMotRow& row) {
      orvoReportBox box;
      box.left = row.left, box.top = row.top, box.width = row.width, box.height = row.height;
      return box;
    };
    for (const orvoBoxEvent& e : analysis.FrameEvents(moment.frame)) {
      // Boxes of the GT this moment is about are drawn thick.
      const bool about = e.has_gt() && e.gt_id == moment.gt_id;
      // Rows beyond the loaded tracker rows are skipped rather than read.
      if (e.has_tracker() && e.tracker_row < rows.tracker->size()) {
        orvoReportBox box = box_of((*rows.tracker)[e.tracker_row]);
        box.rgb = e.kind == orvoBoxEventKind::false_positive ? kFalsePositive
                  : e.kind == orvoBoxEventKind::removed      ? kNotEvaluated
                                                             : id_rgb(e.tracker_id);
        box.label = std::to_string(e.tracker_id);
        boxes.push_back(std::move(box));
      }
      // GT removed from evaluation gets no box; the tracker box of such an event is drawn in the
      // not-evaluated grey.
      if (e.has_gt() && e.kind != orvoBoxEventKind::removed && e.gt_row < rows.gt->size()) {
        orvoReportBox box = box_of((*rows.gt)[e.gt_row]);
        box.rgb = e.kind == orvoBoxEventKind::id_switch  ? kIdSwitch
                  : e.kind == orvoBoxEventKind::miss     ? kGtMissed
                  : e.kind == orvoBoxEventKind::ignored_gt ? kNotEvaluated
                                                          : kGtMatched;
        box.label = "GT " + std::to_string(e.gt_id);
        box.thick = about;
        boxes.push_back(std::move(box));
      }
    }
    std::string what = moment.kind == orvoListedKind::id_switch
                           ? "ID switch: GT " + std::to_string(moment.gt_id) + " from tracker ID " +
                                 std::to_string(moment.previous_id) + " to " + std::to_string(moment.tracker_id)
                           : "GT " + std::to_string(moment.gt_id) + " missed for " + std::to_string(moment.length) +
                                 " frames from here";
    const std::string caption = "frame " + std::to_string(moment.frame) + ": " + what;
    const std::string bytes = images_.paint(image, boxes, caption, legend, 480);
    if (bytes.empty()) continue;
    // The moment's index is part of the name, so two moments on the same frame get separate files.
    const std::string name = std::to_string(moment.frame) + "-" + std::to_string(n) + ".jpg";
    if (!write_file("pages/" + file_part(tracker) + "/" + folder + "/" + name, bytes, why)) return false;
    // The path is relative to the page, which lies in pages/<tracker>/ next to this sequence's
    // folder.
    thumbnails->push_back({moment.frame, caption, folder + "/" + name});
  }
  return true;
}

void orvoReportWriter::write_sequence(size_t item, const orvoStandardAnalysis& analysis,
                                      const orvoAnalysedRows& rows) {
  // at() throws when item is out of range, before anything is written.
  const std::string& tracker = trackers_.at(item / sequences_.size());
  const std::string& sequence = sequences_.at(item % sequences_.size());
  json data;
  data["kind"] = "sequence";
  data["tracker"] = tracker;
  data["sequence"] = sequence;
  data["settings"] = settings_json(settings_);
  data["summary"] = summary_json(analysis.Result());
  data["hota"] = hota_json(analysis.Result());
  data["frames"] = frames_json(analysis.Frames());
  data["strip"] = {{"miss", counts_json(analysis.Misses())},
                   {"fp", counts_json(analysis.FalsePositives())},
                   {"idsw", counts_json(analysis.Switches())}};
  data["tracks"] = lines_json(analysis);
  data["events"] = events_json(analysis);
  std::vector<Thumbnail> thumbnails;
  std::string why;
  // A failed thumbnail leaves written false, so the page itself is then not written and why keeps
  // the thumbnail's reason.
  bool written = write_thumbnails(item, analysis, rows, &thumbnails, &why);
  json thumbs = json::array();
  for (const Thumbnail& t : thumbnails) thumbs.push_back({{"frame", t.frame}, {"what", t.what}, {"src", t.file}});
  data["thumbnails"] = thumbs;
  const std::string title = tracker + " on " + sequence;
  const std::string body = "<header><a href=\"../../index.html\">&larr; all results</a><h1>" + html_text(title) +
                           "</h1></header>\n<main id=\"orvo-page\"></main>\n";
  // Compact output; the replace handler substitutes invalid UTF-8 in names rather than throwing.
  const std::string text = page(title, "../../", body, data.dump(-1, ' ', false, json::error_handler_t::replace));
  written = written && write_file(orvo_report_page_path(tracker, sequence), text, &why);
  // Only the first error is kept; later failures still leave their item's flag at 0.
  std::lock_guard<std::mutex> lock(mutex_);
  if (written) {
    pages_[item] = 1;
  } else if (error_.empty()) {
    error_ = why;
  }
}

bool orvoReportWriter::finish(const std::vector<std::vector<orvoMetricsResult>>& results,
                              const std::vector<std::string>& errors, const orvoReportFigures& figures,
                              std::string* why) {
  // The flags are copied under the lock and read unlocked below.
  std::vector<char> pages;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error_.empty()) {
      *why = error_;
      return false;
    }
    pages = pages_;
  }
  const std::vector<orvoCombinedClass> combined_classes =
      orvo_dataset_combined_classes(settings_.dataset, settings_.classes);
  // The columns are the headline values any result shows, in summary order.
  std::vector<std::string> columns;
  // Adds the headline names of a result's summary, in first-seen order without duplicates.
  auto note_columns = [&columns](const orvoMetricsResult& result) {
    for (const auto& [name, text] : orvo_metrics_summary(result)) {
      if (is_headline(name) && std::find(columns.begin(), columns.end(), name) == columns.end())
        columns.push_back(name);
    }
  };
  // One table row: a sequence's result or error, or a tracker's combined row when sequence is
  // empty.
  struct Row {
    size_t tracker;
    std::string sequence;  // empty: COMBINED
    std::string page;
    std::string error;
    const orvoMetricsResult* result = nullptr;
  };
  std::vector<std::string> class_names = settings_.classes;
  for (const orvoCombinedClass& cc : combined_classes) class_names.push_back(cc.name);
  std::vector<std::vector<Row>> class_rows(class_names.size());
  std::vector<orvoClassTotals> totals(trackers_.size());
  for (size_t t = 0; t < trackers_.size(); ++t) {
    std::vector<std::vector<orvoMetricsResult>> evaluated(settings_.classes.size());
    bool any = false;
    for (size_t s = 0; s < sequences_.size(); ++s) {
      const size_t k = t * sequences_.size() + s;
      // Items with an error, a missing result or a different number of classes do not enter the
      // totals.
      if (k < errors.size() && !errors[k].empty()) continue;
      if (k >= results.size() || results[k].size() != settings_.classes.size()) continue;
      any = true;
      for (size_t c = 0; c < settings_.classes.size(); ++c) evaluated[c].push_back(results[k][c]);
    }
    // A tracker with no usable item keeps empty totals and gets no combined rows.
    if (any) totals[t] = orvo_class_totals(settings_.dataset, settings_.classes, evaluated);
  }
  for (size_t t = 0; t < trackers_.size(); ++t) {
    const bool any = !totals[t].classes.empty();
    for (size_t c = 0; c < class_names.size(); ++c) {
      const bool own_class = c < settings_.classes.size();
      // Combined classes, indices at or after the dataset's own classes, get no per-sequence rows,
      // only the combined row.
      for (size_t s = 0; s < sequences_.size() && own_class; ++s) {
        const size_t k = t * sequences_.size() + s;
        Row row{t, sequences_[s], std::string(), std::string()};
        if (k < errors.size() && !errors[k].empty()) {
          row.error = errors[k];
        } else if (k < results.size() && c < results[k].size()) {
          row.result = &results[k][c];
          note_columns(*row.result);
        } else {
          row.error = "not evaluated";
        }
        // A row links to its page only when there is a single class and the page was written.
        if (row.error.empty() && settings_.classes.size() == 1 && pages[k]) row.page = orvo_report_page_path(trackers_[t], sequences_[s]);
        class_rows[c].push_back(std::move(row));
      }
      if (!any) continue;
      Row combined{t, std::string(), std::string(), std::string()};
      // Own classes read the per-class totals; combined classes read the combined entry at c minus
      // the number of own classes.
      combined.result =
          own_class ? &totals[t].classes[c] : &totals[t].combined[c - settings_.classes.size()].result;
      note_columns(*combined.result);
      class_rows[c].push_back(std::move(combined));
    }
  }

  json data;
  data["kind"] = "index";
  data["settings"] = settings_json(settings_);
  data["trackers"] = trackers_;
  data["sequences"] = sequences_;
  data["columns"] = columns;
  json percent = json::array();
  for (const std::string& name : columns) percent.push_back(is_percent(name));
  data["percent"] = percent;
  std::string figure_html;
  json classes = json::array();
  for (size_t c = 0; c < class_names.size(); ++c) {
    json rows = json::array();
    std::vector<orvoReportTrackerValues> combined_values;
    for (const Row& row : class_rows[c]) {
      json values = json::array(), texts = json::array();
      if (row.result) {
        std::map<std::string, std::string> summary;
        for (auto& [name, text] : orvo_metrics_summary(*row.result)) summary[name] = text;
        for (const std::string& name : columns) {
          const auto at = summary.find(name);
          // Each column gets the number, or null where the result lacks the value or its text is
          // not a number, and the text as the summary shows it.
          values.push_back(at == summary.end() ? json(nullptr) : number_of(at->second));
          texts.push_back(at == summary.end() ? std::string() : at->second);
        }
        // Only combined rows feed the figures; their non-numeric values are left out.
        if (row.sequence.empty()) {
          orvoReportTrackerValues tracker{trackers_[row.tracker], {}};
          for (const auto& [name, text] : summary) {
            const json value = number_of(text);
            if (value.is_number()) tracker.values[name] = value.get<double>();
          }
          combined_values.push_back(std::move(tracker));
        }
      }
      json object = {{"tracker", trackers_[row.tracker]},
                     {"sequence", row.sequence.empty() ? json(nullptr) : json(row.sequence)},
                     {"values", values},
                     {"text", texts}};
      if (!row.page.empty()) object["page"] = row.page;
      if (!row.error.empty()) object["error"] = row.error;
      rows.push_back(std::move(object));
    }
    classes.push_back({{"name", class_names[c]}, {"rows", rows}});
    // Figures are drawn only with a callback and at least one tracker's combined values.
    if (!figures || combined_values.empty()) continue;
    for (const orvoReportFigure& figure : figures(class_names[c], combined_values)) {
      const std::string svg = inline_svg(figure.svg);
      if (svg.empty()) continue;
      // data-class holds the class's index so the page can show a class's figures with its table.
      figure_html += "<figure class=\"plot\" data-class=\"" + std::to_string(c) + "\"><figcaption>" +
                     html_text(figure.title) + "</figcaption>" + svg + "</figure>\n";
    }
  }
  data["classes"] = classes;
  const std::string title = "Results" + (settings_.benchmark.empty() ? std::string() : ": " + settings_.benchmark);
  // The figures section starts hidden; the page's script decides where to show it.
  const std::string body = "<header><h1>" + html_text(title) + "</h1></header>\n<main id=\"orvo-page\"></main>\n" +
                           "<section id=\"figures\" hidden>\n" + figure_html + "</section>\n";
  // The index is written last and only when no page failed.
  return write_file("index.html", page(title, "", body, data.dump(-1, ' ', false, json::error_handler_t::replace)),
                    why);
}

size_t orvoReportWriter::bytes() const {
  // Read under the lock, since writes may still be adding to it.
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}
