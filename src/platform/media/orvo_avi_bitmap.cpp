/*
 * Fills bitmap headers, compares four-character codes ignoring case, bounds frame sizes, and
 * locates the color table and pixels that follow a header. orvo_bitmap_to_32 uses these helpers to
 * expand an uncompressed or bit-field bitmap of 1, 4, 8, 16, 24 or 32 bits into 4-byte pixels.
 * Each pixel is blue, green, red, then a zero byte, with rows counted from the bottom. The target
 * must hold width × rows × 4 bytes.
 */
#include "platform/media/orvo_avi_bitmap.h"

#include <bit>
#include <cctype>
#include <cstdlib>
#include <cstring>

orvoBitmapInfoHeader orvo_bitmap_header(int32_t width, int32_t height, uint16_t bit_count) {
  orvoBitmapInfoHeader header;
  header.width = width;
  header.height = height;
  header.bit_count = bit_count;
  // Example: width 3 at 24 bits gives a stride of (72 + 31) / 32 × 4 = 12, so height -2 yields 24
  // bytes; a size beyond orvoMaxFrameBytes leaves size_image 0.
  const int64_t bytes = orvo_bitmap_row_stride(width, bit_count) * std::llabs(height);
  header.size_image = bytes >= 0 && bytes <= orvoMaxFrameBytes ? static_cast<uint32_t>(bytes) : 0;
  return header;
}

bool orvo_fourcc_same(uint32_t a, uint32_t b) {
  // Each byte is lowercased before comparing, so 'XVID' and 'xvid' match.
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = std::tolower(static_cast<unsigned char>(a >> shift));
    const int cb = std::tolower(static_cast<unsigned char>(b >> shift));
    if (ca != cb) return false;
  }
  return true;
}

bool orvo_frame_size_ok(long long width, long long height) {
  // The bound allows for 4 bytes per pixel, the size orvo_bitmap_to_32 writes.
  return width > 0 && height > 0 && width <= orvoMaxFrameSide && height <= orvoMaxFrameSide &&
         width * height * 4 <= orvoMaxFrameBytes;
}

// Rows are padded to whole 4-byte words: width 5 at 1 bit gives (5 + 31) / 32 × 4 = 4 bytes.
int64_t orvo_bitmap_row_stride(int64_t width, int64_t bit_count) { return (width * bit_count + 31) / 32 * 4; }

int64_t orvo_bitmap_color_entries(const orvoBitmapInfoHeader& header) {
  if (header.bit_count <= 8) {
    const int64_t full = int64_t(1) << header.bit_count;
    // A clr_used of 0, or one not below 2^bit_count, means a full table: 4 bits with clr_used 0
    // gives 16 entries.
    return header.clr_used != 0 && header.clr_used < full ? header.clr_used : full;
  }
  // Masks of a bit-field bitmap follow a 40-byte header; larger headers hold them.
  if (header.compression == orvoBitmapBitfields && header.size == 40) return 3 + header.clr_used;
  return header.clr_used;
}

const uint8_t* orvo_bitmap_pixels(const orvoBitmapInfoHeader* header) {
  return reinterpret_cast<const uint8_t*>(header) + header->size + orvo_bitmap_color_entries(*header) * 4;
}

namespace {

uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// One channel of a bit-field pixel, scaled to 0 ... 255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  explicit Channel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    // Example mask 0x03E0: shift 5, max 31; a field of 31 maps to 255 and 16 to 16 × 255 / 31 =
    // 131.
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }
  uint8_t operator()(uint32_t pixel) const {
    if (max == 0) return 0;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255u / max);
  }
};

}  // namespace

bool orvo_bitmap_to_32(const orvoBitmapInfoHeader* source, uint8_t* target) {
  const orvoBitmapInfoHeader& h = *source;
  const int64_t width = h.width;
  const int64_t rows = std::llabs(static_cast<int64_t>(h.height));
  if (width <= 0 || rows == 0 || !orvo_frame_size_ok(width, rows) || h.planes != 1) return false;
  const bool fields = h.compression == orvoBitmapBitfields;
  // Bit fields are taken only at 16 or 32 bits; any other compression is refused.
  if (h.compression != orvoBitmapRgb && !(fields && (h.bit_count == 16 || h.bit_count == 32))) return false;
  if (h.bit_count != 1 && h.bit_count != 4 && h.bit_count != 8 && h.bit_count != 16 && h.bit_count != 24 &&
      h.bit_count != 32) {
    return false;
  }

  const uint8_t* table = reinterpret_cast<const uint8_t*>(source) + h.size;
  const int64_t entries = h.bit_count <= 8 ? orvo_bitmap_color_entries(h) : 0;
  const uint8_t* masks = reinterpret_cast<const uint8_t*>(source) + 40;
  // Without bit fields, 16 bits uses 5-5-5 masks and 24 or 32 bits uses 8-bit masks.
  const Channel red(fields ? load32(masks) : h.bit_count == 16 ? 0x7C00u : 0xFF0000u);
  const Channel green(fields ? load32(masks + 4) : h.bit_count == 16 ? 0x03E0u : 0x00FF00u);
  const Channel blue(fields ? load32(masks + 8) : h.bit_count == 16 ? 0x001Fu : 0x0000FFu);

  const uint8_t* pixels = orvo_bitmap_pixels(source);
  const int64_t stride = orvo_bitmap_row_stride(width, h.bit_count);
  for (int64_t y = 0; y < rows; ++y) {
    // Target row y counts from the bottom; so do the stored rows of a bottom-up source.
    const uint8_t* in = pixels + (h.height > 0 ? y : rows - 1 - y) * stride;
    uint8_t* out = target + y * width * 4;
    for (int64_t x = 0; x < width; ++x, out += 4) {
      switch (h.bit_count) {
        case 1:
        case 4:
        case 8: {
          // The leftmost pixel sits in the high bits: at 4 bits and x = 3, shift is (2 − 1 − 1) ×
          // 4 = 0, the low nibble of in[1].
          const int64_t per_byte = 8 / h.bit_count;
          const int shift = static_cast<int>((per_byte - 1 - x % per_byte) * h.bit_count);
          const int64_t index = (in[x / per_byte] >> shift) & ((1 << h.bit_count) - 1);
          // An index past the table's entries gives black.
          if (index < entries) {
            std::memcpy(out, table + index * 4, 3);
          } else {
            std::memset(out, 0, 3);
          }
          break;
        }
        case 16:
        case 32: {
          // A 16-bit pixel is read low byte first.
          const uint32_t pixel =
              h.bit_count == 16 ? static_cast<uint32_t>(in[2 * x] | in[2 * x + 1] << 8) : load32(in + 4 * x);
          out[0] = blue(pixel);
          out[1] = green(pixel);
          out[2] = red(pixel);
          break;
        }
        default:  // 24
          std::memcpy(out, in + 3 * x, 3);
          break;
      }
      out[3] = 0;
    }
  }
  return true;
}
