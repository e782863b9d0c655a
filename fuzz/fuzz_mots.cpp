// Feeds arbitrary bytes to the mask-file reader through a real file, then
// evaluates what it read against itself as MOTS Challenge and as KITTI MOTS:
// the overlap checks, the ignore region and the mask IoU on whatever runs
// the file gives, with counts that must add up.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_dataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = fuzz_write_input(data, size);
  orvoDatasetFile file;
  std::string why;
  if (!orvo_mots_read(input, &file, nullptr, &why)) {
    fuzz_check_dataset_messages(std::vector<std::string>{why}, input);
    return 0;
  }
  if (file.masks.size() != file.boxes.size() || file.lines.size() != file.boxes.size()) std::abort();
  orvoEventSet set;
  if (orvo_event_set_load_dataset(&set, input, orvoDatasetFormat::mots, &why) != 1 ||
      set.event_count() != file.boxes.size()) {
    std::abort();
  }
  for (const orvoDataset dataset : {orvoDataset::mots, orvoDataset::kitti_mots}) {
    std::vector<std::string> classes;
    for (const char* c : orvo_dataset_classes(dataset)) classes.emplace_back(c);
    for (int32_t length : {0, 40}) {
      orvoDatasetSequence sequence;
      if (!sequence.prepare(dataset, {file, "gt"}, {file, "tracker"}, length, &why)) {
        fuzz_check_messages(std::vector<std::string>{why}, why.rfind("\"gt\"", 0) == 0 ? "gt" : "tracker");
        continue;
      }
      std::vector<orvoMetricsResult> results;
      std::vector<orvoDatasetCounts> counts;
      orvoMetricsSettings settings;
      settings.families = ORVO_METRICS_ALL;
      if (!sequence.evaluate(classes, settings, &results, &why, &counts)) continue;
      for (size_t c = 0; c < classes.size(); ++c) {
        const orvoMetricsResult& r = results[c];
        const orvoDatasetCounts& n = counts[c];
        if (r.count.gt_dets != n.gt_kept || r.count.dets != n.trk_kept || n.gt_kept != n.gt_raw ||
            n.trk_kept + n.trk_ignore != n.trk_raw || r.clear.clr_tp + r.clear.clr_fn != n.gt_kept ||
            r.identity.idtp + r.identity.idfp != n.trk_kept) {
          std::abort();
        }
        // Against itself every mask with pixels is found.
        if (r.clear.clr_tp > n.gt_kept || (r.clear.clr_fp != r.clear.clr_fn)) std::abort();
      }
    }
  }
  return 0;
}
