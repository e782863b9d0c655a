// The XML event files' reader. It streams the document through libxml2's
// SAX2 interface, so that memory follows the events and not the document:
// the root element, its first "File" child and every "Event" child of that
// "File" give exactly what a walk of the document's tree gives.
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include "base/orvo_files.h"
#include "base/orvo_numbers.h"
#include "base/orvo_require.h"
#include "events/orvo_event_files.h"
#include "events/orvo_event_warnings.h"
#include "events/orvo_event_xml_attributes.h"

namespace {

// Never substitute entities, load DTDs or reach the network: a file can read
// nothing but itself, and the parser's default limits stay in force.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

struct Source {
  FILE* file;
  size_t bytes = 0;
  bool failed = false;
  orvoXmlAttributeCounter attributes{};
};

int read_source(void* context, char* buffer, int len) {
  auto* source = static_cast<Source*>(context);
  // Once an element had too many attributes, the document ends for libxml2.
  if (source->attributes.too_many()) return 0;
  size_t got = std::fread(buffer, 1, static_cast<size_t>(len), source->file);
  if (got == 0 && std::ferror(source->file)) {
    source->failed = true;
    return -1;
  }
  got = source->attributes.feed(buffer, got);
  source->bytes += got;
  return static_cast<int>(got);
}

// The name an element or attribute has in the document's tree: its local
// name, or prefix:name when the prefix is not declared.
bool named(const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, const char* name) {
  return (prefix == nullptr || uri != nullptr) && localname[0] == name[0] &&
         std::strcmp(reinterpret_cast<const char*>(localname), name) == 0;
}
std::string tree_name(const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
  std::string name = reinterpret_cast<const char*>(localname);
  if (prefix != nullptr && uri == nullptr) name = reinterpret_cast<const char*>(prefix) + (":" + name);
  return name;
}

// strtod-like, kept as a 32-bit real as the files' producers do; values past
// the float range become infinities (and then saturate) instead of undefined
// conversions.
float parse_real(const std::string& text) {
  const double value = orvo_parse_double(text.c_str());
  if (std::fabs(value) <= FLT_MAX) return static_cast<float>(value);
  constexpr float inf = std::numeric_limits<float>::infinity();
  return value > 0 ? inf : (value < 0 ? -inf : std::numeric_limits<float>::quiet_NaN());
}

// What one "Event" element says; everything it leaves out is 0.
struct EventValues {
  int32_t frame = 0;
  int32_t id = 0;
  int32_t type = 0;
  std::array<float, 4> x{};
  std::array<float, 4> y{};

  // One attribute of "Parameters": Object, MinX/X1, MinY/Y1, MaxX/X2,
  // MaxY/Y2, X3, Y3, X4, Y4; other names mean nothing here.
  void parameter(const char* name, const std::string& value) {
    if (name[0] == 'O' && std::strcmp(name, "Object") == 0) {
      id = orvo_parse_long(value.c_str());
      return;
    }
    char axis = 0;
    int index = -1;
    if ((name[0] == 'X' || name[0] == 'Y') && name[1] >= '1' && name[1] <= '4' && name[2] == 0) {
      axis = name[0];
      index = name[1] - '1';
    } else if (name[0] == 'M' && (std::strncmp(name, "Min", 3) == 0 || std::strncmp(name, "Max", 3) == 0) &&
               (name[3] == 'X' || name[3] == 'Y') && name[4] == 0) {
      axis = name[3];
      index = name[1] == 'i' ? 0 : 1;
    }
    if (index >= 0) (axis == 'X' ? x : y)[static_cast<size_t>(index)] = parse_real(value);
  }

  // Types are one byte: 256 reads as 0, -1 as 255.
  void set_type(const std::string& text) {
    type = static_cast<int32_t>(static_cast<uint32_t>(orvo_parse_long(text.c_str())) & 0xFFu);
  }

  _orvoEvent event() const {
    _orvoEvent e{frame, id, type, 0, 0, 0, 0};
    if (type == 0 || type == 1) {
      e.x0 = orvo_real_to_int(x[0]);
      e.y0 = orvo_real_to_int(y[0]);
      e.x1 = orvo_real_to_int(x[1]);
      e.y1 = orvo_real_to_int(y[1]);
    } else if (type == 4) {
      // fmin/fmax pass over a NaN corner; all four NaN gives NaN, then 0.
      float min_x = x[0], max_x = x[0], min_y = y[0], max_y = y[0];
      for (size_t i = 1; i < 4; ++i) {
        min_x = std::fmin(min_x, x[i]);
        max_x = std::fmax(max_x, x[i]);
        min_y = std::fmin(min_y, y[i]);
        max_y = std::fmax(max_y, y[i]);
      }
      e.x0 = orvo_real_to_int(min_x);
      e.y0 = orvo_real_to_int(min_y);
      e.x1 = orvo_real_to_int(max_x);
      e.y1 = orvo_real_to_int(max_y);
    }
    return e;
  }
};

// The first error of a parse: later ones are mostly its consequences
// ("Extra content at the end of the document" after a huge node). A fatal
// error wins over an earlier recoverable one (an undeclared namespace prefix
// does not stop the parse).
struct FirstError {
  bool fatal_seen = false;
  bool error_seen = false;
  int code = 0;
  int line = 0;
  std::string message;

  void record(const xmlError* error) {
    if (!error || error->level < XML_ERR_ERROR) return;
    if (fatal_seen || (error_seen && error->level != XML_ERR_FATAL)) return;
    fatal_seen = error->level == XML_ERR_FATAL;
    error_seen = true;
    code = error->code;
    line = error->line;
    message = error->message ? error->message : "";
  }
};

// The walk's state, reached from the parser context. Depths count open
// elements: the root is at 0, "File" at 1, "Event" at 2, its values at 3.
struct Walk {
  xmlParserCtxt* main = nullptr;  // entity contents are parsed in contexts of their own, and ignored
  FirstError first;
  bool out_of_memory = false;
  // A run of text that a tree would hold as one node, and where a run grew
  // beyond the limit a tree puts on a node.
  size_t text_run = 0;
  int huge_text_line = 0;
  int depth = -1;  // of the innermost open element
  enum { before_file, in_file, after_file } file = before_file;
  bool has_root = false;
  std::string root_name;
  bool in_event = false;
  EventValues values;
  enum { none, time, id } value = none;  // the "Time" or "ID" element open at depth 3
  std::string text;                      // its direct text so far
  std::string scratch;

  // The new content of the set, built aside so that a failure changes nothing.
  std::vector<_orvoEvent> events;
  std::vector<int32_t> frames;
  std::vector<int32_t> types;
  std::unordered_set<int32_t> seen_frames;
  bool has_last = false;
  int32_t last_frame = 0;
  std::array<bool, 256> seen_types{};

  // An element with too many attributes, declared or inside an entity: the
  // reason the parse stopped.
  std::string too_many;
  std::unordered_map<std::string, size_t> declared_attributes;  // per element
  std::unordered_set<const void*> entities_seen;

  size_t other_elements = 0;  // children of "File" that are no "Event"
  std::string first_other;
  int first_other_line = 0;

  void add_event() {
    const _orvoEvent e = values.event();
    events.push_back(e);
    if (!has_last || e.frame != last_frame) {
      has_last = true;
      last_frame = e.frame;
      if (seen_frames.insert(e.frame).second) frames.push_back(e.frame);
    }
    bool& seen = seen_types[static_cast<size_t>(e.type)];
    if (!seen) {
      seen = true;
      types.push_back(e.type);
    }
  }
};

Walk* walk_of(void* context) {
  auto* ctxt = static_cast<xmlParserCtxt*>(context);
  auto* walk = static_cast<Walk*>(ctxt->_private);
  return walk && walk->main == ctxt ? walk : nullptr;
}

// Runs a step of the walk; no exception may cross libxml2's C frames, so a
// failed allocation stops the parser instead.
template <class Step>
void guarded(void* context, Step step) {
  Walk* walk = walk_of(context);
  if (!walk) return;
  try {
    step(*walk);
  } catch (const std::bad_alloc&) {
    walk->out_of_memory = true;
    xmlStopParser(walk->main);
  }
}

// An attribute's value as the tree holds it: its text, with the references
// to entities other than the predefined ones left out, never expanded.
const std::string& attribute_text(Walk& walk, xmlParserCtxt* ctxt, const xmlChar* value, const xmlChar* end) {
  walk.scratch.assign(reinterpret_cast<const char*>(value), static_cast<size_t>(end - value));
  // The parser copies a value that holds references and ends the copy with a
  // NUL; one without references stays in the input, ended by its quote.
  if (*end != 0) return walk.scratch;
  xmlNode* list = xmlStringLenGetNodeList(ctxt->myDoc, value, static_cast<int>(end - value));
  walk.scratch.clear();
  for (const xmlNode* node = list; node; node = node->next) {
    if (node->type == XML_TEXT_NODE && node->content)
      walk.scratch += reinterpret_cast<const char*>(node->content);
  }
  xmlFreeNodeList(list);
  return walk.scratch;
}

void start_element(void* context, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int,
                   const xmlChar**, int attribute_count, int defaulted, const xmlChar** attributes) {
  guarded(context, [&](Walk& walk) {
    walk.text_run = 0;
    const int depth = ++walk.depth;
    if (depth == 0) {
      if (!walk.has_root) walk.root_name = tree_name(localname, prefix, uri);
      walk.has_root = true;
    } else if (depth == 1 && walk.file == Walk::before_file && named(localname, prefix, uri, "File")) {
      walk.file = Walk::in_file;
    } else if (depth == 2 && walk.file == Walk::in_file) {
      if (named(localname, prefix, uri, "Event")) {
        walk.in_event = true;
        walk.values = EventValues();
      } else if (walk.other_elements++ == 0) {
        walk.first_other = tree_name(localname, prefix, uri);
        walk.first_other_line = xmlSAX2GetLineNumber(context);
      }
    } else if (depth == 3 && walk.in_event) {
      walk.value = Walk::none;
      if (named(localname, prefix, uri, "Time")) {
        walk.value = Walk::time;
      } else if (named(localname, prefix, uri, "ID")) {
        walk.value = Walk::id;
      } else if (named(localname, prefix, uri, "Parameters")) {
        // Five entries an attribute: local name, prefix, URI, value, value
        // end. Defaults that the document type declares come last and are
        // not the element's own.
        for (int i = 0; i < attribute_count - defaulted; ++i) {
          const xmlChar** a = attributes + 5 * i;
          if (a[1] != nullptr && a[2] == nullptr) continue;  // an undeclared prefix: no name of ours
          walk.values.parameter(reinterpret_cast<const char*>(a[0]),
                                attribute_text(walk, static_cast<xmlParserCtxt*>(context), a[3], a[4]));
        }
      }
      walk.text.clear();
    }
  });
}

void end_element(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  guarded(context, [&](Walk& walk) {
    walk.text_run = 0;
    const int depth = walk.depth--;
    if (depth == 3 && walk.in_event) {
      // A child given twice takes its last value.
      if (walk.value == Walk::time) walk.values.frame = orvo_parse_long(walk.text.c_str());
      if (walk.value == Walk::id) walk.values.set_type(walk.text);
      walk.value = Walk::none;
    } else if (depth == 2 && walk.in_event) {
      walk.in_event = false;
      walk.add_event();
    } else if (depth == 1 && walk.file == Walk::in_file) {
      walk.file = Walk::after_file;
    }
  });
}

// Text and CDATA directly inside "Time" or "ID"; text of deeper elements is
// not theirs.
void keep_text(Walk& walk, const xmlChar* text, int length) {
  if (walk.value != Walk::none && walk.depth == 3) {
    walk.text.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
  }
}

void characters(void* context, const xmlChar* text, int length) {
  guarded(context, [&](Walk& walk) {
    // Adjacent text is one node of a tree, which libxml2 limits in size.
    walk.text_run += static_cast<size_t>(length);
    if (walk.text_run > XML_MAX_TEXT_LENGTH) {
      walk.huge_text_line = xmlSAX2GetLineNumber(context);
      xmlStopParser(walk.main);
      return;
    }
    keep_text(walk, text, length);
  });
}

void cdata(void* context, const xmlChar* text, int length) {
  guarded(context, [&](Walk& walk) {
    walk.text_run = 0;
    keep_text(walk, text, length);
  });
}

// Comments, processing instructions and entity references are nodes of
// their own between runs of text; nothing else of them matters.
void other_node(void* context) {
  guarded(context, [](Walk& walk) { walk.text_run = 0; });
}
void reference(void* context, const xmlChar*) { other_node(context); }
void comment(void* context, const xmlChar*) { other_node(context); }
void instruction(void* context, const xmlChar*, const xmlChar*) { other_node(context); }

// The walk behind a context: entity contents are parsed in contexts of their
// own that share it.
Walk* any_walk_of(void* context) {
  auto* ctxt = static_cast<xmlParserCtxt*>(context);
  return ctxt ? static_cast<Walk*>(ctxt->_private) : nullptr;
}

void stop_for(Walk& walk, std::string reason) {
  if (walk.too_many.empty()) walk.too_many = std::move(reason);
  xmlStopParser(walk.main);
}

// Attributes that the document type gives an element by default reach each
// of its start tags: they count as its own.
void attribute_declaration(void* context, const xmlChar* element, const xmlChar* name, int type, int def,
                           const xmlChar* value, xmlEnumerationPtr tree) {
  Walk* walk = any_walk_of(context);
  if (walk && walk->too_many.empty()) {
    try {
      const std::string element_name = reinterpret_cast<const char*>(element);
      if (++walk->declared_attributes[element_name] > kOrvoXmlMaxAttributes) {
        xmlFreeEnumeration(tree);
        stop_for(*walk, "the document type gives element <" + orvo_xml_shortened(element_name) +
                            "> more than " + std::to_string(kOrvoXmlMaxAttributes) +
                            " attributes, the most that one element may have");
        return;
      }
    } catch (const std::bad_alloc&) {
      walk->out_of_memory = true;
      xmlFreeEnumeration(tree);
      xmlStopParser(walk->main);
      return;
    }
  }
  xmlSAX2AttributeDecl(context, element, name, type, def, value, tree);
}

// An entity's text is parsed when it is first referred to: its elements are
// looked at first.
xmlEntityPtr entity(void* context, const xmlChar* name) {
  xmlEntityPtr found = xmlSAX2GetEntity(context, name);
  Walk* walk = any_walk_of(context);
  if (!walk || !found || found->etype != XML_INTERNAL_GENERAL_ENTITY || !found->content) return found;
  try {
    if (!walk->entities_seen.insert(found).second) return found;
    orvoXmlAttributeCounter counter;
    const auto* text = reinterpret_cast<const char*>(found->content);
    counter.feed(text, std::strlen(text));
    if (!counter.too_many()) return found;
    stop_for(*walk, orvo_xml_too_many_attributes(
                        orvo_xml_shortened(counter.element()),
                        "in entity \"" + orvo_xml_shortened(reinterpret_cast<const char*>(name)) + "\" "));
  } catch (const std::bad_alloc&) {
    walk->out_of_memory = true;
    xmlStopParser(walk->main);
  }
  return nullptr;
}

void record_error(void* context, xmlError* error) {
  auto* ctxt = static_cast<xmlParserCtxt*>(context);
  if (ctxt && ctxt->_private) static_cast<Walk*>(ctxt->_private)->first.record(error);
}

// libxml2's own handlers for the document and its type declaration (so that
// entities are declared and checked as they always were), ours for the
// content, which then never becomes a tree.
xmlSAXHandler handlers() {
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  xmlSAXVersion(&sax, 2);
  sax.startElementNs = start_element;
  sax.endElementNs = end_element;
  sax.characters = characters;
  sax.ignorableWhitespace = characters;
  sax.cdataBlock = cdata;
  sax.reference = reference;
  sax.comment = comment;
  sax.processingInstruction = instruction;
  sax.attributeDecl = attribute_declaration;
  sax.getEntity = entity;
  sax.warning = nullptr;
  sax.error = nullptr;
  sax.fatalError = nullptr;
  sax.serror = record_error;
  return sax;
}

std::string parse_error_reason(const FirstError& first, const Source& source) {
  if (source.failed) return "could not be read to its end";
  if (source.bytes == 0) return "is empty, not an XML event file";
  if (!first.error_seen) return "could not be parsed as XML";
  if (first.code == XML_ERR_DOCUMENT_EMPTY) return "has no XML root element, not an XML event file";
  if (first.code == XML_ERR_NO_MEMORY && first.message.find("huge") == std::string::npos) {
    return "could not be read: out of memory";
  }
  // libxml2 ends its messages with a line break and puts some on two lines.
  std::string message = first.message.empty() ? "unknown error" : first.message;
  for (char& c : message) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!message.empty() && message.back() == ' ') message.pop_back();
  return "not well-formed XML at line " + std::to_string(first.line) + ": " + message;
}

// Encoding and input errors bypass the parser context and go to libxml2's
// generic handler, which prints them; the context keeps the error for us.
class QuietGenericErrors {
 public:
  QuietGenericErrors() : handler_(xmlGenericError), context_(xmlGenericErrorContext) {
    xmlSetGenericErrorFunc(nullptr, ignore);
  }
  ~QuietGenericErrors() { xmlSetGenericErrorFunc(context_, handler_); }
  QuietGenericErrors(const QuietGenericErrors&) = delete;
  QuietGenericErrors& operator=(const QuietGenericErrors&) = delete;

 private:
  static void ignore(void*, const char*, ...) {}

  xmlGenericErrorFunc handler_;
  void* context_;
};

struct ContextFreer {
  void operator()(xmlParserCtxt* ctxt) const {
    xmlFreeDoc(ctxt->myDoc);  // the declarations only: the content was never built
    ctxt->myDoc = nullptr;
    xmlFreeParserCtxt(ctxt);
  }
};

void warn(const std::string& path, const Walk& walk, orvoWarnings* warnings) {
  if (!warnings) return;
  if (walk.other_elements > 0) {
    const bool one = walk.other_elements == 1;
    warnings->push_back(orvo_file_message(
        path,
        orvo_count(walk.other_elements, "element", "elements") + " inside <File> " +
            (one ? "is no <Event> and was skipped (" : "are no <Event> and were skipped (the first is ") +
            "<" + orvo_xml_shortened(walk.first_other) + "> at line " +
            std::to_string(walk.first_other_line) + ")"));
  }
  if (walk.events.empty())
    warnings->push_back(orvo_file_message(path, "no events read: <File> holds no <Event>"));
  orvo_warn_repeated_ids(walk.events, path, warnings);
}

}  // namespace

int orvo_event_set_load_xml(orvoEventSet* set, const std::string& path, std::string* why,
                            orvoWarnings* warnings) {
  ORVO_REQUIRE(set);
  const orvoFilePtr file = orvo_open_for_reading(path, why);
  if (!file) return -1;

  auto fail = [&](const std::string& reason) {
    if (why) *why = orvo_file_message(path, reason);
    return -1;
  };

  xmlInitParser();
  Source source{file.get()};
  Walk walk;
  bool well_formed = false;
  try {
    QuietGenericErrors quiet;
    xmlSAXHandler sax = handlers();
    std::unique_ptr<xmlParserCtxt, ContextFreer> ctxt(
        xmlCreateIOParserCtxt(&sax, nullptr, read_source, nullptr, &source, XML_CHAR_ENCODING_NONE));
    if (!ctxt) return fail("could not be read: out of memory");
    walk.main = ctxt.get();
    ctxt->_private = &walk;
    xmlCtxtUseOptions(ctxt.get(), kParseOptions);
    xmlParseDocument(ctxt.get());
    well_formed = ctxt->wellFormed != 0 && !walk.out_of_memory;
    if (!well_formed && !walk.first.error_seen) walk.first.record(xmlCtxtGetLastError(ctxt.get()));
  } catch (const std::bad_alloc&) {
    return fail("could not be read: out of memory");
  }
  if (walk.out_of_memory) return fail("could not be read: out of memory");
  if (source.attributes.too_many()) {
    return fail(orvo_xml_too_many_attributes(orvo_xml_shortened(source.attributes.element()),
                                             "at line " + std::to_string(source.attributes.line()) + " "));
  }
  if (!walk.too_many.empty()) return fail(walk.too_many);
  if (walk.huge_text_line > 0) {
    return fail("not well-formed XML at line " + std::to_string(walk.huge_text_line) +
                ": huge text node (more than " + std::to_string(XML_MAX_TEXT_LENGTH) + " bytes)");
  }
  if (!well_formed || source.failed) {
    // Without a root the parser may only complain at the end.
    if (!walk.has_root && walk.first.code == XML_ERR_DOCUMENT_END) walk.first.code = XML_ERR_DOCUMENT_EMPTY;
    return fail(parse_error_reason(walk.first, source));
  }
  if (!walk.has_root) return fail("has no XML root element, not an XML event file");
  if (walk.file == Walk::before_file) {
    return fail("not an XML event file: the root element <" + orvo_xml_shortened(walk.root_name) +
                "> has no <File> element");
  }

  warn(path, walk, warnings);
  set->events = std::move(walk.events);
  set->frames = std::move(walk.frames);
  set->types = std::move(walk.types);
  orvo_event_set_sort_frames(set);
  return 1;
}
