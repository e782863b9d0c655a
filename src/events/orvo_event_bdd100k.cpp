// BDD100K box-tracking files: a JSON list of frames, each with its labels.
// A video's file is parsed whole by simdjson (its compact tape, then
// dropped); a file that holds anything unusual goes to a careful reader that
// takes it as a stream of parser events and names what is wrong, with the
// line and column of a syntax error.
#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "base/orvo_files.h"
#include "events/orvo_event_bdd100k_fast.h"
#include "events/orvo_event_dataset.h"
#include "events/orvo_event_warnings.h"

namespace {

using json = nlohmann::json;

// What the value being read is, by where it stands.
enum class Place : uint8_t {
  top,         // the document
  frames,      // the list of frames
  frame,       // a frame object
  index,       // a frame's "index"
  labels,      // a frame's "labels"
  label,       // a label object
  id,          // a label's "id"
  category,    // a label's "category"
  score,       // a label's "score"
  attributes,  // a label's "attributes"
  crowd,       // attributes' "Crowd"
  box,         // a label's "box2d"
  corner,      // box2d's x1, y1, x2 or y2
  skipped,     // anything else, with all it holds
};

// A SAX handler that keeps a stack of Places: each opened container pushes where it stands, and
// each close pops it. A key sets next_ to say what its value is. A label is built in label_ and
// appended to file_->boxes when it closes, and a frame's close stamps its boxes with its index.
// Returning false stops the parse with error set. Label faults return true and wait in
// label_error_ until the frame closes, so the message can name the index.
class Reader : public nlohmann::json_sax<json> {
 public:
  Reader(orvoDatasetFile* file, std::string_view text) : file_(file), text_(text) {}

  // "line L, column C" of a byte of the text, both from 1.
  std::string place_of(size_t byte) const {
    byte = std::min(byte, text_.size());
    const std::string_view before = text_.substr(0, byte);
    const size_t line = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const size_t start = before.rfind('\n');
    const size_t column = byte - (start == std::string_view::npos ? 0 : start + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
  }

  std::string error;   // what is wrong, without the file's name
  size_t unboxed = 0;  // labels without box2d
  size_t first_unboxed = 0;

  // Every value callback goes through scalar with its kind, the number as a double, its text where
  // it has one and, for integers, the exact value.
  bool null() override { return scalar(Kind::null, 0.0, nullptr, false); }
  bool boolean(bool value) override { return scalar(Kind::boolean, value ? 1.0 : 0.0, nullptr, value); }
  bool number_integer(number_integer_t value) override {
    const std::string written = std::to_string(value);
    return scalar(Kind::integer, static_cast<double>(value), &written, false, value);
  }
  bool number_unsigned(number_unsigned_t value) override {
    // An unsigned value above the int64 range becomes the int64 maximum, so whole_number rejects
    // it while the double still tells why_not_whole its size.
    const int64_t whole = value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                              ? std::numeric_limits<int64_t>::max()
                              : static_cast<int64_t>(value);
    const std::string written = std::to_string(value);
    return scalar(Kind::integer, static_cast<double>(value), &written, false, whole);
  }
  bool number_float(number_float_t value, const string_t& written) override {
    return scalar(Kind::real, value, &written, false);
  }
  // JSON text holds no binary values; one is taken as null.
  bool string(string_t& value) override { return scalar(Kind::text, 0.0, &value, false); }
  bool binary(binary_t&) override { return scalar(Kind::null, 0.0, nullptr, false); }

  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  // Keys are read only under a frame, a label, attributes or box2d. Every other key makes next_
  // skipped, so its value is ignored. next_ is used by place_of_value for the value that follows.
  bool key(string_t& name) override {
    const Place at = stack_.back();
    Place next = Place::skipped;
    if (at == Place::frame) {
      if (name == "index") next = Place::index;
      if (name == "labels") {
        next = Place::labels;
        // A key given twice takes its last value, as JSON readers do: the
        // labels of an earlier list go.
        if (has_labels_) {
          // Rolls back to the state saved when the frame opened: its boxes, label numbering, label
          // fault and the count of labels without box2d.
          file_->boxes.resize(frame_start_);
          label_count_ = 0;
          label_error_.clear();
          unboxed = frame_unboxed_;
          first_unboxed = frame_first_unboxed_;
        }
        has_labels_ = true;
      }
    } else if (at == Place::label) {
      if (name == "id") next = Place::id;
      if (name == "category") next = Place::category;
      if (name == "score") next = Place::score;
      if (name == "attributes") next = Place::attributes;
      if (name == "box2d") next = Place::box;
    } else if (at == Place::attributes) {
      if (name == "Crowd") next = Place::crowd;
    } else if (at == Place::box) {
      // corner_ records which of x1, y1, x2, y2 the key names, in kCorners order.
      for (int k = 0; k < 4; ++k) {
        if (name == kCorners[k]) {
          next = Place::corner;
          corner_ = k;
        }
      }
    }
    next_ = next;
    return true;
  }

  size_t error_byte = 0;  // where a syntax error was found: the bytes read up to it

  // error_byte lets orvo_bdd100k_parse tell whether this fault lies beyond a NUL byte.
  bool parse_error(std::size_t byte, const std::string& token, const nlohmann::detail::exception& e) override {
    error_byte = byte;
    if (e.id == 406) {
      // A number too large for a double, which the parser names without its place.
      error = "not JSON: the number " + orvo_excerpt(token) + " at " + place_of(byte - token.size()) +
              " is too large";
      return false;
    }
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at line 3, column 7: ..."
    const size_t bracket = what.find("] ");
    // The bracketed prefix is stripped only when the message starts with it.
    if (what.rfind("[json.exception.", 0) == 0 && bracket != std::string::npos) what.erase(0, bracket + 2);
    error = "not JSON: " + what;
    return false;
  }

 private:
  enum class Kind : uint8_t { null, boolean, integer, real, text };
  static constexpr const char* kCorners[4] = {"x1", "y1", "x2", "y2"};

  // Where the value that starts now stands: after a key, what the key named;
  // in a list, what the list holds.
  Place place_of_value() {
    // The document's value is the frames list, and list items take the list's element place.
    // Inside a skipped value everything stays skipped. Under an object the last key's next_
    // decides.
    const Place at = stack_.back();
    switch (at) {
      case Place::top:
        return Place::frames;
      case Place::frames:
        return Place::frame;
      case Place::labels:
        return Place::label;
      case Place::skipped:
        return Place::skipped;
      default:
        return next_;
    }
  }

  std::string where() const {
    // frame_count_ counts the frames opened so far, so it names the current frame by its position
    // in the list, from 1.
    std::string text = "frame " + std::to_string(frame_count_) + " of the list";
    if (has_index_) text += " (index " + std::to_string(index_) + ")";
    return text;
  }

  bool fail(const std::string& what) {
    // Only the first fault is kept. Returning false makes the parser stop.
    if (error.empty()) error = what;
    return false;
  }
  // A fault of a label: named once the frame's index is known.
  bool fail_label(const std::string& what) {
    // label_count_ was already raised when the label opened, so labels are numbered from 1.
    if (label_error_.empty()) label_error_ = "label " + std::to_string(label_count_) + ": " + what;
    return true;
  }

  bool open(bool object) {
    const Place place = place_of_value();
    switch (place) {
      case Place::frames:
        if (object) return fail("the document is not a list of frames");
        break;
      case Place::frame:
        if (!object)
          return fail("frame " + std::to_string(frame_count_ + 1) + " of the list is not an object");
        // Opening a frame resets its state and saves the box count and the counts of labels
        // without box2d, which a repeated "labels" key rolls back to.
        ++frame_count_;
        has_index_ = false;
        label_count_ = 0;
        frame_start_ = file_->boxes.size();
        label_error_.clear();
        has_labels_ = false;
        frame_unboxed_ = unboxed;
        frame_first_unboxed_ = first_unboxed;
        break;
      case Place::labels:
        if (object) return fail(where() + ": \"labels\" is not a list");
        break;
      case Place::label:
        if (!object)
          return fail(where() + ": label " + std::to_string(label_count_ + 1) + " is not an object");
        ++label_count_;
        // A new label starts from a default box, with no field seen.
        label_ = orvoDatasetBox{};
        has_id_ = has_category_ = has_box_ = false;
        corners_seen_ = 0;
        break;
      case Place::attributes:
        if (!object) fail_label("\"attributes\" is not an object");
        break;
      case Place::box:
        if (!object) fail_label("\"box2d\" is not an object");
        // A box2d that is not an object leaves has_box_ false, so it is not also counted as a
        // label without box2d when its fault already rejects the frame.
        has_box_ = object;
        break;
      case Place::index:
        return fail(where() + ": the index is not a number");
      case Place::id:
      case Place::category:
      case Place::crowd:
      case Place::corner:
        // A container where a scalar is expected is a label fault. Its contents are skipped and
        // the parse goes on.
        fail_label(std::string("\"") + field_name(place) + "\" is a list or an object");
        stack_.push_back(Place::skipped);
        return true;
      default:
        break;
    }
    // Anything else, and a list where an object is expected, holds nothing we read.
    const bool kept = place == Place::frames || place == Place::frame || place == Place::labels ||
                      place == Place::label ||
                      ((place == Place::attributes || place == Place::box) && object);
    // A list where attributes or box2d should be is skipped as a whole, since its fault is already
    // recorded.
    stack_.push_back(kept ? place : Place::skipped);
    return true;
  }

  bool close() {
    // Only label and frame closes trigger checks. Closing the frames list or a skipped value just
    // pops.
    const Place place = stack_.back();
    stack_.pop_back();
    if (place == Place::label) return end_label();
    if (place == Place::frame) return end_frame();
    return true;
  }

  const char* field_name(Place place) const {
    switch (place) {
      case Place::id:
        return "id";
      case Place::category:
        return "category";
      case Place::crowd:
        return "Crowd";
      case Place::corner:
        return kCorners[corner_];
      default:
        return "value";
    }
  }

  bool scalar(Kind kind, double number, const std::string* text, bool truth, int64_t whole = 0) {
    const Place place = place_of_value();
    switch (place) {
      case Place::frames:
        return fail("the document is not a list of frames");
      case Place::frame:
        return fail("frame " + std::to_string(frame_count_ + 1) + " of the list is not an object");
      case Place::label:
        return fail(where() + ": label " + std::to_string(label_count_ + 1) + " is not an object");
      case Place::labels:
        // "labels": null is accepted as a frame without labels.
        if (kind != Kind::null) return fail(where() + ": \"labels\" is not a list");
        return true;
      case Place::index: {
        int32_t value = 0;
        if (!whole_number(kind, number, whole, &value)) {
          return fail(where() + ": the index " + why_not_whole(kind, number, text, "is not a whole number"));
        }
        if (has_index_) return fail(where() + ": a second index");
        index_ = value;
        has_index_ = true;
        return true;
      }
      case Place::id:
        has_id_ = true;
        if (kind == Kind::text) {
          // Text IDs must be decimal. For "4294967296" the check fails, but the digits are
          // decimal, so the message becomes the id "4294967296" is too large (the largest is
          // 2147483647).
          if (!orvo_bdd100k_decimal_id(*text, &label_.id)) {
            double value = 0.0;
            fail_label("the id " + orvo_excerpt(*text) + " " +
                       (decimal_digits(*text, &value)
                            ? why_not_whole(Kind::integer, value, nullptr, "")
                            : std::string("is not a whole number of 32 bits")));
          }
        } else if (!whole_number(kind, number, whole, &label_.id)) {
          fail_label("the id " + why_not_whole(kind, number, text, "is not a whole number of 32 bits"));
        }
        return true;
      case Place::category:
        has_category_ = true;
        // A category that is not text gets -1 and the same fault as an unknown name.
        label_.type = kind == Kind::text ? orvo_dataset_type(orvoDatasetFormat::bdd100k, *text) : -1;
        if (label_.type < 0) {
          fail_label("the category " +
                     (kind == Kind::text ? orvo_excerpt(*text) : std::string("(not a text)")) +
                     " is none of pedestrian, rider, other person, car, bus, truck, train, trailer, "
                     "other vehicle, motorcycle, bicycle");
        }
        return true;
      case Place::score:
        // A score that is not a number is ignored.
        if (kind == Kind::integer || kind == Kind::real) label_.score = number;
        return true;
      case Place::crowd:
        if (kind == Kind::boolean) {
          label_.crowd = truth;
        } else if (kind == Kind::integer || kind == Kind::real) {
          // A number counts as true when non-zero. null leaves crowd as it was.
          label_.crowd = number != 0.0;
        } else if (kind != Kind::null) {
          fail_label("\"Crowd\" is not true or false");
        }
        return true;
      case Place::corner:
        if ((kind != Kind::integer && kind != Kind::real) || !std::isfinite(number)) {
          fail_label(std::string("\"") + kCorners[corner_] + "\" of box2d is not a finite number");
        }
        // The value is stored even when it is faulty; the label fault keeps it out of the frame.
        // Each corner sets its own bit in corners_seen_.
        corner(corner_) = number;
        corners_seen_ |= 1u << corner_;
        return true;
      // A null box2d leaves has_box_ false, so the label is counted as one without box2d.
      case Place::box:  // "box2d": null
        return true;
      case Place::attributes:
        if (kind != Kind::null) fail_label("\"attributes\" is not an object");
        return true;
      default:
        return true;
    }
  }

  // Maps 0 to 3 onto x1, y1, x2, y2, the order of kCorners.
  double& corner(int k) {
    switch (k) {
      case 0:
        return label_.x1;
      case 1:
        return label_.y1;
      case 2:
        return label_.x2;
      default:
        return label_.y2;
    }
  }

  // Why a value is not a whole number of 32 bits: a whole number beyond
  // them (written, when given, is its text) is too large or too small.
  static std::string why_not_whole(Kind kind, double number, const std::string* written, const char* otherwise) {
    // The value's own text opens the message only for numbers written in the file, not for text.
    const std::string value = kind != Kind::text && written ? orvo_excerpt(*written) + " " : std::string();
    // Only whole numbers get a range message: 3000000000 is too large, 1.5 gets otherwise.
    if ((kind == Kind::integer || kind == Kind::real) && number == std::trunc(number)) {
      if (number > std::numeric_limits<int32_t>::max()) {
        return value + "is too large (the largest is " + std::to_string(std::numeric_limits<int32_t>::max()) + ")";
      }
      if (number < std::numeric_limits<int32_t>::min()) {
        return value + "is too small (the smallest is " + std::to_string(std::numeric_limits<int32_t>::min()) +
               ")";
      }
    }
    return otherwise;
  }

  // Whether text is decimal digits with an optional sign, and their value.
  static bool decimal_digits(std::string_view text, double* value) {
    // A lone sign or an empty text is not digits. strtod gives the size even of digits beyond 64
    // bits.
    const size_t p = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (p == text.size() || text.find_first_not_of("0123456789", p) != std::string_view::npos) return false;
    *value = std::strtod(std::string(text).c_str(), nullptr);
    return true;
  }

  // Integers are checked through their exact value. Reals are taken only when whole and in range:
  // 7.0 gives 7, while 7.5 is refused.
  static bool whole_number(Kind kind, double number, int64_t whole, int32_t* out) {
    if (kind == Kind::integer) {
      if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max())
        return false;
      *out = static_cast<int32_t>(whole);
      return true;
    }
    if (kind != Kind::real || number != std::trunc(number) || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    *out = static_cast<int32_t>(number);
    return true;
  }

  bool end_label() {
    // A label with a fault adds nothing; end_frame reports it.
    if (!label_error_.empty()) return true;
    if (!has_id_) return fail_label("no \"id\"");
    if (!has_category_) return fail_label("no \"category\"");
    if (!has_box_) {
      // first_unboxed records the frame's position in the list, which the warning names.
      if (unboxed++ == 0) first_unboxed = frame_count_;
      return true;
    }
    // 15 means all four corner bits are set.
    if (corners_seen_ != 15u) return fail_label("box2d lacks one of x1, y1, x2, y2");
    file_->boxes.push_back(label_);
    return true;
  }

  bool end_frame() {
    if (!has_index_) return fail(where() + ": no \"index\"");
    if (!label_error_.empty()) return fail(where() + ", " + label_error_);
    // An index must be unique over the whole file, not just the frame.
    if (!indices_.insert(index_).second)
      return fail(where() + ": index " + std::to_string(index_) + " is given twice");
    // Boxes are stamped only now, since the index may come after the labels in the frame object.
    for (size_t k = frame_start_; k < file_->boxes.size(); ++k) file_->boxes[k].frame = index_;
    file_->frames.push_back(index_);
    return true;
  }

  orvoDatasetFile* file_;
  std::string_view text_;
  std::vector<Place> stack_{Place::top};
  Place next_ = Place::skipped;
  int corner_ = 0;
  size_t frame_count_ = 0, label_count_ = 0, frame_start_ = 0;
  int32_t index_ = 0;
  bool has_index_ = false, has_id_ = false, has_category_ = false, has_box_ = false, has_labels_ = false;
  size_t frame_unboxed_ = 0, frame_first_unboxed_ = 0;
  unsigned corners_seen_ = 0;
  orvoDatasetBox label_;
  std::string label_error_;
  std::unordered_set<int32_t> indices_;
};

bool read_text(const std::string& path, std::string* text, std::string* why) {
  orvoFilePtr in = orvo_open_for_reading(path, why);
  if (!in) return false;
  // Room for the fast reader's padding, so that it reads the text in place.
  std::error_code unknown;
  // When the size is unknown, the text still grows as it is read, just without the reserved
  // padding.
  const uintmax_t bytes = std::filesystem::file_size(path, unknown);
  if (!unknown) text->reserve(static_cast<size_t>(bytes) + simdjson::SIMDJSON_PADDING);
  char buffer[1 << 16];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) text->append(buffer, got);
  // A read error that ends the loop early is caught here; a short file read to its end is not one.
  if (std::ferror(in.get())) {
    if (why) *why = orvo_file_message(path, "could not be read to its end");
    return false;
  }
  return true;
}

}  // namespace

// Parses an optional sign and decimal digits into 32 bits. Stopping once the value exceeds 2^32
// keeps a long digit string from overflowing int64. "-2147483648" is accepted and "2147483648"
// refused.
bool orvo_bdd100k_decimal_id(std::string_view text, int32_t* out) {
  size_t p = 0;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) p = 1;
  if (p == text.size()) return false;
  int64_t value = 0;
  for (; p < text.size(); ++p) {
    if (text[p] < '0' || text[p] > '9') return false;
    value = value * 10 + (text[p] - '0');
    if (value > int64_t{1} << 32) return false;
  }
  // text[0] exists here, since a text that is empty or only a sign was refused above.
  if (text[0] == '-') value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return false;
  *out = static_cast<int32_t>(value);
  return true;
}

bool orvo_bdd100k_parse(const std::string& text, const std::string& name, orvoJsonReader reader,
                        orvoDatasetFile* file, orvoWarnings* warnings, std::string* why) {
  file->boxes.clear();
  file->frames.clear();
  size_t unboxed = 0, first_unboxed = 0;
  bool read = false;
  // The JSON parsers take a NUL byte for the end of the text: the bytes after
  // it would go unread, so a text that holds one is the careful reader's.
  const size_t nul = text.find('\0');
  if (reader == orvoJsonReader::fast && nul == std::string::npos) {
    // A fast read that fails is dropped, and the careful reader reads the whole text again to name
    // the fault.
    read = orvo_bdd100k_fast_read(text, file, &unboxed, &first_unboxed);
    if (!read) {
      file->boxes.clear();
      file->frames.clear();
    }
  }
  if (!read) {
    Reader careful(file, text);
    // Up to the NUL: a fault before it is the first, else the NUL is.
    const auto end = nul == std::string::npos ? text.end() : text.begin() + static_cast<std::ptrdiff_t>(nul);
    // Strict parsing makes anything after the document an error, and comments are not allowed.
    bool parsed = json::sax_parse(text.begin(), end, &careful, json::input_format_t::json, true, false);
    // The NUL is reported unless an earlier fault was found before it.
    if (nul != std::string::npos && (careful.error.empty() || careful.error_byte > nul)) {
      careful.error = "not JSON: a NUL byte at " + careful.place_of(nul);
      parsed = false;
    }
    if (!parsed || !careful.error.empty()) {
      if (why) *why = orvo_file_message(name, careful.error.empty() ? "not JSON" : careful.error);
      file->boxes.clear();
      file->frames.clear();
      return false;
    }
    unboxed = careful.unboxed;
    first_unboxed = careful.first_unboxed;
  }
  // Labels without box2d are only a warning: the file is still read.
  if (warnings && unboxed > 0) {
    warnings->push_back(orvo_file_message(name, orvo_count(unboxed, "label", "labels") +
                                                    " without box2d skipped (the first in frame " +
                                                    std::to_string(first_unboxed) + " of the list)"));
  }
  return true;
}

bool orvo_bdd100k_read(const std::string& path, orvoDatasetFile* file, orvoWarnings* warnings,
                       std::string* why) {
  // Cleared first, so a file that cannot be read leaves file empty.
  file->boxes.clear();
  file->frames.clear();
  std::string text;
  if (!read_text(path, &text, why)) return false;
  return orvo_bdd100k_parse(text, path, orvoJsonReader::fast, file, warnings, why);
}
