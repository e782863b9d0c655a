// The compressing stream: bottom-up 24- or 32-bit frames converted by
// libswscale into the encoder's layout, encoded and put into the AVI.
#include <algorithm>
#include <cstring>

#include "platform/media/orvo_avi_internal.h"

namespace {

// Each known encoder gets a layout it accepts; any other name gets YUV420P. mjpeg takes the
// full-range J layout, and Open converts to it as YUV420P with the range flag set.
AVPixelFormat encoder_format(const orvoAviEncoder& encoder) {
  if (encoder.name == "rawvideo") return AV_PIX_FMT_BGR24;
  if (encoder.name == "ffv1") return AV_PIX_FMT_BGR0;
  if (encoder.name == "huffyuv") return AV_PIX_FMT_RGB24;
  if (encoder.name == "mjpeg") return AV_PIX_FMT_YUVJ420P;
  return AV_PIX_FMT_YUV420P;
}

}  // namespace

// Make fills the sink, the shared length, the info, the options and a copy of the encoder. Open
// sets context, stream, scaler, packet and input; `stream` being non-null marks an opened encoder.
// `written` is shared with the orvoAviStream, so its Length sees the frames written here.
struct orvoAviCompressedStream::Impl {
  std::shared_ptr<orvoAviSink> sink;
  std::shared_ptr<int32_t> written;  // the stream's length
  orvoAviStreamInfo info;
  orvoAviCompressOptions options;
  orvoAviEncoder encoder;
  orvoCodecContextPtr context;
  AVStream* stream = nullptr;
  orvoSwsPtr scaler;
  orvoPacketPtr packet;
  orvoBitmapInfoHeader input;

  bool Open(const orvoBitmapInfoHeader& format);
  bool Drain();
};

bool orvoAviCompressedStream::Impl::Open(const orvoBitmapInfoHeader& format) {
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder.name.c_str());
  const int width = format.width;
  // A negative height marks top-down rows; the encoder gets the absolute height, and Write reads
  // the sign from `input`.
  const int height = format.height < 0 ? -format.height : format.height;
  if (!codec || !orvo_frame_size_ok(width, height)) return false;
  context.reset(avcodec_alloc_context3(codec));
  packet.reset(av_packet_alloc());
  if (!context || !packet) return false;
  AVCodecContext& c = *context;
  c.width = width;
  c.height = height;
  c.pix_fmt = encoder_format(encoder);
  // With scale 1 and rate 25 the time base is 1/25, so a frame's pts is its sample number.
  c.time_base = AVRational{static_cast<int>(info.scale), static_cast<int>(info.rate)};
  c.framerate = av_inv_q(c.time_base);
  c.codec_tag = encoder.fourcc;
  c.max_b_frames = 0;  // an AVI has no presentation times: frames stay in order
  // gop_size and keyint_min are both set to the interval, so that key frames fall every N frames
  // rather than anywhere within N.
  if ((options.flags & orvoAviCompressKeyFrames) && options.key_frame_every > 0) {
    c.gop_size = static_cast<int>(std::min<uint32_t>(options.key_frame_every, INT32_MAX));
    c.keyint_min = c.gop_size;
  }
  AVDictionary* settings = nullptr;
  // A data rate wins over the quality setting, except for lossless encoders. qscale encoders take
  // the quality as global_quality in lambda units; crf encoders take it as the "crf" option.
  if ((options.flags & orvoAviCompressDataRate) && options.bytes_per_second > 0 && !encoder.lossless) {
    c.bit_rate = int64_t(options.bytes_per_second) * 8;
  } else if (encoder.quality == orvoAviQualityKind::qscale) {
    c.flags |= AV_CODEC_FLAG_QSCALE;
    c.global_quality = FF_QP2LAMBDA * orvo_avi_quality_value(encoder.quality, options.quality);
  } else if (encoder.quality == orvoAviQualityKind::crf) {
    av_dict_set_int(&settings, "crf", orvo_avi_quality_value(encoder.quality, options.quality), 0);
  }
  const int opened = avcodec_open2(&c, codec, &settings);
  av_dict_free(&settings);
  if (opened < 0) return false;

  // The sink's stream is added only after the encoder has opened, and it must be added before the
  // sink writes its first packet.
  stream = sink->AddStream();
  if (!stream || avcodec_parameters_from_context(stream->codecpar, &c) < 0) return false;
  // The tag is set again after copying, so the encoder's four-character code is what the file
  // stores.
  stream->codecpar->codec_tag = encoder.fourcc;
  stream->time_base = c.time_base;
  stream->avg_frame_rate = c.framerate;

  bool full_range = false;
  AVPixelFormat target = c.pix_fmt;
  if (target == AV_PIX_FMT_YUVJ420P) {
    target = AV_PIX_FMT_YUV420P;
    full_range = true;
  }
  const AVPixelFormat from = format.bit_count == 32 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24;
  scaler.reset(
      sws_getContext(width, height, from, width, height, target, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!scaler) return false;
  // The source is full-range RGB; the destination is full range only for mjpeg's J layout.
  sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(SWS_CS_DEFAULT), 1,
                           sws_getCoefficients(SWS_CS_DEFAULT), full_range ? 1 : 0, 0, 1 << 16, 1 << 16);
  input = format;
  return true;
}

// Collects every packet that is ready. EAGAIN (more input needed) and EOF (after the flush) both
// end it as success. Each packet is unreferenced after writing so that `packet` can be reused.
bool orvoAviCompressedStream::Impl::Drain() {
  for (;;) {
    const int result = avcodec_receive_packet(context.get(), packet.get());
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return false;
    const bool stored = sink->Write(stream, packet.get(), context->time_base);
    av_packet_unref(packet.get());
    if (!stored) return false;
  }
}

orvoAviCompressedStream::~orvoAviCompressedStream() {
  // A null frame tells the encoder no more input is coming; Drain then writes what it still holds.
  // This runs only if SetFormat opened a stream.
  if (impl_ && impl_->stream && avcodec_send_frame(impl_->context.get(), nullptr) >= 0) impl_->Drain();
}

std::unique_ptr<orvoAviCompressedStream> orvoAviCompressedStream::Make(
    orvoAviStream& stream, const orvoAviCompressOptions& options) {
  const orvoAviEncoder* encoder = orvo_avi_find_encoder(options.handler);
  // The stream must be a video stream being written, and the handler must name a known encoder.
  // The encoder entry is copied, not referenced.
  if (!stream.sink_ || stream.info_.type != orvoStreamTypeVideo || !encoder) return nullptr;
  std::unique_ptr<orvoAviCompressedStream> compressed(new orvoAviCompressedStream());
  compressed->impl_ = std::make_unique<Impl>();
  Impl& d = *compressed->impl_;
  d.sink = stream.sink_;
  d.written = stream.written_;
  d.info = stream.info_;
  d.options = options;
  d.encoder = *encoder;
  return compressed;
}

bool orvoAviCompressedStream::SetFormat(int32_t position, const void* format, int32_t size) {
  (void)position;  // the format holds for the whole stream
  Impl& d = *impl_;
  // The format is set only once: after one success, a second call fails.
  if (d.stream || !format || size < static_cast<int32_t>(sizeof(orvoBitmapInfoHeader))) return false;
  orvoBitmapInfoHeader header;
  std::memcpy(&header, format, sizeof header);
  if (header.compression != orvoBitmapRgb || (header.bit_count != 24 && header.bit_count != 32)) return false;
  if (d.Open(header)) return true;
  // After a failed Open the encoder and stream are cleared, so SetFormat may be called again with
  // another format.
  d.context.reset();
  d.stream = nullptr;
  return false;
}

bool orvoAviCompressedStream::Write(int32_t position, int32_t samples, const void* data, int32_t size,
                                    uint32_t flags) {
  (void)flags;  // frames written here are whole pictures; key frames follow the options
  Impl& d = *impl_;
  // Exactly one frame per call.
  if (!d.stream || samples != 1 || !data) return false;
  const int width = d.context->width;
  const int height = d.context->height;
  const int64_t stride = orvo_bitmap_row_stride(width, d.input.bit_count);
  // The product is computed in 64 bits, so a large width x height cannot wrap into a small size
  // that passes.
  if (size < stride * height) return false;
  orvoFramePtr frame(av_frame_alloc());
  if (!frame) return false;
  frame->format = d.context->pix_fmt;
  frame->width = width;
  frame->height = height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
  // Stored rows run bottom-up (unless the header says top-down): read from the last one upwards.
  const auto* rows = static_cast<const uint8_t*>(data);
  // Bottom-up data starts at its last row and steps up with a negative stride; top-down data is
  // read as stored. For height 3 the first source row is rows + 2 x stride.
  const uint8_t* source[4] = {d.input.height > 0 ? rows + (height - 1) * stride : rows};
  const int source_stride[4] = {static_cast<int>(d.input.height > 0 ? -stride : stride)};
  if (sws_scale(d.scaler.get(), source, source_stride, 0, height, frame->data, frame->linesize) != height) {
    return false;
  }
  // With B-frames off, packets come out in frame order, and pts counts in the time base Open set.
  frame->pts = position;
  // qscale encoders take their quality from each frame, so the frame carries the context's value.
  if (d.context->flags & AV_CODEC_FLAG_QSCALE) frame->quality = d.context->global_quality;
  if (avcodec_send_frame(d.context.get(), frame.get()) < 0 || !d.Drain()) return false;
  *d.written = std::max(*d.written, position + 1);
  return true;
}
