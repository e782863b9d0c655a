// Our AVI file services: a media file opened for reading (any container
// FFmpeg reads, or a folder of numbered images) or created for writing as an
// AVI; its streams; a decompressor that hands out decoded frames as packed
// bitmaps; and a compressing stream that encodes written frames.
//
// Each object has one owner. Streams, decompressors and compressing streams
// keep what they need of their file alive themselves, so they may be released
// in any order; a written file is complete once all of them are released.
// Nothing here throws: failures return null or false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/avi/orvo_avi_bitmap.h"
#include "platform/avi/orvo_avi_encoders.h"

inline constexpr uint32_t orvoStreamTypeVideo = orvo_fourcc('v', 'i', 'd', 's');
inline constexpr uint32_t orvoStreamTypeAudio = orvo_fourcc('a', 'u', 'd', 's');

// Flag of a written sample: it is a whole frame on its own.
inline constexpr uint32_t orvoAviKeyFrame = 0x10;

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

class orvoAviSource;
class orvoAviSink;
class orvoVideoSource;
class orvoAviStream;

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
  // bit count, codec); empty when there is none.
  std::vector<uint8_t> ReadFormat(int32_t position) const;
  // Samples (frames) in the stream. For video read this is the number of
  // frames that can be shown, counted from the stream when its container
  // does not say or says wrong; -1 when the stream cannot be read at all.
  // For a stream being written: the samples written so far.
  int32_t Length();

 private:
  friend class orvoAviFile;
  friend class orvoAviGetFrame;
  friend class orvoAviCompressedStream;
  orvoAviStream() = default;

  orvoAviStreamInfo info_;
  std::vector<uint8_t> format_;
  std::shared_ptr<orvoVideoSource> video_;  // reading video
  std::shared_ptr<orvoAviSink> sink_;       // writing
  std::shared_ptr<int32_t> written_;        // writing: samples so far
};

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
