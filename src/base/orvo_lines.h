// Reading a text file line by line, for the readers of line-based formats.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/orvo_files.h"

// Longer lines are an error: a file without line ends (/dev/zero) must not
// take all memory.
inline constexpr size_t kOrvoMaxLineBytes = size_t{256} << 20;

// The lines of a file one at a time, numbered from 1, without their line end
// and, on the first line, without a UTF-8 byte-order mark. A line ends at
// "\n" (a "\r" before it stays); in a file whose first line ends with a lone
// "\r" (the old Macintosh form) "\r", "\r\n" and "\n" each end a line. Lines
// may be up to kOrvoMaxLineBytes long. "-" is standard input; pipes and
// FIFOs are read as they come, once.
class orvoLineReader {
 public:
  bool open(const std::string& path, std::string* why);
  // The next line, valid until the next call. False at the end of the file
  // and on an error, which error() then gives, naming the file.
  bool next(std::string_view& text, size_t& number);
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  // Keeps the lines handed out from now on, so that rewind() hands them out
  // again before going on with the file: a format can be told from the first
  // lines of a stream that can be read only once. Lines of white space only
  // come back empty.
  void keep();
  void rewind();

 private:
  enum class Ends { unknown, lf, cr };
  bool find_end(size_t& end);
  bool read_more();
  bool too_long();
  bool deliver(size_t from, size_t to, std::string_view& text, size_t& number);

  std::string path_;
  orvoFilePtr file_;
  std::vector<char> data_;  // bytes read; those from pos_ to size_ are unread
  size_t pos_ = 0, size_ = 0, scanned_ = 0;
  bool eof_ = false;
  bool skip_lf_ = false;  // a "\n" right after a "\r" that ended a line belongs to it
  Ends ends_ = Ends::unknown;
  size_t number_ = 0;
  std::string error_;

  struct Kept {
    size_t blanks_before;
    std::string text;
  };
  bool keeping_ = false, replaying_ = false;
  size_t kept_from_ = 0, trailing_blanks_ = 0, replay_at_ = 0, replay_blanks_ = 0;
  std::vector<Kept> kept_;
};

// Calls line(text, number) for every line of the file as orvoLineReader
// gives them. Stops early when line returns false. False, with *why naming
// the file, when it cannot be opened or read to its end, or holds a longer
// line.
bool orvo_read_lines(const std::string& path, std::string* why,
                     const std::function<bool(std::string_view text, size_t number)>& line);
