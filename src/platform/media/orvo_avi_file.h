// Our AVI file services: a media file opened for reading (any container
// FFmpeg reads, or a folder of numbered images) or created for writing as an
// AVI; its streams; a decompressor that hands out decoded frames as packed
// bitmaps; a compressing stream that encodes written frames; and the raw
// samples of audio streams, read and written as they are stored.
//
// Each object has one owner. Streams, decompressors and compressing streams
// keep what they need of their file alive themselves, so they may be released
// in any order; a written file is complete once all of them are released.
// Nothing here throws: failures return null or false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/orvo_avi_bitmap.h"
#include "platform/media/orvo_avi_encoders.h"

inline constexpr uint32_t orvoStreamTypeVideo = orvo_fourcc('v', 'i', 'd', 's');
inline constexpr uint32_t orvoStreamTypeAudio = orvo_fourcc('a', 'u', 'd', 's');

// Flag of a written sample: it is a whole frame on its own.
inline constexpr uint32_t orvoAviKeyFrame = 0x10;

// Flags of FindSample.
inline constexpr uint32_t orvoAviFindPrevious = 0x4;  // at or before the position
inline constexpr uint32_t orvoAviFindAny = 0x20;      // any sample, not only key frames

// One chunk of a stream's stored data: its bytes and, for audio, the PCM
// frames (samples of all channels at the format's rate) it holds.
struct orvoAviChunk {
  uint32_t size = 0;
  uint32_t frames = 0;
};

struct orvoAviRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// A stream header: what reading reports and what creating a stream takes.
// Samples per second = rate / scale.
struct orvoAviStreamInfo {
  uint32_t type = 0;     // orvoStreamTypeVideo or orvoStreamTypeAudio
  uint32_t handler = 0;  // codec four-character code (reading)
  uint32_t scale = 0;
  uint32_t rate = 0;
  int32_t start = 0;  // first sample; frames of a video read by us count from 0
  uint32_t suggested_buffer_size = 0;
  uint32_t quality = 0;
  uint32_t sample_size = 0;
  orvoAviRect frame;
};

// Starts the use of the services (once per user; any number of times).
void orvo_avi_library_init();
// Drops all of FFmpeg's messages, errors too: for a fuzzer, whose every input
// is a broken file.
void orvo_avi_silence_library();

class orvoAviSource;
class orvoAviSink;
class orvoVideoSource;
class orvoAudioSource;
class orvoAviStream;
struct AVStream;

class orvoAviFile {
 public:
  ~orvoAviFile();
  orvoAviFile(const orvoAviFile&) = delete;
  orvoAviFile& operator=(const orvoAviFile&) = delete;

  // Opens a file for reading: any container FFmpeg reads, or a folder of
  // numbered images (see orvo_image_sequence.h). Null with *why on failure.
  static std::unique_ptr<orvoAviFile> Open(const std::string& path, std::string* why);
  // Creates an AVI file anew for writing (an existing file is replaced).
  static std::unique_ptr<orvoAviFile> Create(const std::string& path, std::string* why);

  bool writing() const { return sink_ != nullptr; }

  // Reading: the first stream of a type, or null.
  std::unique_ptr<orvoAviStream> GetStream(uint32_t type);
  // Writing: a new stream described by `info` (type, rate, scale, suggested
  // buffer size, frame rectangle); null on failure.
  std::unique_ptr<orvoAviStream> CreateStream(const orvoAviStreamInfo& info);

 private:
  orvoAviFile() = default;
  std::shared_ptr<orvoAviSource> source_;
  std::shared_ptr<orvoAviSink> sink_;
};

class orvoAviStream {
 public:
  ~orvoAviStream();
  orvoAviStream(const orvoAviStream&) = delete;
  orvoAviStream& operator=(const orvoAviStream&) = delete;

  const orvoAviStreamInfo& Info() const { return info_; }
  // The stream's format at a sample: for video a bitmap header (width, height,
  // bit count, codec), for audio a wave format record (orvo_avi_wave.h);
  // empty when there is none.
  std::vector<uint8_t> ReadFormat(int32_t position) const;
  // Samples in the stream. For video read this is the number of frames that
  // can be shown, counted from the stream when its container does not say or
  // says wrong; -1 when the stream cannot be read at all. For audio read, the
  // length the container gives. For a stream being written: the samples
  // written so far.
  int32_t Length();

  // Time of a sample in milliseconds (rounded down), and the sample playing
  // at a time; both keep within the stream's start ... start + length.
  int32_t SampleToTime(int32_t sample);
  int32_t TimeToSample(int32_t time);
  // The nearest sample at or before `position` (orvoAviFindPrevious |
  // orvoAviFindAny: every sample counts), within start ... start + length.
  int32_t FindSample(int32_t position, uint32_t flags);

  // Reading audio: the stored samples from `position` on, at most `samples`
  // of them and at most `size` bytes, into `buffer`, with the chunks they came
  // in. A sample of a stream of blocks (PCM, ADPCM) is one block and any
  // number of them can be read; a chunk of a stream of frames (MP3, AC-3) is
  // read whole, and counts as the samples from `position` to its end. False
  // when the stream cannot be read or its first sample does not fit into
  // `size` bytes; true with no samples at the end of the stream.
  bool Read(int32_t position, int32_t samples, void* buffer, int32_t size, int32_t* bytes_read,
            int32_t* samples_read, std::vector<orvoAviChunk>* chunks);

  // Writing audio: the stream's format (a wave format record), set once
  // before the file's first sample is written. False when the services know
  // no codec of its tag.
  bool SetFormat(int32_t position, const void* format, int32_t size);
  // Writing audio: appends `chunks` (their sizes add up to `size`) as stored
  // chunks. Streams being written only grow at their end, so `position` is
  // where the caller believes the end is. *samples_written: the samples of
  // the stream they make, in the stream's own units (one block of PCM or
  // ADPCM, one frame of MP3 or AC-3).
  bool Write(int32_t position, const void* data, int32_t size, const std::vector<orvoAviChunk>& chunks,
             uint32_t flags, int32_t* samples_written);

 private:
  friend class orvoAviFile;
  friend class orvoAviGetFrame;
  friend class orvoAviCompressedStream;
  orvoAviStream() = default;

  orvoAviStreamInfo info_;
  std::vector<uint8_t> format_;
  std::shared_ptr<orvoVideoSource> video_;  // reading video
  std::shared_ptr<orvoAudioSource> audio_;  // reading audio
  std::shared_ptr<orvoAviSink> sink_;       // writing
  std::shared_ptr<int32_t> written_;        // writing: samples so far
  AVStream* audio_out_ = nullptr;           // writing audio: the muxer's stream, once its format is set
  int64_t audio_frames_ = 0;                // writing audio: PCM frames written so far
};

// The decoded frames a video file's stream keeps, in the decoder's own layout,
// so that stepping back does not decode from the key frame again: at most
// this many bytes per stream read (by default 192 MiB: some 60 frames of
// 1920 x 1080, 340 of 720 x 576 in 4:2:0). A new limit holds for the frames
// kept from then on.
size_t orvo_avi_kept_video_bytes();
void orvo_avi_set_kept_video_bytes(size_t bytes);

// What a decompressor is asked to produce.
enum class orvoAviFrameRequest {
  wished,        // the uncompressed format given (24 or 32 bits, any size)
  own,           // the decoder's own layout: 24 bits for RGB sources, else 32
  best_display,  // what suits a display best: 32 bits
};

class orvoAviGetFrame {
 public:
  ~orvoAviGetFrame();
  orvoAviGetFrame(const orvoAviGetFrame&) = delete;
  orvoAviGetFrame& operator=(const orvoAviGetFrame&) = delete;

  // Null when the stream is not a readable video or the format is refused.
  static std::unique_ptr<orvoAviGetFrame> Open(orvoAviStream& stream, orvoAviFrameRequest request,
                                               const orvoBitmapInfoHeader* wished = nullptr);

  // Frame `position` as a packed bitmap owned by the decompressor, valid
  // until the next call; null when it cannot be had. Frame n is exactly the
  // n-th frame of the stream: reading n, n + 1, ... decodes each frame once;
  // a frame decoded lately (see orvoKeptVideoBytes) is taken as it was kept;
  // any other position decodes forward from the key frame before it.
  const orvoBitmapInfoHeader* GetFrame(int32_t position);

 private:
  orvoAviGetFrame() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class orvoAviCompressedStream {
 public:
  ~orvoAviCompressedStream();  // encodes what the encoder still holds
  orvoAviCompressedStream(const orvoAviCompressedStream&) = delete;
  orvoAviCompressedStream& operator=(const orvoAviCompressedStream&) = delete;

  // A stream that compresses with `options` what is written to it and puts it
  // into `stream` (a video stream being written). Null when the options name
  // no encoder offered by orvo_avi_encoders().
  static std::unique_ptr<orvoAviCompressedStream> Make(orvoAviStream& stream,
                                                       const orvoAviCompressOptions& options);

  // The format of the frames that will be written: an uncompressed 24- or
  // 32-bit bitmap header. Opens the encoder for its size; false when the
  // encoder refuses it.
  bool SetFormat(int32_t position, const void* format, int32_t size);
  // Compresses one frame (packed rows in the format set, bottom row first) as
  // sample `position`. Key frames follow the options' key-frame interval.
  bool Write(int32_t position, int32_t samples, const void* data, int32_t size, uint32_t flags);

 private:
  orvoAviCompressedStream() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
