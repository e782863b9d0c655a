// Instance masks in the COCO run-length encoding: the image is read column
// by column (pixel (y, x) has index x * height + y) and the counts are the
// lengths of alternating runs, the first a run of unset pixels (0 when the
// first pixel is set). The text form writes count i, less count i - 2 when
// i > 2, as groups of 5 bits, least significant first, each group one
// character 48 + bits + 32 * (another group follows); the last group's bit 16
// is the sign. Everything here works on the runs: no mask is expanded to its
// pixels unless asked for.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct orvoRle {
  uint32_t height = 0, width = 0;
  std::vector<uint32_t> counts;  // runs, first of unset pixels; they cover height * width
};

// The pixels' extent: columns x1 .. x2 - 1, rows y1 .. y2 - 1 (all 0 for a
// mask without pixels), as COCO's [x, y, w, h] with w = x2 - x1.
struct orvoRleBox {
  uint32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool empty() const { return x2 <= x1 || y2 <= y1; }
};

// The largest image whose pixels the 32-bit runs can count.
inline constexpr uint64_t kOrvoRleMaxPixels = UINT32_MAX;

// The text form read into *rle. False, with *why saying what is wrong and
// where, for a character outside '0' .. 'o', a string cut inside a number, a
// number too large, a run that comes out negative, or runs that do not cover
// the image exactly (fewer pixels, or past its end).
bool orvo_rle_from_string(std::string_view text, uint32_t height, uint32_t width, orvoRle* rle,
                          std::string* why);
// The text form of the runs (the reference's own encoder's output for runs
// it made: no empty run but the first).
std::string orvo_rle_to_string(const orvoRle& rle);

// Runs from pixels stored row by row (pixel (y, x) at y * width + x, set
// when not 0), and back (1 for a set pixel).
orvoRle orvo_rle_from_pixels(const uint8_t* pixels, uint32_t height, uint32_t width);
std::vector<uint8_t> orvo_rle_to_pixels(const orvoRle& rle);

// Set pixels.
uint64_t orvo_rle_area(const orvoRle& rle);
orvoRleBox orvo_rle_box(const orvoRle& rle);

// The pixels set in both masks; 0 for masks of different sizes.
uint64_t orvo_rle_intersection(const orvoRle& a, const orvoRle& b);
// The pixels in both over the pixels in either (crowd: over the detection's
// pixels), 0 when they share no pixel. Both must have the same size.
double orvo_rle_iou(const orvoRle& detection, const orvoRle& truth, bool crowd = false);

// The union (or intersection) of masks of one size; an empty list gives an
// empty 0 x 0 mask. The result has no empty run but the first.
orvoRle orvo_rle_merge(std::span<const orvoRle> masks, bool intersect);
