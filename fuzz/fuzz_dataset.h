// What the dataset fuzz targets check of a file their reader took: the event
// set holds every box, and the file evaluated against a shifted copy of
// itself gives, for every class, counts that add up.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "datasets/orvo_dataset.h"
#include "events/orvo_event_dataset.h"
#include "fuzz/fuzz_input.h"

// The readers' messages name the file and quote what they read with its
// control characters (a carriage return, a NUL) escaped.
inline void fuzz_check_dataset_messages(const std::vector<std::string>& messages, const std::string& path) {
  fuzz_check_messages(messages, path);
  for (const std::string& message : messages) {
    // Each message starts with the path and two more characters; only the quoted text after them
    // must be free of control characters below 0x20.
    for (const char c : message.substr(path.size() + 2)) {
      if (static_cast<unsigned char>(c) < 0x20) std::abort();
    }
  }
}

inline void fuzz_dataset_file(orvoDataset dataset, const std::string& input) {
  const orvoDatasetFormat format = orvo_dataset_format(dataset);
  orvoDatasetFile file;
  orvoWarnings warnings;
  std::string why;
  // A file that cannot be read is only checked for its message; nothing is evaluated.
  if (!orvo_dataset_read(format, input, &file, &warnings, &why)) {
    fuzz_check_dataset_messages(std::vector<std::string>{why}, input);
    return;
  }
  fuzz_check_dataset_messages(warnings, input);
  orvoEventSet set;
  // The event set loaded from the same file must hold exactly one event per box that was read.
  if (orvo_event_set_load_dataset(&set, input, format, &why) != 1 || set.event_count() != file.boxes.size()) {
    std::abort();
  }
  const size_t types = orvo_dataset_types(format).size();
  for (const orvoDatasetBox& box : file.boxes) {
    // Every box's type must index one of the format's types.
    if (box.type < 0 || static_cast<size_t>(box.type) >= types) std::abort();
  }
  // The copy moves both x edges by 1.5, so each box keeps its width and overlaps its original only
  // partly.
  orvoDatasetFile shifted = file;
  for (orvoDatasetBox& box : shifted.boxes) {
    box.x1 += 1.5;
    box.x2 += 1.5;
  }
  std::vector<std::string> classes;
  for (const char* c : orvo_dataset_classes(dataset)) classes.emplace_back(c);
  // Sequence lengths 0 and 40 are both tried; a sequence that does not prepare or evaluate is
  // skipped.
  for (int32_t length : {0, 40}) {
    orvoDatasetSequence sequence;
    if (!sequence.prepare(dataset, {file, "gt"}, {shifted, "tracker"}, length, &why)) continue;
    std::vector<orvoMetricsResult> results;
    std::vector<orvoDatasetCounts> counts;
    orvoMetricsSettings settings;
    settings.families = ORVO_METRICS_ALL;
    if (!sequence.evaluate(classes, settings, &results, &why, &counts)) continue;
    for (size_t c = 0; c < classes.size(); ++c) {
      const orvoMetricsResult& r = results[c];
      const orvoDatasetCounts& n = counts[c];
      if (r.count.gt_dets != n.gt_kept || r.count.dets != n.trk_kept) std::abort();
      // Every ground-truth box is either kept or dropped as truncated or occluded; every tracker
      // box is kept or dropped for one of the five reasons, so the parts add up to the raw count.
      if (n.gt_kept + n.gt_trunc_occ != n.gt_raw) std::abort();
      if (n.trk_kept + n.trk_matched_distractor + n.trk_matched_trunc_occ + n.trk_small + n.trk_ignore !=
          n.trk_raw)
        std::abort();
      if (r.clear.clr_tp + r.clear.clr_fn != n.gt_kept || r.identity.idtp + r.identity.idfp != n.trk_kept)
        std::abort();
    }
    for (const orvoCombinedClass& cc : orvo_dataset_combined_classes(dataset, classes)) {
      std::vector<orvoMetricsResult> members;
      for (size_t m : cc.members) members.push_back(results[m]);
      const orvoMetricsResult combined = orvo_metrics_combine_classes(members, cc.how);
      int64_t gt = 0;
      for (const orvoMetricsResult& m : members) gt += m.count.gt_dets;
      // Combining the classes must keep their ground-truth detections: the combined count equals
      // the sum of the members' counts.
      if (combined.count.gt_dets != gt) std::abort();
    }
  }
}
