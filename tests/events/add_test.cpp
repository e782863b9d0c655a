/*
 * Tests adding annotation events to a set: shifting object IDs by an offset, the Catmull-Rom
 * spline that fills the frames between an object's annotations, the gap and box-count bounds that
 * make interpolation refuse and leave the set as it was, and reading a file into an empty or a
 * filled set. Interpolation returns 1 on success and -1 on refusal.
 */
#include <climits>

#include <gtest/gtest.h>

#include "events/orvo_event_add.h"
#include "support/event_asserts.h"
#include "support/temp_dir.h"

namespace {

// Every corner follows from x0 (y0 = 2 * x0, x1 = x0 + 10, y1 = 2 * x0 + 10), so at(13, 1, 30) is
// the box 30, 60, 40, 70, and each coordinate's spline can be checked from one number.
_orvoEvent at(int32_t frame, int32_t id, int32_t x0, int32_t type = 0) {
  return {frame, id, type, x0, 2 * x0, x0 + 10, 2 * x0 + 10};
}

std::vector<std::pair<int32_t, int32_t>> frame_and_x0(const orvoEventSet& set) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const _orvoEvent& e : set.events) out.emplace_back(e.frame, e.x0);
  return out;
}

}  // namespace

// A positive offset wraps in 32 bits, INT_MAX + 5 becoming INT_MIN + 4; an offset of 0 or below
// changes nothing.
TEST(AddOffset, OnlyPositiveOffsetsShiftIds) {
  struct Case {
    int32_t offset;
    std::vector<int32_t> ids;
  } cases[] = {{5, {6, 7, INT_MIN + 4}}, {0, {1, 2, INT_MAX}}, {-3, {1, 2, INT_MAX}}};
  for (const Case& c : cases) {
    orvoEventSet set;
    set.events = {at(0, 1, 0), at(0, 2, 0), at(0, INT_MAX, 0)};
    orvo_event_set_offset_ids(&set, c.offset);
    std::vector<int32_t> ids;
    for (const _orvoEvent& e : set.events) ids.push_back(e.id);
    EXPECT_EQ(ids, c.ids) << "offset " << c.offset;  // wraps, so IDs stay distinct
  }
}

// t = 0 gives the second control point, t = 1 the third, and t outside 0..1 is clamped. With the
// outer points equal to the ends, 0, 0, 30, 30 at t = 1/3 gives 0.5 * (30t + 90t^2 - 60t^3) =
// 80/9, the value the next test keeps as 8.
TEST(AddCatmullRom, PassesThroughTheControlPoints) {
  EXPECT_EQ(CatmullRom(3, 7.25f, -4, 9, 0.0f), 7.25f);
  EXPECT_EQ(CatmullRom(3, 7.25f, -4, 9, 1.0f), -4.0f);
  EXPECT_EQ(CatmullRom(3, 7.25f, -4, 9, 5.0f), -4.0f);  // t clamped
  EXPECT_EQ(CatmullRom(3, 7.25f, -4, 9, -1.0f), 7.25f);
  EXPECT_FLOAT_EQ(CatmullRom(0, 0, 30, 30, 1.0f / 3.0f), 80.0f / 9.0f);
}

// Each end serves as its own outer control point: frame 11 is t = 1/3 of the way from 0 to 30,
// 80/9 kept as 8, and frame 12 is 190/9 kept as 21. Events come out sorted by frame, and the frame
// list covers the whole span.
TEST(AddInterpolate, FillsEveryFrameOfEachObjectsSpan) {
  orvoEventSet set;
  set.events = {at(13, 1, 30, 2), at(10, 1, 0, 2)};  // out of frame order on purpose
  set.frames = {10, 13};
  set.types = {2};
  ASSERT_EQ(InterpolateEventSet(&set), 1);
  EXPECT_EQ(frame_and_x0(set),
            (std::vector<std::pair<int32_t, int32_t>>{{10, 0}, {11, 8}, {12, 21}, {13, 30}}));
  EXPECT_EQ(set.events[1].y1, 27);  // every coordinate is splined on its own: 10 + 60 * 8/27
  EXPECT_EQ(set.events[3].y1, 70);  // the last annotation is kept unchanged
  EXPECT_EQ(set.events[2].type, 2);
  EXPECT_EQ(set.frames, (std::vector<int32_t>{10, 11, 12, 13}));
  EXPECT_EQ(set.types, std::vector<int32_t>{2});
}

// Objects come out in the order their IDs first appear (2, then 1, then 9), each sorted by frame,
// and the frame list is rebuilt from the resulting events.
TEST(AddInterpolate, GroupsByObjectInOrderOfFirstAppearance) {
  orvoEventSet set;
  set.events = {at(5, 2, 100), at(3, 1, 0), at(7, 2, 100), at(40, 9, 50), at(4, 1, 0)};
  set.frames = {3, 4, 5, 7, 40, 99};  // 99 named only by a frame line: dropped
  ASSERT_EQ(InterpolateEventSet(&set), 1);
  std::vector<std::pair<int32_t, int32_t>> ids_frames;
  for (const _orvoEvent& e : set.events) ids_frames.emplace_back(e.id, e.frame);
  EXPECT_EQ(ids_frames,
            (std::vector<std::pair<int32_t, int32_t>>{{2, 5}, {2, 6}, {2, 7}, {1, 3}, {1, 4}, {9, 40}}));
  EXPECT_EQ(set.frames, (std::vector<int32_t>{3, 4, 5, 6, 7, 40}));
  EXPECT_EQ(set.events[5].x0, 50);  // a lone annotation is copied
}

// Over frames 5..8 the control points are 0, 40, 40, 40: t = 1/3 gives about 42.96 and t = 2/3
// about 41.48, kept as 42 and 41.
TEST(AddInterpolate, TwoAnnotationsInOneFrame) {
  orvoEventSet set;
  set.events = {at(5, 1, 0), at(5, 1, 40), at(8, 1, 40)};
  ASSERT_EQ(InterpolateEventSet(&set), 1);
  // The empty interval emits nothing; the later box is used from frame 5 on,
  // and the earlier one still bends the curve as its outer control point.
  EXPECT_EQ(frame_and_x0(set),
            (std::vector<std::pair<int32_t, int32_t>>{{5, 40}, {6, 42}, {7, 41}, {8, 40}}));
}

TEST(AddInterpolate, NegativeFramesOrderSignedWithinAnObject) {
  orvoEventSet set;
  set.events = {at(1, 1, 30), at(-2, 1, 0)};
  ASSERT_EQ(InterpolateEventSet(&set), 1);
  ASSERT_EQ(set.event_count(), 4u);
  EXPECT_EQ(set.events.front().frame, -2);
  EXPECT_EQ(set.frames, (std::vector<int32_t>{0, 1, -2, -1}));  // list order is unsigned
}

TEST(AddInterpolate, RefusesASpanTooLargeAndLeavesTheSet) {
  orvoEventSet set;
  set.events = {at(INT_MIN, 1, 0), at(INT_MAX, 1, 0)};
  set.frames = {INT_MAX, INT_MIN};
  EXPECT_EQ(InterpolateEventSet(&set), -1);
  EXPECT_EQ(set.event_count(), 2u);
  EXPECT_EQ(set.frames, (std::vector<int32_t>{INT_MAX, INT_MIN}));
}

// The second argument bounds the frame gap between consecutive annotations of one object, and the
// third bounds the boxes made. Object 9's gap is 100000002 - 2, one over the bound. Once that
// annotation is removed, object 4's span 1..11 gives 11 boxes and object 9's lone frame gives one
// more: 12 in all.
TEST(AddInterpolate, RefusesAGapWiderThanTheBound) {
  orvoEventSet set;
  set.events = {at(1, 4, 0), at(11, 4, 0), at(2, 9, 0), at(100000002, 9, 0)};
  std::string why;
  EXPECT_EQ(orvo_event_set_interpolate(&set, 99999999, kOrvoMaxInterpolatedBoxes, &why), -1);
  EXPECT_EQ(why,
            "object 9 has a gap of 100000000 frames (from frame 2 to frame 100000002), more than the "
            "99999999 that interpolation fills");
  EXPECT_EQ(set.event_count(), 4u);
  set.events.pop_back();
  // Spans of 11 and 1 frames: 12 boxes.
  orvoEventSet copy = set;
  EXPECT_EQ(orvo_event_set_interpolate(&copy, 10, 11, &why), -1);
  EXPECT_EQ(why, "interpolation would make 12 boxes, more than the 11 it makes at most");
  EXPECT_EQ(copy.event_count(), 3u);
  EXPECT_EQ(orvo_event_set_interpolate(&set, 10, 12, &why), 1) << "a gap as wide as the bound is filled";
  EXPECT_EQ(set.event_count(), 12u);
}

// The second option is the ID offset, so object 3 becomes 103. A gap of 1000002 is over the
// default bound of 1000000. The message names the quoted file and the file's own ID 3, and the set
// stays empty.
TEST(AddFile, InterpolationRefusalNamesTheFileAndTheFilesId) {
  TempDir dir;
  const std::string path =
      dir.write("far.txt", "frame 1\nobject 3 10 10 5 5\nframe 1000003\nobject 3 10 10 5 5\n");
  orvoEventSet set;
  std::string why;
  orvoAddOptions options{0, 100, true};
  EXPECT_EQ(options.max_gap, kOrvoMaxInterpolationGap);
  EXPECT_EQ(options.max_boxes, kOrvoMaxInterpolatedBoxes);
  EXPECT_EQ(orvo_event_set_add_file(&set, path, options, &why), -1);
  EXPECT_EQ(why,
            "\"" + path +
                "\": object 3 has a gap of 1000002 frames (from frame 1 to frame 1000003), more than the "
                "1000000 that interpolation fills");
  EXPECT_TRUE(orvo_event_set_is_empty(&set));
  options.max_gap = 2000000;
  ASSERT_EQ(orvo_event_set_add_file(&set, path, options, &why), 1) << why;
  EXPECT_EQ(set.event_count(), 1000003u);
  EXPECT_EQ(set.events.back().id, 103);
}

TEST(AddInterpolate, FrameListIsTheUnionOfTheObjectsSpans) {
  orvoEventSet set;
  // Spans 3..6 and 5..9 overlap, 20 stands alone, -3..-1 lie below zero.
  set.events = {at(6, 1, 0), at(5, 2, 0), at(20, 3, 0), at(-1, 4, 0), at(3, 1, 0), at(9, 2, 0), at(-3, 4, 0)};
  ASSERT_EQ(InterpolateEventSet(&set), 1);
  EXPECT_EQ(set.frames, (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9, 20, -3, -2, -1}));
  EXPECT_EQ(set.event_count(), 4u + 5u + 1u + 3u);
}

// Between x0 10 at frame 2 and x0 22 at frame 5, the spline gives 13.56 and 18.44, kept as 13 and
// 18. A filled set gets the same four events after its own and keeps its default_type.
TEST(AddFile, AddingToAnEmptyOrAFilledSetMergesTheSame) {
  TempDir dir;
  const std::string path =
      dir.write("sparse.txt", "frame 2\nobject 1 10 10 5 5\nframe 5\nobject 1 16 10 5 5\n");
  orvoEventSet empty, filled;
  empty.default_type = filled.default_type = 9;
  filled.events = {at(1, 7, 0)};
  filled.frames = {1};
  filled.types = {9};
  std::string why;
  ASSERT_EQ(orvo_event_set_add_file(&empty, path, {3, 10, true}, &why), 1) << why;
  ASSERT_EQ(orvo_event_set_add_file(&filled, path, {3, 10, true}, &why), 1) << why;
  EXPECT_EQ(frame_and_x0(empty),
            (std::vector<std::pair<int32_t, int32_t>>{{2, 10}, {3, 13}, {4, 18}, {5, 22}}));
  EXPECT_EQ(empty.frames, (std::vector<int32_t>{2, 3, 4, 5}));
  EXPECT_EQ(empty.types, std::vector<int32_t>{3});
  EXPECT_EQ(empty.default_type, 9);
  EXPECT_EQ(empty.events[0].id, 11);
  ASSERT_EQ(filled.event_count(), 5u);
  expect_events({filled.events.begin() + 1, filled.events.end()}, empty.events,
                "the same events after the old ones");
  EXPECT_EQ(filled.frames, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(filled.types, (std::vector<int32_t>{9, 3}));
}
