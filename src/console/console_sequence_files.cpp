/*
 * Reads and writes the JSON result file of one tracker on one sequence of a sharded run, and
 * gathers such files back. Writing checks that the tracker and sequence are plain names and stores
 * the run's settings (run_json), the trackers folder, and either the error or the result records
 * in FOLDER/<tracker>/<sequence>.json. Reading goes through run_of, names_of and result_of, which
 * throw std::invalid_argument; orvo_read_sequence_text turns those and any JSON error into false
 * with *why. orvo_read_sequence_files reads each tracker folder's .json files in sorted order and
 * requires them to match the first file's run, to name each tracker and sequence pair once, and to
 * agree on each tracker's folder.
 */
#include "console/console_sequence_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/orvo_files.h"
#include "console/console_metrics.h"
#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_metrics_record.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Written as "format" and required to be equal on reading; any other value is rejected before the
// version is looked at.
constexpr char kFormat[] = "orvo-sequence-result";
// Version 1 kept the tracker's folder as batch was given it, relative to
// where it ran; version 2 keeps the absolute folder of the tracker folders.
constexpr int kVersion = 2;

// Keeps the order of orvo_metric_families(), not of the bits, and drops any set bit that no family
// owns.
std::vector<std::string> family_names(unsigned families) {
  std::vector<std::string> names;
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    if (families & family.bit) names.push_back(family.name);
  }
  return names;
}

// The one table for both directions: preprocessing_key writes only these keys and run_of accepts
// only them.
const std::pair<const char*, orvoPreprocessing> kPreprocessing[] = {{"mot17", orvoPreprocessing::mot17},
                                                                    {"mot20", orvoPreprocessing::mot20},
                                                                    {"none", orvoPreprocessing::none}};

// A value missing from the table is written as "none".
std::string preprocessing_key(orvoPreprocessing p) {
  for (const auto& [name, value] : kPreprocessing) {
    if (value == p) return name;
  }
  return "none";
}

// Dataset and classes are written only for a run that is not MOTChallenge; run_of reads a missing
// "dataset" as MOTChallenge with the single class "pedestrian".
json run_json(const orvoBatchRun& run) {
  json j;
  if (run.dataset != orvoDataset::mot) {
    j["dataset"] = orvo_dataset_name(run.dataset);
    j["classes"] = run.classes;
  }
  j["benchmark"] = run.benchmark;
  j["split"] = run.split;
  j["metrics"] = family_names(run.settings.families);
  j["iou"] = run.settings.iou;
  j["preprocessing"] = preprocessing_key(run.settings.preprocessing);
  j["trackers"] = run.trackers;
  j["sequences"] = run.sequences;
  return j;
}

// A list of trackers or sequences: plain names, each once.
std::vector<std::string> names_of(const json& j, const char* what) {
  // A value that is not an array of strings throws a json exception, which orvo_read_sequence_text
  // reports. The sorted copy is only for spotting repeats, and the list keeps its order: for ["b",
  // "a", "b"] it is a, b, b, and adjacent_find stops at the first "b", giving "the run lists
  // tracker "b" twice".
  std::vector<std::string> names = j.get<std::vector<std::string>>();
  if (names.empty()) throw std::invalid_argument(std::string("the run lists no ") + what);
  std::string why;
  for (const std::string& name : names) {
    if (!orvo_plain_name(name, &why))
      throw std::invalid_argument(std::string(what) + " " + orvo_quoted(name) + " " + why);
  }
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  if (const auto twice = std::adjacent_find(sorted.begin(), sorted.end()); twice != sorted.end())
    throw std::invalid_argument("the run lists " + std::string(what) + " " + orvo_quoted(*twice) + " twice");
  return names;
}

// Comma-joined family names, or "none" when no known family bit is set, so an error message never
// shows an empty list.
std::string family_list(unsigned families) {
  std::string text;
  for (const std::string& name : family_names(families)) text += (text.empty() ? "" : ",") + name;
  return text.empty() ? "none" : text;
}

// A record of the run: the run's families, no other.
orvoMetricsResult result_of(const json& j, const orvoBatchRun& run, const std::string& where) {
  // The record is dumped back to text for orvo_metrics_record_read. Its families must equal the
  // run's exactly: a subset or a superset is rejected, and `where` names the record in the
  // message.
  orvoMetricsResult result;
  std::string why;
  if (!orvo_metrics_record_read(j.dump(), &result, &why)) throw std::invalid_argument(where + ": " + why);
  if (result.families != run.settings.families) {
    throw std::invalid_argument(where + ": holds the families " + family_list(result.families) +
                                ", the run computed " + family_list(run.settings.families));
  }
  return result;
}

// A missing key or a value of the wrong type throws a json exception through at() or get(). Only a
// present "dataset" requires "classes"; without it the default dataset and {"pedestrian"} stand.
orvoBatchRun run_of(const json& j) {
  orvoBatchRun run;
  run.classes = {"pedestrian"};
  if (j.contains("dataset")) {
    const std::string name = j.at("dataset").get<std::string>();
    if (!orvo_dataset_from_name(name, &run.dataset))
      throw std::invalid_argument("dataset \"" + name + "\" is unknown");
    std::string why;
    if (!orvo_dataset_parse_classes(run.dataset, j.at("classes").get<std::vector<std::string>>(),
                                    &run.classes, &why) ||
        run.classes.empty()) {
      throw std::invalid_argument(why.empty() ? "no classes" : why);
    }
  }
  run.benchmark = j.at("benchmark").get<std::string>();
  run.split = j.at("split").get<std::string>();
  // Starts from no family, so only the families listed in "metrics" are set; an empty list is
  // caught below.
  run.settings.families = 0;
  for (const std::string& name : j.at("metrics").get<std::vector<std::string>>()) {
    const orvoMetricFamily* family = orvo_metric_family(name);
    if (!family) throw std::invalid_argument("metric family \"" + name + "\" is unknown");
    run.settings.families |= family->bit;
  }
  run.settings.iou = j.at("iou").get<double>();
  const std::string p = j.at("preprocessing").get<std::string>();
  const auto it = std::find_if(std::begin(kPreprocessing), std::end(kPreprocessing),
                               [&](const auto& entry) { return p == entry.first; });
  if (it == std::end(kPreprocessing)) throw std::invalid_argument("preprocessing \"" + p + "\" is unknown");
  run.settings.preprocessing = it->second;
  // Written as a negation so that NaN fails too: 0 is rejected and 1 is accepted. The message
  // quotes the JSON value as it was given.
  if (!(run.settings.iou > 0.0 && run.settings.iou <= 1.0))
    throw std::invalid_argument("iou " + j.at("iou").dump() + " is not above 0 and at most 1");
  if (run.settings.families == 0) throw std::invalid_argument("\"metrics\" names no family");
  run.trackers = names_of(j.at("trackers"), "tracker");
  run.sequences = names_of(j.at("sequences"), "sequence");
  // Combining more sequences could overflow the sums of their counts.
  if (run.sequences.size() > kOrvoRecordMaxCombined) {
    throw std::invalid_argument("the run lists " + std::to_string(run.sequences.size()) +
                                " sequences, more than " + std::to_string(kOrvoRecordMaxCombined));
  }
  return run;
}

// Field by field, with iou compared exactly as a double and the tracker and sequence lists
// compared in order, so the same names in another order count as another run. Folders are not part
// of the run; orvo_read_sequence_files checks them separately.
bool same_run(const orvoBatchRun& a, const orvoBatchRun& b) {
  return a.dataset == b.dataset && a.classes == b.classes && a.benchmark == b.benchmark &&
         a.split == b.split && a.settings.families == b.settings.families &&
         a.settings.iou == b.settings.iou && a.settings.preprocessing == b.settings.preprocessing &&
         a.trackers == b.trackers && a.sequences == b.sequences;
}

// Tells apart a file that cannot be opened, an empty one, one that cannot be read and one whose
// content is wrong. The last gets the file's name put in front, because orvo_read_sequence_text
// does not name it.
bool read_file(const fs::path& path, orvoSequenceFile* file, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!in) {
    *why = orvo_file_message(path.string(), "cannot be opened");
    return false;
  }
  // An empty file fails the copy without being unreadable.
  if (in.peek() == std::char_traits<char>::eof() && !in.bad()) {
    *why =
        orvo_file_message(path.string(), "is empty: the shard that writes it did not finish; run it again");
    return false;
  }
  // Streaming the buffer sets failbit when nothing could be copied.
  if (!(text << in.rdbuf())) {
    *why = orvo_file_message(path.string(), "cannot be read");
    return false;
  }
  if (!orvo_read_sequence_text(text.str(), file, why)) {
    *why = orvo_file_message(path.string(), *why);
    return false;
  }
  return true;
}

}  // namespace

// *file is reset first and then filled step by step, so after a failure it can hold the fields
// read before the failing check. The checks run in order: format, version, run, tracker and
// sequence, folder, then the error or the results.
bool orvo_read_sequence_text(std::string_view text, orvoSequenceFile* file, std::string* why) {
  *file = orvoSequenceFile();
  try {
    const json j = json::parse(text);
    // Comparing the JSON value with the string is false for a value that is not a string, so that
    // also ends here.
    if (!j.is_object() || !j.contains("format") || j.at("format") != kFormat) {
      throw std::invalid_argument(std::string("not a per-sequence result file (\"format\" is not \"") +
                                  kFormat + "\")");
    }
    const json& version = j.at("version");
    // Only an integer 1 or 2 is accepted; a float such as 2.0 fails is_number_integer.
    if (!version.is_number_integer() || (version.get<int64_t>() != 1 && version.get<int64_t>() != kVersion)) {
      throw std::invalid_argument("version " + version.dump() + " is none of 1, " + std::to_string(kVersion) +
                                  ": written by another version of orvo-console");
    }
    file->run = run_of(j.at("run"));
    file->tracker = j.at("tracker").get<std::string>();
    file->sequence = j.at("sequence").get<std::string>();
    const auto& trackers = file->run.trackers;
    const auto& sequences = file->run.sequences;
    // Both names must also be listed in the run's own lists, or the file could not be matched to a
    // slot of the run.
    if (std::find(trackers.begin(), trackers.end(), file->tracker) == trackers.end() ||
        std::find(sequences.begin(), sequences.end(), file->sequence) == sequences.end()) {
      throw std::invalid_argument("tracker " + orvo_quoted(file->tracker) + " or sequence " +
                                  orvo_quoted(file->sequence) + " is not one of the run's");
    }
    // Version 2 must keep an absolute folder, so that combine can place the files from any working
    // folder.
    if (version.get<int64_t>() == kVersion) {
      file->trackers_folder = j.at("trackers_folder").get<std::string>();
      if (!fs::path(file->trackers_folder).is_absolute()) {
        throw std::invalid_argument("\"trackers_folder\" " + orvo_quoted(file->trackers_folder) +
                                    " is not an absolute folder");
      }
    } else {
      // Version 1: usable from anywhere only when it was absolute and is the
      // tracker's own folder.
      const fs::path folder = j.at("tracker_folder").get<std::string>();
      // For example, "/data/trackers/A" for tracker A gives trackers_folder "/data/trackers";
      // "trackers/A" is relative and is kept in legacy_folder.
      if (folder.is_absolute() && folder.filename() == file->tracker) {
        file->trackers_folder = folder.parent_path().string();
      } else {
        file->legacy_folder = folder.string();
      }
    }
    // Either key counts, whatever the dataset, so an error file holding any result key is
    // rejected.
    const bool has_result = j.contains("result") || j.contains("results");
    if (j.contains("error")) {
      file->error = j.at("error").get<std::string>();
      if (file->error.empty()) throw std::invalid_argument("\"error\" is empty");
      if (has_result) throw std::invalid_argument("holds both an error and a result");
    } else if (file->run.dataset == orvoDataset::mot) {
      file->results.push_back(result_of(j.at("result"), file->run, "result"));
    } else {
      // Exactly one record per class: with the size equal to the class count, a missing class name
      // throws in results.at, and the records are pushed in the run's class order, not the JSON
      // object's order.
      const json& results = j.at("results");
      if (!results.is_object() || results.size() != file->run.classes.size()) {
        throw std::invalid_argument("results: not one record for each of the run's " +
                                    std::to_string(file->run.classes.size()) + " classes");
      }
      for (const std::string& name : file->run.classes)
        file->results.push_back(result_of(results.at(name), file->run, "results: " + name));
    }
  } catch (const json::exception& e) {
    *why = std::string("not a per-sequence result file: ") + e.what();
    return false;
  } catch (const std::invalid_argument& e) {
    *why = e.what();
    return false;
  }
  return true;
}

// The names are checked first because they become a folder name and a file name under `folder`.
bool orvo_write_sequence_file(const std::string& folder, const orvoSequenceFile& file, std::string* why) {
  for (const auto& [what, name] :
       {std::pair("tracker ", &file.tracker), std::pair("sequence ", &file.sequence)}) {
    std::string reason;
    if (!orvo_plain_name(*name, &reason)) {
      *why = std::string(what) + orvo_quoted(*name) + " " + reason + ": it cannot name a file in " +
             orvo_quoted(folder);
      return false;
    }
  }
  json j;
  j["format"] = kFormat;
  // Always writes the current version with "trackers_folder", whatever version the file was read
  // from.
  j["version"] = kVersion;
  j["run"] = run_json(file.run);
  j["tracker"] = file.tracker;
  j["sequence"] = file.sequence;
  j["trackers_folder"] = file.trackers_folder;
  // A non-empty error wins and the results are not written. Otherwise file.results must hold a
  // record for the MOTChallenge result or for each class: at() throws std::out_of_range otherwise,
  // and nothing here catches it.
  if (!file.error.empty()) {
    j["error"] = file.error;
  } else if (file.run.dataset == orvoDataset::mot) {
    // The record's text is parsed back so that it nests as a JSON object rather than as a string.
    j["result"] = json::parse(orvo_metrics_record_text(file.results.at(0)));
  } else {
    json results = json::object();
    for (size_t c = 0; c < file.run.classes.size(); ++c) {
      results[file.run.classes[c]] = json::parse(orvo_metrics_record_text(file.results.at(c)));
    }
    j["results"] = std::move(results);
  }
  const fs::path tracker_folder = fs::path(folder) / file.tracker;
  std::error_code error;
  // Creates FOLDER/<tracker> and any missing parents; a folder that already exists is not an
  // error.
  fs::create_directories(tracker_folder, error);
  if (error) {
    *why = orvo_file_message(tracker_folder.string(), "cannot be created: " + error.message());
    return false;
  }
  // One-space indentation and a final newline.
  return write_text_file((tracker_folder / (file.sequence + ".json")).string(), j.dump(1) + "\n", why);
}

bool orvo_read_sequence_files(const std::vector<std::string>& folders, std::vector<orvoSequenceFile>* files,
                              orvoWarnings* warnings, std::string* why) {
  // An entry whose kind cannot be told is passed over with a warning.
  auto is = [&](const fs::directory_entry& entry, bool directory) {
    std::error_code kind;
    const bool yes = directory ? entry.is_directory(kind) : entry.is_regular_file(kind);
    if (kind && warnings)
      warnings->push_back(orvo_file_message(entry.path().string(), "skipped: " + kind.message()));
    return yes && !kind;
  };
  // After a failure *files holds the files accepted before it.
  files->clear();
  // Each tracker and sequence pair with the first path that held it, so a repeat can name both
  // files.
  std::map<std::pair<std::string, std::string>, fs::path> seen;
  // Where each tracker's result files go, and the first file that said so.
  std::map<std::string, std::pair<std::string, fs::path>> placed;
  // The path of the first accepted file, quoted when a later file belongs to another run.
  fs::path first;
  for (const std::string& folder : folders) {
    std::vector<fs::path> paths;
    std::error_code error;
    // Only one level deep: each directory directly in `folder` is a tracker folder, and only .json
    // files directly in it are read; other top-level entries are passed over. Listing errors stop
    // the loop and are reported after it.
    for (fs::directory_iterator t(folder, error), end; !error && t != end; t.increment(error)) {
      if (!is(*t, true)) continue;
      std::error_code inner;
      for (fs::directory_iterator f(t->path(), inner), fend; !inner && f != fend; f.increment(inner)) {
        if (f->path().extension() == ".json" && is(*f, false)) paths.push_back(f->path());
      }
      if (inner) {
        *why = orvo_file_message(t->path().string(), "cannot be listed: " + inner.message());
        return false;
      }
    }
    if (error) {
      *why = orvo_file_message(folder, "cannot be listed: " + error.message());
      return false;
    }
    // Sorted within each folder so that the reading order, and so the file every other is compared
    // with, does not depend on how the system lists entries; the folders keep the order given.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
      orvoSequenceFile file;
      if (!read_file(path, &file, why)) return false;
      if (!files->empty() && !same_run(file.run, files->front().run)) {
        *why = orvo_file_message(path.string(), "belongs to another run than " + orvo_quoted(first.string()) +
                                                    " (other settings, trackers or sequences)");
        return false;
      }
      if (files->empty()) first = path;
      const auto [it, added] = seen.emplace(std::pair(file.tracker, file.sequence), path);
      if (!added) {
        *why = orvo_file_message(path.string(), "repeats tracker " + orvo_quoted(file.tracker) +
                                                    " on sequence " + orvo_quoted(file.sequence) + " of " +
                                                    orvo_quoted(it->second.string()));
        return false;
      }
      // A version 1 file with a relative folder is placed by that text, so for one tracker it
      // never matches the absolute folder of a version 2 file.
      const std::string place = file.trackers_folder.empty() ? file.legacy_folder : file.trackers_folder;
      const auto [at, first_of_tracker] = placed.emplace(file.tracker, std::pair(place, path));
      if (!first_of_tracker && at->second.first != place) {
        *why = orvo_file_message(path.string(), "places the files of tracker " + orvo_quoted(file.tracker) +
                                                    " in " + orvo_quoted(place) + ", " +
                                                    orvo_quoted(at->second.second.string()) + " in " +
                                                    orvo_quoted(at->second.first) +
                                                    ": the shards did not run on the same folders");
        return false;
      }
      files->push_back(std::move(file));
    }
  }
  return true;
}
