// The stored audio formats an AVI written by us can carry, and the chooser
// through which the user picks one (the format chooser of the audio
// compression services). Qt-free: the desktop program adapts the chooser to
// its UI services, tools and tests answer it themselves.
#pragma once

#include <string>
#include <vector>

#include "platform/media/orvo_avi_wave.h"

// One format offered.
struct orvoAudioFormatChoice {
  orvoWaveFormat format;
  std::string name;        // "PCM", "MPEG Layer-3" ...
  std::string attributes;  // "48000 Hz, 16 bit, stereo", "128 kbit/s, 48000 Hz, stereo"
};

// The formats 16-bit PCM `source` converts into, keeping its channels and
// rate, in the order offered: 16-bit PCM, CCITT A-law and u-law, IMA and
// Microsoft ADPCM, MPEG layer 3 at several bit rates when an encoder for it
// is installed, AC-3 at several bit rates (32, 44.1 and 48 kHz only). A
// format is offered only when its encoder opens for these numbers. Empty
// when `source` is not 16-bit PCM.
std::vector<orvoAudioFormatChoice> orvo_audio_formats(const orvoWaveFormat& source);

// The format chooser. On entry *format holds the initial choice; the answer
// replaces it. False: the user cancelled.
class orvoAudioFormatChooser {
 public:
  virtual ~orvoAudioFormatChooser() = default;
  virtual bool ChooseFormat(const std::vector<orvoAudioFormatChoice>& formats, orvoWaveFormat* format) = 0;
};

// Always answers with the first offered format of a tag (and, when given, of
// a bit rate in kbit/s): for tools and batch use. Cancels when none is offered.
class orvoAudioFixedChooser : public orvoAudioFormatChooser {
 public:
  explicit orvoAudioFixedChooser(uint16_t format_tag, int kilobits_per_second = 0)
      : format_tag_(format_tag), kilobits_per_second_(kilobits_per_second) {}
  bool ChooseFormat(const std::vector<orvoAudioFormatChoice>& formats, orvoWaveFormat* format) override;

 private:
  uint16_t format_tag_;
  int kilobits_per_second_;
};
