// The audio side of TAVIFile: the first audio stream decoded into 16-bit PCM
// in blocks of up to 44100 bytes, and PCM compressed into the chosen format
// and written as the file's audio stream. Positions count the stream's own
// samples (a block of PCM or ADPCM, a frame of MP3 or AC-3).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/orvo_numbers.h"
#include "video/avifile.h"

namespace {

// The PCM side of a conversion: the destination when reading, the source
// when writing.
constexpr uint32_t kAudioBlock = 44100;

// Puts a header's source length back when a conversion is over, however it ends.
class SourceLengthGuard {
 public:
  explicit SourceLengthGuard(orvoAudioHeader& header) : header_(header), length_(header.source_length) {}
  ~SourceLengthGuard() { header_.source_length = length_; }
  SourceLengthGuard(const SourceLengthGuard&) = delete;
  SourceLengthGuard& operator=(const SourceLengthGuard&) = delete;

 private:
  orvoAudioHeader& header_;
  uint32_t length_;
};

}  // namespace

bool TAVIFile::PrepareAudioHeader(uint32_t source_length, uint32_t destination_length) {
  if (source_length == 0 || destination_length == 0) return false;
  audio_source_block = AllocBlock(source_length);
  audio_destination_block = AllocBlock(destination_length);
  acm_header = orvoAudioHeader();
  acm_header.source = audio_source_block.get();
  acm_header.source_length = source_length;
  acm_header.destination = audio_destination_block.get();
  acm_header.destination_length = destination_length;
  if (audio_source_block && audio_destination_block && acm_stream->Prepare(&acm_header)) return true;
  acm_header = orvoAudioHeader();
  audio_source_block.reset();
  audio_destination_block.reset();
  return false;
}

void TAVIFile::OpenAudioRead() {
  audio_stream = avi_file->GetStream(orvoStreamTypeAudio);
  if (!audio_stream) return;
  const orvoAviStreamInfo& info = audio_stream->Info();
  audio_position = info.start;
  const std::vector<uint8_t> bytes = audio_stream->ReadFormat(info.start);
  orvoWaveFormat format;
  if (orvo_wave_parse(bytes.data(), bytes.size(), &format) && format.channels > 0 &&
      format.samples_per_sec > 0 && format.samples_per_sec <= INT32_MAX) {
    channels = format.channels;
    samples_per_sec = static_cast<int>(format.samples_per_sec);
    acm_stream = orvoAudioConverter::Open(format, orvo_wave_pcm16(channels, samples_per_sec));
  }
  if (acm_stream && info.rate > 0) {
    // The stored samples whose PCM fills a block: PCM frames per sample from
    // the stream's rate, bytes per sample from the converter.
    const double frames_per_sample = double(info.scale) * samples_per_sec / info.rate;
    uint32_t sample_bytes = 0;
    const uint32_t source_length = acm_stream->SourceSize(kAudioBlock, frames_per_sample, &sample_bytes);
    audio_block_align = static_cast<int>(sample_bytes);
    if (sample_bytes > 0 && PrepareAudioHeader(source_length, kAudioBlock)) {
      mode = AVModeRead;
      streams |= AVStreamAudio;
      audio_follows_ = -1;
      return;
    }
  }
  acm_stream.reset();
  audio_stream.reset();
}

uint8_t* TAVIFile::GetAudio(int* size) {
  CheckRead();
  if (!audio_stream || !acm_stream) throw AVFileErrorAudioNotOpened();
  SourceLengthGuard restore(acm_header);
  const uint32_t capacity = acm_header.source_length;
  const auto samples = static_cast<int32_t>(capacity / static_cast<uint32_t>(audio_block_align));
  int32_t bytes = 0;
  int32_t read = 0;
  if (!audio_stream->Read(audio_position, samples, acm_header.source, static_cast<int32_t>(capacity), &bytes,
                          &read, &acm_header.source_chunks)) {
    audio_follows_ = -1;
    throw AVFileErrorGetAudio("Could not get audio!");
  }
  // After a move the decoder forgets what it held; at the end it gives out
  // what it still delays.
  unsigned flags = audio_position == audio_follows_ ? 0 : orvoAudioConvertStart;
  if (read == 0) flags |= orvoAudioConvertEnd;
  acm_header.source_length = static_cast<uint32_t>(bytes);
  if (!acm_stream->Convert(&acm_header, flags)) {
    audio_follows_ = -1;
    throw AVFileErrorGetAudio("Could not decompress audio!");
  }
  audio_position += read;
  audio_follows_ = audio_position;
  if (size) *size = static_cast<int>(acm_header.destination_used);
  return acm_header.destination;
}

int TAVIFile::GetAudioLength() {
  if (!audio_stream) throw AVFileErrorAudioNotOpened();
  return std::max(audio_stream->Length(), 0);
}

void TAVIFile::SeekAudio(int frame) {
  if (!audio_stream) return;
  if (video_stream && (streams & AVStreamVideo)) {
    audio_position = audio_stream->TimeToSample(video_stream->SampleToTime(frame));
    return;
  }
  // Without video the frame's time comes from the file's frame rate, to the
  // nearest millisecond (halves away from zero). Frames before the first go
  // to the start, as they do with video.
  const double time = frame <= 0 ? 0.0 : std::round(double(frame) * 1000.0 * double(scale) / double(rate));
  audio_position = audio_stream->FindSample(audio_stream->TimeToSample(orvo_real_to_int(time)),
                                            orvoAviFindPrevious | orvoAviFindAny);
}

void TAVIFile::CreateAudio() {
  const orvoWaveFormat pcm = orvo_wave_pcm16(channels, samples_per_sec);
  orvoWaveFormat chosen = pcm;
  if (!audio_chooser_ || !audio_chooser_->ChooseFormat(orvo_audio_formats(pcm), &chosen)) return;
  acm_stream = orvoAudioConverter::Open(pcm, chosen);
  if (acm_stream && PrepareAudioHeader(kAudioBlock, acm_stream->DestinationSize(kAudioBlock))) {
    audio_info = orvoAviStreamInfo();
    audio_info.type = orvoStreamTypeAudio;
    audio_info.scale = std::max<uint32_t>(chosen.block_align, 1);
    audio_info.rate = chosen.avg_bytes_per_sec;
    audio_info.suggested_buffer_size = acm_header.destination_length;
    audio_info.frame = {0, 0, width, height};
    audio_stream = avi_file->CreateStream(audio_info);
    const std::vector<uint8_t> record = orvo_wave_bytes(chosen);
    if (audio_stream && audio_stream->SetFormat(0, record.data(), static_cast<int32_t>(record.size()))) {
      mode = AVModeWrite;
      streams |= AVStreamAudio;
      audio_position = 0;
      return;
    }
  }
  audio_stream.reset();  // nothing to write into it
  CloseAudio();
}

void TAVIFile::WriteAudioChunks() {
  int32_t written = 0;
  if (!audio_stream->Write(audio_position, acm_header.destination,
                           static_cast<int32_t>(acm_header.destination_used), acm_header.destination_chunks,
                           0, &written)) {
    throw AVFileErrorPutVideo();
  }
  audio_position += written;
}

void TAVIFile::PutAudio(const uint8_t* data, unsigned size) {
  CheckWrite();
  if (!audio_stream || !acm_stream) throw AVFileErrorAudioNotOpened();
  SourceLengthGuard restore(acm_header);
  const uint32_t capacity = acm_header.source_length;
  // Each chunk is converted on its own, with no marks: an encoder of whole
  // frames keeps what is short of one until the next chunk or Close.
  for (unsigned done = 0; done < size;) {
    const uint32_t chunk = std::min(size - done, capacity);
    std::memcpy(acm_header.source, data + done, chunk);
    acm_header.source_length = chunk;
    if (!acm_stream->Convert(&acm_header, 0)) throw AVFileErrorPutAudio("Could not compress audio!");
    WriteAudioChunks();
    done += chunk;
  }
}

void TAVIFile::CloseAudio() {
  // A written stream gets what its encoder still holds (the last frame, the
  // frames it delays) before it is released. Close cannot fail: what does
  // not go into the file then is lost.
  if (mode == AVModeWrite && audio_stream && acm_stream && acm_header.status != 0) {
    acm_header.source_length = 0;
    if (acm_stream->Convert(&acm_header, orvoAudioConvertEnd)) {
      try {
        WriteAudioChunks();
      } catch (const AVFileError&) {
      }
    }
  }
  if (acm_stream && acm_header.status != 0) acm_stream->Unprepare(&acm_header);
  acm_header = orvoAudioHeader();
  audio_source_block.reset();
  audio_destination_block.reset();
  acm_stream.reset();
  audio_stream.reset();
  audio_follows_ = -1;
}
