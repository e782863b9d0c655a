// Feeds arbitrary bytes to the py-motmetrics event log: as a MOTChallenge
// file compared with a shifted copy of itself (one accumulator at IoU 0.5,
// and one per threshold of the HOTA helper), and as raw frames whose ids and
// distances come from the bytes (NaN, infinities, negative and huge values,
// repeated ids). The metrics must add up: every object and hypothesis box is
// matched, missed or a false positive once, identity counts within them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "events/orvo_event_mot.h"
#include "fuzz/fuzz_input.h"
#include "metrics/orvo_motmetrics_accumulator.h"
#include "metrics/orvo_motmetrics_metrics.h"

namespace {

void check(const orvoMotAccumulator& acc, int64_t objects, int64_t hypotheses) {
  const orvoMotEvents& e = acc.events();
  const orvoMotMetrics m = orvo_mot_metrics({e.frame, e.type, e.oid, e.hid, e.d});
  if (m.num_detections + m.num_misses != objects || m.num_detections + m.num_false_positives != hypotheses ||
      m.num_objects != objects || m.num_predictions != hypotheses) {
    std::abort();
  }
  if (m.idtp < 0 || m.idtp > static_cast<double>(std::min(objects, hypotheses)) ||
      m.idtp + m.idfn != static_cast<double>(objects)) {
    std::abort();
  }
  if (m.num_ascend > m.num_switches || m.num_migrate > m.num_transfer) std::abort();
  if (!(m.assa_alpha >= 0.0 && m.assa_alpha <= 1.0 + 1e-9) || !(m.deta_alpha >= 0.0 && m.deta_alpha <= 1.0))
    std::abort();
}

double value_at(const uint8_t* data, size_t size, size_t& at) {
  double v = 0.0;
  if (at + sizeof v <= size) std::memcpy(&v, data + at, sizeof v);
  at += sizeof v;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& input = fuzz_write_input(data, size);
  std::vector<orvoMotRow> rows;
  std::string why;
  if (orvo_mot_read(input, &rows, &why)) {
    std::vector<orvoMotBox> gt, dt;
    for (const orvoMotRow& r : rows) {
      gt.push_back({r.frame, static_cast<double>(r.id), {r.left - 1.0, r.top - 1.0, r.width, r.height}});
      // Ids that change from frame to frame: switches and transfers.
      dt.push_back({r.frame,
                    static_cast<double>(r.id) * 2.0 + static_cast<double>(r.frame % 3 == 0),
                    {r.left + 0.5, r.top - 1.0, r.width, r.height}});
    }
    const int64_t n = static_cast<int64_t>(rows.size());
    int64_t frame = 0;
    double id = 0.0;
    // An id twice in a frame is refused before any comparison.
    if (!orvo_mot_repeated_in_frames(gt, &frame, &id) && !orvo_mot_repeated_in_frames(dt, &frame, &id)) {
      orvoMotAccumulator acc;
      orvo_mot_compare_iou(gt, dt, 0.5, &acc);
      check(acc, n, n);
      const std::vector<double> alphas = {0.05, 0.5, 0.95};
      std::vector<orvoMotAccumulator> accs(alphas.size());
      orvo_mot_compare_iou_alphas(gt, dt, alphas, accs);
      for (const orvoMotAccumulator& a : accs) check(a, n, n);
    }
  }

  // The bytes as frames: counts, ids and distances.
  orvoMotAccumulator acc(size % 3 == 0 ? 2.0 : std::numeric_limits<double>::infinity());
  int64_t objects = 0, hypotheses = 0;
  size_t at = 0;
  for (int64_t frame = 0; at < size && frame < 64; ++frame) {
    const size_t n = data[at++] % 6;
    const size_t m = at < size ? data[at++] % 6 : 0;
    std::vector<double> oids(n), hids(m), dists(n * m);
    for (double& id : oids) id = at < size ? static_cast<double>(data[at++] % 9) : 1.0;
    for (double& id : hids) id = at < size ? static_cast<double>(data[at++] % 9) : 1.0;
    for (double& d : dists) {
      const uint8_t kind = at < size ? data[at++] : 0;
      d = kind % 5 == 0   ? std::nan("")
          : kind % 5 == 1 ? value_at(data, size, at)
                          : static_cast<double>(kind % 4);
    }
    if (!std::isnan(orvo_mot_repeated_id(oids)) || !std::isnan(orvo_mot_repeated_id(hids))) continue;
    acc.update(frame, oids, hids, dists.data());
    objects += static_cast<int64_t>(n);
    hypotheses += static_cast<int64_t>(m);
  }
  check(acc, objects, hypotheses);
  return 0;
}
