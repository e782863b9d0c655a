// Frame records: selecting a frame's boxes, scoring its box pairs, the
// occlusion test and the configuration errors.
#include "eval/orvo_eval_frames.h"

#include <algorithm>
#include <new>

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

inline bool apart(const Box& a, const Box& b) {
  return std::max(a.x0, b.x0) > std::min(a.x1, b.x1) || std::max(a.y0, b.y0) > std::min(a.y1, b.y1);
}

Box box_of(const _orvoEvent* event) {
  return {event->x0, event->y0, event->x1, event->y1, orvo_event_set_area(event)};
}

struct TypeFilter {
  const int32_t* types;
  uint32_t count;
};

// The user's filter, else the GT set's own types. An empty GT type list is
// still a list: it takes nothing, so that E boxes are only ever evaluated for
// types that the GT set has.
TypeFilter filter_of(const orvoEventsEval* EE) {
  static const int32_t kNone = 0;
  const std::vector<int32_t>& list = EE->has_type_filter() ? EE->types : EE->gt.types;
  return {list.empty() ? &kNone : list.data(), static_cast<uint32_t>(list.size())};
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

// Positions j of the GT boxes that overlap or touch e, ascending; the only
// pairs whose F-measure can be above 0.
uint32_t overlapping_gt(const Box& e, orvoFrameWorkspace& ws) {
  const uint32_t count = static_cast<uint32_t>(ws.gx0.size());
  const int32_t* x0 = ws.gx0.data();
  const int32_t* y0 = ws.gy0.data();
  const int32_t* x1 = ws.gx1.data();
  const int32_t* y1 = ws.gy1.data();
  uint32_t* hits = ws.hits.data();
  uint32_t n = 0;
  for (uint32_t j = 0; j < count; ++j) {
    // Both tests are evaluated, without a branch, so that the loop vectorises.
    const bool in_x = std::max(x0[j], e.x0) <= std::min(x1[j], e.x1);
    const bool in_y = std::max(y0[j], e.y0) <= std::min(y1[j], e.y1);
    hits[n] = j;
    n += static_cast<uint32_t>(in_x && in_y);
  }
  return n;
}

void load_boxes(const orvoFrameEval& frame, orvoFrameWorkspace& ws) {
  const uint32_t gt_boxes = frame.gt.count(), e_boxes = frame.e.count();
  ws.gt.resize(gt_boxes);
  ws.e.resize(e_boxes);
  ws.gx0.resize(gt_boxes);
  ws.gy0.resize(gt_boxes);
  ws.gx1.resize(gt_boxes);
  ws.gy1.resize(gt_boxes);
  ws.hits.resize(gt_boxes);
  for (uint32_t j = 0; j < gt_boxes; ++j) {
    const Box g = box_of(frame.gt.events[j]);
    ws.gt[j] = g;
    ws.gx0[j] = g.x0;
    ws.gy0[j] = g.y0;
    ws.gx1[j] = g.x1;
    ws.gy1[j] = g.y1;
  }
  for (uint32_t k = 0; k < e_boxes; ++k) ws.e[k] = box_of(frame.e.events[k]);
}

// The occlusion test is symmetric, so each pair of GT boxes is scored once
// and marks both. Below 0 boxes that do not overlap occlude each other too.
void mark_occluded(orvoFrameEval* frame, float occlusion_threshold, const orvoFrameWorkspace& ws) {
  const uint32_t gt_boxes = frame->gt.count();
  frame->occluded.assign(gt_boxes, 0);
  const double occlusion = occlusion_threshold;
  const bool apart_occlude = occlusion < 0.0;
  for (uint32_t j = 0; j < gt_boxes; ++j) {
    const Box& a = ws.gt[j];
    const int32_t id = frame->gt.events[j]->id;
    for (uint32_t i = j + 1; i < gt_boxes; ++i) {
      const bool far = apart(a, ws.gt[i]);
      if ((far && !apart_occlude) || frame->gt.events[i]->id == id) continue;
      if (far || overlapping_fmeasure(a, ws.gt[i]) > occlusion) frame->occluded[j] = frame->occluded[i] = 1;
    }
  }
  int32_t occluded_count = 0;
  for (int32_t flag : frame->occluded) occluded_count += flag;
  frame->occluded_count = occluded_count;
}

}  // namespace

void orvo_eval_prepare_indexed(orvoFrameEval* frame, orvoEventsEval* EE, int32_t frame_number) {
  frame->eval = EE;
  frame->frame = frame_number;
  const TypeFilter filter = filter_of(EE);
  // Reserving the frame's unfiltered size up front keeps every selection at
  // its exact capacity: no growth slack across a long sequence.
  frame->gt.events.reserve(EE->gt_index.events_of(frame_number).size());
  frame->e.events.reserve(EE->e_index.events_of(frame_number).size());
  orvo_event_set_select_indexed(&frame->gt, &EE->gt, EE->gt_index, frame_number, filter.types, filter.count);
  orvo_event_set_select_indexed(&frame->e, &EE->e, EE->e_index, frame_number, filter.types, filter.count);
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
  for (uint32_t k = 0; k < e_boxes; ++k) {
    const Box& e = ws.e[k];
    const uint32_t n = overlapping_gt(e, ws);
    for (uint32_t h = 0; h < n; ++h) {
      const uint32_t j = ws.hits[h];
      const float score = static_cast<float>(overlapping_fmeasure(e, ws.gt[j]));
      if (score > 0.0f) ws.entries.push_back({k, j, score});
      if (score > coverage_threshold && !all_cover) {
        if (ws.gt_covers[j] < 2) ++ws.gt_covers[j];
        if (ws.e_covers[k] < 2) ++ws.e_covers[k];
      }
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

orvoFrameEval* orvo_events_eval_frame_new() { return new (std::nothrow) orvoFrameEval(); }

int orvo_events_eval_frame_free(orvoFrameEval* frame) {
  delete frame;
  return 0;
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
