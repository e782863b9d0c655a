// Frames that say which frame they are, video files made from them by our
// writer or by the ffmpeg tool, and ffprobe as a third party's view.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "platform/media/orvo_avi_encoders.h"
#include "video/avifile.h"

namespace video_test {

// The frame number is written in 12 blocks of 16 x 16 pixels along the top
// (white: bit set), over a smooth gradient that lossy codecs keep well.
constexpr int kIdBits = 12;
constexpr int kBlock = 16;

inline std::vector<uint8_t> MakeFrame(int width, int height, int n) {
  std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
      const int block = x / kBlock;
      if (y < kBlock && block < kIdBits) {
        const uint8_t v = (n >> block) & 1 ? 255 : 0;
        p[0] = p[1] = p[2] = v;
      } else {
        p[0] = static_cast<uint8_t>(x * 255 / width);
        p[1] = static_cast<uint8_t>(y * 255 / height);
        p[2] = static_cast<uint8_t>((n * 16 + x / 4) & 255);
      }
      p[3] = 0;
    }
  }
  return frame;
}

// The number a frame shows; pixel (x, y) is at pixel(x, y).
template <class Pixel>
int FrameNumber(Pixel pixel) {
  int n = 0;
  for (int bit = 0; bit < kIdBits; ++bit) {
    const uint8_t* p = pixel(bit * kBlock + kBlock / 2, kBlock / 2);
    if ((p[0] + p[1] + p[2]) / 3 > 128) n |= 1 << bit;
  }
  return n;
}
inline int RawFrameNumber(const uint8_t* frame, int width) {
  return FrameNumber([&](int x, int y) { return frame + (static_cast<size_t>(y) * width + x) * 4; });
}
inline int ImageFrameNumber(const ImageStruct* image) {
  return FrameNumber([&](int x, int y) { return static_cast<const uint8_t*>(ImagePixel(image, x, y)); });
}

// Mean absolute difference of blue, green and red between two raw frames of
// the same size; the 4th byte means nothing.
inline double MeanDifference(const uint8_t* a, const uint8_t* b, size_t pixels) {
  double sum = 0;
  for (size_t i = 0; i < pixels * 4; ++i) {
    if (i % 4 != 3) sum += std::abs(int(a[i]) - int(b[i]));
  }
  return sum / (static_cast<double>(pixels) * 3.0);
}
inline bool SamePicture(const uint8_t* a, const uint8_t* b, size_t pixels) {
  for (size_t i = 0; i < pixels * 4; ++i) {
    if (i % 4 != 3 && a[i] != b[i]) return false;
  }
  return true;
}

struct ImageFree {
  void operator()(ImageStruct* image) const { DeleteImage(image); }
};
using Image = std::unique_ptr<ImageStruct, ImageFree>;

// Writes frames 0 ... count - 1 of MakeFrame with our writer.
inline void WriteVideo(const std::string& path, uint32_t fourcc, int width, int height, int count,
                       uint32_t key_frame_every = 0, unsigned rate = 25) {
  orvoAviFixedChooser chooser(fourcc, key_frame_every);
  TAVIFile file;
  file.SetCompressionChooser(&chooser);
  file.SetVideoFormat(width, height, rate, 1);
  file.Open(path, AVModeWrite, AVStreamVideo, true);
  for (int n = 0; n < count; ++n) file.PutFrame(MakeFrame(width, height, n).data());
  file.Close();
}

// Output of a command (standard output only), or "" when it failed.
inline std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  return pclose(pipe) == 0 ? out : std::string();
}

// The key=value lines of ffprobe's default output.
inline std::map<std::string, std::string> KeyValues(const std::string& out) {
  std::map<std::string, std::string> values;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    start = end + 1;
  }
  return values;
}

// ffprobe's view of the first video stream: codec_name, codec_tag_string,
// width, height, nb_read_frames.
inline std::map<std::string, std::string> Probe(const std::string& path) {
  return KeyValues(
      RunCommand("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                 "stream=codec_name,codec_tag_string,width,height,nb_read_frames -of default=nw=1 '" +
                 path + "'"));
}

// Runs `operation` and returns the text of the exception it throws, checking
// that it is (or derives from) Expected.
template <class Expected>
std::string Failure(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Expected& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("wrong class ") + typeid(e).name() + ": " + e.what();
  }
  return "no exception";
}

// The frames of MakeFrame encoded by the ffmpeg tool with `options` (codec
// and container settings) into `path`.
inline void FfmpegVideo(const std::string& path, int width, int height, int count,
                        const std::string& options) {
  const std::string raw = path + ".raw";
  {
    std::ofstream out(raw, std::ios::binary);
    for (int n = 0; n < count; ++n) {
      const std::vector<uint8_t> frame = MakeFrame(width, height, n);
      out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    }
  }
  const std::string command = "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s " +
                              std::to_string(width) + "x" + std::to_string(height) + " -r 25 -i '" + raw +
                              "' " + options + " '" + path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::remove(raw.c_str());
}

}  // namespace video_test
