/*
 * Compares two metric runs on the same Ground Truth, box by box and frame by frame. Each run's box
 * events are first indexed by GT row, with both tables sized by the larger of the two runs' row
 * counts. Every row that both runs saw is then checked twice: once for matched against missed, and
 * once for an ID switch in one run but not the other. False positives are counted per frame for
 * each run, and the two sorted count lists are merged; frames whose counts differ are added. The
 * whole list is finally sorted stably by unsigned frame, then kind, then GT ID.
 */
#include "session/orvo_tracker_differences.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// What one run did with each GT row.
struct GtOutcome {
  // The row's event, ignoring removed ones; null when the run has none for the row.
  const orvoBoxEvent* event = nullptr;
};

// rows must exceed every kept gt_row, which GtRows guarantees. If a row had two kept events, the
// later one would win.
std::vector<GtOutcome> ByGtRow(const orvoMetricsEvents& events, size_t rows) {
  std::vector<GtOutcome> out(rows);
  for (const orvoBoxEvent& e : events.boxes) {
    if (!e.has_gt() || e.kind == orvoBoxEventKind::removed) continue;
    out[e.gt_row].event = &e;
  }
  return out;
}

// One past the largest kept gt_row, so rows 0 and 3 give 4; 0 when no event has a kept GT box.
size_t GtRows(const orvoMetricsEvents& events) {
  size_t rows = 0;
  for (const orvoBoxEvent& e : events.boxes)
    if (e.has_gt() && e.kind != orvoBoxEventKind::removed)
      rows = std::max<size_t>(rows, size_t{e.gt_row} + 1);
  return rows;
}

// False positives per frame, by frame as unsigned numbers.
std::vector<std::pair<uint32_t, int64_t>> FalsePositives(const orvoMetricsEvents& events) {
  std::vector<std::pair<uint32_t, int64_t>> counts;
  for (const orvoBoxEvent& e : events.boxes) {
    if (e.kind != orvoBoxEventKind::false_positive) continue;
    const auto frame = static_cast<uint32_t>(e.frame);
    // Counts consecutive events of one frame: frames 5, 5, 7 give (5, 2), (7, 1).
    if (counts.empty() || counts.back().first != frame) counts.emplace_back(frame, 0);
    ++counts.back().second;
  }
  // The events run by timestep, so a frame comes once; sorting keeps any order safe.
  std::sort(counts.begin(), counts.end());
  // Sums pairs that the sort made adjacent: (5, 2), (7, 1), (5, 1) sorts to (5, 1), (5, 2), (7, 1)
  // and merges to (5, 3), (7, 1).
  std::vector<std::pair<uint32_t, int64_t>> merged;
  for (const auto& c : counts) {
    if (!merged.empty() && merged.back().first == c.first)
      merged.back().second += c.second;
    else
      merged.push_back(c);
  }
  return merged;
}

// A switch still pairs the GT box with a tracker box, so it counts as matched.
bool Matched(const orvoBoxEvent& e) {
  return e.kind == orvoBoxEventKind::match || e.kind == orvoBoxEventKind::id_switch;
}

}  // namespace

std::vector<orvoTrackerDifference> orvo_tracker_differences(const orvoMetricsEvents& first,
                                                            const orvoMetricsEvents& second) {
  // Both tables get the same length, and a row beyond one run's largest row holds null there.
  const size_t rows = std::max(GtRows(first), GtRows(second));
  const std::vector<GtOutcome> a = ByGtRow(first, rows), b = ByGtRow(second, rows);
  std::vector<orvoTrackerDifference> out;
  for (size_t row = 0; row < rows; ++row) {
    const orvoBoxEvent* ea = a[row].event;
    const orvoBoxEvent* eb = b[row].event;
    if (!ea || !eb) continue;  // a GT row one run did not see: nothing to compare
    if (ea->frame != eb->frame || ea->gt_id != eb->gt_id) {
      throw std::invalid_argument("the two trackers' events are not on the same Ground Truth (GT row " +
                                  std::to_string(row) + ")");
    }
    // A GT box that preprocessing ignored in either run yields no difference.
    if (ea->kind == orvoBoxEventKind::ignored_gt || eb->kind == orvoBoxEventKind::ignored_gt) continue;
    orvoTrackerDifference d;
    d.frame = ea->frame;
    d.gt_id = ea->gt_id;
    d.gt_row = static_cast<uint32_t>(row);
    const orvoBoxEvent* pair[2] = {ea, eb};
    for (int k = 0; k < 2; ++k) {
      d.matched[k] = Matched(*pair[k]);
      d.tracker_id[k] = d.matched[k] ? pair[k]->tracker_id : 0;
    }
    if (d.matched[0] != d.matched[1]) {
      d.kind = orvoDifferenceKind::miss;
      d.which = d.matched[0] ? 1 : 0;
      out.push_back(d);
    }
    // d is reused, so a switch entry keeps the miss fields set above; one row can give both kinds,
    // for example a switch in one run and a miss in the other.
    const bool switched[2] = {ea->kind == orvoBoxEventKind::id_switch,
                              eb->kind == orvoBoxEventKind::id_switch};
    if (switched[0] != switched[1]) {
      d.kind = orvoDifferenceKind::id_switch;
      d.which = switched[0] ? 0 : 1;
      d.previous_id = pair[d.which]->previous_tracker_id;
      out.push_back(d);
    }
  }
  const auto fa = FalsePositives(first), fb = FalsePositives(second);
  size_t i = 0, j = 0;
  while (i < fa.size() || j < fb.size()) {
    uint32_t frame = 0;
    int64_t na = 0, nb = 0;
    // Takes the smaller frame, or the only list left; on equal frames it takes both. With fa (3,
    // 2), (8, 1) and fb (3, 2), (5, 1): frame 3 is equal and skipped, frame 5 gives 0 against 1,
    // frame 8 gives 1 against 0.
    if (j == fb.size() || (i < fa.size() && fa[i].first < fb[j].first)) {
      frame = fa[i].first;
      na = fa[i++].second;
    } else if (i == fa.size() || fb[j].first < fa[i].first) {
      frame = fb[j].first;
      nb = fb[j++].second;
    } else {
      frame = fa[i].first;
      na = fa[i++].second;
      nb = fb[j++].second;
    }
    if (na == nb) continue;
    orvoTrackerDifference d;
    d.frame = static_cast<int32_t>(frame);
    d.kind = orvoDifferenceKind::false_positives;
    d.false_positives[0] = na;
    d.false_positives[1] = nb;
    out.push_back(d);
  }
  // Frames compare as unsigned, the order FalsePositives uses, so negative frames sort last. Kind
  // follows enum order: miss, id_switch, false_positives. Stability keeps the push order for equal
  // keys.
  std::stable_sort(out.begin(), out.end(),
                   [](const orvoTrackerDifference& x, const orvoTrackerDifference& y) {
                     const auto fx = static_cast<uint32_t>(x.frame), fy = static_cast<uint32_t>(y.frame);
                     if (fx != fy) return fx < fy;
                     if (x.kind != y.kind) return x.kind < y.kind;
                     return x.gt_id < y.gt_id;
                   });
  return out;
}
