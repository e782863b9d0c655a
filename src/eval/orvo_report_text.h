// The report writer's text: numbers formatted as printf formats them in the
// classic locale ("%d", "%3d", "%f", "%3.0f", "%6.4f" ...), collected in a
// large buffer that goes to the stream in big blocks. A report with millions
// of table cells then costs what copying its bytes costs, not a printf call
// per cell. std::to_chars with a precision is defined as printf in the "C"
// locale, so the digits and the rounding are the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

// Largest width and precision the formatters take, and the room one number
// may need: "%.*f" of the largest double has 309 digits before the point.
inline constexpr int kOrvoMaxWidth = 32;
inline constexpr int kOrvoMaxPrecision = 17;
inline constexpr size_t kOrvoNumberChars = 1 + 309 + 1 + kOrvoMaxPrecision;

// As sprintf(out, "%*d", width, value); returns the length written (no
// terminating zero). out needs kOrvoNumberChars bytes.
size_t orvo_format_int(char* out, int64_t value, int width);
// As sprintf(out, "%*.*f", width, precision, value) in the classic locale.
size_t orvo_format_fixed(char* out, double value, int precision, int width);

class orvoReportText {
 public:
  explicit orvoReportText(FILE* out);
  orvoReportText(const orvoReportText&) = delete;
  orvoReportText& operator=(const orvoReportText&) = delete;

  void text(std::string_view piece);
  void integer(int64_t value, int width = 0) {
    used_ += orvo_format_int(room(kOrvoNumberChars), value, width);
  }
  void fixed(double value, int precision, int width = 0) {
    used_ += orvo_format_fixed(room(kOrvoNumberChars), value, precision, width);
  }
  // `piece` written `times` times in a row.
  void repeat(std::string_view piece, uint64_t times);
  // Writes what is left in the buffer; false when any write failed.
  bool finish();

 private:
  static constexpr size_t kBlock = size_t{1} << 20;

  // Where the next n bytes go (n at most kBlock), after writing the buffer
  // out when it has less room.
  char* room(size_t n) {
    if (kBlock - used_ < n) flush();
    return buffer_.get() + used_;
  }
  void flush();

  FILE* out_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool ok_ = true;
};
