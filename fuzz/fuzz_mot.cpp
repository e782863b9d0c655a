// Feeds arbitrary bytes to the MOTChallenge reader through a real file, then
// evaluates what it read against itself and a shifted copy with every
// standard metric, and with the per-frame events, which must add up to the
// totals and name every box once. Crowds of equal boxes meet the limit on one
// frame's overlapping pairs and the matching's equal-score choices, and an
// input of odd length is evaluated as two billion frames long, which the
// metrics must count without holding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "events/orvo_event_files.h"
#include "fuzz/fuzz_input.h"
#include "metrics/orvo_metrics.h"
#include "metrics/orvo_metrics_events.h"
#include "metrics/orvo_metrics_events_csv.h"

namespace {

// Evaluates again while recording per-box events, and requires each gt row and each tracker row to
// appear in exactly one event. It also requires the event counts to match the CLEAR totals and the
// IDTP of the plain result, and the CSV writers to succeed. Both sides have `rows` rows because
// the tracker is a shifted copy of the gt.
void check_events(const orvoMetricsSequence& sequence, const orvoMetricsTrace& trace, size_t rows,
                  const orvoMetricsResult& plain) {
  orvoMetricsEvents events;
  const orvoMetricsResult r =
      orvo_metrics_evaluate_with_events(sequence, trace, ORVO_METRICS_ALL, 0.5, &events);
  // One counter per event kind, indexed by the enum's value.
  int64_t kinds[6] = {}, fragments = 0;
  std::vector<char> gt_seen(rows, 0), tracker_seen(rows, 0);
  for (const orvoBoxEvent& e : events.boxes) {
    ++kinds[static_cast<int>(e.kind)];
    fragments += e.fragment;
    // Every kind except false positive and removed names a gt row, and every kind except miss and
    // ignored gt names a tracker row.
    const bool gt_box = e.kind != orvoBoxEventKind::false_positive && e.kind != orvoBoxEventKind::removed;
    const bool tracker_box = e.kind != orvoBoxEventKind::miss && e.kind != orvoBoxEventKind::ignored_gt;
    // The post-increment returns the earlier count, so a second event for the same row aborts. The
    // range test comes first, so the index stays in bounds.
    if (gt_box && (e.gt_row >= rows || gt_seen[e.gt_row]++)) std::abort();
    if (tracker_box && (e.tracker_row >= rows || tracker_seen[e.tracker_row]++)) std::abort();
  }
  const int64_t switches = kinds[static_cast<int>(orvoBoxEventKind::id_switch)];
  // An identity switch is still a true positive. With 4 matches and 1 switch, clr_tp must be 5 and
  // idsw 1.
  if (kinds[static_cast<int>(orvoBoxEventKind::match)] + switches != plain.clear.clr_tp ||
      switches != plain.clear.idsw || kinds[static_cast<int>(orvoBoxEventKind::miss)] != plain.clear.clr_fn ||
      kinds[static_cast<int>(orvoBoxEventKind::false_positive)] != plain.clear.clr_fp ||
      fragments != plain.clear.frag || r.identity.idtp != plain.identity.idtp) {
    std::abort();
  }
  // No row may be left without an event on either side.
  for (size_t k = 0; k < rows; ++k) {
    if (!gt_seen[k] || !tracker_seen[k]) std::abort();
  }
  std::ostringstream out;
  // The output goes to a string stream only to exercise both writers.
  if (!orvo_metrics_write_box_events(out, events) || !orvo_metrics_write_track_summaries(out, events)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& input = fuzz_write_input(data, size);

  std::vector<orvoMotRow> rows;
  std::string why;
  // The compact form the batch reads: the same boxes, or the same message.
  std::vector<orvoMotCompactRow> compact;
  std::string compact_why;
  // The compact reader runs first. It must succeed or fail together with the full reader, with an
  // identical message.
  const bool compact_read = orvo_mot_read(input, &compact, &compact_why);
  if (!orvo_mot_read(input, &rows, &why)) {
    if (compact_read || compact_why != why) std::abort();
    fuzz_check_messages(std::vector<std::string>{why}, input);
    return 0;
  }
  if (!compact_read || compact.size() != rows.size()) std::abort();
  for (size_t k = 0; k < rows.size(); ++k) {
    const orvoMotCompactRow expected = orvo_mot_compact_of(rows[k]);
    // The four doubles starting at `left` are compared bytewise, so rows holding NaN still count
    // as equal.
    if (std::memcmp(&compact[k].left, &expected.left, 4 * sizeof(double)) != 0 ||
        compact[k].frame != expected.frame || compact[k].id != expected.id ||
        compact[k].object_class != expected.object_class || compact[k].considered != expected.considered) {
      std::abort();
    }
  }
  orvoEventSet set;
  set.default_type = 3;
  // The loader returns 1 on success and must keep one event per row read.
  if (orvo_event_set_load_mot(&set, input, &why) != 1 || set.event_count() != rows.size()) std::abort();

  std::vector<orvoMotRow> shifted = rows;
  // A shift of 1.5 keeps the tracker's boxes close to, but not equal to, the gt's.
  for (orvoMotRow& row : shifted) row.left += 1.5;
  // Odd-sized inputs ask for 2,000,000,000 frames, and the frame count is checked against that
  // length only when it is positive.
  const int32_t length = size % 2 ? 2000000000 : 0;
  for (orvoPreprocessing preprocessing : {orvoPreprocessing::mot17, orvoPreprocessing::none}) {
    orvoMetricsSequence sequence;
    // A refusal must carry a non-empty, single-line reason, and then the next preprocessing is
    // tried.
    if (!orvo_metrics_prepare({rows, "gt"}, {shifted, "tracker"}, length, preprocessing, &sequence, &why)) {
      if (why.empty() || why.find('\n') != std::string::npos) std::abort();
      continue;
    }
    if (length > 0 && sequence.frame_count() != static_cast<uint32_t>(length)) std::abort();
    if (sequence.box_frame_count() > rows.size()) std::abort();
    const orvoMetricsResult r = orvo_metrics_evaluate(sequence, ORVO_METRICS_ALL, 0.5);
    orvoMetricsSequence from_compact;
    // The compact rows must prepare to the same gt count, overlap pairs and identity pairs.
    if (!orvo_metrics_prepare({compact, "gt"}, {shifted, "tracker"}, length, preprocessing, &from_compact, &why) ||
        from_compact.gt_dets() != sequence.gt_dets() || from_compact.pairs.size() != sequence.pairs.size() ||
        from_compact.id_pairs != sequence.id_pairs) {
      std::abort();
    }
    const int64_t gt = static_cast<int64_t>(sequence.gt_dets()),
                  dets = static_cast<int64_t>(sequence.tracker_dets());
    // Each gt box is a true positive or a miss, and each tracker box a true positive or a false
    // positive. For example, 3 gt with 2 matched gives 2 + 1.
    if (r.clear.clr_tp + r.clear.clr_fn != gt || r.clear.clr_tp + r.clear.clr_fp != dets) std::abort();
    if (r.identity.idtp + r.identity.idfn != gt || r.identity.idtp + r.identity.idfp != dets) std::abort();
    if (r.hota.hota_tp[0] + r.hota.hota_fn[0] != static_cast<double>(gt)) std::abort();
    orvoMetricsTrace trace;
    // Prepared again with a trace so that events can name rows, overwriting the sequence already
    // evaluated.
    if (!orvo_metrics_prepare({rows, "gt"}, {shifted, "tracker"}, length, preprocessing, &sequence, &why,
                              &trace)) {
      std::abort();
    }
    check_events(sequence, trace, rows.size(), r);
  }
  return 0;
}
