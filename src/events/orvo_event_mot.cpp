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
#include "events/orvo_event_lines.h"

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

enum class Number { ok, no, too_large };

// A decimal or exponent number as Python's float() reads it, "+" allowed; one
// too small for a real becomes 0 or a subnormal as there, one too large is
// told apart.
Number parse_number(std::string_view text, double& value) {
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return Number::no;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return Number::no;
  if (ec == std::errc()) return Number::ok;
  if (ec != std::errc::result_out_of_range) return Number::no;
  const std::string copy(text);
  value = strtod_l(copy.c_str(), nullptr, orvo_classic_locale());
  return std::isinf(value) ? Number::too_large : Number::ok;
}

bool is_number(std::string_view text) {
  double value = 0.0;
  return parse_number(text, value) != Number::no;
}

// A box line's form: six or more numbers separated by commas, or by white
// space when there are six or more than seven of them, since seven numbers
// separated by white space are the text files' own numeric form.
bool box_form(std::string_view line, std::vector<std::string_view>& fields) {
  split_fields(line, fields);
  const bool commas = line.find(',') != std::string_view::npos;
  return fields.size() >= 6 && (commas || fields.size() != 7) &&
         std::all_of(fields.begin(), fields.end(), is_number);
}

// A header line: six or more fields, not one of them a number.
bool header_form(std::string_view line, std::vector<std::string_view>& fields) {
  split_fields(line, fields);
  return fields.size() >= 6 && std::none_of(fields.begin(), fields.end(),
                                            [](std::string_view f) { return f.empty() || is_number(f); });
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
    const Number number = parse_number(fields[i], value);
    if (number != Number::ok) {
      *reason = "value " + std::to_string(i + 1) + " (\"" + std::string(fields[i]) +
                (number == Number::no ? "\") is not a number" : "\") is too large");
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

namespace {

// Every box of the lines; a header as the first line that is not empty is
// skipped.
bool read_rows(orvoLineReader& lines, const std::string& path, std::vector<orvoMotRow>* rows,
               std::string* why) {
  std::string_view text;
  size_t number = 0;
  bool first = true;
  std::vector<std::string_view> fields;
  std::string reason;
  while (lines.next(text, number)) {
    orvoMotRow row;
    bool blank = false;
    if (orvo_mot_parse_line(text, &row, &blank, &reason)) {
      rows->push_back(row);
    } else if (!blank && !(first && header_form(text, fields))) {
      if (why) *why = orvo_file_message(path, line_message(number, reason));
      return false;
    }
    first = first && blank;
  }
  if (lines.failed()) {
    if (why) *why = lines.error();
    return false;
  }
  return true;
}

// Reserved from a regular file's size: a typical line is 48 bytes.
void reserve_rows(const std::string& path, std::vector<orvoMotRow>* rows) {
  std::error_code unknown;
  const uintmax_t bytes = std::filesystem::file_size(path, unknown);
  if (!unknown) rows->reserve(static_cast<size_t>(bytes / 48));
}

}  // namespace

bool orvo_mot_read(const std::string& path, std::vector<orvoMotRow>* rows, std::string* why) {
  rows->clear();
  orvoLineReader lines;
  if (!lines.open(path, why)) return false;
  reserve_rows(path, rows);
  return read_rows(lines, path, rows, why);
}

bool orvo_mot_is_mot_start(orvoLineReader& lines) {
  std::string_view text;
  size_t number = 0;
  std::vector<std::string_view> fields;
  bool after_header = false;
  while (lines.next(text, number)) {
    if (trim(text).empty()) continue;
    if (box_form(text, fields)) return true;
    if (after_header || !header_form(text, fields)) return false;
    after_header = true;
  }
  return false;
}

bool orvo_mot_is_mot_file(const std::string& path) {
  // A look at the first lines would take them from a pipe or standard input.
  if (!orvo_can_read_twice(path)) return false;
  orvoLineReader lines;
  return lines.open(path, nullptr) && orvo_mot_is_mot_start(lines);
}

int orvo_event_set_read_mot(orvoEventSet* set, orvoLineReader& lines, const std::string& path,
                            std::string* why, orvoWarnings* warnings,
                            std::vector<orvoMotRow>* read_rows_out) {
  ORVO_REQUIRE(set);
  std::vector<orvoMotRow> rows;
  reserve_rows(path, &rows);
  if (!read_rows(lines, path, &rows, why)) return -1;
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
  if (read_rows_out) *read_rows_out = std::move(rows);
  return 1;
}

int orvo_event_set_load_mot(orvoEventSet* set, const std::string& path, std::string* why,
                            orvoWarnings* warnings, std::vector<orvoMotRow>* rows) {
  ORVO_REQUIRE(set);
  orvoLineReader lines;
  if (!lines.open(path, why)) return -1;
  return orvo_event_set_read_mot(set, lines, path, why, warnings, rows);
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
