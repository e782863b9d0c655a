// MOTChallenge files. The box reader keeps real coordinates for the standard
// metrics; the event-set reader converts them to whole pixels.
#include "events/orvo_event_mot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unordered_set>

#include "base/orvo_files.h"
#include "base/orvo_lines.h"
#include "base/orvo_numbers.h"
#include "base/orvo_require.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Splits a line into its fields: by commas when it has any, else by white
// space. A trailing comma adds no field.
void split_fields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  if (line.find(',') != std::string_view::npos) {
    size_t start = 0;
    while (true) {
      const size_t comma = line.find(',', start);
      fields.push_back(trim(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (fields.size() > 1 && fields.back().empty()) fields.pop_back();
    return;
  }
  size_t p = 0;
  while (p < line.size()) {
    while (p < line.size() && is_blank(line[p])) ++p;
    size_t start = p;
    while (p < line.size() && !is_blank(line[p])) ++p;
    if (p > start) fields.push_back(line.substr(start, p - start));
  }
}

// A decimal or exponent number as Python's float() reads it, "+" allowed.
bool parse_number(std::string_view text, double& value) {
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool whole_number(double value, int32_t& out) {
  if (value != std::trunc(value) || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  out = static_cast<int32_t>(value);
  return true;
}

std::string line_message(size_t number, const std::string& what) {
  std::string text = "line ";
  orvo_append_int(text, static_cast<int64_t>(number));
  return text + ": " + what;
}

// A plain decimal ("-12", "1134.563"), read exactly; anything else is left
// to from_chars.
const char* parse_short_decimal(const char* p, const char* end, double& value) {
  const bool negative = p < end && *p == '-';
  const char* q = negative ? p + 1 : p;
  if (!orvo_read_plain_decimal(q, end, value)) return nullptr;
  if (negative) value = -value;
  return q;
}

// The common line in one pass: at least six comma-separated finite numbers,
// no "+" signs. Anything else is left to the careful path, which also names
// what is wrong.
bool parse_plain(std::string_view line, double values[9]) {
  const char* p = line.data();
  const char* end = p + line.size();
  size_t count = 0;
  bool comma = false;
  while (true) {
    while (p < end && is_blank(*p)) ++p;
    if (p == end) return comma && count >= 6;  // after a trailing comma
    double value = 0.0;
    const char* next = parse_short_decimal(p, end, value);
    if (!next) {
      const auto [stop, ec] = std::from_chars(p, end, value);
      if (ec != std::errc() || !std::isfinite(value)) return false;
      next = stop;
    }
    if (count < 9) values[count] = value;
    ++count;
    p = next;
    while (p < end && is_blank(*p)) ++p;
    if (p == end) return comma && count >= 6;
    if (*p != ',') return false;
    comma = true;
    ++p;
  }
}

void fill_row(const double values[9], orvoMotRow* row) {
  row->left = values[2];
  row->top = values[3];
  row->width = values[4];
  row->height = values[5];
  row->confidence = values[6];
  row->object_class = orvo_real_to_int(values[7]);
  row->visibility = values[8];
}

}  // namespace

bool orvo_mot_parse_line(std::string_view line, orvoMotRow* row, bool* blank, std::string* reason) {
  double values[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
  if (parse_plain(line, values) && whole_number(values[0], row->frame) && whole_number(values[1], row->id)) {
    *blank = false;
    fill_row(values, row);
    return true;
  }
  std::fill(values, values + 9, 0.0);
  values[6] = values[7] = values[8] = 1.0;
  thread_local std::vector<std::string_view> fields;
  *blank = trim(line).empty();
  if (*blank) return false;
  split_fields(line, fields);
  if (fields.size() < 6) {
    *reason = std::to_string(fields.size()) + (fields.size() == 1 ? " value" : " values") +
              ", a box needs at least 6 (frame, id, left, top, width, height)";
    return false;
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    double value = 0.0;
    if (!parse_number(fields[i], value)) {
      *reason = "value " + std::to_string(i + 1) + " (\"" + std::string(fields[i]) + "\") is not a number";
      return false;
    }
    if (!std::isfinite(value)) {
      *reason = "value " + std::to_string(i + 1) + " (\"" + std::string(fields[i]) + "\") is not finite";
      return false;
    }
    if (i < 9) values[i] = value;
  }
  if (!whole_number(values[0], row->frame)) {
    *reason = "the frame (\"" + std::string(fields[0]) + "\") is not a whole number";
    return false;
  }
  if (!whole_number(values[1], row->id)) {
    *reason = "the id (\"" + std::string(fields[1]) + "\") is not a whole number";
    return false;
  }
  fill_row(values, row);
  return true;
}

bool orvo_mot_read(const std::string& path, std::vector<orvoMotRow>* rows, std::string* why) {
  rows->clear();
  std::error_code unknown;
  const uintmax_t bytes = std::filesystem::file_size(path, unknown);
  if (!unknown) rows->reserve(static_cast<size_t>(bytes / 48));  // a typical line's length
  std::string error;
  const bool read = orvo_read_lines(path, why, [&](std::string_view text, size_t number) {
    orvoMotRow row;
    bool blank = false;
    std::string reason;
    if (orvo_mot_parse_line(text, &row, &blank, &reason)) {
      rows->push_back(row);
    } else if (!blank) {
      error = line_message(number, reason);
      return false;
    }
    return true;
  });
  if (read && !error.empty()) {
    if (why) *why = orvo_file_message(path, error);
    return false;
  }
  return read;
}

bool orvo_mot_is_mot_file(const std::string& path) {
  // A look at the first line would take it from a pipe or standard input.
  if (!orvo_can_read_twice(path)) return false;
  bool mot = false;
  orvo_read_lines(path, nullptr, [&](std::string_view text, size_t) {
    if (trim(text).empty()) return true;
    std::vector<std::string_view> fields;
    split_fields(text, fields);
    double value = 0.0;
    mot =
        text.find(',') != std::string_view::npos && fields.size() >= 6 &&
        std::all_of(fields.begin(), fields.end(), [&](std::string_view f) { return parse_number(f, value); });
    return false;
  });
  return mot;
}

int orvo_event_set_load_mot(orvoEventSet* set, const std::string& path, std::string* why,
                            orvoWarnings* warnings, std::vector<orvoMotRow>* read_rows) {
  ORVO_REQUIRE(set);
  std::vector<orvoMotRow> rows;
  if (!orvo_mot_read(path, &rows, why)) return -1;

  std::vector<_orvoEvent> events;
  events.reserve(rows.size());
  std::vector<int32_t> frames;
  std::unordered_set<int32_t> seen_frames;
  std::unordered_set<uint64_t> seen_boxes;
  size_t repeated = 0;
  const orvoMotRow* first_repeated = nullptr;
  for (const orvoMotRow& row : rows) {
    events.push_back({row.frame, row.id, set->default_type, orvo_real_to_int(row.left),
                      orvo_real_to_int(row.top), orvo_real_to_int(row.left + row.width),
                      orvo_real_to_int(row.top + row.height)});
    if (seen_frames.insert(row.frame).second) frames.push_back(row.frame);
    const uint64_t key = uint64_t{static_cast<uint32_t>(row.frame)} << 32 | static_cast<uint32_t>(row.id);
    if (warnings && !seen_boxes.insert(key).second && repeated++ == 0) first_repeated = &row;
  }
  if (warnings && repeated > 0) {
    warnings->push_back(orvo_file_message(
        path, std::to_string(repeated) + (repeated == 1 ? " box repeats" : " boxes repeat") +
                  " an ID already given in its frame, the first: frame " +
                  std::to_string(first_repeated->frame) + ", ID " + std::to_string(first_repeated->id)));
  }
  set->events = std::move(events);
  set->frames = std::move(frames);
  set->types.assign(1, set->default_type);
  orvo_event_set_sort_frames(set);
  if (read_rows) *read_rows = std::move(rows);
  return 1;
}

bool orvo_mot_read_seqinfo(const std::string& path, int32_t* length, std::string* why) {
  std::string section;
  std::string value;
  const bool read = orvo_read_lines(path, why, [&](std::string_view text, size_t) {
    text = trim(text);
    if (text.empty() || text.front() == ';' || text.front() == '#') return true;
    if (text.front() == '[') {
      section = std::string(trim(text.substr(1, text.find(']') - 1)));
      return true;
    }
    const size_t equals = text.find_first_of("=:");
    if (section != "Sequence" || equals == std::string_view::npos) return true;
    std::string key(trim(text.substr(0, equals)));
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (key == "seqlength") value = std::string(trim(text.substr(equals + 1)));
    return true;
  });
  if (!read) return false;
  int32_t parsed = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || parsed < 1) {
    if (why) {
      *why = orvo_file_message(path, value.empty()
                                         ? "has no seqLength in its [Sequence] section"
                                         : "seqLength \"" + value + "\" is not a positive whole number");
    }
    return false;
  }
  *length = parsed;
  return true;
}

bool orvo_mot_read_seqmap(const std::string& path, std::vector<std::string>* names, std::string* why) {
  names->clear();
  return orvo_read_lines(path, why, [&](std::string_view text, size_t number) {
    const std::string_view name = trim(text.substr(0, text.find(',')));
    if (number > 1 && !name.empty()) names->emplace_back(name);
    return true;
  });
}
