/*
 * Opens a media file or an image folder as a readable source of AVI streams, and creates AVI
 * output through FFmpeg. Open picks a folder or container source. GetStream has that source
 * describe its first stream of a type, filling in rate and scale, a format block (a bitmap header
 * or wave format) and the reader for frames or samples. Create makes one sink that every stream
 * from CreateStream shares; the sink writes its header on the first packet and, when destroyed,
 * finishes the file or deletes it if nothing valid was written.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "base/orvo_numbers.h"
#include "platform/media/orvo_avi_internal.h"

namespace {

// A uint32 fraction as close as it gets to num / den.
void fit_rate(int64_t num, int64_t den, uint32_t* rate, uint32_t* scale) {
  // A missing or non-positive rate falls back to 25 / 1.
  if (num <= 0 || den <= 0) {
    *rate = 25;
    *scale = 1;
    return;
  }
  const int64_t g = std::gcd(num, den);
  num /= g;
  den /= g;
  // After reducing by the gcd, both terms are halved, rounding up, until each fits in 32 bits;
  // 30000 / 1001 fits at once, and 50 / 2 becomes 25 / 1 through the gcd alone.
  while (num > UINT32_MAX || den > UINT32_MAX) {
    num = (num + 1) / 2;
    den = (den + 1) / 2;
  }
  *rate = static_cast<uint32_t>(num);
  *scale = static_cast<uint32_t>(std::max<int64_t>(den, 1));
}

class ContainerSource final : public orvoAviSource {
 public:
  ContainerSource(std::string path, orvoInputPtr input) : path_(std::move(path)), input_(std::move(input)) {}

  bool Describe(uint32_t type, orvoAviStreamInfo* info, std::vector<uint8_t>* format,
                orvoStreamParts* parts) override {
    const AVMediaType wanted = type == orvoStreamTypeVideo   ? AVMEDIA_TYPE_VIDEO
                               : type == orvoStreamTypeAudio ? AVMEDIA_TYPE_AUDIO
                                                             : AVMEDIA_TYPE_UNKNOWN;
    // Only the first stream of the wanted type is described; later ones of that type are never
    // reached.
    for (unsigned i = 0; i < input_->nb_streams; ++i) {
      const AVStream* stream = input_->streams[i];
      const AVCodecParameters* par = stream->codecpar;
      // Cover pictures of mp4 and mkv files are video streams of one frame, not the video.
      if (par->codec_type != wanted || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
      *info = orvoAviStreamInfo();
      info->type = type;
      info->handler = par->codec_tag;
      if (wanted == AVMEDIA_TYPE_VIDEO) {
        // An AVI's time base is its header's scale / rate; other containers
        // count in finer units and state the frame rate apart.
        const bool avi = std::strcmp(input_->iformat->name, "avi") == 0;
        AVRational fps = stream->avg_frame_rate;
        // In an AVI a time base of 1001 / 30000 gives 30000 / 1001 frames a second.
        if (avi || fps.num <= 0 || fps.den <= 0) fps = av_inv_q(stream->time_base);
        // An inverted time base above 1000 is a clock rate rather than a frame rate (mp4's 1 /
        // 90000 gives 90000), so r_frame_rate is used instead.
        if (!avi && (fps.num <= 0 || fps.den <= 0 || av_q2d(fps) > 1000)) fps = stream->r_frame_rate;
        fit_rate(fps.num, fps.den, &info->rate, &info->scale);
        // An oversized frame fails the whole call instead of moving on to another video stream.
        if (!orvo_frame_size_ok(par->width, par->height)) return false;
        info->frame = {0, 0, par->width, par->height};
        *format = orvo_video_format(par);
        parts->video = orvo_container_video(path_, static_cast<int>(i), par);
      } else {
        // Positions count in the stream's time base: in an AVI its own samples
        // (a block of PCM or ADPCM, a frame of MP3 or AC-3).
        fit_rate(stream->time_base.den, stream->time_base.num, &info->rate, &info->scale);
        if (stream->start_time != AV_NOPTS_VALUE) info->start = orvo_saturate_int(stream->start_time);
        orvoWaveFormat wave;
        format->clear();
        // The format stays empty when the parameters give no wave format.
        if (orvo_wave_from_parameters(par, &wave)) *format = orvo_wave_bytes(wave);
        parts->audio = orvo_container_audio(path_, static_cast<int>(i), input_.get());
      }
      return true;
    }
    return false;
  }

 private:
  std::string path_;
  orvoInputPtr input_;
};

}  // namespace

std::shared_ptr<orvoAviSource> orvo_open_container(const std::string& path, std::string* why) {
  orvoInputPtr input = orvo_open_input(path, why);
  if (!input) return nullptr;
  return std::make_shared<ContainerSource>(path, std::move(input));
}

std::vector<uint8_t> orvo_video_format(const AVCodecParameters* parameters) {
  const bool raw = parameters->codec_id == AV_CODEC_ID_RAWVIDEO;
  // 24 bits when the stream states no depth.
  const int bits = parameters->bits_per_coded_sample > 0 ? parameters->bits_per_coded_sample : 24;
  orvoBitmapInfoHeader header =
      orvo_bitmap_header(parameters->width, parameters->height, static_cast<uint16_t>(bits));
  // Only raw video counts as uncompressed; anything else carries its codec tag as the compression.
  header.compression = raw ? orvoBitmapRgb : parameters->codec_tag;
  std::vector<uint8_t> format(sizeof header);
  std::memcpy(format.data(), &header, sizeof header);
  return format;
}

// ---------------------------------------------------------------------------

orvoAviFile::~orvoAviFile() = default;

std::unique_ptr<orvoAviFile> orvoAviFile::Open(const std::string& path, std::string* why) {
  std::error_code error;
  // The error_code form reports a path that cannot be checked as not a folder instead of throwing,
  // so it is tried as a container.
  const bool folder = std::filesystem::is_directory(path, error);
  std::shared_ptr<orvoAviSource> source =
      folder ? orvo_open_image_folder(path, why) : orvo_open_container(path, why);
  if (!source) return nullptr;
  std::unique_ptr<orvoAviFile> file(new orvoAviFile());
  file->source_ = std::move(source);
  return file;
}

std::unique_ptr<orvoAviFile> orvoAviFile::Create(const std::string& path, std::string* why) {
  std::shared_ptr<orvoAviSink> sink = orvoAviSink::Create(path, why);
  if (!sink) return nullptr;
  std::unique_ptr<orvoAviFile> file(new orvoAviFile());
  file->sink_ = std::move(sink);
  return file;
}

std::unique_ptr<orvoAviStream> orvoAviFile::GetStream(uint32_t type) {
  if (!source_) return nullptr;
  std::unique_ptr<orvoAviStream> stream(new orvoAviStream());
  orvoStreamParts parts;
  if (!source_->Describe(type, &stream->info_, &stream->format_, &parts)) return nullptr;
  stream->video_ = std::move(parts.video);
  stream->audio_ = std::move(parts.audio);
  return stream;
}

std::unique_ptr<orvoAviStream> orvoAviFile::CreateStream(const orvoAviStreamInfo& info) {
  // A stream needs a nonzero rate and scale.
  if (!sink_ || info.rate == 0 || info.scale == 0) return nullptr;
  std::unique_ptr<orvoAviStream> stream(new orvoAviStream());
  stream->info_ = info;
  stream->sink_ = sink_;
  // The count of written samples starts at 0 and is what Length reports for a created stream.
  stream->written_ = std::make_shared<int32_t>(0);
  return stream;
}

// ---------------------------------------------------------------------------

orvoAviStream::~orvoAviStream() = default;

std::vector<uint8_t> orvoAviStream::ReadFormat(int32_t position) const {
  (void)position;  // our streams keep one format throughout
  return format_;
}

// A reader's own length comes first; -1 for a stream with neither a reader nor a written count.
int32_t orvoAviStream::Length() {
  if (video_) return video_->Length();
  if (audio_) return audio_->Length();
  return written_ ? *written_ : -1;
}

// ---------------------------------------------------------------------------

std::shared_ptr<orvoAviSink> orvoAviSink::Create(const std::string& path, std::string* why) {
  AVFormatContext* raw = nullptr;
  int result = avformat_alloc_output_context2(&raw, nullptr, "avi", path.c_str());
  if (result < 0 || !raw) {
    if (why) *why = orvo_av_error(result);
    return nullptr;
  }
  std::shared_ptr<orvoAviSink> sink(new orvoAviSink());
  sink->output_.reset(raw);
  // On failure path_ is still empty and there are no streams, so the destructor neither writes a
  // trailer nor removes anything.
  result = avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) {
    if (why) *why = orvo_av_error(result);
    return nullptr;
  }
  // Only a file opened here may be removed again: what stands at a path that
  // could not be opened (a folder, a protected file) is not ours.
  sink->path_ = path;
  return sink;
}

orvoAviSink::~orvoAviSink() {
  if (!output_) return;
  // A stream whose frames were never written still makes a valid, empty AVI.
  if (!header_written_ && !failed_ && output_->nb_streams > 0) WriteHeader();
  if (header_written_) av_write_trailer(output_.get());
  const bool keep = header_written_;
  output_.reset();
  // Nothing valid was written (no stream, or a failed header): leave no
  // broken file behind.
  if (!keep && !path_.empty()) std::remove(path_.c_str());
}

AVStream* orvoAviSink::AddStream() {
  // Streams can be added only while the header is still unwritten.
  if (header_written_) return nullptr;
  return avformat_new_stream(output_.get(), nullptr);
}

bool orvoAviSink::WriteHeader() {
  if (avformat_write_header(output_.get(), nullptr) < 0) {
    // Once set, failed_ makes every later Write return false.
    failed_ = true;
    return false;
  }
  header_written_ = true;
  return true;
}

bool orvoAviSink::Write(AVStream* stream, AVPacket* packet, AVRational time_base, int64_t* duration) {
  if (failed_) return false;
  if (!header_written_ && !WriteHeader()) return false;
  // The header is written first because avformat_write_header may change a stream's time base; the
  // packet is then rescaled from the caller's time base to the stream's.
  av_packet_rescale_ts(packet, time_base, stream->time_base);
  // The duration reported back is in the stream's time base.
  if (duration) *duration = packet->duration;
  packet->stream_index = stream->index;
  return av_interleaved_write_frame(output_.get(), packet) >= 0;
}
