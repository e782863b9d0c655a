// Audio streams as stored: the samples of a container's audio stream read
// through a demuxer of their own, and chunks written into an AVI; the time
// conversions of any stream.
//
// Positions count in the stream's time base. In an AVI that is the stream's
// own sample: a block of PCM or ADPCM (of any number in a chunk), or a chunk
// of MP3 or AC-3 (one frame each).
#include <algorithm>
#include <cstring>

#include "base/orvo_numbers.h"
#include "platform/media/orvo_avi_internal.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace {

class ContainerAudio final : public orvoAudioSource {
 public:
  ContainerAudio(std::string path, int index, orvoParametersPtr parameters, AVRational time_base,
                 int64_t start, int64_t length)
      : path_(std::move(path)),
        index_(index),
        parameters_(std::move(parameters)),
        time_base_(time_base),
        start_(start),
        length_(length),
        next_(start),
        // PCM and ADPCM store fixed blocks that decode on their own.
        blocks_(av_get_bits_per_sample(parameters_->codec_id) > 0) {}

  int32_t Length() override;
  bool Read(int32_t position, int32_t samples, uint8_t* buffer, int32_t size, int32_t* bytes_read,
            int32_t* samples_read, std::vector<orvoAviChunk>* chunks) override;

 private:
  bool Ready();
  bool OpenInput(orvoInputPtr* input) const;
  bool SeekTo(int64_t position);
  bool NextPacket();
  int64_t PacketEnd() const { return packet_start_ + packet_samples_; }
  // Bytes of one sample of the current packet; 0 when it is read whole.
  int64_t SampleBytes() const;
  uint32_t Frames(int64_t samples) const;

  std::string path_;
  int index_;
  orvoParametersPtr parameters_;
  AVRational time_base_;
  int64_t start_;
  int64_t length_;  // -1: not known yet
  int64_t next_;    // position of the next sample to hand out
  bool blocks_;

  enum class State { unopened, ready, failed } state_ = State::unopened;
  orvoInputPtr input_;
  orvoPacketPtr packet_;
  bool have_packet_ = false;  // packet_ holds data from next_ on
  int64_t packet_start_ = 0;
  int64_t packet_samples_ = 0;
  int offset_ = 0;  // bytes of packet_ handed out
  bool at_end_ = false;
};

bool ContainerAudio::OpenInput(orvoInputPtr* input) const {
  *input = orvo_open_stream_input(path_, index_);
  return *input != nullptr;
}

bool ContainerAudio::Ready() {
  if (state_ != State::unopened) return state_ == State::ready;
  state_ = State::failed;
  packet_.reset(av_packet_alloc());
  if (!packet_ || !OpenInput(&input_)) return false;
  state_ = State::ready;
  return true;
}

int32_t ContainerAudio::Length() {
  if (length_ < 0) {
    // The container does not say: count the samples it holds.
    length_ = 0;
    orvoInputPtr input;
    orvoPacketPtr packet(av_packet_alloc());
    if (packet && OpenInput(&input)) {
      int64_t end = start_;
      while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index_ && packet->pts != AV_NOPTS_VALUE) {
          end = std::max(end, packet->pts + std::max<int64_t>(packet->duration, 1));
        }
        av_packet_unref(packet.get());
      }
      length_ = end - start_;
    }
  }
  return orvo_saturate_int(length_);
}

int64_t ContainerAudio::SampleBytes() const {
  if (!blocks_ || packet_samples_ <= 0 || packet_->size % packet_samples_ != 0) return 0;
  const int64_t bytes = packet_->size / packet_samples_;
  // A sample that is not whole blocks cannot be cut from the others.
  const int block = parameters_->block_align;
  return block > 0 && bytes % block != 0 ? 0 : bytes;
}

uint32_t ContainerAudio::Frames(int64_t samples) const {
  const int64_t frames = av_rescale_q(samples, time_base_, AVRational{1, parameters_->sample_rate});
  return static_cast<uint32_t>(std::clamp<int64_t>(frames, 0, UINT32_MAX));
}

// Moves to the next packet of the stream that reaches beyond next_: one that
// starts later moves next_ to its start; in one that holds next_ the samples
// before it are passed over. False at the end of what can be read.
bool ContainerAudio::NextPacket() {
  for (;;) {
    av_packet_unref(packet_.get());
    have_packet_ = false;
    offset_ = 0;
    // A damaged file ends where its readable packets do.
    if (av_read_frame(input_.get(), packet_.get()) < 0) {
      at_end_ = true;
      return false;
    }
    if (packet_->stream_index != index_ || packet_->size <= 0) continue;
    packet_start_ = packet_->pts != AV_NOPTS_VALUE   ? packet_->pts
                    : packet_->dts != AV_NOPTS_VALUE ? packet_->dts
                                                     : next_;
    packet_samples_ = packet_->duration;
    if (packet_samples_ <= 0) {
      const int frames = av_get_audio_frame_duration2(parameters_.get(), packet_->size);
      packet_samples_ = av_rescale_q(frames, AVRational{1, parameters_->sample_rate}, time_base_);
    }
    packet_samples_ = std::max<int64_t>(packet_samples_, 1);
    if (PacketEnd() <= next_) continue;
    have_packet_ = true;
    if (packet_start_ >= next_) {
      next_ = packet_start_;
    } else if (const int64_t bytes = SampleBytes(); bytes > 0) {
      offset_ = static_cast<int>((next_ - packet_start_) * bytes);
    }
    return true;
  }
}

bool ContainerAudio::SeekTo(int64_t position) {
  av_packet_unref(packet_.get());
  have_packet_ = false;
  at_end_ = false;
  // From the start a fresh demuxer serves; elsewhere the container's index
  // finds the chunk at or before the position.
  if (position <= start_ || av_seek_frame(input_.get(), index_, position, AVSEEK_FLAG_BACKWARD) < 0) {
    if (!OpenInput(&input_)) {
      state_ = State::failed;
      return false;
    }
  }
  next_ = position;
  NextPacket();
  return true;
}

bool ContainerAudio::Read(int32_t position, int32_t samples, uint8_t* buffer, int32_t size,
                          int32_t* bytes_read, int32_t* samples_read, std::vector<orvoAviChunk>* chunks) {
  *bytes_read = 0;
  *samples_read = 0;
  if (chunks) chunks->clear();
  if (!Ready()) return false;
  const int64_t from = std::max<int64_t>(position, start_);
  if (from != next_ && !SeekTo(from)) return false;
  int64_t bytes = 0;
  while (next_ - position < samples) {
    if ((!have_packet_ || offset_ >= packet_->size) && (at_end_ || !NextPacket())) break;
    const int64_t room = size - bytes;
    const int64_t sample_bytes = SampleBytes();
    int64_t take = 0;
    int64_t end = 0;
    if (sample_bytes > 0) {
      end = next_ + std::min({PacketEnd() - next_, samples - (next_ - position), room / sample_bytes});
      take = (end - next_) * sample_bytes;
      if (take <= 0) break;
    } else {
      // A frame is read whole; the first one even beyond `samples`.
      take = packet_->size - offset_;
      end = PacketEnd();
      if (take > room || (bytes > 0 && end - position > samples)) break;
    }
    std::memcpy(buffer + bytes, packet_->data + offset_, static_cast<size_t>(take));
    if (chunks) chunks->push_back({static_cast<uint32_t>(take), Frames(end - next_)});
    bytes += take;
    offset_ += static_cast<int>(take);
    next_ = end;
  }
  // Data was there but its first sample did not fit.
  if (bytes == 0 && have_packet_ && samples > 0) return false;
  *bytes_read = static_cast<int32_t>(bytes);
  *samples_read = orvo_saturate_int(std::max<int64_t>(next_ - position, 0));
  return true;
}

}  // namespace

std::shared_ptr<orvoAudioSource> orvo_container_audio(const std::string& path, int index,
                                                      const AVFormatContext* input) {
  const AVStream* stream = input->streams[index];
  if (stream->codecpar->sample_rate <= 0 || stream->time_base.num <= 0 || stream->time_base.den <= 0) {
    return nullptr;
  }
  orvoParametersPtr parameters = orvo_copy_parameters(stream->codecpar);
  if (!parameters) return nullptr;
  const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  // An AVI's header gives the stream's length in its own samples; other
  // containers their duration in the time base.
  int64_t length = -1;
  if (std::strcmp(input->iformat->name, "avi") == 0 && stream->nb_frames > 0) {
    length = stream->nb_frames;
  } else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    length = stream->duration;
  }
  return std::make_shared<ContainerAudio>(path, index, std::move(parameters), stream->time_base, start,
                                          length);
}

// ---------------------------------------------------------------------------

int32_t orvoAviStream::SampleToTime(int32_t sample) {
  if (info_.rate == 0) return 0;
  const int64_t start = info_.start;
  const int64_t s = std::clamp<int64_t>(sample, start, start + std::max(Length(), 0));
  return orvo_saturate_int(av_rescale_rnd(s, int64_t(info_.scale) * 1000, info_.rate, AV_ROUND_DOWN));
}

int32_t orvoAviStream::TimeToSample(int32_t time) {
  const int64_t start = info_.start;
  if (info_.scale == 0) return info_.start;
  const int64_t s = av_rescale_rnd(time, info_.rate, int64_t(info_.scale) * 1000, AV_ROUND_DOWN);
  return orvo_saturate_int(std::clamp<int64_t>(s, start, start + std::max(Length(), 0)));
}

int32_t orvoAviStream::FindSample(int32_t position, uint32_t flags) {
  (void)flags;  // every sample of our streams is one to find
  const int64_t start = info_.start;
  return orvo_saturate_int(std::clamp<int64_t>(position, start, start + std::max(Length(), 0)));
}

bool orvoAviStream::Read(int32_t position, int32_t samples, void* buffer, int32_t size, int32_t* bytes_read,
                         int32_t* samples_read, std::vector<orvoAviChunk>* chunks) {
  int32_t bytes = 0;
  int32_t read = 0;
  const bool ok = audio_ && buffer && size >= 0 && samples >= 0 &&
                  audio_->Read(position, samples, static_cast<uint8_t*>(buffer), size, &bytes, &read, chunks);
  if (bytes_read) *bytes_read = bytes;
  if (samples_read) *samples_read = read;
  return ok;
}

bool orvoAviStream::SetFormat(int32_t position, const void* format, int32_t size) {
  (void)position;  // the format holds for the whole stream
  if (!sink_ || info_.type != orvoStreamTypeAudio || audio_out_ || !format || size <= 0) return false;
  orvoWaveFormat wave;
  orvoParametersPtr parameters(avcodec_parameters_alloc());
  if (!parameters ||
      !orvo_wave_parse(static_cast<const uint8_t*>(format), static_cast<size_t>(size), &wave) ||
      wave.format_tag == orvoWaveOwnCodec || !orvo_wave_to_parameters(wave, parameters.get())) {
    return false;
  }
  AVStream* stream = sink_->AddStream();
  if (!stream || avcodec_parameters_copy(stream->codecpar, parameters.get()) < 0) return false;
  stream->time_base = AVRational{1, parameters->sample_rate};
  audio_out_ = stream;
  format_ = orvo_wave_bytes(wave);
  return true;
}

bool orvoAviStream::Write(int32_t position, const void* data, int32_t size,
                          const std::vector<orvoAviChunk>& chunks, uint32_t flags, int32_t* samples_written) {
  (void)position;  // chunks go to the end of the stream
  (void)flags;     // every audio chunk is a key frame
  if (samples_written) *samples_written = 0;
  if (!audio_out_ || size < 0 || (size > 0 && !data)) return false;
  uint64_t total = 0;
  for (const orvoAviChunk& chunk : chunks) total += chunk.size;
  if (total != static_cast<uint64_t>(size)) return false;
  orvoPacketPtr packet(av_packet_alloc());
  if (!packet) return false;
  // Timestamps count PCM frames from 0, whatever delay the encoder has: they
  // only order the chunks among the video's, and never go below 0.
  const AVRational time_base{1, audio_out_->codecpar->sample_rate};
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (const orvoAviChunk& chunk : chunks) {
    if (chunk.size == 0) continue;
    if (av_new_packet(packet.get(), static_cast<int>(chunk.size)) < 0) return false;
    std::memcpy(packet->data, bytes, chunk.size);
    bytes += chunk.size;
    packet->pts = packet->dts = audio_frames_;
    packet->duration = chunk.frames;
    packet->flags |= AV_PKT_FLAG_KEY;
    int64_t samples = 0;
    const bool stored = sink_->Write(audio_out_, packet.get(), time_base, &samples);
    av_packet_unref(packet.get());
    audio_frames_ += chunk.frames;  // timestamps keep rising past a failed chunk
    if (!stored) return false;
    *written_ = orvo_saturate_int(int64_t(*written_) + samples);
    if (samples_written) *samples_written = orvo_saturate_int(int64_t(*samples_written) + samples);
  }
  return true;
}
