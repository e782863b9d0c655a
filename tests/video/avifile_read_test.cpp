// Reading with TAVIFile: exact frames by number, in order and at random,
// files of the ffmpeg tool in codecs and containers our writer does not
// make, files whose header lies or whose index is missing, image folders.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

#include "support/temp_dir.h"
#include "video/video_support.h"

using namespace video_test;

namespace {

// Reads frame n as the window does (Seek, ReadFrameImage) and returns the
// number it shows.
int ShownFrame(TAVIFile& file, ImageStruct* image, int n) {
  file.Seek(n);
  try {
    file.ReadFrameImage(image);
  } catch (const TAVFile::AVFileError& e) {
    ADD_FAILURE() << "frame " << n << ": " << e.what();
    return -1;
  }
  EXPECT_EQ(file.GetVideoPosition(), n + 1);
  return ImageFrameNumber(image);
}

void ExpectEveryFrameByNumber(const std::string& path, int frames) {
  SCOPED_TRACE(path);
  TAVIFile file;
  file.Open(path, AVModeRead, AVStreamVideo, true);
  ASSERT_EQ(file.GetVideoLength(), frames);
  const TAVVideoFormat format = file.GetVideoFormat();
  Image image(NewImageRGB(format.width, format.height));
  for (int n = 0; n < frames; ++n) EXPECT_EQ(ShownFrame(file, image.get(), n), n);
  std::vector<int> order(frames);
  for (int n = 0; n < frames; ++n) order[n] = n;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (int n : order) EXPECT_EQ(ShownFrame(file, image.get(), n), n);
  for (int n = frames - 1; n >= 0; n -= 3) EXPECT_EQ(ShownFrame(file, image.get(), n), n);
}

TEST(ReadAvi, OwnMpeg4WithSparseKeyFramesGivesEveryFrameExactly) {
  TempDir dir;
  const std::string path = dir.path("keys.avi");
  WriteVideo(path, orvo_fourcc('D', 'I', 'V', 'X'), 320, 240, 40, 15);
  ExpectEveryFrameByNumber(path, 40);
}

TEST(ReadAvi, SeekThenReadShowsThatFrameAndAdvances) {
  TempDir dir;
  const std::string path = dir.path("seek.avi");
  WriteVideo(path, orvo_fourcc('F', 'F', 'V', '1'), 320, 240, 20);
  TAVIFile file;
  file.Open(path, AVModeRead, AVStreamVideo, true);
  Image image(NewImageRGB(320, 240));
  file.ReadFrameImage(image.get());
  EXPECT_EQ(ImageFrameNumber(image.get()), 0);
  file.Seek(10);
  file.ReadFrameImage(image.get());
  EXPECT_EQ(ImageFrameNumber(image.get()), 10);
  EXPECT_EQ(file.GetVideoPosition(), 11);
  file.ReadFrameImage(image.get());
  EXPECT_EQ(ImageFrameNumber(image.get()), 11);
  // The indexed defaults reach the same frames through the native ones.
  EXPECT_EQ(ImageFrameNumber(file.GetFrameImageAt(4)), 4);
  EXPECT_EQ(RawFrameNumber(file.GetFrameDataAt(17), 320), 17);
  EXPECT_EQ(file.GetVideoPosition(), 18);
  const orvoBitmapInfoHeader* dib = file.GetFrameDIBAt(3);
  EXPECT_EQ(dib->bit_count, 32);
  EXPECT_EQ(dib->height, 240);  // bottom-up
  // A frame beyond the end cannot be had, and the position stays.
  file.Seek(20);
  EXPECT_THROW(file.ReadFrameImage(image.get()), TAVFile::AVFileErrorGetVideo);
  EXPECT_EQ(file.GetVideoPosition(), 20);
  file.Seek(-1);
  EXPECT_THROW(file.GetFrameData(), TAVFile::AVFileErrorGetVideo);
  file.Seek(19);
  file.ReadFrameImage(image.get());
  EXPECT_EQ(ImageFrameNumber(image.get()), 19);
}

// Codecs and containers that only the ffmpeg tool makes here, B-frames included.
TEST(ReadAvi, FilesOfTheFfmpegToolGiveEveryFrameByNumber) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* options;
  };
  const Case cases[] = {
      {"h264.avi", "-c:v libx264 -g 12 -bf 2 -pix_fmt yuv420p"},
      {"h264.mp4", "-c:v libx264 -g 12 -bf 2 -pix_fmt yuv420p"},
      {"mpeg4-bframes.avi", "-c:v mpeg4 -q:v 3 -g 10 -bf 2"},
      {"vp9.webm", "-c:v libvpx-vp9 -g 10 -b:v 1M -deadline realtime"},
      {"mjpeg.mkv", "-c:v mjpeg -q:v 3"},
      {"h264.mov", "-c:v libx264 -g 12 -pix_fmt yuv420p"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.path(c.name);
    FfmpegVideo(path, 320, 240, 30, c.options);
    ExpectEveryFrameByNumber(path, 30);
  }
}

TEST(ReadAvi, TwentyFourBitCodecOutputBecomes32BitTopRowFirst) {
  TempDir dir;
  const std::string path = dir.path("bgr24.avi");
  FfmpegVideo(path, 320, 240, 3, "-c:v rawvideo -pix_fmt bgr24");
  TAVIFile file;
  file.Open(path, AVModeRead, AVStreamVideo, true);
  std::vector<uint8_t> frame(320 * 240 * 4);
  file.SetVideoPosition(1);
  file.ReadFrame(frame.data());
  EXPECT_TRUE(SamePicture(frame.data(), MakeFrame(320, 240, 1).data(), 320 * 240));
  EXPECT_EQ(frame[3], 0);
}

// dwTotalFrames of "avih" and dwLength of "strh" say 1000; renaming "idx1"
// takes the index away.
void Falsify(const std::string& path, bool drop_index) {
  std::string bytes = TempDir::read(path);
  auto put32 = [&](size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); };
  put32(bytes.find("avih") + 8 + 16, 1000);
  put32(bytes.find("strh") + 8 + 32, 1000);
  if (drop_index) std::memcpy(&bytes[bytes.rfind("idx1")], "JUNK", 4);
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ReadAvi, LengthCountsFramesWhenTheHeaderLiesOrTheIndexIsMissing) {
  TempDir dir;
  for (bool drop_index : {false, true}) {
    const std::string path = dir.path(drop_index ? "noindex.avi" : "lying.avi");
    WriteVideo(path, orvo_fourcc('D', 'I', 'V', 'X'), 320, 240, 17, 5);
    Falsify(path, drop_index);
    ExpectEveryFrameByNumber(path, 17);
  }
}

TEST(ReadAvi, ImageFolderNumbersFramesByTheirNames) {
  TempDir dir;
  const std::string images = dir.path("seq/img1");
  std::filesystem::create_directories(images);
  FfmpegVideo(dir.path("seq/img1/%06d.png"), 320, 240, 5, "-start_number 1");
  std::ofstream(dir.path("seq/seqinfo.ini")) << "[Sequence]\nname=seq\nframeRate=30\nseqLength=5\n";
  std::ofstream(dir.path("seq/img1/notes.txt")) << "not an image";
  std::filesystem::remove(dir.path("seq/img1/000004.png"));

  TAVIFile file;
  file.Open(dir.path("seq"), AVModeRead, AVStreamVideo, true);
  EXPECT_EQ(file.GetVideoLength(), 6);  // frames 0 ... 5
  const TAVVideoFormat format = file.GetVideoFormat();
  EXPECT_EQ(format.width, 320);
  EXPECT_DOUBLE_EQ(double(format.rate) / format.scale, 30.0);
  Image image(NewImageRGB(320, 240));
  std::vector<uint8_t> frame(320 * 240 * 4);
  // Image 000001.png holds the first picture written (0): frame n shows picture n - 1.
  for (int n : {1, 5, 2, 3}) {
    file.Seek(n);
    file.ReadFrame(frame.data());
    EXPECT_TRUE(SamePicture(frame.data(), MakeFrame(320, 240, n - 1).data(), 320 * 240)) << n;
  }
  // No image for frame 0 (before the first) or 4 (missing): black.
  for (int n : {0, 4}) {
    file.Seek(n);
    file.ReadFrame(frame.data());
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint8_t b) { return b == 0; })) << n;
  }
  // The folder of the images themselves opens alike.
  file.Open(images, AVModeRead, AVStreamVideo, true);
  EXPECT_EQ(file.GetVideoLength(), 6);
  // A folder without numbered images is no video.
  EXPECT_THROW(file.Open(dir.path("seq/.."), AVModeRead, AVStreamVideo, true), TAVFile::AVFileErrorOpen);
}

TEST(ReadAvi, NamedImageRunAndJpegFrames) {
  TempDir dir;
  FfmpegVideo(dir.path("frame%06d.jpg"), 320, 240, 4, "-start_number 0 -q:v 2");
  TAVIFile file;
  file.Open(dir.path(""), AVModeRead, AVStreamVideo, true);
  ASSERT_EQ(file.GetVideoLength(), 4);
  Image image(NewImageRGB(320, 240));
  for (int n : {3, 0, 2}) EXPECT_EQ(ShownFrame(file, image.get(), n), n);
}

}  // namespace

// Stepping back one frame at a time, as the window's browsing keys do, in a
// long group of pictures with B-frames: each step gives exactly the frame that
// a reader decoding the file from its start gives, also when the decoded
// frames kept for going back hold only part of the group.
TEST(ReadAvi, BackwardStepsGiveExactlyTheFrameAskedFor) {
  TempDir dir;
  const std::string path = dir.path("long-gop.mp4");
  constexpr int kFrames = 90;
  FfmpegVideo(path, 320, 240, kFrames, "-c:v libx264 -g 60 -keyint_min 60 -sc_threshold 0 -bf 2 -pix_fmt yuv420p");
  const size_t pixels = 320 * 240;
  std::vector<std::vector<uint8_t>> reference;
  {
    TAVIFile forward;
    forward.Open(path, AVModeRead, AVStreamVideo, true);
    ASSERT_EQ(forward.GetVideoLength(), kFrames);
    for (int n = 0; n < kFrames; ++n) {
      const uint8_t* raw = forward.GetFrameData();
      reference.emplace_back(raw, raw + pixels * 4);
    }
  }
  const size_t default_bytes = orvo_avi_kept_video_bytes();
  // All frames kept, then room for about 12 of them.
  for (const size_t kept : {default_bytes, size_t{12} * 120 * 1024}) {
    SCOPED_TRACE(kept);
    orvo_avi_set_kept_video_bytes(kept);
    TAVIFile file;
    file.Open(path, AVModeRead, AVStreamVideo, true);
    std::vector<uint8_t> frame(pixels * 4);
    const auto expect_frame = [&](int n) {
      file.Seek(n);
      file.ReadFrame(frame.data());
      EXPECT_EQ(RawFrameNumber(frame.data(), 320), n);
      EXPECT_TRUE(SamePicture(frame.data(), reference[static_cast<size_t>(n)].data(), pixels)) << "frame " << n;
    };
    for (int n = kFrames - 1; n >= 0; --n) expect_frame(n);
    for (int n : {10, 11, 70, 69, 68, 59, 60, 61, 0}) expect_frame(n);
  }
  orvo_avi_set_kept_video_bytes(default_bytes);
}
