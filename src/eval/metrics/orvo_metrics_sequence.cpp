/*
 * Turns the ground-truth and tracker rows of one sequence into per-timestep data for the metrics.
 * Timesteps come from the sequence length or from the frames present, and rows are grouped by
 * timestep with a counting sort. Each timestep gets its boxes and the IoU of every overlapping
 * GT/tracker pair; preprocessing then drops GT outside class 1 and tracker boxes matched to
 * distractors. Kept boxes get indices local to their timestep, file IDs are renumbered densely,
 * and each distinct (GT ID, tracker ID) pair is indexed by first appearance. Preparation fails,
 * with a message in why, on a frame outside 1..length or an ID repeated within a frame.
 */
#include "eval/metrics/orvo_metrics_sequence.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "base/orvo_files.h"
#include "base/orvo_numbers.h"
#include "eval/metrics/orvo_assignment.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

struct Box {
  double x1, y1, x2, y2, area;
};

// The box spans [left, left + width) by [top, top + height); a negative width or height gives a
// crossed box, which box_iou scores 0.
Box box_of(const orvoMotRow& row) {
  const double x2 = row.left + row.width, y2 = row.top + row.height;
  return {row.left, row.top, x2, y2, (x2 - row.left) * (y2 - row.top)};
}

// Example: (0,0)-(2,2) and (1,1)-(3,3) meet in a 1 by 1 square, so the union is 4 + 4 - 1 = 7 and
// the IoU is 1/7.
double box_iou(const Box& a, const Box& b) {
  const double width = std::min(a.x2, b.x2) - std::max(a.x1, b.x1);
  const double height = std::min(a.y2, b.y2) - std::max(a.y1, b.y1);
  // Boxes that only touch give width or height 0 and score 0, and the negated tests also send NaN
  // widths to 0.
  if (!(width > 0.0) || !(height > 0.0) || a.area <= kEps || b.area <= kEps) return 0.0;
  const double intersection = width * height;
  const double union_area = a.area + b.area - intersection;
  return union_area <= kEps ? 0.0 : intersection / union_area;
}

// Class 6 counts only under mot20, and the caller never asks with preprocessing none.
bool is_distractor(int32_t object_class, orvoPreprocessing preprocessing) {
  switch (object_class) {
    case 2:   // person on vehicle
    case 7:   // static person
    case 8:   // distractor
    case 12:  // reflection
      return true;
    case 6:  // non-MOT vehicle
      return preprocessing == orvoPreprocessing::mot20;
    default:
      return false;
  }
}

// The rows of one side grouped by timestep, file order kept within each.
struct Grouped {
  std::vector<uint32_t> start;  // per timestep, and one past the last
  std::vector<uint32_t> rows;
};

// Counting sort over timestep indices, each below count. Example: timesteps {1, 0, 1} with count 2
// give start [0, 1, 3] and rows [1, 0, 2].
Grouped group_rows(const std::vector<orvoMotRow>& rows, const std::vector<uint32_t>& timestep, size_t count) {
  Grouped grouped;
  grouped.start.assign(count + 1, 0);
  for (uint32_t t : timestep) ++grouped.start[t + 1];
  for (size_t t = 0; t < count; ++t) grouped.start[t + 1] += grouped.start[t];
  grouped.rows.resize(rows.size());
  std::vector<uint32_t> fill(grouped.start.begin(), grouped.start.end() - 1);
  // fill holds each timestep's next free slot, so rows of a timestep keep their file order.
  for (uint32_t k = 0; k < rows.size(); ++k) grouped.rows[fill[timestep[k]]++] = k;
  return grouped;
}

// Checks that no ID comes twice among the rows [first, last) of one frame.
bool unique_ids(const orvoMetricsSource& side, const uint32_t* first, const uint32_t* last,
                std::string* why) {
  // Scratch kept per thread so that each frame's check reuses one allocation.
  thread_local std::vector<int32_t> ids;
  ids.clear();
  for (const uint32_t* k = first; k != last; ++k) ids.push_back(side.rows[*k].id);
  // After sorting, the first equal neighbours give the smallest repeated ID, which is the one
  // reported.
  std::sort(ids.begin(), ids.end());
  const auto twice = std::adjacent_find(ids.begin(), ids.end());
  if (twice == ids.end()) return true;
  if (why) {
    *why = orvo_file_message(side.name, "frame " + std::to_string(side.rows[*first].frame) + " has ID " +
                                            std::to_string(*twice) + " more than once");
  }
  return false;
}

// Sorted distinct IDs, and the dense number of each.
std::vector<int32_t> distinct(std::vector<int32_t> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// Each raw ID must be present in file_ids, which holds when file_ids is distinct(raw).
void renumber(std::vector<uint32_t>& dense, const std::vector<int32_t>& file_ids,
              const std::vector<int32_t>& raw) {
  dense.resize(raw.size());
  for (size_t k = 0; k < raw.size(); ++k) {
    dense[k] =
        static_cast<uint32_t>(std::lower_bound(file_ids.begin(), file_ids.end(), raw[k]) - file_ids.begin());
  }
}

}  // namespace

double orvo_metrics_iou(const orvoMotRow& a, const orvoMotRow& b) { return box_iou(box_of(a), box_of(b)); }

bool orvo_metrics_prepare(const orvoMetricsSource& gt, const orvoMetricsSource& tracker, int32_t length,
                          orvoPreprocessing preprocessing, orvoMetricsSequence* sequence, std::string* why) {
  // The timesteps: 1..length, or every frame either side names.
  std::vector<int32_t> frames;
  // With a length the frame numbers map straight to timesteps, so any frame outside 1..length is
  // rejected before indexing.
  if (length > 0) {
    for (const orvoMetricsSource* side : {&gt, &tracker}) {
      for (const orvoMotRow& row : side->rows) {
        if (row.frame < 1 || row.frame > length) {
          if (why) {
            *why = orvo_file_message(side->name, "frame " + std::to_string(row.frame) +
                                                     " is outside the sequence's frames 1 to " +
                                                     std::to_string(length));
          }
          return false;
        }
      }
    }
  } else {
    for (const orvoMetricsSource* side : {&gt, &tracker}) {
      for (const orvoMotRow& row : side->rows) frames.push_back(row.frame);
    }
    frames = distinct(std::move(frames));
  }
  // Without a length, steps is the count of distinct frames over both sides, possibly 0.
  const size_t steps = length > 0 ? static_cast<size_t>(length) : frames.size();
  auto timesteps_of = [&](const std::vector<orvoMotRow>& rows) {
    std::vector<uint32_t> timestep(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
      // Example without a length: distinct frames {3, 7, 10} put frame 7 at timestep 1.
      timestep[k] = length > 0
                        ? static_cast<uint32_t>(rows[k].frame - 1)
                        : static_cast<uint32_t>(
                              std::lower_bound(frames.begin(), frames.end(), rows[k].frame) - frames.begin());
    }
    return timestep;
  };
  const Grouped gt_rows = group_rows(gt.rows, timesteps_of(gt.rows), steps);
  const Grouped tracker_rows = group_rows(tracker.rows, timesteps_of(tracker.rows), steps);

  orvoMetricsSequence& seq = *sequence;
  seq = orvoMetricsSequence{};
  seq.gt_start.reserve(steps + 1);
  seq.tracker_start.reserve(steps + 1);
  seq.pair_start.reserve(steps + 1);
  std::vector<int32_t> gt_raw, tracker_raw;  // the kept boxes' file IDs
  std::vector<Box> gt_boxes, tracker_boxes;
  std::vector<orvoFrameMatcher::Edge> edges;
  std::vector<char> removed;
  std::vector<int32_t> gt_local, tracker_local;
  orvoFrameMatcher matcher;

  for (size_t t = 0; t < steps; ++t) {
    const uint32_t* gt_first = gt_rows.rows.data() + gt_rows.start[t];
    const uint32_t* gt_last = gt_rows.rows.data() + gt_rows.start[t + 1];
    const uint32_t* tr_first = tracker_rows.rows.data() + tracker_rows.start[t];
    const uint32_t* tr_last = tracker_rows.rows.data() + tracker_rows.start[t + 1];
    // The tracker side is checked first, so a frame repeating IDs on both sides reports the
    // tracker file.
    if (!unique_ids(tracker, tr_first, tr_last, why) || !unique_ids(gt, gt_first, gt_last, why)) return false;
    const int32_t gt_count = static_cast<int32_t>(gt_last - gt_first);
    const int32_t tr_count = static_cast<int32_t>(tr_last - tr_first);

    gt_boxes.clear();
    tracker_boxes.clear();
    for (const uint32_t* k = gt_first; k != gt_last; ++k) gt_boxes.push_back(box_of(gt.rows[*k]));
    for (const uint32_t* k = tr_first; k != tr_last; ++k) tracker_boxes.push_back(box_of(tracker.rows[*k]));
    // Edge rows index the frame's GT boxes and columns its tracker boxes, both in file order; the
    // last field starts at 0.
    edges.clear();  // every overlapping pair, score = IoU
    for (int32_t i = 0; i < gt_count; ++i) {
      for (int32_t j = 0; j < tr_count; ++j) {
        const double iou = box_iou(gt_boxes[i], tracker_boxes[j]);
        if (iou > 0.0) edges.push_back({i, j, iou, 0});
      }
    }

    // Tracker boxes on distractors go before GT outside the evaluated class.
    removed.assign(tr_count, 0);
    const bool any_distractor = std::any_of(
        gt_first, gt_last, [&](uint32_t k) { return is_distractor(gt.rows[k].object_class, preprocessing); });
    // Matching is done only when some GT box of the frame is a distractor, since otherwise nothing
    // could be removed.
    if (preprocessing != orvoPreprocessing::none && any_distractor) {
      std::vector<orvoFrameMatcher::Edge> candidates;
      for (const orvoFrameMatcher::Edge& e : edges) {
        // Only pairs with IoU of at least 0.5, less a rounding margin, may be matched.
        if (e.score >= 0.5 - kEps) candidates.push_back(e);
      }
      for (const orvoFrameMatcher::Edge& m : matcher.match(gt_count, tr_count, candidates)) {
        // A tracker box is removed only when the matcher pairs it with a distractor GT box.
        if (m.score > kEps && is_distractor(gt.rows[gt_first[m.row]].object_class, preprocessing)) {
          removed[m.col] = 1;
        }
      }
    }
    gt_local.assign(gt_count, -1);
    tracker_local.assign(tr_count, -1);
    int32_t kept = 0;
    // A GT box is kept when its truncated confidence is nonzero and, under any preprocessing, its
    // class is 1; distractor GT boxes are thus dropped too.
    for (int32_t i = 0; i < gt_count; ++i) {
      const orvoMotRow& row = gt.rows[gt_first[i]];
      const bool considered = orvo_real_to_int(row.confidence) != 0;  // truncated, as the format means it
      if (considered && (preprocessing == orvoPreprocessing::none || row.object_class == 1)) {
        gt_local[i] = kept++;
        gt_raw.push_back(row.id);
      }
    }
    kept = 0;
    for (int32_t j = 0; j < tr_count; ++j) {
      if (!removed[j]) {
        tracker_local[j] = kept++;
        tracker_raw.push_back(tracker.rows[tr_first[j]].id);
      }
    }
    // Pairs keep edge order and use the kept boxes' local indices, so they index into this
    // timestep's slice of gt_ids and tracker_ids.
    for (const orvoFrameMatcher::Edge& e : edges) {
      if (gt_local[e.row] >= 0 && tracker_local[e.col] >= 0) {
        seq.pairs.push_back({static_cast<uint32_t>(gt_local[e.row]),
                             static_cast<uint32_t>(tracker_local[e.col]), 0, e.score});
      }
    }
    // These running totals close the timestep: its kept boxes and pairs end at these offsets.
    seq.gt_start.push_back(gt_raw.size());
    seq.tracker_start.push_back(tracker_raw.size());
    seq.pair_start.push_back(seq.pairs.size());
  }

  // Dense IDs in ascending order of the file IDs that remain.
  seq.gt_file_ids = distinct(gt_raw);
  seq.tracker_file_ids = distinct(tracker_raw);
  seq.gt_id_count = static_cast<uint32_t>(seq.gt_file_ids.size());
  seq.tracker_id_count = static_cast<uint32_t>(seq.tracker_file_ids.size());
  // lower_bound into the sorted distinct IDs gives each kept box its dense ID, the rank of its
  // file ID.
  renumber(seq.gt_ids, seq.gt_file_ids, gt_raw);
  renumber(seq.tracker_ids, seq.tracker_file_ids, tracker_raw);

  std::unordered_map<uint64_t, uint32_t> pair_index;
  for (size_t t = 0; t < steps; ++t) {
    for (uint64_t k = seq.pair_start[t]; k < seq.pair_start[t + 1]; ++k) {
      orvoMetricsPair& p = seq.pairs[k];
      const uint32_t g = seq.gt_ids[seq.gt_start[t] + p.gt];
      const uint32_t r = seq.tracker_ids[seq.tracker_start[t] + p.tracker];
      // Both dense IDs fit 32 bits, so GT in the high half and tracker in the low half give a
      // distinct key per pair.
      const auto [it, added] =
          pair_index.try_emplace(uint64_t{g} << 32 | r, static_cast<uint32_t>(seq.id_pairs.size()));
      if (added) seq.id_pairs.emplace_back(g, r);
      p.ids = it->second;
    }
  }
  return true;
}

std::vector<orvoMotRow> orvo_metrics_rows_from_events(const orvoEventSet& set, const int32_t* types,
                                                      uint32_t type_count) {
  std::vector<orvoMotRow> rows;
  rows.reserve(set.events.size());
  for (const _orvoEvent& e : set.events) {
    // With a type list, only events of a listed type become rows; a null list takes every event.
    if (types && std::find(types, types + type_count, e.type) == types + type_count) continue;
    orvoMotRow row;
    row.frame = e.frame;
    row.id = e.id;
    row.left = e.x0;
    row.top = e.y0;
    // Widths and heights are the corner differences taken in double, with no extent added for
    // inclusive edges.
    row.width = static_cast<double>(e.x1) - e.x0;
    row.height = static_cast<double>(e.y1) - e.y0;
    rows.push_back(row);
  }
  return rows;
}
