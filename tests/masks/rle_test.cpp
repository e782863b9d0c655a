/*
 * Checks a run-length mask codec against counts made directly on pixels. Masks come from row-major
 * pixel arrays, or from rows drawn with '.' and '#', through orvo_rle_from_pixels. Their runs,
 * text form, area, bounding box, intersection, IoU and merges are compared with the same measures
 * taken on the pixels. Every mask must survive a round trip through orvo_rle_to_string and
 * orvo_rle_from_string with its runs unchanged, and malformed text must be refused with a reason.
 * A last test reads every mask in several data files and checks that each one is written back as
 * exactly the same text.
 */
#include "masks/orvo_rle.h"

#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// A mask drawn as rows of '.' and '#'.
orvoRle drawn(std::initializer_list<const char*> rows, std::vector<uint8_t>* pixels = nullptr) {
  // Fills the caller's vector when one is given, else a local one, so a test can compare the
  // decoded pixels with what it drew.
  std::vector<uint8_t> own;
  std::vector<uint8_t>& p = pixels ? *pixels : own;
  p.clear();
  uint32_t width = 0;
  for (const char* row : rows) {
    // The width is taken from the last row, so all rows must have the same length.
    width = static_cast<uint32_t>(std::string(row).size());
    for (const char* c = row; *c; ++c) p.push_back(*c == '#');
  }
  return orvo_rle_from_pixels(p.data(), static_cast<uint32_t>(rows.size()), width);
}

// Pixel counts used as the reference: pixels set in a, set in b, set in both, and set in either.
struct PixelMeasures {
  uint64_t area_a = 0, area_b = 0, both = 0, either = 0;
};

// Expects `a` and `b` to have the same size, since `b` is indexed over `a`'s range.
PixelMeasures measure(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  PixelMeasures m;
  for (size_t k = 0; k < a.size(); ++k) {
    m.area_a += a[k];
    m.area_b += b[k];
    m.both += a[k] & b[k];
    m.either += a[k] | b[k];
  }
  return m;
}

}  // namespace

TEST(Rle, TheSquareOfTheDefinition) {
  // 25 x 25, rows 5-9 and columns 5-9 set.
  std::vector<uint8_t> pixels(25 * 25, 0);
  for (int y = 5; y < 10; ++y)
    for (int x = 5; x < 10; ++x) pixels[y * 25 + x] = 1;
  const orvoRle square = orvo_rle_from_pixels(pixels.data(), 25, 25);
  // Runs are column-major and start with a run of zeros. 130 is five empty columns of 25 plus the
  // 5 rows above the square in column 5. Each 20 is the 15 rows below the square plus the 5 above
  // it in the next column. 390 is 15 + 15 x 25.
  EXPECT_EQ(square.counts, (std::vector<uint32_t>{130, 5, 20, 5, 20, 5, 20, 5, 20, 5, 390}));
  // The text must match exactly, not just decode to the same runs.
  EXPECT_EQ(orvo_rle_to_string(square), "R45d00000000b;");
  orvoRle read;
  std::string why;
  // Height comes before width here, in the same order as orvo_rle_from_pixels.
  ASSERT_TRUE(orvo_rle_from_string("R45d00000000b;", 25, 25, &read, &why)) << why;
  EXPECT_EQ(read.counts, square.counts);
  EXPECT_EQ(orvo_rle_to_pixels(read), pixels);
  EXPECT_EQ(orvo_rle_area(read), 25u);
  // The box is half-open: x2 and y2 are one past the last set column and row, so the square gives
  // 5 to 10.
  const orvoRleBox box = orvo_rle_box(read);
  EXPECT_EQ(box.x1, 5u);
  EXPECT_EQ(box.y1, 5u);
  EXPECT_EQ(box.x2, 10u);
  EXPECT_EQ(box.y2, 10u);
}

TEST(Rle, HandMadeMasks) {
  struct Case {
    const char* what;
    std::initializer_list<const char*> rows;
    std::vector<uint32_t> counts;
    orvoRleBox box;
  };
  // The first count is always the zero run: a mask that starts with a set pixel begins with 0, and
  // an empty mask is a single run over all its pixels. "two columns apart" gives 0, 2, 2, 2 only
  // because runs go down the columns.
  const Case cases[] = {
      {"empty", {"...", "..."}, {6}, {0, 0, 0, 0}},
      {"full", {"##", "##"}, {0, 4}, {0, 0, 2, 2}},
      {"first pixel", {"#..", "..."}, {0, 1, 5}, {0, 0, 1, 1}},
      {"last pixel", {"...", "..#"}, {5, 1}, {2, 1, 3, 2}},
      // A run from the bottom of column 0 to the top of column 1 spans the height.
      {"across a column end", {".#", "##", "#."}, {1, 4, 1}, {0, 0, 2, 3}},
      {"two columns apart", {"#.#", "#.#"}, {0, 2, 2, 2}, {0, 0, 3, 2}},
      {"one row", {".##."}, {1, 2, 1}, {1, 0, 3, 1}},
      {"one column", {".", "#", "#", "."}, {1, 2, 1}, {0, 1, 1, 3}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels;
    const orvoRle rle = drawn(c.rows, &pixels);
    EXPECT_EQ(rle.counts, c.counts) << c.what;
    const orvoRleBox box = orvo_rle_box(rle);
    EXPECT_EQ(std::vector<uint32_t>({box.x1, box.y1, box.x2, box.y2}),
              std::vector<uint32_t>({c.box.x1, c.box.y1, c.box.x2, c.box.y2}))
        << c.what;
    orvoRle back;
    std::string why;
    // Height and width are taken from the mask itself, so each case decodes against its own size.
    ASSERT_TRUE(orvo_rle_from_string(orvo_rle_to_string(rle), rle.height, rle.width, &back, &why))
        << c.what << ": " << why;
    EXPECT_EQ(back.counts, rle.counts) << c.what;
    EXPECT_EQ(orvo_rle_to_pixels(back), pixels) << c.what;
  }
}

TEST(Rle, MeasuresOnTheRunsAgreeWithThePixels) {
  // Random masks of several sizes and densities, measured on the runs and
  // on the pixels; large values pass through the text's negative deltas.
  std::mt19937 random(33);
  for (int trial = 0; trial < 300; ++trial) {
    const uint32_t height = 1 + static_cast<uint32_t>(random() % 40), width = 1 + static_cast<uint32_t>(random() % 40);
    // The density cycles through 0, 0.25, 0.5, 0.75 and 1, so fully empty and fully set masks are
    // among the trials.
    const double density = (trial % 5) / 4.0;
    std::vector<uint8_t> a(size_t{height} * width), b(a.size()), c(a.size());
    std::bernoulli_distribution pick(density);
    // Blocks, so that runs are long as well as short.
    for (size_t k = 0; k < a.size(); k += 1 + random() % 7) {
      const uint8_t va = pick(random), vb = pick(random), vc = pick(random);
      for (size_t j = k; j < std::min(a.size(), k + 7); ++j) {
        a[j] = va;
        b[j] = vb;
        c[j] = vc;
      }
    }
    const orvoRle ra = orvo_rle_from_pixels(a.data(), height, width);
    const orvoRle rb = orvo_rle_from_pixels(b.data(), height, width);
    const orvoRle rc = orvo_rle_from_pixels(c.data(), height, width);
    const PixelMeasures m = measure(a, b);
    const std::string where = "trial " + std::to_string(trial);
    EXPECT_EQ(orvo_rle_area(ra), m.area_a) << where;
    EXPECT_EQ(orvo_rle_intersection(ra, rb), m.both) << where;
    const double iou = m.both == 0 ? 0.0 : static_cast<double>(m.both) / static_cast<double>(m.either);
    // The comparison is exact: the result from the runs must be the very same division of the same
    // integer counts.
    EXPECT_EQ(orvo_rle_iou(ra, rb), iou) << where;
    // With the third argument true, the intersection is divided by a's area instead of the union;
    // it is again 0 when nothing is shared.
    const double ioa = m.both == 0 ? 0.0 : static_cast<double>(m.both) / static_cast<double>(m.area_a);
    EXPECT_EQ(orvo_rle_iou(ra, rb, true), ioa) << where;

    std::vector<uint8_t> any(a.size()), all(a.size());
    for (size_t k = 0; k < a.size(); ++k) {
      any[k] = a[k] | b[k] | c[k];
      all[k] = a[k] & b[k] & c[k];
    }
    const orvoRle three[] = {ra, rb, rc};
    // false gives the pixel-wise union of the three masks and true their common pixels, as the two
    // comparisons below show.
    const orvoRle merged = orvo_rle_merge(three, false);
    const orvoRle common = orvo_rle_merge(three, true);
    EXPECT_EQ(orvo_rle_to_pixels(merged), any) << where;
    EXPECT_EQ(orvo_rle_to_pixels(common), all) << where;
    // A merge is in canonical form: the same runs as the pixels give.
    EXPECT_EQ(merged.counts, orvo_rle_from_pixels(any.data(), height, width).counts) << where;

    orvoRleBox want;
    bool found = false;
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        if (!a[size_t{y} * width + x]) continue;
        if (!found) want = {x, y, x + 1, y + 1};
        found = true;
        want = {std::min(want.x1, x), std::min(want.y1, y), std::max(want.x2, x + 1), std::max(want.y2, y + 1)};
      }
    }
    const orvoRleBox box = orvo_rle_box(ra);
    EXPECT_EQ(std::vector<uint32_t>({box.x1, box.y1, box.x2, box.y2}),
              std::vector<uint32_t>({want.x1, want.y1, want.x2, want.y2}))
        << where;

    orvoRle back;
    std::string why;
    // orvo_rle_from_string reports false for a failure and fills `why`, which is streamed so the
    // failing trial shows its reason.
    ASSERT_TRUE(orvo_rle_from_string(orvo_rle_to_string(ra), height, width, &back, &why)) << where << why;
    EXPECT_EQ(back.counts, ra.counts) << where;
  }
}

TEST(Rle, EmptyRunsInTheTextAreAllowed) {
  // "0 0 0 4" writes a 2 x 2 full mask with two extra empty runs.
  orvoRle rle;
  std::string why;
  ASSERT_TRUE(orvo_rle_from_string("0004", 2, 2, &rle, &why)) << why;
  EXPECT_EQ(orvo_rle_area(rle), 4u);
  EXPECT_EQ(orvo_rle_to_pixels(rle), std::vector<uint8_t>(4, 1));
  const orvoRle full = drawn({"##", "##"});
  // Extra empty runs change nothing in the pixels, so the IoU with the drawn full mask is exactly
  // 1.
  EXPECT_EQ(orvo_rle_iou(rle, full), 1.0);
  const orvoRle one[] = {rle};
  // Merging a single mask rewrites it in canonical form, dropping the empty runs, so its counts
  // equal those of the drawn mask.
  EXPECT_EQ(orvo_rle_merge(one, false).counts, full.counts);
}

TEST(Rle, MalformedTextIsRefusedWithTheReason) {
  struct Case {
    const char* text;
    uint32_t height, width;
    const char* reason;
  };
  // Each expected reason only has to appear somewhere inside `why`. In the 100000 x 100000 case
  // there are 10^10 pixels, which is more than uint32_t counts can hold.
  const Case cases[] = {
      {"R45d00000000", 25, 25, "covers 235 pixels, but the image's 25 x 25 has 625"},
      {"R45d00000000b;1", 25, 25, "runs past the image's 25 x 25 = 625 pixels at character 15"},
      {"R45d0000 0000b;", 25, 25, "has the byte 0x20 at character 9, outside '0' to 'o'"},
      {"R45d0000~0000b;", 25, 25, "has the character '~' at character 9"},
      {"R45d00000000b", 25, 25, "ends inside the number that starts at character 13"},
      {"R45d00000000b;[", 25, 25, "ends inside the number that starts at character 15"},
      // 2 3 4, then 3 - 4: a delta below the run two before.
      {"234L", 4, 4, "gives run 4 a negative length (-1) at character 4"},
      {"5J", 4, 4, "gives run 2 a negative length (-6) at character 2"},
      {"oooooooooooo1", 4, 4, "has a number too large at character 1"},
      {"", 100000, 100000, "more than its runs can count"},
      {"", 2, 2, "covers 0 pixels, but the image's 2 x 2 has 4"},
  };
  for (const Case& c : cases) {
    orvoRle rle;
    std::string why;
    EXPECT_FALSE(orvo_rle_from_string(c.text, c.height, c.width, &rle, &why)) << c.text;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << ": " << why;
    // An rfind at position 0 checks that every reason starts with the shared prefix.
    EXPECT_EQ(why.rfind("the run-length mask ", 0), 0u) << why;
  }
  orvoRle empty;
  std::string why;
  // An image 0 pixels high has no pixels, so empty text is accepted, unlike the 2 x 2 case above.
  EXPECT_TRUE(orvo_rle_from_string("", 0, 7, &empty, &why)) << why;
}

TEST(Rle, TheReferenceFilesReadAndWriteBackUnchanged) {
  // Every mask of the benchmarks' GT and tracker files: the text it decodes
  // to is the text our encoder writes, and it covers its image.
  const char* files[] = {
      "mots-synthetic/gt/mot_challenge/MOTS-train/SYN11-01/gt/gt.txt",
      "mots-synthetic/gt/mot_challenge/MOTS-train/SYN11-04/gt/gt.txt",
      "mots-synthetic/trackers/mot_challenge/MOTS-train/poor/data/SYN11-02.txt",
      "kitti-mots-synthetic/gt/kitti/kitti_mots_val/label_02/0000.txt",
      "kitti-mots-synthetic/trackers/kitti/kitti_mots_val/fair/data/0001.txt",
  };
  size_t masks = 0, empty = 0;
  for (const char* name : files) {
    // ORVO_MASKS_DATA has to expand to a string literal, since it is joined to "/" by literal
    // concatenation.
    std::ifstream in(std::string(ORVO_MASKS_DATA "/") + name);
    ASSERT_TRUE(in) << name;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      int frame = 0, id = 0, cls = 0;
      uint32_t height = 0, width = 0;
      std::string text;
      // Each line must hold frame, id, class, height, width and the mask text, separated by
      // whitespace; a line of any other shape fails the test.
      ASSERT_TRUE(fields >> frame >> id >> cls >> height >> width >> text) << name << ": " << line;
      orvoRle rle;
      std::string why;
      ASSERT_TRUE(orvo_rle_from_string(text, height, width, &rle, &why)) << name << ": " << why;
      // The encoder must give back each file's own text character for character.
      EXPECT_EQ(orvo_rle_to_string(rle), text) << name << ": " << line;
      const uint64_t area = orvo_rle_area(rle);
      // Only masks from ground-truth files whose class is not 10 are required to cover at least 12
      // pixels.
      if (std::string(name).find("/gt/") != std::string::npos && cls != 10) {
        EXPECT_GE(area, 12u) << line;
      }
      empty += area == 0;
      ++masks;
    }
  }
  EXPECT_GT(masks, 3000u);
  // At least one mask in the files has no pixels, so empty masks are exercised too.
  EXPECT_GT(empty, 0u);  // poor's masks without pixels
}
