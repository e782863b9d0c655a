// The audio services on their own: wave format records, the formats the
// chooser offers, and conversion streams fed as the file classes feed them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "platform/audio/orvo_audio_converter.h"
#include "platform/audio/orvo_audio_formats.h"

namespace {

TEST(WaveFormat, RecordsGoToBytesAndBack) {
  orvoWaveFormat format = orvo_wave_pcm16(2, 44100);
  EXPECT_EQ(format.block_align, 4);
  EXPECT_EQ(format.avg_bytes_per_sec, 176400u);
  format.extra = {1, 2, 3};
  const std::vector<uint8_t> bytes = orvo_wave_bytes(format);
  ASSERT_EQ(bytes.size(), 21u);
  EXPECT_EQ(bytes[16], 3);  // size of the extra bytes
  orvoWaveFormat back;
  ASSERT_TRUE(orvo_wave_parse(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(back, format);
  // A 16-byte record has no extra bytes; a record cut short of what it
  // declares is refused.
  ASSERT_TRUE(orvo_wave_parse(bytes.data(), 16, &back));
  EXPECT_TRUE(back.extra.empty());
  EXPECT_FALSE(orvo_wave_parse(bytes.data(), 20, &back));
  EXPECT_FALSE(orvo_wave_parse(bytes.data(), 15, &back));
  EXPECT_FALSE(orvo_wave_is_pcm16(orvo_wave_pcm16(0, 44100)));
  EXPECT_FALSE(orvo_wave_is_pcm16(orvo_wave_pcm16(70000, 44100)));
}

struct OfferCase {
  int channels;
  int rate;
  std::set<std::string> names;
  int most_mp3_kilobits;  // 0: no MP3
};

TEST(AudioFormats, OfferWhatConvertsWithTheSourcesChannelsAndRate) {
  orvoWaveFormat any;
  const bool mp3 =
      orvoAudioFixedChooser(orvoWaveMp3).ChooseFormat(orvo_audio_formats(orvo_wave_pcm16(2, 48000)), &any);
  const std::set<std::string> all = {
      "PCM", "CCITT A-Law", "CCITT u-Law", "IMA ADPCM", "Microsoft ADPCM", "MPEG Layer-3", "AC-3"};
  std::set<std::string> no_ac3 = all;
  no_ac3.erase("AC-3");
  const OfferCase cases[] = {
      {2, 48000, all, 320},
      {1, 44100, all, 320},
      {1, 22050, no_ac3, 160},
      {2, 8000, no_ac3, 64},
      // Six channels: no MP3 nor ADPCM of ours takes them.
      {6, 48000, {"PCM", "CCITT A-Law", "CCITT u-Law", "AC-3"}, 0},
  };
  for (const OfferCase& c : cases) {
    const std::vector<orvoAudioFormatChoice> formats =
        orvo_audio_formats(orvo_wave_pcm16(c.channels, c.rate));
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats.front().name, "PCM");
    std::set<std::string> names;
    int most_mp3 = 0;
    for (const orvoAudioFormatChoice& f : formats) {
      names.insert(f.name);
      EXPECT_EQ(f.format.channels, c.channels) << f.name;
      EXPECT_EQ(f.format.samples_per_sec, static_cast<uint32_t>(c.rate)) << f.name;
      EXPECT_GT(f.format.avg_bytes_per_sec, 0u) << f.name;
      EXPECT_NE(f.attributes.find(std::to_string(c.rate) + " Hz"), std::string::npos) << f.attributes;
      if (f.format.format_tag == orvoWaveMp3) {
        most_mp3 = std::max(most_mp3, static_cast<int>(f.format.avg_bytes_per_sec * 8 / 1000));
      }
      // Every format offered converts.
      EXPECT_NE(orvoAudioConverter::Open(orvo_wave_pcm16(c.channels, c.rate), f.format), nullptr) << f.name;
    }
    std::set<std::string> expected = c.names;
    if (!mp3) expected.erase("MPEG Layer-3");
    EXPECT_EQ(names, expected) << c.channels << " channels at " << c.rate;
    if (mp3) {
      EXPECT_EQ(most_mp3, c.most_mp3_kilobits);
    }
  }
  EXPECT_TRUE(orvo_audio_formats(orvo_wave_pcm16(0, 48000)).empty());
  EXPECT_EQ(orvo_audio_formats(orvo_wave_pcm16(2, 48000))[0].attributes, "48000 Hz, 16 bit, stereo");
}

TEST(AudioFormats, FixedChooserPicksByTagAndBitRate) {
  const std::vector<orvoAudioFormatChoice> formats = orvo_audio_formats(orvo_wave_pcm16(2, 48000));
  orvoWaveFormat chosen = orvo_wave_pcm16(2, 48000);
  ASSERT_TRUE(orvoAudioFixedChooser(orvoWaveAc3, 384).ChooseFormat(formats, &chosen));
  EXPECT_EQ(chosen.format_tag, orvoWaveAc3);
  EXPECT_EQ(chosen.avg_bytes_per_sec, 48000u);
  ASSERT_TRUE(orvoAudioFixedChooser(orvoWaveAc3).ChooseFormat(formats, &chosen));
  EXPECT_EQ(chosen.avg_bytes_per_sec, 12000u);  // the first offered: 96 kbit/s
  const orvoWaveFormat before = chosen;
  EXPECT_FALSE(orvoAudioFixedChooser(orvoWaveAc3, 100).ChooseFormat(formats, &chosen));
  EXPECT_EQ(chosen, before);
}

// A converter with its header and two buffers, as the file classes hold them.
struct Conversion {
  std::unique_ptr<orvoAudioConverter> converter;
  std::vector<uint8_t> source;
  std::vector<uint8_t> destination;
  orvoAudioHeader header;

  Conversion(const orvoWaveFormat& from, const orvoWaveFormat& to, uint32_t source_length,
             uint32_t destination_length)
      : converter(orvoAudioConverter::Open(from, to)),
        source(source_length),
        destination(destination_length) {
    if (!converter) return;
    header.source = source.data();
    header.source_length = source_length;
    header.destination = destination.data();
    header.destination_length = destination_length;
    EXPECT_TRUE(converter->Prepare(&header));
  }

  // Converts `pcm` (at most the source buffer) and returns the bytes made.
  std::vector<uint8_t> Put(const std::vector<uint8_t>& pcm, unsigned flags = 0) {
    if (!pcm.empty()) std::memcpy(source.data(), pcm.data(), pcm.size());
    const uint32_t capacity = header.source_length;
    header.source_length = static_cast<uint32_t>(pcm.size());
    EXPECT_TRUE(converter->Convert(&header, flags));
    EXPECT_EQ(header.source_used, pcm.size());
    header.source_length = capacity;
    return std::vector<uint8_t>(destination.begin(), destination.begin() + header.destination_used);
  }
};

// MP3 and AC-3 frames, and ADPCM blocks, are made of whole frames only: what
// is short of a frame waits, and the end mark encodes it.
TEST(AudioConverter, EncodersOfFixedFramesWaitForWholeFrames) {
  const orvoWaveFormat pcm = orvo_wave_pcm16(2, 48000);
  const std::vector<orvoAudioFormatChoice> formats = orvo_audio_formats(pcm);
  for (const orvoAudioFormatChoice& f : formats) {
    Conversion c(pcm, f.format, 44100, 0);
    ASSERT_TRUE(c.converter) << f.name;
    const uint32_t room = c.converter->DestinationSize(44100);
    c.destination.assign(room, 0);
    c.header.destination = c.destination.data();
    c.header.destination_length = room;
    // A hundred pieces of 7 bytes: 175 whole samples and 0 bytes over.
    uint64_t frames = 0;
    size_t chunks = 0;
    for (int i = 0; i < 100; ++i) {
      c.Put(std::vector<uint8_t>(7, static_cast<uint8_t>(i)));
      for (const orvoAviChunk& chunk : c.header.destination_chunks) frames += chunk.frames;
      chunks += c.header.destination_chunks.size();
    }
    const bool any_size = f.format.format_tag == orvoWavePcm || f.format.format_tag == orvoWaveALaw ||
                          f.format.format_tag == orvoWaveMuLaw;
    if (any_size) {
      EXPECT_EQ(frames, 175u) << f.name;
    } else {
      EXPECT_EQ(chunks, 0u) << f.name << ": a frame was made of less than a frame";
    }
    // Full chunks, then the end: every chunk fits the room the converter asked for.
    for (int i = 0; i < 3; ++i) c.Put(std::vector<uint8_t>(44100, 1));
    c.Put({}, orvoAudioConvertEnd);
    // Only a frame that waited (or the encoder's delay) is left for the end.
    EXPECT_EQ(c.header.destination_used > 0, !any_size) << f.name;
    // After the end nothing more is taken.
    c.header.source_length = 4;
    EXPECT_EQ(c.converter->Convert(&c.header, 0), any_size && f.format.format_tag == orvoWavePcm) << f.name;
  }
}

TEST(AudioConverter, RefusesWhatItCannotConvert) {
  const orvoWaveFormat pcm = orvo_wave_pcm16(2, 48000);
  orvoWaveFormat alaw = orvo_audio_formats(pcm)[1].format;
  ASSERT_EQ(alaw.format_tag, orvoWaveALaw);
  EXPECT_EQ(orvoAudioConverter::Open(orvo_wave_pcm16(1, 48000), alaw), nullptr);  // other channels
  EXPECT_EQ(orvoAudioConverter::Open(orvo_wave_pcm16(2, 44100), alaw), nullptr);  // other rate
  EXPECT_EQ(orvoAudioConverter::Open(alaw, alaw), nullptr);                       // no PCM side
  orvoWaveFormat unknown = alaw;
  unknown.format_tag = 0x7777;
  EXPECT_EQ(orvoAudioConverter::Open(pcm, unknown), nullptr);
  EXPECT_EQ(orvoAudioConverter::Open(unknown, pcm), nullptr);
  // An unprepared header converts nothing.
  Conversion c(pcm, alaw, 400, 400);
  c.converter->Unprepare(&c.header);
  EXPECT_FALSE(c.converter->Convert(&c.header, 0));
  orvoAudioHeader missing;
  missing.source_length = 10;
  EXPECT_FALSE(c.converter->Prepare(&missing));
}

// Decoding: chunks the decoder cannot read come out as silence of their
// length, so what follows keeps its time; PCM beyond the destination waits
// for the next conversion.
TEST(AudioConverter, DecodingConcealsDamagedChunksAndKeepsWhatDoesNotFit) {
  const orvoWaveFormat pcm = orvo_wave_pcm16(1, 48000);
  orvoWaveFormat ac3;
  ASSERT_TRUE(orvoAudioFixedChooser(orvoWaveAc3, 96).ChooseFormat(orvo_audio_formats(pcm), &ac3));
  // Three frames of a tone, encoded.
  Conversion encode(pcm, ac3, 1536 * 2 * 3, 0);
  encode.destination.assign(encode.converter->DestinationSize(1536 * 2 * 3), 0);
  encode.header.destination = encode.destination.data();
  encode.header.destination_length = static_cast<uint32_t>(encode.destination.size());
  std::vector<uint8_t> tone(1536 * 2 * 3);
  for (size_t i = 0; i < tone.size() / 2; ++i) {
    const auto v = static_cast<int16_t>(8000 * std::sin(double(i) * 0.05));
    std::memcpy(&tone[i * 2], &v, 2);
  }
  std::vector<uint8_t> stored = encode.Put(tone, orvoAudioConvertEnd);
  std::vector<orvoAviChunk> chunks = encode.header.destination_chunks;
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].frames, 1536u);
  // The second frame spoilt.
  std::fill(stored.begin() + chunks[0].size, stored.begin() + chunks[0].size + chunks[1].size, 0xff);

  Conversion decode(ac3, pcm, static_cast<uint32_t>(stored.size()), 1536 * 2);
  uint32_t sample_bytes = 0;
  EXPECT_GT(decode.converter->SourceSize(44100, 1, &sample_bytes), 0u);
  decode.header.source_chunks = chunks;
  const std::vector<uint8_t> first = decode.Put(stored, orvoAudioConvertStart);
  EXPECT_EQ(first.size(), 1536u * 2);  // one frame fits, the rest waits
  decode.header.source_chunks.clear();
  const std::vector<uint8_t> second = decode.Put({});
  EXPECT_EQ(second.size(), 1536u * 2);
  EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](uint8_t b) { return b == 0; }));
  const std::vector<uint8_t> third = decode.Put({});
  EXPECT_EQ(third.size(), 1536u * 2);
  EXPECT_FALSE(std::all_of(third.begin(), third.end(), [](uint8_t b) { return b == 0; }));
  // A start mark forgets what waited.
  decode.Put({}, orvoAudioConvertStart);
  EXPECT_EQ(decode.header.destination_used, 0u);
}

}  // namespace
