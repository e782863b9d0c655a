// Tinting by a colour, as the image conversions and the drawing both do it:
// each channel of a pixel is scaled by the colour's channel / 255, rounded.
#pragma once

#include <cstdint>

#include "base/orvo_colours.h"

class PixTint {
 public:
  // `color` is a Windows RGB value 0x00BBGGRR; white leaves pixels as they are.
  explicit constexpr PixTint(uint32_t color)
      : factor_{static_cast<uint32_t>(orvo_colorref_blue(color)),
                static_cast<uint32_t>(orvo_colorref_green(color)),
                static_cast<uint32_t>(orvo_colorref_red(color))},
        plain_((color & ORVO_COLORREF_WHITE) == ORVO_COLORREF_WHITE) {}

  constexpr bool plain() const { return plain_; }
  // Channel 0 blue, 1 green, 2 red: the byte order of an RGB pixel.
  constexpr uint8_t operator()(int channel, uint8_t value) const {
    return static_cast<uint8_t>((value * factor_[channel] + 127) / 255);
  }

 private:
  uint32_t factor_[3];
  bool plain_;
};
