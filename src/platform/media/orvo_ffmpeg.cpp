/*
 * Opens FFmpeg demuxers and decoders and returns them in the header's owning pointers, so every
 * early return releases whatever was already made. Opening a file also reads its stream
 * information. Opening for one stream opens the file afresh and marks every other stream
 * discarded. Decoders are built from borrowed stream parameters. The two library functions change
 * FFmpeg's logging for the whole process.
 */
#include "platform/media/orvo_ffmpeg.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

std::string orvo_av_error(int code) {
  // Zero-filled so the text returned is terminated even when FFmpeg writes less than the buffer.
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

orvoInputPtr orvo_open_input(const std::string& path, std::string* why) {
  AVFormatContext* raw = nullptr;
  int result = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
  if (result < 0) {
    if (why) *why = orvo_av_error(result);
    return nullptr;
  }
  // Wrapped only after a successful open, because avformat_open_input frees the context itself on
  // failure; from here the closer releases it if reading stream information fails.
  orvoInputPtr input(raw);
  result = avformat_find_stream_info(input.get(), nullptr);
  if (result < 0) {
    if (why) *why = orvo_av_error(result);
    return nullptr;
  }
  return input;
}

orvoInputPtr orvo_open_stream_input(const std::string& path, int index) {
  orvoInputPtr input = orvo_open_input(path, nullptr);
  // An out-of-range index, such as 2 on a file with two streams, returns null and the closer shuts
  // the input just opened.
  if (!input || index < 0 || index >= static_cast<int>(input->nb_streams)) return nullptr;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    input->streams[i]->discard = static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
  return input;
}

orvoParametersPtr orvo_copy_parameters(const AVCodecParameters* parameters) {
  orvoParametersPtr copy(avcodec_parameters_alloc());
  if (!copy || avcodec_parameters_copy(copy.get(), parameters) < 0) return nullptr;
  return copy;
}

orvoCodecContextPtr orvo_open_decoder(const AVCodecParameters* parameters, int threads) {
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (!codec) return nullptr;
  orvoCodecContextPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0) return nullptr;
  decoder->thread_count = threads;
  decoder->max_pixels = orvoMaxFrameBytes / 4;
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;
  return decoder;
}

void orvo_avi_library_init() {
  // FFmpeg's notes on every odd file would flood standard error; its errors stay.
  av_log_set_level(AV_LOG_ERROR);
}

void orvo_avi_silence_library() {
  // Every message is dropped, including the errors the level set in orvo_avi_library_init keeps.
  av_log_set_callback([](void*, int, const char*, va_list) {});
}
