// The inner parts of the AVI services, shared by their source files only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/orvo_avi_file.h"
#include "platform/media/orvo_ffmpeg.h"

// Decoded frames of one video stream, by frame number.
class orvoVideoSource {
 public:
  virtual ~orvoVideoSource() = default;
  // Frames that can be asked for; -1 when the stream cannot be read.
  virtual int32_t Length() = 0;
  // Frame n, owned by the source and valid until the next call; null when it
  // cannot be had.
  virtual const AVFrame* Frame(int32_t n) = 0;
  // The decoder's pixel layout, for a decompressor asked for its own output.
  virtual AVPixelFormat PixelFormat() const = 0;
};

// The stored samples of one audio stream, read in order through a demuxer of
// its own (see orvoAviStream::Read).
class orvoAudioSource {
 public:
  virtual ~orvoAudioSource() = default;
  virtual int32_t Length() = 0;
  virtual bool Read(int32_t position, int32_t samples, uint8_t* buffer, int32_t size, int32_t* bytes_read,
                    int32_t* samples_read, std::vector<orvoAviChunk>* chunks) = 0;
};

// What a source tells of a stream.
struct orvoStreamParts {
  std::shared_ptr<orvoVideoSource> video;
  std::shared_ptr<orvoAudioSource> audio;
};

// A file opened for reading: describes its first stream of a type.
class orvoAviSource {
 public:
  virtual ~orvoAviSource() = default;
  // False when the file has no such stream.
  virtual bool Describe(uint32_t type, orvoAviStreamInfo* info, std::vector<uint8_t>* format,
                        orvoStreamParts* parts) = 0;
};

// A container file (anything FFmpeg demuxes).
std::shared_ptr<orvoAviSource> orvo_open_container(const std::string& path, std::string* why);
// A folder of numbered images.
std::shared_ptr<orvoAviSource> orvo_open_image_folder(const std::string& path, std::string* why);

// The video of stream `index` of a container, decoded on demand through a
// demuxer of its own.
std::shared_ptr<orvoVideoSource> orvo_container_video(const std::string& path, int index,
                                                      const AVCodecParameters* parameters);

// The audio of stream `index` of a container, read on demand through a
// demuxer of its own.
std::shared_ptr<orvoAudioSource> orvo_container_audio(const std::string& path, int index,
                                                      const AVFormatContext* input);

// The bitmap header that describes a stream's frames (width, height, bits,
// codec tag).
std::vector<uint8_t> orvo_video_format(const AVCodecParameters* parameters);

// An AVI being written. The file is finished (header and index) when the last
// of its owners lets it go; a file that never got a stream is removed.
class orvoAviSink {
 public:
  ~orvoAviSink();
  orvoAviSink(const orvoAviSink&) = delete;
  orvoAviSink& operator=(const orvoAviSink&) = delete;

  static std::shared_ptr<orvoAviSink> Create(const std::string& path, std::string* why);

  // A new stream; only before the first packet is written.
  AVStream* AddStream();
  // Writes a packet of `stream` whose timestamps count in `time_base`,
  // writing the file header first if that has not been done. *duration (when
  // given) gets the packet's duration in the stream's own time base.
  bool Write(AVStream* stream, AVPacket* packet, AVRational time_base, int64_t* duration = nullptr);

 private:
  orvoAviSink() = default;
  bool WriteHeader();

  std::string path_;
  orvoOutputPtr output_;
  bool header_written_ = false;
  bool failed_ = false;
};
