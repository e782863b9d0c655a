// Results of several classes combined into one, as the reference evaluator
// combines them: by detections (counts summed, scores recomputed from the
// sums, as sequences combine) or by classes (counts summed, each score the
// plain mean over the classes, a class without any box counting with its
// zeros).
#pragma once

#include <span>

#include "metrics/orvo_metrics.h"

enum class orvoClassCombination { detections, classes };

// The families that all classes hold, combined; the classes in their order of
// evaluation (the means and sums are taken in that order).
orvoMetricsResult orvo_metrics_combine_classes(std::span<const orvoMetricsResult> classes,
                                               orvoClassCombination how);
