/*
 * Takes the boxes that the standard or per-class metrics see from an initialised evaluation
 * context and its set files, then computes the metrics on them. The session class owns that
 * context and chains both steps on its own sets. Taking boxes and running metrics are separate
 * calls, so the metrics can run later or on another thread. The rvalue run overload frees the
 * boxes while the sequence is prepared. A file-clash check compares each output name against the
 * inputs and the other outputs by file identity.
 */
#include "session/orvo_session.h"

#include <algorithm>
#include <utility>

#include <filesystem>
#include <map>
#include <new>
#include <tuple>

#include <sys/stat.h>

#include "base/orvo_files.h"
#include "base/orvo_parallel.h"
#include "base/orvo_require.h"
#include "metrics/orvo_metrics.h"

std::vector<orvoMotRow> orvo_session_metric_rows(const orvoEventsEval& context, const orvoEventSet& set,
                                                 const orvoSetFiles& files) {
  uint32_t count = 0;
  // The types are the event types the context was initialised with; the count comes back through
  // the pointer.
  const int32_t* types = orvo_events_eval_types(&context, &count);
  // An empty type list takes nothing; a span over it would take every type.
  if (count == 0) return {};
  std::vector<orvoMotRow> rows = files.metric_rows(set, std::span(types, count));
  // A mask file's ignore regions (MOTS: class 10, several a frame under one
  // ID) are no objects to follow.
  orvoDatasetFormat format{};
  // Only MOTS dataset files carry ignore regions, so every other format keeps its rows as they
  // are.
  if (files.has_dataset_boxes(&format) && format == orvoDatasetFormat::mots) {
    const std::span<const int32_t> ignore = orvo_dataset_descriptor(orvoDataset::mots).ignore_types;
    std::vector<std::pair<int32_t, int32_t>> regions;  // frame, ID
    for (const orvoDatasetBox& box : files.dataset_boxes(set, {}).boxes)
      if (std::find(ignore.begin(), ignore.end(), box.type) != ignore.end()) regions.emplace_back(box.frame, box.id);
    // Sorted (frame, ID) pairs let each row be tested in log time. An ignore box at frame 3 with
    // ID 7 drops the row at frame 3 with ID 7 but keeps the one at frame 4 with ID 7.
    std::sort(regions.begin(), regions.end());
    std::erase_if(rows, [&](const orvoMotRow& row) {
      return std::binary_search(regions.begin(), regions.end(), std::pair(row.frame, row.id));
    });
  }
  return rows;
}

orvoStandardBoxes orvo_session_standard_boxes(const orvoEventsEval& context, const orvoSetFiles& gt,
                                              const orvoSetFiles& e) {
  // Uses the context's own E set as the tracker's side.
  return orvo_session_standard_boxes(context, gt, context.e, e);
}

orvoStandardBoxes orvo_session_standard_boxes(const orvoEventsEval& context, const orvoSetFiles& gt,
                                              const orvoEventSet& e_set, const orvoSetFiles& e) {
  // The two sides read only their own set and files: a core each.
  orvoStandardBoxes boxes;
  // Set before the parallel part, which writes only gt and e.
  boxes.mot_gt = gt.has_mot_boxes();
  // Index 0 writes only boxes.gt and index 1 only boxes.e, so the two sides share no written
  // state.
  orvo_parallel_for(2, 1, 0, [&](size_t begin, size_t end, unsigned) {
    for (size_t side = begin; side < end; ++side) {
      if (side == 0) {
        boxes.gt = orvo_session_metric_rows(context, context.gt, gt);
      } else {
        boxes.e = orvo_session_metric_rows(context, e_set, e);
      }
    }
  });
  return boxes;
}

namespace {

// consumed, when given, is the boxes themselves, given back as they are
// prepared and freed.
bool run_standard(const orvoStandardBoxes& boxes, orvoStandardBoxes* consumed, const orvoStandardRun& run,
                  orvoMetricsResult* result, std::string* why, orvoMetricsSequence* sequence,
                  orvoMetricsEvents* events) {
  orvoMetricsSequence own;
  // The caller's sequence receives the prepared result when one is given; otherwise a local one is
  // used and dropped.
  orvoMetricsSequence& prepared = sequence ? *sequence : own;
  // The trace is filled only when events are asked for; otherwise preparation gets a null trace.
  orvoMetricsTrace trace;
  orvoMetricsSource gt{boxes.gt, run.gt_name}, e{boxes.e, run.e_name};
  // Lets preparation free each side's rows as it reads them, but only when the caller gave the
  // boxes up.
  gt.release_read = e.release_read = consumed != nullptr;
  const bool ok = orvo_metrics_prepare(gt, e, run.length, run.settings.preprocessing, &prepared, why,
                                       events ? &trace : nullptr, run.settings.threads);
  // Cleared whether preparation succeeded or not, so consumed boxes always end empty.
  if (consumed) *consumed = {};
  if (!ok) return false;
  if (!events) {
    *result = orvo_metrics_evaluate(prepared, run.settings.families, run.settings.iou, run.settings.threads);
    return true;
  }
  *result = orvo_metrics_evaluate_with_events(prepared, trace, run.settings.families, run.settings.iou,
                                              events, run.settings.threads);
  // The events pass may report more families than were asked for; the mask keeps only the
  // requested ones.
  result->families &= run.settings.families;
  return true;
}

}  // namespace

bool orvo_session_run_standard(const orvoStandardBoxes& boxes, const orvoStandardRun& run,
                               orvoMetricsResult* result, std::string* why, orvoMetricsSequence* sequence,
                               orvoMetricsEvents* events) {
  // No consumed target, so the caller's boxes are only read.
  return run_standard(boxes, nullptr, run, result, why, sequence, events);
}

bool orvo_session_run_standard(orvoStandardBoxes&& boxes, const orvoStandardRun& run,
                               orvoMetricsResult* result, std::string* why, orvoMetricsSequence* sequence,
                               orvoMetricsEvents* events) {
  // The same boxes are both the source and the target to empty, which frees their memory during
  // preparation.
  return run_standard(boxes, &boxes, run, result, why, sequence, events);
}

bool orvo_session_standard_metrics(const orvoEventsEval& context, const orvoSetFiles& gt,
                                   const orvoSetFiles& e, const orvoStandardRun& run,
                                   orvoMetricsResult* result, std::string* why,
                                   orvoMetricsSequence* sequence) {
  // The temporary boxes bind to the rvalue overload, so they are released as the sequence is
  // prepared.
  return orvo_session_run_standard(orvo_session_standard_boxes(context, gt, e), run, result, why, sequence);
}

bool orvo_session_class_metrics(const orvoEventsEval& context, const orvoSetFiles& gt, const orvoSetFiles& e,
                                const orvoStandardRun& run, std::span<const std::string> classes,
                                std::vector<orvoMetricsResult>* results, std::string* why, uint32_t* frames) {
  // Datasets without per-class preprocessing get exactly one result, computed by the standard
  // metrics.
  if (!orvo_dataset_descriptor(run.dataset).per_class_preprocessing) {
    orvoMetricsSequence sequence;
    results->assign(1, orvoMetricsResult{});
    if (!orvo_session_standard_metrics(context, gt, e, run, &results->front(), why, &sequence)) return false;
    // The frame count comes from the prepared sequence, which is why a local sequence is passed
    // in.
    if (frames) *frames = sequence.frame_count();
    return true;
  }
  orvoClassBoxes boxes;
  // The boxes are read first, then each class is computed; && stops at the first failure, and *why
  // is set by the step that failed.
  return orvo_session_class_boxes(context, gt, e, run, &boxes, why) &&
         orvo_session_run_classes(boxes, run, classes, results, why, frames);
}

bool orvo_session_class_boxes(const orvoEventsEval& context, const orvoSetFiles& gt, const orvoSetFiles& e,
                              const orvoStandardRun& run, orvoClassBoxes* boxes, std::string* why) {
  return orvo_session_class_boxes(context, gt, context.e, e, run, boxes, why);
}

bool orvo_session_class_boxes(const orvoEventsEval& context, const orvoSetFiles& gt,
                              const orvoEventSet& e_set, const orvoSetFiles& e, const orvoStandardRun& run,
                              orvoClassBoxes* boxes, std::string* why) {
  ORVO_REQUIRE(boxes);
  const orvoDatasetFormat format = orvo_dataset_format(run.dataset);
  // GT is checked before E, so the message names the first set that fails.
  for (const auto& [files, name] : {std::pair(&gt, &run.gt_name), std::pair(&e, &run.e_name)}) {
    orvoDatasetFormat loaded = format;
    // A dataset in MOT format, files without dataset boxes, or boxes of another format are all
    // rejected.
    if (orvo_dataset_descriptor(run.dataset).mot_format || !files->has_dataset_boxes(&loaded) ||
        loaded != format) {
      if (why) {
        *why =
            orvo_file_message(*name, std::string("holds no ") + orvo_dataset_title(run.dataset) +
                                         " boxes: load it as a " + orvo_dataset_title(run.dataset) + " file");
      }
      return false;
    }
  }
  uint32_t count = 0;
  const int32_t* types = orvo_events_eval_types(&context, &count);
  // An empty type list takes nothing.
  const std::vector<int32_t> taken(types, types + count);
  // With no event types, neither side gets boxes; GT still keeps the frames its files name, and E
  // is left empty.
  if (count == 0) {
    boxes->gt = orvoDatasetFile{};
    boxes->gt.frames = gt.dataset_frames();
  } else {
    boxes->gt = gt.dataset_boxes(context.gt, taken);
  }
  boxes->e = count == 0 ? orvoDatasetFile{} : e.dataset_boxes(e_set, taken);
  return true;
}

bool orvo_session_run_classes(const orvoClassBoxes& boxes, const orvoStandardRun& run,
                              std::span<const std::string> classes, std::vector<orvoMetricsResult>* results,
                              std::string* why, uint32_t* frames) {
  orvoDatasetSequence sequence;
  if (!sequence.prepare(run.dataset, {boxes.gt, run.gt_name}, {boxes.e, run.e_name}, run.length, why))
    return false;
  // Written once preparation succeeds, even if the evaluation below then fails.
  if (frames) *frames = sequence.frame_count();
  return sequence.evaluate(classes, run.settings, results, why);
}

orvoSession::orvoSession() : context_(orvo_events_eval_new()) {
  // A failed allocation becomes bad_alloc, so every constructed session owns a context.
  if (!context_) throw std::bad_alloc();
}

int orvoSession::load(orvoSide side, const std::string& path, const orvoAddOptions& options, std::string* why,
                      orvoWarnings* warnings) {
  orvoSetFiles& files = side == orvoSide::gt ? gt_files_ : e_files_;
  // replace is handed the side's set together with its files, so the set and the record of what
  // filled it change together.
  return files.replace(&set(side), path, options, why, warnings);
}

int orvoSession::load_dataset(orvoSide side, const std::string& path, orvoDatasetFormat format,
                              const orvoAddOptions& options, std::string* why, orvoWarnings* warnings) {
  orvoSetFiles& files = side == orvoSide::gt ? gt_files_ : e_files_;
  return files.replace_dataset(&set(side), path, format, options, why, warnings);
}

void orvoSession::init(float coverage, float occlusion, std::span<const int32_t> types) {
  // An empty span is passed as a null pointer with a count of 0.
  orvo_events_eval_init(context_.get(), coverage, occlusion, types.empty() ? nullptr : types.data(),
                        static_cast<uint32_t>(types.size()));
}

int orvoSession::evaluate() { return orvo_events_eval_process(context_.get()); }

bool orvoSession::standard_metrics(const orvoStandardRun& run, orvoMetricsResult* result, std::string* why,
                                   orvoMetricsSequence* sequence, orvoMetricsEvents* events) const {
  // The boxes are taken from the sets as they are now on each call, then consumed by the rvalue
  // overload.
  return orvo_session_run_standard(orvo_session_standard_boxes(*context_, gt_files_, e_files_), run, result,
                                   why, sequence, events);
}

bool orvoSession::class_metrics(const orvoStandardRun& run, std::span<const std::string> classes,
                                std::vector<orvoMetricsResult>* results, std::string* why,
                                uint32_t* frames) const {
  return orvo_session_class_metrics(*context_, gt_files_, e_files_, run, classes, results, why, frames);
}

namespace {

// What a name stands for when the run opens it: an existing regular file is
// its device and inode (links followed, any spelling), a file still to be
// made its normalised path. Names without an identity never clash: empty
// (not asked for), "-" (a standard stream), devices and pipes (shared on
// purpose, a terminal as input and output).
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;

  // exists is compared first, so identities of existing files (device and inode, empty path) and
  // of files still to be made (path only) sort apart.
  auto key() const { return std::tie(exists, device, inode, path); }
  bool operator<(const FileIdentity& other) const { return key() < other.key(); }
};

// The path as it will be opened: absolute, links of its existing part
// followed, "." and ".." resolved.
std::string normalised(const std::string& name) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(name, error);
  // weakly_canonical follows links in the part of the path that exists. Any filesystem error falls
  // back to lexical normalisation of the name as given.
  std::filesystem::path normal =
      error ? std::filesystem::path() : std::filesystem::weakly_canonical(absolute, error);
  if (error) normal = std::filesystem::path(name).lexically_normal();
  return normal.string();
}

// An existing regular file's identity; false when the path names none.
bool regular_file(const std::string& path, FileIdentity* id) {
  struct stat st {};
  // stat follows symbolic links, so a link and its target get the same device and inode.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  id->exists = true;
  id->device = st.st_dev;
  id->inode = st.st_ino;
  return true;
}

std::optional<FileIdentity> identity_of(const std::string& name) {
  if (name.empty() || orvo_is_standard_stream(name)) return std::nullopt;
  FileIdentity id;
  struct stat st {};
  // A name that exists but is not a regular file, such as a folder, device or pipe, gets no
  // identity and never clashes.
  if (stat(name.c_str(), &st) == 0) {
    if (regular_file(name, &id)) return id;
    return std::nullopt;
  }
  // Not there under this name (a folder on the way still to be made): the
  // file its normalised path names, or that path.
  id.path = normalised(name);
  // If stat failed on the name but the normalised path is a regular file, as "missing/../b" can
  // be, that file's device and inode are kept. The path is cleared so the identity compares equal
  // to other names of that file.
  if (regular_file(id.path, &id)) id.path.clear();
  return id;
}

}  // namespace

std::optional<orvoFileClash> orvo_session_file_clash(std::span<const std::string> inputs,
                                                     std::span<const std::string> outputs) {
  // Each name is looked at once, so that a benchmark's thousands of files
  // are checked in n log n rather than pair by pair.
  std::map<FileIdentity, size_t> first_input;
  for (size_t j = 0; j < inputs.size(); ++j) {
    // emplace keeps the first index when inputs repeat, so a clash names the earliest input.
    if (const auto id = identity_of(inputs[j])) first_input.emplace(*id, j);
  }
  std::vector<std::optional<FileIdentity>> output_ids;
  output_ids.reserve(outputs.size());
  std::map<FileIdentity, std::pair<size_t, size_t>> output_uses;  // first index, how many
  for (size_t i = 0; i < outputs.size(); ++i) {
    output_ids.push_back(identity_of(outputs[i]));
    if (!output_ids.back()) continue;
    // Each identity records its first output index and a use count.
    auto [it, added] = output_uses.emplace(*output_ids.back(), std::pair(i, size_t{0}));
    ++it->second.second;
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (!output_ids[i]) continue;
    // For any output, a clash with an input is reported before a clash with another output.
    if (const auto input = first_input.find(*output_ids[i]); input != first_input.end())
      return orvoFileClash{i, true, input->second};
    const auto [first, uses] = output_uses.at(*output_ids[i]);
    if (uses < 2) continue;
    // A later repeat reports the first output that named the same file.
    if (first != i) return orvoFileClash{i, false, first};
    // The first of several: the next one that names it.
    for (size_t j = i + 1; j < outputs.size(); ++j) {
      // Only operator< is defined, so equality is tested as neither side being less than the
      // other.
      if (output_ids[j] && !(*output_ids[j] < *output_ids[i]) && !(*output_ids[i] < *output_ids[j]))
        return orvoFileClash{i, false, j};
    }
  }
  return std::nullopt;
}
