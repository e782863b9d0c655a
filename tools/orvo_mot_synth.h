// Synthetic MOTChallenge sequences for the benchmarks: objects entering and
// leaving a 1920 x 1080 view, a tracker with box noise, misses, broken tracks,
// exchanged IDs and false tracks, written straight to gt.txt and tracker
// files. Deterministic for a seed; memory follows the objects in view only.
#pragma once

#include <cstdint>
#include <string>

struct orvoMotSynth {
  int32_t frames = 760;
  int32_t objects = 28;           // in view at once
  double track_length = 430;      // mean frames of a GT track
  double fragment_length = 120;   // mean frames before the tracker loses an object
  double false_per_frame = 0.15;  // false tracks started per frame
  double switch_rate = 0.0;       // per frame: two objects exchange their tracker IDs
  uint64_t seed = 13;
};

// False when either file cannot be written.
bool orvo_mot_synth_write(const orvoMotSynth& synth, const std::string& gt_path,
                          const std::string& tracker_path);
