// The per-frame part of the evaluation, shared by the sequence pass and the
// plain frame operations: scoring a frame's box pairs, the occlusion flags,
// the configuration errors, and reading the frame's coverings back. Internal
// to the engine.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "eval/orvo_events_eval.h"
#include "events/orvo_frame_index.h"

// A box's edges and area, copied out of the set so that the pair loops read
// contiguous memory.
struct orvoEvalBox {
  int32_t x0, y0, x1, y1;
  double area;
};

// Scratch space of one frame's computation, reused from frame to frame.
struct orvoFrameWorkspace {
  std::vector<orvoEvalBox> gt, e;
  // The GT boxes in buckets by left edge, for finding the boxes that overlap.
  std::vector<uint32_t> bucketed, bucket_start, bucket_fill;
  int64_t bucket_low = 0, bucket_width = 1;
  int64_t widest = 0;  // the widest GT box's width
  struct Pair {
    uint32_t e, gt;
  };
  std::vector<Pair> pairs;                   // box pairs that overlap or touch, row-major
  std::vector<uint8_t> gt_covers, e_covers;  // coverings per box, saturated at 2
  std::vector<orvoMatrixCell> entries;       // the frame's scores, row-major
  // The scores again, by GT box: column j's E boxes are by_gt[gt_start[j]]
  // to by_gt[gt_start[j + 1] - 1], ascending.
  struct Score {
    uint32_t e;
    float value;
  };
  std::vector<uint32_t> gt_start, gt_fill;
  std::vector<Score> by_gt;
  std::vector<uint32_t> gt_column, e_row;  // id_map column / row of each box
};

// Selects the frame's boxes of the given types through frame indexes of the
// two sets and prepares the record as orvo_events_eval_frame_prepare does;
// owner is the context the record belongs to.
void orvo_eval_prepare_indexed(orvoFrameEval* frame, orvoEventsEval* owner, const orvoEventSet& gt,
                               const orvoEventSet& e, std::span<const int32_t> types, int32_t frame_number,
                               const orvoFrameIndex& gt_index, const orvoFrameIndex& e_index);

// Scores every overlapping pair, sets the occlusion flags and counts the
// configuration errors of a selected frame.
void orvo_eval_compute(orvoFrameEval* frame, float coverage_threshold, float occlusion_threshold,
                       orvoFrameWorkspace& ws);

// Sorts the frame's stored scores by GT box into ws.by_gt.
void orvo_eval_scores_by_gt(const orvoFrameEval& frame, orvoFrameWorkspace& ws);

// Calls visit(j, k, fmeasure) for every pair in which E box k covers GT box j
// (its box F-measure is above the threshold), GT boxes outer and E boxes
// inner, both ascending: the order in which the definitions add them up.
// Below 0 every pair covers, also those that do not overlap.
template <class Visit>
void orvo_eval_for_each_covering(const orvoFrameEval& frame, float coverage_threshold, orvoFrameWorkspace& ws,
                                 Visit&& visit) {
  if (frame.fmeasure.entries.empty() && !(coverage_threshold < 0.0f)) return;
  orvo_eval_scores_by_gt(frame, ws);
  const uint32_t gt_boxes = frame.fmeasure.gt_count(), e_boxes = frame.fmeasure.e_count();
  for (uint32_t j = 0; j < gt_boxes; ++j) {
    uint32_t p = ws.gt_start[j];
    const uint32_t end = ws.gt_start[j + 1];
    if (coverage_threshold < 0.0f) {
      for (uint32_t k = 0; k < e_boxes; ++k) {
        float value = 0.0f;
        if (p < end && ws.by_gt[p].e == k) value = ws.by_gt[p++].value;
        visit(j, k, value);
      }
    } else {
      for (; p < end; ++p) {
        if (ws.by_gt[p].value > coverage_threshold) visit(j, ws.by_gt[p].e, ws.by_gt[p].value);
      }
    }
  }
}

// Each box's id_map column (GT) or row (E), from the per-event lookup that
// init builds.
void orvo_eval_positions(const orvoEventSelection& selection, const orvoEventSet& set,
                         const std::vector<uint32_t>& event_position, std::vector<uint32_t>& out);
