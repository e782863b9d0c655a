// What adding a file to a set does to the freshly read set before the merge:
// shifting its object IDs and interpolating each object to every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "events/orvo_event_files.h"
#include "events/orvo_event_set.h"

struct orvoMotRow;  // events/orvo_event_mot.h

// Adds offset to every id when offset > 0 (wrapping at the 32-bit range, so
// distinct IDs stay distinct); an offset of 0 or below changes nothing.
int orvo_event_set_offset_ids(orvoEventSet* set, int32_t offset);

// What interpolation makes at most unless told otherwise. It makes a box for
// every frame of each object's span, so a file of two lines could otherwise
// ask for gigabytes: the widest gap between two annotations of one object,
// and all the boxes it makes (2.8 GB of them).
inline constexpr int64_t kOrvoMaxInterpolationGap = 1000000;
inline constexpr uint64_t kOrvoMaxInterpolatedBoxes = 100000000;

// Replaces events and frames by one box per frame of each object's annotated
// span, Catmull-Rom interpolated between its annotations. -1, with the set
// untouched and *why saying what is wrong, when two annotations of one object
// lie more than max_gap frames apart (naming the object and the frames), the
// result would hold more than max_boxes boxes or would not fit in memory.
int orvo_event_set_interpolate(orvoEventSet* set, int64_t max_gap, uint64_t max_boxes,
                               std::string* why = nullptr);
// The same without a bound on the gaps.
int InterpolateEventSet(orvoEventSet* set);

float CatmullRom(float p0, float p1, float p2, float p3, float t);

// How a file is added to a set.
struct orvoAddOptions {
  int32_t type = 0;    // given to the events of a text file
  int32_t offset = 0;  // added to every ID when above 0
  bool interpolate = false;
  int64_t max_gap = kOrvoMaxInterpolationGap;      // the widest gap that interpolation fills
  uint64_t max_boxes = kOrvoMaxInterpolatedBoxes;  // the most boxes that it makes
  orvoFileFormat format = orvoFileFormat::automatic;  // the reader the file goes to
};

// Adding a file to a set: reads it into a fresh set, interpolates when asked,
// shifts its IDs and merges the result into target. -1, with target untouched
// and *why naming the file and the reason, when the file cannot be read or
// its interpolation is refused. *mot_rows, when given, receives what
// orvo_event_set_load gives it, once the file is added.
int orvo_event_set_add_file(orvoEventSet* target, const std::string& path, const orvoAddOptions& options,
                            std::string* why = nullptr, std::vector<std::string>* warnings = nullptr,
                            std::vector<orvoMotRow>* mot_rows = nullptr);
