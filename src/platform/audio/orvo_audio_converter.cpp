/*
 * Opens a conversion between two wave formats by choosing one implementation and forwarding size
 * queries and conversions to it. The implementation is a plain byte copy when both sides are
 * 16-bit PCM, and otherwise an encoder or a decoder. A header must be marked prepared before
 * Convert accepts it. Convert resets the header's used counts and chunk list before each call. A
 * helper builds and initialises an FFmpeg resampling context.
 */
#include "platform/audio/orvo_audio_converter.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/orvo_audio_internal.h"

namespace {

// 16-bit PCM to the same PCM, either way: the bytes as they are, whole
// samples at a time (a byte short of one waits for the next conversion).
class PcmCopy final : public orvoAudioConverter::Impl {
 public:
  explicit PcmCopy(const orvoWaveFormat& format) : block_(format.block_align) {}

  uint32_t SourceSize(uint32_t destination_length, double, uint32_t* sample_bytes) const override {
    if (sample_bytes) *sample_bytes = block_;
    // At least one whole block is asked for, even when the room is smaller; e.g. block 4 and room
    // 10 give 8 bytes, and room 2 gives 4.
    return std::max<uint32_t>(destination_length / block_, 1) * block_;
  }

  // One block more than the source covers the bytes, fewer than a block, that an earlier
  // conversion left held.
  uint32_t DestinationSize(uint32_t source_length) const override { return source_length + block_; }

  bool Convert(orvoAudioHeader* header, unsigned flags) override {
    if (flags & orvoAudioConvertStart) held_.clear();
    held_.insert(held_.end(), header->source, header->source + header->source_length);
    const size_t bytes = held_.size() / block_ * block_;
    if (bytes > header->destination_length) return false;
    if (bytes > 0) std::memcpy(header->destination, held_.data(), bytes);
    header->destination_used = static_cast<uint32_t>(bytes);
    // Each copy is recorded as one chunk whose frame count is its bytes divided by the block size.
    if (bytes > 0)
      header->destination_chunks.push_back({header->destination_used, header->destination_used / block_});
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(bytes));
    // At the end mark, a trailing partial sample is dropped rather than given out.
    if (flags & orvoAudioConvertEnd) held_.clear();
    header->source_used = header->source_length;
    return true;
  }

 private:
  uint32_t block_;
  std::vector<uint8_t> held_;
};

}  // namespace

orvoAudioConverter::~orvoAudioConverter() = default;

std::unique_ptr<orvoAudioConverter> orvoAudioConverter::Open(const orvoWaveFormat& source,
                                                             const orvoWaveFormat& destination) {
  std::unique_ptr<Impl> impl;
  // One side is 16-bit PCM, the other shares its channels and rate.
  if (source.channels != destination.channels || source.samples_per_sec != destination.samples_per_sec) {
    return nullptr;
  }
  // When both formats are PCM, the bytes are copied; otherwise the PCM side picks encoding or
  // decoding. Two non-PCM formats get no implementation, so Open returns null.
  if (orvo_wave_is_pcm16(source) && orvo_wave_is_pcm16(destination)) {
    impl = std::make_unique<PcmCopy>(source);
  } else if (orvo_wave_is_pcm16(source)) {
    impl = orvo_audio_encoder(destination);
  } else if (orvo_wave_is_pcm16(destination)) {
    impl = orvo_audio_decoder(source);
  }
  if (!impl) return nullptr;
  // The constructor is private, so make_unique cannot be used here.
  std::unique_ptr<orvoAudioConverter> converter(new orvoAudioConverter());
  converter->impl_ = std::move(impl);
  return converter;
}

uint32_t orvoAudioConverter::SourceSize(uint32_t destination_length, double frames_per_sample,
                                        uint32_t* sample_bytes) const {
  return impl_->SourceSize(destination_length, frames_per_sample, sample_bytes);
}

uint32_t orvoAudioConverter::DestinationSize(uint32_t source_length) const {
  return impl_->DestinationSize(source_length);
}

bool orvoAudioConverter::Prepare(orvoAudioHeader* header) const {
  if (!header || (header->source_length > 0 && !header->source) ||
      (header->destination_length > 0 && !header->destination)) {
    return false;
  }
  header->status |= orvoAudioHeaderPrepared;
  return true;
}

void orvoAudioConverter::Unprepare(orvoAudioHeader* header) const {
  if (header) header->status &= ~orvoAudioHeaderPrepared;
}

bool orvoAudioConverter::Convert(orvoAudioHeader* header, unsigned flags) {
  // Unprepared headers are refused. The used counts and chunk list are reset, so the
  // implementation only adds to them.
  if (!header || !(header->status & orvoAudioHeaderPrepared)) return false;
  header->source_used = 0;
  header->destination_used = 0;
  header->destination_chunks.clear();
  return impl_->Convert(header, flags);
}

orvoSwrPtr orvo_audio_resampler(const AVChannelLayout* out_layout, AVSampleFormat out_format, int out_rate,
                                const AVChannelLayout* in_layout, AVSampleFormat in_format, int in_rate) {
  SwrContext* raw = nullptr;
  // FFmpeg 5 takes the layouts without const; it only reads them.
  if (swr_alloc_set_opts2(&raw, const_cast<AVChannelLayout*>(out_layout), out_format, out_rate,
                          const_cast<AVChannelLayout*>(in_layout), in_format, in_rate, 0, nullptr) < 0) {
    return nullptr;
  }
  // The context is owned from here on, so a failed swr_init frees it.
  orvoSwrPtr resampler(raw);
  if (swr_init(resampler.get()) < 0) return nullptr;
  return resampler;
}
