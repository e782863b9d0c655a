// Audio written by TAVIFile in each stored format: its chunks, what ffprobe
// and ffmpeg's own decoder make of it, and what TAVIFile reads back.
#include "video/audio_support.h"

using namespace audio_test;
using namespace video_test;

namespace {

constexpr int kRate = 48000;

// Twice 44100 bytes and 1800: three chunks of PCM as handed over.
TEST(WriteAudio, PutAudioConvertsAndWritesEachChunkOnItsOwn) {
  TempDir dir;
  // With two 16-bit channels a sample frame is 4 bytes, so (2 × 44100 + 1800) / 4 = 22500 frames
  // makes a buffer of exactly 90000 bytes. That is 44100 + 44100 + 1800, and 22500 is the position
  // and length checked below.
  const std::vector<uint8_t> pcm = Sweep(2, kRate, (2 * 44100 + 1800) / 4);
  struct Case {
    uint16_t tag;
    const char* codec;
    std::vector<uint32_t> chunks;
  };
  // PCM chunks keep the byte counts handed over. A-law and mu-law store one byte per 16-bit
  // sample, so each chunk is half as long: 44100 becomes 22050 and 1800 becomes 900.
  const Case cases[] = {
      {orvoWavePcm, "pcm_s16le", {44100, 44100, 1800}},
      {orvoWaveALaw, "pcm_alaw", {22050, 22050, 900}},
      {orvoWaveMuLaw, "pcm_mulaw", {22050, 22050, 900}},
  };
  for (const Case& c : cases) {
    const std::string path = dir.path(std::string(c.codec) + ".avi");
    // The chooser must be set before Open in write mode, because Open asks it for the stored
    // format.
    orvoAudioFixedChooser chooser(c.tag);
    TAVIFile file;
    file.SetAudioFormatChooser(&chooser);
    file.SetAudioFormat(2, kRate);
    file.Open(path, AVModeWrite, AVStreamAudio, true);
    // All 90000 bytes go in one call. The expected chunk list shows the writer splits them into
    // pieces of at most 44100 input bytes before converting each one.
    file.PutAudio(pcm.data(), static_cast<unsigned>(pcm.size()));
    EXPECT_EQ(file.GetAudioPosition(), 22500) << c.codec;  // a sample is a block of both channels
    // Length while writing counts sample frames, as the position does, not bytes.
    EXPECT_EQ(file.GetAudioLength(), 22500) << c.codec;
    file.Close();

    // The sizes of the file's 00wb chunks, in file order, must equal the case's list exactly, with
    // no merged or padded chunk.
    EXPECT_EQ(IndexedChunks(path, "00wb"), c.chunks) << c.codec;
    const auto probe = ProbeAudio(path);
    EXPECT_EQ(probe.at("codec_name"), c.codec);
    EXPECT_EQ(probe.at("channels"), "2");
    EXPECT_EQ(probe.at("sample_rate"), "48000");
    // The output of ffmpeg's own decoder is compared byte for byte, as a string, with what
    // TAVIFile reads back.
    const std::string theirs = FfmpegPcm(path);
    TAVIFile reading;
    reading.Open(path, AVModeRead, AVStreamAudio, true);
    // After reopening, the length comes from the written file rather than from the writer's
    // counter.
    EXPECT_EQ(reading.GetAudioLength(), 22500) << c.codec;
    const std::vector<uint8_t> ours = ReadAllAudio(reading);
    EXPECT_EQ(std::string(ours.begin(), ours.end()), theirs) << c.codec;
    if (c.tag == orvoWavePcm) {
      EXPECT_EQ(ours, pcm);  // lossless
    } else {
      // Companding loses precision, so these formats need only stay under 3% relative error,
      // compared at lag 0 with no shift.
      EXPECT_LT(RelativeError(Samples(pcm), Samples(ours), 2, 0), 0.03) << c.codec;
    }
  }
}

struct FormatCase {
  uint16_t tag;
  // This is the bit rate handed to the chooser, and 0 for formats that take none.
  int kilobits;
  const char* codec;  // ffprobe's name
  int channels;
  int rate;
  // A tolerance of 0 selects exact comparison and skips the lag search.
  double tolerance;  // relative error of the sound allowed
};

class WriteAudioFormat : public ::testing::TestWithParam<FormatCase> {};

// Encoders of whole frames get whole frames: PCM handed over in awkward
// pieces comes back as one sound, shifted only by the codec's delay, with no
// gap or padding where the pieces met and nothing lost at the end.
TEST_P(WriteAudioFormat, SoundComesBackWholeAndAsFfmpegDecodesIt) {
  const FormatCase& c = GetParam();
  const orvoWaveFormat pcm_format = orvo_wave_pcm16(c.channels, c.rate);
  orvoWaveFormat chosen;
  // ChooseFormat returns false when no offered format matches the tag and bit rate, which here
  // means the FFmpeg build lacks that encoder.
  if (!orvoAudioFixedChooser(c.tag, c.kilobits).ChooseFormat(orvo_audio_formats(pcm_format), &chosen)) {
    GTEST_SKIP() << "this FFmpeg has no " << c.codec << " encoder";
  }
  TempDir dir;
  const std::string path = dir.path("out.avi");
  // The clip is one and a half seconds long, for example 48000 × 3 / 2 = 72000 frames.
  const int frames = c.rate * 3 / 2;
  const std::vector<uint8_t> pcm = Sweep(c.channels, c.rate, frames);
  // The piece sizes are awkward on purpose. 7 bytes cannot hold whole 16-bit samples, and 10002
  // splits a stereo frame.
  WriteAudio(path, c.tag, c.kilobits, c.channels, c.rate, pcm, {10002, 44100 * 2 + 1800, 7, 30000});

  const auto probe = ProbeAudio(path);
  EXPECT_EQ(probe.at("codec_name"), c.codec);
  EXPECT_EQ(probe.at("channels"), std::to_string(c.channels));
  EXPECT_EQ(probe.at("sample_rate"), std::to_string(c.rate));
  const std::vector<int16_t> theirs = Samples(FfmpegPcm(path));
  ASSERT_FALSE(theirs.empty());

  TAVIFile file;
  file.Open(path, AVModeRead, AVStreamAudio, true);
  const TAVAudioFormat format = file.GetAudioFormat();
  EXPECT_EQ(format.channels, c.channels);
  EXPECT_EQ(format.samples_per_sec, c.rate);
  // The length TAVIFile reports must equal ffprobe's frame count for the stream.
  EXPECT_EQ(std::to_string(file.GetAudioLength()), probe.at("nb_frames"));
  int largest = 0;
  const std::vector<int16_t> ours = Samples(ReadAllAudio(file, &largest));
  // No single read may return more than 44100 bytes.
  EXPECT_LE(largest, 44100);
  EXPECT_EQ(file.GetAudioPosition(), file.GetAudioLength());
  // FFmpeg's own decoder, sample for sample (float decoders may round apart by one).
  ASSERT_EQ(ours.size(), theirs.size());
  // This is the largest absolute difference between the two decodings. Float decoders may differ
  // by 1.
  int most = 0;
  for (size_t i = 0; i < ours.size(); ++i) most = std::max(most, std::abs(ours[i] - theirs[i]));
  EXPECT_LE(most, 1);

  const std::vector<int16_t> original = Samples(pcm);
  if (c.tolerance == 0) {
    EXPECT_EQ(ours, original);
    return;
  }
  // BestLag finds the codec's delay, searching up to 4096, so that the error is measured with the
  // sound aligned.
  const int lag = BestLag(original, ours, c.channels, 4096);
  // Nothing may be cut from the end. For example, a lag of 1000 on 2 channels requires 2000
  // samples beyond the original's count.
  EXPECT_GE(ours.size(), original.size() + static_cast<size_t>(lag) * c.channels) << "the end is lost";
  EXPECT_LT(RelativeError(original, ours, c.channels, lag), c.tolerance) << "lag " << lag;
}

// Codec names repeat across cases, so the name built below adds channels and rate to keep each
// case name unique.
INSTANTIATE_TEST_SUITE_P(AllFormats, WriteAudioFormat,
                         ::testing::Values(FormatCase{orvoWavePcm, 0, "pcm_s16le", 1, 22050, 0},
                                           FormatCase{orvoWaveImaAdpcm, 0, "adpcm_ima_wav", 2, 48000, 0.05},
                                           FormatCase{orvoWaveMsAdpcm, 0, "adpcm_ms", 1, 22050, 0.1},
                                           FormatCase{orvoWaveMp3, 128, "mp3", 2, 48000, 0.1},
                                           FormatCase{orvoWaveMp3, 64, "mp3", 1, 22050, 0.15},
                                           FormatCase{orvoWaveAc3, 192, "ac3", 2, 48000, 0.1},
                                           FormatCase{orvoWaveAc3, 96, "ac3", 1, 44100, 0.15}),
                         [](const ::testing::TestParamInfo<FormatCase>& param) {
                           return std::string(param.param.codec) + "_" +
                                  std::to_string(param.param.channels) + "ch_" +
                                  std::to_string(param.param.rate);
                         });

// Video and audio in one file, put in turns or one after the other: both
// streams come back whole.
TEST(WriteAudio, VideoAndAudioShareTheFile) {
  TempDir dir;
  constexpr int kFrames = 50;  // 2 s at 25 frames per second
  // The audio spans the video's two seconds: 50 × 48000 / 25 = 96000 sample frames.
  const std::vector<uint8_t> pcm = Sweep(2, kRate, kFrames * kRate / 25);
  // This gives 384000 bytes / 50 = 7680 bytes of audio per video frame.
  const size_t per_frame = pcm.size() / kFrames;
  for (const bool in_turns : {true, false}) {
    const std::string path = dir.path(in_turns ? "turns.avi" : "after.avi");
    orvoAviFixedChooser video_chooser(orvo_fourcc('M', 'J', 'P', 'G'));
    orvoAudioFixedChooser audio_chooser(orvoWaveMp3, 128);
    TAVIFile file;
    file.SetCompressionChooser(&video_chooser);
    file.SetAudioFormatChooser(&audio_chooser);
    file.SetVideoFormat(320, 240, 25, 1);
    file.SetAudioFormat(2, kRate);
    file.Open(path, AVModeWrite, AVStreamVideo | AVStreamAudio, true);
    for (int n = 0; n < kFrames; ++n) {
      file.PutFrame(video_test::MakeFrame(320, 240, n).data());
      // In turns, each video frame is followed by the audio of its own 1/25 s.
      if (in_turns) file.PutAudio(pcm.data() + n * per_frame, static_cast<unsigned>(per_frame));
    }
    // Otherwise all the audio is written in one call after the last frame.
    if (!in_turns) file.PutAudio(pcm.data(), static_cast<unsigned>(pcm.size()));
    file.Close();

    EXPECT_EQ(video_test::Probe(path).at("nb_read_frames"), std::to_string(kFrames));
    EXPECT_EQ(ProbeAudio(path).at("codec_name"), "mp3");
    TAVIFile reading;
    reading.Open(path, AVModeRead, AVStreamVideo | AVStreamAudio, true);
    EXPECT_EQ(reading.GetVideoLength(), kFrames);
    Image image(NewImageRGB(320, 240));
    // Frames are read out of order to check that the interleaved audio chunks do not shift frame
    // numbering.
    for (int n : {0, 1, 37, kFrames - 1}) {
      reading.Seek(n);
      reading.ReadFrameImage(image.get());
      EXPECT_EQ(video_test::ImageFrameNumber(image.get()), n) << path;
    }
    reading.Seek(0);
    const std::vector<int16_t> ours = Samples(ReadAllAudio(reading));
    const std::vector<int16_t> original = Samples(pcm);
    // The MP3 delay is found before comparing, and up to 10% error is allowed.
    const int lag = BestLag(original, ours, 2, 4096);
    EXPECT_LT(RelativeError(original, ours, 2, lag), 0.1) << path;
  }
}

}  // namespace
