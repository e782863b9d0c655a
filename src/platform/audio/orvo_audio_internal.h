// The inner parts of the audio services, shared by their source files only.
#pragma once

#include <memory>

#include "platform/audio/orvo_audio_converter.h"
#include "platform/media/orvo_ffmpeg.h"

extern "C" {
#include <libswresample/swresample.h>
}

struct orvoSwrFree {
  void operator()(SwrContext* context) const { swr_free(&context); }
};
using orvoSwrPtr = std::unique_ptr<SwrContext, orvoSwrFree>;

// One direction of a converter.
struct orvoAudioConverter::Impl {
  virtual ~Impl() = default;
  virtual uint32_t SourceSize(uint32_t destination_length, double frames_per_sample,
                              uint32_t* sample_bytes) const = 0;
  virtual uint32_t DestinationSize(uint32_t source_length) const = 0;
  virtual bool Convert(orvoAudioHeader* header, unsigned flags) = 0;
};

// From a stored format to 16-bit PCM, and back; null when it cannot be had.
std::unique_ptr<orvoAudioConverter::Impl> orvo_audio_decoder(const orvoWaveFormat& stored);
std::unique_ptr<orvoAudioConverter::Impl> orvo_audio_encoder(const orvoWaveFormat& stored);

// The encoder we use for a codec (our choice where FFmpeg has several), or null.
const AVCodec* orvo_audio_find_encoder(AVCodecID codec);
// An encoder opened for interleaved 16-bit PCM input of `channels` at
// `samples_per_sec` (its own sample layout), at `bit_rate` where it takes one.
orvoCodecContextPtr orvo_audio_open_encoder(const AVCodec* codec, int channels, int samples_per_sec,
                                            int64_t bit_rate);

// Converts between sample layouts at one rate; `in` and `out` are what
// swr_alloc_set_opts2 takes. Null when libswresample refuses them.
orvoSwrPtr orvo_audio_resampler(const AVChannelLayout* out_layout, AVSampleFormat out_format, int out_rate,
                                const AVChannelLayout* in_layout, AVSampleFormat in_format, int in_rate);
