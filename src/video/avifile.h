// TAVIFile: TAVFile over our AVI file services. Reads the first video stream
// of an AVI (or of any other container FFmpeg reads, or a folder of numbered
// images) as 32-bit frames, and writes AVI files whose video is compressed by
// an encoder picked through the compression chooser. Its audio is read as
// 16-bit PCM in blocks of up to 44100 bytes, and written from PCM into a
// format picked through the audio format chooser.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/orvo_audio_converter.h"
#include "platform/audio/orvo_audio_formats.h"
#include "platform/media/orvo_avi_file.h"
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
  // The format chooser asked when an audio stream is created for writing
  // (not owned). Without one, creating it counts as cancelled.
  void SetAudioFormatChooser(orvoAudioFormatChooser* chooser) { audio_chooser_ = chooser; }

 protected:
  void OpenVideoRead();
  void CreateVideo(const std::string& file_name);
  // The decoded bitmap at video_position, copied into `target` as a raw frame.
  void ReadRawFrame(uint8_t* target);

  // The audio side: opening, creating, seeking and closing the audio stream.
  void OpenAudioRead();
  void CreateAudio();
  void SeekAudio(int frame);
  void CloseAudio();
  // The two blocks of acm_header, prepared for acm_stream; false (nothing
  // kept) when either cannot be had.
  bool PrepareAudioHeader(uint32_t source_length, uint32_t destination_length);
  // Writes the chunks in acm_header's destination at audio_position.
  void WriteAudioChunks();

  int row_bytes = 0;
  int row_stride = 0;
  std::unique_ptr<orvoAviFile> avi_file;
  std::unique_ptr<orvoAviStream> video_stream;
  std::unique_ptr<orvoAviCompressedStream> compressed_stream;
  std::unique_ptr<orvoAviStream> audio_stream;
  orvoBitmapInfoHeader write_format;
  std::unique_ptr<orvoAviGetFrame> get_frame;
  std::unique_ptr<orvoAudioConverter> acm_stream;
  orvoAudioHeader acm_header;  // points into the two blocks below while prepared
  TAVBlock audio_source_block;
  TAVBlock audio_destination_block;
  // Reading: the bytes one stored sample may take in the source block.
  int audio_block_align = 0;
  orvoAviStreamInfo audio_info;
  TAVBlock frame_buffer;

 private:
  orvoAviCompressionChooser* chooser_ = nullptr;
  orvoAudioFormatChooser* audio_chooser_ = nullptr;
  // Reading: where the last block ended; a read elsewhere starts the
  // decoder afresh. -1: nowhere.
  int audio_follows_ = -1;
};
