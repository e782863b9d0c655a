// MOTChallenge files. The box reader keeps real coordinates for the standard
// metrics; the event-set reader converts them to whole pixels.
#include "events/orvo_event_mot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>

#include <fast_float/fast_float.h>

#include "base/orvo_files.h"
#include "base/orvo_key_index.h"
#include "base/orvo_lines.h"
#include "base/orvo_numbers.h"
#include "base/orvo_parallel.h"
#include "base/orvo_require.h"
#include "events/orvo_event_lines.h"
#include "events/orvo_event_warnings.h"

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

// A box line's form: six or more numbers separated by commas or by white
// space.
bool box_form(std::string_view line, std::vector<std::string_view>& fields) {
  split_fields(line, fields);
  return fields.size() >= 6 && std::all_of(fields.begin(), fields.end(), is_number);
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

// A plain decimal ("12", "-0.75", "7.", ".5") of at most 15 digits, read
// exactly: the digits and the power of ten are both exact in a double, so
// one correctly rounded division gives the nearest value. Null for any other
// form, which fast_float reads.
inline const char* read_decimal(const char* p, const char* end, double& out) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = p < end && *p == '-';
  const char* q = p + negative;
  const char* const first = q;
  uint64_t digits = 0;
  for (; q < end && static_cast<unsigned char>(*q - '0') < 10; ++q) digits = digits * 10 + static_cast<uint64_t>(*q - '0');
  ptrdiff_t count = q - first, scale = 0;
  if (q < end && *q == '.') {
    const char* const fraction = ++q;
    for (; q < end && static_cast<unsigned char>(*q - '0') < 10; ++q) digits = digits * 10 + static_cast<uint64_t>(*q - '0');
    scale = q - fraction;
    count += scale;
  }
  if (count == 0 || count > 15 || (q < end && (*q == 'e' || *q == 'E'))) return nullptr;
  const double value = static_cast<double>(digits) / kPowers[scale];
  out = negative ? -value : value;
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
    const char* next = read_decimal(p, end, value);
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

void fill_row(const double values[9], orvoMotCompactRow* box) {
  box->left = values[2];
  box->top = values[3];
  box->width = values[4];
  box->height = values[5];
  box->object_class = orvo_real_to_int(values[7]);
  box->considered = orvo_real_to_int(values[6]) != 0;
}

// A line that the careful path read, in the form being filled.
void store(const orvoMotRow& row, orvoMotRow* out) { *out = row; }
void store(const orvoMotRow& row, orvoMotCompactRow* out) { *out = orvo_mot_compact_of(row); }

}  // namespace

orvoMotCompactRow orvo_mot_compact_of(const orvoMotRow& row) {
  return {row.frame, row.id,     row.left,         row.top,
          row.width, row.height, row.object_class, orvo_real_to_int(row.confidence) != 0};
}

std::vector<orvoMotCompactRow> orvo_mot_compact_rows(const std::vector<orvoMotRow>& rows) {
  std::vector<orvoMotCompactRow> boxes;
  boxes.reserve(rows.size());
  for (const orvoMotRow& row : rows) boxes.push_back(orvo_mot_compact_of(row));
  return boxes;
}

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
      *reason = "value " + std::to_string(i + 1) + " (" + orvo_excerpt(fields[i]) +
                (number == Number::no ? ") is not a number" : ") is too large");
      return false;
    }
    if (!std::isfinite(value)) {
      *reason = "value " + std::to_string(i + 1) + " (" + orvo_excerpt(fields[i]) + ") is not finite";
      return false;
    }
    if (i < 9) values[i] = value;
  }
  if (!whole_number(values[0], row->frame)) {
    *reason = "the frame (" + orvo_excerpt(fields[0]) + ") is not a whole number";
    return false;
  }
  if (!whole_number(values[1], row->id)) {
    *reason = "the id (" + orvo_excerpt(fields[1]) + ") is not a whole number";
    return false;
  }
  fill_row(values, row);
  return true;
}

namespace {

// One thread's share of a run of lines: the number of its lines and the
// place of the first line that is neither a box nor blank.
template <class Row>
struct LinesPart {
  std::vector<Row> rows;  // unused by the first piece, parsed into the rows themselves
  size_t lines = 0;
  size_t failed_at = SIZE_MAX;  // line within the part
};

// The common line read where it lies, its end found by reading it: at least
// six comma-separated finite numbers up to the "\n" (or the end), no "+"
// signs, a whole frame and ID. Returns where the next line starts, or null,
// leaving the line to orvo_mot_parse_line, which accepts the same lines with
// the same values and names what is wrong with the others.
template <class Row>
const char* parse_in_place(const char* p, const char* end, Row* row) {
  double values[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
  size_t count = 0;
  while (true) {
    while (p < end && is_blank(*p)) ++p;
    double value = 0.0;
    const char* next = read_decimal(p, end, value);
    if (!next) {
      const auto [stop, ec] = fast_float::from_chars(p, end, value);
      if (ec != std::errc() || !std::isfinite(value)) return nullptr;
      next = stop;
    }
    if (count < 9) values[count] = value;
    ++count;
    p = next;
    while (p < end && is_blank(*p)) ++p;
    if (p == end || *p == '\n') break;
    if (*p != ',') return nullptr;
    ++p;
    // One trailing comma adds no field.
    while (p < end && is_blank(*p)) ++p;
    if (p == end || *p == '\n') break;
  }
  // Every field after the first follows a comma.
  if (count < 6 || !whole_number(values[0], row->frame) || !whole_number(values[1], row->id)) return nullptr;
  fill_row(values, row);
  return p == end ? end : p + 1;
}

// Appends the boxes of `text` to *rows.
template <class Row>
void parse_part(std::string_view text, LinesPart<Row>& part, std::vector<Row>* rows) {
  part.lines = 0;
  part.failed_at = SIZE_MAX;
  std::string reason;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    Row row;
    if (const char* next = parse_in_place(p, end, &row)) {
      rows->push_back(row);
      p = next;
      ++part.lines;
      continue;
    }
    const char* line_end = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!line_end) line_end = end;
    bool blank = false;
    orvoMotRow careful;
    if (orvo_mot_parse_line(std::string_view(p, static_cast<size_t>(line_end - p)), &careful, &blank,
                            &reason)) {
      store(careful, &row);
      rows->push_back(row);
    } else if (!blank) {
      part.failed_at = part.lines;
      return;
    }
    ++part.lines;
    p = line_end == end ? end : line_end + 1;
  }
}

// Many lines at once (each ending in "\n"), split at line ends among the
// threads and joined in order. False at the first line that is no box.
template <class Row>
bool parse_lines(std::string_view text, size_t first_number, unsigned threads,
                 std::vector<LinesPart<Row>>& parts, const std::string& path, std::vector<Row>* rows,
                 std::string* why) {
  const size_t count = std::min<size_t>(parts.size(), std::max<size_t>(1, text.size() / (64 << 10)));
  std::vector<std::string_view> pieces;
  size_t from = 0;
  for (size_t k = 1; k <= count && from < text.size(); ++k) {
    size_t to = k == count ? text.size() : text.find('\n', std::max(from, text.size() * k / count)) + 1;
    if (to == 0 || to > text.size()) to = text.size();
    pieces.push_back(text.substr(from, to - from));
    from = to;
  }
  // The first piece goes straight into the rows; the others are parsed into
  // room of their own, sized for short lines so that no part's vector grows,
  // and copied after it. The copies are the one step no other thread shares.
  if (pieces.size() == 1) {
    parse_part(pieces[0], parts[0], rows);
  } else {
    orvo_parallel_for(pieces.size(), 1, threads, [&](size_t begin, size_t end, unsigned) {
      for (size_t k = begin; k < end; ++k) {
        if (k == 0) {
          parse_part(pieces[0], parts[0], rows);
          continue;
        }
        parts[k].rows.clear();
        parts[k].rows.reserve(pieces[k].size() / 32 + 1);
        parse_part(pieces[k], parts[k], &parts[k].rows);
      }
    });
  }
  size_t number = first_number;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const LinesPart<Row>& part = parts[k];
    if (k > 0) rows->insert(rows->end(), part.rows.begin(), part.rows.end());
    if (part.failed_at != SIZE_MAX) {
      std::string_view line = pieces[k];
      for (size_t skip = 0; skip < part.failed_at; ++skip) line.remove_prefix(line.find('\n') + 1);
      line = line.substr(0, line.find('\n'));
      orvoMotRow row;
      bool blank = false;
      std::string reason;
      orvo_mot_parse_line(line, &row, &blank, &reason);
      if (why) *why = orvo_file_message(path, line_message(number + part.failed_at, reason));
      return false;
    }
    number += part.lines;
  }
  return true;
}

// Whether text holds a "\r" that does not start a "\r\n".
bool has_lone_cr(std::string_view text) {
  for (size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1)) {
    if (at + 1 == text.size() || text[at + 1] != '\n') return true;
  }
  return false;
}

// Every box of the lines; a header as the first line that is not empty is
// skipped. After it, the lines are taken in runs that up to `threads`
// threads parse. The reader ends lines at "\n" as the event formats need;
// here a lone "\r" ends one too, as in Python's universal newlines, and the
// lines it adds move the numbers of those after it.
template <class Row>
bool read_rows(orvoLineReader& lines, const std::string& path, std::vector<Row>* rows, std::string* why,
               unsigned threads = 1) {
  std::string_view text;
  size_t number = 0, added = 0;
  bool first = true;
  std::vector<std::string_view> fields;
  std::string reason;
  std::vector<LinesPart<Row>> parts(std::max(1u, orvo_parallel_workers(SIZE_MAX, 1, threads)));
  const auto take_line = [&](std::string_view line, size_t at) {
    orvoMotRow row;
    bool blank = false;
    if (orvo_mot_parse_line(line, &row, &blank, &reason)) {
      store(row, &rows->emplace_back());
    } else if (!blank && !(first && header_form(line, fields))) {
      if (why) *why = orvo_file_message(path, line_message(at, reason));
      return false;
    }
    first = first && blank;
    return true;
  };
  // One line as the reader gave it, cut at its lone carriage returns.
  const auto take = [&](std::string_view line, size_t at) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a "\r\n"
    while (true) {
      const size_t cr = line.find('\r');
      if (!take_line(line.substr(0, cr), at + added)) return false;
      if (cr == std::string_view::npos) return true;
      line.remove_prefix(cr + 1);
      ++added;
    }
  };
  while (true) {
    size_t first_number = 0;
    if (!first && lines.next_lines(text, first_number)) {
      if (has_lone_cr(text)) {
        for (size_t at = first_number; !text.empty(); ++at) {
          const size_t end = text.find('\n');
          if (!take(text.substr(0, end), at)) return false;
          text.remove_prefix(end + 1);
        }
      } else if (!parse_lines(text, first_number + added, threads, parts, path, rows, why)) {
        return false;
      }
      continue;
    }
    if (!lines.next(text, number)) break;
    if (!take(text, number)) return false;
  }
  if (lines.failed()) {
    if (why) *why = lines.error();
    return false;
  }
  return true;
}

// Reserved from a regular file's size for lines as short as 32 bytes (they
// are about 50): room never written takes no memory, while a vector that
// outgrows its room copies every row into twice the room.
template <class Row>
void reserve_rows(const std::string& path, std::vector<Row>* rows) {
  std::error_code unknown;
  const uintmax_t bytes = std::filesystem::file_size(path, unknown);
  if (!unknown) rows->reserve(static_cast<size_t>(bytes / 32));
}

}  // namespace

namespace {

template <class Row>
bool read_file(const std::string& path, std::vector<Row>* rows, std::string* why, unsigned threads) {
  rows->clear();
  orvoLineReader lines;
  if (!lines.open(path, why)) return false;
  reserve_rows(path, rows);
  return read_rows(lines, path, rows, why, threads);
}

}  // namespace

bool orvo_mot_read(const std::string& path, std::vector<orvoMotRow>* rows, std::string* why,
                   unsigned threads) {
  return read_file(path, rows, why, threads);
}

bool orvo_mot_read(const std::string& path, std::vector<orvoMotCompactRow>* boxes, std::string* why,
                   unsigned threads) {
  return read_file(path, boxes, why, threads);
}

namespace {

// A whole decimal as the text format's "%d" reads it, to its end.
bool plain_integer(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// How one white-space-separated box line reads in each format: as the text
// format's numeric line (frame, id, confidence, x0, y0, x1, y1) it should
// give an event whose box is not inverted; as a MOTChallenge box its frame
// and ID should be whole and its size not negative.
struct Plausible {
  bool text = false;
  bool mot = false;
};

Plausible plausible(const std::vector<std::string_view>& fields) {
  double v[7] = {};
  for (size_t i = 0; i < std::min<size_t>(fields.size(), 7); ++i) parse_number(fields[i], v[i]);
  int32_t whole = 0;
  Plausible p;
  p.text = fields.size() >= 7 && plain_integer(fields[0]) && plain_integer(fields[1]) && v[5] >= v[3] &&
           v[6] >= v[4];
  p.mot = whole_number(v[0], whole) && whole_number(v[1], whole) && v[4] >= 0 && v[5] >= 0;
  return p;
}

}  // namespace

orvoMotStart orvo_mot_start(orvoLineReader& lines) {
  // The lines looked at for a white-space-separated file: enough to see its
  // form, few enough to keep.
  constexpr size_t kSample = 1000;
  std::string_view text;
  size_t number = 0;
  std::vector<std::string_view> fields;
  bool after_header = false;
  size_t boxes = 0, text_implausible = 0;
  while (boxes < kSample && lines.next(text, number)) {
    if (trim(text).empty()) continue;
    if (!box_form(text, fields)) {
      // Past the first box, a line of another form is the text format's.
      if (boxes > 0 || after_header || !header_form(text, fields)) return orvoMotStart::no;
      after_header = true;
      continue;
    }
    if (text.find(',') != std::string_view::npos) return boxes == 0 ? orvoMotStart::commas : orvoMotStart::no;
    const Plausible p = plausible(fields);
    if (!p.mot) return orvoMotStart::no;
    text_implausible += !p.text;
    ++boxes;
  }
  return boxes > 0 && text_implausible * 2 > boxes ? orvoMotStart::whitespace : orvoMotStart::no;
}

bool orvo_mot_is_mot_file(const std::string& path) {
  // A look at the first lines would take them from a pipe or standard input.
  if (!orvo_can_read_twice(path)) return false;
  orvoLineReader lines;
  return lines.open(path, nullptr) && orvo_mot_start(lines) != orvoMotStart::no;
}

namespace {

// The rows that repeat an ID already given in their frame: how many, and the
// first of them in file order.
struct Repeats {
  size_t count = 0;
  size_t first = SIZE_MAX;
};

// grouped: each frame's rows are together, so that IDs are compared within
// a frame, a few dozen at a time; else every (frame, ID) goes through one table.
Repeats repeated_boxes(const std::vector<orvoMotRow>& rows, bool grouped) {
  Repeats repeats;
  const auto repeat = [&repeats](size_t row) {
    ++repeats.count;
    repeats.first = std::min(repeats.first, row);
  };
  if (!grouped) {
    orvoKeyIndex seen;
    for (size_t i = 0; i < rows.size(); ++i) {
      const uint64_t key = uint64_t{static_cast<uint32_t>(rows[i].frame)} << 32 | static_cast<uint32_t>(rows[i].id);
      const size_t known = seen.size();
      seen.find_or_add(key);
      if (seen.size() == known) repeat(i);
    }
    return repeats;
  }
  std::vector<std::pair<int32_t, size_t>> ids;  // ID, row
  for (size_t begin = 0, end = 0; begin < rows.size(); begin = end) {
    ids.clear();
    for (end = begin; end < rows.size() && rows[end].frame == rows[begin].frame; ++end) ids.emplace_back(rows[end].id, end);
    std::sort(ids.begin(), ids.end());
    // Of an ID's rows every one after its first repeats it.
    for (size_t k = 1; k < ids.size(); ++k)
      if (ids[k].first == ids[k - 1].first) repeat(ids[k].second);
  }
  return repeats;
}

}  // namespace

int orvo_event_set_read_mot(orvoEventSet* set, orvoLineReader& lines, const std::string& path,
                            std::string* why, orvoWarnings* warnings,
                            std::vector<orvoMotRow>* read_rows_out) {
  ORVO_REQUIRE(set);
  std::vector<orvoMotRow> rows;
  reserve_rows(path, &rows);
  // Every core: a window waits for this.
  if (!read_rows(lines, path, &rows, why, 0)) return -1;
  std::vector<_orvoEvent> events;
  events.reserve(rows.size());
  std::vector<int32_t> frames;
  // Files come frame by frame: a row of the frame before is known at once.
  orvoKeyIndex seen_frames;
  bool grouped = true;  // each frame's rows together
  for (const orvoMotRow& row : rows) {
    events.push_back({row.frame, row.id, set->default_type, orvo_real_to_int(row.left),
                      orvo_real_to_int(row.top), orvo_real_to_int(row.left + row.width),
                      orvo_real_to_int(row.top + row.height)});
    if (frames.empty() || row.frame != frames.back()) {
      const size_t known = seen_frames.size();
      seen_frames.find_or_add(static_cast<uint32_t>(row.frame));
      if (seen_frames.size() != known)
        frames.push_back(row.frame);
      else
        grouped = false;
    }
  }
  const Repeats repeats = warnings ? repeated_boxes(rows, grouped) : Repeats{};
  const size_t repeated = repeats.count;
  const orvoMotRow* first_repeated = repeated > 0 ? &rows[repeats.first] : nullptr;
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

bool orvo_mot_read_seqinfo(const std::string& path, int32_t* length, std::string* why,
                           orvoWarnings* warnings) {
  std::string section;
  std::string value;
  // Each key's first line, by section; a key given again is told once.
  std::map<std::pair<std::string, std::string>, size_t> keys;
  std::string repeated;
  size_t repeats = 0;
  const bool read = orvo_read_lines(path, why, [&](std::string_view text, size_t number) {
    text = trim(text);
    if (text.empty() || text.front() == ';' || text.front() == '#') return true;
    if (text.front() == '[') {
      section = std::string(trim(text.substr(1, text.find(']') - 1)));
      return true;
    }
    const size_t equals = text.find_first_of("=:");
    if (equals == std::string_view::npos) return true;
    std::string key(trim(text.substr(0, equals)));
    const std::string written = key;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto [first, added] = keys.emplace(std::pair(section, key), number);
    if (!added && repeats++ == 0) {
      repeated = "line " + std::to_string(number) + " gives key " + orvo_excerpt(written) + " of section " +
                 orvo_excerpt(section) + " again (first on line " + std::to_string(first->second) + ")";
    }
    if (section == "Sequence" && key == "seqlength") value = std::string(trim(text.substr(equals + 1)));
    return true;
  }, orvoLineEnds::any);
  if (!read) return false;
  if (warnings && repeats > 0) {
    warnings->push_back(orvo_file_message(
        path, repeated +
                  (repeats > 1 ? " and " + std::to_string(repeats - 1) + " more keys are repeated"
                               : std::string()) +
                  ": the last value of a key is the one used"));
  }
  int32_t parsed = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || parsed < 1) {
    if (why) {
      *why = orvo_file_message(path, value.empty()
                                         ? "has no seqLength in its [Sequence] section"
                                         : "seqLength " + orvo_excerpt(value) + " is not a positive whole number");
    }
    return false;
  }
  *length = parsed;
  return true;
}
