// Mask sequences: what is refused before any evaluation (masks of a frame
// that overlap, an ID twice, images of two sizes, frames outside the
// sequence), and the preprocessing and similarity on the masks' pixels
// rather than their boxes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datasets/orvo_dataset.h"
#include "support/temp_dir.h"

namespace {

constexpr uint32_t kHeight = 10, kWidth = 20;

// A mask line of pixels in rectangles [x1, x2) x [y1, y2).
struct Rect {
  uint32_t x1, y1, x2, y2;
};
std::string line(int frame, int id, int cls, std::initializer_list<Rect> rects, uint32_t height = kHeight,
                 uint32_t width = kWidth) {
  std::vector<uint8_t> pixels(size_t{height} * width, 0);
  for (const Rect& r : rects) {
    for (uint32_t y = r.y1; y < r.y2; ++y)
      for (uint32_t x = r.x1; x < r.x2; ++x) pixels[size_t{y} * width + x] = 1;
  }
  return std::to_string(frame) + " " + std::to_string(id) + " " + std::to_string(cls) + " " +
         std::to_string(height) + " " + std::to_string(width) + " " +
         orvo_rle_to_string(orvo_rle_from_pixels(pixels.data(), height, width)) + "\n";
}

class MotsSequence : public ::testing::Test {
 protected:
  // Reads both files and prepares them as a MOTS Challenge sequence.
  bool prepare(const std::string& gt_text, const std::string& tracker_text, int32_t length, std::string* why,
               orvoDataset dataset = orvoDataset::mots) {
    gt_path_ = dir_.write("gt.txt", gt_text);
    tracker_path_ = dir_.write("tracker.txt", tracker_text);
    EXPECT_TRUE(orvo_mots_read(gt_path_, &gt_, nullptr, why)) << *why;
    EXPECT_TRUE(orvo_mots_read(tracker_path_, &tracker_, nullptr, why)) << *why;
    return sequence_.prepare(dataset, {gt_, gt_path_}, {tracker_, tracker_path_}, length, why);
  }
  TempDir dir_;
  std::string gt_path_, tracker_path_;
  orvoDatasetFile gt_, tracker_;
  orvoDatasetSequence sequence_;
};

}  // namespace

TEST_F(MotsSequence, RefusedWithTheFileFrameAndLines) {
  const std::string person = line(1, 2001, 2, {{0, 0, 4, 4}});
  const std::string crowd = line(1, 10000, 10, {{10, 0, 15, 5}});
  struct Case {
    const char* what;
    std::string gt, tracker;
    bool tracker_at_fault;
    const char* reason;
  };
  const Case cases[] = {
      {"tracker masks overlap", person,
       line(1, 5, 2, {{0, 0, 3, 3}}) + line(1, 6, 1, {{2, 2, 5, 5}}), true,
       "frame 1: the masks of line 1 (ID 5) and line 2 (ID 6) share 1 pixel; the masks of a frame must not "
       "overlap"},
      {"GT masks overlap", person + line(1, 2002, 2, {{3, 3, 6, 6}}), "", false,
       "frame 1: the masks of line 1 (ID 2001) and line 2 (ID 2002) share 1 pixel"},
      {"GT mask over the ignore region", crowd + line(1, 2001, 2, {{8, 0, 11, 2}}), "", false,
       "frame 1: the mask of line 2 (ID 2001) shares 2 pixels with the ignore region of line 1; a mask must "
       "not overlap the ignore region"},
      {"an ID twice", person, line(1, 5, 2, {{0, 0, 1, 1}}) + line(1, 5, 2, {{5, 5, 6, 6}}), true,
       "frame 1: ID 5 is given to the masks of lines 1 and 2; an ID names one mask a frame"},
      {"another image size", person, line(1, 5, 2, {{0, 0, 1, 1}}, 20, 10), true,
       "its masks are 20 x 10 pixels (height x width), but the Ground Truth's"},
      {"frame 0 of a sequence from 1", person, line(0, 5, 2, {{0, 0, 1, 1}}), true,
       "frame 0 is outside the sequence's frames 1 to 3"},
      {"a frame past the length", person, line(4, 5, 2, {{0, 0, 1, 1}}), true,
       "frame 4 is outside the sequence's frames 1 to 3"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(prepare(c.gt, c.tracker, 3, &why)) << c.what;
    const std::string file = c.tracker_at_fault ? tracker_path_ : gt_path_;
    EXPECT_EQ(why.rfind("\"" + file + "\": ", 0), 0u) << c.what << ": " << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
  // The ignore rows of a frame may overlap each other; tracker masks may
  // cover the ignore region.
  std::string why;
  EXPECT_TRUE(prepare(crowd + line(1, 10000, 10, {{12, 2, 18, 8}}) + person,
                      line(1, 5, 2, {{10, 0, 20, 10}}), 3, &why))
      << why;
}

TEST_F(MotsSequence, PreprocessingAndSimilarityOnThePixels) {
  const std::string gt = line(1, 2001, 2, {{0, 0, 4, 4}}) + line(1, 10000, 10, {{10, 0, 14, 4}}) +
                         line(2, 2001, 2, {{0, 0, 4, 4}}) + line(2, 10000, 10, {{10, 0, 14, 4}}) +
                         // An L: its box holds a corner without any of its pixels.
                         line(3, 2001, 2, {{0, 0, 6, 1}, {0, 0, 1, 6}});
  const std::string tracker =
      // Half of the GT mask's pixels: IoU exactly 0.5, a match.
      line(1, 1, 2, {{0, 0, 4, 2}}) +
      // Exactly half of its pixels in the ignore region: kept.
      line(1, 2, 2, {{8, 0, 12, 2}}) +
      line(2, 1, 2, {{0, 0, 4, 2}}) +
      // Two thirds in the ignore region: removed.
      line(2, 3, 2, {{9, 0, 12, 2}}) +
      // The L's empty corner: box IoU 25 / 36, but no pixel shared.
      line(3, 1, 2, {{1, 1, 6, 6}}) +
      // Another class plays no part for pedestrians.
      line(3, 4, 1, {{10, 5, 12, 7}});
  std::string why;
  ASSERT_TRUE(prepare(gt, tracker, 3, &why)) << why;
  orvoMetricsSettings settings;
  settings.families = ORVO_METRICS_STANDARD;
  std::vector<orvoMetricsResult> results;
  std::vector<orvoDatasetCounts> counts;
  ASSERT_TRUE(sequence_.evaluate(std::vector<std::string>{"pedestrian"}, settings, &results, &why, &counts))
      << why;
  EXPECT_EQ(counts[0].gt_raw, 3);
  EXPECT_EQ(counts[0].gt_kept, 3);
  EXPECT_EQ(counts[0].trk_raw, 5);
  EXPECT_EQ(counts[0].trk_ignore, 1);
  EXPECT_EQ(counts[0].trk_kept, 4);
  EXPECT_EQ(results[0].clear.clr_tp, 2);
  EXPECT_EQ(results[0].clear.clr_fp, 2);
  EXPECT_EQ(results[0].clear.clr_fn, 1);
  EXPECT_EQ(results[0].clear.clr_frames, 3);
}
