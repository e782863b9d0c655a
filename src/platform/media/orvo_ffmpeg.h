// One owner per FFmpeg resource, released through FFmpeg's own free functions
// on every path. Private to the platform's media services (AVI files and the
// audio converters): nothing above them sees FFmpeg.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

#include "platform/media/orvo_avi_bitmap.h"
#include "platform/media/orvo_avi_wave.h"

struct orvoInputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
// A demuxer opened with avformat_open_input.
using orvoInputPtr = std::unique_ptr<AVFormatContext, orvoInputCloser>;

struct orvoOutputCloser {
  void operator()(AVFormatContext* context) const {
    if (context->pb && !(context->oformat->flags & AVFMT_NOFILE)) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
// A muxer made by avformat_alloc_output_context2, with the file it opened.
using orvoOutputPtr = std::unique_ptr<AVFormatContext, orvoOutputCloser>;

struct orvoCodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using orvoCodecContextPtr = std::unique_ptr<AVCodecContext, orvoCodecContextFree>;

struct orvoFrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using orvoFramePtr = std::unique_ptr<AVFrame, orvoFrameFree>;

struct orvoPacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using orvoPacketPtr = std::unique_ptr<AVPacket, orvoPacketFree>;

struct orvoParametersFree {
  void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
};
using orvoParametersPtr = std::unique_ptr<AVCodecParameters, orvoParametersFree>;

struct orvoSwsFree {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using orvoSwsPtr = std::unique_ptr<SwsContext, orvoSwsFree>;

// FFmpeg's text for an error code.
std::string orvo_av_error(int code);

// Opens a demuxer on a file (format guessed from its content and name), with
// its stream information read. Null with *why set on failure.
orvoInputPtr orvo_open_input(const std::string& path, std::string* why);
// The file opened again for its stream `index` alone (the demuxer drops the
// packets of the others); null when it cannot be opened or has no such stream.
orvoInputPtr orvo_open_stream_input(const std::string& path, int index);

// A copy of a stream's parameters; null when there is no memory for it.
orvoParametersPtr orvo_copy_parameters(const AVCodecParameters* parameters);

// The wave format record of an audio stream's parameters: the RIFF tag of its
// codec and its numbers. False when the codec has no RIFF tag or the stream
// has no channels or rate.
bool orvo_wave_from_parameters(const AVCodecParameters* parameters, orvoWaveFormat* format);
// Audio parameters for a wave format record (what a file's record tells a
// decoder, and what a muxer writes of a stream). False when FFmpeg knows no
// codec of its tag or the record has no channels or rate.
bool orvo_wave_to_parameters(const orvoWaveFormat& format, AVCodecParameters* parameters);

// A decoder for a stream's parameters, opened; null when FFmpeg has none or it
// refuses them. `threads` 0 lets FFmpeg choose.
orvoCodecContextPtr orvo_open_decoder(const AVCodecParameters* parameters, int threads);
