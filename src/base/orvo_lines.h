// Reading a text file line by line, for the readers of line-based formats.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/orvo_files.h"

// Where lines end. first_line: at "\n" (a "\r" before it stays), unless the
// first line ends with a lone "\r" (the old Macintosh form), which makes
// "\r", "\r\n" and "\n" each end a line; the text event formats read lines
// so. any: "\r", "\r\n" and "\n" each end a line from the start, as
// Python's universal newlines do, for the formats whose fields never hold a
// line end.
enum class orvoLineEnds { first_line, any };

// Longer lines are an error: a file without line ends (/dev/zero) must not
// take all memory.
inline constexpr size_t kOrvoMaxLineBytes = size_t{256} << 20;

// The lines of a file one at a time, numbered from 1, without their line end
// (orvoLineEnds) and, on the first line, without a UTF-8 byte-order mark.
// Lines may be up to kOrvoMaxLineBytes long. "-" is standard input; pipes and
// FIFOs are read as they come, once.
class orvoLineReader {
 public:
  bool open(const std::string& path, std::string* why, orvoLineEnds ends = orvoLineEnds::first_line);
  // The next line, valid until the next call. False at the end of the file
  // and on an error, which error() then gives, naming the file.
  bool next(std::string_view& text, size_t& number);
  // The buffered whole lines from the next one on, at once, for a reader
  // that splits them itself: they end at "\n" each (kept in text), none is
  // longer than a MiB, *first is the number of the first. Only once the
  // first line has shown "\n" line ends and while no lines are kept or
  // replayed; false otherwise and at the end, and next() then goes on.
  bool next_lines(std::string_view& text, size_t& first);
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
                     const std::function<bool(std::string_view text, size_t number)>& line,
                     orvoLineEnds ends = orvoLineEnds::first_line);
