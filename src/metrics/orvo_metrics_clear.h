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
  // A mean over classes (orvo_metrics_classes.h): its sums of IoUs are reals
  // even where nothing was matched.
  bool averaged = false;
};

// A GT track's class by the share of its frames in which it is matched.
enum class orvoTrackClass : uint8_t { mostly_tracked, partially_tracked, mostly_lost };
orvoTrackClass orvo_clear_track_class(int64_t matched, int64_t frames);

// One match of a frame as CLEAR chose it.
struct orvoClearMatch {
  uint32_t gt;                // position of the GT box within its frame
  uint32_t tracker;           // position of the tracker box within its frame
  uint32_t pair;              // index of the pair within the frame's pairs
  uint32_t previous_tracker;  // an ID switch: the dense tracker ID matched last; else kOrvoNoSwitch
  bool fragment;              // the GT ID was matched before, but not in the previous frame
};
inline constexpr uint32_t kOrvoNoSwitch = UINT32_MAX;

// Receives the matches of the frames that CLEAR matches, in frame order, each
// frame's sorted by GT position. Frames without GT or without tracker boxes,
// and every frame of a sequence without either, are not reported.
class orvoClearObserver {
 public:
  virtual ~orvoClearObserver() = default;
  virtual void frame(uint32_t timestep, std::span<const orvoClearMatch> matches) = 0;
};

// One sequence; threshold is the IoU a match needs (default 0.5).
orvoClearResult orvo_clear_evaluate(const orvoMetricsSequence& sequence, double threshold,
                                    orvoClearObserver* observer = nullptr);
// Sums the counts of the sequences and derives the ratios from the sums.
orvoClearResult orvo_clear_combine(std::span<const orvoClearResult> sequences);
