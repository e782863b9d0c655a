// Device-independent bitmaps as the AVI services hand them out: a 40-byte
// header, an optional colour table, then the rows, bottom row first for a
// positive height, each padded to a multiple of 4 bytes. Also the one
// conversion of such a bitmap into 32-bit pixels (what a screen's graphics
// interface did by drawing one bitmap into another), as plain pixel code.
#pragma once

#include <cstddef>
#include <cstdint>

// The little-endian four-character code "abcd".
constexpr uint32_t orvo_fourcc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// Whether two four-character codes are the same, ignoring case.
bool orvo_fourcc_same(uint32_t a, uint32_t b);

// Compression values of the header.
inline constexpr uint32_t orvoBitmapRgb = 0;        // uncompressed
inline constexpr uint32_t orvoBitmapBitfields = 3;  // uncompressed, channel masks after the header

struct orvoBitmapInfoHeader {
  uint32_t size = 40;  // bytes of this header
  int32_t width = 0;
  int32_t height = 0;  // positive: rows bottom-up; negative: top-down
  uint16_t planes = 1;
  uint16_t bit_count = 0;
  uint32_t compression = orvoBitmapRgb;  // or a codec's four-character code
  uint32_t size_image = 0;
  int32_t x_pels_per_meter = 0;
  int32_t y_pels_per_meter = 0;
  uint32_t clr_used = 0;
  uint32_t clr_important = 0;
};
static_assert(sizeof(orvoBitmapInfoHeader) == 40, "the header is the platform's 40-byte record");

// The largest frame the services accept (pixels a side, and bytes of a 32-bit
// frame): a garbage header must not make them allocate gigabytes.
inline constexpr int orvoMaxFrameSide = 16384;
inline constexpr long long orvoMaxFrameBytes = 1LL << 30;
bool orvo_frame_size_ok(long long width, long long height);

// A header for uncompressed frames of width x height at bit_count bits, its
// image size filled in (0 when the size is out of range).
orvoBitmapInfoHeader orvo_bitmap_header(int32_t width, int32_t height, uint16_t bit_count);

// Bytes of one stored row: width x bits, rounded up to a multiple of 32 bits.
int64_t orvo_bitmap_row_stride(int64_t width, int64_t bit_count);

// Entries of the colour table that follows the header (masks of a
// bit-field bitmap count as entries, as the format defines).
int64_t orvo_bitmap_color_entries(const orvoBitmapInfoHeader& header);

// The first stored pixel row of a packed bitmap: after its header (header.size
// bytes) and its colour table.
const uint8_t* orvo_bitmap_pixels(const orvoBitmapInfoHeader* header);

// Draws the packed bitmap `source` into 32-bit pixels: `target` holds height
// rows of width x 4 bytes, bottom row first, as a 32-bit bitmap of the
// source's width and height would (blue, green, red, 0). Reads 1-, 4- and
// 8-bit bitmaps through their colour table, 16-bit (5-5-5 or bit fields),
// 24-bit and 32-bit (plain or bit fields), bottom-up or top-down. False, with
// the target untouched, for a compressed bitmap or a size out of range.
bool orvo_bitmap_to_32(const orvoBitmapInfoHeader* source, uint8_t* target);
