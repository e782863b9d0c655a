// Audio read by TAVIFile from files the ffmpeg tool made: PCM of the stream's
// channels and rate, as ffmpeg's own decoder gives it; the audio position
// after Seek, with and without video; the failures of the audio side.
#include <signal.h>

#include <filesystem>

#include <sys/resource.h>

#include "video/audio_support.h"

using namespace audio_test;
using namespace video_test;

namespace {

// `audio` options of ffmpeg for a 3-second tone; with `video`, 25 frames per
// second of a test picture beside it.
std::string MakeFile(const TempDir& dir, const std::string& name, const std::string& audio, int rate,
                     bool video) {
  const std::string path = dir.path(name);
  const std::string command =
      "ffmpeg -nostdin -v error -y " +
      std::string(video ? "-f lavfi -i testsrc=size=160x120:rate=25:duration=3 " : "") +
      "-f lavfi -i sine=frequency=440:beep_factor=3:sample_rate=" + std::to_string(rate) + ":duration=3 " +
      (video ? "-c:v mjpeg " : "") + audio + " '" + path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return path;
}

struct ReadCase {
  const char* name;
  const char* options;
  int channels;
  int rate;
};

TEST(ReadAudio, CompressedStreamsComeAsPcmOfTheirChannelsAndRate) {
  const ReadCase cases[] = {
      {"mp3.avi", "-c:a libmp3lame -b:a 128k -ac 2", 2, 48000},
      {"ac3.avi", "-c:a ac3 -b:a 192k -ac 2", 2, 48000},
      {"ima.avi", "-c:a adpcm_ima_wav -ac 1", 1, 22050},
      {"ms.avi", "-c:a adpcm_ms -ac 2", 2, 44100},
      {"u8.avi", "-c:a pcm_u8 -ac 1", 1, 11025},
      {"mulaw.avi", "-c:a pcm_mulaw -ac 2", 2, 8000},
      {"s24.avi", "-c:a pcm_s24le -ac 2", 2, 32000},
      // Other containers, with codecs that have no tag an AVI would know.
      {"s24be.mov", "-c:a pcm_s24be -ac 2", 2, 44100},
      {"eac3.mkv", "-c:a eac3 -ac 2", 2, 48000},
  };
  TempDir dir;
  for (const ReadCase& c : cases) {
    const std::string path = MakeFile(dir, c.name, c.options, c.rate, false);
    const std::string theirs = FfmpegPcm(path);
    ASSERT_FALSE(theirs.empty()) << c.name;
    TAVIFile file;
    file.Open(path, AVModeRead, AVStreamAudio, true);
    EXPECT_EQ(file.GetStreams(), AVStreamAudio);
    const TAVAudioFormat format = file.GetAudioFormat();
    EXPECT_EQ(format.channels, c.channels) << c.name;
    EXPECT_EQ(format.samples_per_sec, c.rate) << c.name;
    // An AVI's length is in its own samples, as its header says.
    const bool avi = std::string(c.name).ends_with(".avi");
    if (avi) {
      EXPECT_EQ(std::to_string(file.GetAudioLength()), ProbeAudio(path).at("nb_frames")) << c.name;
    }
    int largest = 0;
    const std::vector<int16_t> ours = Samples(ReadAllAudio(file, &largest));
    EXPECT_GT(largest, 0) << c.name;
    EXPECT_LE(largest, 44100) << c.name;
    EXPECT_EQ(file.GetAudioPosition(), file.GetAudioLength()) << c.name;
    const std::vector<int16_t> reference = Samples(theirs);
    ASSERT_EQ(ours.size(), reference.size()) << c.name;
    int most = 0;
    for (size_t i = 0; i < ours.size(); ++i) most = std::max(most, std::abs(ours[i] - reference[i]));
    EXPECT_LE(most, 1) << c.name;
  }
}

// Seek(25) at 25 frames per second is one second: the sample at 1000 ms,
// counted in the stream's own samples (a block of PCM or ADPCM, a frame of
// MP3), and reading goes on from there.
TEST(ReadAudio, SeekMovesTheAudioToTheTimeOfTheFrame) {
  struct Case {
    const char* name;
    const char* options;
    int samples_per_frame;  // PCM frames in a sample of the stream; 0: check nothing read
    int at_one_second;
  };
  const Case cases[] = {
      {"pcm.avi", "-c:a pcm_s16le -ac 2", 1, 48000},
      {"ms.avi", "-c:a adpcm_ms -ac 2", 1012, 47},  // 1000 ms / (1012 / 48000 s)
      {"mp3.avi", "-c:a libmp3lame -ac 2", 0, 41},  // 1000 ms / (1152 / 48000 s)
  };
  TempDir dir;
  for (const Case& c : cases) {
    for (const bool video : {true, false}) {
      const std::string path =
          MakeFile(dir, std::string(video ? "v" : "a") + c.name, c.options, 48000, video);
      TAVIFile file;
      // Without video the file object's own frame rate gives the time.
      if (!video) file.SetVideoFormat(320, 240, 25, 1);
      file.Open(path, AVModeRead, (video ? AVStreamVideo : 0) | AVStreamAudio, true);
      const int length = file.GetAudioLength();
      file.Seek(25);
      EXPECT_EQ(file.GetAudioPosition(), c.at_one_second) << path;
      if (c.samples_per_frame > 0) {
        // What follows is what ffmpeg decodes from that sample on.
        const std::string all = FfmpegPcm(path);
        const std::vector<uint8_t> rest = ReadAllAudio(file);
        const size_t from = size_t(c.at_one_second) * c.samples_per_frame * 4;
        ASSERT_GT(all.size(), from);
        EXPECT_TRUE(std::string(rest.begin(), rest.end()) == all.substr(from)) << path;
      }
      file.Seek(0);
      EXPECT_EQ(file.GetAudioPosition(), 0) << path;
      file.Seek(-4);  // before the first frame: the start
      EXPECT_EQ(file.GetAudioPosition(), 0) << path;
      // Beyond the end: the time of the video's end, else the audio's end.
      file.Seek(100000);
      const int end = file.GetAudioPosition();
      if (video) {
        file.Seek(file.GetVideoLength());
        EXPECT_EQ(file.GetAudioPosition(), end) << path;
      } else {
        EXPECT_EQ(end, length) << path;
        int size = -1;
        file.GetAudio(&size);
        EXPECT_EQ(size, 0) << path;
      }
    }
  }
}

// Without video the time is frame x 1000 x scale / rate milliseconds, to the
// nearest millisecond, halves away from zero.
TEST(ReadAudio, SeekWithoutVideoRoundsTheTimeToMilliseconds) {
  TempDir dir;
  const std::string path = MakeFile(dir, "pcm.avi", "-c:a pcm_s16le -ac 1", 48000, false);
  struct Case {
    unsigned rate;
    unsigned scale;
    int frame;
    int expected;  // 48 samples a millisecond
  };
  const Case cases[] = {
      {1000, 1, 1000, 48000},  // the file object's own rate: a frame a millisecond
      {2000, 1, 1, 48},        // 0.5 ms: 1 ms
      {2000, 1, 3, 96},        // 1.5 ms: 2 ms
      {3, 1, 1, 333 * 48},     // 333.33 ms: 333 ms
      {3, 2, 1, 667 * 48},     // 666.67 ms: 667 ms
      {30000, 1001, 30, 1001 * 48},
  };
  for (const Case& c : cases) {
    TAVIFile file;
    file.SetVideoFormat(320, 240, c.rate, c.scale);
    file.Open(path, AVModeRead, AVStreamAudio, true);
    file.Seek(c.frame);
    EXPECT_EQ(file.GetAudioPosition(), c.expected) << c.rate << "/" << c.scale << " frame " << c.frame;
  }
}

// A file object that can spoil its own conversion header, to reach the
// failures of a conversion.
class SpoiltFile : public TAVIFile {
 public:
  void SpoilConversion() { acm_header.status = 0; }
};

// Fails the writes of this process beyond `bytes` bytes a file, as a full
// disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, SIG_DFL);
  }

 private:
  rlimit old_;
};

TEST(AudioChecks, EachFailureGivesItsText) {
  TempDir dir;
  const std::string audio = MakeFile(dir, "audio.avi", "-c:a pcm_s16le -ac 2", 48000, false);
  const std::string video_only = dir.path("video.avi");
  WriteVideo(video_only, orvo_fourcc('M', 'J', 'P', 'G'), 320, 240, 3);
  const std::vector<uint8_t> pcm = Sweep(2, 48000, 30000);
  const auto bytes = static_cast<unsigned>(pcm.size());
  int size = 0;
  orvoAviFixedChooser video_chooser(orvo_fourcc('M', 'J', 'P', 'G'));
  orvoAudioFixedChooser audio_chooser(orvoWavePcm);

  TAVIFile closed;
  TAVIFile reading_video;
  reading_video.Open(video_only, AVModeRead, AVStreamVideo, true);
  TAVIFile writing_video;
  writing_video.SetCompressionChooser(&video_chooser);
  writing_video.Open(dir.path("w1.avi"), AVModeWrite, AVStreamVideo, true);
  TAVIFile reading_audio;
  reading_audio.Open(audio, AVModeRead, AVStreamAudio, true);
  SpoiltFile spoilt_reading;
  spoilt_reading.Open(audio, AVModeRead, AVStreamAudio, true);
  spoilt_reading.SpoilConversion();
  SpoiltFile spoilt_writing;
  spoilt_writing.SetAudioFormatChooser(&audio_chooser);
  spoilt_writing.Open(dir.path("w2.avi"), AVModeWrite, AVStreamAudio, true);
  spoilt_writing.SpoilConversion();
  // The audio's own reader opens the file when it first reads.
  const std::string doomed = dir.path("doomed.avi");
  std::filesystem::copy_file(audio, doomed);
  TAVIFile gone;
  gone.Open(doomed, AVModeRead, AVStreamAudio, true);
  std::filesystem::remove(doomed);
  TAVIFile full_disk;
  full_disk.SetAudioFormatChooser(&audio_chooser);
  full_disk.Open(dir.path("full.avi"), AVModeWrite, AVStreamAudio, true);
  std::string full_disk_text;
  {
    // Writes are buffered: the failure shows once a buffer goes to the disk.
    FileSizeLimit limit(20000);
    full_disk_text = Failure<TAVFile::AVFileErrorPutVideo>([&] {
      for (int i = 0; i < 20; ++i) full_disk.PutAudio(pcm.data(), bytes);
    });
  }

  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  };
  using T = TAVFile;
  const Case cases[] = {
      {"closed GetAudio", Failure<T::AVFileErrorOpenInvalidMode>([&] { closed.GetAudio(&size); }),
       "File is not opened for reading!"},
      {"closed PutAudio", Failure<T::AVFileErrorOpenInvalidMode>([&] { closed.PutAudio(pcm.data(), 4); }),
       "File is not opened for writing!"},
      {"closed GetAudioPosition", Failure<T::AVFileErrorNotOpened>([&] { closed.GetAudioPosition(); }),
       "File is not opened!"},
      {"closed GetAudioLength", Failure<T::AVFileErrorAudioNotOpened>([&] { closed.GetAudioLength(); }),
       "Audio stream is not opened!"},
      {"reading video GetAudio",
       Failure<T::AVFileErrorAudioNotOpened>([&] { reading_video.GetAudio(&size); }),
       "Audio stream is not opened!"},
      {"reading video GetAudioLength",
       Failure<T::AVFileErrorAudioNotOpened>([&] { reading_video.GetAudioLength(); }),
       "Audio stream is not opened!"},
      {"writing video GetAudio",
       Failure<T::AVFileErrorOpenInvalidMode>([&] { writing_video.GetAudio(&size); }),
       "File is not opened for reading!"},
      {"writing video PutAudio",
       Failure<T::AVFileErrorAudioNotOpened>([&] { writing_video.PutAudio(pcm.data(), bytes); }),
       "Audio stream is not opened!"},
      {"reading audio PutAudio",
       Failure<T::AVFileErrorOpenInvalidMode>([&] { reading_audio.PutAudio(pcm.data(), bytes); }),
       "File is not opened for writing!"},
      {"reading audio SetAudioFormat",
       Failure<T::AVFileErrorOpenInvalidMode>([&] { reading_audio.SetAudioFormat(1, 8000); }),
       "File is already opened!"},
      {"reading audio GetVideoLength",
       Failure<T::AVFileErrorVideoNotOpened>([&] { reading_audio.GetVideoLength(); }),
       "Video stream is not opened!"},
      {"reading a deleted file", Failure<T::AVFileErrorGetAudio>([&] { gone.GetAudio(&size); }),
       "Could not get audio!"},
      {"decoding fails", Failure<T::AVFileErrorGetAudio>([&] { spoilt_reading.GetAudio(&size); }),
       "Could not decompress audio!"},
      {"encoding fails", Failure<T::AVFileErrorPutAudio>([&] { spoilt_writing.PutAudio(pcm.data(), bytes); }),
       "Could not compress audio!"},
      {"writing to a full disk", full_disk_text, "Could not put frame!"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
  // Failures leave the position where it was.
  EXPECT_EQ(gone.GetAudioPosition(), 0);
  EXPECT_EQ(spoilt_reading.GetAudioPosition(), 0);
  EXPECT_EQ(spoilt_writing.GetAudioPosition(), 0);
}

TEST(AudioChecks, CancellingTheFormatChooserLeavesTheAudioClosed) {
  TempDir dir;
  orvoAviFixedChooser video_chooser(orvo_fourcc('M', 'J', 'P', 'G'));
  // A chooser that offers nothing it can answer with, and no chooser at all.
  orvoAudioFixedChooser cancelling(0x7777);
  for (orvoAudioFormatChooser* chooser :
       {static_cast<orvoAudioFormatChooser*>(&cancelling), static_cast<orvoAudioFormatChooser*>(nullptr)}) {
    const std::string path = dir.path("out.avi");
    TAVIFile file;
    file.SetCompressionChooser(&video_chooser);
    file.SetAudioFormatChooser(chooser);
    EXPECT_EQ(Failure<TAVFile::AVFileErrorOpenAudio>(
                  [&] { file.Open(path, AVModeWrite, AVStreamVideo | AVStreamAudio, true); }),
              "Could not open audio stream!");
    EXPECT_EQ(file.GetMode(), 0);
    EXPECT_EQ(Failure<TAVFile::AVFileErrorOpenInvalidMode>(
                  [&] { file.Open(path, AVModeWrite, AVStreamAudio, true); }),
              "Invalid open mode!");
    // Without raise the video goes on alone.
    file.Open(path, AVModeWrite, AVStreamVideo | AVStreamAudio, false);
    EXPECT_EQ(file.GetStreams(), AVStreamVideo);
    file.PutFrame(MakeFrame(320, 240, 0).data());
    const std::vector<uint8_t> pcm(400);
    EXPECT_EQ(Failure<TAVFile::AVFileErrorAudioNotOpened>([&] { file.PutAudio(pcm.data(), 400); }),
              "Audio stream is not opened!");
    file.Close();
    EXPECT_EQ(Probe(path).at("nb_read_frames"), "1");
    EXPECT_TRUE(ProbeAudio(path).empty());
  }
}

}  // namespace
