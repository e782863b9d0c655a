/*
 * Converts COCO run-length masks between their text form, row-major pixel arrays and runs, and
 * measures and combines them without expanding the runs to pixels. RunWriter builds normalized
 * runs, joining equal neighbours and adding a leading 0 when the first run is set. RunReader steps
 * through runs and passes over empty ones. walk_both drives two readers together, so intersection
 * and merge always see stretches where neither mask changes. The encoder writes the same delta
 * form that the parser reads back.
 */
#include "masks/orvo_rle.h"

#include <algorithm>

namespace {

// Appends a run of the given value, joining it to the last run when that one
// has the same value; the runs alternate starting with unset pixels.
class RunWriter {
 public:
  explicit RunWriter(std::vector<uint32_t>& counts) : counts_(counts) { counts_.clear(); }
  void add(bool set, uint64_t length) {
    if (length == 0) return;
    // A repeated value extends the last run, so runs stay alternating even when a caller passes
    // several pieces of the same value.
    if (!counts_.empty() && last_set_ == set) {
      counts_.back() += static_cast<uint32_t>(length);
      return;
    }
    // A leading 0 keeps the rule that even indices are unset runs and odd ones are set.
    if (counts_.empty() && set) counts_.push_back(0);
    counts_.push_back(static_cast<uint32_t>(length));
    last_set_ = set;
  }

 private:
  std::vector<uint32_t>& counts_;
  bool last_set_ = false;
};

// Walks the runs of a mask a step at a time.
class RunReader {
 public:
  explicit RunReader(const std::vector<uint32_t>& counts) : counts_(counts) { load(); }
  bool done() const { return index_ >= counts_.size(); }
  // The state follows from the index's parity alone: odd runs are set.
  bool set() const { return (index_ & 1) != 0; }
  uint64_t left() const { return left_; }
  // n must not exceed left(); reaching 0 moves to the next non-empty run.
  void take(uint64_t n) {
    left_ -= n;
    if (left_ == 0) {
      ++index_;
      load();
    }
  }

 private:
  void load() {
    // Empty runs, allowed in the text, are passed over.
    while (index_ < counts_.size() && counts_[index_] == 0) ++index_;
    left_ = index_ < counts_.size() ? counts_[index_] : 0;
  }
  const std::vector<uint32_t>& counts_;
  size_t index_ = 0;
  uint64_t left_ = 0;
};

template <class Visit>
void walk_both(const orvoRle& a, const orvoRle& b, Visit visit) {
  RunReader ra(a.counts), rb(b.counts);
  while (!ra.done() && !rb.done()) {
    // Taking the shorter remainder means both masks keep one value over the whole step. Reading
    // stops when either reader ends, which for masks of the same size is at the same pixel.
    const uint64_t step = std::min(ra.left(), rb.left());
    visit(ra.set(), rb.set(), step);
    ra.take(step);
    rb.take(step);
  }
}

// A character as a message shows it: printable ones quoted, others by code.
std::string shown(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Only 0x21 to 0x7e are quoted; spaces and other bytes are shown as two hex digits.
  if (byte >= 0x21 && byte < 0x7f) return std::string("the character '") + c + "'";
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("the byte 0x") + kHex[byte >> 4] + kHex[byte & 15];
}

// Positions are reported counting from 1.
std::string at_character(size_t position) { return "at character " + std::to_string(position + 1); }

}  // namespace

bool orvo_rle_from_string(std::string_view text, uint32_t height, uint32_t width, orvoRle* rle,
                          std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = "the run-length mask " + reason;
    return false;
  };
  const uint64_t pixels = uint64_t{height} * width;
  if (pixels > kOrvoRleMaxPixels) {
    return fail("is " + std::to_string(height) + " x " + std::to_string(width) +
                " pixels, more than its runs can count (" + std::to_string(kOrvoRleMaxPixels) + ")");
  }
  // On failure *rle keeps this size and whatever runs were read before the error.
  rle->height = height;
  rle->width = width;
  std::vector<uint32_t>& counts = rle->counts;
  counts.clear();
  uint64_t covered = 0;
  size_t p = 0;
  while (p < text.size()) {
    const size_t start = p;
    int64_t value = 0;
    bool more = true;
    for (int k = 0; more; ++k) {
      // The last group read had its continuation bit (32) set, so the text may not end here.
      if (p >= text.size()) return fail("ends inside the number that starts " + at_character(start));
      const int c = static_cast<unsigned char>(text[p]) - 48;
      if (c < 0 || c > 63) return fail("has " + shown(text[p]) + " " + at_character(p) + ", outside '0' to 'o'");
      // Twelve groups hold 60 bits: far more than any run of an image.
      if (k >= 12) return fail("has a number too large " + at_character(start));
      value |= static_cast<int64_t>(c & 0x1f) << (5 * k);
      more = (c & 0x20) != 0;
      ++p;
      // Bit 16 of the last group sign-extends the value. For example, '@' gives c = 16, value 16,
      // and then 16 | -32 = -16.
      if (!more && (c & 0x10)) value |= static_cast<int64_t>(-1) * (int64_t{1} << (5 * (k + 1)));
    }
    // From the fourth run on, the text holds the difference from the run two back. Those two runs
    // have the same kind, so the difference tends to be small.
    if (counts.size() > 2) value += counts[counts.size() - 2];
    if (value < 0) {
      return fail("gives run " + std::to_string(counts.size() + 1) + " a negative length (" +
                  std::to_string(value) + ") " + at_character(start));
    }
    covered += static_cast<uint64_t>(value);
    // Checking after every run stops a long string early, before its runs are stored.
    if (covered > pixels) {
      return fail("runs past the image's " + std::to_string(height) + " x " + std::to_string(width) + " = " +
                  std::to_string(pixels) + " pixels " + at_character(start));
    }
    counts.push_back(static_cast<uint32_t>(value));
  }
  if (covered != pixels) {
    return fail("covers " + std::to_string(covered) + " pixels, but the image's " + std::to_string(height) +
                " x " + std::to_string(width) + " has " + std::to_string(pixels));
  }
  return true;
}

std::string orvo_rle_to_string(const orvoRle& rle) {
  std::string text;
  const std::vector<uint32_t>& counts = rle.counts;
  for (size_t i = 0; i < counts.size(); ++i) {
    int64_t x = counts[i];
    // This mirrors the parser: the delta from count i - 2 is used only for i > 2. For example, x =
    // -16 gives c = 16 and x = -1; since the sign bit is set and x is -1, it ends as the single
    // character '@'.
    if (i > 2) x -= counts[i - 2];
    bool more = true;
    while (more) {
      int64_t c = x & 0x1f;
      x >>= 5;  // arithmetic: a negative value ends at -1
      more = (c & 0x10) ? x != -1 : x != 0;
      if (more) c |= 0x20;
      text.push_back(static_cast<char>(c + 48));
    }
  }
  return text;
}

orvoRle orvo_rle_from_pixels(const uint8_t* pixels, uint32_t height, uint32_t width) {
  orvoRle rle;
  rle.height = height;
  rle.width = width;
  RunWriter out(rle.counts);
  bool current = false;
  uint64_t length = 0;
  // Columns are the outer loop, so the row-major input is visited in COCO's column-major order.
  for (uint32_t x = 0; x < width; ++x) {
    for (uint32_t y = 0; y < height; ++y) {
      const bool set = pixels[size_t{y} * width + x] != 0;
      if (set != current) {
        // When the first pixel is set, this adds an empty unset run, which RunWriter drops before
        // pushing the leading 0.
        out.add(current, length);
        current = set;
        length = 0;
      }
      ++length;
    }
  }
  out.add(current, length);
  return rle;
}

std::vector<uint8_t> orvo_rle_to_pixels(const orvoRle& rle) {
  const size_t height = rle.height, width = rle.width;
  std::vector<uint8_t> pixels(height * width, 0);
  uint64_t index = 0;
  for (size_t i = 0; i < rle.counts.size(); ++i) {
    // Runs are cut at the image's end, so counts that cover more pixels write nothing out of
    // range.
    const uint64_t end = std::min<uint64_t>(index + rle.counts[i], height * width);
    if (i & 1) {
      // Column-major index k becomes row-major. For example, with height 2 and width 3, k = 3 is
      // row 1, column 1, stored at 4.
      for (uint64_t k = index; k < end; ++k) pixels[(k % height) * width + k / height] = 1;
    }
    index = end;
  }
  return pixels;
}

uint64_t orvo_rle_area(const orvoRle& rle) {
  uint64_t area = 0;
  for (size_t i = 1; i < rle.counts.size(); i += 2) area += rle.counts[i];
  return area;
}

orvoRleBox orvo_rle_box(const orvoRle& rle) {
  orvoRleBox box;
  const uint64_t h = rle.height;
  if (h == 0) return box;
  uint64_t x1 = UINT64_MAX, x2 = 0, y1 = UINT64_MAX, y2 = 0;
  uint64_t index = 0;
  for (size_t i = 0; i < rle.counts.size(); ++i) {
    const uint64_t run = rle.counts[i];
    if ((i & 1) && run > 0) {
      // For example, with h = 4, a set run of 3 starting at index 6 spans columns 1 to 2. That
      // gives x1 = 1 and x2 = 3, and since it crosses a column end, rows 0 to 4.
      const uint64_t first = index, last = index + run - 1;
      const uint64_t fx = first / h, lx = last / h;
      x1 = std::min(x1, fx);
      x2 = std::max(x2, lx + 1);
      if (fx != lx) {  // the run passes a column's end: it touches the top and the bottom
        y1 = 0;
        y2 = h;
      } else {
        y1 = std::min(y1, first % h);
        y2 = std::max(y2, last % h + 1);
      }
    }
    index += run;
  }
  // No set run was seen, so the box stays all zero.
  if (x1 == UINT64_MAX) return box;
  box.x1 = static_cast<uint32_t>(x1);
  box.x2 = static_cast<uint32_t>(x2);
  box.y1 = static_cast<uint32_t>(y1);
  box.y2 = static_cast<uint32_t>(y2);
  return box;
}

uint64_t orvo_rle_intersection(const orvoRle& a, const orvoRle& b) {
  if (a.height != b.height || a.width != b.width) return 0;
  uint64_t both = 0;
  walk_both(a, b, [&](bool sa, bool sb, uint64_t step) {
    if (sa && sb) both += step;
  });
  return both;
}

double orvo_rle_iou(const orvoRle& detection, const orvoRle& truth, bool crowd) {
  const uint64_t both = orvo_rle_intersection(detection, truth);
  // Returning early also avoids dividing by zero when both areas are 0.
  if (both == 0) return 0.0;
  const uint64_t detection_area = orvo_rle_area(detection);
  // For example, areas of 10 and 6 with 4 shared give 4 / 12. A crowd truth instead gives 4 / 10.
  const uint64_t either = crowd ? detection_area : detection_area + orvo_rle_area(truth) - both;
  return static_cast<double>(both) / static_cast<double>(either);
}

orvoRle orvo_rle_merge(std::span<const orvoRle> masks, bool intersect) {
  if (masks.empty()) return {};
  orvoRle merged;
  merged.height = masks[0].height;
  merged.width = masks[0].width;
  {
    // Copying the first mask through a writer normalizes its runs. The scope ends the writer's
    // hold on merged.counts before the loop swaps that vector.
    RunWriter out(merged.counts);
    RunReader r(masks[0].counts);
    while (!r.done()) {
      out.add(r.set(), r.left());
      r.take(r.left());
    }
  }
  orvoRle next;
  for (size_t m = 1; m < masks.size(); ++m) {
    next.height = merged.height;
    next.width = merged.width;
    RunWriter out(next.counts);
    walk_both(merged, masks[m], [&](bool sa, bool sb, uint64_t step) {
      out.add(intersect ? (sa && sb) : (sa || sb), step);
    });
    // The swap moves the result into merged and hands the old buffer to next, which the next
    // writer clears and reuses.
    std::swap(merged.counts, next.counts);
  }
  // When the inputs give no runs, a single unset run covering the image keeps the counts summing
  // to height * width.
  if (merged.counts.empty() && uint64_t{merged.height} * merged.width > 0) {
    merged.counts.push_back(static_cast<uint32_t>(uint64_t{merged.height} * merged.width));
  }
  return merged;
}
