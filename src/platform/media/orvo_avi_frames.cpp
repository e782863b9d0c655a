// The decompressor: decoded frames converted by libswscale into packed
// bitmaps, bottom row first, as the platform's decompressor handed them out.
#include <cstring>

#include "platform/media/orvo_avi_internal.h"

// The state of one decompressor. `source` shares ownership of the video, so the stream object may
// be released first. `dib` is sized once by Open and rewritten in place for each frame. `position`
// and `held` form a one-frame cache for GetFrame.
struct orvoAviGetFrame::Impl {
  std::shared_ptr<orvoVideoSource> source;
  int width = 0;
  int height = 0;
  int bits = 32;
  std::vector<uint8_t> dib;  // header, then the rows
  // Reused across frames: sws_getCachedContext rebuilds it only when the source size or layout
  // changes.
  orvoSwsPtr scaler;
  int32_t position = 0;  // the frame in dib, when `held`
  bool held = false;

  bool Convert(const AVFrame* frame);
};

namespace {

// The full-range ("J") layouts are the plain ones with a range flag.
AVPixelFormat plain_format(AVPixelFormat format, bool* full_range) {
  // `*full_range` is only ever raised to true, never cleared. For example, YUVJ420P gives YUV420P
  // with full_range true, and any other layout comes back unchanged with the flag as the caller
  // set it.
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
      *full_range = true;
      return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
      *full_range = true;
      return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
      *full_range = true;
      return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
      *full_range = true;
      return AV_PIX_FMT_YUV440P;
    default:
      return format;
  }
}

}  // namespace

bool orvoAviGetFrame::Impl::Convert(const AVFrame* frame) {
  // The range starts from the frame's own flag; plain_format can only turn it on for the J
  // layouts.
  bool full_range = frame->color_range == AVCOL_RANGE_JPEG;
  const AVPixelFormat from = plain_format(static_cast<AVPixelFormat>(frame->format), &full_range);
  const AVPixelFormat to = bits == 32 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24;
  // Ownership passes to sws_getCachedContext, which may free the context and return a new one;
  // whatever it returns is owned by `scaler` again. The frame is scaled to width x height, so a
  // wished size differs from the stream's only here.
  SwsContext* scaler_raw = sws_getCachedContext(scaler.release(), frame->width, frame->height, from, width,
                                                height, to, SWS_BICUBIC, nullptr, nullptr, nullptr);
  scaler.reset(scaler_raw);
  if (!scaler) return false;
  // Only BT.709 frames get that matrix; every other colourspace uses libswscale's default. The
  // output is full-range RGB, with brightness 0 and contrast and saturation 1 << 16, which is 1.0
  // in 16.16 fixed point.
  const int matrix = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
  sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(matrix), full_range ? 1 : 0,
                           sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
  const int stride = static_cast<int>(orvo_bitmap_row_stride(width, bits));
  // The bitmap stores the bottom row first: write from its last row upwards.
  uint8_t* rows[4] = {dib.data() + sizeof(orvoBitmapInfoHeader) + static_cast<size_t>(height - 1) * stride};
  int strides[4] = {-stride};
  // sws_scale returns the number of output rows written. Anything short of the full height is a
  // partial picture and counts as failure.
  if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, rows, strides) != height) {
    return false;
  }
  if (bits == 32) {
    // The fourth byte means nothing; keep it 0 as a 32-bit bitmap has it.
    uint8_t* p = dib.data() + sizeof(orvoBitmapInfoHeader);
    // Clears bytes 3, 7, 11 and so on: the fourth byte of every pixel of BGR0 output.
    for (size_t i = 3; i < dib.size() - sizeof(orvoBitmapInfoHeader); i += 4) p[i] = 0;
  }
  return true;
}

orvoAviGetFrame::~orvoAviGetFrame() = default;

std::unique_ptr<orvoAviGetFrame> orvoAviGetFrame::Open(orvoAviStream& stream, orvoAviFrameRequest request,
                                                       const orvoBitmapInfoHeader* wished) {
  // Audio streams and streams being written have no video source, so this refuses them.
  if (!stream.video_ || stream.format_.size() < sizeof(orvoBitmapInfoHeader)) return nullptr;
  orvoBitmapInfoHeader own;
  // The format bytes are copied out because the vector's data need not be aligned for the header
  // struct.
  std::memcpy(&own, stream.format_.data(), sizeof own);
  auto impl = std::make_unique<Impl>();
  impl->source = stream.video_;
  impl->width = own.width;
  impl->height = own.height;
  switch (request) {
    case orvoAviFrameRequest::wished:
      // Only uncompressed RGB of 24 or 32 bits can be wished; anything else gives null.
      if (!wished || wished->compression != orvoBitmapRgb ||
          (wished->bit_count != 24 && wished->bit_count != 32)) {
        return nullptr;
      }
      impl->width = wished->width;
      impl->height = wished->height;
      impl->bits = wished->bit_count;
      break;
    case orvoAviFrameRequest::own: {
      const AVPixelFormat format = impl->source->PixelFormat();
      // Only packed RGB decoders get 24 bits; a YUV420P decoder, for example, gets 32.
      impl->bits = format == AV_PIX_FMT_BGR24 || format == AV_PIX_FMT_RGB24 ? 24 : 32;
      break;
    }
    case orvoAviFrameRequest::best_display:
      impl->bits = 32;
      break;
  }
  // Checked after the request so that a wished size is checked as well.
  if (!orvo_frame_size_ok(impl->width, impl->height)) return nullptr;
  const orvoBitmapInfoHeader header =
      orvo_bitmap_header(impl->width, impl->height, static_cast<uint16_t>(impl->bits));
  impl->dib.assign(sizeof header + header.size_image, 0);
  std::memcpy(impl->dib.data(), &header, sizeof header);
  std::unique_ptr<orvoAviGetFrame> get_frame(new orvoAviGetFrame());
  get_frame->impl_ = std::move(impl);
  return get_frame;
}

const orvoBitmapInfoHeader* orvoAviGetFrame::GetFrame(int32_t position) {
  Impl& d = *impl_;
  const auto* header = reinterpret_cast<const orvoBitmapInfoHeader*>(d.dib.data());
  // A repeated position returns the bitmap already converted, without asking the source.
  if (d.held && position == d.position) return header;
  const AVFrame* frame = d.source->Frame(position);
  // Cleared before decoding because a failed Convert may leave `dib` partly overwritten, and it
  // must not then pass as the earlier frame.
  d.held = false;
  if (!frame || !d.Convert(frame)) return nullptr;
  d.position = position;
  d.held = true;
  return header;
}
