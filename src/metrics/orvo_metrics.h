// The standard tracking metrics of a matched sequence, one family or several
// at once, and their combination over sequences: the entry points of the
// metrics library. Loading files and preparing the sequence are
// orvo_metrics_sequence.h; tables and CSV are orvo_metrics_table.h.
#pragma once

#include <span>

#include "metrics/orvo_metrics_clear.h"
#include "metrics/orvo_metrics_count.h"
#include "metrics/orvo_metrics_hota.h"
#include "metrics/orvo_metrics_identity.h"
#include "metrics/orvo_metrics_vace.h"

// Families, as bits of orvoMetricsResult::families.
enum : unsigned {
  ORVO_METRICS_HOTA = 1,
  ORVO_METRICS_CLEAR = 2,
  ORVO_METRICS_IDENTITY = 4,
  ORVO_METRICS_COUNT = 8,
  ORVO_METRICS_VACE = 16,
  ORVO_METRICS_ALL = 31,
  // The families the reference evaluator computes unless asked for others.
  ORVO_METRICS_STANDARD = ORVO_METRICS_HOTA | ORVO_METRICS_CLEAR | ORVO_METRICS_IDENTITY | ORVO_METRICS_COUNT,
};

struct orvoMetricsResult {
  unsigned families = 0;  // which of the records below hold results
  orvoHotaResult hota;
  orvoClearResult clear;
  orvoIdentityResult identity;
  orvoCountResult count;
  orvoVaceResult vace;
};

// iou_threshold is the IoU a match needs in CLEAR, Identity and VACE (0.5 by
// default; HOTA uses its own thresholds). The per-frame work is shared among
// up to `threads` threads (0: one per core); the results are the same.
orvoMetricsResult orvo_metrics_evaluate(const orvoMetricsSequence& sequence, unsigned families,
                                        double iou_threshold = 0.5, unsigned threads = 1);
// The families that all sequences hold, combined.
orvoMetricsResult orvo_metrics_combine(std::span<const orvoMetricsResult> sequences);
