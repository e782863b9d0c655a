// TAVIFile: TAVFile over our AVI file services. Reads the first video stream
// of an AVI (or of any other container FFmpeg reads, or a folder of numbered
// images) as 32-bit frames, and writes AVI files whose video is compressed by
// an encoder picked through the compression chooser.
#pragma once

#include <memory>
#include <string>

#include "platform/avi/orvo_avi_file.h"
#include "video/avfile.h"

// Codecs whose frames need a width and height that are multiples of these;
// the chosen codec's four-character code is compared ignoring case. Any other
// codec takes every size.
struct TCodecAlignment {
  char fourcc[5];
  int width_multiple;
  int height_multiple;
};
inline constexpr TCodecAlignment codec_alignment[] = {
    {"mpg4", 4, 2}, {"mp42", 4, 2}, {"mp43", 4, 2},
    {"div3", 4, 2}, {"divx", 4, 2}, {"h264", 2, 2},  // 4:2:0 encoders take even sizes only
};
// The multiples for a four-character code (1 and 1 outside the table).
TCodecAlignment orvo_codec_alignment(uint32_t fourcc);

class TAVIFile : public TAVFile {
 public:
  TAVIFile();
  ~TAVIFile() override;

  void Open(const std::string& file_name, int mode, unsigned streams, bool raise) override;
  uint8_t* GetFrameData() override;
  void ReadFrame(uint8_t* buffer) override;
  const orvoBitmapInfoHeader* GetFrameDIB() override;
  void Close() override;
  void Seek(int frame) override;
  void PutFrame(const uint8_t* frame) override;
  int GetVideoLength() override;
  uint8_t* GetAudio(int* size) override;
  void PutAudio(const uint8_t* data, unsigned size) override;
  int GetAudioLength() override;

  // The compression dialog asked when a video stream is created for writing
  // (not owned). Without one, creating it counts as cancelled.
  void SetCompressionChooser(orvoAviCompressionChooser* chooser) { chooser_ = chooser; }

 protected:
  void OpenVideoRead();
  void CreateVideo(const std::string& file_name);
  // The decoded bitmap at video_position, copied into `target` as a raw frame.
  void ReadRawFrame(uint8_t* target);

  // The audio side: opening, creating, seeking and closing the audio stream.
  // Until it is built the audio stays closed.
  void OpenAudioRead();
  void CreateAudio();
  void SeekAudio(int frame);
  void CloseAudio();

  int row_bytes = 0;
  int row_stride = 0;
  std::unique_ptr<orvoAviFile> avi_file;
  std::unique_ptr<orvoAviStream> video_stream;
  std::unique_ptr<orvoAviCompressedStream> compressed_stream;
  std::unique_ptr<orvoAviStream> audio_stream;
  orvoBitmapInfoHeader write_format;
  std::unique_ptr<orvoAviGetFrame> get_frame;
  // Audio side: acm_stream and acm_header (the audio converter and its
  // buffers) join here.
  int audio_block_align = 0;
  orvoAviStreamInfo audio_info;
  TAVBlock frame_buffer;

 private:
  orvoAviCompressionChooser* chooser_ = nullptr;
};
