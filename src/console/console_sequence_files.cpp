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

constexpr char kFormat[] = "orvo-sequence-result";
constexpr int kVersion = 1;

std::vector<std::string> family_names(unsigned families) {
  std::vector<std::string> names;
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    if (families & family.bit) names.push_back(family.name);
  }
  return names;
}

const std::pair<const char*, orvoPreprocessing> kPreprocessing[] = {{"mot17", orvoPreprocessing::mot17},
                                                                    {"mot20", orvoPreprocessing::mot20},
                                                                    {"none", orvoPreprocessing::none}};

std::string preprocessing_key(orvoPreprocessing p) {
  for (const auto& [name, value] : kPreprocessing) {
    if (value == p) return name;
  }
  return "none";
}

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
  run.trackers = j.at("trackers").get<std::vector<std::string>>();
  run.sequences = j.at("sequences").get<std::vector<std::string>>();
  return run;
}

bool same_run(const orvoBatchRun& a, const orvoBatchRun& b) {
  return a.dataset == b.dataset && a.classes == b.classes && a.benchmark == b.benchmark &&
         a.split == b.split && a.settings.families == b.settings.families &&
         a.settings.iou == b.settings.iou && a.settings.preprocessing == b.settings.preprocessing &&
         a.trackers == b.trackers && a.sequences == b.sequences;
}

bool read_file(const fs::path& path, orvoSequenceFile* file, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) {
    *why = orvo_file_message(path.string(), "cannot be read");
    return false;
  }
  try {
    const json j = json::parse(text.str());
    if (!j.is_object() || j.value("format", "") != kFormat) {
      throw std::invalid_argument(std::string("not a per-sequence result file (\"format\" is not \"") +
                                  kFormat + "\")");
    }
    if (j.at("version").get<int>() != kVersion) {
      throw std::invalid_argument("version " + j.at("version").dump() + " is not " +
                                  std::to_string(kVersion));
    }
    file->run = run_of(j.at("run"));
    file->tracker = j.at("tracker").get<std::string>();
    file->sequence = j.at("sequence").get<std::string>();
    file->tracker_folder = j.at("tracker_folder").get<std::string>();
    if (j.contains("error")) {
      file->error = j.at("error").get<std::string>();
      if (file->error.empty()) throw std::invalid_argument("\"error\" is empty");
    } else if (file->run.dataset == orvoDataset::mot) {
      file->results.assign(1, orvoMetricsResult{});
      if (!orvo_metrics_record_read(j.at("result").dump(), &file->results.front(), why)) {
        throw std::invalid_argument("result: " + *why);
      }
    } else {
      const json& results = j.at("results");
      for (const std::string& name : file->run.classes) {
        orvoMetricsResult& result = file->results.emplace_back();
        if (!orvo_metrics_record_read(results.at(name).dump(), &result, why)) {
          throw std::invalid_argument("results: " + name + ": " + *why);
        }
      }
    }
    const auto& trackers = file->run.trackers;
    const auto& sequences = file->run.sequences;
    if (std::find(trackers.begin(), trackers.end(), file->tracker) == trackers.end() ||
        std::find(sequences.begin(), sequences.end(), file->sequence) == sequences.end()) {
      throw std::invalid_argument("tracker \"" + file->tracker + "\" or sequence \"" + file->sequence +
                                  "\" is not one of the run's");
    }
  } catch (const json::exception& e) {
    *why = orvo_file_message(path.string(), std::string("not a per-sequence result file: ") + e.what());
    return false;
  } catch (const std::invalid_argument& e) {
    *why = orvo_file_message(path.string(), e.what());
    return false;
  }
  return true;
}

}  // namespace

bool orvo_write_sequence_file(const std::string& folder, const orvoSequenceFile& file, std::string* why) {
  json j;
  j["format"] = kFormat;
  j["version"] = kVersion;
  j["run"] = run_json(file.run);
  j["tracker"] = file.tracker;
  j["sequence"] = file.sequence;
  j["tracker_folder"] = file.tracker_folder;
  if (!file.error.empty()) {
    j["error"] = file.error;
  } else if (file.run.dataset == orvoDataset::mot) {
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
  fs::create_directories(tracker_folder, error);
  if (error) {
    *why = orvo_file_message(tracker_folder.string(), "cannot be created: " + error.message());
    return false;
  }
  return write_text_file((tracker_folder / (file.sequence + ".json")).string(), j.dump(1) + "\n", why);
}

bool orvo_read_sequence_files(const std::vector<std::string>& folders, std::vector<orvoSequenceFile>* files,
                              std::string* why) {
  files->clear();
  std::map<std::pair<std::string, std::string>, fs::path> seen;
  fs::path first;
  for (const std::string& folder : folders) {
    std::vector<fs::path> paths;
    std::error_code error;
    for (fs::directory_iterator t(folder, error), end; !error && t != end; t.increment(error)) {
      if (!t->is_directory()) continue;
      std::error_code inner;
      for (fs::directory_iterator f(t->path(), inner), fend; !inner && f != fend; f.increment(inner)) {
        if (f->is_regular_file() && f->path().extension() == ".json") paths.push_back(f->path());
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
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
      orvoSequenceFile file;
      if (!read_file(path, &file, why)) return false;
      if (!files->empty() && !same_run(file.run, files->front().run)) {
        *why = orvo_file_message(path.string(), "belongs to another run than \"" + first.string() +
                                                    "\" (other settings, trackers or sequences)");
        return false;
      }
      if (files->empty()) first = path;
      const auto [it, added] = seen.emplace(std::pair(file.tracker, file.sequence), path);
      if (!added) {
        *why = orvo_file_message(path.string(), "repeats tracker \"" + file.tracker + "\" on sequence \"" +
                                                    file.sequence + "\" of \"" + it->second.string() + "\"");
        return false;
      }
      files->push_back(std::move(file));
    }
  }
  return true;
}
