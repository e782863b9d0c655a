// Times showing a frame while browsing a video, as the window does it (Seek,
// then ReadFrameImage into an RGB image of the frame size): the next frame,
// the previous one (stepping back from the end to the start), and a frame
// anywhere. First for a 720 x 576 MPEG-4 AVI with a key frame every 100
// frames (made here by our writer from the sample's drawing), then for a
// 1920 x 1080 H.264 MP4 with a key frame every 300 frames (made by the ffmpeg
// tool; skipped without it), then for the bundled sample video. Targets:
// next frame under 10 ms at 720 x 576 (40 ms at 1920 x 1080), previous frame
// under 50 ms, any frame under 100 ms at 720 x 576.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/media/orvo_avi_bitmap.h"
#include "platform/media/orvo_avi_file.h"
#include "tools/orvo_sample_video.h"
#include "video/avifile.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
  double mean = 0;
  double median = 0;
  double p95 = 0;
  double worst = 0;
};

Figures time_frames(TAVIFile& file, ImageStruct* image, const std::vector<int>& frames) {
  std::vector<double> times;
  for (int n : frames) {
    const auto start = std::chrono::steady_clock::now();
    file.Seek(n);
    file.ReadFrameImage(image);
    times.push_back(ms_since(start));
  }
  Figures f;
  for (double ms : times) f.mean += ms;
  f.mean /= static_cast<double>(times.size());
  std::sort(times.begin(), times.end());
  f.median = times[times.size() / 2];
  f.p95 = times[times.size() * 95 / 100];
  f.worst = times.back();
  return f;
}

bool browse(const char* what, const std::string& path, bool large = false) {
  TAVIFile file;
  const auto open_start = std::chrono::steady_clock::now();
  try {
    file.Open(path, AVModeRead, AVStreamVideo, true);
    const int length = file.GetVideoLength();
    const double open_ms = ms_since(open_start);
    const TAVVideoFormat format = file.GetVideoFormat();
    ImageStruct* image = NewImageRGB(format.width, format.height);
    if (!image || length < 2) return false;
    // The first frame read is the open's: it starts the decoder.
    const auto first_start = std::chrono::steady_clock::now();
    file.Seek(0);
    file.ReadFrameImage(image);
    const double first_ms = ms_since(first_start);
    std::vector<int> next;
    for (int n = 1; n < length; ++n) next.push_back(n);
    std::vector<int> previous;
    for (int n = length - 2; n >= 0; --n) previous.push_back(n);
    std::vector<int> random;
    std::mt19937 rng(2026);
    const int randoms = large ? 40 : 200;
    for (int i = 0; i < randoms; ++i) random.push_back(static_cast<int>(rng() % static_cast<unsigned>(length)));
    const Figures sequential = time_frames(file, image, next);
    // From the last frame, which the forward run left shown, back to the first.
    const Figures backward = time_frames(file, image, previous);
    const Figures anywhere = time_frames(file, image, random);
    DeleteImage(image);
    std::printf("%-34s %4d x %-4d %5d frames  open+length %6.1f ms  first frame %6.1f ms\n", what,
                format.width, format.height, length, open_ms, first_ms);
    const auto print = [](const char* kind, const Figures& f, const char* target) {
      std::printf("  %-12s mean %6.2f ms  median %6.2f  95%% %6.2f  worst %6.2f ms  (target < %s)\n", kind,
                  f.mean, f.median, f.p95, f.worst, target);
    };
    print("next frame", sequential, large ? "40 ms" : "10 ms");
    print("previous", backward, "50 ms");
    print("random frame", anywhere, large ? "-" : "100 ms");
  } catch (const TAVFile::AVFileError& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // "video-bench --only FILE" times one video of the user's.
  if (argc == 3 && std::string(argv[1]) == "--only") return browse(argv[2], argv[2], true) ? 0 : 1;
  const std::string sample = argc > 1 ? argv[1] : ORVO_SOURCE_DIR "/data/sample/video.avi";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("orvo-video-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string mpeg4 = (dir / "browse-720x576-mpeg4.avi").string();

  orvoSynthParams params;
  params.seed = 4242;
  params.frames = 1000;
  const orvoSynthSequence sequence = orvo_synth_generate(params);
  std::string why;
  const auto write_start = std::chrono::steady_clock::now();
  if (!orvo_sample_video_write(mpeg4, sequence, params.width, params.height, params.frames,
                               orvo_fourcc('D', 'I', 'V', 'X'), 7500, 100, &why)) {
    std::fprintf(stderr, "cannot write %s: %s\n", mpeg4.c_str(), why.c_str());
    return 1;
  }
  std::printf("wrote %d frames of MPEG-4 (key frame every 100) in %.0f ms, %.1f MB\n", params.frames,
              ms_since(write_start), static_cast<double>(std::filesystem::file_size(mpeg4)) / 1e6);

  bool ok = browse("MPEG-4 AVI, key frame every 100", mpeg4);

  // 1080p H.264 as cameras and MOTChallenge conversions give it: B-frames, a
  // key frame every 300 frames.
  const std::string h264 = (dir / "browse-1920x1080-h264.mp4").string();
  const std::string make = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v 600 "
                           "-c:v libx264 -preset veryfast -g 300 -keyint_min 300 -sc_threshold 0 -pix_fmt yuv420p '" +
                           h264 + "'";
  const auto make_start = std::chrono::steady_clock::now();
  if (std::system(make.c_str()) == 0) {
    std::printf("made 600 frames of 1920 x 1080 H.264 (key frame every 300) with ffmpeg in %.0f ms, %.1f MB; "
                "decoded frames kept: at most %zu MiB\n",
                ms_since(make_start), static_cast<double>(std::filesystem::file_size(h264)) / 1e6,
                orvo_avi_kept_video_bytes() >> 20);
    ok = browse("H.264 MP4 1080p, key frame every 300", h264, true) && ok;
  } else {
    std::printf("1920 x 1080 H.264: skipped, the ffmpeg tool with libx264 is not installed\n");
  }
  ok = browse("sample video (MJPEG)", sample) && ok;
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
