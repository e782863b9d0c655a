// The video encoders that an AVI written by us can carry, the compression
// options chosen for one, and the chooser through which the user picks them
// (the compression dialog). Qt-free: the desktop program adapts the chooser to
// its UI services, tools and tests answer it themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/orvo_avi_bitmap.h"

// How an encoder takes the quality of the options.
enum class orvoAviQualityKind {
  none,    // lossless: nothing to set
  qscale,  // a fixed quantiser, 2 (best) ... 31
  crf,     // a constant rate factor, 0 (best) ... 51
};

struct orvoAviEncoder {
  uint32_t fourcc = 0;  // the tag written into the file; identifies the entry (0: full frames)
  std::string name;     // FFmpeg's encoder
  std::string description;
  bool lossless = false;
  orvoAviQualityKind quality = orvoAviQualityKind::none;
};

// The encoders this FFmpeg has, in the order offered: full frames, MJPEG,
// FFV1, HuffYUV, MPEG-4 part 2 as "DIVX" and "XVID", Microsoft MPEG-4 "MP42"
// and "DIV3", and H.264 when an encoder for it is installed.
const std::vector<orvoAviEncoder>& orvo_avi_encoders();
// The entry of a four-character code (case ignored), or null.
const orvoAviEncoder* orvo_avi_find_encoder(uint32_t fourcc);

// Flags of the options.
inline constexpr uint32_t orvoAviCompressKeyFrames = 0x4;  // key_frame_every applies
inline constexpr uint32_t orvoAviCompressDataRate = 0x2;   // bytes_per_second applies
inline constexpr uint32_t orvoAviCompressValid = 0x8;      // the options are filled in

// What the chooser may let the user set besides the encoder.
inline constexpr unsigned orvoAviChooseKeyFrames = 0x1;
inline constexpr unsigned orvoAviChooseDataRate = 0x2;

struct orvoAviCompressOptions {
  uint32_t type = orvo_fourcc('v', 'i', 'd', 's');
  uint32_t handler = 0;           // the chosen encoder's four-character code
  uint32_t key_frame_every = 0;   // with orvoAviCompressKeyFrames; otherwise the encoder's default
  uint32_t quality = 7500;        // 0 ... 10000
  uint32_t bytes_per_second = 0;  // with orvoAviCompressDataRate: a target rate instead of the quality
  uint32_t flags = 0;
};

// The quantiser or rate factor that a quality of 0 ... 10000 gives an
// encoder: qscale 2 + (10000 - quality) / 625 (7500: 6), crf (10000 -
// quality) x 23 / 2500 up to 51 (7500: 23, x264's own default); 0 for a
// lossless encoder.
int orvo_avi_quality_value(orvoAviQualityKind kind, uint32_t quality);

// The compression dialog. On entry *options holds the initial choice; the
// answer replaces it. False: the user cancelled.
class orvoAviCompressionChooser {
 public:
  virtual ~orvoAviCompressionChooser() = default;
  virtual bool ChooseCompression(const std::vector<orvoAviEncoder>& encoders, unsigned choose,
                                 orvoAviCompressOptions* options) = 0;
};

// Always answers with one encoder (and, when given, a key-frame interval and
// a quality): for tools and batch use.
class orvoAviFixedChooser : public orvoAviCompressionChooser {
 public:
  explicit orvoAviFixedChooser(uint32_t fourcc, uint32_t key_frame_every = 0, uint32_t quality = 7500)
      : fourcc_(fourcc), key_frame_every_(key_frame_every), quality_(quality) {}
  bool ChooseCompression(const std::vector<orvoAviEncoder>& encoders, unsigned choose,
                         orvoAviCompressOptions* options) override;

 private:
  uint32_t fourcc_;
  uint32_t key_frame_every_;
  uint32_t quality_;
};
