/*
 * Pairs each GT ID with at most one tracker ID over a whole sequence and scores that pairing. Each
 * GT/tracker ID pair is weighted by the number of its box pairs whose IoU reaches the threshold,
 * and a maximum-weight one-to-one matching over those weights gives IDTP. IDFN and IDFP are the GT
 * and tracker boxes left over. Sequences are combined by summing the counts and deriving the
 * ratios again. The field and flag tables describe every result member to the metrics family, and
 * a static_assert keeps them complete.
 */
#include "metrics/orvo_metrics_identity.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "metrics/orvo_assignment.h"
#include "metrics/orvo_metrics_families.h"

namespace {

// The max(1.0, ...) turns an all-zero denominator into ratios of 0. Example: tp 6, fn 2, fp 4
// gives IDR 0.75, IDP 0.6 and IDF1 6 / (6 + 2 + 1) = 0.667.
void derive(orvoIdentityResult& r) {
  const double tp = static_cast<double>(r.idtp), fn = static_cast<double>(r.idfn);
  const double fp = static_cast<double>(r.idfp);
  r.idr = tp / std::max(1.0, tp + fn);
  r.idp = tp / std::max(1.0, tp + fp);
  r.idf1 = tp / std::max(1.0, tp + 0.5 * fp + 0.5 * fn);
}

}  // namespace

orvoIdentityResult orvo_identity_evaluate(const orvoMetricsSequence& sequence, double threshold,
                                          std::vector<orvoIdentityPair>* pairing) {
  orvoIdentityResult r;
  // Cleared before the early returns, so a sequence with an empty side yields an empty pairing.
  if (pairing) pairing->clear();
  // With no tracker boxes every GT box is an IDFN. The ratios are left at 0 without calling
  // derive, and the flag marks the case.
  if (sequence.tracker_dets() == 0) {
    r.idfn = static_cast<int64_t>(sequence.gt_dets());
    r.shortcut = true;
    return r;
  }
  if (sequence.gt_dets() == 0) {
    r.idfp = static_cast<int64_t>(sequence.tracker_dets());
    r.shortcut = true;
    return r;
  }
  // Frames in which each ID pair overlaps enough; only pairs that ever overlap
  // can count, so the pairing is solved on those alone.
  std::vector<double> frames_together(sequence.id_pairs.size(), 0.0);
  // Each box pair that reaches the threshold adds one frame to its ID pair's weight.
  for (const orvoMetricsPair& p : sequence.pairs) {
    if (p.similarity >= threshold) frames_together[p.ids] += 1.0;
  }
  std::vector<orvoWeightedEdge> edges;
  for (uint32_t k = 0; k < frames_together.size(); ++k) {
    // Only pairs with some weight become edges, so edge index k no longer equals the ID pair
    // index.
    if (frames_together[k] > 0.0) {
      edges.push_back({sequence.id_pairs[k].first, sequence.id_pairs[k].second, frames_together[k]});
    }
  }
  double idtp = 0.0;
  // The returned indices point into edges, and idtp is filled through the out parameter.
  const std::vector<uint32_t> chosen =
      orvo_max_weight_matching(sequence.gt_id_count, sequence.tracker_id_count, edges, &idtp);
  if (pairing) {
    for (uint32_t k : chosen) {
      // The weights are whole frame counts, so the cast to int64_t keeps them exactly.
      pairing->push_back({edges[k].row, edges[k].col, static_cast<int64_t>(edges[k].weight)});
    }
    std::sort(pairing->begin(), pairing->end(),
              [](const orvoIdentityPair& a, const orvoIdentityPair& b) { return a.gt < b.gt; });
  }
  r.idtp = static_cast<int64_t>(idtp);
  // Example: 10 GT boxes, 8 tracker boxes and IDTP 6 give IDFN 4 and IDFP 2.
  r.idfn = static_cast<int64_t>(sequence.gt_dets()) - r.idtp;
  r.idfp = static_cast<int64_t>(sequence.tracker_dets()) - r.idtp;
  derive(r);
  return r;
}

// The ratios are recomputed from the summed counts rather than averaged, and shortcut stays false.
orvoIdentityResult orvo_identity_combine(std::span<const orvoIdentityResult> sequences) {
  orvoIdentityResult r;
  for (const orvoIdentityResult& s : sequences) {
    r.idtp += s.idtp;
    r.idfn += s.idfn;
    r.idfp += s.idfp;
  }
  derive(r);
  return r;
}

// The family ---------------------------------------------------------------

namespace {

template <auto Member>
auto* identity_at(orvoMetricsResult& r) {
  return &(r.identity.*Member);
}

using I = orvoIdentityResult;
using Range = orvoFieldRange;

// The reference's early return for an empty side leaves the ratios at integer 0.
bool zero_shortcut(const orvoMetricsResult& r, bool combined) { return r.identity.shortcut && !combined; }

constexpr orvoMetricField kIdentityFields[] = {
    orvo_real_field("IDF1", identity_at<&I::idf1>, Range::fraction, orvo_headline(0, 4), zero_shortcut),
    orvo_real_field("IDR", identity_at<&I::idr>, Range::fraction, orvo_headline(1), zero_shortcut),
    orvo_real_field("IDP", identity_at<&I::idp>, Range::fraction, orvo_headline(2), zero_shortcut),
    orvo_count_field("IDTP", identity_at<&I::idtp>, orvo_in_summary(3)),
    orvo_count_field("IDFN", identity_at<&I::idfn>, orvo_in_summary(4)),
    orvo_count_field("IDFP", identity_at<&I::idfp>, orvo_in_summary(5)),
};
constexpr orvoRecordFlag kIdentityFlags[] = {
    {"shortcut", identity_at<&I::shortcut>, orvoFlagAverage::all, false},
};
// Adding a member to orvoIdentityResult without a table entry stops the build here.
static_assert(kOrvoMemberCount<orvoIdentityResult> == std::size(kIdentityFields) + std::size(kIdentityFlags),
              "every member of orvoIdentityResult is a field or a flag of the table");

}  // namespace

orvoMetricFamily orvo_identity_family() {
  return {ORVO_METRICS_IDENTITY, "identity", "Identity", "Identity", orvoFamilyThreshold::iou, kIdentityFields,
          kIdentityFlags, false,
          [](const orvoMetricsSequence& s, double iou, unsigned, orvoMetricsResult* r) {
            r->identity = orvo_identity_evaluate(s, iou);
          },
          [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
            r->identity = orvo_identity_combine(orvo_family_records(s, &orvoMetricsResult::identity));
          },
          {}};
}
