// Frame records: selecting a frame's boxes, scoring its box pairs, the
// occlusion test and the configuration errors.
#include "eval/orvo_eval_frames.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "events/orvo_frame_index.h"

namespace {

using Box = orvoEvalBox;

// orvo_event_set_fmeasure of two boxes known to overlap (or touch), with both
// areas known: the same operations in the same order, so the results are
// identical bit for bit.
inline double overlapping_fmeasure(const Box& a, const Box& b) {
  const int64_t left = std::max(a.x0, b.x0);
  const int64_t right = std::min(a.x1, b.x1);
  const int64_t top = std::max(a.y0, b.y0);
  const int64_t bottom = std::min(a.y1, b.y1);
  const double areas = a.area + b.area;
  if (areas == 0.0) return 0.0;
  return 2.0 * (static_cast<double>(right - left) * static_cast<double>(bottom - top)) / areas;
}

Box box_of(const _orvoEvent* event) {
  return {event->x0, event->y0, event->x1, event->y1, orvo_event_set_area(event)};
}

struct TypeFilter {
  const int32_t* types;
  uint32_t count;
};

TypeFilter filter_of(const orvoEventsEval* EE) {
  TypeFilter filter;
  filter.types = orvo_events_eval_types(EE, &filter.count);
  return filter;
}

// The matrix sized to the selections, with each box's ID.
void size_matrix(orvoFrameEval* frame) {
  const uint32_t gt_boxes = frame->gt.count(), e_boxes = frame->e.count();
  orvo_events_eval_matrix_resize(&frame->fmeasure, gt_boxes, e_boxes);
  for (uint32_t j = 0; j < gt_boxes; ++j) frame->fmeasure.gt_ids[j] = frame->gt.events[j]->id;
  for (uint32_t k = 0; k < e_boxes; ++k) frame->fmeasure.e_ids[k] = frame->e.events[k]->id;
}

// Steps of the preparation after the selections are made.
void finish_prepare(orvoFrameEval* frame) {
  frame->occluded_count = 0;
  frame->fp = frame->fn = frame->mt = frame->mo = frame->cd = 0;
  frame->fit = frame->fio = 0;
  size_matrix(frame);
  frame->occluded.assign(frame->gt.count(), 0);
}

// A box whose edges are crossed in x or y (x1 < x0) overlaps nothing.
inline bool crossed(const Box& b) { return b.x1 < b.x0 || b.y1 < b.y0; }
inline bool overlap_in_y(const Box& a, const Box& b) { return std::max(a.y0, b.y0) <= std::min(a.y1, b.y1); }

// The GT boxes that are not crossed, in buckets by left edge: bucket b holds
// those whose left edge lies in [low + b * width, low + (b + 1) * width),
// ascending. Buckets are as wide as the widest box (wider where that would
// make more buckets than boxes), so that a box meets only boxes of the few
// buckets from its left edge less that width to its right edge.
void bucket_gt(orvoFrameWorkspace& ws) {
  int64_t low = INT64_MAX, high = INT64_MIN, widest = 0;
  uint32_t boxes = 0;
  for (const Box& g : ws.gt) {
    if (crossed(g)) continue;
    low = std::min<int64_t>(low, g.x0);
    high = std::max<int64_t>(high, g.x0);
    widest = std::max(widest, int64_t{g.x1} - g.x0);
    ++boxes;
  }
  ws.widest = widest;
  ws.bucket_width = std::max<int64_t>(widest, 1);
  ws.bucketed.clear();
  if (boxes == 0) {
    ws.bucket_low = 0;
    ws.bucket_start.assign(1, 0);
    return;
  }
  ws.bucket_low = low;
  const int64_t span = high - low + 1;
  if (span / ws.bucket_width >= boxes) ws.bucket_width = (span + boxes - 1) / boxes;
  const size_t buckets = static_cast<size_t>((high - low) / ws.bucket_width) + 1;
  ws.bucket_start.assign(buckets + 1, 0);
  for (const Box& g : ws.gt) {
    if (!crossed(g)) ++ws.bucket_start[static_cast<size_t>((g.x0 - low) / ws.bucket_width) + 1];
  }
  for (size_t b = 0; b < buckets; ++b) ws.bucket_start[b + 1] += ws.bucket_start[b];
  ws.bucket_fill.assign(ws.bucket_start.begin(), ws.bucket_start.end() - 1);
  ws.bucketed.resize(boxes);
  for (uint32_t j = 0; j < ws.gt.size(); ++j) {
    const Box& g = ws.gt[j];
    if (!crossed(g)) ws.bucketed[ws.bucket_fill[static_cast<size_t>((g.x0 - low) / ws.bucket_width)]++] = j;
  }
}

// The GT boxes that can overlap or touch box b, by their left edges, as a
// range of ws.bucketed; the caller tests each.
std::pair<uint32_t, uint32_t> gt_near(const orvoFrameWorkspace& ws, const Box& b) {
  const size_t buckets = ws.bucket_start.size() - 1;
  if (buckets == 0) return {0, 0};
  const int64_t from = int64_t{b.x0} - ws.widest - ws.bucket_low, to = int64_t{b.x1} - ws.bucket_low;
  if (to < 0) return {0, 0};
  const size_t first = from <= 0 ? 0 : static_cast<size_t>(from / ws.bucket_width);
  const size_t last = std::min(buckets - 1, static_cast<size_t>(to / ws.bucket_width));
  if (first > last) return {0, 0};
  return {ws.bucket_start[first], ws.bucket_start[last + 1]};
}

inline bool overlap(const Box& a, const Box& b) {
  return std::max(a.x0, b.x0) <= std::min(a.x1, b.x1) && overlap_in_y(a, b);
}

// The pairs of an E box and a GT box that overlap or touch, the only ones
// whose F-measure can be above 0, into ws.pairs in row-major order (E boxes,
// then GT boxes ascending).
void overlapping_pairs(orvoFrameWorkspace& ws) {
  ws.pairs.clear();
  for (uint32_t k = 0; k < ws.e.size(); ++k) {
    const Box& e = ws.e[k];
    if (crossed(e)) continue;
    const auto [begin, end] = gt_near(ws, e);
    const size_t row = ws.pairs.size();
    for (uint32_t p = begin; p < end; ++p) {
      const uint32_t j = ws.bucketed[p];
      if (overlap(ws.gt[j], e)) ws.pairs.push_back({k, j});
    }
    std::sort(
        ws.pairs.begin() + static_cast<std::ptrdiff_t>(row), ws.pairs.end(),
        [](const orvoFrameWorkspace::Pair& a, const orvoFrameWorkspace::Pair& b) { return a.gt < b.gt; });
  }
}

void load_boxes(const orvoFrameEval& frame, orvoFrameWorkspace& ws) {
  const uint32_t gt_boxes = frame.gt.count(), e_boxes = frame.e.count();
  ws.gt.resize(gt_boxes);
  ws.e.resize(e_boxes);
  for (uint32_t j = 0; j < gt_boxes; ++j) ws.gt[j] = box_of(frame.gt.events[j]);
  for (uint32_t k = 0; k < e_boxes; ++k) ws.e[k] = box_of(frame.e.events[k]);
  bucket_gt(ws);
}

// The occlusion test is symmetric, so each pair of GT boxes is scored once
// and marks both.
void mark_occluded(orvoFrameEval* frame, float occlusion_threshold, const orvoFrameWorkspace& ws) {
  const uint32_t gt_boxes = frame->gt.count();
  const auto& gt = frame->gt.events;
  frame->occluded.assign(gt_boxes, 0);
  const double occlusion = occlusion_threshold;
  if (occlusion < 0.0) {
    // Below 0 boxes that do not overlap occlude each other too: every box
    // is occluded once the frame holds two objects.
    const bool two_objects =
        std::any_of(gt.begin(), gt.end(), [&](const _orvoEvent* g) { return g->id != gt.front()->id; });
    frame->occluded.assign(gt_boxes, two_objects ? 1 : 0);
  } else {
    // Each pair once, from its first box.
    for (uint32_t j = 0; j < gt_boxes; ++j) {
      const Box& a = ws.gt[j];
      if (crossed(a)) continue;
      const auto [begin, end] = gt_near(ws, a);
      for (uint32_t p = begin; p < end; ++p) {
        const uint32_t i = ws.bucketed[p];
        if (i <= j || !overlap(a, ws.gt[i]) || gt[i]->id == gt[j]->id) continue;
        if (overlapping_fmeasure(a, ws.gt[i]) > occlusion) frame->occluded[j] = frame->occluded[i] = 1;
      }
    }
  }
  int32_t occluded_count = 0;
  for (int32_t flag : frame->occluded) occluded_count += flag;
  frame->occluded_count = occluded_count;
}

}  // namespace

void orvo_eval_prepare_indexed(orvoFrameEval* frame, orvoEventsEval* owner, const orvoEventSet& gt,
                               const orvoEventSet& e, std::span<const int32_t> types, int32_t frame_number,
                               const orvoFrameIndex& gt_index, const orvoFrameIndex& e_index) {
  frame->eval = owner;
  frame->frame = frame_number;
  // An empty list still takes nothing: never a null pointer.
  static const int32_t kNone = 0;
  const int32_t* type_list = types.empty() ? &kNone : types.data();
  const uint32_t type_count = static_cast<uint32_t>(types.size());
  // Reserving the frame's unfiltered size up front keeps every selection at
  // its exact capacity: no growth slack across a long sequence.
  frame->gt.events.reserve(gt_index.events_of(frame_number).size());
  frame->e.events.reserve(e_index.events_of(frame_number).size());
  orvo_event_set_select_indexed(&frame->gt, &gt, gt_index, frame_number, type_list, type_count);
  orvo_event_set_select_indexed(&frame->e, &e, e_index, frame_number, type_list, type_count);
  finish_prepare(frame);
}

void orvo_eval_compute(orvoFrameEval* frame, float coverage_threshold, float occlusion_threshold,
                       orvoFrameWorkspace& ws) {
  frame->fp = frame->fn = frame->mt = frame->mo = frame->cd = 0;
  frame->fit = frame->fio = 0;
  const uint32_t gt_boxes = frame->gt.count(), e_boxes = frame->e.count();
  load_boxes(*frame, ws);
  ws.gt_covers.assign(gt_boxes, 0);
  ws.e_covers.assign(e_boxes, 0);

  // A record whose matrix was sized elsewhere is sized to its selections.
  if (frame->fmeasure.gt_count() != gt_boxes || frame->fmeasure.e_count() != e_boxes) size_matrix(frame);
  // Below 0 every pair passes the coverage test, also boxes that do not
  // overlap and score 0.
  const bool all_cover = coverage_threshold < 0.0f;
  ws.entries.clear();
  overlapping_pairs(ws);
  for (const orvoFrameWorkspace::Pair& pair : ws.pairs) {
    const uint32_t j = pair.gt, k = pair.e;
    const float score = static_cast<float>(overlapping_fmeasure(ws.e[k], ws.gt[j]));
    if (score > 0.0f) ws.entries.push_back({k, j, score});
    if (score > coverage_threshold && !all_cover) {
      if (ws.gt_covers[j] < 2) ++ws.gt_covers[j];
      if (ws.e_covers[k] < 2) ++ws.e_covers[k];
    }
  }
  frame->fmeasure.entries.assign(ws.entries.begin(), ws.entries.end());
  if (all_cover) {
    ws.gt_covers.assign(gt_boxes, static_cast<uint8_t>(std::min(e_boxes, 2u)));
    ws.e_covers.assign(e_boxes, static_cast<uint8_t>(std::min(gt_boxes, 2u)));
  }

  mark_occluded(frame, occlusion_threshold, ws);
  for (uint32_t j = 0; j < gt_boxes; ++j) {
    if (frame->occluded[j]) continue;
    if (ws.gt_covers[j] == 0) ++frame->fn;
    if (ws.gt_covers[j] > 1) ++frame->mt;
  }
  // With an occluded GT box in the frame the E side is not judged.
  if (frame->occluded_count == 0) {
    for (uint32_t k = 0; k < e_boxes; ++k) {
      if (ws.e_covers[k] == 0) ++frame->fp;
      if (ws.e_covers[k] > 1) ++frame->mo;
    }
    frame->cd = static_cast<int32_t>(int64_t{e_boxes} - int64_t{gt_boxes});
  }
}

void orvo_eval_scores_by_gt(const orvoFrameEval& frame, orvoFrameWorkspace& ws) {
  // A counting sort by column: the rows stay ascending within each.
  const uint32_t gt_boxes = frame.fmeasure.gt_count();
  ws.gt_start.assign(size_t{gt_boxes} + 1, 0);
  for (const orvoMatrixCell& cell : frame.fmeasure.entries) {
    if (cell.col < gt_boxes) ++ws.gt_start[cell.col + 1];
  }
  for (uint32_t j = 0; j < gt_boxes; ++j) ws.gt_start[j + 1] += ws.gt_start[j];
  ws.gt_fill.assign(ws.gt_start.begin(), ws.gt_start.end() - 1);
  ws.by_gt.resize(ws.gt_start[gt_boxes]);
  for (const orvoMatrixCell& cell : frame.fmeasure.entries) {
    if (cell.col < gt_boxes) ws.by_gt[ws.gt_fill[cell.col]++] = {cell.row, cell.value};
  }
}

void orvo_eval_positions(const orvoEventSelection& selection, const orvoEventSet& set,
                         const std::vector<uint32_t>& event_position, std::vector<uint32_t>& out) {
  out.resize(selection.count());
  const _orvoEvent* base = set.events.data();
  for (uint32_t n = 0; n < selection.count(); ++n) out[n] = event_position[selection.events[n] - base];
}

int orvo_events_eval_frame(orvoEventsEval* EE, uint32_t index) {
  if (EE == nullptr || index >= EE->frame_count() || index >= EE->gt.frame_count()) return -1;
  orvoFrameEval* frame = &EE->frames[index];
  orvo_events_eval_frame_prepare(frame, EE, EE->gt.frames[index]);
  return orvo_events_eval_frame_compute(frame, EE->coverage_threshold, EE->occlusion_threshold);
}

int orvo_events_eval_frame_prepare(orvoFrameEval* frame, orvoEventsEval* EE, int32_t frame_number) {
  if (frame == nullptr || EE == nullptr) return -1;
  frame->eval = EE;
  frame->frame = frame_number;
  const TypeFilter filter = filter_of(EE);
  orvo_event_set_select(&frame->gt, &EE->gt, frame_number, filter.types, filter.count);
  orvo_event_set_select(&frame->e, &EE->e, frame_number, filter.types, filter.count);
  finish_prepare(frame);
  return 1;
}

int orvo_events_eval_frame_compute(orvoFrameEval* frame, float coverage_threshold,
                                   float occlusion_threshold) {
  if (frame == nullptr) return -1;
  orvoFrameWorkspace ws;
  orvo_eval_compute(frame, coverage_threshold, occlusion_threshold, ws);
  return 0;
}
