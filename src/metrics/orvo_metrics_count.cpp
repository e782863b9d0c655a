/*
 * Computes the Count family: a sequence's numbers of tracker boxes, GT boxes, tracker IDs and GT
 * IDs, taken straight from the sequence. Combining over sequences adds each of the four, so an
 * empty span gives all zeros. The family record has no threshold and no flags, and its field table
 * must cover every member of the result.
 */
#include "metrics/orvo_metrics_count.h"

#include <iterator>

#include "metrics/orvo_metrics_families.h"

orvoCountResult orvo_count_evaluate(const orvoMetricsSequence& sequence) {
  // The values go in as tracker boxes, GT boxes, tracker IDs and GT IDs, the same order as dets,
  // gt_dets, ids and gt_ids in the combine loop.
  return {static_cast<int64_t>(sequence.tracker_dets()), static_cast<int64_t>(sequence.gt_dets()),
          sequence.tracker_id_count, sequence.gt_id_count};
}

orvoCountResult orvo_count_combine(std::span<const orvoCountResult> sequences) {
  orvoCountResult r;
  for (const orvoCountResult& s : sequences) {
    r.dets += s.dets;
    r.gt_dets += s.gt_dets;
    r.ids += s.ids;
    r.gt_ids += s.gt_ids;
  }
  return r;
}

// The family ---------------------------------------------------------------

namespace {

template <auto Member>
auto* count_at(orvoMetricsResult& r) {
  return &(r.count.*Member);
}

using N = orvoCountResult;

constexpr orvoMetricField kCountFields[] = {
    orvo_count_field("Dets", count_at<&N::dets>, orvo_headline(0)),
    orvo_count_field("GT_Dets", count_at<&N::gt_dets>, orvo_headline(1)),
    orvo_count_field("IDs", count_at<&N::ids>, orvo_headline(2)),
    orvo_count_field("GT_IDs", count_at<&N::gt_ids>, orvo_headline(3)),
};
// A member added to orvoCountResult without a field in the table makes this assert fail.
static_assert(kOrvoMemberCount<orvoCountResult> == std::size(kCountFields),
              "every member of orvoCountResult is a field of the table");

}  // namespace

orvoMetricFamily orvo_count_family() {
  // The Count family ignores the IoU threshold and the thread count.
  return {ORVO_METRICS_COUNT, "count", "Count", "Count", orvoFamilyThreshold::none, kCountFields, {}, false,
          [](const orvoMetricsSequence& s, double, unsigned, orvoMetricsResult* r) {
            r->count = orvo_count_evaluate(s);
          },
          [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
            r->count = orvo_count_combine(orvo_family_records(s, &orvoMetricsResult::count));
          },
          {}};
}
