// The XML reader's guard against elements with very many attributes:
// libxml2 compares each attribute of an element with all the others before
// any callback sees the element, so an element with a hundred thousand
// attributes takes minutes. An Event's Parameters need a handful. Internal
// to the events library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t kOrvoXmlMaxAttributes = 1000;

// Counts the attributes of each start tag in a document's bytes as they are
// read, so that the parse stops before an element with too many reaches
// libxml2. A lexical look: comments, CDATA sections, processing
// instructions and declarations are passed over (the document type's quoted
// values too). NUL bytes are passed over as well, so that UTF-16 text is
// seen as its ASCII characters.
class orvoXmlAttributeCounter {
 public:
  // The bytes of [p, p + n) that come before the first start tag with too
  // many attributes: all n while there is none.
  size_t feed(const char* p, size_t n);
  bool too_many() const { return count_ > kOrvoXmlMaxAttributes; }
  size_t line() const { return tag_line_; }
  std::string element() const { return std::string(name_, name_length_); }

 private:
  enum class State { text, open, bang, start_tag, end_tag, comment, cdata, instruction, declaration };
  static constexpr size_t kNoTag = SIZE_MAX;

  static size_t newlines(const char* p, size_t n);

  // The last characters and this one end with `marker`.
  bool ends(const char* marker, char c) const;

  // One character, at position `at` of the bytes, in the states that are rare.
  void step(char c, size_t at);

  // A start tag from k on, up to its end or the end of the bytes; false with
  // k at the attribute that is one too many.
  bool tag(const char* p, size_t n, size_t& k);

  // A declaration such as the document type, whose internal subset holds
  // further declarations, comments and instructions between brackets.
  void declaration(char c);

  State state_ = State::text, resume_ = State::text;
  char last_[3] = {};
  char quote_ = 0;
  int depth_ = 0;
  size_t count_ = 0;
  size_t lines_before_ = 0;    // line ends in the bytes before these
  size_t tag_start_ = kNoTag;  // where the tag in progress began in these bytes
  size_t tag_line_ = 0;
  std::string marker_;
  char name_[64] = {};  // the start of the tag's name
  size_t name_length_ = 0;
};

// A name as a message shows it: at most 64 bytes, cut before a whole UTF-8
// character, then "...".
std::string orvo_xml_shortened(std::string name);
// "element <NAME> WHERE has more than ... attributes"
std::string orvo_xml_too_many_attributes(const std::string& element, const std::string& where);
