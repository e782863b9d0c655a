// Synthetic driving benchmarks in the KITTI 2D-box and BDD100K layouts, for
// the bundled examples and the benchmark: objects of every type crossing a
// 1242 x 375 (KITTI) or 1280 x 720 (BDD100K) view, ignore regions (DontCare,
// crowds, distractors), and trackers with box noise, misses, identity
// switches, confused classes and false boxes. Deterministic for a seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct orvoSynthTracker {
  std::string name;
  double noise = 0.03;       // box noise, relative to the box size
  double miss = 0.05;        // a box not reported
  double switches = 0.004;   // per object and frame: the tracker's ID changes
  double confusion = 0.03;   // a box reported under another class
  double false_boxes = 1.0;  // per frame
};

struct orvoSynthDataset {
  bool kitti = false;  // else BDD100K
  int32_t sequences = 3;
  int32_t frames = 100;
  int32_t objects = 10;  // in view at once
  uint64_t seed = 1;
  std::vector<orvoSynthTracker> trackers;
};

// Writes the benchmark under folder: KITTI gt/label_02/<seq>.txt,
// gt/evaluate_tracking.seqmap.training and trackers/<name>/data/<seq>.txt;
// BDD100K gt/<video>.json and trackers/<name>/data/<video>.json. Returns the
// number of GT boxes written; false (and -1) when a file cannot be written,
// with *why naming it.
int64_t orvo_synth_dataset(const orvoSynthDataset& dataset, const std::string& folder, std::string* why);
