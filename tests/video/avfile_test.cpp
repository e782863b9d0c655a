// TAVFile's defaults: operations derived from the native ones, frame
// conversions into bitmaps and images, images written as frames.
#include "video/avfile.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "video/video_support.h"

using namespace video_test;

namespace {

// A 4 x 2 video whose frame n has every byte of its pixels equal to n (the
// 4th byte 0); the native operations are those of `ops`. Written frames are
// kept.
class FakeFile : public TAVFile {
 public:
  // Four pixels by two at 4 bytes each makes the 32-byte frame that Fill builds and PutFrame
  // copies. Only the operations whose flags are in `ops` behave natively; the rest fall back to
  // TAVFile's defaults.
  explicit FakeFile(uint32_t ops) {
    native_ops = ops;
    width = 4;
    height = 2;
  }
  // Sets the mode and streams directly without touching a file, so the base's state checks see an
  // open object.
  void OpenAs(int open_mode, unsigned open_streams) {
    mode = open_mode;
    streams = open_streams;
  }
  // Frame n is filled from the current position, which then moves on by one. Without the flag, the
  // base default runs; with no native operation at all, it throws AVFileErrorNotImplemented.
  uint8_t* GetFrameData() override {
    if (!(native_ops & AVNativeGetFrameData)) return TAVFile::GetFrameData();
    Fill(video_position++);
    return frame_.data();
  }
  // Does not move video_position itself; the native GetFrameDataAt leaves position handling to the
  // caller.
  uint8_t* GetFrameDataAt(int n) override {
    if (!(native_ops & AVNativeGetFrameDataAt)) return TAVFile::GetFrameDataAt(n);
    Fill(n);
    return frame_.data();
  }
  // Gives whatever bytes bitmap_ holds, read as a bitmap header, so each test sets bitmap_ before
  // reading.
  const orvoBitmapInfoHeader* GetFrameDIB() override {
    if (!(native_ops & AVNativeGetFrameDIB)) return TAVFile::GetFrameDIB();
    ++video_position;
    return reinterpret_cast<const orvoBitmapInfoHeader*>(bitmap_.data());
  }
  // CheckWrite runs first, so a file opened for reading throws before `frame` is read, which is
  // why nullptr can be passed in StateChecksOfTheBase.
  void PutFrame(const uint8_t* frame) override {
    CheckWrite();
    written_.assign(frame, frame + width * height * 4);
  }
  // A null block is how PutFrameImage's AVFileErrorMemory is reached.
  TAVBlock AllocBlock(size_t size) override { return fail_allocation_ ? nullptr : TAVFile::AllocBlock(size); }

  // The bitmap the native GetFrameDIB gives.
  std::vector<uint8_t> bitmap_;
  std::vector<uint8_t> written_;
  bool fail_allocation_ = false;

 private:
  // With n = 100 every byte is 100 except indices 3, 7, ..., 31, which are 0; n is cut to its low
  // 8 bits.
  void Fill(int n) {
    frame_.assign(32, static_cast<uint8_t>(n));
    for (size_t i = 3; i < frame_.size(); i += 4) frame_[i] = 0;
  }
  std::vector<uint8_t> frame_;
};

// Each operation must throw; ADD_FAILURE records a miss and the loop still tries the rest.
TEST(AvFile, WithoutNativeOperationsEveryFrameReadIsNotImplemented) {
  FakeFile file(0);
  file.OpenAs(AVModeRead, AVStreamVideo);
  Image image(NewImageRGB(4, 2));
  uint8_t buffer[32];
  const std::function<void()> operations[] = {
      [&] { file.GetFrameData(); },
      [&] { file.GetFrameDataAt(1); },
      [&] { file.ReadFrame(buffer); },
      [&] { file.ReadFrameAt(buffer, 1); },
      [&] { file.GetFrameDIB(); },
      [&] { file.GetFrameDIBAt(1); },
      [&] { file.GetFrameImage(); },
      [&] { file.GetFrameImageAt(1); },
      [&] { file.ReadFrameImage(image.get()); },
      [&] { file.ReadFrameImageAt(image.get(), 1); },
  };
  for (const auto& operation : operations) {
    try {
      operation();
      ADD_FAILURE() << "no exception";
    } catch (const TAVFile::AVFileErrorNotImplemented& e) {
      EXPECT_STREQ(e.what(), "Function is not implemented!");
    }
  }
  // Open is not overridden, so the base Open reports "not implemented" only when asked to raise.
  EXPECT_THROW(file.Open("x", AVModeRead, AVStreamVideo, true), TAVFile::AVFileErrorNotImplemented);
  EXPECT_NO_THROW(file.Open("x", AVModeRead, AVStreamVideo, false));
}

TEST(AvFile, IndexedDefaultsMoveThePositionAndUseTheSequentialOne) {
  FakeFile file(AVNativeGetFrameData);
  file.OpenAs(AVModeRead, AVStreamVideo);
  // Only the sequential read is native, so the default seeks to 5 and reads sequentially: the
  // frame holds 5 and the position ends at 6.
  EXPECT_EQ(file.GetFrameDataAt(5)[0], 5);
  EXPECT_EQ(file.GetVideoPosition(), 6);
  uint8_t buffer[32];
  // Byte 4 is the first byte of the second pixel, so it holds the frame number.
  file.ReadFrameAt(buffer, 9);  // through GetFrameDataAt
  EXPECT_EQ(buffer[4], 9);
  // The frame bitmap: 32 bits, bottom-up, rows of the raw frame reversed.
  const orvoBitmapInfoHeader* dib = file.GetFrameDIBAt(2);
  // The header is 40 bytes, and the image is 4 x 2 pixels at 4 bytes, 32 bytes in all.
  EXPECT_EQ(dib->size, 40u);
  EXPECT_EQ(dib->width, 4);
  EXPECT_EQ(dib->height, 2);
  EXPECT_EQ(dib->bit_count, 32);
  EXPECT_EQ(dib->size_image, 32u);
  EXPECT_EQ(orvo_bitmap_pixels(dib)[0], 2);
  // The image: an RGB view, type 0x3004, of the raw frame.
  ImageStruct* image = file.GetFrameImageAt(7);
  EXPECT_EQ(image->type, PixTypeBitmapRGB);
  EXPECT_EQ(image->xsize, 4);
  EXPECT_EQ(ImagePixel(image, 3, 1)[2], 7);
  EXPECT_EQ(file.GetVideoPosition(), 8);
  // Skip moves relative to the position; the audio position stays.
  file.Skip(-3);
  EXPECT_EQ(file.GetVideoPosition(), 5);
  EXPECT_EQ(file.GetReserved(), 0);
  // FakeFile never sets any formats, so these values are the base's own: 1000 frames per second, 2
  // channels at 44100.
  const TAVVideoFormat format = file.GetVideoFormat();
  EXPECT_EQ(format.rate, 1000u);
  EXPECT_EQ(format.scale, 1u);
  EXPECT_EQ(file.GetAudioFormat().channels, 2);
  EXPECT_EQ(file.GetAudioFormat().samples_per_sec, 44100);
}

TEST(AvFile, StateChecksOfTheBase) {
  FakeFile file(AVNativeGetFrameData);
  // Before OpenAs the mode is 0, so even the video check is preceded by the "not opened" one.
  EXPECT_THROW(file.GetVideoLength(), TAVFile::AVFileErrorNotOpened);
  file.OpenAs(AVModeWrite, AVStreamAudio);
  try {
    file.GetVideoLength();
    FAIL();
  } catch (const TAVFile::AVFileErrorVideoNotOpened& e) {
    EXPECT_STREQ(e.what(), "Video stream is not opened!");
  }
  // A file opened for audio gives 0 for its audio length here instead of throwing.
  EXPECT_EQ(file.GetAudioLength(), 0);
  EXPECT_THROW(file.SetVideoFormat(1, 1, 1, 1), TAVFile::AVFileErrorOpenInvalidMode);
  file.OpenAs(AVModeRead, AVStreamVideo);
  try {
    file.PutFrame(nullptr);
    FAIL();
  } catch (const TAVFile::AVFileErrorOpenInvalidMode& e) {
    EXPECT_STREQ(e.what(), "File is not opened for writing!");
  }
  // Close resets mode and streams to 0, which lets SetVideoFormat succeed again.
  file.Close();
  EXPECT_EQ(file.GetMode(), 0);
  EXPECT_EQ(file.GetStreams(), 0u);
  file.SetVideoFormat(640, 480, 30000, 1001);
  EXPECT_EQ(file.GetVideoFormat().width, 640);
  EXPECT_EQ(file.GetVideoFormat().scale, 1001u);
}

TEST(AvFile, ReadFrameImageFillsOnlyWhatTheImageAndFrameShare) {
  FakeFile file(AVNativeGetFrameData);
  file.OpenAs(AVModeRead, AVStreamVideo);
  // The next sequential read is frame 100, so every colour byte is 100.
  file.SetVideoPosition(100);
  // Smaller than the frame in x, larger in y: the extra row keeps its value.
  Image grey(NewImage8(3, 3));
  ImageFill(grey.get(), 7);
  file.ReadFrameImage(grey.get());
  EXPECT_EQ(*ImagePixel(grey.get(), 2, 1), 100);  // 0.114 x 100 + 0.587 x 100 + 0.299 x 100
  EXPECT_EQ(*ImagePixel(grey.get(), 0, 2), 7);
  Image level(NewImageFloat(4, 2));
  // Every byte of frame 255 is 255, which becomes 1.0 in a float image.
  file.ReadFrameImageAt(level.get(), 255);
  float value;
  std::memcpy(&value, ImagePixel(level.get(), 1, 1), 4);
  EXPECT_NEAR(value, 1.0f, 1e-5);
  Image rgb(NewImageRGB(4, 2));
  file.ReadFrameImageAt(rgb.get(), 3);
  EXPECT_EQ(ImagePixel(rgb.get(), 3, 1)[0], 3);
  EXPECT_EQ(file.GetVideoPosition(), 4);
}

TEST(AvFile, PutFrameImageWritesWhatTheImageHoldsAndBlackBeyond) {
  FakeFile file(0);
  file.OpenAs(AVModeWrite, AVStreamVideo);
  Image level(NewImageFloat(4, 2));
  // Fill -1 gives (-1 + 1) x 127.5 = 0, so the whole written frame, padding bytes included, is 0.
  ImageFill(level.get(), -1);
  file.PutFrameImage(level.get());
  EXPECT_EQ(file.written_, std::vector<uint8_t>(32, 0));
  // Values beyond 1 wrap: only the low 8 bits of (v + 1) x 127.5 count.
  ImageFill(level.get(), 2);  // 382 -> 126
  file.PutFrameImage(level.get());
  EXPECT_EQ(file.written_[0], 126);
  Image narrow(NewImage8(2, 2));
  ImageFill(narrow.get(), 50);
  file.PutFrameImage(narrow.get());
  // The first 16 bytes are the frame's top row: the image's two grey pixels as equal blue, green
  // and red, then two black pixels where the image ends.
  const std::vector<uint8_t> row = {50, 50, 50, 0, 50, 50, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(file.written_.begin(), file.written_.begin() + 16), row);
  file.fail_allocation_ = true;
  try {
    file.PutFrameImage(narrow.get());
    FAIL();
  } catch (const TAVFile::AVFileErrorMemory& e) {
    EXPECT_STREQ(e.what(), "Could not allocate memory!");
  }
}

// A native GetFrameDIB that gives other layouts: the image is drawn into a
// 32-bit bitmap of the object, top row first.
TEST(AvFile, FrameImageOfBitmapsOfOtherDepths) {
  FakeFile file(AVNativeGetFrameDIB);
  file.OpenAs(AVModeRead, AVStreamVideo);
  // Header, then colour table, then rows, in that order, with no gap between them.
  auto make_bitmap = [](uint16_t bits, int32_t height, std::vector<uint8_t> table,
                        std::vector<uint8_t> rows) {
    const orvoBitmapInfoHeader header = orvo_bitmap_header(2, height, bits);
    std::vector<uint8_t> bitmap(sizeof header + table.size() + rows.size());
    std::memcpy(bitmap.data(), &header, sizeof header);
    std::copy(table.begin(), table.end(), bitmap.begin() + sizeof header);
    std::copy(rows.begin(), rows.end(), bitmap.begin() + static_cast<long>(sizeof header + table.size()));
    return bitmap;
  };
  // 24-bit, bottom-up: the second stored row is the top one.
  file.bitmap_ = make_bitmap(24, 2, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
  ImageStruct* image = file.GetFrameImage();
  EXPECT_EQ(ImagePixel(image, 0, 0)[0], 7);
  EXPECT_EQ(ImagePixel(image, 1, 1)[2], 6);
  EXPECT_EQ(ImagePixel(image, 1, 1)[3], 0);
  // 8-bit through its colour table (two entries), top-down.
  orvoBitmapInfoHeader header = orvo_bitmap_header(2, -2, 8);
  // clr_used is set to 2 and copied over the built header, so the table has two entries. Top row
  // indices 1, 0 give 40, 50, 60 and 10, 20, 30.
  header.clr_used = 2;
  file.bitmap_ = make_bitmap(8, -2, {10, 20, 30, 0, 40, 50, 60, 0}, {1, 0, 0, 0, 0, 1, 0, 0});
  std::memcpy(file.bitmap_.data(), &header, sizeof header);
  image = file.GetFrameImageAt(0);
  EXPECT_EQ(ImagePixel(image, 0, 0)[2], 60);
  EXPECT_EQ(ImagePixel(image, 1, 0)[0], 10);
  EXPECT_EQ(ImagePixel(image, 1, 1)[1], 50);
  // 32-bit: a view of the bitmap's own pixels.
  file.bitmap_ = make_bitmap(32, 2, {}, {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0, 4, 4, 4, 0});
  // Bottom-up, so the image's top row is the second stored row, 2 pixels x 4 bytes = 8 bytes into
  // the pixels.
  image = file.GetFrameImage();
  EXPECT_EQ(ImagePixel(image, 0, 0),
            orvo_bitmap_pixels(reinterpret_cast<orvoBitmapInfoHeader*>(file.bitmap_.data())) + 8);
  // A compressed bitmap cannot be drawn.
  header = orvo_bitmap_header(2, 2, 24);
  // Any compression other than plain RGB or bit fields makes the frame image fail with
  // AVFileErrorGetVideo.
  header.compression = orvo_fourcc('M', 'J', 'P', 'G');
  std::memcpy(file.bitmap_.data(), &header, sizeof header);
  EXPECT_THROW(file.GetFrameImage(), TAVFile::AVFileErrorGetVideo);
}

TEST(BitmapTo32, EveryUncompressedDepth) {
  struct Case {
    const char* what;
    uint16_t bits;
    uint32_t compression;
    std::vector<uint8_t> table;  // colour table or masks
    std::vector<uint8_t> row;    // one stored row of two pixels
    uint8_t expected[8];         // the two pixels as blue, green, red, 0
  };
  // For 1-bit, 0x40 sets only the second pixel's bit. For 4-bit, 0x10 picks entry 1 then entry 0
  // of 16 identical entries. For 5-5-5, 0x001F is full blue and 0x7C00 is full red, each 31
  // scaling to 255. The masks give 0xF800 red, 0x07E0 green and 0x001F blue.
  const Case cases[] = {
      {"1-bit", 1, orvoBitmapRgb, {0, 0, 0, 0, 1, 2, 3, 0}, {0x40, 0, 0, 0}, {0, 0, 0, 0, 1, 2, 3, 0}},
      {"4-bit", 4, orvoBitmapRgb, std::vector<uint8_t>(64, 9), {0x10, 0, 0, 0}, {9, 9, 9, 0, 9, 9, 9, 0}},
      {"16-bit 5-5-5", 16, orvoBitmapRgb, {}, {0x1F, 0x00, 0x00, 0x7C}, {255, 0, 0, 0, 0, 0, 255, 0}},
      {"16-bit 5-6-5 fields",
       16,
       orvoBitmapBitfields,
       {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0},
       {0xE0, 0x07, 0x00, 0xF8},
       {0, 255, 0, 0, 0, 0, 255, 0}},
      {"24-bit", 24, orvoBitmapRgb, {}, {1, 2, 3, 4, 5, 6, 0, 0}, {1, 2, 3, 0, 4, 5, 6, 0}},
      {"32-bit", 32, orvoBitmapRgb, {}, {1, 2, 3, 99, 4, 5, 6, 99}, {1, 2, 3, 0, 4, 5, 6, 0}},
  };
  for (const Case& c : cases) {
    orvoBitmapInfoHeader header = orvo_bitmap_header(2, 1, c.bits);
    header.compression = c.compression;
    // Only depths of 8 bits or less count table entries; for bit fields, the 12 mask bytes follow
    // the header as is.
    if (c.bits <= 8) header.clr_used = static_cast<uint32_t>(c.table.size() / 4);
    std::vector<uint8_t> bitmap(reinterpret_cast<uint8_t*>(&header), reinterpret_cast<uint8_t*>(&header + 1));
    bitmap.insert(bitmap.end(), c.table.begin(), c.table.end());
    bitmap.insert(bitmap.end(), c.row.begin(), c.row.end());
    uint8_t out[8];
    ASSERT_TRUE(orvo_bitmap_to_32(reinterpret_cast<orvoBitmapInfoHeader*>(bitmap.data()), out)) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(c.expected, c.expected + 8)) << c.what;
  }
  // These pixels would take 100000 x 100000 x 4 = 4e10 bytes in 32 bits, and the conversion
  // answers false.
  orvoBitmapInfoHeader huge = orvo_bitmap_header(100000, 100000, 24);
  uint8_t none[4];
  EXPECT_FALSE(orvo_bitmap_to_32(&huge, none));
}

}  // namespace
