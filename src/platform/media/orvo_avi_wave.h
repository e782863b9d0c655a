// Wave format records: the format of an AVI's audio stream, as a bitmap
// header is the format of its video stream. 18 bytes in the file (tag,
// channels, rate, average bytes per second, block alignment, bits per sample,
// size of the extra bytes), then the codec's extra bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Format tags of the codecs our services know by name.
inline constexpr uint16_t orvoWavePcm = 0x0001;
inline constexpr uint16_t orvoWaveMsAdpcm = 0x0002;
inline constexpr uint16_t orvoWaveFloat = 0x0003;
inline constexpr uint16_t orvoWaveALaw = 0x0006;
inline constexpr uint16_t orvoWaveMuLaw = 0x0007;
inline constexpr uint16_t orvoWaveImaAdpcm = 0x0011;
inline constexpr uint16_t orvoWaveMp3 = 0x0055;
inline constexpr uint16_t orvoWaveAc3 = 0x2000;
// The development tag: a record of a codec that has no tag of its own (Opus,
// E-AC-3, big-endian PCM ... read from other containers). Its extra bytes
// start with 4 that name the codec to the services, then the codec's own.
// Never stored in a file.
inline constexpr uint16_t orvoWaveOwnCodec = 0xFFFF;

// The size of a record without extra bytes.
inline constexpr size_t orvoWaveFormatSize = 18;

struct orvoWaveFormat {
  uint16_t format_tag = 0;
  uint16_t channels = 0;
  uint32_t samples_per_sec = 0;
  uint32_t avg_bytes_per_sec = 0;
  uint16_t block_align = 0;  // bytes of one block: a sample of all channels for PCM
  uint16_t bits_per_sample = 0;
  std::vector<uint8_t> extra;  // at most 65535 bytes

  bool operator==(const orvoWaveFormat&) const = default;
};

// 16-bit PCM of `channels` channels at `samples_per_sec`: block alignment
// channels x 2, average bytes per second samples_per_sec x block alignment.
// Counts outside the record's fields give 0s there, which no converter takes.
orvoWaveFormat orvo_wave_pcm16(int channels, int samples_per_sec);
bool orvo_wave_is_pcm16(const orvoWaveFormat& format);

// The record as the file stores it, and back. Reading takes a 16-byte record
// (no size of extra bytes) too; false when the bytes are too short for what
// they declare.
std::vector<uint8_t> orvo_wave_bytes(const orvoWaveFormat& format);
bool orvo_wave_parse(const uint8_t* bytes, size_t size, orvoWaveFormat* format);
