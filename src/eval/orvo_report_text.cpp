#include "eval/orvo_report_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Right-aligns the text at out[0, length) in a field of `width` blanks, as
// printf pads; a longer text is kept whole.
size_t pad(char* out, size_t length, int width) {
  const size_t field = static_cast<size_t>(std::clamp(width, 0, kOrvoMaxWidth));
  if (length >= field) return length;
  std::memmove(out + (field - length), out, length);
  std::memset(out, ' ', field - length);
  return field;
}

}  // namespace

size_t orvo_format_int(char* out, int64_t value, int width) {
  const std::to_chars_result result = std::to_chars(out, out + kOrvoNumberChars, value);
  return pad(out, static_cast<size_t>(result.ptr - out), width);
}

size_t orvo_format_fixed(char* out, double value, int precision, int width) {
  const std::to_chars_result result =
      std::to_chars(out, out + kOrvoNumberChars, value, std::chars_format::fixed,
                    std::clamp(precision, 0, kOrvoMaxPrecision));
  return pad(out, static_cast<size_t>(result.ptr - out), width);
}

orvoReportText::orvoReportText(FILE* out) : out_(out), buffer_(new char[kBlock]) {}

void orvoReportText::text(std::string_view piece) {
  while (!piece.empty()) {
    const size_t n = std::min(piece.size(), kBlock - used_);
    std::memcpy(buffer_.get() + used_, piece.data(), n);
    used_ += n;
    piece.remove_prefix(n);
    if (used_ == kBlock) flush();
  }
}

void orvoReportText::repeat(std::string_view piece, uint64_t times) {
  if (piece.empty()) return;
  while (times > 0) {
    const uint64_t fit = std::min<uint64_t>(times, (kBlock - used_) / piece.size());
    if (fit == 0) {
      flush();
      continue;
    }
    // One copy, then doubling copies of what is already there.
    char* start = buffer_.get() + used_;
    const size_t total = static_cast<size_t>(fit) * piece.size();
    std::memcpy(start, piece.data(), piece.size());
    for (size_t done = piece.size(); done < total;) {
      const size_t n = std::min(done, total - done);
      std::memcpy(start + done, start, n);
      done += n;
    }
    used_ += total;
    times -= fit;
  }
}

void orvoReportText::flush() {
  // After a failed write the rest is dropped: the report is lost anyway.
  if (ok_ && used_ > 0 && std::fwrite(buffer_.get(), 1, used_, out_) != used_) ok_ = false;
  used_ = 0;
}

bool orvoReportText::finish() {
  flush();
  return ok_ && std::ferror(out_) == 0;
}
