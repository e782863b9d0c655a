// Feeds arbitrary bytes to the MOTChallenge reader through a real file, then
// evaluates what it read against itself and a shifted copy with every
// standard metric: crowds of equal boxes meet the limit on one frame's
// overlapping pairs and the matching's equal-score choices, and an input of
// odd length is evaluated as two billion frames long, which the metrics must
// count without holding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "events/orvo_event_files.h"
#include "fuzz/fuzz_input.h"
#include "metrics/orvo_metrics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& input = fuzz_write_input(data, size);

  std::vector<orvoMotRow> rows;
  std::string why;
  if (!orvo_mot_read(input, &rows, &why)) {
    fuzz_check_messages(std::vector<std::string>{why}, input);
    return 0;
  }
  orvoEventSet set;
  set.default_type = 3;
  if (orvo_event_set_load_mot(&set, input, &why) != 1 || set.event_count() != rows.size()) std::abort();

  std::vector<orvoMotRow> shifted = rows;
  for (orvoMotRow& row : shifted) row.left += 1.5;
  const int32_t length = size % 2 ? 2000000000 : 0;
  for (orvoPreprocessing preprocessing : {orvoPreprocessing::mot17, orvoPreprocessing::none}) {
    orvoMetricsSequence sequence;
    if (!orvo_metrics_prepare({rows, "gt"}, {shifted, "tracker"}, length, preprocessing, &sequence, &why)) {
      if (why.empty() || why.find('\n') != std::string::npos) std::abort();
      continue;
    }
    if (length > 0 && sequence.frame_count() != static_cast<uint32_t>(length)) std::abort();
    if (sequence.box_frame_count() > rows.size()) std::abort();
    const orvoMetricsResult r = orvo_metrics_evaluate(sequence, ORVO_METRICS_ALL, 0.5);
    const int64_t gt = static_cast<int64_t>(sequence.gt_dets()),
                  dets = static_cast<int64_t>(sequence.tracker_dets());
    if (r.clear.clr_tp + r.clear.clr_fn != gt || r.clear.clr_tp + r.clear.clr_fp != dets) std::abort();
    if (r.identity.idtp + r.identity.idfn != gt || r.identity.idtp + r.identity.idfp != dets) std::abort();
    if (r.hota.hota_tp[0] + r.hota.hota_fn[0] != static_cast<double>(gt)) std::abort();
  }
  return 0;
}
