/*
 * Computes CLEAR MOT for one sequence, combines it over sequences and declares the family's field
 * table. Evaluation walks the frames in order and turns each frame's pairs that reach the IoU
 * threshold into edges. orvoFrameMatcher picks the best-scoring matching, and the code then counts
 * matches, ID switches and resumptions per GT ID. After the last frame each GT ID is classed as
 * mostly tracked, partially tracked or mostly lost, and derive turns the counts into ratios.
 * Combination sums the counts and calls derive again, so a combination's ratios come from the
 * sums, never from averaged ratios.
 */
#include "metrics/orvo_metrics_clear.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>
#include <vector>

#include "metrics/orvo_assignment.h"
#include "metrics/orvo_metrics_families.h"

namespace {

// Loosens both tests: a pair is kept when its IoU is at least threshold - kEps, and a match counts
// only if its score exceeds kEps.
constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr int64_t kNone = -1;

// Every denominator is at least 1, so an empty count gives a plain quotient instead of a division
// by zero. For example, tp = fn = 0 with fp = 3 gives MODA (0 - 3) / 1 = -3.
double at_least_one(double value) { return std::max(1.0, value); }

void derive(orvoClearResult& r) {
  const double gt_ids = static_cast<double>(r.mt + r.ml + r.pt);
  const double tp = static_cast<double>(r.clr_tp), fn = static_cast<double>(r.clr_fn);
  const double fp = static_cast<double>(r.clr_fp), idsw = static_cast<double>(r.idsw);
  r.mtr = static_cast<double>(r.mt) / at_least_one(gt_ids);
  r.mlr = static_cast<double>(r.ml) / at_least_one(gt_ids);
  r.ptr = static_cast<double>(r.pt) / at_least_one(gt_ids);
  r.clr_re = tp / at_least_one(tp + fn);
  r.clr_pr = tp / at_least_one(tp + fp);
  r.moda = (tp - fp) / at_least_one(tp + fn);
  r.mota = (tp - fp - idsw) / at_least_one(tp + fn);
  r.motp = r.motp_sum / at_least_one(tp);
  r.smota = (r.motp_sum - fp - idsw) / at_least_one(tp + fn);
  r.clr_f1 = tp / at_least_one(tp + 0.5 * fn + 0.5 * fp);
  r.fp_per_frame = fp / at_least_one(static_cast<double>(r.clr_frames));
  // log10 is taken only for a positive count, because log10(0) is -infinity; zero switches
  // subtract 0. For example, 100 switches subtract 2.
  const double log_idsw = r.idsw > 0 ? std::log10(idsw) : idsw;
  r.motal = (tp - fp - log_idsw) / at_least_one(tp + fn);
}

// The observer's share is compiled out of the plain evaluation.
template <bool kObserved>
orvoClearResult evaluate(const orvoMetricsSequence& sequence, double threshold, orvoClearObserver* observer) {
  orvoClearResult r;
  // No tracker boxes: every GT box is a miss and every GT ID is mostly lost. derive is skipped, so
  // the ratios stay 0 and MLR is set by hand.
  if (sequence.tracker_dets() == 0) {
    r.clr_fn = static_cast<int64_t>(sequence.gt_dets());
    r.ml = sequence.gt_id_count;
    r.mlr = 1.0;
    r.shortcut = true;
    return r;
  }
  // No GT boxes: every tracker box is a false positive. ml stays 0, but MLR is still set to 1 as
  // for the other shortcut.
  if (sequence.gt_dets() == 0) {
    r.clr_fp = static_cast<int64_t>(sequence.tracker_dets());
    r.mlr = 1.0;
    r.shortcut = true;
    return r;
  }

  const uint32_t gt_id_count = sequence.gt_id_count;
  std::vector<int64_t> present(gt_id_count, 0), matched(gt_id_count, 0), resumed(gt_id_count, 0);
  // An ID switch compares with the last match of the GT ID, however long ago;
  // matching prefers only the previous frame's match.
  std::vector<int64_t> last_match(gt_id_count, kNone), previous_frame(gt_id_count, kNone);
  // Lists the GT IDs whose previous_frame entry is set, so only those entries need resetting, not
  // the whole array.
  std::vector<uint32_t> set_in_previous;
  std::vector<orvoFrameMatcher::Edge> edges;
  std::vector<orvoClearMatch> observed;
  orvoFrameMatcher matcher;

  for (uint32_t t = 0; t < sequence.box_frame_count(); ++t) {
    const orvoMetricsFrame frame = sequence.frame(t);
    // A frame without GT or without tracker boxes leaves the previous frame's
    // matches as they are.
    if (frame.gt_ids.empty()) {
      r.clr_fp += static_cast<int64_t>(frame.tracker_ids.size());
      continue;
    }
    if (frame.tracker_ids.empty()) {
      r.clr_fn += static_cast<int64_t>(frame.gt_ids.size());
      // Unmatched GT boxes still count as frames in which their IDs are present, which lowers
      // their tracked share.
      for (uint32_t g : frame.gt_ids) ++present[g];
      continue;
    }
    edges.clear();
    for (uint32_t k = 0; k < frame.pairs.size(); ++k) {
      const orvoMetricsPair& p = frame.pairs[k];
      if (p.similarity < threshold - kEps) continue;
      const bool continues = previous_frame[frame.gt_ids[p.gt]] == frame.tracker_ids[p.tracker];
      // A pair that continues the previous frame's match gets 1000 added, so the matcher, which
      // maximises the total, keeps it first. For example, a continuing pair at IoU 0.6 scores
      // 1000.6, against 0.9 for a new pair. The tag k leads back to the pair.
      edges.push_back({static_cast<int32_t>(p.gt), static_cast<int32_t>(p.tracker),
                       (continues ? 1000.0 : 0.0) + p.similarity, k});
    }
    const auto& matches = matcher.match(static_cast<int32_t>(frame.gt_ids.size()),
                                        static_cast<int32_t>(frame.tracker_ids.size()), edges);

    int64_t match_count = 0;
    double similarity_sum = 0.0;
    if constexpr (kObserved) observed.clear();
    for (const orvoFrameMatcher::Edge& m : matches) {
      // Only matches scoring above kEps count; a pair the matcher returns with a near-zero score
      // is not a match.
      if (!(m.score > kEps)) continue;
      const uint32_t g = frame.gt_ids[m.row];
      const int64_t tracker_id = frame.tracker_ids[m.col];
      // A switch needs an earlier match of this GT ID to a different tracker ID, so an ID's first
      // match never switches.
      const bool switched = last_match[g] != kNone && last_match[g] != tracker_id;
      if (switched) ++r.idsw;
      if constexpr (kObserved) {
        observed.push_back({static_cast<uint32_t>(m.row), static_cast<uint32_t>(m.col), m.tag,
                            switched ? static_cast<uint32_t>(last_match[g]) : kOrvoNoSwitch,
                            previous_frame[g] == kNone && last_match[g] != kNone});
      }
      last_match[g] = tracker_id;
      // Not matched in the previous frame: the GT ID's tracking resumes here.
      if (previous_frame[g] == kNone) ++resumed[g];
      ++matched[g];
      ++match_count;
      // MOTP sums the pair's own IoU, found through the tag, not the score with the 1000 bonus.
      similarity_sum += frame.pairs[m.tag].similarity;
    }
    // The previous frame's links are cleared only now, after every match of this frame was tested
    // against them, and are then replaced by this frame's matches.
    for (uint32_t g : set_in_previous) previous_frame[g] = kNone;
    set_in_previous.clear();
    for (const orvoFrameMatcher::Edge& m : matches) {
      if (!(m.score > kEps)) continue;
      previous_frame[frame.gt_ids[m.row]] = frame.tracker_ids[m.col];
      set_in_previous.push_back(frame.gt_ids[m.row]);
    }
    for (uint32_t g : frame.gt_ids) ++present[g];
    r.clr_tp += match_count;
    // Every GT box without a match is a miss; the tracker boxes without a match are false
    // positives on the next line.
    r.clr_fn += static_cast<int64_t>(frame.gt_ids.size()) - match_count;
    r.clr_fp += static_cast<int64_t>(frame.tracker_ids.size()) - match_count;
    if (match_count > 0) r.motp_sum += similarity_sum;
    if constexpr (kObserved) observer->frame(t, observed);
  }

  for (uint32_t g = 0; g < gt_id_count; ++g) {
    // GT IDs never present are not classed, yet the ml formula below still counts them as mostly
    // lost.
    if (present[g] == 0) continue;
    switch (orvo_clear_track_class(matched[g], present[g])) {
      case orvoTrackClass::mostly_tracked:
        ++r.mt;
        break;
      case orvoTrackClass::partially_tracked:
        ++r.pt;
        break;
      case orvoTrackClass::mostly_lost:
        break;
    }
    // Every resumption after the first is a fragmentation. For example, an ID matched in frames 1
    // to 3, lost in 4 and matched again in 5 to 6 has resumed 2 and frag 1.
    if (resumed[g] > 0) r.frag += resumed[g] - 1;
  }
  r.ml = gt_id_count - r.mt - r.pt;
  // CLR_Frames takes sequence.frame_count(), while the loop ran over box_frame_count().
  r.clr_frames = sequence.frame_count();
  derive(r);
  return r;
}

}  // namespace

// frames must be positive; evaluate passes only IDs with present > 0.
orvoTrackClass orvo_clear_track_class(int64_t matched, int64_t frames) {
  const double ratio = static_cast<double>(matched) / static_cast<double>(frames);
  // Above 0.8 is mostly tracked, 0.2 to 0.8 inclusive is partially tracked. For example, 4 of 5
  // frames is exactly 0.8 and so only partially tracked.
  if (ratio > 0.8) return orvoTrackClass::mostly_tracked;
  return ratio >= 0.2 ? orvoTrackClass::partially_tracked : orvoTrackClass::mostly_lost;
}

orvoClearResult orvo_clear_evaluate(const orvoMetricsSequence& sequence, double threshold,
                                    orvoClearObserver* observer) {
  return observer ? evaluate<true>(sequence, threshold, observer)
                  : evaluate<false>(sequence, threshold, nullptr);
}

orvoClearResult orvo_clear_combine(std::span<const orvoClearResult> sequences) {
  orvoClearResult r;
  // Starts true, so an empty span gives a shortcut, and any sequence that was really evaluated
  // clears it.
  r.shortcut = true;
  for (const orvoClearResult& s : sequences) {
    r.motp_sum += s.motp_sum;
    r.clr_tp += s.clr_tp;
    r.clr_fn += s.clr_fn;
    r.clr_fp += s.clr_fp;
    r.idsw += s.idsw;
    r.mt += s.mt;
    r.pt += s.pt;
    r.ml += s.ml;
    r.frag += s.frag;
    r.clr_frames += s.clr_frames;
    r.shortcut = r.shortcut && s.shortcut;
  }
  derive(r);
  return r;
}

// The family ---------------------------------------------------------------

namespace {

template <auto Member>
auto* clear_at(orvoMetricsResult& r) {
  return &(r.clear.*Member);
}

using C = orvoClearResult;
using Range = orvoFieldRange;

// The reference's early return for an empty side leaves the ratios at integer 0.
bool zero_shortcut(const orvoMetricsResult& r, bool combined) { return r.clear.shortcut && !combined; }
// Sums of IoUs and the fragmentation count are reals once any frame was matched.
bool nothing_matched(const orvoMetricsResult& r, bool) { return r.clear.clr_tp == 0 && !r.clear.averaged; }
bool shortcut(const orvoMetricsResult& r, bool) { return r.clear.shortcut; }

// The table lists every member of orvoClearResult except the two flags below, and the
// static_assert after the flags checks that together they cover all its members. zero_shortcut
// applies to the ratios that stay 0 in a shortcut, while MLR, which is 1 there, has no such rule.
constexpr orvoMetricField kClearFields[] = {
    orvo_real_field("MOTA", clear_at<&C::mota>, Range::at_most_one, orvo_headline(0, 3), zero_shortcut),
    orvo_real_field("MOTP", clear_at<&C::motp>, Range::fraction, orvo_headline(1), zero_shortcut),
    orvo_real_field("MODA", clear_at<&C::moda>, Range::at_most_one, orvo_in_summary(2), zero_shortcut),
    orvo_real_field("CLR_Re", clear_at<&C::clr_re>, Range::fraction, orvo_in_summary(3), zero_shortcut),
    orvo_real_field("CLR_Pr", clear_at<&C::clr_pr>, Range::fraction, orvo_in_summary(4), zero_shortcut),
    orvo_real_field("MTR", clear_at<&C::mtr>, Range::fraction, orvo_in_summary(5), zero_shortcut),
    orvo_real_field("PTR", clear_at<&C::ptr>, Range::fraction, orvo_in_summary(6), zero_shortcut),
    orvo_real_field("MLR", clear_at<&C::mlr>, Range::fraction, orvo_in_summary(7)),  // 1 in a shortcut
    orvo_real_field("sMOTA", clear_at<&C::smota>, Range::at_most_one, orvo_in_summary(16), zero_shortcut),
    orvo_real_field("CLR_F1", clear_at<&C::clr_f1>, Range::fraction, {}, zero_shortcut),
    orvo_real_field("FP_per_frame", clear_at<&C::fp_per_frame>, Range::non_negative, {}, zero_shortcut),
    orvo_real_field("MOTAL", clear_at<&C::motal>, Range::at_most_one, {}, zero_shortcut),
    orvo_real_field("MOTP_sum", clear_at<&C::motp_sum>, Range::non_negative, {}, nothing_matched),
    orvo_count_field("CLR_TP", clear_at<&C::clr_tp>, orvo_in_summary(8)),
    orvo_count_field("CLR_FN", clear_at<&C::clr_fn>, orvo_in_summary(9)),
    orvo_count_field("CLR_FP", clear_at<&C::clr_fp>, orvo_in_summary(10)),
    orvo_count_field("IDSW", clear_at<&C::idsw>, orvo_headline(11, 5)),
    orvo_count_field("MT", clear_at<&C::mt>, orvo_headline(12)),
    orvo_count_field("PT", clear_at<&C::pt>, orvo_in_summary(13)),
    orvo_count_field("ML", clear_at<&C::ml>, orvo_headline(14)),
    orvo_count_field("Frag", clear_at<&C::frag>, orvo_headline(15), shortcut),
    orvo_count_field("CLR_Frames", clear_at<&C::clr_frames>),
};
constexpr orvoRecordFlag kClearFlags[] = {
    {"shortcut", clear_at<&C::shortcut>, orvoFlagAverage::all, false},
    {"averaged", clear_at<&C::averaged>, orvoFlagAverage::set, true},
};
static_assert(kOrvoMemberCount<orvoClearResult> == std::size(kClearFields) + std::size(kClearFlags),
              "every member of orvoClearResult is a field or a flag of the table");

}  // namespace

orvoMetricFamily orvo_clear_family() {
  return {ORVO_METRICS_CLEAR, "clear", "CLEAR MOT", "CLEAR", orvoFamilyThreshold::iou, kClearFields, kClearFlags,
          false,
          [](const orvoMetricsSequence& s, double iou, unsigned, orvoMetricsResult* r) {
            // The family's evaluate ignores the thread count and passes no observer.
            r->clear = orvo_clear_evaluate(s, iou);
          },
          [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
            r->clear = orvo_clear_combine(orvo_family_records(s, &orvoMetricsResult::clear));
          },
          {}};
}
