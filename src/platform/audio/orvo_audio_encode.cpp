// Encoding interleaved 16-bit PCM into stored chunks. An encoder of fixed
// frame sizes gets whole frames only; the samples left over wait for the next
// conversion, and the end mark encodes them as a last, padded frame and
// drains what the encoder delays.
#include <algorithm>
#include <cstring>

#include "platform/audio/orvo_audio_internal.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

class Encoder final : public orvoAudioConverter::Impl {
 public:
  Encoder(const orvoWaveFormat& stored, orvoCodecContextPtr context, orvoSwrPtr resampler, orvoFramePtr frame,
          orvoPacketPtr packet)
      : stored_(stored),
        block_(stored.channels * 2),
        context_(std::move(context)),
        resampler_(std::move(resampler)),
        frame_(std::move(frame)),
        packet_(std::move(packet)) {
    const bool any_size = (context_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    frame_samples_ = any_size ? 0 : std::max(context_->frame_size, 0);
  }

  uint32_t SourceSize(uint32_t, double, uint32_t*) const override { return 0; }
  uint32_t DestinationSize(uint32_t source_length) const override;
  bool Convert(orvoAudioHeader* header, unsigned flags) override;

 private:
  bool Encode(const uint8_t* pcm, int samples);
  bool Receive();
  // The most bytes one chunk can take.
  int64_t ChunkBound() const;

  orvoWaveFormat stored_;
  int block_;          // bytes of one PCM frame
  int frame_samples_;  // the encoder's fixed frame size; 0: any
  orvoCodecContextPtr context_;
  orvoSwrPtr resampler_;
  orvoFramePtr frame_;
  orvoPacketPtr packet_;
  std::vector<uint8_t> pending_;  // PCM short of a whole frame
  int last_samples_ = 0;
  int64_t pts_ = 0;
  bool finished_ = false;
  orvoAudioHeader* header_ = nullptr;  // during Convert
};

int64_t Encoder::ChunkBound() const {
  const AVCodecContext& c = *context_;
  if (frame_samples_ == 0) return std::max<int64_t>(stored_.block_align, 1);  // per sample
  if (av_get_bits_per_sample(c.codec_id) > 0 && c.block_align > 0) return c.block_align;
  // Frames of a constant bit rate, with room to spare for the encoder's own ways.
  if (c.bit_rate > 0) return 2 * (c.bit_rate * frame_samples_ / (8 * int64_t(c.sample_rate)) + 1);
  return int64_t(frame_samples_) * block_;
}

uint32_t Encoder::DestinationSize(uint32_t source_length) const {
  int64_t bytes;
  if (frame_samples_ == 0) {
    const int64_t samples = (int64_t(source_length) + block_ - 1) / block_ + 1;
    bytes = samples * ChunkBound();
  } else {
    const int64_t frame_bytes = int64_t(frame_samples_) * block_;
    // What fits with what is held, the last short frame, and the frames the
    // encoder delays.
    const int64_t delayed = (context_->initial_padding + frame_samples_ - 1) / frame_samples_ + 2;
    const int64_t frames = (int64_t(source_length) + frame_bytes) / frame_bytes + 1 + delayed;
    bytes = frames * ChunkBound();
  }
  return static_cast<uint32_t>(std::min<int64_t>(bytes, INT32_MAX));
}

bool Encoder::Receive() {
  orvoAudioHeader& h = *header_;
  for (;;) {
    const int result = avcodec_receive_packet(context_.get(), packet_.get());
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return false;
    const auto size = static_cast<uint32_t>(packet_->size);
    const bool fits = size <= h.destination_length - h.destination_used;
    if (fits && size > 0) {
      std::memcpy(h.destination + h.destination_used, packet_->data, size);
      h.destination_used += size;
      // A frame of a fixed size is stored whole, padding and all.
      const int64_t frames = frame_samples_ > 0      ? frame_samples_
                             : packet_->duration > 0 ? packet_->duration
                                                     : last_samples_;
      h.destination_chunks.push_back({size, static_cast<uint32_t>(frames)});
    }
    av_packet_unref(packet_.get());
    if (!fits) return false;
  }
}

bool Encoder::Encode(const uint8_t* pcm, int samples) {
  AVFrame& f = *frame_;
  av_frame_unref(&f);
  f.nb_samples = samples;
  f.format = context_->sample_fmt;
  f.sample_rate = context_->sample_rate;
  if (av_channel_layout_copy(&f.ch_layout, &context_->ch_layout) < 0 || av_frame_get_buffer(&f, 0) < 0) {
    return false;
  }
  const uint8_t* in[] = {pcm};
  if (swr_convert(resampler_.get(), f.extended_data, samples, in, samples) != samples) return false;
  f.pts = pts_;
  pts_ += samples;
  last_samples_ = samples;
  return avcodec_send_frame(context_.get(), &f) >= 0 && Receive();
}

bool Encoder::Convert(orvoAudioHeader* header, unsigned flags) {
  header_ = header;
  bool ok = true;
  if (finished_) {
    ok = header->source_length == 0;  // the stream has ended
  } else {
    pending_.insert(pending_.end(), header->source, header->source + header->source_length);
    const int64_t samples = static_cast<int64_t>(pending_.size()) / block_;
    const int64_t unit = frame_samples_ > 0 ? frame_samples_ : std::min<int64_t>(samples, INT32_MAX);
    int64_t done = 0;
    while (ok && unit > 0 && samples - done >= unit) {
      ok = Encode(pending_.data() + done * block_, static_cast<int>(unit));
      done += unit;
    }
    if (flags & orvoAudioConvertEnd) {
      // The rest makes the last frames; a byte short of a whole sample cannot
      // be encoded. An encoder that delays its output without giving the
      // delay back when drained gets that much silence more, so the end of
      // the sound is in the file.
      int64_t last = samples - done;
      const bool gives_back = (context_->codec->capabilities & AV_CODEC_CAP_DELAY) != 0;
      if (ok && !gives_back && context_->initial_padding > 0) {
        pending_.resize(static_cast<size_t>(samples * block_));
        pending_.resize(pending_.size() + static_cast<size_t>(context_->initial_padding) * block_, 0);
        last += context_->initial_padding;
      }
      while (ok && last > 0) {
        const int64_t n = frame_samples_ > 0 ? std::min<int64_t>(last, frame_samples_) : last;
        ok = Encode(pending_.data() + done * block_, static_cast<int>(n));
        done += n;
        last -= n;
      }
      if (ok) ok = avcodec_send_frame(context_.get(), nullptr) >= 0 && Receive();
      finished_ = true;
      pending_.clear();
    } else {
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done * block_));
    }
  }
  if (ok) header->source_used = header->source_length;
  header_ = nullptr;
  return ok;
}

}  // namespace

std::unique_ptr<orvoAudioConverter::Impl> orvo_audio_encoder(const orvoWaveFormat& stored) {
  orvoParametersPtr parameters(avcodec_parameters_alloc());
  if (!parameters || !orvo_wave_to_parameters(stored, parameters.get())) return nullptr;
  const AVCodec* codec = orvo_audio_find_encoder(parameters->codec_id);
  if (!codec) return nullptr;
  orvoCodecContextPtr context =
      orvo_audio_open_encoder(codec, stored.channels, parameters->sample_rate, parameters->bit_rate);
  if (!context) return nullptr;
  // Blocks are what the record says, or what reads it back would go wrong.
  if (av_get_bits_per_sample(codec->id) > 0 && context->block_align != stored.block_align) return nullptr;
  orvoSwrPtr resampler = orvo_audio_resampler(&context->ch_layout, context->sample_fmt, context->sample_rate,
                                              &context->ch_layout, AV_SAMPLE_FMT_S16, context->sample_rate);
  orvoFramePtr frame(av_frame_alloc());
  orvoPacketPtr packet(av_packet_alloc());
  if (!resampler || !frame || !packet) return nullptr;
  return std::make_unique<Encoder>(stored, std::move(context), std::move(resampler), std::move(frame),
                                   std::move(packet));
}
