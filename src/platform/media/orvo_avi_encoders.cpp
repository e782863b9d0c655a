/*
 * Lists the AVI video encoders that the linked FFmpeg can provide, turns a quality of 0 ... 10000
 * into each encoder's own scale, and gives a fixed answer to the compression chooser. A static
 * table of candidates is filtered once, on first call, by asking FFmpeg for each candidate's
 * encoder names in order. orvo_avi_find_encoder and orvoAviFixedChooser both match against that
 * filtered list by four-character code, ignoring case.
 */
#include "platform/media/orvo_avi_encoders.h"

#include <algorithm>

#include "platform/media/orvo_ffmpeg.h"

namespace {

struct Candidate {
  uint32_t fourcc;
  // Alternatives in order of preference; a null entry ends them, and the first name FFmpeg knows
  // wins.
  const char* const names[2];  // FFmpeg's encoders for it, preferred first
  const char* description;
  bool lossless;
  orvoAviQualityKind quality;
};

const Candidate kCandidates[] = {
    {0, {"rawvideo", nullptr}, "Full frames (uncompressed)", true, orvoAviQualityKind::none},
    {orvo_fourcc('M', 'J', 'P', 'G'), {"mjpeg", nullptr}, "Motion JPEG", false, orvoAviQualityKind::qscale},
    {orvo_fourcc('F', 'F', 'V', '1'), {"ffv1", nullptr}, "FFV1 (lossless)", true, orvoAviQualityKind::none},
    {orvo_fourcc('H', 'F', 'Y', 'U'),
     {"huffyuv", nullptr},
     "HuffYUV (lossless)",
     true,
     orvoAviQualityKind::none},
    {orvo_fourcc('D', 'I', 'V', 'X'),
     {"mpeg4", nullptr},
     "MPEG-4 part 2 (DivX)",
     false,
     orvoAviQualityKind::qscale},
    {orvo_fourcc('X', 'V', 'I', 'D'),
     {"mpeg4", nullptr},
     "MPEG-4 part 2 (Xvid)",
     false,
     orvoAviQualityKind::qscale},
    {orvo_fourcc('M', 'P', '4', '2'),
     {"msmpeg4v2", nullptr},
     "Microsoft MPEG-4 version 2",
     false,
     orvoAviQualityKind::qscale},
    {orvo_fourcc('D', 'I', 'V', '3'),
     {"msmpeg4", nullptr},
     "Microsoft MPEG-4 version 3 (DivX 3)",
     false,
     orvoAviQualityKind::qscale},
    {orvo_fourcc('H', '2', '6', '4'), {"libx264", "libopenh264"}, "H.264", false, orvoAviQualityKind::crf},
};

}  // namespace

const std::vector<orvoAviEncoder>& orvo_avi_encoders() {
  // Built on the first call only, so the list does not change for the rest of the run.
  static const std::vector<orvoAviEncoder> encoders = [] {
    std::vector<orvoAviEncoder> found;
    for (const Candidate& c : kCandidates) {
      for (const char* name : c.names) {
        // The break keeps one entry per candidate: H.264 appears once, with libx264 when present,
        // else libopenh264.
        if (name && avcodec_find_encoder_by_name(name)) {
          found.push_back({c.fourcc, name, c.description, c.lossless, c.quality});
          break;
        }
      }
    }
    return found;
  }();
  return encoders;
}

const orvoAviEncoder* orvo_avi_find_encoder(uint32_t fourcc) {
  const std::vector<orvoAviEncoder>& encoders = orvo_avi_encoders();
  const auto it = std::find_if(encoders.begin(), encoders.end(),
                               [&](const orvoAviEncoder& e) { return orvo_fourcc_same(e.fourcc, fourcc); });
  return it == encoders.end() ? nullptr : &*it;
}

int orvo_avi_quality_value(orvoAviQualityKind kind, uint32_t quality) {
  // Quality above 10000 counts as 10000, which keeps 10000 - q from going negative.
  const int q = static_cast<int>(std::min<uint32_t>(quality, 10000));
  switch (kind) {
    case orvoAviQualityKind::qscale:
      // Integer steps of 625: quality 10000 gives 2, 7500 gives 2 + 4 = 6, and 0 gives 2 + 16 =
      // 18.
      return 2 + (10000 - q) / 625;
    case orvoAviQualityKind::crf:
      // 10000 gives 0, 7500 gives 23, and 0 gives 92, which is capped to 51.
      return std::min(51, (10000 - q) * 23 / 2500);
    case orvoAviQualityKind::none:
      break;
  }
  return 0;
}

bool orvoAviFixedChooser::ChooseCompression(const std::vector<orvoAviEncoder>& encoders, unsigned choose,
                                            orvoAviCompressOptions* options) {
  const bool offered = std::any_of(encoders.begin(), encoders.end(), [&](const orvoAviEncoder& e) {
    return orvo_fourcc_same(e.fourcc, fourcc_);
  });
  // A code missing from the offered list answers like a cancel, and the options are left
  // untouched.
  if (!offered) return false;
  options->handler = fourcc_;
  options->quality = quality_;
  // The interval is set only when one was given and the caller lets the user choose it; otherwise
  // key_frame_every and its flag keep what the options held.
  if (key_frame_every_ > 0 && (choose & orvoAviChooseKeyFrames)) {
    options->key_frame_every = key_frame_every_;
    options->flags |= orvoAviCompressKeyFrames;
  }
  options->flags |= orvoAviCompressValid;
  return true;
}
