// HOTA (Luiten et al., "HOTA: A Higher Order Metric for Evaluating
// Multi-Object Tracking", IJCV 2020) as the reference evaluator computes it:
// a global alignment score per ID pair weights the per-frame matching, and
// every value is given at the 19 IoU thresholds alpha = 0.05, 0.10 ... 0.95.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "metrics/orvo_metrics_sequence.h"

inline constexpr int kHotaAlphas = 19;
using orvoHotaCurve = std::array<double, kHotaAlphas>;

// The thresholds, computed as the reference does (0.05 + a * 0.05).
double orvo_hota_alpha(int a);
// Mean over the thresholds (the "AUC" of the reference's tables).
double orvo_hota_mean(const orvoHotaCurve& curve);

struct orvoHotaResult {
  orvoHotaCurve hota{};   // sqrt(DetA * AssA)
  orvoHotaCurve deta{};   // TP / (TP + FN + FP)
  orvoHotaCurve assa{};   // mean over matches of the match's ID pair's association IoU
  orvoHotaCurve detre{};  // TP / (TP + FN)
  orvoHotaCurve detpr{};  // TP / (TP + FP)
  orvoHotaCurve assre{};
  orvoHotaCurve asspr{};
  orvoHotaCurve loca{};  // mean IoU of the matches
  orvoHotaCurve owta{};  // sqrt(DetRe * AssA)
  orvoHotaCurve hota_tp{}, hota_fn{}, hota_fp{};
  double hota0 = 0.0;      // HOTA(0): HOTA at the lowest threshold
  double loca0 = 0.0;      // LocA(0)
  double hotaloca0 = 0.0;  // HOTA(0) * LocA(0)
  // A sequence without GT or without tracker boxes (HOTA(0) and
  // HOTALocA(0) stay 0, LocA is 1).
  bool shortcut = false;
};

// The per-frame work is shared among up to `threads` threads (0: one per
// core); the result is the same however many.
orvoHotaResult orvo_hota_evaluate(const orvoMetricsSequence& sequence, unsigned threads = 1);
// Counts are summed; AssA, AssRe, AssPr and LocA are weighted by HOTA_TP.
orvoHotaResult orvo_hota_combine(std::span<const orvoHotaResult> sequences);
