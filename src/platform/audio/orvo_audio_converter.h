// Our audio compression services over FFmpeg's codecs (no Qt): a conversion
// stream between 16-bit PCM and a stored audio format, in either direction,
// fed through a header that holds the caller's two buffers.
//
// Decoding takes the stored chunks of a stream (as orvoAviStream::Read gives
// them) and hands out PCM of the format's channels and rate. Encoding takes
// PCM in any amounts and gives the chunks to store: an encoder of fixed frame
// sizes (MP3, AC-3, ADPCM) is fed whole frames only, the rest waits for the
// next conversion or the end mark, so nothing is padded between conversions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/orvo_avi_file.h"
#include "platform/media/orvo_avi_wave.h"

// Status of a header while it is prepared for a converter.
inline constexpr uint32_t orvoAudioHeaderPrepared = 0x20000;

// Flags of Convert.
inline constexpr unsigned orvoAudioConvertStart = 0x10;  // the source does not follow the last one
inline constexpr unsigned orvoAudioConvertEnd = 0x20;    // nothing follows: give out all that is held

struct orvoAudioHeader {
  uint32_t status = 0;
  uint8_t* source = nullptr;
  uint32_t source_length = 0;  // bytes to convert
  uint32_t source_used = 0;
  uint8_t* destination = nullptr;
  uint32_t destination_length = 0;  // room
  uint32_t destination_used = 0;
  // Decoding: the chunks the source came in (empty: blocks of its format).
  std::vector<orvoAviChunk> source_chunks;
  // Encoding: the chunks made, one after the other in the destination.
  std::vector<orvoAviChunk> destination_chunks;
};

class orvoAudioConverter {
 public:
  ~orvoAudioConverter();
  orvoAudioConverter(const orvoAudioConverter&) = delete;
  orvoAudioConverter& operator=(const orvoAudioConverter&) = delete;

  // From `source` to `destination`, one of which is 16-bit PCM of the other's
  // channels and rate. Null when FFmpeg has no codec for the other, or the
  // codec refuses its numbers.
  static std::unique_ptr<orvoAudioConverter> Open(const orvoWaveFormat& source,
                                                  const orvoWaveFormat& destination);

  // Decoding: the source bytes of the stored samples whose PCM fits into
  // `destination_length` bytes (at least one sample), when each stored sample
  // holds `frames_per_sample` PCM frames; *sample_bytes gets the bytes one
  // stored sample may take. Encoding: 0.
  uint32_t SourceSize(uint32_t destination_length, double frames_per_sample, uint32_t* sample_bytes) const;
  // Encoding: room enough for what `source_length` bytes of PCM can give,
  // with what the encoder holds and gives out at the end. Decoding: 0.
  uint32_t DestinationSize(uint32_t source_length) const;

  // A header is prepared with its two buffers before conversions and
  // unprepared before they go. False when a buffer is missing.
  bool Prepare(orvoAudioHeader* header) const;
  void Unprepare(orvoAudioHeader* header) const;

  // Converts the header's source into its destination. Decoding: PCM that
  // does not fit is handed out first by the next conversion. Encoding: every
  // byte of the source is taken (source_used); chunks that would not fit fail
  // the conversion. After the end mark an encoder takes nothing more.
  bool Convert(orvoAudioHeader* header, unsigned flags);

  struct Impl;

 private:
  orvoAudioConverter() = default;
  std::unique_ptr<Impl> impl_;
};
