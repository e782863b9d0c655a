// What a timeline view draws: one row per track, each with the stretches of
// time in which the track was in one state (a colour and a look) and the
// moments marked on it. Time is an index from 0 to length - 1. Plain data
// without Qt, so that it can be made on a worker thread.
#pragma once

#include <cstdint>
#include <vector>

enum class TTimelineLook : uint8_t {
    Bar, // a full-height bar
    Thin, // a thin bar in the middle of the row
    Hatched, // a grey hatched bar: not evaluated
};

enum class TTimelineMarkKind : uint8_t { Switch, Fragment };

struct TTimelineSegment {
    int32_t first = 0; // time indices, inclusive
    int32_t last = 0;
    uint32_t rgb = 0; // 0xRRGGBB
    TTimelineLook look = TTimelineLook::Bar;
};

struct TTimelineMark {
    int32_t at = 0;
    TTimelineMarkKind kind = TTimelineMarkKind::Switch;
};

struct TTimelineRow {
    int32_t id = 0;
    int32_t first = 0; // the track's life, drawn as a line under its segments
    int32_t last = -1;
    // Its segments and marks, in time order: [begin, end) of the data's arrays.
    uint32_t segment_begin = 0, segment_end = 0;
    uint32_t mark_begin = 0, mark_end = 0;
};

struct TTimelineData {
    int32_t length = 0;
    std::vector<TTimelineRow> rows;
    std::vector<TTimelineSegment> segments;
    std::vector<TTimelineMark> marks;
};
