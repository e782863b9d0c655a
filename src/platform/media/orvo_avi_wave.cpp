/*
 * Converts audio format records between three forms: the struct, its little-endian file layout
 * (orvo_wave_bytes and orvo_wave_parse), and FFmpeg codec parameters (orvo_wave_from_parameters
 * and orvo_wave_to_parameters). A codec is named by its RIFF tag through FFmpeg's table of RIFF
 * audio tags. The two PCM tags pick their codec by bits per sample. A codec with no usable tag
 * gets orvoWaveOwnCodec, whose first four extra bytes carry the FFmpeg codec id. codec_of is the
 * only place that maps a record back to a codec, and orvo_wave_from_parameters uses it to check
 * that the tag it chose names the same codec.
 */
#include "platform/media/orvo_avi_wave.h"

#include <cstring>
#include <limits>

#include "platform/media/orvo_ffmpeg.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

namespace {

// Values are written little-endian, low byte first: put16 of 0x1234 appends 0x34, then 0x12.
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v));
  put16(out, static_cast<uint16_t>(v >> 16));
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p) { return get16(p) | static_cast<uint32_t>(get16(p + 2)) << 16; }

// A value that does not fit becomes 0 rather than being truncated: fit<uint16_t>(70000) and
// fit<uint16_t>(-1) both give 0.
template <class T>
T fit(int64_t value) {
  return value < 0 || value > std::numeric_limits<T>::max() ? T(0) : static_cast<T>(value);
}

// The table list is null-terminated, as av_codec_get_id and av_codec_get_tag take it.
const AVCodecTag* const kRiffTags[] = {avformat_get_riff_audio_tags(), nullptr};

bool pcm_tag(uint16_t tag) { return tag == orvoWavePcm || tag == orvoWaveFloat; }

// The PCM codecs of the two PCM tags, by bits per sample, as RIFF readers take them.
AVCodecID pcm_codec(uint16_t tag, uint16_t bits) {
  // Any other bit count gives no codec; a 12-bit PCM record, for example, names nothing.
  if (tag == orvoWavePcm) {
    switch (bits) {
      case 8:
        return AV_CODEC_ID_PCM_U8;
      case 16:
        return AV_CODEC_ID_PCM_S16LE;
      case 24:
        return AV_CODEC_ID_PCM_S24LE;
      case 32:
        return AV_CODEC_ID_PCM_S32LE;
    }
  } else if (tag == orvoWaveFloat) {
    if (bits == 32) return AV_CODEC_ID_PCM_F32LE;
    if (bits == 64) return AV_CODEC_ID_PCM_F64LE;
  }
  return AV_CODEC_ID_NONE;
}

// The codec a record names.
AVCodecID codec_of(const orvoWaveFormat& format) {
  // The first four extra bytes hold an FFmpeg codec id. It is accepted only if FFmpeg has a
  // descriptor for it, so a stray number does not pass as a codec.
  if (format.format_tag == orvoWaveOwnCodec) {
    if (format.extra.size() < 4) return AV_CODEC_ID_NONE;
    const auto id = static_cast<AVCodecID>(get32(format.extra.data()));
    return avcodec_descriptor_get(id) ? id : AV_CODEC_ID_NONE;
  }
  if (pcm_tag(format.format_tag)) return pcm_codec(format.format_tag, format.bits_per_sample);
  // Every other tag is looked up in the RIFF audio table; an unknown tag gives AV_CODEC_ID_NONE.
  return av_codec_get_id(kRiffTags, format.format_tag);
}

}  // namespace

// Worked example: 2 channels at 44100 give block_align 4 and avg_bytes_per_sec 176400. A negative
// or oversized channel count leaves 0s, and so does every value derived from it.
orvoWaveFormat orvo_wave_pcm16(int channels, int samples_per_sec) {
  orvoWaveFormat format;
  format.format_tag = orvoWavePcm;
  format.channels = fit<uint16_t>(channels);
  format.samples_per_sec = fit<uint32_t>(samples_per_sec);
  format.block_align = fit<uint16_t>(int64_t(format.channels) * 2);
  format.avg_bytes_per_sec = fit<uint32_t>(int64_t(format.samples_per_sec) * format.block_align);
  format.bits_per_sample = 16;
  return format;
}

// Only the block alignment is checked against the channels; avg_bytes_per_sec is not compared.
bool orvo_wave_is_pcm16(const orvoWaveFormat& format) {
  return format.format_tag == orvoWavePcm && format.bits_per_sample == 16 && format.channels > 0 &&
         format.samples_per_sec > 0 && format.block_align == format.channels * 2;
}

std::vector<uint8_t> orvo_wave_bytes(const orvoWaveFormat& format) {
  std::vector<uint8_t> out;
  out.reserve(orvoWaveFormatSize + format.extra.size());
  put16(out, format.format_tag);
  put16(out, format.channels);
  put32(out, format.samples_per_sec);
  put32(out, format.avg_bytes_per_sec);
  put16(out, format.block_align);
  put16(out, format.bits_per_sample);
  // The size field is 16 bits, so extra bytes beyond 65535 are cut off rather than overflowing the
  // field.
  const size_t extra = std::min<size_t>(format.extra.size(), UINT16_MAX);
  put16(out, static_cast<uint16_t>(extra));
  out.insert(out.end(), format.extra.begin(), format.extra.begin() + static_cast<std::ptrdiff_t>(extra));
  return out;
}

bool orvo_wave_parse(const uint8_t* bytes, size_t size, orvoWaveFormat* format) {
  // A 16-byte record has no size field and so no extra bytes; extra bytes are read only when 18 or
  // more bytes are given.
  if (!bytes || size < 16) return false;
  orvoWaveFormat f;
  f.format_tag = get16(bytes);
  f.channels = get16(bytes + 2);
  f.samples_per_sec = get32(bytes + 4);
  f.avg_bytes_per_sec = get32(bytes + 8);
  f.block_align = get16(bytes + 12);
  f.bits_per_sample = get16(bytes + 14);
  if (size >= orvoWaveFormatSize) {
    const size_t extra = get16(bytes + 16);
    // False when the declared extra bytes run past the given size. Bytes beyond the declared extra
    // are ignored.
    if (size - orvoWaveFormatSize < extra) return false;
    f.extra.assign(bytes + orvoWaveFormatSize, bytes + orvoWaveFormatSize + extra);
  }
  *format = std::move(f);
  return true;
}

// ---------------------------------------------------------------------------

bool orvo_wave_from_parameters(const AVCodecParameters* parameters, orvoWaveFormat* format) {
  // `parameters` must not be null; it is dereferenced without a check.
  const AVCodecParameters& p = *parameters;
  const int channels = p.ch_layout.nb_channels;
  // The channel count must fit the record's 16-bit field.
  if (p.codec_type != AVMEDIA_TYPE_AUDIO || channels <= 0 || channels > UINT16_MAX || p.sample_rate <= 0) {
    return false;
  }
  orvoWaveFormat f;
  const unsigned tag = av_codec_get_tag(kRiffTags, p.codec_id);
  // A tag of 0 (none found) or one above 16 bits falls back to the own-codec tag.
  f.format_tag = tag > 0 && tag <= UINT16_MAX ? static_cast<uint16_t>(tag) : orvoWaveOwnCodec;
  f.channels = static_cast<uint16_t>(channels);
  f.samples_per_sec = static_cast<uint32_t>(p.sample_rate);
  // PCM (8 bits or more a sample) and ADPCM (fewer) store fixed blocks and
  // take their rate from them; other codecs from their bit rate.
  const int coded_bits = av_get_bits_per_sample(p.codec_id);
  // av_get_bits_per_sample is 8 or more for PCM-like codecs, 1 to 7 for ADPCM, and 0 for codecs of
  // frames.
  const bool pcm = coded_bits >= 8;
  f.bits_per_sample = fit<uint16_t>(pcm ? coded_bits : p.bits_per_coded_sample);
  // For PCM, block = channels x bits / 8: 2 channels of 16 bits give 4. Other codecs keep the
  // container's block alignment.
  f.block_align = fit<uint16_t>(pcm ? int64_t(channels) * coded_bits / 8 : p.block_align);
  // A codec of frames without a fixed block takes its bytes as they come.
  if (f.block_align == 0) f.block_align = 1;
  int64_t bytes_per_sec = p.bit_rate / 8;
  // The number of PCM frames in one stored block, used to derive the byte rate of ADPCM.
  const int block_frames = p.block_align > 0 ? av_get_audio_frame_duration2(
                                                   const_cast<AVCodecParameters*>(parameters), p.block_align)
                                             : 0;
  if (pcm) {
    bytes_per_sec = int64_t(f.samples_per_sec) * f.block_align;
  } else if (coded_bits > 0 && block_frames > 0) {
    // Worked example: a 1024-byte block holding 2041 frames at 44100 Hz gives 1024 x 44100 / 2041
    // = 22125 bytes a second.
    bytes_per_sec = int64_t(p.block_align) * p.sample_rate / block_frames;
  }
  f.avg_bytes_per_sec = fit<uint32_t>(bytes_per_sec);
  // A tag that reads back as another codec names this one no better than none.
  if (f.format_tag != orvoWaveOwnCodec && codec_of(f) != p.codec_id) f.format_tag = orvoWaveOwnCodec;
  // The codec id comes before the codec's own extradata, which is the layout codec_of reads back.
  if (f.format_tag == orvoWaveOwnCodec) put32(f.extra, static_cast<uint32_t>(p.codec_id));
  // Extradata that would push the extra bytes past 65535 is dropped whole, not cut.
  if (p.extradata && p.extradata_size > 0 && p.extradata_size + f.extra.size() <= UINT16_MAX) {
    f.extra.insert(f.extra.end(), p.extradata, p.extradata + p.extradata_size);
  }
  *format = std::move(f);
  return true;
}

bool orvo_wave_to_parameters(const orvoWaveFormat& format, AVCodecParameters* parameters) {
  // On false nothing in `parameters` has been changed.
  const AVCodecID id = codec_of(format);
  if (id == AV_CODEC_ID_NONE || format.channels == 0 || format.samples_per_sec == 0 ||
      format.samples_per_sec > INT32_MAX) {
    return false;
  }
  AVCodecParameters& p = *parameters;
  p.codec_type = AVMEDIA_TYPE_AUDIO;
  p.codec_id = id;
  const bool own = format.format_tag == orvoWaveOwnCodec;
  // The own-codec tag is not a real tag, so codec_tag is left 0.
  p.codec_tag = own ? 0 : format.format_tag;
  p.sample_rate = static_cast<int>(format.samples_per_sec);
  // Any previous layout is released first so that av_channel_layout_default does not leak it.
  av_channel_layout_uninit(&p.ch_layout);
  av_channel_layout_default(&p.ch_layout, format.channels);
  p.bit_rate = int64_t(format.avg_bytes_per_sec) * 8;
  // A codec of frames has no block: an AVI then stores one frame a chunk.
  p.block_align = av_get_bits_per_sample(id) == 0 && format.block_align <= 1 ? 0 : format.block_align;
  p.bits_per_coded_sample = format.bits_per_sample;
  // Old extradata is freed first. The new buffer is zero-padded by AV_INPUT_BUFFER_PADDING_SIZE,
  // as FFmpeg's readers require.
  av_freep(&p.extradata);
  p.extradata_size = 0;
  // An own-codec record's first four bytes are the codec id, not codec extradata.
  const size_t skip = own ? 4 : 0;
  if (format.extra.size() > skip) {
    const size_t size = format.extra.size() - skip;
    p.extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!p.extradata) return false;
    std::memcpy(p.extradata, format.extra.data() + skip, size);
    p.extradata_size = static_cast<int>(size);
  }
  // MPEG audio frames hold 1152 samples, 576 for layer 3 below 32 kHz; other
  // codecs' frames follow from their block.
  if (id == AV_CODEC_ID_MP3) {
    p.frame_size = p.sample_rate >= 32000 ? 1152 : 576;
  } else if (id == AV_CODEC_ID_MP2) {
    p.frame_size = 1152;
  } else {
    // When the duration cannot be derived from the block, av_get_audio_frame_duration2 gives 0 or
    // less, and frame_size is clamped to 0.
    p.frame_size = std::max(0, av_get_audio_frame_duration2(&p, p.block_align));
  }
  return true;
}
