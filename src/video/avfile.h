// TAVFile: a media file of at most one video and one audio stream. Video is a
// sequence of frames of 32-bit pixels (blue, green, red, unused), numbered from
// 0; audio a sequence of blocks of 16-bit PCM, numbered by sample. A subclass
// implements what its format does natively and says which frame operations
// in `native_ops`; the others are derived from those. Every failure is an
// exception of the TAVFile::AVFileError family.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "imaging/pixcore.h"
#include "platform/media/orvo_avi_bitmap.h"

inline constexpr int AVModeRead = 1;
inline constexpr int AVModeWrite = 2;  // 0: closed
inline constexpr unsigned AVStreamVideo = 1u << 1;
inline constexpr unsigned AVStreamAudio = 1u << 2;

struct TAVVideoFormat {
  int width;
  int height;
  unsigned rate;  // frames per second = rate / scale
  unsigned scale;
};

struct TAVAudioFormat {
  int channels;
  int samples_per_sec;
};

// A fixed memory block of the file object.
struct TAVBlockFree {
  void operator()(uint8_t* block) const { std::free(block); }
};
using TAVBlock = std::unique_ptr<uint8_t, TAVBlockFree>;

struct TAVImageDelete {
  void operator()(ImageStruct* image) const { DeleteImage(image); }
};
using TAVImage = std::unique_ptr<ImageStruct, TAVImageDelete>;

class TAVFile {
 public:
  // The family of failures; std::runtime_error carries the message, and
  // detail() what the media library said of the cause, when it said something.
  class AVFileError : public std::runtime_error {
   public:
    explicit AVFileError(const std::string& text, std::string detail = {})
        : std::runtime_error(text), detail_(std::move(detail)) {}
    const std::string& detail() const { return detail_; }

   private:
    std::string detail_;
  };
  class AVFileErrorMemory : public AVFileError {
   public:
    AVFileErrorMemory() : AVFileError("Could not allocate memory!") {}
  };
  class AVFileErrorNotImplemented : public AVFileError {
   public:
    AVFileErrorNotImplemented() : AVFileError("Function is not implemented!") {}
  };
  class AVFileErrorOpen : public AVFileError {
   public:
    AVFileErrorOpen() : AVFileError("Could not open file!") {}
    explicit AVFileErrorOpen(const std::string& text, std::string detail = {})
        : AVFileError(text, std::move(detail)) {}
  };
  class AVFileErrorOpenVideo : public AVFileErrorOpen {
   public:
    AVFileErrorOpenVideo() : AVFileErrorOpen("Could not open video stream!") {}
  };
  class AVFileErrorOpenAudio : public AVFileErrorOpen {
   public:
    AVFileErrorOpenAudio() : AVFileErrorOpen("Could not open audio stream!") {}
  };
  class AVFileErrorOpenInvalidMode : public AVFileErrorOpen {
   public:
    AVFileErrorOpenInvalidMode() : AVFileErrorOpen("Invalid open mode!") {}
    explicit AVFileErrorOpenInvalidMode(const std::string& text) : AVFileErrorOpen(text) {}
  };
  class AVFileErrorNotOpened : public AVFileError {
   public:
    AVFileErrorNotOpened() : AVFileError("File is not opened!") {}
    explicit AVFileErrorNotOpened(const std::string& text) : AVFileError(text) {}
  };
  class AVFileErrorVideoNotOpened : public AVFileErrorNotOpened {
   public:
    AVFileErrorVideoNotOpened() : AVFileErrorNotOpened("Video stream is not opened!") {}
  };
  class AVFileErrorAudioNotOpened : public AVFileErrorNotOpened {
   public:
    AVFileErrorAudioNotOpened() : AVFileErrorNotOpened("Audio stream is not opened!") {}
  };
  class AVFileErrorRead : public AVFileError {
   public:
    explicit AVFileErrorRead(const std::string& text) : AVFileError(text) {}
  };
  class AVFileErrorGetVideo : public AVFileErrorRead {
   public:
    AVFileErrorGetVideo() : AVFileErrorRead("Could not get frame!") {}
    explicit AVFileErrorGetVideo(const std::string& text) : AVFileErrorRead(text) {}
  };
  class AVFileErrorGetAudio : public AVFileErrorRead {
   public:
    AVFileErrorGetAudio() : AVFileErrorRead("Could not get audio!") {}
    explicit AVFileErrorGetAudio(const std::string& text) : AVFileErrorRead(text) {}
  };
  class AVFileErrorWrite : public AVFileError {
   public:
    explicit AVFileErrorWrite(const std::string& text) : AVFileError(text) {}
  };
  class AVFileErrorPutVideo : public AVFileErrorWrite {
   public:
    AVFileErrorPutVideo() : AVFileErrorWrite("Could not put frame!") {}
  };
  class AVFileErrorPutAudio : public AVFileErrorWrite {
   public:
    explicit AVFileErrorPutAudio(const std::string& text) : AVFileErrorWrite(text) {}
  };

  TAVFile() = default;
  virtual ~TAVFile() = default;
  TAVFile(const TAVFile&) = delete;
  TAVFile& operator=(const TAVFile&) = delete;

  // Frames. A raw frame is width x height pixels of 4 bytes, top row first;
  // pointers returned stay valid until the next frame operation or Close.
  virtual void Open(const std::string& file_name, int mode, unsigned streams, bool raise);
  virtual uint8_t* GetFrameData();
  virtual uint8_t* GetFrameDataAt(int frame);
  virtual void ReadFrame(uint8_t* buffer);  // width x height x 4 bytes
  virtual void ReadFrameAt(uint8_t* buffer, int frame);
  virtual const orvoBitmapInfoHeader* GetFrameDIB();
  virtual const orvoBitmapInfoHeader* GetFrameDIBAt(int frame);
  virtual ImageStruct* GetFrameImage();  // owned by the file object
  virtual ImageStruct* GetFrameImageAt(int frame);
  virtual void ReadFrameImage(ImageStruct* image);  // the caller's RGB, 8-bit or float image
  virtual void ReadFrameImageAt(ImageStruct* image, int frame);
  virtual int GetReserved();
  virtual void Close();
  virtual void Seek(int frame);
  virtual int GetMode();
  virtual unsigned GetStreams();
  virtual void PutFrameImage(const ImageStruct* image);
  virtual void Skip(int frames);
  virtual void PutFrame(const uint8_t* frame);
  virtual int GetVideoLength();
  virtual int GetVideoPosition();
  virtual TAVVideoFormat GetVideoFormat();
  virtual void SetVideoFormat(int width, int height, unsigned rate, unsigned scale);
  virtual void SetVideoPosition(int frame);

  // Audio.
  virtual uint8_t* GetAudio(int* size);
  virtual void CheckAudioRead();
  virtual void PutAudio(const uint8_t* data, unsigned size);
  virtual int GetAudioLength();
  virtual int GetAudioPosition();
  virtual TAVAudioFormat GetAudioFormat();
  virtual void SetAudioFormat(int channels, int samples_per_sec);
  virtual void SetAudioPosition(int sample);

 protected:
  // State checks: each throws and changes nothing when it fails.
  void CheckOpened() const;
  void CheckClosed() const;
  void CheckRead() const;
  void CheckWrite() const;
  void CheckVideo() const;
  void CheckAudio() const;

  // The object's own frame bitmap made from a raw frame: `dib`.
  const orvoBitmapInfoHeader* MakeFrameDIB(const uint8_t* frame);
  // `image` as an RGB view of a raw frame.
  ImageStruct* MakeFrameImage(uint8_t* frame);
  // `image` as an RGB view of a frame bitmap, top row first; a bitmap of
  // another layout is first converted into `dib`.
  ImageStruct* MakeFrameImageFromDIB(const orvoBitmapInfoHeader* bitmap);
  // A raw frame into the caller's RGB, 8-bit or float image.
  void CopyFrameToImage(const uint8_t* frame, ImageStruct* target);
  // Room for `bytes` bytes of a frame bitmap in `dib`, reused when it has
  // that size already.
  void ReserveDIB(int64_t bytes);

  // Fixed memory blocks of the object; null when there is none to be had.
  virtual TAVBlock AllocBlock(size_t size);

  TAVBlock dib;
  int dib_size = 0;
  TAVImage image;
  uint32_t native_ops = 0;
  uint32_t reserved = 0;
  int mode = 0;
  uint32_t streams = 0;
  int audio_position = 0;
  int video_position = 0;
  int width = 320;
  int height = 240;
  unsigned rate = 1000;
  unsigned scale = 1;
  int channels = 2;
  int samples_per_sec = 44100;
};

// Bits of native_ops: bit 2k the sequential, bit 2k + 1 the indexed member of pair k.
inline constexpr uint32_t AVNativeGetFrameData = 0x1;
inline constexpr uint32_t AVNativeGetFrameDataAt = 0x2;
inline constexpr uint32_t AVNativeReadFrame = 0x4;
inline constexpr uint32_t AVNativeReadFrameAt = 0x8;
inline constexpr uint32_t AVNativeGetFrameDIB = 0x10;
inline constexpr uint32_t AVNativeGetFrameDIBAt = 0x20;
inline constexpr uint32_t AVNativeGetFrameImage = 0x40;
inline constexpr uint32_t AVNativeGetFrameImageAt = 0x80;
inline constexpr uint32_t AVNativeReadFrameImage = 0x100;
inline constexpr uint32_t AVNativeReadFrameImageAt = 0x200;
