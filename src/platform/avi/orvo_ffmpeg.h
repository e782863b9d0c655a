// One owner per FFmpeg resource, released through FFmpeg's own free functions
// on every path. Private to the AVI services: nothing above them sees FFmpeg.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

#include "platform/avi/orvo_avi_bitmap.h"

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

struct orvoSwsFree {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using orvoSwsPtr = std::unique_ptr<SwsContext, orvoSwsFree>;

// FFmpeg's text for an error code.
std::string orvo_av_error(int code);

// Opens a demuxer on a file (format guessed from its content and name), with
// its stream information read. Null with *why set on failure.
orvoInputPtr orvo_open_input(const std::string& path, std::string* why);

// A decoder for a stream's parameters, opened; null when FFmpeg has none or it
// refuses them. `threads` 0 lets FFmpeg choose.
orvoCodecContextPtr orvo_open_decoder(const AVCodecParameters* parameters, int threads);
