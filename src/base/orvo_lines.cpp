#include "base/orvo_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// One mebibyte: the buffer's first size, its growth step and the span next_lines() works in.
constexpr size_t kBlock = size_t{1} << 20;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The "\n" bytes of text, eight at a time: a count over a megabyte of short
// lines byte by byte costs as much as reading them.
size_t count_line_ends(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101, kLow = 0x7f7f7f7f7f7f7f7f;
  const char* p = text.data();
  size_t count = 0, at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, p + at, sizeof word);
    // x has a zero byte exactly where word holds "\n", since kOnes * '\n' repeats 0x0A in all
    // eight bytes.
    const uint64_t x = word ^ kOnes * '\n';
    // The high bit of each byte of x that is zero, no carry between bytes.
    const uint64_t zero = ~(((x & kLow) + kLow) | x | kLow);
    // zero >> 7 leaves 1 in the low bit of each matching byte; multiplying by kOnes sums all eight
    // into the top byte, at most 8, so nothing carries. Two line ends in the word add 2.
    count += static_cast<size_t>(((zero >> 7) * kOnes) >> 56);
  }
  for (; at < text.size(); ++at) count += p[at] == '\n';
  return count;
}

bool blank(std::string_view text) {
  // An empty line counts as blank; so does one of spaces, tabs or "\r".
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; });
}

}  // namespace

bool orvoLineReader::open(const std::string& path, std::string* why, orvoLineEnds ends) {
  *this = orvoLineReader();
  // Assigning a fresh reader first drops the old file, buffer and kept lines, so one reader can be
  // opened again.
  path_ = path;
  // The old Macintosh form already takes every kind of line end.
  if (ends == orvoLineEnds::any) ends_ = Ends::cr;
  file_ = orvo_open_for_reading(path, why);
  return file_ != nullptr;
}

bool orvoLineReader::read_more() {
  // The bytes of the line in progress move to the front; a line longer than
  // the buffer makes it grow.
  if (pos_ > 0) {
    std::memmove(data_.data(), data_.data() + pos_, size_ - pos_);
    size_ -= pos_;
    scanned_ -= pos_;
    pos_ = 0;
  }
  // After the move size_ holds only the line in progress; past the limit it can never end in time.
  if (size_ > kOrvoMaxLineBytes) return too_long();
  if (size_ == data_.size())
    data_.resize(std::min(std::max(kBlock, 2 * data_.size()), kOrvoMaxLineBytes + kBlock));
  const size_t got = std::fread(data_.data() + size_, 1, data_.size() - size_, file_.get());
  size_ += got;
  // Only a read that returns nothing marks the end or an error; a short read with data waits for
  // the next call.
  if (got == 0) {
    if (std::ferror(file_.get()) != 0) {
      error_ = orvo_file_message(path_, "could not be read to its end");
      return false;
    }
    eof_ = true;
  }
  return true;
}

// Where the line from pos_ ends, once the bytes show it.
bool orvoLineReader::find_end(size_t& end) {
  const char* base = data_.data();
  // scanned_ keeps how far earlier searches went, so bytes are not searched again as the buffer
  // fills.
  if (ends_ == Ends::lf) {
    const void* found = std::memchr(base + scanned_, '\n', size_ - scanned_);
    scanned_ = found ? static_cast<size_t>(static_cast<const char*>(found) - base) : size_;
    end = scanned_;
    return found != nullptr;
  }
  for (size_t at = scanned_; at < size_; ++at) {
    const char c = base[at];
    if (c == '\n') {
      if (ends_ == Ends::unknown) ends_ = Ends::lf;
      end = at;
      return true;
    }
    if (c != '\r') continue;
    if (ends_ == Ends::unknown) {
      // The first line end decides: "\r\n" keeps the "\r" in the line.
      if (at + 1 == size_ && !eof_) {
        scanned_ = at;
        return false;
      }
      ends_ = at + 1 < size_ && base[at + 1] == '\n' ? Ends::lf : Ends::cr;
      if (ends_ == Ends::lf) {
        // The line ends at the "\n", so it keeps its "\r", as lines in the lf form do from then
        // on.
        end = at + 1;
        return true;
      }
    }
    // In the cr form a lone "\r" or a "\r\n" both end here; next() drops the "\n" of the pair.
    end = at;
    return true;
  }
  scanned_ = size_;
  return false;
}

bool orvoLineReader::too_long() {
  error_ = orvo_file_message(path_, "line " + std::to_string(number_ + 1) + " is longer than 256 MiB");
  return false;
}

bool orvoLineReader::deliver(size_t from, size_t to, std::string_view& text, size_t& number) {
  // A line found whole in one buffer never reaches the check in read_more(), so the limit is
  // checked here too.
  if (to - from > kOrvoMaxLineBytes) return too_long();
  text = std::string_view(data_.data() + from, to - from);
  if (++number_ == 1 && text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  number = number_;
  if (keeping_) {
    // Blank lines are only counted, so replay gives them back as empty text with their numbers.
    if (blank(text)) {
      ++trailing_blanks_;
    } else {
      kept_.push_back({trailing_blanks_, std::string(text)});
      trailing_blanks_ = 0;
    }
  }
  return true;
}

bool orvoLineReader::next(std::string_view& text, size_t& number) {
  if (replaying_) {
    // Each record's blanks_before come as empty lines ahead of its text, then the trailing blanks.
    // Views point into kept_ and last until replay ends and kept_ is cleared.
    if (replay_at_ < kept_.size() || replay_blanks_ > 0) {
      number = ++number_;
      if (replay_blanks_ > 0) {
        --replay_blanks_;
        text = {};
      } else {
        text = kept_[replay_at_++].text;
        replay_blanks_ = replay_at_ < kept_.size() ? kept_[replay_at_].blanks_before : trailing_blanks_;
      }
      return true;
    }
    replaying_ = false;
    kept_.clear();
    trailing_blanks_ = 0;
  }
  if (!file_ || failed()) return false;
  while (true) {
    // After a "\r" in the cr form a "\n" may come in the next read; it is dropped once the byte is
    // there.
    if (skip_lf_ && pos_ < size_) {
      if (data_[pos_] == '\n') ++pos_;
      skip_lf_ = false;
      scanned_ = std::max(scanned_, pos_);
    }
    size_t end = 0;
    if (!skip_lf_ && find_end(end)) {
      const size_t from = pos_;
      pos_ = scanned_ = end + 1;
      skip_lf_ = ends_ == Ends::cr && data_[end] == '\r';
      return deliver(from, end, text, number);
    }
    // At the end a last line without its line end is still given.
    if (eof_) {
      if (pos_ >= size_) return false;
      const size_t from = pos_;
      pos_ = scanned_ = size_;
      return deliver(from, size_, text, number);
    }
    if (!read_more()) return false;
  }
}

bool orvoLineReader::next_lines(std::string_view& text, size_t& first) {
  if (replaying_ || keeping_ || !file_ || failed() || ends_ != Ends::lf || skip_lf_ || number_ == 0)
    return false;
  // A buffer grown for a long line is left to next() and its checks.
  if (data_.size() > kBlock) return false;
  // Under half a block left: refill first, so the run is long.
  if (size_ - pos_ < kBlock / 2 && !eof_ && !read_more()) return false;
  const char* base = data_.data();
  // memrchr, a GNU function, finds the last whole line; the rest waits. The text holds each line
  // with its "\n", and first is the number of its first line.
  const void* last = memrchr(base + pos_, '\n', size_ - pos_);
  if (!last) return false;
  const size_t end = static_cast<size_t>(static_cast<const char*>(last) - base) + 1;
  text = std::string_view(base + pos_, end - pos_);
  first = number_ + 1;
  number_ += count_line_ends(text);
  pos_ = scanned_ = end;
  return true;
}

void orvoLineReader::keep() {
  keeping_ = true;
  kept_.clear();
  trailing_blanks_ = 0;
  // Numbers after this one are copied from now on; rewind() restarts numbering here, so replayed
  // lines keep their numbers.
  kept_from_ = number_;
}

void orvoLineReader::rewind() {
  keeping_ = false;
  replaying_ = true;
  number_ = kept_from_;
  replay_at_ = 0;
  replay_blanks_ = kept_.empty() ? trailing_blanks_ : kept_[0].blanks_before;
}

bool orvo_read_lines(const std::string& path, std::string* why,
                     const std::function<bool(std::string_view text, size_t number)>& line,
                     orvoLineEnds ends) {
  orvoLineReader lines;
  if (!lines.open(path, why, ends)) return false;
  std::string_view text;
  size_t number = 0;
  while (lines.next(text, number)) {
    // A callback that returns false stops reading early, which still counts as success.
    if (!line(text, number)) return true;
  }
  if (lines.failed()) {
    if (why) *why = lines.error();
    return false;
  }
  return true;
}
