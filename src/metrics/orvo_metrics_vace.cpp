#include "metrics/orvo_metrics_vace.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "metrics/orvo_assignment.h"
#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_pairwise_sum.h"

namespace {

// ATA and SFDA from the sums. Without any ID, or without any non-empty
// frame, the reference divides by zero; they stay 0 here, as the other
// families' ratios of an empty sequence do.
void derive(orvoVaceResult& r) {
  const double ids = 0.5 * static_cast<double>(r.ids + r.gt_ids);
  r.ata = ids > 0.0 ? r.stda / ids : 0.0;
  r.sfda = r.non_empty_timesteps > 0 ? r.fda / static_cast<double>(r.non_empty_timesteps) : 0.0;
}

// Frames in which both IDs of each pair are present, by walking the two IDs'
// frame lists (ascending) side by side.
std::vector<double> frames_together(const orvoMetricsSequence& sequence, std::span<const uint32_t> pairs) {
  std::vector<std::vector<uint32_t>> gt_frames(sequence.gt_id_count),
      tracker_frames(sequence.tracker_id_count);
  for (uint32_t t = 0; t < sequence.box_frame_count(); ++t) {
    const orvoMetricsFrame frame = sequence.frame(t);
    for (uint32_t g : frame.gt_ids) gt_frames[g].push_back(t);
    for (uint32_t d : frame.tracker_ids) tracker_frames[d].push_back(t);
  }
  std::vector<double> together(pairs.size(), 0.0);
  for (size_t k = 0; k < pairs.size(); ++k) {
    const auto& [g, d] = sequence.id_pairs[pairs[k]];
    const std::vector<uint32_t>& a = gt_frames[g];
    const std::vector<uint32_t>& b = tracker_frames[d];
    size_t i = 0, j = 0, both = 0;
    while (i < a.size() && j < b.size()) {
      if (a[i] < b[j]) {
        ++i;
      } else if (b[j] < a[i]) {
        ++j;
      } else {
        ++both, ++i, ++j;
      }
    }
    together[k] = static_cast<double>(both);
  }
  return together;
}

// The sum of the values that the reference's dense assignment of a rows x
// cols score matrix picks, added as it adds them: as a vector of min(rows,
// cols) values in row order, zeros included. With rows <= cols every row is
// picked, so a row's place is its index; otherwise the rows the dense
// assignment leaves out decide the places, and it is run on the dense matrix
// (`fill` writes each cell's score, negated, into a matrix of zeros; `sparse`
// holds the same optimum's cells that are not zero, by row) when that is
// small enough.
template <class Fill>
double assigned_sum(uint32_t rows, uint32_t cols, std::span<const orvoSparseTerm> sparse, Fill fill,
                    orvoAssignmentSolver& solver, std::vector<double>& cost) {
  if (rows == 0 || cols == 0) return 0.0;
  if (rows <= cols) return orvo_pairwise_sum(sparse.data(), sparse.data() + sparse.size(), 0, rows);
  std::vector<orvoSparseTerm> placed;
  constexpr uint64_t kDenseWork = 50'000'000;  // rows x cols x cols
  if (uint64_t{rows} * cols * cols <= kDenseWork) {
    cost.assign(uint64_t{rows} * cols, 0.0);
    fill(cost.data());
    uint64_t place = 0;
    for (const auto& [r, c] :
         solver.solve(static_cast<int32_t>(rows), static_cast<int32_t>(cols), cost.data())) {
      const double value = -cost[uint64_t(r) * cols + c];
      if (value != 0.0) placed.push_back({place, value});
      ++place;
    }
  } else {
    // Too large for the dense matrix: the places of the optimum's own rows,
    // which may differ from the reference's in the last digit.
    for (uint64_t k = 0; k < sparse.size(); ++k) placed.push_back({k, sparse[k].value});
  }
  return orvo_pairwise_sum(placed.data(), placed.data() + placed.size(), 0, cols);
}

}  // namespace

orvoVaceResult orvo_vace_evaluate(const orvoMetricsSequence& sequence, double threshold) {
  orvoVaceResult r;
  r.ids = sequence.tracker_id_count;
  r.gt_ids = sequence.gt_id_count;
  orvoAssignmentSolver solver;
  std::vector<double> cost;
  std::vector<orvoSparseTerm> terms;

  // Temporal correspondence: only ID pairs that reach the threshold in some
  // frame have a temporal IoU above 0, so the pairing is solved on them.
  std::vector<double> matched_frames(sequence.id_pairs.size(), 0.0);
  for (const orvoMetricsPair& p : sequence.pairs) {
    if (p.similarity >= threshold) matched_frames[p.ids] += 1.0;
  }
  std::vector<uint32_t> candidates;
  for (uint32_t k = 0; k < matched_frames.size(); ++k) {
    if (matched_frames[k] > 0.0) candidates.push_back(k);
  }
  std::sort(candidates.begin(), candidates.end(),
            [&](uint32_t a, uint32_t b) { return sequence.id_pairs[a] < sequence.id_pairs[b]; });
  if (!candidates.empty()) {
    std::vector<double> gt_present(sequence.gt_id_count, 0.0),
        tracker_present(sequence.tracker_id_count, 0.0);
    for (uint32_t g : sequence.gt_ids) gt_present[g] += 1.0;
    for (uint32_t d : sequence.tracker_ids) tracker_present[d] += 1.0;
    const std::vector<double> together = frames_together(sequence, candidates);
    std::vector<orvoWeightedEdge> edges;
    edges.reserve(candidates.size());
    for (size_t k = 0; k < candidates.size(); ++k) {
      const auto& [g, d] = sequence.id_pairs[candidates[k]];
      const double either = gt_present[g] + tracker_present[d] - together[k];
      edges.push_back({g, d, matched_frames[candidates[k]] / either});
    }
    double total = 0.0;
    // Edges are sorted by GT ID, and so are the chosen ones.
    for (uint32_t e :
         orvo_max_weight_matching(sequence.gt_id_count, sequence.tracker_id_count, edges, &total)) {
      terms.push_back({edges[e].row, edges[e].weight});
    }
    r.stda = assigned_sum(
        sequence.gt_id_count, sequence.tracker_id_count, terms,
        [&](double* cells) {
          for (const orvoWeightedEdge& e : edges)
            cells[uint64_t{e.row} * sequence.tracker_id_count + e.col] = -e.weight;
        },
        solver, cost);
  }

  // Spatial correspondence, frame by frame: the optimal matching over all
  // overlapping pairs, whatever their IoU.
  orvoFrameMatcher matcher;
  std::vector<orvoFrameMatcher::Edge> edges;
  for (uint32_t t = 0; t < sequence.box_frame_count(); ++t) {
    const orvoMetricsFrame frame = sequence.frame(t);
    const uint32_t gt_count = static_cast<uint32_t>(frame.gt_ids.size());
    const uint32_t tracker_count = static_cast<uint32_t>(frame.tracker_ids.size());
    if (gt_count == 0 && tracker_count == 0) continue;
    ++r.non_empty_timesteps;
    if (gt_count == 0 || tracker_count == 0) continue;
    r.fda_whole = false;
    edges.clear();
    for (const orvoMetricsPair& p : frame.pairs) {
      edges.push_back({static_cast<int32_t>(p.gt), static_cast<int32_t>(p.tracker), p.similarity, 0});
    }
    terms.clear();
    for (const orvoFrameMatcher::Edge& m :
         matcher.match(static_cast<int32_t>(gt_count), static_cast<int32_t>(tracker_count), edges)) {
      terms.push_back({static_cast<uint64_t>(m.row), m.score});
    }
    const double overlap = assigned_sum(
        gt_count, tracker_count, terms,
        [&](double* cells) {
          for (const orvoMetricsPair& p : frame.pairs)
            cells[uint64_t{p.gt} * tracker_count + p.tracker] = -p.similarity;
        },
        solver, cost);
    r.fda += overlap / (0.5 * static_cast<double>(gt_count + tracker_count));
  }
  derive(r);
  return r;
}

orvoVaceResult orvo_vace_combine(std::span<const orvoVaceResult> sequences) {
  orvoVaceResult r;
  for (const orvoVaceResult& s : sequences) {
    r.stda += s.stda;
    r.fda += s.fda;
    r.ids += s.ids;
    r.gt_ids += s.gt_ids;
    r.non_empty_timesteps += s.non_empty_timesteps;
    r.fda_whole = r.fda_whole && s.fda_whole;
  }
  derive(r);
  return r;
}

// The family ---------------------------------------------------------------

namespace {

template <auto Member>
auto* vace_at(orvoMetricsResult& r) {
  return &(r.vace.*Member);
}

using V = orvoVaceResult;
using Range = orvoFieldRange;

bool fda_whole(const orvoMetricsResult& r, bool) { return r.vace.fda_whole; }

constexpr orvoMetricField kVaceFields[] = {
    orvo_real_field("STDA", vace_at<&V::stda>, Range::non_negative),
    orvo_real_field("ATA", vace_at<&V::ata>, Range::non_negative, orvo_headline(1)),
    orvo_real_field("FDA", vace_at<&V::fda>, Range::non_negative, {}, fda_whole),
    orvo_real_field("SFDA", vace_at<&V::sfda>, Range::non_negative, orvo_headline(0)),
    orvo_count_field("VACE_IDs", vace_at<&V::ids>),
    orvo_count_field("VACE_GT_IDs", vace_at<&V::gt_ids>),
    orvo_count_field("num_non_empty_timesteps", vace_at<&V::non_empty_timesteps>),
};
// Classes averaged keep FDA a real even where no frame had boxes on both
// sides. (The reference's own class average of VACE averages its counts too,
// over the classes with any ID, and its detection average cannot be written
// at all; here VACE averages as every other family does.)
constexpr orvoRecordFlag kVaceFlags[] = {
    {"fda_whole", vace_at<&V::fda_whole>, orvoFlagAverage::unset, false},
};
static_assert(kOrvoMemberCount<orvoVaceResult> == std::size(kVaceFields) + std::size(kVaceFlags),
              "every member of orvoVaceResult is a field or a flag of the table");

}  // namespace

orvoMetricFamily orvo_vace_family() {
  return {ORVO_METRICS_VACE, "vace", "VACE", "VACE", orvoFamilyThreshold::iou, kVaceFields, kVaceFlags, true,
          [](const orvoMetricsSequence& s, double iou, unsigned, orvoMetricsResult* r) {
            r->vace = orvo_vace_evaluate(s, iou);
          },
          [](std::span<const orvoMetricsResult> s, orvoMetricsResult* r) {
            r->vace = orvo_vace_combine(orvo_family_records(s, &orvoMetricsResult::vace));
          },
          {}};
}
