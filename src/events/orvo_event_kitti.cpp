// KITTI 2D-box tracking files: one box a line, fields separated by white
// space.
#include <charconv>
#include <cmath>
#include <limits>

#include "base/orvo_files.h"
#include "base/orvo_lines.h"
#include "base/orvo_numbers.h"
#include "events/orvo_event_dataset.h"
#include "events/orvo_event_warnings.h"

namespace {

// Fields after the tenth are ignored, except the score at kScoreField.
constexpr size_t kFields = 10;  // frame id type truncated occluded alpha left top right bottom
// Index of the eighteenth field; a line with 17 or fewer fields keeps the score at 1.0.
constexpr size_t kScoreField = 17;
// Frames count from 0 and are evaluated as timesteps from 1, which must fit
// 32 bits.
constexpr int32_t kLastFrame = std::numeric_limits<int32_t>::max() - 1;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Runs of blanks separate fields, so leading, trailing or repeated blanks give no empty field: "
// 0\t\t1 Car " yields three fields.
void split_fields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  size_t p = 0;
  while (p < line.size()) {
    while (p < line.size() && is_blank(line[p])) ++p;
    const size_t start = p;
    while (p < line.size() && !is_blank(line[p])) ++p;
    if (p > start) fields.push_back(line.substr(start, p - start));
  }
}

// std::from_chars rejects a leading "+", so one is dropped first; the whole text must be consumed
// and the value finite, so "inf", "nan" and "1x" fail.
bool parse_real(std::string_view text, double& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// A whole number from low to high; false with *what saying why not.
bool parse_whole(std::string_view text, int32_t low, int32_t high, int32_t& value, std::string* what) {
  double real = 0.0;
  // Whole means the real equals its truncation: "3", "3.0" and "3e2" pass, "1.5" fails.
  if (!parse_real(text, real) || real != std::trunc(real)) {
    *what = low == 0 ? "is not a whole number from 0" : "is not a whole number";
    return false;
  }
  // With a floor of 0 the message stays the same for negatives, so frame "-1" gives "is not a
  // whole number from 0".
  if (real < low) {
    *what = low == 0 ? "is not a whole number from 0" : "is too small (the smallest is " + std::to_string(low) + ")";
    return false;
  }
  if (real > high) {
    *what = "is too large (the largest is " + std::to_string(high) + ")";
    return false;
  }
  // The cast cannot overflow, since real now lies within low and high.
  value = static_cast<int32_t>(real);
  return true;
}

constexpr const char* kFieldNames[] = {"frame", "id",   "type", "truncated", "occluded",
                                       "alpha", "left", "top",  "right",     "bottom"};

// One line as a box; false with *reason saying what is wrong.
bool parse_line(const std::vector<std::string_view>& fields, orvoDatasetBox* box, std::string* reason) {
  if (fields.size() < kFields) {
    *reason = orvo_count(fields.size(), "field", "fields") +
              ", a box needs at least 10 (frame id type truncated occluded alpha left top right bottom)";
    return false;
  }
  double values[kFields] = {};
  // The type (field 2) is a word, matched at orvo_dataset_type below; every other field of the ten
  // must be a finite number, checked in order so the first bad one is named.
  for (size_t i = 0; i < kFields; ++i) {
    if (i == 2) continue;
    if (!parse_real(fields[i], values[i])) {
      *reason =
          std::string("the ") + kFieldNames[i] + " (" + orvo_excerpt(fields[i]) + ") is not a finite number";
      return false;
    }
  }
  std::string what;
  // Capping at kLastFrame keeps frame + 1 within 32 bits.
  if (!parse_whole(fields[0], 0, kLastFrame, box->frame, &what)) {
    *reason = "the frame (" + orvo_excerpt(fields[0]) + ") " + what;
    return false;
  }
  // Any 32-bit id is accepted here; the caller decides what a negative id means.
  if (!parse_whole(fields[1], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), box->id,
                   &what)) {
    *reason = "the id (" + orvo_excerpt(fields[1]) + ") " + what;
    return false;
  }
  box->type = orvo_dataset_type(orvoDatasetFormat::kitti, fields[2]);
  // orvo_dataset_type gives a negative type for a word it does not know.
  if (box->type < 0) {
    *reason =
        "the type " + orvo_excerpt(fields[2]) +
        " is none of Car, Van, Truck, Pedestrian, Person (Person_sitting), Cyclist, Tram, Misc, DontCare";
    return false;
  }
  // Truncation and occlusion are cut to integers, as the reference reads them.
  box->truncation = orvo_real_to_int(values[3]);
  box->occlusion = orvo_real_to_int(values[4]);
  box->x1 = values[6];
  box->y1 = values[7];
  box->x2 = values[8];
  box->y2 = values[9];
  box->score = 1.0;
  if (fields.size() > kScoreField && !parse_real(fields[kScoreField], box->score)) {
    *reason = "the score (" + orvo_excerpt(fields[kScoreField]) + ") is not a finite number";
    return false;
  }
  return true;
}

// Compared with box.type so that rows of this type keep a negative id.
constexpr int32_t kDontCare = 8;

}  // namespace

// Clears the file's boxes and frames first; a line that fails stops the load with its line number,
// so no partial result is reported as success.
bool orvo_kitti_read(const std::string& path, orvoDatasetFile* file, orvoWarnings* warnings,
                     std::string* why) {
  file->boxes.clear();
  file->frames.clear();
  std::string error;
  std::vector<std::string_view> fields;
  // The number of rows skipped for a negative id, and the line of the first, for a single warning.
  size_t negative = 0, first_negative = 0;
  const bool read = orvo_read_lines(path, why, [&](std::string_view text, size_t number) {
    split_fields(text, fields);
    // Lines of only blanks are skipped.
    if (fields.empty()) return true;
    orvoDatasetBox box;
    std::string reason;
    if (!parse_line(fields, &box, &reason)) {
      // Kept in error and turned into *why after reading, so the message names the file.
      error = "line " + std::to_string(number) + ": " + reason;
      return false;
    }
    // DontCare regions keep their id (often -1); other rows of a negative id
    // are no object.
    if (box.id < 0 && box.type != kDontCare) {
      // The post-increment is zero only on the first skipped row, which records its line.
      if (negative++ == 0) first_negative = number;
      return true;
    }
    file->boxes.push_back(box);
    return true;
  }, orvoLineEnds::any);
  if (!read) return false;
  if (!error.empty()) {
    if (why) *why = orvo_file_message(path, error);
    return false;
  }
  if (warnings && negative > 0) {
    warnings->push_back(orvo_file_message(path, orvo_count(negative, "row", "rows") +
                                                    " of a negative id skipped (the first is line " +
                                                    std::to_string(first_negative) + ")"));
  }
  return true;
}
