#include "metrics/orvo_motmetrics_metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "metrics/orvo_assignment.h"
#include "metrics/orvo_motmetrics_accumulator.h"
#include "metrics/orvo_pairwise_sum.h"

namespace {

// NumPy's division of counts: 0 / 0 is NaN, x / 0 infinite, without a fault.
double ratio(double num, double den) { return num / den; }

bool is_tracked(uint8_t t) {
  return t == static_cast<uint8_t>(orvoMotEvent::match) || t == static_cast<uint8_t>(orvoMotEvent::switch_);
}

// A row of the MOT events proper (RAW and the identity-change notes left out).
bool is_noraw(uint8_t t) {
  return t == static_cast<uint8_t>(orvoMotEvent::fp) || t == static_cast<uint8_t>(orvoMotEvent::miss) ||
         is_tracked(t);
}

struct Track {
  int64_t rows = 0;
  int64_t tracked = 0;
  int64_t fragments = 0;
  bool started = false;  // a tracked row seen
  int64_t pending = 0;   // tracked-to-missed changes since the last tracked row
  bool last_tracked = false;
};

}  // namespace

orvoMotMetrics orvo_mot_metrics(const orvoMotEventView& ev) {
  orvoMotMetrics r;
  const size_t n = ev.type.size();

  std::unordered_set<int64_t> frames;
  std::unordered_set<double> gt_ids, dt_ids;
  std::map<double, Track> objects;
  std::map<double, int64_t> hypotheses;
  std::map<std::pair<double, double>, int64_t> within,
      matched;  // per pair: RAW rows within reach, tracked rows
  std::vector<orvoSparseTerm> distances;
  uint64_t noraw = 0;
  double largest_oid = -std::numeric_limits<double>::infinity(), largest_hid = largest_oid;
  double smallest_id = std::numeric_limits<double>::infinity();
  bool integral_ids = true;

  for (size_t k = 0; k < n; ++k) {
    const uint8_t t = ev.type[k];
    const double o = ev.oid[k], h = ev.hid[k], d = ev.d[k];
    frames.insert(ev.frame[k]);
    if (!std::isnan(o)) {
      gt_ids.insert(o);
      largest_oid = std::max(largest_oid, o);
      smallest_id = std::min(smallest_id, o);
      integral_ids = integral_ids && o == std::trunc(o);
    }
    if (!std::isnan(h)) {
      dt_ids.insert(h);
      largest_hid = std::max(largest_hid, h);
      smallest_id = std::min(smallest_id, h);
      integral_ids = integral_ids && h == std::trunc(h);
    }
    switch (static_cast<orvoMotEvent>(t)) {
      case orvoMotEvent::raw:
        if (!std::isnan(o) && !std::isnan(h) && std::isfinite(d)) ++within[{o, h}];
        break;
      case orvoMotEvent::match:
        ++r.num_matches;
        break;
      case orvoMotEvent::switch_:
        ++r.num_switches;
        break;
      case orvoMotEvent::transfer:
        ++r.num_transfer;
        break;
      case orvoMotEvent::ascend:
        ++r.num_ascend;
        break;
      case orvoMotEvent::migrate:
        ++r.num_migrate;
        break;
      case orvoMotEvent::fp:
        ++r.num_false_positives;
        break;
      case orvoMotEvent::miss:
        ++r.num_misses;
        break;
    }
    if (!is_noraw(t)) continue;
    // MOTP's numerator is the sum of the distance column over these rows,
    // missing distances as 0, added as NumPy adds an array.
    if (!std::isnan(d)) distances.push_back({noraw, d});
    ++noraw;
    if (!std::isnan(h)) ++hypotheses[h];
    if (std::isnan(o)) continue;
    Track& track = objects[o];
    ++track.rows;
    if (is_tracked(t)) {
      ++track.tracked;
      if (!std::isnan(h)) ++matched[{o, h}];
      track.fragments += track.pending;
      track.pending = 0;
      track.started = true;
      track.last_tracked = true;
    } else {
      if (track.started && track.last_tracked) ++track.pending;
      track.last_tracked = false;
    }
  }

  r.num_frames = static_cast<int64_t>(frames.size());
  r.num_detections = r.num_matches + r.num_switches;
  r.num_gt_ids = static_cast<int64_t>(gt_ids.size());
  r.num_dt_ids = static_cast<int64_t>(dt_ids.size());
  r.num_unique_objects = static_cast<int64_t>(objects.size());
  for (const auto& [id, track] : objects) {
    r.object_ids.push_back(id);
    r.object_frequencies.push_back(track.rows);
    const double share = ratio(static_cast<double>(track.tracked), static_cast<double>(track.rows));
    r.track_ratios.push_back(share);
    r.num_objects += track.rows;
    r.num_fragmentations += track.fragments;
    if (share >= 0.8) {
      ++r.mostly_tracked;
    } else if (share >= 0.2) {
      ++r.partially_tracked;
    } else if (share < 0.2) {
      ++r.mostly_lost;
    }
  }
  for (const auto& [id, count] : hypotheses) {
    r.hypothesis_ids.push_back(id);
    r.hypothesis_frequencies.push_back(count);
    r.num_predictions += count;
  }

  const double det = static_cast<double>(r.num_detections);
  const double objs = static_cast<double>(r.num_objects);
  r.motp = ratio(orvo_pairwise_sum(distances.data(), distances.data() + distances.size(), 0, noraw), det);
  r.mota = 1.0 - ratio(static_cast<double>(r.num_misses + r.num_switches + r.num_false_positives), objs);
  r.precision = ratio(det, static_cast<double>(r.num_detections + r.num_false_positives));
  r.recall = ratio(det, objs);

  // Identity: the pairing of whole tracks that keeps the most frames within
  // reach; every optimum gives the same counts.
  std::unordered_map<double, uint32_t> row_of, col_of;
  std::vector<orvoWeightedEdge> edges;
  std::vector<std::pair<double, double>> edge_ids;
  for (const auto& [pair, count] : within) {
    const uint32_t row = row_of.emplace(pair.first, static_cast<uint32_t>(row_of.size())).first->second;
    const uint32_t col = col_of.emplace(pair.second, static_cast<uint32_t>(col_of.size())).first->second;
    edges.push_back({row, col, static_cast<double>(count)});
    edge_ids.push_back(pair);
  }
  double kept = 0.0;
  for (uint32_t e : orvo_max_weight_matching(static_cast<uint32_t>(row_of.size()),
                                             static_cast<uint32_t>(col_of.size()), edges, &kept)) {
    r.id_objects.push_back(edge_ids[e].first);
    r.id_hypotheses.push_back(edge_ids[e].second);
    r.id_frames.push_back(static_cast<int64_t>(edges[e].weight));
  }
  r.idfn = objs - kept;
  r.idfp = static_cast<double>(r.num_predictions) - kept;
  r.idtp = objs - r.idfn;
  r.idp = ratio(r.idtp, r.idtp + r.idfp);
  r.idr = ratio(r.idtp, r.idtp + r.idfn);
  r.idf1 = ratio(2.0 * r.idtp, static_cast<double>(r.num_objects + r.num_predictions));

  // The alpha measures at this accumulator's own threshold: detection over
  // every box, association as the mean Jaccard index of the matched tracks.
  r.deta_alpha = det / static_cast<double>(std::max<int64_t>(1, r.num_objects + r.num_false_positives));
  // The terms are summed as NumPy sums a matrix of ids 1..largest by 1..largest
  // (object rows, hypothesis columns); ids that do not fit that layout are
  // summed in the order of the pairs.
  const double kLayout = 2147483648.0;
  const bool grid = smallest_id >= 1.0 && largest_oid >= 1.0 && largest_hid >= 1.0 && largest_oid < kLayout &&
                    largest_hid < kLayout && integral_ids;
  const uint64_t width = grid ? static_cast<uint64_t>(largest_hid) : 0;
  std::vector<orvoSparseTerm> terms;
  for (const auto& [pair, count] : matched) {
    const double c = static_cast<double>(count);
    const double union_ = static_cast<double>(objects[pair.first].rows + hypotheses[pair.second]) - c;
    const double jaccard = c / std::max(1.0, union_);
    const uint64_t index =
        grid ? (static_cast<uint64_t>(pair.first) - 1) * width + (static_cast<uint64_t>(pair.second) - 1)
             : terms.size();
    terms.push_back({index, c * jaccard});
  }
  std::sort(terms.begin(), terms.end(),
            [](const orvoSparseTerm& a, const orvoSparseTerm& b) { return a.index < b.index; });
  const uint64_t cells = grid ? static_cast<uint64_t>(largest_oid) * width : terms.size();
  // Without a hypothesis (or an object) nothing is associated: 0.
  r.assa_alpha = orvo_pairwise_sum(terms.data(), terms.data() + terms.size(), 0, cells) / std::max(1.0, det);
  r.hota_alpha = std::sqrt(r.deta_alpha * r.assa_alpha);
  return r;
}
