/*
 * Lists the encodable audio formats for a 16-bit PCM source and opens FFmpeg encoders for them. A
 * fixed candidate table ties each codec to its preferred encoder names and a display name.
 * orvo_audio_find_encoder walks that table, and orvo_audio_open_encoder configures and opens a
 * context. orvo_audio_formats opens each candidate at each offered bit rate and turns every
 * context that opens into a wave format with a description. The fixed chooser then picks the first
 * listed format of a given tag and, optionally, a given bit rate.
 */
#include "platform/audio/orvo_audio_formats.h"

#include <algorithm>

#include "platform/audio/orvo_audio_internal.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

struct Candidate {
  AVCodecID codec;
  const char* const encoders[2];  // FFmpeg's encoders for it, preferred first
  const char* name;
  // When by_bit_rate is set, the codec is offered at each rate from bit_rates; otherwise it is
  // offered once, with no bit rate set.
  bool by_bit_rate;
};

// The order here is the order of the listed formats.
const Candidate kCandidates[] = {
    {AV_CODEC_ID_PCM_S16LE, {"pcm_s16le", nullptr}, "PCM", false},
    {AV_CODEC_ID_PCM_ALAW, {"pcm_alaw", nullptr}, "CCITT A-Law", false},
    {AV_CODEC_ID_PCM_MULAW, {"pcm_mulaw", nullptr}, "CCITT u-Law", false},
    {AV_CODEC_ID_ADPCM_IMA_WAV, {"adpcm_ima_wav", nullptr}, "IMA ADPCM", false},
    {AV_CODEC_ID_ADPCM_MS, {"adpcm_ms", nullptr}, "Microsoft ADPCM", false},
    {AV_CODEC_ID_MP3, {"libmp3lame", "libshine"}, "MPEG Layer-3", true},
    {AV_CODEC_ID_AC3, {"ac3", "ac3_fixed"}, "AC-3", true},
};

// The bit rates offered, in kbit/s: MPEG-1, 2 and 2.5 layer 3 each have their
// own; AC-3 from what suits stereo to its highest.
std::vector<int> bit_rates(AVCodecID codec, int samples_per_sec) {
  if (codec == AV_CODEC_ID_MP3) {
    if (samples_per_sec >= 32000) return {64, 96, 128, 160, 192, 256, 320};
    if (samples_per_sec >= 16000) return {32, 48, 64, 96, 128, 160};
    return {8, 16, 24, 32, 48, 64};
  }
  // Any codec but MP3 gets the AC-3 list; only AC-3 and MP3 in the table ask for rates.
  return {96, 128, 192, 256, 384, 448, 640};
}

std::string channel_text(int channels) {
  if (channels == 1) return "mono";
  if (channels == 2) return "stereo";
  return std::to_string(channels) + " channels";
}

// Whether an encoder lists the rate and channel count among those it takes
// (one that lists none takes any).
bool takes(const AVCodec* codec, int channels, int samples_per_sec) {
  // Each list ends in a zero entry, so reaching it means the rate or channel count is not listed.
  if (const int* rate = codec->supported_samplerates) {
    while (*rate != 0 && *rate != samples_per_sec) ++rate;
    if (*rate == 0) return false;
  }
  if (const AVChannelLayout* layout = codec->ch_layouts) {
    while (layout->nb_channels != 0 && layout->nb_channels != channels) ++layout;
    if (layout->nb_channels == 0) return false;
  }
  return true;
}

}  // namespace

const AVCodec* orvo_audio_find_encoder(AVCodecID codec) {
  for (const Candidate& c : kCandidates) {
    if (c.codec != codec) continue;
    for (const char* name : c.encoders) {
      // Null second names are skipped, and the first encoder FFmpeg knows by name wins.
      if (const AVCodec* encoder = name ? avcodec_find_encoder_by_name(name) : nullptr) return encoder;
    }
  }
  // Codecs outside the table, or those whose named encoders are all absent, fall back to FFmpeg's
  // default encoder for the id.
  return avcodec_find_encoder(codec);
}

orvoCodecContextPtr orvo_audio_open_encoder(const AVCodec* codec, int channels, int samples_per_sec,
                                            int64_t bit_rate) {
  if (!codec || channels <= 0 || samples_per_sec <= 0 || !takes(codec, channels, samples_per_sec))
    return nullptr;
  orvoCodecContextPtr context(avcodec_alloc_context3(codec));
  if (!context) return nullptr;
  AVCodecContext& c = *context;
  c.sample_rate = samples_per_sec;
  av_channel_layout_default(&c.ch_layout, channels);
  // Interleaved 16-bit samples where the encoder takes them, else its own layout.
  c.sample_fmt = AV_SAMPLE_FMT_S16;
  if (codec->sample_fmts) {
    const AVSampleFormat* f = codec->sample_fmts;
    while (*f != AV_SAMPLE_FMT_NONE && *f != AV_SAMPLE_FMT_S16) ++f;
    // When S16 is not listed, the encoder's first listed format is used, and the encoder's
    // resampler converts S16 to it.
    if (*f == AV_SAMPLE_FMT_NONE) c.sample_fmt = codec->sample_fmts[0];
  }
  // There is one tick per sample, matching the encoder's timestamps, which count samples.
  c.time_base = AVRational{1, samples_per_sec};
  if (bit_rate > 0) c.bit_rate = bit_rate;
  if (avcodec_open2(&c, codec, nullptr) < 0) return nullptr;
  return context;
}

std::vector<orvoAudioFormatChoice> orvo_audio_formats(const orvoWaveFormat& source) {
  std::vector<orvoAudioFormatChoice> formats;
  // Rates above INT32_MAX would not fit FFmpeg's int sample rate.
  if (!orvo_wave_is_pcm16(source) || source.samples_per_sec > INT32_MAX) return formats;
  const int channels = source.channels;
  const int rate = static_cast<int>(source.samples_per_sec);
  orvoParametersPtr parameters(avcodec_parameters_alloc());
  if (!parameters) return formats;
  for (const Candidate& candidate : kCandidates) {
    const AVCodec* codec = orvo_audio_find_encoder(candidate.codec);
    if (!codec) continue;
    const std::vector<int> rates =
        candidate.by_bit_rate ? bit_rates(candidate.codec, rate) : std::vector<int>{0};
    for (const int kilobits : rates) {
      orvoCodecContextPtr context = orvo_audio_open_encoder(codec, channels, rate, int64_t(kilobits) * 1000);
      // An encoder that took another bit rate than asked for would be misnamed.
      if (!context || (kilobits > 0 && context->bit_rate != int64_t(kilobits) * 1000)) continue;
      orvoAudioFormatChoice choice;
      if (avcodec_parameters_from_context(parameters.get(), context.get()) < 0 ||
          !orvo_wave_from_parameters(parameters.get(), &choice.format)) {
        continue;
      }
      choice.name = candidate.name;
      const std::string numbers = std::to_string(rate) + " Hz, ";
      // For example, the text is "128 kbit/s, 44100 Hz, stereo" for a bit-rate codec and "44100
      // Hz, 16 bit, stereo" otherwise.
      choice.attributes =
          kilobits > 0
              ? std::to_string(kilobits) + " kbit/s, " + numbers + channel_text(channels)
              : numbers + std::to_string(choice.format.bits_per_sample) + " bit, " + channel_text(channels);
      formats.push_back(std::move(choice));
    }
  }
  return formats;
}

bool orvoAudioFixedChooser::ChooseFormat(const std::vector<orvoAudioFormatChoice>& formats,
                                         orvoWaveFormat* format) {
  const auto it = std::find_if(formats.begin(), formats.end(), [&](const orvoAudioFormatChoice& c) {
    return c.format.format_tag == format_tag_ &&
           (kilobits_per_second_ <= 0 ||
            int64_t(c.format.avg_bytes_per_sec) * 8 == kilobits_per_second_ * 1000);
  });
  if (it == formats.end()) return false;
  *format = it->format;
  return true;
}
