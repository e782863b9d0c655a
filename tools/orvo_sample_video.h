// The video of a synthetic sequence: each object of the truth drawn as a
// filled figure over a textured ground, frame by frame, so that the boxes of
// the sample have a picture under them. Deterministic: the same sequence
// gives the same pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/orvo_synth.h"

class orvoSampleVideo {
 public:
  orvoSampleVideo(const orvoSynthSequence& sequence, int32_t width, int32_t height);
  // Frame `frame` as a raw 32-bit frame (blue, green, red, 0; top row first)
  // of width x height pixels.
  void Frame(int32_t frame, std::vector<uint8_t>* pixels) const;

 private:
  int32_t width_;
  int32_t height_;
  std::vector<uint8_t> ground_;
  std::vector<std::vector<_orvoEvent>> boxes_;  // by frame, nearest last
};

// Frames 0 ... frames - 1 written as an AVI through the video classes, with
// the encoder of `fourcc` at `quality` (0 ... 10000) and a key frame every
// `key_frame_every` frames (0: the encoder's own choice). False with *why
// when the file cannot be written.
bool orvo_sample_video_write(const std::string& path, const orvoSynthSequence& sequence, int32_t width,
                             int32_t height, int32_t frames, uint32_t fourcc, uint32_t quality,
                             uint32_t key_frame_every, std::string* why);
