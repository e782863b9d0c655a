// Which benchmarks a folder holds in the batch command's layout: gt/ and
// trackers/ side by side, as MOTChallenge (gt/mot_challenge/seqmaps/
// BENCH-SPLIT.txt, gt/mot_challenge/BENCH-SPLIT/ and
// trackers/mot_challenge/BENCH-SPLIT/), KITTI (gt/label_02/ and
// gt/evaluate_tracking.seqmap.SPLIT) or BDD100K (gt/*.json) lay them out.
#pragma once

#include <QString>
#include <vector>

#include "datasets/orvo_benchmark_layout.h"

// Every benchmark and split found, in name order. False, with *why naming
// the folder and what it lacks, when there is none.
bool FindBenchmarks(const QString& folder, std::vector<orvoBenchmarkLayout>* layouts, QString* why);
