// The attribute guard of the XML reader: a lexical look at a document's
// bytes as they are read.
#include "events/orvo_event_xml_attributes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

// Scans one chunk as it is read, carrying state_, quote_, count_ and the last three bytes across
// calls. Returns how many bytes to hand on: all n, or, once a start tag passes
// kOrvoXmlMaxAttributes, only the bytes before the '=' that passed it. Clearing tag_start_ lets
// only a tag begun in this chunk set the line and name.
size_t orvoXmlAttributeCounter::feed(const char* p, size_t n) {
  tag_start_ = kNoTag;
  size_t k = 0;
  bool too_many = false;
  while (k < n && !too_many) {
    // Text, end tags and start tags, most of a document, in loops of their
    // own; lines are counted only for a message.
    if (state_ == State::text || state_ == State::end_tag) {
      const char until = state_ == State::text ? '<' : '>';
      const void* found = std::memchr(p + k, until, n - k);
      if (!found) break;
      k = static_cast<size_t>(static_cast<const char*>(found) - p) + 1;
      state_ = state_ == State::text ? State::open : State::text;
      // The history then holds only the delimiter, so ends() cannot match bytes from before it.
      last_[0] = last_[1] = 0;
      last_[2] = until;
    } else if (state_ == State::start_tag) {
      too_many = !tag(p, n, k);
    } else {
      const char c = p[k++];
      if (c == '\0') continue;
      step(c, k - 1);
      last_[0] = last_[1];
      last_[1] = last_[2];
      last_[2] = c;
    }
  }
  // The line and name of a tag that began in these bytes, while they are
  // at hand.
  if (tag_start_ != kNoTag && (too_many || state_ == State::start_tag)) {
    tag_line_ = lines_before_ + 1 + newlines(p, tag_start_);
    name_length_ = 0;
    // Only this chunk's bytes are copied, at most sizeof name_, skipping NULs.
    for (size_t at = tag_start_; at < n && name_length_ < sizeof name_; ++at) {
      const char c = p[at];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>') break;
      if (c != '\0') name_[name_length_++] = c;
    }
  }
  // Reading stops at this tag, so later lines are never counted.
  if (too_many) return k;
  lines_before_ += newlines(p, n);
  return n;
}

size_t orvoXmlAttributeCounter::newlines(const char* p, size_t n) {
  size_t count = 0;
  for (const char* end = p + n; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p) ++count;
  return count;
}

// Checks marker's earlier bytes against last_, newest first, so a marker may be at most four bytes
// long. Example: ends("-->", '>') needs last_[2] and last_[1] to be '-'.
bool orvoXmlAttributeCounter::ends(const char* marker, char c) const {
  const size_t n = std::strlen(marker);
  if (marker[n - 1] != c) return false;
  for (size_t k = 1; k < n; ++k) {
    if (last_[3 - k] != marker[n - 1 - k]) return false;
  }
  return true;
}

void orvoXmlAttributeCounter::step(char c, size_t at) {
  switch (state_) {
    case State::open:
      if (c == '!') {
        state_ = State::bang;
        marker_.clear();
      } else if (c == '?') {
        state_ = State::instruction;
        resume_ = State::text;
      } else if (c == '/') {
        state_ = State::end_tag;
      } else {
        state_ = State::start_tag;
        count_ = 0;
        quote_ = 0;
        tag_start_ = at;
      }
      break;
    case State::bang: {
      marker_ += c;
      constexpr std::string_view kCdata = "[CDATA[";
      if (marker_ == "--") {
        state_ = State::comment;
        resume_ = State::text;
      } else if (marker_ == kCdata) {
        state_ = State::cdata;
      } else if (marker_ != "-" && kCdata.substr(0, marker_.size()) != marker_) {
        state_ = State::declaration;
        quote_ = 0;
        depth_ = 0;
        declaration(c);
      }
      break;
    }
    case State::comment:
      if (ends("-->", c)) state_ = resume_;
      break;
    case State::cdata:
      if (ends("]]>", c)) state_ = State::text;
      break;
    case State::instruction:
      if (ends("?>", c)) state_ = resume_;
      break;
    case State::declaration:
      declaration(c);
      break;
    case State::text:  // read by feed()
    case State::end_tag:
    case State::start_tag:
      break;
  }
}

bool orvoXmlAttributeCounter::tag(const char* p, size_t n, size_t& k) {
  // The bytes that matter (a name holds none of them).
  static constexpr auto kMarks = [] {
    std::array<bool, 256> marks{};
    for (unsigned char c : {'"', '\'', '=', '>'}) marks[c] = true;
    return marks;
  }();
  // Locals, which the compiler keeps in registers: the bytes may alias the
  // members.
  char quote = quote_;
  size_t count = count_;
  bool ended = false, too_many = false;
  while (k < n && !ended && !too_many) {
    if (quote != 0) {
      const void* found = std::memchr(p + k, quote, n - k);
      if (!found) {
        k = n;
        break;
      }
      k = static_cast<size_t>(static_cast<const char*>(found) - p) + 1;
      quote = 0;
      continue;
    }
    while (k < n && !kMarks[static_cast<unsigned char>(p[k])]) ++k;
    if (k == n) break;
    const char c = p[k];
    if (c == '=') {
      // Each '=' outside quotes is one attribute, and count_ carries the count over a chunk
      // boundary. When the count passes the limit, k stays on that '=', so feed() leaves it out.
      too_many = ++count > kOrvoXmlMaxAttributes;
      if (too_many) break;
    } else if (c == '>') {
      ended = true;
    } else {
      quote = c;
    }
    ++k;
  }
  quote_ = quote;
  // A finished tag restarts its count; an unfinished one keeps it for the next chunk.
  count_ = ended ? 0 : count;
  if (ended) state_ = State::text;
  return !too_many;
}

// Quoted text is skipped, brackets nest the internal subset, and only a '>' outside brackets ends
// the declaration. Inside brackets, comments and instructions come back here when they close.
void orvoXmlAttributeCounter::declaration(char c) {
  if (quote_ != 0) {
    if (c == quote_) quote_ = 0;
  } else if (c == '"' || c == '\'') {
    quote_ = c;
  } else if (c == '[') {
    ++depth_;
  } else if (c == ']') {
    depth_ = std::max(0, depth_ - 1);
  } else if (c == '>' && depth_ == 0) {
    state_ = State::text;
  } else if (depth_ > 0 && ends("<!--", c)) {
    state_ = State::comment;
    resume_ = State::declaration;
  } else if (depth_ > 0 && ends("<?", c)) {
    state_ = State::instruction;
    resume_ = State::declaration;
  }
}

std::string orvo_xml_shortened(std::string name) {
  if (name.size() > 64) {
    // Cut before a whole UTF-8 character.
    size_t cut = 64;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name = name.substr(0, cut) + "...";
  }
  return name;
}

std::string orvo_xml_too_many_attributes(const std::string& element, const std::string& where) {
  return "element <" + element + "> " + where + "has more than " + std::to_string(kOrvoXmlMaxAttributes) +
         " attributes, the most that one element may have";
}
