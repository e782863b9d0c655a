/*
 * Builds a log of py-motmetrics-style tracking events, frame by frame, and works out the box
 * distances that feed it. Each update runs begin_frame, then the matching, then end_frame:
 * begin_frame writes the RAW rows and clears the per-frame taken flags, match_pair writes MATCH or
 * SWITCH rows with their identity notes, and end_frame turns whatever stayed unmatched into MISS
 * and FP rows. The identity maps and the frame of the last update persist across updates until
 * reset, so updates must come in frame order. The compare functions group both sides' boxes by
 * frame and feed each frame's matrix to one or more accumulators.
 */
#include "metrics/orvo_motmetrics_accumulator.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Marks an absent id or distance in an event row, and is the "no repeat" answer of
// orvo_mot_repeated_id.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

const char* orvo_mot_event_name(orvoMotEvent type) {
  // Indexed by the enum's underlying value, so this order must follow the enum's declaration
  // order.
  static const char* const names[kOrvoMotEventTypes] = {"RAW",   "FP",       "MISS",   "SWITCH",
                                                        "MATCH", "TRANSFER", "ASCEND", "MIGRATE"};
  return names[static_cast<int>(type)];
}

void orvoMotEvents::clear() {
  frame.clear();
  event.clear();
  type.clear();
  oid.clear();
  hid.clear();
  d.clear();
}

// Appends one value to every column so all columns keep one length, which size() relies on by
// reading only the type column.
void orvoMotEvents::push(int64_t frame_id, int64_t number, orvoMotEvent t, double o, double h,
                         double distance) {
  frame.push_back(frame_id);
  event.push_back(number);
  type.push_back(static_cast<uint8_t>(t));
  oid.push_back(o);
  hid.push_back(h);
  d.push_back(distance);
}

// Short lists are scanned pairwise, avoiding a hash set. Both paths return the first id that
// repeats an earlier one: {3, 5, 3} gives 3.
double orvo_mot_repeated_id(std::span<const double> ids) {
  if (ids.size() <= 16) {
    for (size_t i = 1; i < ids.size(); ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (ids[i] == ids[j]) return ids[i];
      }
    }
    return kNaN;
  }
  std::unordered_set<double, orvoMotIdHash> seen;
  for (const double id : ids) {
    if (!seen.insert(id).second) return id;
  }
  return kNaN;
}

// A stable sort by frame keeps each frame's rows in their given order. The outputs are written
// only when a repeat is found, and the frame reported is the lowest such frame.
bool orvo_mot_repeated_in_frames(std::span<const orvoMotBox> rows, int64_t* frame, double* id) {
  std::vector<uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t x, uint32_t y) { return rows[x].frame < rows[y].frame; });
  std::vector<double> ids;
  for (size_t k = 0; k < order.size();) {
    const int64_t f = rows[order[k]].frame;
    ids.clear();
    for (; k < order.size() && rows[order[k]].frame == f; ++k) ids.push_back(rows[order[k]].id);
    const double repeated = orvo_mot_repeated_id(ids);
    if (!std::isnan(repeated)) {
      *frame = f;
      *id = repeated;
      return true;
    }
  }
  return false;
}

std::vector<std::pair<int32_t, int32_t>> orvo_mot_assignment(int32_t rows, int32_t cols, const double* cost,
                                                             orvoAssignmentSolver& solver) {
  std::vector<std::pair<int32_t, int32_t>> kept;
  if (rows <= 0 || cols <= 0) return kept;
  const size_t size = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  // Holds the largest finite absolute cost; it stays at -1 only when every cost is non-finite.
  double largest = -1.0;
  for (size_t k = 0; k < size; ++k) {
    if (std::isfinite(cost[k])) largest = std::max(largest, std::fabs(cost[k]));
  }
  if (largest < 0.0) return kept;  // nothing may match
  // When no row or column has two allowed pairs, every optimum takes them all.
  std::vector<int32_t> per_col(static_cast<size_t>(cols), 0);
  bool single = true;
  // Rows are walked in order, so kept comes out sorted by row without a separate sort.
  for (int32_t r = 0; r < rows && single; ++r) {
    int32_t in_row = 0;
    for (int32_t c = 0; c < cols; ++c) {
      if (!std::isfinite(cost[static_cast<size_t>(r) * cols + c])) continue;
      if (++in_row > 1 || ++per_col[static_cast<size_t>(c)] > 1) {
        single = false;
        break;
      }
      kept.emplace_back(r, c);
    }
  }
  if (single) return kept;
  // When the scan stopped early, kept still holds the pairs taken before the break.
  kept.clear();
  // A forbidden pair costs more than any assignment of allowed pairs, so the
  // optimum has as many allowed pairs as can be had.
  const double forbidden = 2.0 * std::min(rows, cols) * (largest + 1.0) + 1.0;
  std::vector<double> finite(cost, cost + size);
  for (double& c : finite) {
    if (!std::isfinite(c)) c = forbidden;
  }
  for (const auto& [r, c] : solver.solve(rows, cols, finite.data())) {
    // Pairs that the solver could only fill at the forbidden cost are dropped, so their row and
    // column stay unmatched.
    if (std::isfinite(cost[static_cast<size_t>(r) * cols + c])) kept.emplace_back(r, c);
  }
  return kept;
}

// Clears the history across updates; max_switch_time_ and the solver are kept as they are.
void orvoMotAccumulator::reset() {
  events_.clear();
  hyp_of_object_.clear();
  object_of_hyp_.clear();
  last_match_.clear();
  last_seen_.clear();
  matched_hyps_.clear();
  updated_ = false;
  last_update_frame_ = 0;
}

// number_ restarts at 0, so event numbers count within one frame. Example: two objects, two
// hypotheses, and only (o0, h1) finite gives RAW empty, RAW(o0,h1), RAW(o1,NaN) and RAW(NaN,h0),
// numbered 0 to 3. The flags sized here are the ones end_frame reads.
void orvoMotAccumulator::begin_frame(int64_t frame, std::span<const double> oids,
                                     std::span<const double> hids, const double* dists) {
  const size_t n = oids.size(), m = hids.size();
  number_ = 0;
  // The frame as given: every allowed pair, then what has none.
  events_.push(frame, number_++, orvoMotEvent::raw, kNaN, kNaN, kNaN);
  row_taken_.assign(n, 0);
  col_taken_.assign(m, 0);
  row_any_.assign(n, 0);
  col_any_.assign(m, 0);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < m; ++j) {
      const double d = dists[i * m + j];
      if (!std::isfinite(d)) continue;
      events_.push(frame, number_++, orvoMotEvent::raw, oids[i], hids[j], d);
      row_any_[i] = col_any_[j] = 1;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (!row_any_[i]) events_.push(frame, number_++, orvoMotEvent::raw, oids[i], kNaN, kNaN);
  }
  for (size_t j = 0; j < m; ++j) {
    if (!col_any_[j]) events_.push(frame, number_++, orvoMotEvent::raw, kNaN, hids[j], kNaN);
  }
}

// It is a switch when the object's last hypothesis differs. The exception is an object whose last
// presence is further back than max_switch_time_: last seen at 10, now at 15 and a max of 3 gives
// 5 > 3, so MATCH. last_seen_ is only updated in end_frame, so this check sees the object's
// earlier presence.
void orvoMotAccumulator::match_pair(int64_t frame, double o, double h, double d) {
  const auto previous = hyp_of_object_.find(o);
  bool is_switch = previous != hyp_of_object_.end() && previous->second != h;
  if (is_switch) {
    const auto seen = last_seen_.find(o);
    if (seen != last_seen_.end() && static_cast<double>(frame - seen->second) > max_switch_time_)
      is_switch = false;
  }
  // ASCEND is written only when the switch goes to a hypothesis never matched before.
  if (is_switch && !matched_hyps_.count(h)) events_.push(frame, number_++, orvoMotEvent::ascend, o, h, d);
  const auto owner = object_of_hyp_.find(h);
  // The hypothesis last belonged to another object: TRANSFER, preceded by MIGRATE when this object
  // has never been matched.
  if (owner != object_of_hyp_.end() && owner->second != o) {
    if (!last_match_.count(o)) events_.push(frame, number_++, orvoMotEvent::migrate, o, h, d);
    events_.push(frame, number_++, orvoMotEvent::transfer, o, h, d);
  }
  events_.push(frame, number_++, is_switch ? orvoMotEvent::switch_ : orvoMotEvent::match, o, h, d);
  hyp_of_object_[o] = h;
  object_of_hyp_[h] = o;
  last_match_[o] = frame;
  matched_hyps_.insert(h);
}

// Writes MISS rows before FP rows, each in the frame's given order. The frame recorded here is
// what the next update's continuation step compares last_match_ against.
void orvoMotAccumulator::end_frame(int64_t frame, std::span<const double> oids,
                                   std::span<const double> hids) {
  for (size_t i = 0; i < oids.size(); ++i) {
    if (!row_taken_[i]) events_.push(frame, number_++, orvoMotEvent::miss, oids[i], kNaN, kNaN);
  }
  for (size_t j = 0; j < hids.size(); ++j) {
    if (!col_taken_[j]) events_.push(frame, number_++, orvoMotEvent::fp, kNaN, hids[j], kNaN);
  }
  // Every present object counts as seen, matched or not.
  for (const double o : oids) last_seen_[o] = frame;
  updated_ = true;
  last_update_frame_ = frame;
}

void orvoMotAccumulator::update(int64_t frame, std::span<const double> oids, std::span<const double> hids,
                                const double* dists) {
  const size_t n = oids.size(), m = hids.size();
  auto dist = [&](size_t i, size_t j) { return dists[i * m + j]; };
  begin_frame(frame, oids, hids, dists);
  if (n > 0 && m > 0) {
    // Matches of the previous update that still hold come first.
    for (size_t i = 0; i < n; ++i) {
      const double o = oids[i];
      const auto last = last_match_.find(o);
      // An object is continued only if it was matched in the immediately preceding update.
      // updated_ is false on the first update after construction or reset.
      if (!updated_ || last == last_match_.end() || last->second != last_update_frame_) continue;
      // A last_match_ entry is first created in match_pair, which also sets hyp_of_object_, so
      // this lookup finds an entry.
      const double h = hyp_of_object_.at(o);
      const auto at = std::find(hids.begin(), hids.end(), h);
      if (at == hids.end()) continue;
      const size_t j = static_cast<size_t>(at - hids.begin());
      // A continued pair must still be allowed in this frame. Its hypothesis and owner are
      // unchanged, so it emits a plain MATCH without any identity notes.
      if (row_taken_[i] || col_taken_[j] || !std::isfinite(dist(i, j))) continue;
      row_taken_[i] = col_taken_[j] = 1;
      events_.push(frame, number_++, orvoMotEvent::match, o, h, dist(i, j));
      matched_hyps_.insert(h);
      last_match_[o] = frame;
    }
    // The assignment is solved on the whole frame, continued pairs included;
    // a pair touching one of them is dropped rather than re-solved.
    for (const auto& [r, c] :
         orvo_mot_assignment(static_cast<int32_t>(n), static_cast<int32_t>(m), dists, solver_)) {
      const size_t i = static_cast<size_t>(r), j = static_cast<size_t>(c);
      // Example: object A is continued with h1, and the assignment pairs A with h2 and B with h1.
      // Both pairs are skipped, so B ends as a MISS and h2 as an FP.
      if (row_taken_[i] || col_taken_[j]) continue;
      row_taken_[i] = col_taken_[j] = 1;
      match_pair(frame, oids[i], hids[j], dist(i, j));
    }
  }
  end_frame(frame, oids, hids);
}

void orvoMotAccumulator::update_scored(int64_t frame, std::span<const double> oids,
                                       std::span<const double> hids, const double* iou, const double* score,
                                       double alpha) {
  const size_t n = oids.size(), m = hids.size();
  // What reaches the threshold is the frame's matrix of distances 1 - IoU.
  std::vector<double> dists(n * m);
  // Pairs below alpha get NaN, so the RAW rows list only the pairs that reach the threshold.
  for (size_t k = 0; k < n * m; ++k) dists[k] = iou[k] >= alpha ? 1.0 - iou[k] : kNaN;
  begin_frame(frame, oids, hids, dists.data());
  if (n > 0 && m > 0) {
    std::vector<double> cost(n * m);
    // Negating the score makes the minimum-cost assignment the maximum-score one, with every pair
    // offered to the solver.
    for (size_t k = 0; k < n * m; ++k) cost[k] = -score[k];
    for (const auto& [r, c] : solver_.solve(static_cast<int32_t>(n), static_cast<int32_t>(m), cost.data())) {
      const size_t i = static_cast<size_t>(r), j = static_cast<size_t>(c);
      // Written as !(>=) so that a NaN IoU is also rejected. The history still reaches match_pair,
      // so SWITCH and the identity notes are still written.
      if (!(iou[i * m + j] >= alpha)) continue;
      row_taken_[i] = col_taken_[j] = 1;
      match_pair(frame, oids[i], hids[j], dists[i * m + j]);
    }
  }
  end_frame(frame, oids, hids);
}

double orvo_mot_iou(const double* a, const double* b) {
  // Boxes are (left, top, width, height), so the right and bottom edges come from adding the width
  // and height.
  const double a_right = a[0] + a[2], b_right = b[0] + b[2];
  const double a_bottom = a[1] + a[3], b_bottom = b[1] + b[3];
  const double inter_w = std::max(std::min(a_right, b_right) - std::max(a[0], b[0]), 0.0);
  const double inter_h = std::max(std::min(a_bottom, b_bottom) - std::max(a[1], b[1]), 0.0);
  const double inter = inter_w * inter_h;
  // Returning here also avoids 0/0 for two zero-area boxes. Example: (0,0,2,2) and (1,1,2,2)
  // overlap by 1 with areas of 4 each, giving 1/7.
  if (inter == 0.0) return 0.0;  // most pairs of a frame
  const double area_a = std::max(a_right - a[0], 0.0) * std::max(a_bottom - a[1], 0.0);
  const double area_b = std::max(b_right - b[0], 0.0) * std::max(b_bottom - b[1], 0.0);
  return inter / (area_a + area_b - inter);
}

double orvo_mot_iou_distance(const double* a, const double* b) { return 1.0 - orvo_mot_iou(a, b); }

namespace {

// Each side's rows grouped by frame, in ascending frame order, keeping their
// order within a frame: visit(frame, gt rows, tracker rows) for every frame
// that either side has a row in.
template <class Visit>
void each_frame(std::span<const orvoMotBox> gt, std::span<const orvoMotBox> dt, Visit visit) {
  auto by_frame = [](std::span<const orvoMotBox> rows) {
    std::vector<uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t x, uint32_t y) { return rows[x].frame < rows[y].frame; });
    return order;
  };
  const std::vector<uint32_t> g = by_frame(gt), t = by_frame(dt);
  size_t gi = 0, ti = 0;
  // Merges the two frame-sorted orders. INT64_MAX is replaced whenever ground truth is exhausted,
  // because the tracker side still has rows. A side absent from a frame gets an empty span.
  while (gi < g.size() || ti < t.size()) {
    int64_t frame = INT64_MAX;
    if (gi < g.size()) frame = gt[g[gi]].frame;
    if (ti < t.size()) frame = std::min(frame, dt[t[ti]].frame);
    const size_t g0 = gi, t0 = ti;
    while (gi < g.size() && gt[g[gi]].frame == frame) ++gi;
    while (ti < t.size() && dt[t[ti]].frame == frame) ++ti;
    visit(frame, std::span<const uint32_t>(g.data() + g0, gi - g0),
          std::span<const uint32_t>(t.data() + t0, ti - t0));
  }
}

}  // namespace

void orvo_mot_compare_iou(std::span<const orvoMotBox> gt, std::span<const orvoMotBox> dt, double max_distance,
                          orvoMotAccumulator* acc) {
  std::vector<double> oids, hids, dists;
  each_frame(gt, dt, [&](int64_t frame, std::span<const uint32_t> g, std::span<const uint32_t> t) {
    oids.clear();
    hids.clear();
    for (uint32_t k : g) oids.push_back(gt[k].id);
    for (uint32_t k : t) hids.push_back(dt[k].id);
    dists.resize(oids.size() * hids.size());
    for (size_t i = 0; i < g.size(); ++i) {
      for (size_t j = 0; j < t.size(); ++j) {
        const double d = orvo_mot_iou_distance(gt[g[i]].box, dt[t[j]].box);
        // A distance equal to max_distance stays allowed: with max_distance 0.5, an IoU of 0.5
        // matches.
        dists[i * t.size() + j] = d > max_distance ? kNaN : d;
      }
    }
    acc->update(frame, oids, hids, dists.data());
  });
}

void orvo_mot_compare_iou_alphas(std::span<const orvoMotBox> gt, std::span<const orvoMotBox> dt,
                                 std::span<const double> alphas, std::span<orvoMotAccumulator> accs) {
  constexpr double kEps = std::numeric_limits<double>::epsilon();
  std::unordered_map<double, uint64_t, orvoMotIdHash> gt_index, dt_index;
  // emplace keeps the first index, so each id gets a dense index in order of first appearance.
  // With width being the count of tracker ids, gi*width+dj is a distinct key for each pair.
  for (const orvoMotBox& b : gt) gt_index.emplace(b.id, gt_index.size());
  for (const orvoMotBox& b : dt) dt_index.emplace(b.id, dt_index.size());
  const uint64_t width = dt_index.size();
  std::vector<double> gt_frames(gt_index.size(), 0.0), dt_frames(dt_index.size(), 0.0);
  std::unordered_map<uint64_t, double> overlap;  // per id pair: the frames' shares of overlap
  std::vector<double> iou, row_sum, col_sum;
  auto fill_iou = [&](std::span<const uint32_t> g, std::span<const uint32_t> t) {
    iou.resize(g.size() * t.size());
    for (size_t i = 0; i < g.size(); ++i) {
      for (size_t j = 0; j < t.size(); ++j) iou[i * t.size() + j] = orvo_mot_iou(gt[g[i]].box, dt[t[j]].box);
    }
  };
  // The global alignment score of each id pair, as TrackEval's HOTA gives it.
  each_frame(gt, dt, [&](int64_t, std::span<const uint32_t> g, std::span<const uint32_t> t) {
    for (uint32_t k : g) gt_frames[gt_index.at(gt[k].id)] += 1.0;
    for (uint32_t k : t) dt_frames[dt_index.at(dt[k].id)] += 1.0;
    // Frames where one side is missing still count toward that side's frames but add no overlap.
    if (g.empty() || t.empty()) return;
    fill_iou(g, t);
    row_sum.assign(g.size(), 0.0);
    col_sum.assign(t.size(), 0.0);
    for (size_t i = 0; i < g.size(); ++i) {
      for (size_t j = 0; j < t.size(); ++j) {
        row_sum[i] += iou[i * t.size() + j];
        col_sum[j] += iou[i * t.size() + j];
      }
    }
    for (size_t i = 0; i < g.size(); ++i) {
      for (size_t j = 0; j < t.size(); ++j) {
        const double sim = iou[i * t.size() + j];
        const double denom = col_sum[j] + row_sum[i] - sim;
        // Pairs with zero similarity are skipped and never stored, so their score below stays 0.
        if (!(denom > kEps) || sim == 0.0) continue;
        overlap[gt_index.at(gt[g[i]].id) * width + dt_index.at(dt[t[j]].id)] += sim / denom;
      }
    }
  });
  std::vector<double> oids, hids, score;
  each_frame(gt, dt, [&](int64_t frame, std::span<const uint32_t> g, std::span<const uint32_t> t) {
    oids.clear();
    hids.clear();
    for (uint32_t k : g) oids.push_back(gt[k].id);
    for (uint32_t k : t) hids.push_back(dt[k].id);
    fill_iou(g, t);
    score.assign(iou.size(), 0.0);
    for (size_t i = 0; i < g.size(); ++i) {
      const uint64_t gi = gt_index.at(gt[g[i]].id);
      for (size_t j = 0; j < t.size(); ++j) {
        const uint64_t dj = dt_index.at(dt[t[j]].id);
        const auto pair = overlap.find(gi * width + dj);
        if (pair == overlap.end()) continue;
        // Example: a ground-truth id in 4 frames, a tracker id in 4 frames and an overlap sum of 2
        // give 2/(4+4-2) = 1/3.
        const double alignment = pair->second / (gt_frames[gi] + dt_frames[dj] - pair->second);
        score[i * t.size() + j] = alignment * iou[i * t.size() + j];
      }
    }
    // Subtracting epsilon lets an IoU that lands exactly on alpha, up to rounding, still count.
    // Only as many thresholds as there are accumulators are run.
    for (size_t k = 0; k < alphas.size() && k < accs.size(); ++k)
      accs[k].update_scored(frame, oids, hids, iou.data(), score.data(), alphas[k] - kEps);
  });
}
