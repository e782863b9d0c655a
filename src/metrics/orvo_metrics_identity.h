// Identity metrics (Ristani et al., "Performance Measures and a Data Set for
// Multi-Target, Multi-Camera Tracking", 2016): GT and tracker IDs are paired
// one to one over the whole sequence so that the frames in which a pair's
// boxes have IoU at least the threshold are the most (IDTP).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

// A pair of the one-to-one pairing: dense GT and tracker IDs, and the frames
// in which their boxes have IoU at least the threshold (their IDTP).
struct orvoIdentityPair {
  uint32_t gt;
  uint32_t tracker;
  int64_t frames;
};

// *pairing, when given, receives the pairs chosen, by GT ID.
orvoIdentityResult orvo_identity_evaluate(const orvoMetricsSequence& sequence, double threshold,
                                          std::vector<orvoIdentityPair>* pairing = nullptr);
orvoIdentityResult orvo_identity_combine(std::span<const orvoIdentityResult> sequences);
