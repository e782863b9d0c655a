// Sound that cannot be mistaken for itself shifted (a rising tone), audio
// written by our writer or made by the ffmpeg tool, and two third-party views
// of a file: ffmpeg's own decoding and the chunk sizes in the AVI's index.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "video/video_support.h"

namespace audio_test {

using video_test::RunCommand;

// A tone rising from 200 Hz to 4 kHz over `frames` samples, on every channel
// (the second channel at half the amplitude), as interleaved 16-bit bytes.
inline std::vector<uint8_t> Sweep(int channels, int rate, int frames, double amplitude = 8000) {
  std::vector<uint8_t> bytes(static_cast<size_t>(frames) * channels * 2);
  const double f0 = 200;
  const double f1 = 4000;
  const double seconds = double(frames) / rate;
  for (int i = 0; i < frames; ++i) {
    const double t = double(i) / rate;
    const double phase = 2 * M_PI * (f0 * t + (f1 - f0) * t * t / (2 * seconds));
    for (int c = 0; c < channels; ++c) {
      const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(phase) / (c == 1 ? 2 : 1)));
      std::memcpy(&bytes[(static_cast<size_t>(i) * channels + c) * 2], &v, 2);
    }
  }
  return bytes;
}

inline std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}
inline std::vector<int16_t> Samples(const std::string& bytes) {
  return Samples(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// The whole audio of an open file, block after block from where it is.
// *largest gets the largest block.
inline std::vector<uint8_t> ReadAllAudio(TAVIFile& file, int* largest = nullptr) {
  std::vector<uint8_t> all;
  if (largest) *largest = 0;
  for (int blocks = 0; blocks < 100000; ++blocks) {
    int size = -1;
    const uint8_t* data = file.GetAudio(&size);
    if (size <= 0) break;
    if (largest) *largest = std::max(*largest, size);
    all.insert(all.end(), data, data + size);
  }
  return all;
}

// ffmpeg's decoding of the first audio stream as interleaved 16-bit PCM of
// its own channels and rate.
inline std::string FfmpegPcm(const std::string& path) {
  return RunCommand("ffmpeg -nostdin -v error -i '" + path + "' -map 0:a:0 -f s16le -acodec pcm_s16le -");
}

// ffprobe's view of the first audio stream: codec_name, channels,
// sample_rate, nb_frames, time_base.
inline std::map<std::string, std::string> ProbeAudio(const std::string& path) {
  return video_test::KeyValues(
      RunCommand("ffprobe -v error -select_streams a:0 -show_entries "
                 "stream=codec_name,channels,sample_rate,nb_frames,time_base -of default=nw=1 '" +
                 path + "'"));
}

// The sizes of the chunks of type `id` ("01wb": audio as stream 1) in the
// AVI's idx1 index, in order.
inline std::vector<uint32_t> IndexedChunks(const std::string& path, const char id[5]) {
  const std::string avi = TempDir::read(path);
  std::vector<uint32_t> sizes;
  const auto u32 = [&](size_t at) {
    uint32_t v = 0;
    if (at + 4 <= avi.size()) std::memcpy(&v, avi.data() + at, 4);
    return v;
  };
  // Top-level chunks after "RIFF size AVI ".
  for (size_t at = 12; at + 8 <= avi.size();) {
    const uint32_t size = u32(at + 4);
    if (avi.compare(at, 4, "idx1") == 0) {
      for (size_t e = at + 8; e + 16 <= at + 8 + size && e + 16 <= avi.size(); e += 16) {
        if (avi.compare(e, 4, id) == 0) sizes.push_back(u32(e + 12));
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return sizes;
}

// Writes `pcm` (interleaved 16-bit) with our writer into a stored format
// chosen by tag (and bit rate), in PutAudio calls of the given sizes (the
// last one repeated until all is written).
inline void WriteAudio(const std::string& path, uint16_t tag, int kilobits, int channels, int rate,
                       const std::vector<uint8_t>& pcm, std::vector<size_t> pieces = {44100 * 2 + 1800}) {
  orvoAudioFixedChooser chooser(tag, kilobits);
  TAVIFile file;
  file.SetAudioFormatChooser(&chooser);
  file.SetAudioFormat(channels, rate);
  file.Open(path, AVModeWrite, AVStreamAudio, true);
  size_t done = 0;
  for (size_t i = 0; done < pcm.size(); ++i) {
    const size_t piece = std::min(pieces[std::min(i, pieces.size() - 1)], pcm.size() - done);
    file.PutAudio(pcm.data() + done, static_cast<unsigned>(piece));
    done += piece;
  }
  file.Close();
}

// The shift of `decoded` against `original` (one channel of each, as every
// `channels`-th sample) at which they agree best, searched up to `most`.
inline int BestLag(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded, int channels,
                   int most) {
  int best = 0;
  double best_score = -1e300;
  const size_t frames = std::min<size_t>(original.size() / channels, 20000);
  for (int lag = 0; lag <= most; ++lag) {
    double score = 0;
    for (size_t i = 0; i < frames && (i + lag) * channels < decoded.size(); ++i) {
      score += double(original[i * channels]) * decoded[(i + lag) * channels];
    }
    if (score > best_score) {
      best_score = score;
      best = lag;
    }
  }
  return best;
}

// Root of the mean squared difference over the original's whole length,
// relative to the original's own: 0 is the same sound.
inline double RelativeError(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded,
                            int channels, int lag) {
  double error = 0;
  double power = 0;
  for (size_t i = 0; i < original.size(); ++i) {
    const size_t at = i + static_cast<size_t>(lag) * channels;
    const double d = at < decoded.size() ? decoded[at] : 0;
    error += (d - original[i]) * (d - original[i]);
    power += double(original[i]) * original[i];
  }
  return std::sqrt(error / power);
}

}  // namespace audio_test
