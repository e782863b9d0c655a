// The checks and failures of TAVIFile: each operation in each state gives the
// exception of its table with the table's text; bad files give an AVFileError
// (or a length of 0), never a crash.
#include <filesystem>

#include "support/temp_dir.h"
#include "video/video_support.h"

using namespace video_test;

namespace {

using Error = TAVFile::AVFileError;

// dir is declared before video, so it already exists when video's initialiser calls dir.path. The
// constructor then writes a five-frame 320 × 240 MJPG video there.
struct Fixture {
  TempDir dir;
  std::string video = dir.path("video.avi");
  Fixture() { WriteVideo(video, orvo_fourcc('M', 'J', 'P', 'G'), 320, 240, 5); }
};

TEST(AviChecks, EachStateGivesItsTableText) {
  Fixture f;
  // There are three objects in three states: never opened, reading a video-only file, and writing
  // with FFV1.
  TAVIFile closed;
  TAVIFile reading;
  reading.Open(f.video, AVModeRead, AVStreamVideo, true);
  orvoAviFixedChooser chooser(orvo_fourcc('F', 'F', 'V', '1'));
  TAVIFile writing;
  writing.SetCompressionChooser(&chooser);
  writing.Open(f.dir.path("written.avi"), AVModeWrite, AVStreamVideo, true);
  Image rgb(NewImageRGB(320, 240));
  Image grey16(NewImage16(320, 240));
  // A zeroed buffer big enough for one 320 × 240 frame of 4 bytes per pixel.
  uint8_t frame[320 * 240 * 4] = {};
  int size = 0;

  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  };
  // Each Failure call runs as the array is built, in the order listed, on the same three objects.
  // That order must stay valid if cases are added. GetAudio and SetAudioPosition on the reader
  // fail as "not opened" because only AVStreamVideo was requested. PutAudio on the writer fails
  // the same way.
  const Case cases[] = {
      {"closed GetVideoLength", Failure<TAVFile::AVFileErrorVideoNotOpened>([&] { closed.GetVideoLength(); }),
       "Video stream is not opened!"},
      {"closed Seek", Failure<TAVFile::AVFileErrorOpenInvalidMode>([&] { closed.Seek(3); }),
       "File is not opened for reading!"},
      {"closed ReadFrameImage", Failure<TAVFile::AVFileErrorOpen>([&] { closed.ReadFrameImage(rgb.get()); }),
       "File is not opened for reading!"},
      {"closed PutFrame", Failure<TAVFile::AVFileErrorOpenInvalidMode>([&] { closed.PutFrame(frame); }),
       "File is not opened for writing!"},
      {"closed GetVideoPosition", Failure<TAVFile::AVFileErrorNotOpened>([&] { closed.GetVideoPosition(); }),
       "File is not opened!"},
      {"closed Skip", Failure<TAVFile::AVFileErrorNotOpened>([&] { closed.Skip(2); }), "File is not opened!"},
      {"closed GetAudioLength", Failure<TAVFile::AVFileErrorAudioNotOpened>([&] { closed.GetAudioLength(); }),
       "Audio stream is not opened!"},
      {"reading PutFrame", Failure<TAVFile::AVFileErrorOpenInvalidMode>([&] { reading.PutFrame(frame); }),
       "File is not opened for writing!"},
      {"reading SetVideoFormat",
       Failure<TAVFile::AVFileErrorOpenInvalidMode>([&] { reading.SetVideoFormat(1, 1, 1, 1); }),
       "File is already opened!"},
      {"reading SetAudioFormat",
       Failure<TAVFile::AVFileErrorOpenInvalidMode>([&] { reading.SetAudioFormat(1, 8000); }),
       "File is already opened!"},
      {"reading GetAudio", Failure<TAVFile::AVFileErrorAudioNotOpened>([&] { reading.GetAudio(&size); }),
       "Audio stream is not opened!"},
      {"reading SetAudioPosition",
       Failure<TAVFile::AVFileErrorAudioNotOpened>([&] { reading.SetAudioPosition(0); }),
       "Audio stream is not opened!"},
      {"reading into a 16-bit image",
       Failure<TAVFile::AVFileErrorGetVideo>([&] { reading.ReadFrameImage(grey16.get()); }),
       "Unsuported PixelType!"},
      {"reading a null image", Failure<TAVFile::AVFileErrorRead>([&] { reading.ReadFrameImage(nullptr); }),
       "Unsuported PixelType!"},
      {"reading PutFrameImage of a 16-bit image",
       Failure<TAVFile::AVFileErrorGetVideo>([&] { reading.PutFrameImage(grey16.get()); }),
       "Unsuported PixelType!"},
      {"writing GetFrameData", Failure<TAVFile::AVFileErrorOpenInvalidMode>([&] { writing.GetFrameData(); }),
       "File is not opened for reading!"},
      {"writing Seek", Failure<TAVFile::AVFileErrorOpenInvalidMode>([&] { writing.Seek(0); }),
       "File is not opened for reading!"},
      {"writing GetAudio", Failure<TAVFile::AVFileErrorOpenInvalidMode>([&] { writing.GetAudio(&size); }),
       "File is not opened for reading!"},
      {"writing PutAudio", Failure<TAVFile::AVFileErrorAudioNotOpened>([&] { writing.PutAudio(frame, 4); }),
       "Audio stream is not opened!"},
      {"writing SetVideoFormat",
       Failure<TAVFile::AVFileErrorOpenInvalidMode>([&] { writing.SetVideoFormat(1, 1, 1, 1); }),
       "File is already opened!"},
  };
  // Texts are compared only after every call above has run, and each case's label names the
  // failing one.
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
  // Skip(0) checks nothing.
  EXPECT_NO_THROW(closed.Skip(0));
}

TEST(AviChecks, FailedOpensLeaveTheObjectClosed) {
  Fixture f;
  const std::string audio_only = f.dir.path("audio.avi");
  // ffmpeg creates a half-second sine as PCM, giving a file with audio and no video. The command
  // must exit with 0.
  ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i sine=duration=0.5 -c:a pcm_s16le '" +
                         audio_only + "'")
                            .c_str()),
            0);
  // 5000 copies of a single byte, which cannot be parsed as a video file.
  const std::string garbage = f.dir.write("garbage.avi", std::string(5000, '\x5a'));
  const std::string missing = f.dir.path("missing.avi");
  struct Case {
    std::string file;
    unsigned streams;
    std::string expected;
  };
  // The audio-only file asked for video fails with the mode text, not the open text. The MJPG
  // fixture asked for audio as well fails on its missing audio stream.
  const Case cases[] = {
      {missing, AVStreamVideo, "Could not open file!"},
      {garbage, AVStreamVideo, "Could not open file!"},
      {audio_only, AVStreamVideo, "Invalid open mode!"},
      {f.video, AVStreamVideo | AVStreamAudio, "Could not open audio stream!"},
      {f.dir.path(""), AVStreamVideo, "Could not open file!"},  // a folder without images
  };
  for (const Case& c : cases) {
    TAVIFile file;
    // A valid file is opened first, so each case also checks that a failed Open discards what was
    // open before.
    file.Open(f.video, AVModeRead, AVStreamVideo, true);  // what was open goes
    EXPECT_EQ(Failure<TAVFile::AVFileErrorOpen>([&] { file.Open(c.file, AVModeRead, c.streams, true); }),
              c.expected)
        << c.file;
    // After the failure the object behaves like one never opened: mode 0, no streams, and the same
    // texts as a closed object.
    EXPECT_EQ(file.GetMode(), 0);
    EXPECT_EQ(file.GetStreams(), 0u);
    EXPECT_EQ(Failure<Error>([&] { file.GetVideoLength(); }), "Video stream is not opened!");
    EXPECT_EQ(Failure<Error>([&] { file.Seek(0); }), "File is not opened for reading!");
    // Without raise the outcome is only in the mode and streams.
    EXPECT_NO_THROW(file.Open(c.file, AVModeRead, c.streams, false));
    // Whether or not the quiet Open succeeds, it never reports an audio stream these files lack.
    EXPECT_EQ(file.GetStreams() & AVStreamAudio, 0u);
  }
  TAVIFile file;
  // With raise false a failed read Open stays silent, as the loop above checks. A write Open into
  // a folder that does not exist still throws.
  EXPECT_EQ(Failure<TAVFile::AVFileErrorOpen>(
                [&] { file.Open(f.dir.path("no/such/folder/x.avi"), AVModeWrite, AVStreamVideo, false); }),
            "Could not open file!");
  // What stands where a file could not be created is left as it was.
  const std::string folder = f.dir.path("a-folder.avi");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  EXPECT_EQ(Failure<TAVFile::AVFileErrorOpen>([&] { file.Open(folder, AVModeWrite, AVStreamVideo, false); }),
            "Could not open file!");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // A mode value that Open does not accept is reported with the invalid-mode text.
  EXPECT_EQ(Failure<TAVFile::AVFileErrorOpen>([&] { file.Open(f.video, 7, AVStreamVideo, true); }),
            "Invalid open mode!");
}

// Cut files keep the frames they still hold; what is gone cannot be had.
TEST(AviChecks, TruncatedFilesGiveWhatTheyHold) {
  Fixture f;
  const std::string whole = TempDir::read(f.video);
  // The video is kept at three quarters, at half, at 300 bytes, and at only 12 bytes.
  for (size_t keep : {whole.size() * 3 / 4, whole.size() / 2, size_t(300), size_t(12)}) {
    const std::string path = f.dir.write("cut.avi", whole.substr(0, keep));
    TAVIFile file;
    try {
      file.Open(path, AVModeRead, AVStreamVideo, true);
    } catch (const Error&) {
      // When Open throws, there is nothing more to check for that cut.
      continue;  // too little left to be a video
    }
    const int length = file.GetVideoLength();
    // A cut file can never report more than the five frames written.
    EXPECT_LE(length, 5);
    Image image(NewImageRGB(320, 240));
    // The loop runs to n == length, one past the last frame. Each frame must either show its own
    // number or fail with the get-frame text, never show a wrong picture.
    for (int n = 0; n <= length; ++n) {
      file.Seek(n);
      try {
        file.ReadFrameImage(image.get());
        EXPECT_EQ(ImageFrameNumber(image.get()), n);
      } catch (const TAVFile::AVFileErrorGetVideo& e) {
        EXPECT_STREQ(e.what(), "Could not get frame!");
      }
    }
  }
}

TEST(AviChecks, ExceptionFamilyCatchesByBranch) {
  // The catch clauses are tried top to bottom, so the first base class that matches names the
  // branch. This maps each exception type to the family the test expects.
  const auto branch = [](const std::function<void()>& thrower) {
    try {
      thrower();
    } catch (const TAVFile::AVFileErrorOpen&) {
      return std::string("open");
    } catch (const TAVFile::AVFileErrorNotOpened&) {
      return std::string("not opened");
    } catch (const TAVFile::AVFileErrorRead&) {
      return std::string("read");
    } catch (const TAVFile::AVFileErrorWrite&) {
      return std::string("write");
    } catch (const std::exception& e) {
      return std::string("other: ") + e.what();
    }
    return std::string("none");
  };
  EXPECT_EQ(branch([] { throw TAVFile::AVFileErrorOpenVideo(); }), "open");
  EXPECT_EQ(branch([] { throw TAVFile::AVFileErrorOpenAudio(); }), "open");
  EXPECT_EQ(branch([] { throw TAVFile::AVFileErrorOpenInvalidMode(); }), "open");
  EXPECT_EQ(branch([] { throw TAVFile::AVFileErrorVideoNotOpened(); }), "not opened");
  EXPECT_EQ(branch([] { throw TAVFile::AVFileErrorAudioNotOpened(); }), "not opened");
  EXPECT_EQ(branch([] { throw TAVFile::AVFileErrorGetVideo(); }), "read");
  EXPECT_EQ(branch([] { throw TAVFile::AVFileErrorGetAudio(); }), "read");
  EXPECT_EQ(branch([] { throw TAVFile::AVFileErrorPutVideo(); }), "write");
  EXPECT_EQ(branch([] { throw TAVFile::AVFileErrorPutAudio("Could not compress audio!"); }), "write");
  // The window's handler shows what() of any std::exception.
  EXPECT_EQ(branch([] { throw TAVFile::AVFileErrorMemory(); }), "other: Could not allocate memory!");
  EXPECT_EQ(branch([] { throw TAVFile::AVFileErrorNotImplemented(); }),
            "other: Function is not implemented!");
  // Each what() text must match the window's messages exactly.
  EXPECT_STREQ(TAVFile::AVFileErrorOpen().what(), "Could not open file!");
  EXPECT_STREQ(TAVFile::AVFileErrorOpenVideo().what(), "Could not open video stream!");
  EXPECT_STREQ(TAVFile::AVFileErrorOpenAudio().what(), "Could not open audio stream!");
  EXPECT_STREQ(TAVFile::AVFileErrorGetAudio().what(), "Could not get audio!");
  EXPECT_STREQ(TAVFile::AVFileErrorPutVideo().what(), "Could not put frame!");
}

}  // namespace
