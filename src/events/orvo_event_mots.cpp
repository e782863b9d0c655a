// Instance-mask tracking files (MOTS Challenge, KITTI MOTS): one mask a line,
// "frame id class_id img_height img_width rle".
#include <charconv>
#include <cmath>
#include <limits>

#include "base/orvo_files.h"
#include "base/orvo_lines.h"
#include "events/orvo_event_dataset.h"
#include "events/orvo_event_warnings.h"

namespace {

// The field separators are space, tab, carriage return, vertical tab and form feed; a run of them
// counts as one.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Yields views into `line`, so they live only as long as its text; leading or trailing blanks make
// no empty field, and an all-blank line yields no fields at all.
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

// A whole number from low to high, written as an integer or a real without
// a fraction; false with *reason naming the field.
bool parse_whole(std::string_view text, const char* name, int64_t low, int64_t high, int64_t* value,
                 std::string* reason) {
  std::string_view digits = text;
  // from_chars does not accept a leading '+', so it is dropped here first; the message still
  // quotes the field as written.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double real = 0.0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), real);
  // The whole field must be consumed, finite and without a fraction: "12" and "12.0" give 12,
  // while "12.5", "12x", "inf" and "1e400" (out of range for from_chars) all fail.
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(real) ||
      real != std::trunc(real)) {
    *reason = std::string("the ") + name + " (" + orvo_excerpt(text) + ") is not a whole number";
    return false;
  }
  // The range is checked on the double before the cast, so no value beyond int64 reaches the
  // conversion.
  if (real < static_cast<double>(low) || real > static_cast<double>(high)) {
    *reason = std::string("the ") + name + " (" + orvo_excerpt(text) + ") is outside " + std::to_string(low) +
              " to " + std::to_string(high);
    return false;
  }
  *value = static_cast<int64_t>(real);
  return true;
}

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

}  // namespace

// The box is written only after all six fields parse; its corners are the decoded mask's extent
// from orvo_rle_box, its type is the class, and the mask is decoded against the line's own height
// and width.
bool orvo_mots_parse_line(const std::vector<std::string_view>& fields, orvoDatasetBox* box, orvoRle* mask,
                          std::string* reason) {
  if (fields.size() != 6) {
    *reason = orvo_count(fields.size(), "field", "fields") +
              ", a mask line has 6 (frame id class_id img_height img_width rle)";
    return false;
  }
  int64_t frame = 0, id = 0, type = 0, height = 0, width = 0;
  // Frame runs from 0 to one below the int32 maximum and id may be negative; both image sides must
  // be at least 1, so the uint32_t casts below cannot wrap.
  if (!parse_whole(fields[0], "frame", 0, kInt32Max - 1, &frame, reason) ||
      !parse_whole(fields[1], "id", std::numeric_limits<int32_t>::min(), kInt32Max, &id, reason) ||
      !parse_whole(fields[2], "class", 0, kInt32Max, &type, reason) ||
      !parse_whole(fields[3], "image height", 1, kInt32Max, &height, reason) ||
      !parse_whole(fields[4], "image width", 1, kInt32Max, &width, reason)) {
    return false;
  }
  if (!orvo_rle_from_string(fields[5], static_cast<uint32_t>(height), static_cast<uint32_t>(width), mask,
                            reason)) {
    return false;
  }
  box->frame = static_cast<int32_t>(frame);
  box->id = static_cast<int32_t>(id);
  box->type = static_cast<int32_t>(type);
  const orvoRleBox extent = orvo_rle_box(*mask);
  box->x1 = extent.x1;
  box->y1 = extent.y1;
  box->x2 = extent.x2;
  box->y2 = extent.y2;
  // Mask lines carry no confidence, so every box scores 1.
  box->score = 1.0;
  return true;
}

// Fills parallel arrays in file order: boxes, their masks, and the line each came from, with
// box.mask indexing masks; lines of blanks only are skipped.
bool orvo_mots_read(const std::string& path, orvoDatasetFile* file, orvoWarnings*, std::string* why) {
  *file = orvoDatasetFile{};
  std::string error;
  std::vector<std::string_view> fields;
  // 0 until the first mask has been read; afterwards it is that mask's line number, which the
  // size-mismatch message quotes.
  size_t first_line = 0;
  const bool read = orvo_read_lines(path, why, [&](std::string_view text, size_t number) {
    split_fields(text, fields);
    if (fields.empty()) return true;
    orvoDatasetBox box;
    orvoRle mask;
    std::string reason;
    if (!orvo_mots_parse_line(fields, &box, &mask, &reason)) {
      // The message is held in `error` and is turned into *why, with the file named, only after
      // reading ends.
      error = "line " + std::to_string(number) + ": " + reason;
      return false;
    }
    // One image size for the whole sequence: masks of two sizes have no IoU.
    if (first_line == 0) {
      first_line = number;
      file->image_height = mask.height;
      file->image_width = mask.width;
    } else if (mask.height != file->image_height || mask.width != file->image_width) {
      error = "line " + std::to_string(number) + ": the mask is " + std::to_string(mask.height) + " x " +
              std::to_string(mask.width) + " pixels (height x width), but line " + std::to_string(first_line) +
              "'s is " + std::to_string(file->image_height) + " x " + std::to_string(file->image_width);
      return false;
    }
    // Index of the mask about to be appended, which keeps each box paired with its mask.
    box.mask = static_cast<uint32_t>(file->masks.size());
    file->boxes.push_back(box);
    file->masks.push_back(std::move(mask));
    // Line numbers beyond the uint32 range are stored as UINT32_MAX.
    file->lines.push_back(static_cast<uint32_t>(std::min<size_t>(number, UINT32_MAX)));
    return true;
  }, orvoLineEnds::any);
  if (!read) return false;
  if (!error.empty()) {
    if (why) *why = orvo_file_message(path, error);
    return false;
  }
  return true;
}
