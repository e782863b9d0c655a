// VACE (Kasturi et al., "Framework for Performance Evaluation of Face, Text,
// and Vehicle Detection and Tracking in Video", PAMI 2009) as the reference
// evaluator computes it: the tracks' temporal correspondence (STDA, ATA) and
// the frames' spatial correspondence (FDA, SFDA).
#pragma once

#include <cstdint>
#include <span>

#include "metrics/orvo_metrics_sequence.h"

struct orvoVaceResult {
  // Sum over the GT and tracker IDs paired one to one (maximum total) of
  // their temporal IoU: frames in which the pair's IoU reaches the threshold,
  // over the frames in which either is present.
  double stda = 0.0;
  double ata = 0.0;  // STDA / ((tracker IDs + GT IDs) / 2)
  // Sum over the frames with boxes on both sides of the frame's optimal
  // matching's IoU sum over (GT boxes + tracker boxes) / 2.
  double fda = 0.0;
  double sfda = 0.0;                // FDA / non-empty frames
  int64_t ids = 0;                  // tracker IDs
  int64_t gt_ids = 0;               // GT IDs
  int64_t non_empty_timesteps = 0;  // frames with a box on either side
  // No frame had boxes on both sides: the reference keeps FDA an integer 0.
  bool fda_whole = true;
};

// threshold: the IoU at which a pair's boxes correspond in a frame (0.5).
orvoVaceResult orvo_vace_evaluate(const orvoMetricsSequence& sequence, double threshold);
// Sums STDA, FDA and the counts, and derives ATA and SFDA from the sums.
orvoVaceResult orvo_vace_combine(std::span<const orvoVaceResult> sequences);
