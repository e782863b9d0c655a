// CLEAR MOT (Bernardin and Stiefelhagen, "Evaluating Multiple Object Tracking
// Performance: The CLEAR MOT Metrics", 2008) as the reference evaluator
// computes it: per frame an optimal one-to-one matching of the pairs with IoU
// at least the threshold, preferring the pairs matched in the previous frame.
#pragma once

#include <cstdint>
#include <span>

#include "metrics/orvo_metrics_sequence.h"

struct orvoClearResult {
  double mota = 0.0;          // (TP - FP - IDSW) / GT boxes
  double motp = 0.0;          // mean IoU of the matches
  double moda = 0.0;          // (TP - FP) / GT boxes
  double clr_re = 0.0;        // TP / GT boxes
  double clr_pr = 0.0;        // TP / tracker boxes
  double mtr = 0.0;           // MT / GT IDs
  double ptr = 0.0;           // PT / GT IDs
  double mlr = 0.0;           // ML / GT IDs
  double smota = 0.0;         // (sum of match IoUs - FP - IDSW) / GT boxes
  double clr_f1 = 0.0;        // TP / (TP + (FN + FP) / 2)
  double fp_per_frame = 0.0;  // FP / frames
  double motal = 0.0;         // MOTA with log10(IDSW) in place of IDSW
  double motp_sum = 0.0;      // sum of the matches' IoUs
  int64_t clr_tp = 0;         // matches
  int64_t clr_fn = 0;         // GT boxes not matched
  int64_t clr_fp = 0;         // tracker boxes not matched
  int64_t idsw = 0;           // a GT ID matched to another tracker ID than when it was last matched
  int64_t mt = 0;             // GT IDs matched in more than 80 % of their frames
  int64_t pt = 0;             // in 20 % to 80 %
  int64_t ml = 0;             // in less than 20 %
  int64_t frag = 0;           // a GT ID's matching resumes after an interruption
  int64_t clr_frames = 0;
  // A sequence without GT or without tracker boxes, for which the reference
  // evaluator returns at once: CLR_Frames and the ratios stay 0, MLR is 1.
  // For a combination: every sequence was such.
  bool shortcut = false;
};

// One sequence; threshold is the IoU a match needs (default 0.5).
orvoClearResult orvo_clear_evaluate(const orvoMetricsSequence& sequence, double threshold);
// Sums the counts of the sequences and derives the ratios from the sums.
orvoClearResult orvo_clear_combine(std::span<const orvoClearResult> sequences);
