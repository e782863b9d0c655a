// Conversions for display (any type into 8-bit or RGB through a value
// window) and from 8-bit into the other types.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/pixcore.h"
#include "imaging/pixtint.h"

namespace {

// Maps a value onto 0 ... 255 as the header describes.
class Window {
 public:
  // The range is taken in double, so max minus min cannot overflow float. For min 0 and max 1000
  // the linear scale is 255 / 1000 = 0.255. The log curve is kept only for a positive range; a
  // zero or negative range falls back to the linear rules.
  Window(float min, float max, bool log)
      : min_(min), range_(static_cast<double>(max) - static_cast<double>(min)) {
    // A NaN or infinite bound puts the window out of use, and every value then maps to 0.
    dead_ = !std::isfinite(min) || !std::isfinite(max);
    log_ = log && range_ > 0;
    if (log_)
      log_range_ = std::log1p(range_);
    else if (range_ != 0)
      scale_ = 255.0 / range_;
  }

  // In log mode a value's offset d above min maps to 255 * log1p(d) / log1p(range). For min 0, max
  // 1000 and value 31 that is 255 * ln 32 / ln 1001, about 127.9, which rounds to 128. NaN input
  // gives 0.
  uint8_t operator()(double v) const {
    if (dead_ || std::isnan(v)) return 0;
    if (log_) {
      double d = v - min_;
      // Written as !(d > 0) so that offsets at or below min map to 0.
      if (!(d > 0)) return 0;
      if (d >= range_) return 255;
      return clamp_round(255.0 * std::log1p(d) / log_range_);
    }
    // A zero range acts as a step at min: below it gives 0, at or above it gives 255.
    if (range_ == 0) return v < min_ ? 0 : 255;
    // The same formula maps min to 0 and max to 255 even when max is below min, because the scale
    // is then negative.
    return clamp_round((v - min_) * scale_);
  }

 private:
  // The negated test also sends NaN to 0. Halves round up, so 127.5 becomes 128.
  static uint8_t clamp_round(double t) {
    if (!(t > 0)) return 0;
    if (t >= 255) return 255;
    return static_cast<uint8_t>(std::floor(t + 0.5));
  }

  double min_;
  double range_;
  // Used only by the linear path with a nonzero range.
  double scale_ = 0;
  // Read only when log_ is set, and then it holds log1p(range_).
  double log_range_ = 1;
  bool dead_ = false;
  bool log_ = false;
};

// memcpy reads values at any byte address, which pixel_step-spaced data may need, and it does so
// without breaking aliasing rules.
template <class T>
T load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void store(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Only the bits kept by PixTypeMask are compared, so types that differ in other bits count as the
// same kind.
uint16_t kind(const ImageStruct* image) { return static_cast<uint16_t>(image->type & PixTypeMask); }

// Runs fn(dst_pixel, src_pixel) over the area both images share, after checking
// their kinds.
template <class Fn>
int each_pixel(ImageStruct* dst, uint16_t dst_kind, const ImageStruct* src, uint16_t src_kind, Fn fn) {
  // Returns -1 for a null image or a kind mismatch and 1 otherwise. The result is 1 even when
  // nothing is written.
  if (dst == nullptr || src == nullptr) return -1;
  if (kind(dst) != dst_kind || kind(src) != src_kind) return -1;
  // Only the overlap of the two sizes is visited. A 100x50 source into a 80x60 destination touches
  // 80x50 pixels.
  int32_t w = std::min(dst->xsize, src->xsize);
  int32_t h = std::min(dst->ysize, src->ysize);
  if (w <= 0 || h <= 0 || dst->data == nullptr || src->data == nullptr) return 1;
  for (int32_t j = 0; j < h; ++j) {
    // Each row start comes from ImagePixel, and pixels within a row advance by each image's own
    // pixel_step.
    uint8_t* d = ImagePixel(dst, 0, j);
    const uint8_t* s = ImagePixel(src, 0, j);
    for (int32_t i = 0; i < w; ++i, d += dst->pixel_step, s += src->pixel_step) fn(d, s);
  }
  return 1;
}

template <class Read>
int to8(ImageStruct* dst, const ImageStruct* src, uint16_t src_kind, float min, float max, bool log,
        Read read) {
  // One window is built per call, and the lambda captures it by reference for all pixels.
  Window window(min, max, log);
  return each_pixel(dst, PixType8, src, src_kind,
                    [&](uint8_t* d, const uint8_t* s) { *d = window(read(s)); });
}

// A complex pixel holds the real float at byte 0 and the imaginary float at byte 4.
double complex_re(const uint8_t* s) { return load<float>(s); }
double complex_im(const uint8_t* s) { return load<float>(s + 4); }
double complex_power(const uint8_t* s) {
  double re = load<float>(s);
  double im = load<float>(s + 4);
  // Squared magnitude in double: re 3 and im 4 give 25.
  return re * re + im * im;
}

}  // namespace

int Image8ToImage8(ImageStruct* dst, const ImageStruct* src, float min, float max) {
  // Even 8-bit input is rescaled. With min 50 and max 100, a value of 75 gives 127.5, which is
  // written as 128.
  return to8(dst, src, PixType8, min, max, false, [](const uint8_t* s) { return double(*s); });
}

int Image16ToImage8(ImageStruct* dst, const ImageStruct* src, float min, float max) {
  return to8(dst, src, PixType16, min, max, false,
             [](const uint8_t* s) { return double(load<uint16_t>(s)); });
}

int Image32ToImage8(ImageStruct* dst, const ImageStruct* src, float min, float max) {
  return to8(dst, src, PixType32, min, max, false, [](const uint8_t* s) { return double(load<int32_t>(s)); });
}

int ImageFloatToImage8(ImageStruct* dst, const ImageStruct* src, float min, float max) {
  return to8(dst, src, PixTypeFloat, min, max, false,
             [](const uint8_t* s) { return double(load<float>(s)); });
}

int ImageFloatLogToImage8(ImageStruct* dst, const ImageStruct* src, float min, float max) {
  return to8(dst, src, PixTypeFloat, min, max, true, [](const uint8_t* s) { return double(load<float>(s)); });
}

int ImageComplexReToImage8(ImageStruct* dst, const ImageStruct* src, float min, float max) {
  return to8(dst, src, PixTypeComplex, min, max, false, complex_re);
}

int ImageComplexReLogToImage8(ImageStruct* dst, const ImageStruct* src, float min, float max) {
  return to8(dst, src, PixTypeComplex, min, max, true, complex_re);
}

int ImageComplexImToImage8(ImageStruct* dst, const ImageStruct* src, float min, float max) {
  return to8(dst, src, PixTypeComplex, min, max, false, complex_im);
}

int ImageComplexImLogToImage8(ImageStruct* dst, const ImageStruct* src, float min, float max) {
  return to8(dst, src, PixTypeComplex, min, max, true, complex_im);
}

int ImageComplexPowerToImage8(ImageStruct* dst, const ImageStruct* src, float min, float max) {
  return to8(dst, src, PixTypeComplex, min, max, false, complex_power);
}

int ImageComplexPowerLogToImage8(ImageStruct* dst, const ImageStruct* src, float min, float max) {
  return to8(dst, src, PixTypeComplex, min, max, true, complex_power);
}

int ImageRGBToImageRGB(ImageStruct* dst, const ImageStruct* src, float min, float max) {
  // Passes ORVO_COLORREF_WHITE as the tint.
  return ImageRGBToImageRGBColor(dst, src, ORVO_COLORREF_WHITE, min, max);
}

int ImageRGBToImageRGBColor(ImageStruct* dst, const ImageStruct* src, uint32_t color, float min, float max) {
  Window window(min, max, false);
  const PixTint tint(color);
  return each_pixel(dst, PixTypeRGB, src, PixTypeRGB, [&](uint8_t* d, const uint8_t* s) {
    // Each of the three channels is windowed on its own, then passed through the tint together
    // with its channel index.
    for (int c = 0; c < 3; ++c) d[c] = tint(c, window(s[c]));
    // The fourth byte is always written as 0.
    d[3] = 0;
  });
}

int ImageRGBToImage8(ImageStruct* dst, const ImageStruct* src, float min, float max) {
  return to8(dst, src, PixTypeRGB, min, max, false,
             [](const uint8_t* s) { return (299.0 * s[2] + 587.0 * s[1] + 114.0 * s[0]) / 1000.0; });
}

int Image8ToImage16(ImageStruct* dst, const ImageStruct* src) {
  // Values are widened without scaling, so 200 stays 200.
  return each_pixel(dst, PixType16, src, PixType8,
                    [](uint8_t* d, const uint8_t* s) { store<uint16_t>(d, *s); });
}

int Image8ToImage32(ImageStruct* dst, const ImageStruct* src) {
  return each_pixel(dst, PixType32, src, PixType8,
                    [](uint8_t* d, const uint8_t* s) { store<int32_t>(d, *s); });
}

int Image8ToImageFloat(ImageStruct* dst, const ImageStruct* src) {
  return each_pixel(dst, PixTypeFloat, src, PixType8,
                    [](uint8_t* d, const uint8_t* s) { store<float>(d, *s); });
}

int Image8ToImageComplex(ImageStruct* dst, const ImageStruct* src) {
  return each_pixel(dst, PixTypeComplex, src, PixType8, [](uint8_t* d, const uint8_t* s) {
    store<float>(d, *s);
    // The imaginary half is set to zero.
    store<float>(d + 4, 0.0f);
  });
}

int Image8ToImageRGB(ImageStruct* dst, const ImageStruct* src) {
  return each_pixel(dst, PixTypeRGB, src, PixType8, [](uint8_t* d, const uint8_t* s) {
    // The gray value fills all three color bytes.
    d[0] = d[1] = d[2] = *s;
    d[3] = 0;
  });
}
