// AVI files written by TAVIFile through each encoder the chooser offers, read
// back by TAVIFile and checked by ffprobe.
#include <filesystem>

#include "support/temp_dir.h"
#include "video/video_support.h"

using namespace video_test;

namespace {

struct EncoderCase {
  uint32_t fourcc;
  const char* codec;  // ffprobe's name for it
  // MeanDifference is measured on the 0 to 255 scale of each byte.
  double tolerance;   // mean difference allowed per channel; 0: exact
};

class WriteEncoder : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(WriteEncoder, FramesComeBackAndFfprobeAgrees) {
  const EncoderCase& c = GetParam();
  // Encoders missing from this FFmpeg build are skipped rather than failed.
  if (!orvo_avi_find_encoder(c.fourcc)) GTEST_SKIP() << "this FFmpeg has no " << c.codec << " encoder";
  TempDir dir;
  const std::string path = dir.path("out.avi");
  constexpr int kWidth = 320, kHeight = 240, kFrames = 12;
  WriteVideo(path, c.fourcc, kWidth, kHeight, kFrames);

  const auto probe = Probe(path);
  EXPECT_EQ(probe.at("codec_name"), c.codec);
  EXPECT_EQ(probe.at("width"), "320");
  EXPECT_EQ(probe.at("height"), "240");
  // nb_read_frames counts frames that ffprobe actually decoded, not the header's claim.
  EXPECT_EQ(probe.at("nb_read_frames"), std::to_string(kFrames));

  TAVIFile file;
  file.Open(path, AVModeRead, AVStreamVideo, true);
  EXPECT_EQ(file.GetVideoLength(), kFrames);
  const TAVVideoFormat format = file.GetVideoFormat();
  EXPECT_EQ(format.width, kWidth);
  EXPECT_EQ(format.height, kHeight);
  // This is integer division, so any rate / scale from 25 up to just below 26 passes.
  EXPECT_EQ(format.rate / format.scale, 25u);
  std::vector<uint8_t> frame(kWidth * kHeight * 4);
  // ReadFrame without Seek advances one frame per call, which leaves the position at 12 after the
  // loop.
  for (int n = 0; n < kFrames; ++n) {
    file.ReadFrame(frame.data());
    const std::vector<uint8_t> written = MakeFrame(kWidth, kHeight, n);
    // The frame number embedded by MakeFrame must survive even lossy codecs. Only the picture
    // check below depends on the tolerance.
    EXPECT_EQ(RawFrameNumber(frame.data(), kWidth), n);
    if (c.tolerance == 0) {
      EXPECT_TRUE(SamePicture(frame.data(), written.data(), kWidth * kHeight)) << "frame " << n;
    } else {
      EXPECT_LT(MeanDifference(frame.data(), written.data(), kWidth * kHeight), c.tolerance) << "frame " << n;
    }
  }
  EXPECT_EQ(file.GetVideoPosition(), kFrames);
}

INSTANTIATE_TEST_SUITE_P(AllEncoders, WriteEncoder,
                         ::testing::Values(EncoderCase{0, "rawvideo", 0},
                                           EncoderCase{orvo_fourcc('F', 'F', 'V', '1'), "ffv1", 0},
                                           EncoderCase{orvo_fourcc('H', 'F', 'Y', 'U'), "huffyuv", 0},
                                           EncoderCase{orvo_fourcc('M', 'J', 'P', 'G'), "mjpeg", 4},
                                           EncoderCase{orvo_fourcc('D', 'I', 'V', 'X'), "mpeg4", 4},
                                           EncoderCase{orvo_fourcc('X', 'V', 'I', 'D'), "mpeg4", 4},
                                           EncoderCase{orvo_fourcc('M', 'P', '4', '2'), "msmpeg4v2", 4},
                                           EncoderCase{orvo_fourcc('D', 'I', 'V', '3'), "msmpeg4v3", 4},
                                           EncoderCase{orvo_fourcc('H', '2', '6', '4'), "h264", 4}));

TEST(WriteAvi, OfferedEncodersIncludeTheRequiredOnesWithTheirTags) {
  std::vector<std::string> tags;
  for (const orvoAviEncoder& e : orvo_avi_encoders()) {
    // The four bytes of each fourcc are copied as they lie in memory into a 4-character tag.
    tags.push_back(std::string(reinterpret_cast<const char*>(&e.fourcc), 4));
  }
  for (const char* wanted : {"MJPG", "FFV1", "HFYU", "DIVX", "XVID", "MP42", "DIV3"}) {
    EXPECT_NE(std::find(tags.begin(), tags.end(), wanted), tags.end()) << wanted;
  }
  // The first entry has fourcc 0, the uncompressed full-frame encoder that the rawvideo case above
  // uses.
  EXPECT_EQ(tags.front(), std::string(4, '\0'));                               // full frames first
  EXPECT_NE(orvo_avi_find_encoder(orvo_fourcc('d', 'i', 'v', 'x')), nullptr);  // case ignored
  EXPECT_EQ(orvo_avi_find_encoder(orvo_fourcc('W', 'H', 'A', 'T')), nullptr);
}

// The qscale points lie on one line, from 18 at 0 to 2 at 10000. 7500 is three quarters of the
// way, so 18 − 12 = 6. For crf, 20000 gives 0, the same as the best end of the range.
TEST(WriteAvi, QualityMapsToEachEncodersScale) {
  EXPECT_EQ(orvo_avi_quality_value(orvoAviQualityKind::qscale, 7500), 6);
  EXPECT_EQ(orvo_avi_quality_value(orvoAviQualityKind::qscale, 10000), 2);
  EXPECT_EQ(orvo_avi_quality_value(orvoAviQualityKind::qscale, 0), 18);
  EXPECT_EQ(orvo_avi_quality_value(orvoAviQualityKind::crf, 7500), 23);
  EXPECT_EQ(orvo_avi_quality_value(orvoAviQualityKind::crf, 0), 51);
  EXPECT_EQ(orvo_avi_quality_value(orvoAviQualityKind::crf, 20000), 0);
  EXPECT_EQ(orvo_avi_quality_value(orvoAviQualityKind::none, 7500), 0);
}

// The caller still hands over 321 x 241 frames; a codec of the alignment
// table gets them cut to its multiples, any other keeps them whole.
TEST(WriteAvi, AlignmentTableCutsFramesForItsCodecsOnly) {
  TempDir dir;
  struct Case {
    uint32_t fourcc;
    int width, height;
  };
  // Lowercase and uppercase DIVX both cut 321 × 241 to 320 × 240, so the table lookup ignores
  // case. FFV1 is not in the table and keeps the odd size.
  for (const Case& c :
       {Case{orvo_fourcc('d', 'i', 'v', 'x'), 320, 240}, Case{orvo_fourcc('D', 'I', 'V', 'X'), 320, 240},
        Case{orvo_fourcc('F', 'F', 'V', '1'), 321, 241}}) {
    const std::string path = dir.path("odd.avi");
    WriteVideo(path, c.fourcc, 321, 241, 3);
    const auto probe = Probe(path);
    EXPECT_EQ(probe.at("width"), std::to_string(c.width));
    EXPECT_EQ(probe.at("height"), std::to_string(c.height));

    TAVIFile file;
    file.Open(path, AVModeRead, AVStreamVideo, true);
    ASSERT_EQ(file.GetVideoFormat().width, c.width);
    ASSERT_EQ(file.GetVideoFormat().height, c.height);
    std::vector<uint8_t> frame(static_cast<size_t>(c.width) * c.height * 4);
    file.SetVideoPosition(2);
    file.ReadFrame(frame.data());
    // Each row is the caller's row without what the cut dropped.
    const std::vector<uint8_t> written = MakeFrame(321, 241, 2);
    std::vector<uint8_t> expected;
    // The expected frame is the first c.width pixels of each of the first c.height rows of the
    // 321-wide frame. The cut drops the right column and the bottom row.
    for (int y = 0; y < c.height; ++y) {
      expected.insert(expected.end(), written.begin() + y * 321 * 4,
                      written.begin() + (y * 321 + c.width) * 4);
    }
    const double difference = MeanDifference(frame.data(), expected.data(), frame.size() / 4);
    // An uncut FFV1 frame must be nearly exact. Lossy cut frames may differ by up to 4.
    EXPECT_LT(difference, c.width == 321 ? 0.001 : 4.0);
  }
  EXPECT_EQ(orvo_codec_alignment(orvo_fourcc('M', 'p', '4', '3')).width_multiple, 4);
  EXPECT_EQ(orvo_codec_alignment(orvo_fourcc('M', 'J', 'P', 'G')).height_multiple, 1);
}

// Each offered encoder must write two 321 × 241 frames without throwing, and ffprobe must decode
// both.
TEST(WriteAvi, EveryOfferedEncoderTakesOddSizesOrIsInTheAlignmentTable) {
  TempDir dir;
  for (const orvoAviEncoder& e : orvo_avi_encoders()) {
    const std::string path = dir.path("odd.avi");
    EXPECT_NO_THROW(WriteVideo(path, e.fourcc, 321, 241, 2)) << e.name;
    EXPECT_EQ(Probe(path).at("nb_read_frames"), "2") << e.name;
  }
}

TEST(WriteAvi, KeyFrameIntervalOfTheChoiceIsKept) {
  TempDir dir;
  const std::string path = dir.path("keys.avi");
  // The last argument asks for a key frame every 10 frames, so 25 frames give key frames at
  // packets 0, 10 and 20.
  WriteVideo(path, orvo_fourcc('D', 'I', 'V', 'X'), 320, 240, 25, 10);
  const std::string flags = RunCommand(
      "ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 '" + path + "'");
  std::string keys;  // one character a packet: K for a key frame
  // start moves to the character after each newline. On the last line find gives npos, and npos +
  // 1 wraps to 0, so the break below is what ends the loop there.
  for (size_t start = 0; start < flags.size(); start = flags.find('\n', start) + 1) {
    keys += flags[start] == 'K' ? 'K' : '.';
    if (flags.find('\n', start) == std::string::npos) break;
  }
  EXPECT_EQ(keys, "K.........K.........K....");
}

TEST(WriteAvi, CancellingTheChooserOpensNoVideoAndLeavesNoFile) {
  TempDir dir;
  const std::string path = dir.path("cancelled.avi");
  TAVIFile file;
  // No chooser: as if the dialog was cancelled.
  try {
    // With raise true and no chooser, write Open throws the invalid-mode error and creates no
    // file.
    file.Open(path, AVModeWrite, AVStreamVideo, true);
    FAIL() << "no exception";
  } catch (const TAVFile::AVFileErrorOpenInvalidMode& e) {
    EXPECT_STREQ(e.what(), "Invalid open mode!");
  }
  EXPECT_EQ(file.GetMode(), 0);
  EXPECT_FALSE(std::filesystem::exists(path));

  orvoAviFixedChooser unknown(orvo_fourcc('N', 'O', 'N', 'E'));
  file.SetCompressionChooser(&unknown);
  // An unknown tag with raise false does not throw. It opens no video, and Close on the unopened
  // object leaves no file behind.
  file.Open(path, AVModeWrite, AVStreamVideo, false);
  EXPECT_EQ(file.GetStreams() & AVStreamVideo, 0u);
  EXPECT_EQ(file.GetMode(), 0);
  file.Close();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WriteAvi, AFileWithoutFramesIsAValidEmptyVideo) {
  TempDir dir;
  const std::string path = dir.path("empty.avi");
  // Zero frames still produce a file that ffprobe recognises as MJPG and that TAVIFile opens with
  // length 0.
  WriteVideo(path, orvo_fourcc('M', 'J', 'P', 'G'), 320, 240, 0);
  EXPECT_EQ(Probe(path).at("codec_name"), "mjpeg");
  TAVIFile file;
  file.Open(path, AVModeRead, AVStreamVideo, true);
  EXPECT_EQ(file.GetVideoLength(), 0);
  Image image(NewImageRGB(320, 240));
  EXPECT_THROW(file.ReadFrameImage(image.get()), TAVFile::AVFileErrorGetVideo);
}

TEST(WriteAvi, LengthWhileWritingCountsTheFramesPut) {
  TempDir dir;
  orvoAviFixedChooser chooser(orvo_fourcc('M', 'J', 'P', 'G'));
  TAVIFile file;
  file.SetCompressionChooser(&chooser);
  file.Open(dir.path("growing.avi"), AVModeWrite, AVStreamVideo, true);
  // Length while writing counts the frames put so far, starting from 0.
  EXPECT_EQ(file.GetVideoLength(), 0);
  const std::vector<uint8_t> frame = MakeFrame(320, 240, 0);
  file.PutFrame(frame.data());
  file.PutFrame(frame.data());
  EXPECT_EQ(file.GetVideoLength(), 2);
  EXPECT_EQ(file.GetVideoPosition(), 2);
  // Frames go into the file in order: one put back at an earlier place fails
  // and leaves the position.
  file.SetVideoPosition(1);
  // Putting at position 1 after two frames must throw. Frames can only be appended, and the failed
  // put leaves the position at 1.
  try {
    file.PutFrame(frame.data());
    ADD_FAILURE() << "no exception";
  } catch (const TAVFile::AVFileErrorPutVideo& e) {
    EXPECT_STREQ(e.what(), "Could not put frame!");
  }
  EXPECT_EQ(file.GetVideoPosition(), 1);
  // Back at the end, the put succeeds, so the file holds three frames.
  file.SetVideoPosition(2);
  file.PutFrame(frame.data());
  file.Close();
  EXPECT_EQ(Probe(dir.path("growing.avi")).at("nb_read_frames"), "3");
}

TEST(WriteAvi, PutFrameImageWritesGreyAndFloatImages) {
  TempDir dir;
  const std::string path = dir.path("grey.avi");
  orvoAviFixedChooser chooser(orvo_fourcc('F', 'F', 'V', '1'));
  {
    TAVIFile file;
    file.SetCompressionChooser(&chooser);
    file.SetVideoFormat(8, 4, 25, 1);
    file.Open(path, AVModeWrite, AVStreamVideo, true);
    Image grey(NewImage8(8, 4));
    ImageFill(grey.get(), 200);
    file.PutFrameImage(grey.get());
    Image level(NewImageFloat(8, 4));
    // Float images map through (v + 1) × 127.5, so 0 becomes 127.
    ImageFill(level.get(), 0);  // (0 + 1) x 127.5 = 127
    file.PutFrameImage(level.get());
  }
  TAVIFile file;
  file.Open(path, AVModeRead, AVStreamVideo, true);
  ASSERT_EQ(file.GetVideoLength(), 2);
  const uint8_t* frame = file.GetFrameData();
  EXPECT_EQ(frame[0], 200);
  // Pixel 31 is the last of the 8 × 4 image. Byte 2 of it is also 200, so the whole grey frame
  // carries the value.
  EXPECT_EQ(frame[4 * 31 + 2], 200);
  frame = file.GetFrameData();
  // The second frame's first pixel carries the float image's level.
  EXPECT_EQ(frame[1], 127);
}

}  // namespace
