// The readers of a benchmark's folders: a sequence's seqinfo.ini and the
// benchmark's seqmap, from arbitrary bytes through real files, and the
// sequence length that seqinfo.ini gives evaluated with boxes at both of its
// ends, as batch evaluates a sequence.
//
// Input: the seqinfo.ini, then, after a line "--SEQMAP--", the seqmap
// (without it, both read the same bytes).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "datasets/orvo_benchmark_layout.h"
#include "events/orvo_event_mot.h"
#include "fuzz/fuzz_input.h"
#include "metrics/orvo_metrics.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t split = bytes.find("\n--SEQMAP--\n");
  const std::string_view info = split == std::string_view::npos ? bytes : bytes.substr(0, split + 1);
  const std::string_view map = split == std::string_view::npos ? bytes : bytes.substr(split + 12);
  const std::string info_path =
      fuzz_write_file("seqinfo.ini", reinterpret_cast<const uint8_t*>(info.data()), info.size());
  const std::string map_path =
      fuzz_write_file("seqmap.txt", reinterpret_cast<const uint8_t*>(map.data()), map.size());

  std::string why;
  int32_t length = 0;
  std::vector<std::string> warnings;
  const bool read = orvo_mot_read_seqinfo(info_path, &length, &why, &warnings);
  fuzz_check_messages(warnings, info_path);
  if (read) {
    check(length >= 1);
    const std::vector<orvoMotRow> gt{{1, 1, 0, 0, 10, 10, 1, 1, 1}, {length, 2, 0, 0, 10, 10, 1, 1, 1}};
    const std::vector<orvoMotRow> tracker{{length, 7, 1, 0, 10, 10, 1, -1, -1}};
    orvoMetricsSequence sequence;
    check(orvo_metrics_prepare({gt, "gt"}, {tracker, "tracker"}, length, orvoPreprocessing::mot17, &sequence,
                               &why));
    check(sequence.frame_count() == static_cast<uint32_t>(length) && sequence.box_frame_count() <= 2);
    const orvoMetricsResult r = orvo_metrics_evaluate(sequence, ORVO_METRICS_ALL, 0.5);
    check(r.clear.clr_frames == length && r.clear.clr_tp == 1 && r.count.gt_dets == 2);
  } else {
    fuzz_check_messages(std::vector<std::string>{why}, info_path);
  }

  // Both lists: every sequence once, a plain name and a positive length or none.
  for (const orvoDataset dataset : {orvoDataset::mot, orvoDataset::kitti}) {
    std::vector<orvoBenchmarkSequence> sequences;
    warnings.clear();
    if (orvo_benchmark_read_seqmap(dataset, map_path, &sequences, &warnings, &why)) {
      fuzz_check_messages(warnings, map_path);
      for (size_t k = 0; k < sequences.size(); ++k) {
        const std::string& name = sequences[k].name;
        check(!name.empty() && name.find('\n') == std::string::npos && name.find(',') == std::string::npos);
        check(sequences[k].length >= 0);
        for (size_t before = 0; before < k; ++before) check(sequences[before].name != name);
      }
    } else {
      fuzz_check_messages(std::vector<std::string>{why}, map_path);
    }
  }
  return 0;
}
