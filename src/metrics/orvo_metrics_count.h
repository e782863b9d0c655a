// Counts of boxes and IDs after preprocessing.
#pragma once

#include <cstdint>
#include <span>

#include "metrics/orvo_metrics_sequence.h"

struct orvoCountResult {
  int64_t dets = 0;     // tracker boxes
  int64_t gt_dets = 0;  // GT boxes
  int64_t ids = 0;      // tracker IDs
  int64_t gt_ids = 0;   // GT IDs
};

orvoCountResult orvo_count_evaluate(const orvoMetricsSequence& sequence);
orvoCountResult orvo_count_combine(std::span<const orvoCountResult> sequences);
