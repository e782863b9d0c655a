/*
 * Turns an orvoBenchmarkLayout and its dataset's descriptor into the paths of seqmaps, ground
 * truth, seqinfo and tracker files, and reads from them what a benchmark run needs. sequences
 * takes the names from given_sequences, from a listing of the GT folder, or from a seqmap parsed
 * in MOT or KITTI form, with repeats merged and the result sorted by name; trackers lists the
 * tracker folders. orvo_benchmark_load_truth and orvo_benchmark_read_tracker load one sequence's
 * files, and orvo_benchmark_evaluate_read hands them either to the MOT metrics or to a per-class
 * orvoDatasetSequence. Failures return false with a message in why, and skipped entries become
 * warnings.
 */
#include "datasets/orvo_benchmark_layout.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <map>

#include "base/orvo_files.h"
#include "base/orvo_lines.h"

namespace fs = std::filesystem;

namespace {

// A gt_loc_format equal to this is treated as not set, so the descriptor's own place for the GT
// file is used.
constexpr char kDefaultGtFormat[] = "{gt_folder}/{seq}/gt/gt.txt";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Accepts only the whole text as a decimal number above 0 that fits int32_t: "12" passes, while
// "0", "12x", "+5" and "" fail.
bool positive_whole(std::string_view text, int32_t* value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && *value > 0;
}

std::string replace_all(std::string text, const std::string& what, const std::string& with) {
  // The search resumes after the inserted text, so a replacement that itself contains what is not
  // replaced again.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// The sequences of a list as its lines give them: a name given again is
// evaluated once (counting it twice would count its boxes twice in the
// combined results); given again with another length it is an error.
class SequenceList {
 public:
  explicit SequenceList(std::vector<orvoBenchmarkSequence>* out) : out_(out) {}

  // False, with *error, when the name was given with another length.
  bool add(orvoBenchmarkSequence sequence, size_t line, std::string* error) {
    // emplace leaves an existing entry untouched and returns it, so lines_ holds the first line
    // and the index of the kept copy.
    const auto [it, added] = lines_.emplace(sequence.name, std::pair(line, out_->size()));
    if (added) {
      out_->push_back(std::move(sequence));
      return true;
    }
    const auto [first_line, index] = it->second;
    const int32_t first_length = (*out_)[index].length;
    // Lengths are compared as given, so a name given once with 100 frames and again with no length
    // is an error, not a repeat.
    if (first_length != sequence.length) {
      auto frames = [](int32_t length) {
        return length > 0 ? std::to_string(length) + " frames" : std::string("no length");
      };
      *error = "line " + std::to_string(line) + " gives sequence " + orvo_quoted(sequence.name) +
               " again with " + frames(sequence.length) + ", line " + std::to_string(first_line) + " with " +
               frames(first_length);
      return false;
    }
    // Only the first repeat is described; later ones only raise the count that warn reports.
    if (repeats_++ == 0) {
      first_repeat_ = "line " + std::to_string(line) + " repeats sequence " + orvo_quoted(sequence.name) +
                      " of line " + std::to_string(first_line);
    }
    return true;
  }

  void warn(const std::string& path, orvoWarnings* warnings) const {
    if (!warnings || repeats_ == 0) return;
    // One repeat adds no suffix; two give "(and 1 more line repeats a sequence)"; three give "(and
    // 2 more lines repeat sequences)".
    const std::string more = repeats_ == 1 ? std::string()
                                           : " (and " + std::to_string(repeats_ - 1) +
                                                 (repeats_ == 2 ? " more line repeats a sequence)"
                                                                : " more lines repeat sequences)");
    warnings->push_back(orvo_file_message(path, first_repeat_ + more + ": each sequence is evaluated once"));
  }

 private:
  std::vector<orvoBenchmarkSequence>* out_;
  std::map<std::string, std::pair<size_t, size_t>> lines_;  // name: first line, index in out_
  size_t repeats_ = 0;
  std::string first_repeat_;
};

// A MOTChallenge sequence list: a header line, then a name a line, its
// length in an optional second field.
bool read_mot_seqmap(const std::string& path, std::vector<orvoBenchmarkSequence>* out, orvoWarnings* warnings,
                     std::string* why) {
  std::string error;
  SequenceList list(out);
  const bool read = orvo_read_lines(path, why, [&](std::string_view text, size_t number) {
    if (number == 1) return true;
    const size_t comma = text.find(',');
    const std::string_view name = trim(text.substr(0, comma));
    // Blank lines, and lines with nothing before their first comma, are skipped.
    if (name.empty()) return true;
    orvoBenchmarkSequence sequence{std::string(name), 0};
    if (comma != std::string_view::npos) {
      const std::string_view rest = text.substr(comma + 1);
      // Only the second field is read; anything after a further comma is ignored, and an empty
      // second field leaves the length at 0, meaning not given.
      const std::string_view length = trim(rest.substr(0, rest.find(',')));
      if (!length.empty() && !positive_whole(length, &sequence.length)) {
        error = "line " + std::to_string(number) + ": the length \"" + std::string(length) +
                "\" is not a positive whole number of frames";
        return false;
      }
    }
    // A false return ends the reading, with the reason left in error.
    return list.add(std::move(sequence), number, &error);
  }, orvoLineEnds::any);
  // Errors the callback found become why here, with the path in front, when orvo_read_lines itself
  // reported success; otherwise why is left as that call left it.
  if (read && !error.empty()) {
    if (why) *why = orvo_file_message(path, error);
    return false;
  }
  // Repeats are reported only after a successful read of the whole file.
  if (read) list.warn(path, warnings);
  return read;
}

// A KITTI seqmap: "<seq> <any> <any> <frames>" a line; KITTI MOTS's
// fourth field is the last frame (from 0), one less than the length.
bool read_kitti_seqmap(const std::string& path, std::vector<orvoBenchmarkSequence>* out,
                       orvoWarnings* warnings, std::string* why, bool last_frame = false) {
  std::string error;
  SequenceList list(out);
  size_t short_lines = 0, first_short = 0;
  const bool read = orvo_read_lines(path, why, [&](std::string_view text, size_t number) {
    std::vector<std::string_view> fields;
    // Blanks and commas both separate fields, and a run of them counts as one separator, so "a, b"
    // and "a  b" both give two fields.
    size_t p = 0;
    while (p < text.size()) {
      while (p < text.size() && (is_blank(text[p]) || text[p] == ',')) ++p;
      const size_t start = p;
      while (p < text.size() && !is_blank(text[p]) && text[p] != ',') ++p;
      if (p > start) fields.push_back(text.substr(start, p - start));
    }
    if (fields.empty()) return true;
    // Lines too short to hold a length are not errors: they are counted and reported in one
    // warning that names the first.
    if (fields.size() < 4) {
      if (short_lines++ == 0) first_short = number;
      return true;
    }
    orvoBenchmarkSequence sequence{std::string(fields[0]), 0};
    if (last_frame) {
      int32_t last = 0;
      const auto [end, ec] = std::from_chars(fields[3].data(), fields[3].data() + fields[3].size(), last);
      // The upper limit keeps last + 1 inside int32_t; a fourth field of 153 gives a length of
      // 154.
      if (ec != std::errc() || end != fields[3].data() + fields[3].size() || last < 0 ||
          last == std::numeric_limits<int32_t>::max()) {
        error = "line " + std::to_string(number) + ": the last frame \"" + std::string(fields[3]) +
                "\" (the fourth field) is not a whole number from 0";
        return false;
      }
      sequence.length = last + 1;
    } else if (!positive_whole(fields[3], &sequence.length)) {
      error = "line " + std::to_string(number) + ": the length \"" + std::string(fields[3]) +
              "\" (the fourth field) is not a positive whole number of frames";
      return false;
    }
    return list.add(std::move(sequence), number, &error);
  }, orvoLineEnds::any);
  if (read && !error.empty()) {
    if (why) *why = orvo_file_message(path, error);
    return false;
  }
  if (read) list.warn(path, warnings);
  if (read && warnings && short_lines > 0) {
    warnings->push_back(orvo_file_message(path, std::to_string(short_lines) +
                                                    (short_lines == 1 ? " line" : " lines") +
                                                    " with fewer than 4 fields skipped (the first is line " +
                                                    std::to_string(first_short) + ")"));
  }
  return read;
}

// The folders (or files of the extension) in folder, in name order. An entry
// whose kind cannot be told (a symbolic link that loops, one that cannot be
// read) is no benchmark file: it is named in a warning and passed over.
bool list_folder(const fs::path& folder, bool directories, const std::string& extension,
                 std::vector<std::string>* names, orvoWarnings* warnings, std::string* why) {
  names->clear();
  std::error_code error;
  // The error_code overloads report failures instead of throwing; an error while advancing ends
  // the loop and fails the whole listing.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    // Files are filtered by extension before their kind is checked, so entries with other
    // extensions never cause warnings; for folders the extension is ignored.
    if (!directories && path.extension() != extension) continue;
    std::error_code kind;
    // The kind is looked up through symbolic links, so a link to a folder or to a file counts as
    // one.
    const bool wanted = directories ? it->is_directory(kind) : it->is_regular_file(kind);
    if (kind) {
      if (warnings) warnings->push_back(orvo_file_message(path.string(), "skipped: " + kind.message()));
      continue;
    }
    // Folders are named as they are and files without their extension: "a.txt" gives "a".
    if (wanted) names->push_back(directories ? path.filename().string() : path.stem().string());
  }
  if (error) {
    if (why) *why = orvo_file_message(folder.string(), "cannot be listed: " + error.message());
    return false;
  }
  // Sorted by the names' byte order, whatever order the file system returned them in.
  std::sort(names->begin(), names->end());
  return true;
}

}  // namespace

orvoBenchmarkLayout orvoBenchmarkLayout::defaults(orvoDataset dataset) {
  const orvoDatasetDescriptor& d = orvo_dataset_descriptor(dataset);
  orvoBenchmarkLayout layout;
  layout.dataset = dataset;
  layout.benchmark = d.benchmark;
  layout.split = d.split;
  return layout;
}

std::string orvoBenchmarkLayout::title() const {
  // Each placeholder is replaced wherever it occurs in the title.
  return replace_all(replace_all(orvo_dataset_descriptor(dataset).table_title, "{benchmark}", benchmark),
                     "{split}", split);
}

std::string orvoBenchmarkLayout::seqmap_file() const {
  // An explicit seqmap path wins over the place the dataset implies.
  if (!seqmap.empty()) return seqmap;
  if (orvo_dataset_descriptor(dataset).sequence_list == orvoSequenceList::kitti)
    return (fs::path(gt_folder) / ("evaluate_tracking.seqmap." + split)).string();
  if (orvo_dataset_descriptor(dataset).sequence_list == orvoSequenceList::kitti_mots)
    return (fs::path(gt_folder) / ("evaluate_mots.seqmap." + split)).string();
  return (fs::path(gt_folder) / "seqmaps" / (split_folder() + ".txt")).string();
}

bool orvoBenchmarkLayout::in_split_folder() const {
  // Split folders are used only when the dataset has them and the layout does not skip them.
  return orvo_dataset_descriptor(dataset).split_folders && !skip_split_folder;
}

std::string orvoBenchmarkLayout::gt_root() const {
  if (!in_split_folder()) return gt_folder;
  return (fs::path(gt_folder) / split_folder()).string();
}

std::string orvoBenchmarkLayout::gt_file(const std::string& sequence) const {
  const orvoDatasetDescriptor& d = orvo_dataset_descriptor(dataset);
  // The custom format applies only to MOT-format datasets and only when it differs from the
  // default. Its {gt_folder} is filled with gt_root(), which already includes any split folder.
  if (!gt_loc_format.empty() && gt_loc_format != kDefaultGtFormat && d.mot_format) {
    return replace_all(replace_all(gt_loc_format, "{gt_folder}", gt_root()), "{seq}", sequence);
  }
  // The descriptor's place, joined part by part as paths are.
  fs::path file(gt_root());
  std::string_view place = d.gt_file;
  // A place of "{seq}/gt/gt.txt" for sequence S1 appends S1, gt and gt.txt in turn, giving
  // gt_root()/S1/gt/gt.txt with the platform's separators.
  while (!place.empty()) {
    const size_t slash = place.find('/');
    file /= replace_all(std::string(place.substr(0, slash)), "{seq}", sequence);
    place = slash == std::string_view::npos ? std::string_view() : place.substr(slash + 1);
  }
  return file.string();
}

std::string orvoBenchmarkLayout::seqinfo_file(const std::string& sequence) const {
  return (fs::path(gt_root()) / sequence / "seqinfo.ini").string();
}

std::string orvoBenchmarkLayout::trackers_root() const {
  if (!in_split_folder()) return trackers_folder;
  return (fs::path(trackers_folder) / split_folder()).string();
}

std::string orvoBenchmarkLayout::tracker_folder(const std::string& tracker) const {
  return (fs::path(trackers_root()) / tracker).string();
}

std::string orvoBenchmarkLayout::tracker_file(const std::string& tracker, const std::string& sequence) const {
  fs::path folder = fs::path(tracker_folder(tracker));
  // An empty tracker_sub_folder puts the files straight in the tracker's folder; tracker T,
  // sub-folder data, sequence S and extension .txt give trackers_root()/T/data/S.txt.
  if (!tracker_sub_folder.empty()) folder /= tracker_sub_folder;
  return (folder / (sequence + orvo_dataset_descriptor(dataset).extension)).string();
}

bool orvoBenchmarkLayout::sequences(std::vector<orvoBenchmarkSequence>* out, orvoWarnings* warnings,
                                    std::string* why) const {
  out->clear();
  // Given sequences are taken as they are, without the repeat check a seqmap gets.
  if (!given_sequences.empty()) {
    *out = given_sequences;
  } else if (orvo_dataset_descriptor(dataset).sequence_list == orvoSequenceList::files) {
    std::vector<std::string> names;
    // For file-listed datasets the sequences are the file stems in gt_folder, with no lengths.
    if (!list_folder(gt_folder, false, orvo_dataset_descriptor(dataset).extension, &names, warnings, why))
      return false;
    for (std::string& name : names) out->push_back({std::move(name), 0});
  } else if (!orvo_benchmark_read_seqmap(dataset, seqmap_file(), out, warnings, why)) {
    return false;
  }
  // Every source ends sorted by name; the stable sort keeps repeated names from given_sequences in
  // their given order.
  std::stable_sort(
      out->begin(), out->end(),
      [](const orvoBenchmarkSequence& a, const orvoBenchmarkSequence& b) { return a.name < b.name; });
  return true;
}

bool orvoBenchmarkLayout::trackers(std::vector<std::string>* names, orvoWarnings* warnings,
                                   std::string* why) const {
  // Each folder in trackers_root() is a tracker; files there are not.
  return list_folder(trackers_root(), true, "", names, warnings, why);
}

bool orvo_benchmark_read_seqmap(orvoDataset dataset, const std::string& path,
                                std::vector<orvoBenchmarkSequence>* out, orvoWarnings* warnings,
                                std::string* why) {
  // out is emptied first, so its contents never mix with an earlier list.
  out->clear();
  const orvoDatasetDescriptor& d = orvo_dataset_descriptor(dataset);
  switch (d.sequence_list) {
    case orvoSequenceList::mot:
      return read_mot_seqmap(path, out, warnings, why);
    case orvoSequenceList::kitti:
      return read_kitti_seqmap(path, out, warnings, why);
    case orvoSequenceList::kitti_mots:
      return read_kitti_seqmap(path, out, warnings, why, true);
    // File-listed datasets have no seqmap, so asking for one fails with a message saying how their
    // sequences are found.
    case orvoSequenceList::files:
      break;
  }
  if (why) {
    *why = orvo_file_message(path, std::string(d.title) + " has no sequence list: every " + d.extension +
                                       " file of its GT folder is a sequence");
  }
  return false;
}

bool orvo_benchmark_load_truth(const orvoBenchmarkLayout& layout, const orvoBenchmarkSequence& sequence,
                               orvoBenchmarkTruth* truth, orvoWarnings* warnings, std::string* why,
                               unsigned threads, bool full_rows) {
  truth->dataset = layout.dataset;
  truth->path = layout.gt_file(sequence.name);
  truth->length = sequence.length;
  const orvoDatasetDescriptor& d = orvo_dataset_descriptor(layout.dataset);
  if (d.mot_format) {
    // The seqinfo file is consulted only when the sequence carries no length and the dataset has
    // seqinfo files; otherwise an empty path is passed.
    const bool given = sequence.length > 0 || !d.seqinfo;
    if (!orvo_metrics_load_ground_truth(truth->path,
                                        given ? std::string() : layout.seqinfo_file(sequence.name),
                                        &truth->mot, why, warnings, threads, full_rows)) {
      return false;
    }
    // A length from the sequence list overrides whatever length loading the GT set.
    if (sequence.length > 0) truth->mot.length = sequence.length;
    return true;
  }
  // Non-MOT datasets read the length from seqinfo into truth->length only when it is needed; a
  // failure there stops before the GT file is read.
  if (d.seqinfo && sequence.length <= 0 &&
      !orvo_mot_read_seqinfo(layout.seqinfo_file(sequence.name), &truth->length, why, warnings)) {
    return false;
  }
  return orvo_dataset_read(orvo_dataset_format(layout.dataset), truth->path, &truth->file, warnings, why);
}

bool orvo_benchmark_evaluate(const orvoBenchmarkTruth& truth, const std::string& tracker_file,
                             std::span<const std::string> classes, const orvoMetricsSettings& settings,
                             std::vector<orvoMetricsResult>* results, orvoWarnings* warnings,
                             std::string* why) {
  orvoBenchmarkTracker tracker;
  // The tracker is read with the settings' thread count and is moved into the evaluation only when
  // that read succeeds.
  return orvo_benchmark_read_tracker(truth.dataset, tracker_file, &tracker, warnings, why, settings.threads) &&
         orvo_benchmark_evaluate_read(truth, std::move(tracker), classes, settings, results, why);
}

bool orvo_benchmark_read_tracker(orvoDataset dataset, const std::string& tracker_file,
                                 orvoBenchmarkTracker* tracker, orvoWarnings* warnings, std::string* why,
                                 unsigned threads, bool full_rows) {
  tracker->path = tracker_file;
  if (orvo_dataset_descriptor(dataset).mot_format) {
    // full_rows keeps whole rows, and otherwise only boxes are kept; only one of the two is
    // filled, and evaluate_read checks which to choose its path.
    return full_rows ? orvo_mot_read(tracker_file, &tracker->rows, why, threads)
                     : orvo_mot_read(tracker_file, &tracker->boxes, why, threads);
  }
  return orvo_dataset_read(orvo_dataset_format(dataset), tracker_file, &tracker->file, warnings, why);
}

bool orvo_benchmark_evaluate_read(const orvoBenchmarkTruth& truth, orvoBenchmarkTracker&& tracker,
                                  std::span<const std::string> classes, const orvoMetricsSettings& settings,
                                  std::vector<orvoMetricsResult>* results, std::string* why,
                                  const std::function<void()>& prepared, bool release_truth) {
  if (!orvo_dataset_descriptor(truth.dataset).per_class_preprocessing) {
    // Without per-class preprocessing there is exactly one result.
    results->assign(1, orvoMetricsResult{});
    // Non-empty rows go to the row evaluator; an empty rows set, including a tracker read as
    // boxes, goes to the box evaluator.
    if (!tracker.rows.empty()) {
      const bool ok = orvo_metrics_evaluate_tracker_rows(truth.mot, tracker.path, std::move(tracker.rows),
                                                         settings, &results->front(), why);
      // prepared is called after the row evaluation, whether or not it succeeded.
      if (prepared) prepared();
      return ok;
    }
    return orvo_metrics_evaluate_tracker_boxes(truth.mot, tracker.path, std::move(tracker.boxes), settings,
                                               &results->front(), why, prepared, release_truth);
  }
  // The tracker's file is moved out so the sequence can be prepared from it alongside the truth
  // file, each paired with its path.
  const orvoDatasetFile file = std::move(tracker.file);
  orvoDatasetSequence sequence;
  // A failed prepare returns before any result is written.
  if (!sequence.prepare(truth.dataset, {truth.file, truth.path}, {file, tracker.path}, truth.length, why)) {
    return false;
  }
  return sequence.evaluate(classes, settings, results, why);
}
