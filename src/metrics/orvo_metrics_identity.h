// Identity metrics (Ristani et al., "Performance Measures and a Data Set for
// Multi-Target, Multi-Camera Tracking", 2016): GT and tracker IDs are paired
// one to one over the whole sequence so that the frames in which a pair's
// boxes have IoU at least the threshold are the most (IDTP).
#pragma once

#include <cstdint>
#include <span>

#include "metrics/orvo_metrics_sequence.h"

struct orvoIdentityResult {
  double idf1 = 0.0;  // IDTP / (IDTP + (IDFN + IDFP) / 2)
  double idr = 0.0;   // IDTP / (IDTP + IDFN)
  double idp = 0.0;   // IDTP / (IDTP + IDFP)
  int64_t idtp = 0;
  int64_t idfn = 0;  // GT boxes - IDTP
  int64_t idfp = 0;  // tracker boxes - IDTP
  // A sequence without GT or without tracker boxes (the ratios stay 0).
  bool shortcut = false;
};

orvoIdentityResult orvo_identity_evaluate(const orvoMetricsSequence& sequence, double threshold);
orvoIdentityResult orvo_identity_combine(std::span<const orvoIdentityResult> sequences);
