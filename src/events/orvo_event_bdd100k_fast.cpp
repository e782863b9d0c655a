// BDD100K's fast path: the whole file parsed by simdjson into its compact
// tape, the frames and labels taken from it directly.
#include "events/orvo_event_bdd100k_fast.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace {

// The fast reader: false, leaving the careful reader to say why, for a
// document that is not what a BDD100K file plainly is (as well as for one
// that is no JSON at all); then *file may hold part of the boxes.
class FastReader {
 public:
  // Keeps the pointer without owning it, so *file must outlive read; frames and boxes are appended
  // to whatever *file already holds.
  explicit FastReader(orvoDatasetFile* file) : file_(file) {}
  // unboxed counts the labels skipped for an absent or null box2d, and first_unboxed is the list
  // position, counted from 1, of the frame holding the first of them; first_unboxed stays 0 when
  // unboxed is 0.
  size_t unboxed = 0, first_unboxed = 0;

  bool read(const std::string& text) {
    // Kept per thread, so each thread reuses its own parser's buffers across files and no two
    // threads share one.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element document;
    simdjson::dom::array frames;
    // simdjson's get returns an error code that is nonzero on failure, so the text is rejected
    // when it does not parse or when its root is not an array.
    if (parser.parse(text).get(document) || document.get_array().get(frames)) return false;
    size_t position = 0;
    for (simdjson::dom::element frame : frames) {
      // Incremented before the call, so the first frame is position 1.
      ++position;
      if (!read_frame(frame, position)) return false;
    }
    return true;
  }

 private:
  // Accepts an integer, or a real with no fractional part, within int32 range: 7 and 7.0 give 7,
  // while 7.5 and 3e9 fail.
  static bool whole(simdjson::dom::element value, int32_t* out) {
    int64_t whole_value = 0;
    double real = 0.0;
    if (!value.get_int64().get(whole_value)) {
      if (whole_value < std::numeric_limits<int32_t>::min() ||
          whole_value > std::numeric_limits<int32_t>::max()) {
        return false;
      }
      *out = static_cast<int32_t>(whole_value);
      return true;
    }
    // get_int64 has already failed here, so a value simdjson holds as uint64 lies above INT64_MAX
    // and is refused; a real fails if it has a fraction or lies outside int32.
    if (value.is_uint64() || value.get_double().get(real) || real != std::trunc(real) ||
        real < std::numeric_limits<int32_t>::min() || real > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    *out = static_cast<int32_t>(real);
    return true;
  }

  bool read_frame(simdjson::dom::element element, size_t position) {
    simdjson::dom::object frame;
    if (element.get_object().get(frame)) return false;
    bool has_index = false, has_labels = false, labels_given = false;
    int32_t index = 0;
    simdjson::dom::array labels;
    // Keys other than index and labels are ignored; either of those given twice fails; a null
    // labels counts as given but holds no labels.
    for (const simdjson::dom::key_value_pair field : frame) {
      if (field.key == "index") {
        if (has_index || !whole(field.value, &index)) return false;
        has_index = true;
      } else if (field.key == "labels") {
        if (has_labels) return false;
        has_labels = true;
        if (field.value.is_null()) continue;
        if (field.value.get_array().get(labels)) return false;
        labels_given = true;
      }
    }
    // Labels are read only after this loop because the boxes need the index, which may come after
    // labels in key order; indices_ refuses an index repeated anywhere in the file.
    if (!has_index || !indices_.insert(index).second) return false;
    if (labels_given) {
      for (simdjson::dom::element label : labels) {
        if (!read_label(label, index, position)) return false;
      }
    }
    // Each frame is recorded once its labels are read, whether or not it holds labels.
    file_->frames.push_back(index);
    return true;
  }

  bool read_label(simdjson::dom::element element, int32_t index, size_t position) {
    simdjson::dom::object label;
    if (element.get_object().get(label)) return false;
    orvoDatasetBox box;
    box.frame = index;
    // The bits are 1 for id, 2 for category, 4 for score, 8 for attributes and 16 for box2d; an
    // unknown key leaves bit at 0 and marks nothing.
    unsigned seen = 0;  // id, category, score, attributes, box2d
    bool has_box = false;
    for (const simdjson::dom::key_value_pair field : label) {
      const simdjson::dom::element value = field.value;
      unsigned bit = 0;
      if (field.key == "id") {
        bit = 1;
        std::string_view text;
        // A string id goes through the decimal rule and any other id goes through whole, so "12"
        // and 12 both give 12.
        if (!value.get_string().get(text)) {
          if (!orvo_bdd100k_decimal_id(text, &box.id)) return false;
        } else if (!whole(value, &box.id)) {
          return false;
        }
      } else if (field.key == "category") {
        bit = 2;
        std::string_view text;
        if (value.get_string().get(text)) return false;
        box.type = orvo_dataset_type(orvoDatasetFormat::bdd100k, text);
        if (box.type < 0) return false;
      } else if (field.key == "score") {
        bit = 4;
        double score = 0.0;
        // A score that is not a number is ignored, and the box keeps its default score.
        if (!value.get_double().get(score)) box.score = score;
      } else if (field.key == "attributes") {
        bit = 8;
        if (!value.is_null() && !read_crowd(value, &box.crowd)) return false;
      } else if (field.key == "box2d") {
        bit = 16;
        if (!value.is_null()) {
          if (!read_corners(value, &box)) return false;
          has_box = true;
        }
      }
      // Refuses any of the five keys given twice in one label.
      if (seen & bit) return false;
      seen |= bit;
    }
    // Both id and category are required; for example, seen = 5 (id and score) fails.
    if ((seen & 3u) != 3u) return false;
    if (!has_box) {
      // The post-increment sets first_unboxed only for the first unboxed label.
      if (unboxed++ == 0) first_unboxed = position;
      return true;
    }
    file_->boxes.push_back(box);
    return true;
  }

  // Reads Crowd from true or false, or from a number (nonzero is true); null leaves *crowd
  // unchanged, and other keys are ignored.
  static bool read_crowd(simdjson::dom::element value, bool* crowd) {
    simdjson::dom::object attributes;
    if (value.get_object().get(attributes)) return false;
    bool seen = false;
    for (const simdjson::dom::key_value_pair field : attributes) {
      if (field.key != "Crowd") continue;
      if (seen) return false;
      seen = true;
      bool truth = false;
      double number = 0.0;
      if (!field.value.get_bool().get(truth)) {
        *crowd = truth;
      } else if (!field.value.get_double().get(number)) {
        *crowd = number != 0.0;
      } else if (!field.value.is_null()) {
        return false;
      }
    }
    return true;
  }

  static bool read_corners(simdjson::dom::element value, orvoDatasetBox* box) {
    simdjson::dom::object corners;
    if (value.get_object().get(corners)) return false;
    unsigned seen = 0;
    for (const simdjson::dom::key_value_pair field : corners) {
      static constexpr std::string_view kNames[4] = {"x1", "y1", "x2", "y2"};
      for (unsigned k = 0; k < 4; ++k) {
        if (field.key != kNames[k]) continue;
        double number = 0.0;
        // simdjson's get_double also accepts integers, so a corner written as 10 reads as 10.0;
        // NaN and infinity are refused.
        if ((seen & (1u << k)) || field.value.get_double().get(number) || !std::isfinite(number))
          return false;
        seen |= 1u << k;
        (k == 0 ? box->x1 : k == 1 ? box->y1 : k == 2 ? box->x2 : box->y2) = number;
      }
    }
    // All four corners must be present, so seen must equal 15 (bits 0 to 3); extra keys are
    // ignored.
    return seen == 15u;
  }

  orvoDatasetFile* file_;
  std::unordered_set<int32_t> indices_;
};

}  // namespace

bool orvo_bdd100k_fast_read(const std::string& text, orvoDatasetFile* file, size_t* unboxed,
                            size_t* first_unboxed) {
  FastReader fast(file);
  // The counts are copied out even when reading fails, which matches the partial *file.
  const bool read = fast.read(text);
  *unboxed = fast.unboxed;
  *first_unboxed = fast.first_unboxed;
  return read;
}
