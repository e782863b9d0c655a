// Instance-mask files: each mask with its extent as its box, its class as its
// type, its line; the lines refused with the line and the reason.
#include <gtest/gtest.h>

#include "events/orvo_event_dataset.h"
#include "support/temp_dir.h"

namespace {

// The 5 x 5 square at rows and columns 5-9 of a 25 x 25 image.
constexpr const char* kSquare = "R45d00000000b;";

}  // namespace

TEST(MotsFile, MasksWithTheirBoxesClassesAndLines) {
  TempDir dir;
  const std::string path = dir.write("gt.txt", std::string("3 2001 2 25 25 ") + kSquare +
                                                   "\r\n\r\n4 10000 10 25 25 ac0\n2 -7 1 25 25 ac0\n");
  orvoDatasetFile file;
  std::string why;
  ASSERT_TRUE(orvo_mots_read(path, &file, nullptr, &why)) << why;
  ASSERT_EQ(file.boxes.size(), 3u);
  ASSERT_EQ(file.masks.size(), 3u);
  EXPECT_EQ(file.lines, (std::vector<uint32_t>{1, 3, 4}));
  EXPECT_EQ(file.image_height, 25u);
  EXPECT_EQ(file.image_width, 25u);
  const orvoDatasetBox& square = file.boxes[0];
  EXPECT_EQ(square.frame, 3);
  EXPECT_EQ(square.id, 2001);
  EXPECT_EQ(square.type, 2);
  EXPECT_EQ(std::vector<double>({square.x1, square.y1, square.x2, square.y2}),
            std::vector<double>({5, 5, 10, 10}));
  EXPECT_EQ(orvo_rle_area(file.masks[0]), 25u);
  // "ac0" is 625 unset pixels: a mask without pixels, its box all 0; negative
  // IDs are kept.
  EXPECT_EQ(orvo_rle_area(file.masks[1]), 0u);
  EXPECT_EQ(file.boxes[1].type, 10);
  EXPECT_EQ(std::vector<double>({file.boxes[1].x1, file.boxes[1].x2}), std::vector<double>({0, 0}));
  EXPECT_EQ(file.boxes[2].id, -7);

  // As an event set: a box per mask, the class as the type.
  orvoEventSet set;
  ASSERT_EQ(orvo_event_set_load_dataset(&set, path, orvoDatasetFormat::mots, &why), 1) << why;
  ASSERT_EQ(set.events.size(), 3u);
  EXPECT_EQ(set.events[0].x0, 5);
  EXPECT_EQ(set.events[0].y1, 10);
  EXPECT_EQ(set.types, (std::vector<int32_t>{2, 10, 1}));
  EXPECT_EQ(orvo_dataset_types(orvoDatasetFormat::mots)[2], std::string("pedestrian"));
}

TEST(MotsFile, RefusedLinesNameTheLineAndTheFault) {
  TempDir dir;
  const std::string good = std::string("1 1 2 25 25 ") + kSquare + "\n";
  struct Case {
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {good + "1 2 2 25 25\n", "line 2: 5 fields, a mask line has 6 (frame id class_id img_height img_width rle)"},
      {good + "1 2 2 25 25 " + kSquare + " 0.9\n", "line 2: 7 fields, a mask line has 6"},
      {"x 1 2 25 25 R45d00000000b;\n", "line 1: the frame (\"x\") is not a whole number"},
      {"-1 1 2 25 25 R45d00000000b;\n", "line 1: the frame (\"-1\") is outside 0 to 2147483646"},
      {"1 1.5 2 25 25 R45d00000000b;\n", "line 1: the id (\"1.5\") is not a whole number"},
      {"1 1 -2 25 25 R45d00000000b;\n", "line 1: the class (\"-2\") is outside 0 to 2147483647"},
      {"1 1 2 0 25 R45d00000000b;\n", "line 1: the image height (\"0\") is outside 1 to 2147483647"},
      {"1 1 2 25 24 R45d00000000b;\n",
       "line 1: the run-length mask runs past the image's 25 x 24 = 600 pixels at character 13"},
      {good + "2 1 2 24 25 R45d00000000b;\n",
       "line 2: the run-length mask runs past the image's 24 x 25 = 600 pixels"},
      {good + "2 1 2 26 25 Zd0\n",
       "line 2: the mask is 26 x 25 pixels (height x width), but line 1's is 25 x 25"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.write("t.txt", c.text);
    orvoDatasetFile file;
    std::string why;
    EXPECT_FALSE(orvo_mots_read(path, &file, nullptr, &why)) << c.text;
    EXPECT_EQ(why.rfind("\"" + path + "\": " + c.reason, 0), 0u) << c.text << "\n" << why;
  }
}
