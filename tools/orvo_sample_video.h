// The video of a synthetic sequence: each object of the truth drawn as a
// filled figure over a textured ground, frame by frame, so that the boxes of
// the sample have a picture under them. Deterministic: the same sequence
// gives the same pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/orvo_synth.h"

// Frame `frame` as a raw 32-bit frame (blue, green, red, 0; top row first)
// of width x height pixels.
void orvo_sample_video_frame(const orvoSynthSequence& sequence, int32_t width, int32_t height, int32_t frame,
                             std::vector<uint8_t>* pixels);

// Frames 0 ... frames - 1 written as an AVI through the video classes, with
// the encoder of `fourcc` at `quality` (0 ... 10000) and a key frame every
// `key_frame_every` frames (0: the encoder's own choice). False with *why
// when the file cannot be written.
bool orvo_sample_video_write(const std::string& path, const orvoSynthSequence& sequence, int32_t width,
                             int32_t height, int32_t frames, uint32_t fourcc, uint32_t quality,
                             uint32_t key_frame_every, std::string* why);
