// Decoding stored chunks into interleaved 16-bit PCM of the format's channels
// and rate. A chunk the decoder refuses as damaged becomes silence of its
// length, so the sound keeps its time and reading goes on past it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/orvo_audio_internal.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

// PCM decoded beyond the destination waits for the next conversion; a file
// whose chunks decode to far more than their header says fails instead of
// filling memory.
constexpr size_t kMaxHeld = size_t(1) << 24;
// The most bytes a source buffer may need.
constexpr double kMaxSource = double(1 << 26);

bool same_layout(const AVChannelLayout& a, const AVChannelLayout& b) {
  return av_channel_layout_compare(&a, &b) == 0;
}

class Decoder final : public orvoAudioConverter::Impl {
 public:
  Decoder(const orvoWaveFormat& stored, orvoCodecContextPtr context, orvoFramePtr frame, orvoPacketPtr packet)
      : stored_(stored),
        channels_(stored.channels),
        rate_(static_cast<int>(stored.samples_per_sec)),
        block_(channels_ * 2),
        context_(std::move(context)),
        frame_(std::move(frame)),
        packet_(std::move(packet)) {}
  ~Decoder() override { av_channel_layout_uninit(&in_layout_); }

  uint32_t SourceSize(uint32_t destination_length, double frames_per_sample,
                      uint32_t* sample_bytes) const override;
  uint32_t DestinationSize(uint32_t) const override { return 0; }
  bool Convert(orvoAudioHeader* header, unsigned flags) override;

 private:
  bool Decode(const uint8_t* data, uint32_t size, uint32_t frames);
  // The frames the decoder has ready; *frames counts them. False on a failure
  // that is not the chunk's.
  bool Receive(int* frames, bool* damaged);
  bool Emit(const AVFrame* frame);
  bool Drain();
  bool Put(const uint8_t* pcm, size_t bytes);
  bool Silence(uint32_t frames);

  orvoWaveFormat stored_;
  int channels_;
  int rate_;
  int block_;  // bytes of one PCM frame
  orvoCodecContextPtr context_;
  orvoFramePtr frame_;
  orvoPacketPtr packet_;
  orvoSwrPtr resampler_;
  AVChannelLayout in_layout_ = {};
  int in_format_ = -1;
  int in_rate_ = 0;
  bool drained_ = false;

  orvoAudioHeader* header_ = nullptr;  // during Convert
  std::vector<uint8_t> held_;
  std::vector<uint8_t> converted_;
};

uint32_t Decoder::SourceSize(uint32_t destination_length, double frames_per_sample,
                             uint32_t* sample_bytes) const {
  // A stored sample takes its block, or for a codec of frames at most what its
  // PCM takes (no codec we read stores more than 16-bit PCM would).
  const double frames =
      std::isfinite(frames_per_sample) && frames_per_sample > 1 ? std::ceil(frames_per_sample) : 1;
  const double pcm = frames * block_;
  const double bytes = std::max<double>(stored_.block_align, pcm);
  const double samples = std::max(1.0, std::floor(destination_length / pcm));
  if (bytes * samples > kMaxSource) return 0;
  if (sample_bytes) *sample_bytes = static_cast<uint32_t>(bytes);
  return static_cast<uint32_t>(bytes * samples);
}

bool Decoder::Put(const uint8_t* pcm, size_t bytes) {
  orvoAudioHeader& h = *header_;
  size_t direct = 0;
  if (held_.empty()) {
    direct = std::min<size_t>(bytes, h.destination_length - h.destination_used);
    if (direct > 0) std::memcpy(h.destination + h.destination_used, pcm, direct);
    h.destination_used += static_cast<uint32_t>(direct);
  }
  if (held_.size() + (bytes - direct) > kMaxHeld) return false;
  held_.insert(held_.end(), pcm + direct, pcm + bytes);
  return true;
}

bool Decoder::Silence(uint32_t frames) {
  // At most a second: a damaged chunk does not get to say how long it was.
  const size_t bytes = static_cast<size_t>(std::min<uint32_t>(frames, static_cast<uint32_t>(rate_))) * block_;
  converted_.assign(bytes, 0);
  return Put(converted_.data(), bytes);
}

bool Decoder::Emit(const AVFrame* frame) {
  if (frame->nb_samples <= 0) return true;
  AVChannelLayout in = {};
  if (frame->ch_layout.nb_channels > 0) {
    if (av_channel_layout_copy(&in, &frame->ch_layout) < 0) return false;
  } else {
    av_channel_layout_default(&in, channels_);
  }
  if (!resampler_ || !same_layout(in, in_layout_) || frame->format != in_format_ ||
      frame->sample_rate != in_rate_) {
    // Channels keep their places when the counts agree; otherwise they are
    // mixed into the format's count.
    AVChannelLayout out = {};
    if (in.nb_channels == channels_) {
      av_channel_layout_copy(&out, &in);
    } else {
      av_channel_layout_default(&out, channels_);
    }
    const int in_rate = frame->sample_rate > 0 ? frame->sample_rate : rate_;
    resampler_ = orvo_audio_resampler(&out, AV_SAMPLE_FMT_S16, rate_, &in,
                                      static_cast<AVSampleFormat>(frame->format), in_rate);
    av_channel_layout_uninit(&out);
    av_channel_layout_uninit(&in_layout_);
    in_layout_ = in;
    in = {};
    in_format_ = frame->format;
    in_rate_ = frame->sample_rate;
  }
  av_channel_layout_uninit(&in);
  if (!resampler_) return false;
  const int room = swr_get_out_samples(resampler_.get(), frame->nb_samples);
  if (room < 0) return false;
  converted_.resize(static_cast<size_t>(room) * block_);
  uint8_t* out[] = {converted_.data()};
  const int got = swr_convert(resampler_.get(), out, room, const_cast<const uint8_t**>(frame->extended_data),
                              frame->nb_samples);
  return got >= 0 && Put(converted_.data(), static_cast<size_t>(got) * block_);
}

bool Decoder::Receive(int* frames, bool* damaged) {
  for (;;) {
    const int result = avcodec_receive_frame(context_.get(), frame_.get());
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result == AVERROR(ENOMEM)) return false;
    if (result < 0) {
      *damaged = true;
      return true;
    }
    const bool emitted = Emit(frame_.get());
    av_frame_unref(frame_.get());
    if (!emitted) return false;
    ++*frames;
  }
}

bool Decoder::Decode(const uint8_t* data, uint32_t size, uint32_t frames) {
  if (drained_) {
    avcodec_flush_buffers(context_.get());
    drained_ = false;
  }
  // Not reference-counted: the decoder takes a padded copy.
  packet_->data = const_cast<uint8_t*>(data);
  packet_->size = static_cast<int>(size);
  int decoded = 0;
  bool damaged = false;
  int result = avcodec_send_packet(context_.get(), packet_.get());
  if (result == AVERROR(EAGAIN)) {
    if (!Receive(&decoded, &damaged)) return false;
    result = avcodec_send_packet(context_.get(), packet_.get());
  }
  packet_->data = nullptr;
  packet_->size = 0;
  if (result == AVERROR(ENOMEM)) return false;
  if (result < 0) damaged = true;
  if (!Receive(&decoded, &damaged)) return false;
  return decoded > 0 || !damaged || Silence(frames);
}

bool Decoder::Drain() {
  if (drained_) return true;
  drained_ = true;
  int decoded = 0;
  bool damaged = false;
  if (avcodec_send_packet(context_.get(), nullptr) >= 0 && !Receive(&decoded, &damaged)) return false;
  if (!resampler_) return true;
  // What the resampler still holds (it holds nothing unless rates differ).
  const int room = swr_get_out_samples(resampler_.get(), 0);
  if (room <= 0) return true;
  converted_.resize(static_cast<size_t>(room) * block_);
  uint8_t* out[] = {converted_.data()};
  const int got = swr_convert(resampler_.get(), out, room, nullptr, 0);
  return got >= 0 && Put(converted_.data(), static_cast<size_t>(got) * block_);
}

bool Decoder::Convert(orvoAudioHeader* header, unsigned flags) {
  header_ = header;
  if (flags & orvoAudioConvertStart) {
    avcodec_flush_buffers(context_.get());
    drained_ = false;
    held_.clear();
    resampler_.reset();
  }
  // What waited goes first.
  const size_t first = std::min<size_t>(held_.size(), header->destination_length);
  if (first > 0) std::memcpy(header->destination, held_.data(), first);
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(first));
  header->destination_used = static_cast<uint32_t>(first);

  bool ok = true;
  if (!header->source_chunks.empty()) {
    uint64_t total = 0;
    for (const orvoAviChunk& chunk : header->source_chunks) total += chunk.size;
    ok = total == header->source_length;
    uint32_t offset = 0;
    for (const orvoAviChunk& chunk : header->source_chunks) {
      if (!ok) break;
      if (chunk.size > 0) ok = Decode(header->source + offset, chunk.size, chunk.frames);
      offset += chunk.size;
    }
  } else {
    // Blocks of the format (a codec of frames takes the bytes as one chunk).
    const uint32_t block = stored_.block_align > 1 ? stored_.block_align : header->source_length;
    for (uint32_t offset = 0; ok && offset < header->source_length; offset += block) {
      ok = Decode(header->source + offset, std::min(block, header->source_length - offset), 0);
    }
  }
  if (ok && (flags & orvoAudioConvertEnd)) ok = Drain();
  if (ok) header->source_used = header->source_length;
  header_ = nullptr;
  return ok;
}

}  // namespace

std::unique_ptr<orvoAudioConverter::Impl> orvo_audio_decoder(const orvoWaveFormat& stored) {
  orvoParametersPtr parameters(avcodec_parameters_alloc());
  if (!parameters || !orvo_wave_to_parameters(stored, parameters.get())) return nullptr;
  orvoCodecContextPtr context = orvo_open_decoder(parameters.get(), 1);
  orvoFramePtr frame(av_frame_alloc());
  orvoPacketPtr packet(av_packet_alloc());
  if (!context || !frame || !packet) return nullptr;
  return std::make_unique<Decoder>(stored, std::move(context), std::move(frame), std::move(packet));
}
