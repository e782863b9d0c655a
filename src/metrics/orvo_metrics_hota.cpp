#include "metrics/orvo_metrics_hota.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "base/orvo_parallel.h"
#include "metrics/orvo_assignment.h"
#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_pairwise_sum.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
// Frames handed to a thread at a time.
constexpr size_t kFramesPerRun = 256;

void derive(orvoHotaResult& r) {
  for (int a = 0; a < kHotaAlphas; ++a) {
    const double tp = r.hota_tp[a], fn = r.hota_fn[a], fp = r.hota_fp[a];
    r.detre[a] = tp / std::max(1.0, tp + fn);
    r.detpr[a] = tp / std::max(1.0, tp + fp);
    r.deta[a] = tp / std::max(1.0, tp + fn + fp);
    r.hota[a] = std::sqrt(r.deta[a] * r.assa[a]);
    r.owta[a] = std::sqrt(r.detre[a] * r.assa[a]);
  }
  r.hota0 = r.hota[0];
  r.loca0 = r.loca[0];
  r.hotaloca0 = r.hota0 * r.loca0;
}

orvoHotaResult empty_side(double fn, double fp) {
  orvoHotaResult r;
  r.hota_fn.fill(fn);
  r.hota_fp.fill(fp);
  r.loca.fill(1.0);
  r.loca0 = 1.0;
  r.shortcut = true;
  return r;
}

double alpha_of(int a) { return 0.05 + static_cast<double>(a) * 0.05; }

// The lowest IoU that passes each threshold, found once: millions of
// matches are held against them.
const std::array<double, kHotaAlphas>& lowest_passing() {
  static const std::array<double, kHotaAlphas> limits = [] {
    std::array<double, kHotaAlphas> l{};
    for (int a = 0; a < kHotaAlphas; ++a) l[a] = alpha_of(a) - kEps;
    return l;
  }();
  return limits;
}

// How many thresholds, from the lowest, a match of this IoU passes.
int thresholds_passed(double similarity, const std::array<double, kHotaAlphas>& limits) {
  int passed = 0;
  while (passed < kHotaAlphas && similarity >= limits[passed]) ++passed;
  return passed;
}

}  // namespace

double orvo_hota_alpha(int a) { return alpha_of(a); }

double orvo_hota_mean(const orvoHotaCurve& curve) {
  std::vector<orvoSparseTerm> terms;
  for (int a = 0; a < kHotaAlphas; ++a) terms.push_back({static_cast<uint64_t>(a), curve[a]});
  return orvo_pairwise_sum(terms.data(), terms.data() + terms.size(), 0, kHotaAlphas) / kHotaAlphas;
}

orvoHotaResult orvo_hota_evaluate(const orvoMetricsSequence& sequence, unsigned threads) {
  if (sequence.tracker_dets() == 0) return empty_side(static_cast<double>(sequence.gt_dets()), 0.0);
  if (sequence.gt_dets() == 0) return empty_side(0.0, static_cast<double>(sequence.tracker_dets()));
  orvoHotaResult r;
  const uint32_t steps = sequence.box_frame_count();
  const unsigned workers = orvo_parallel_workers(steps, kFramesPerRun, threads);

  // Global alignment of each ID pair: the sum over frames of each box pair's
  // IoU normalised by the overlaps of both boxes with all others, as a Jaccard
  // index against both IDs' box counts. One pass in frame order adds each
  // share as it is found: several threads would need a buffer as long as the
  // pairs and a pass of one thread to sum it in that order, which costs more.
  const size_t pair_count = sequence.id_pairs.size();
  std::vector<double> potential(pair_count, 0.0);
  {
    std::vector<double> row_sum, col_sum;
    for (uint32_t t = 0; t < steps; ++t) {
      const orvoMetricsFrame frame = sequence.frame(t);
      row_sum.assign(frame.gt_ids.size(), 0.0);
      col_sum.assign(frame.tracker_ids.size(), 0.0);
      for (const orvoMetricsPair& p : frame.pairs) {
        row_sum[p.gt] += p.similarity;
        col_sum[p.tracker] += p.similarity;
      }
      for (const orvoMetricsPair& p : frame.pairs) {
        const double denominator = col_sum[p.tracker] + row_sum[p.gt] - p.similarity;
        // Adding 0 leaves the sum as skipping would.
        potential[p.ids] += denominator > kEps ? p.similarity / denominator : 0.0;
      }
    }
  }
  std::vector<double> gt_count(sequence.gt_id_count, 0.0), tracker_count(sequence.tracker_id_count, 0.0);
  for (uint32_t g : sequence.gt_ids) gt_count[g] += 1.0;
  for (uint32_t k : sequence.tracker_ids) tracker_count[k] += 1.0;
  std::vector<double> alignment(pair_count);
  for (size_t k = 0; k < pair_count; ++k) {
    const auto [g, k_tracker] = sequence.id_pairs[k];
    alignment[k] = potential[k] / (gt_count[g] + tracker_count[k_tracker] - potential[k]);
  }

  // Per frame: match by alignment x IoU, in parallel; each frame's matches
  // (its pairs' places) go to a slot of their own, as many as the frame's
  // smaller side.
  std::vector<uint64_t> slot(steps + 1, 0);
  for (uint32_t t = 0; t < steps; ++t) {
    slot[t + 1] = slot[t] + std::min(sequence.gt_start[t + 1] - sequence.gt_start[t],
                                     sequence.tracker_start[t + 1] - sequence.tracker_start[t]);
  }
  std::vector<uint32_t> chosen(slot[steps]), chosen_count(steps, 0);
  {
    std::vector<std::unique_ptr<orvoFrameMatcher>> matchers(workers);
    std::vector<std::vector<orvoFrameMatcher::Edge>> edge_lists(workers);
    orvo_parallel_for(steps, kFramesPerRun, threads, [&](size_t begin, size_t end, unsigned worker) {
      if (!matchers[worker]) matchers[worker] = std::make_unique<orvoFrameMatcher>();
      std::vector<orvoFrameMatcher::Edge>& edges = edge_lists[worker];
      for (size_t t = begin; t < end; ++t) {
        const orvoMetricsFrame frame = sequence.frame(static_cast<uint32_t>(t));
        if (frame.gt_ids.empty() || frame.tracker_ids.empty()) continue;
        edges.clear();
        for (uint32_t k = 0; k < frame.pairs.size(); ++k) {
          const orvoMetricsPair& p = frame.pairs[k];
          edges.push_back({static_cast<int32_t>(p.gt), static_cast<int32_t>(p.tracker),
                           alignment[p.ids] * p.similarity, k});
        }
        uint32_t* out = chosen.data() + slot[t];
        for (const orvoFrameMatcher::Edge& m :
             matchers[worker]->match(static_cast<int32_t>(frame.gt_ids.size()),
                                     static_cast<int32_t>(frame.tracker_ids.size()), edges)) {
          *out++ = m.tag;
        }
        chosen_count[t] = static_cast<uint32_t>(out - (chosen.data() + slot[t]));
      }
    });
  }

  // Then counted per threshold: the detection counts and LocA's sums in
  // frame order, and beside them, on a second thread when there is one, the
  // frames in which each ID pair was matched, per threshold, held only for
  // the pairs that were (matches are far fewer than pairs). Counts are whole
  // numbers, the same in any order.
  constexpr uint32_t kNever = UINT32_MAX;
  std::vector<uint32_t> matched_at(pair_count, kNever);
  std::vector<std::array<uint32_t, kHotaAlphas>> matched;
  const std::array<double, kHotaAlphas>& limits = lowest_passing();
  auto count_detections = [&] {
    for (uint32_t t = 0; t < steps; ++t) {
      const orvoMetricsFrame frame = sequence.frame(t);
      const double gt_boxes = static_cast<double>(frame.gt_ids.size());
      const double tracker_boxes = static_cast<double>(frame.tracker_ids.size());
      if (frame.gt_ids.empty() || frame.tracker_ids.empty()) {
        for (int a = 0; a < kHotaAlphas; ++a) {
          r.hota_fp[a] += tracker_boxes;
          r.hota_fn[a] += gt_boxes;
        }
        continue;
      }
      std::array<double, kHotaAlphas> matches{}, similarity_sum{};
      for (uint32_t c = 0; c < chosen_count[t]; ++c) {
        const double similarity = frame.pairs[chosen[slot[t] + c]].similarity;
        const int passed = thresholds_passed(similarity, limits);
        for (int a = 0; a < passed; ++a) {
          matches[a] += 1.0;
          similarity_sum[a] += similarity;
        }
      }
      for (int a = 0; a < kHotaAlphas; ++a) {
        r.hota_tp[a] += matches[a];
        r.hota_fn[a] += gt_boxes - matches[a];
        r.hota_fp[a] += tracker_boxes - matches[a];
        if (matches[a] > 0) r.loca[a] += similarity_sum[a];
      }
    }
  };
  auto count_id_pairs = [&] {
    matched.reserve(std::min<uint64_t>(pair_count, std::min(sequence.gt_dets(), sequence.tracker_dets())));
    for (uint32_t t = 0; t < steps; ++t) {
      const orvoMetricsFrame frame = sequence.frame(t);
      for (uint32_t c = 0; c < chosen_count[t]; ++c) {
        const orvoMetricsPair& p = frame.pairs[chosen[slot[t] + c]];
        const int passed = thresholds_passed(p.similarity, limits);
        if (passed == 0) continue;
        uint32_t& at = matched_at[p.ids];
        if (at == kNever) {
          at = static_cast<uint32_t>(matched.size());
          matched.emplace_back();
        }
        // By the highest threshold passed; summed down over the thresholds below
        // once all frames are counted.
        ++matched[at][passed - 1];
      }
    }
    for (std::array<uint32_t, kHotaAlphas>& counts : matched) {
      for (int a = kHotaAlphas - 1; a > 0; --a) counts[a - 1] += counts[a];
    }
  };
  orvo_parallel_for(2, 1, threads, [&](size_t begin, size_t end, unsigned) {
    for (size_t task = begin; task < end; ++task) task == 0 ? count_detections() : count_id_pairs();
  });
  std::vector<uint32_t>().swap(chosen);

  // Association: for each match, how well its GT ID and tracker ID agree over
  // the whole sequence at this threshold; summed over the ID pairs in the
  // order of the reference's dense GT x tracker matrix.
  const uint64_t tracker_ids = sequence.tracker_id_count;
  std::vector<uint32_t> by_cell;
  for (uint32_t k = 0; k < pair_count; ++k) {
    if (matched_at[k] != kNever) by_cell.push_back(k);
  }
  auto cell = [&](uint32_t k) {
    return uint64_t{sequence.id_pairs[k].first} * tracker_ids + sequence.id_pairs[k].second;
  };
  std::sort(by_cell.begin(), by_cell.end(), [&](uint32_t a, uint32_t b) { return cell(a) < cell(b); });
  const uint64_t cells = uint64_t{sequence.gt_id_count} * tracker_ids;
  // The thresholds are independent of each other: shared among the threads.
  const unsigned workers_a = orvo_parallel_workers(kHotaAlphas, 1, threads);
  std::vector<std::array<std::vector<orvoSparseTerm>, 3>> terms(workers_a);
  orvo_parallel_for(kHotaAlphas, 1, threads, [&](size_t begin, size_t end, unsigned worker) {
    auto& [assa, assre, asspr] = terms[worker];
    for (size_t at = begin; at < end; ++at) {
      const int a = static_cast<int>(at);
      assa.clear();
      assre.clear();
      asspr.clear();
      for (uint32_t k : by_cell) {
        const double count = matched[matched_at[k]][a];
        if (count == 0) continue;
        const double g = gt_count[sequence.id_pairs[k].first], d = tracker_count[sequence.id_pairs[k].second];
        assa.push_back({cell(k), count * (count / std::max(1.0, g + d - count))});
        assre.push_back({cell(k), count * (count / std::max(1.0, g))});
        asspr.push_back({cell(k), count * (count / std::max(1.0, d))});
      }
      const double tp = std::max(1.0, r.hota_tp[a]);
      r.assa[a] = orvo_pairwise_sum(assa.data(), assa.data() + assa.size(), 0, cells) / tp;
      r.assre[a] = orvo_pairwise_sum(assre.data(), assre.data() + assre.size(), 0, cells) / tp;
      r.asspr[a] = orvo_pairwise_sum(asspr.data(), asspr.data() + asspr.size(), 0, cells) / tp;
      r.loca[a] = std::max(1e-10, r.loca[a]) / std::max(1e-10, r.hota_tp[a]);
    }
  });
  derive(r);
  return r;
}

orvoHotaResult orvo_hota_combine(std::span<const orvoHotaResult> sequences) {
  orvoHotaResult r;
  orvoHotaCurve loca_sum{};
  for (const orvoHotaResult& s : sequences) {
    for (int a = 0; a < kHotaAlphas; ++a) {
      r.hota_tp[a] += s.hota_tp[a];
      r.hota_fn[a] += s.hota_fn[a];
      r.hota_fp[a] += s.hota_fp[a];
      r.assre[a] += s.assre[a] * s.hota_tp[a];
      r.asspr[a] += s.asspr[a] * s.hota_tp[a];
      r.assa[a] += s.assa[a] * s.hota_tp[a];
      loca_sum[a] += s.loca[a] * s.hota_tp[a];
    }
  }
  for (int a = 0; a < kHotaAlphas; ++a) {
    const double tp = std::max(1.0, r.hota_tp[a]);
    r.assre[a] /= tp;
    r.asspr[a] /= tp;
    r.assa[a] /= tp;
    r.loca[a] = std::max(1e-10, loca_sum[a]) / std::max(1e-10, r.hota_tp[a]);
  }
  derive(r);
  return r;
}

// The family ---------------------------------------------------------------

namespace {

template <auto Member>
auto* hota_at(orvoMetricsResult& r) {
  return &(r.hota.*Member);
}

using H = orvoHotaResult;
using Range = orvoFieldRange;

// The reference's early return for an empty side leaves these at integer 0.
bool zero_shortcut(const orvoMetricsResult& r, bool combined) { return r.hota.shortcut && !combined; }

constexpr orvoMetricField kHotaFields[] = {
    orvo_real_field("HOTA(0)", hota_at<&H::hota0>, Range::fraction, orvo_in_summary(9), zero_shortcut),
    orvo_real_field("LocA(0)", hota_at<&H::loca0>, Range::fraction, orvo_in_summary(10)),
    orvo_real_field("HOTALocA(0)", hota_at<&H::hotaloca0>, Range::fraction, orvo_in_summary(11), zero_shortcut),
    orvo_curve_field("HOTA", hota_at<&H::hota>, Range::fraction, orvo_headline(0, 0)),
    orvo_curve_field("DetA", hota_at<&H::deta>, Range::fraction, orvo_headline(1, 1)),
    orvo_curve_field("AssA", hota_at<&H::assa>, Range::fraction, orvo_headline(2, 2)),
    orvo_curve_field("DetRe", hota_at<&H::detre>, Range::fraction, orvo_in_summary(3)),
    orvo_curve_field("DetPr", hota_at<&H::detpr>, Range::fraction, orvo_in_summary(4)),
    orvo_curve_field("AssRe", hota_at<&H::assre>, Range::fraction, orvo_in_summary(5)),
    orvo_curve_field("AssPr", hota_at<&H::asspr>, Range::fraction, orvo_in_summary(6)),
    orvo_curve_field("LocA", hota_at<&H::loca>, Range::fraction, orvo_headline(7)),
    orvo_curve_field("OWTA", hota_at<&H::owta>, Range::fraction, orvo_in_summary(8)),
    orvo_count_curve_field("HOTA_TP", hota_at<&H::hota_tp>),
    orvo_count_curve_field("HOTA_FN", hota_at<&H::hota_fn>),
    orvo_count_curve_field("HOTA_FP", hota_at<&H::hota_fp>),
};
constexpr orvoRecordFlag kHotaFlags[] = {
    {"shortcut", hota_at<&H::shortcut>, orvoFlagAverage::all, false},
};
static_assert(kOrvoMemberCount<orvoHotaResult> == std::size(kHotaFields) + std::size(kHotaFlags),
              "every member of orvoHotaResult is a field or a flag of the table");

}  // namespace

orvoMetricFamily orvo_hota_family() {
  return {ORVO_METRICS_HOTA, "hota", "HOTA", "HOTA", orvoFamilyThreshold::hota_alphas, kHotaFields, kHotaFlags,
          false,
          [](const orvoMetricsSequence& s, double, unsigned threads, orvoMetricsResult* r) {
            r->hota = orvo_hota_evaluate(s, threads);
          },
          [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
            r->hota = orvo_hota_combine(orvo_family_records(s, &orvoMetricsResult::hota));
          },
          {}};
}
