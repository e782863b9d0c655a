// TAVFile's frame conversions: raw frames to frame bitmaps and images, a
// bitmap of any layout to 32-bit pixels, frames into and out of the caller's
// images.
#include <algorithm>
#include <cstring>

#include "base/orvo_numbers.h"
#include "video/avfile.h"

namespace {

// Converts between raw frames, which are height rows of width 4-byte pixels with the top row
// first, and bitmaps, image views and caller images. MakeFrameDIB and the converting branch of
// MakeFrameImageFromDIB write a header and bottom-up 32-bit rows into the shared dib block that
// ReserveDIB sizes, so each call overwrites what the previous one returned. The image member holds
// one view at a time and is replaced by each MakeFrameImage call. CopyFrameToImage and
// PutFrameImage move pixels over the overlap of frame and image sizes, turning colour into grey
// for 8-bit and float images and grey back into colour.
constexpr size_t kHeader = sizeof(orvoBitmapInfoHeader);

// The kinds a frame can be copied into or written from.
bool frame_kind(uint16_t kind) { return kind == PixTypeRGB || kind == PixType8 || kind == PixTypeFloat; }

// Weights bytes 0, 1 and 2 by 0.114, 0.587 and 0.299, the luma weights for blue, green and red in
// that order; the weights sum to 1, so white (255, 255, 255) stays 255.
uint8_t grey(const uint8_t* pixel) {
  return static_cast<uint8_t>(orvo_real_to_int(0.114 * pixel[0] + 0.587 * pixel[1] + 0.299 * pixel[2]));
}

}  // namespace

// Keeps the block only when it already has exactly this many bytes; any other size frees it first,
// so pointers into the old block go stale. A size below one header or above INT32_MAX, or a failed
// allocation, throws and leaves no block.
void TAVFile::ReserveDIB(int64_t bytes) {
  if (dib && dib_size != bytes) {
    dib.reset();
    dib_size = 0;
  }
  if (!dib) {
    if (bytes < static_cast<int64_t>(kHeader) || bytes > INT32_MAX) throw AVFileErrorMemory();
    dib = AllocBlock(static_cast<size_t>(bytes));
    if (!dib) throw AVFileErrorMemory();
    dib_size = static_cast<int>(bytes);
  }
}

// Frame row r lands at stored row height-1-r, because a positive-height bitmap is stored
// bottom-up. For width 3 and height 2 a row is 12 bytes, the block is one header plus 24 bytes,
// and frame row 0 goes to offset 12 after the header. Rows need no padding because 4-byte pixels
// keep every row a multiple of 4.
const orvoBitmapInfoHeader* TAVFile::MakeFrameDIB(const uint8_t* frame) {
  const int64_t row = int64_t(width) * 4;
  ReserveDIB(static_cast<int64_t>(kHeader) + row * height);
  orvoBitmapInfoHeader header = orvo_bitmap_header(width, height, 32);
  header.size_image = static_cast<uint32_t>(dib_size - static_cast<int64_t>(kHeader));
  std::memcpy(dib.get(), &header, kHeader);
  uint8_t* rows = dib.get() + kHeader;
  for (int64_t r = 0; r < height; ++r) {
    std::memcpy(rows + (height - 1 - r) * row, frame + r * row, static_cast<size_t>(row));
  }
  return reinterpret_cast<const orvoBitmapInfoHeader*>(dib.get());
}

ImageStruct* TAVFile::MakeFrameImage(uint8_t* frame) {
  image.reset();
  image.reset(
      NewImageReferenceExternal(width, height, 4, std::ptrdiff_t(width) * 4, PixTypeBitmapRGB, frame));
  if (!image) throw AVFileErrorMemory();
  return image.get();
}

// A 32-bit uncompressed bitmap is viewed in place. For a bottom-up bitmap of 3 rows with stride
// 16, the view starts at offset 32 and steps by -16, so image row 0 is the top row. Any other
// format is converted into dib, which is always bottom-up, and viewed the same way; the view stays
// tied to the bitmap or to dib.
ImageStruct* TAVFile::MakeFrameImageFromDIB(const orvoBitmapInfoHeader* bitmap) {
  image.reset();
  const int32_t w = bitmap->width;
  // A negative height marks a top-down bitmap; the row count is its magnitude.
  const int64_t rows = std::llabs(static_cast<int64_t>(bitmap->height));
  const std::ptrdiff_t stride = std::ptrdiff_t(w) * 4;
  uint8_t* top = nullptr;
  std::ptrdiff_t step = -stride;
  if (bitmap->compression == orvoBitmapRgb && bitmap->bit_count == 32) {
    // A view of the bitmap's own pixels; a top-down bitmap's rows run downwards.
    auto* pixels = const_cast<uint8_t*>(orvo_bitmap_pixels(bitmap));
    top = bitmap->height > 0 ? pixels + (rows - 1) * stride : pixels;
    if (bitmap->height < 0) step = stride;
  } else {
    if (!orvo_frame_size_ok(w, rows)) throw AVFileErrorGetVideo();
    ReserveDIB(static_cast<int64_t>(kHeader) + stride * rows);
    const orvoBitmapInfoHeader header = orvo_bitmap_header(w, static_cast<int32_t>(rows), 32);
    // A compressed bitmap cannot be drawn: no frame rather than a wrong one.
    if (!orvo_bitmap_to_32(bitmap, dib.get() + kHeader)) throw AVFileErrorGetVideo();
    std::memcpy(dib.get(), &header, kHeader);
    top = dib.get() + kHeader + (rows - 1) * stride;
  }
  image.reset(NewImageReferenceExternal(w, static_cast<int32_t>(rows), 4, step, PixTypeBitmapRGB, top));
  if (!image) throw AVFileErrorMemory();
  return image.get();
}

// Kinds other than RGB, 8-bit and float throw. An RGB image with 4-byte pixels takes each row's
// overlapping prefix in one copy; any other image gets pixels one by one at its pixel_step.
void TAVFile::CopyFrameToImage(const uint8_t* frame, ImageStruct* target) {
  const uint16_t kind = ImageKind(target);
  if (!frame_kind(kind)) throw AVFileErrorGetVideo("Unsuported PixelType!");
  const int cols = std::min(width, target->xsize);
  const int rows = std::min(height, target->ysize);
  for (int r = 0; r < rows; ++r) {
    const uint8_t* in = frame + std::ptrdiff_t(r) * width * 4;
    uint8_t* out = target->data + r * target->line_step;
    if (kind == PixTypeRGB && target->pixel_step == 4) {
      std::memcpy(out, in, static_cast<size_t>(std::max(cols, 0)) * 4);
      continue;
    }
    for (int i = 0; i < cols; ++i, in += 4, out += target->pixel_step) {
      if (kind == PixTypeRGB) {
        std::memcpy(out, in, 4);
      } else if (kind == PixType8) {
        *out = grey(in);
      } else {
        // Maps grey 0...255 linearly onto -1...1: 0 gives -1, 127.5 gives 0 and 255 gives 1.
        // Unlike the 8-bit path, nothing is rounded.
        const float value =
            static_cast<float>((0.114 * in[0] + 0.587 * in[1] + 0.299 * in[2]) * (1 / 127.5) - 1);
        std::memcpy(out, &value, sizeof value);
      }
    }
  }
}

// Builds a full frame from the image and hands it to PutFrame; the block is freed when the method
// returns or throws. Grey kinds become three equal bytes 0 to 2 with byte 3 set to zero; float 1
// gives 255 and float -1 gives 0.
void TAVFile::PutFrameImage(const ImageStruct* source) {
  const uint16_t kind = ImageKind(source);
  if (!frame_kind(kind)) throw AVFileErrorGetVideo("Unsuported PixelType!");
  const int64_t bytes = int64_t(width) * height * 4;
  // A zero or negative size, or one above INT32_MAX bytes, counts as a memory error.
  TAVBlock block = bytes > 0 && bytes <= INT32_MAX ? AllocBlock(static_cast<size_t>(bytes)) : nullptr;
  if (!block) throw AVFileErrorMemory();
  const int cols = std::min(width, source->xsize);
  const int rows = std::min(height, source->ysize);
  // Only an image smaller than the frame leaves parts uncovered. Zeroing them keeps those parts
  // black, while a full-size image skips the fill.
  if (cols < width || rows < height) std::memset(block.get(), 0, static_cast<size_t>(bytes));
  for (int r = 0; r < rows; ++r) {
    const uint8_t* in = source->data + r * source->line_step;
    uint8_t* out = block.get() + std::ptrdiff_t(r) * width * 4;
    if (kind == PixTypeRGB && source->pixel_step == 4) {
      std::memcpy(out, in, static_cast<size_t>(std::max(cols, 0)) * 4);
      continue;
    }
    for (int i = 0; i < cols; ++i, in += source->pixel_step, out += 4) {
      if (kind == PixTypeRGB) {
        std::memcpy(out, in, 4);
        continue;
      }
      uint8_t g = *in;
      if (kind == PixTypeFloat) {
        float value;
        std::memcpy(&value, in, sizeof value);
        // Values outside -1 ... 1 wrap: only the low 8 bits count.
        g = static_cast<uint8_t>(orvo_real_to_int((double(value) + 1) * 127.5) & 0xFF);
      }
      out[0] = out[1] = out[2] = g;
      out[3] = 0;
    }
  }
  PutFrame(block.get());
}
