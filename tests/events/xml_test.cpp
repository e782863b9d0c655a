/*
 * Tests reading and writing event sets as XML through orvo_event_set_load_xml and the save
 * functions, each run against files written into a TempDir. The read tests are table-driven: each
 * case's document is loaded into a set that already holds content, so the tests show both what a
 * load produces and what it leaves alone. Further tests cover warnings, failures that must leave
 * the set unchanged and name the file in a one-line reason, and the limit of 1000 attributes per
 * element. The XmlSafety tests check that entities and external DTDs never supply values. The
 * write tests save sets and load them back, expecting the same events, frames and types.
 */
#include <algorithm>
#include <climits>
#include <filesystem>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "events/orvo_event_files.h"
#include "support/event_asserts.h"
#include "support/temp_dir.h"

using namespace std::string_literals;

namespace {

// A whole event file around the given "Event" elements.
std::string doc(const std::string& events) {
  return "<?xml version=\"1.0\"?>\n<Root>\n<File>\n" + events + "</File>\n</Root>\n";
}

// The parameters text is inserted raw as attributes of a self-closing Parameters element, so
// callers can pass any attributes, or none. The trailing newline puts each event on its own line.
std::string event(const std::string& time, const std::string& id, const std::string& parameters) {
  return "<Event><Time>" + time + "</Time><ID>" + id + "</ID><Parameters " + parameters + "/></Event>\n";
}

// A set with content, to see that a failed load leaves all of it alone.
orvoEventSet filled_set() {
  // Every field is non-empty or non-zero, so any overwrite or clearing by a load shows up in
  // expect_filled.
  orvoEventSet set;
  // The seven values are the frame, the Object value, the type ID, then MinX, MinY, MaxX and MaxY,
  // in the order the Events cases use.
  set.events = {{1, 2, 3, 4, 5, 6, 7}};
  set.frames = {1};
  set.types = {3};
  set.default_type = 6;
  return set;
}

// Used after failed loads to show that the set is exactly as filled_set left it.
void expect_filled(const orvoEventSet& set, const std::string& context) {
  expect_events(set.events, {{1, 2, 3, 4, 5, 6, 7}}, context);
  EXPECT_EQ(set.frames, std::vector<int32_t>{1}) << context;
  EXPECT_EQ(set.types, std::vector<int32_t>{3}) << context;
  EXPECT_EQ(set.default_type, 6) << context;
}

}  // namespace

// Each document is loaded over a filled set. Events, frames and types must be replaced, while
// default_type must keep its value of 6.
TEST(XmlRead, Events) {
  // Worked examples from the table: ID 260 keeps its low 8 bits and becomes 4, and -1 becomes 255.
  // The type 4 corners with X values 30, 10, -5.5 and 12 give a box from -5 to 30, and the Y
  // values 7.9, 40.9, 20 and 8 give 7 to 40.
  struct Case {
    const char* name;
    std::string content;
    // Values beyond the int32 range saturate: a Time of 99999999999 reads as INT_MAX, and a MaxX
    // of -2147483904 reads as INT_MIN. Reals are parsed like strtod, so "0x10" gives 16 and "3abc"
    // gives 3.
    Events events;
    // Distinct frames ordered by their unsigned value, so -1, which is 4294967295 as unsigned,
    // sorts after 7 and gives {3, 5, 7, -1}.
    std::vector<int32_t> frames;
    // Type IDs once each in order of first appearance. In the ID case, the six events give five
    // types because 255 occurs twice.
    std::vector<int32_t> types;
  } cases[] = {
      {"box from the extremes, truncated",
       doc(event("12", "0", "Object=\"3\" MinX=\"10.9\" MinY=\"20\" MaxX=\"30\" MaxY=\"40.5\"")),
       {{12, 3, 0, 10, 20, 30, 40}},
       {12},
       {0}},
      {"type 1 keeps first above second",
       doc(event("1", "1", "Object=\"2\" MinX=\"30\" MinY=\"40\" MaxX=\"10\" MaxY=\"20\"")),
       {{1, 2, 1, 30, 40, 10, 20}},
       {1},
       {1}},
      {"type 4 is the bounding box of the corners, truncated toward zero",
       doc(event("1", "4",
                 "Object=\"5\" X1=\"30\" Y1=\"7.9\" X2=\"10\" Y2=\"40.9\" X3=\"-5.5\" "
                 "Y3=\"20\" X4=\"12\" Y4=\"8\"")),
       {{1, 5, 4, -5, 7, 30, 40}},
       {1},
       {4}},
      {"type 4 with missing corners takes them as 0",
       doc(event("1", "4", "X1=\"10\" Y1=\"-10\"")),
       {{1, 0, 4, 0, -10, 10, 0}},
       {1},
       {4}},
      {"other types have no box but are events",
       doc(event("2", "2", "Object=\"1\" MinX=\"1\" MinY=\"2\" MaxX=\"3\" MaxY=\"4\"")),
       {{2, 1, 2, 0, 0, 0, 0}},
       {2},
       {2}},
      {"ID keeps its low 8 bits, read like atol",
       doc("<Event><ID>260</ID></Event><Event><ID>-1</ID></Event><Event><ID>256</ID></Event>"
           "<Event><ID>12.7</ID></Event><Event><ID> +7x</ID></Event><Event><ID>99999999999</ID></Event>"),
       {{0, 0, 4, 0, 0, 0, 0},
        {0, 0, 255, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0},
        {0, 0, 12, 0, 0, 0, 0},
        {0, 0, 7, 0, 0, 0, 0},
        {0, 0, 255, 0, 0, 0, 0}},
       {0},
       {4, 255, 0, 12, 7}},
      {"frames once each, sorted by unsigned value",
       doc("<Event><Time>7</Time></Event><Event><Time>3</Time></Event><Event><Time>7</Time></Event>"
           "<Event><Time>-1</Time></Event><Event><Time>5</Time></Event><Event><Time>3</Time></Event>"),
       {{7, 0, 0, 0, 0, 0, 0},
        {3, 0, 0, 0, 0, 0, 0},
        {7, 0, 0, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0, 0, 0},
        {5, 0, 0, 0, 0, 0, 0},
        {3, 0, 0, 0, 0, 0, 0}},
       {3, 5, 7, -1},
       {0}},
      {"types in order of first appearance",
       doc("<Event><ID>4</ID></Event><Event><ID>0</ID></Event><Event><ID>4</ID></Event>"
           "<Event><ID>1</ID></Event>"),
       {{0, 0, 4, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 4, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0}},
       {0},
       {4, 0, 1}},
      {"missing and empty values are 0",
       doc("<Event/><Event><Time></Time><ID/><Parameters Object=\"\" MinX=\"\" MaxX=\"5\"/></Event>"),
       {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 5, 0}},
       {0},
       {0}},
      {"the later of two names and of two children wins",
       doc("<Event><Time>1</Time><Time>2</Time><ID>4</ID><ID>0</ID>"
           "<Parameters MinX=\"1\" X1=\"2\" MaxY=\"9\" Y2=\"8\"/></Event>" +
           event("2", "0", "X1=\"2\" MinX=\"1\" Y2=\"8\" MaxY=\"9\"")),
       {{2, 0, 0, 2, 0, 0, 8}, {2, 0, 0, 1, 0, 0, 9}},
       {2},
       {0}},
      {"names are case-sensitive; other nodes and nested events are skipped",
       doc("<Event><time>5</time><Time>6</Time><id>1</id><!-- note --><Extra>9</Extra>"
           "<Parameters object=\"9\" Object=\"4\" minx=\"3\" MinX=\"2\"><Time>8</Time></Parameters>"
           "</Event>\n<event><Time>9</Time></event><Group><Event><Time>9</Time></Event></Group>"
           "<?pi <Event/>?>"),
       {{6, 4, 0, 2, 0, 0, 0}},
       {6},
       {0}},
      {"only the first File counts",
       "<Root><Other/><File>" + event("1", "0", "Object=\"1\"") + "</File><File>" +
           event("2", "0", "Object=\"2\"") + "</File></Root>",
       {{1, 1, 0, 0, 0, 0, 0}},
       {1},
       {0}},
      {"a root of any name after a comment, a PI and a doctype",
       "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<?tool x?>\n<!DOCTYPE Anything>\n"
       "<Anything><File>" +
           event("3", "0", "Object=\"1\"") + "</File></Anything>",
       {{3, 1, 0, 0, 0, 0, 0}},
       {3},
       {0}},
      {"text from white space, CDATA and character references",
       doc("<Event><Time> <![CDATA[1]]>&#50; </Time><Parameters MinX=\"&#49;5\" MaxX=\" 7 \"/></Event>"),
       {{12, 0, 0, 15, 0, 7, 0}},
       {12},
       {0}},
      {"values saturate, NaN is 0, reals read like strtod",
       doc(event("99999999999", "0",
                 "Object=\"-99999999999\" MinX=\"1e30\" MinY=\"-1e300\" MaxX=\"nan\" MaxY=\"0x10\"") +
           event("-99999999999", "1", "MinX=\"inf\" MinY=\"1e2\" MaxX=\"-2147483904\" MaxY=\"3abc\"")),
       {{INT_MAX, INT_MIN, 0, INT_MAX, INT_MIN, 0, 16}, {INT_MIN, 0, 1, INT_MAX, 100, INT_MIN, 3}},
       {INT_MAX, INT_MIN},
       {0, 1}},
      {"a File without events gives an empty set", doc(""), {}, {}, {}},
      {"an empty first File is the File",
       "<R><File/><File>" + event("1", "0", "Object=\"1\"") + "</File></R>",
       {},
       {},
       {}},
      {"attribute defaults of the document type are not the element's",
       "<!DOCTYPE R [<!ATTLIST Parameters Object CDATA \"77\" MinX CDATA \"5\">]>\n" +
           doc(event("1", "0", "MaxX=\"9\"")).substr(22),
       {{1, 0, 0, 0, 0, 9, 0}},
       {1},
       {0}},
      {"names with a declared prefix count, with an undeclared one not",
       "<a:R xmlns:a=\"urn:a\" xmlns:b=\"urn:b\"><x:File><Event><Time>1</Time></Event></x:File>"
       "<b:File><b:Event><Time>2</Time><b:ID>0</b:ID><Parameters b:Object=\"3\" p:MinX=\"9\" b:X1=\"7\"/>"
       "</b:Event></b:File></a:R>",
       {{2, 3, 0, 7, 0, 0, 0}},
       {2},
       {0}},
  };
  // One directory serves every case; each case overwrites the same in.xml.
  TempDir dir;
  for (const Case& c : cases) {
    // A fresh filled set per case, so content left over from an earlier case cannot hide a missing
    // replacement.
    orvoEventSet set = filled_set();
    std::string why;
    // ASSERT ends the whole test at the first document that fails to load, printing the reason the
    // loader gave.
    ASSERT_EQ(orvo_event_set_load_xml(&set, dir.write("in.xml", c.content), &why), 1)
        << c.name << ": " << why;
    expect_events(set.events, c.events, c.name);
    EXPECT_EQ(set.frames, c.frames) << c.name;
    EXPECT_EQ(set.types, c.types) << c.name;
    // A successful load still must not touch default_type.
    EXPECT_EQ(set.default_type, 6) << c.name;
  }
}

// Warnings go to an optional orvoWarnings sink, as whole lines, each prefixed with the quoted
// path. A clean file gives an empty list.
TEST(XmlRead, WarnsAboutElementsAndIdsThatLookWrong) {
  struct Case {
    const char* name;
    // In the last case, Object 5 appears twice in frame 3 (with types 0 and 4) and once in frame
    // 4, so only frame 3 is named; the ID in the message is the Object value.
    std::string content;
    std::vector<std::string> warnings;  // each after the quoted path
  } cases[] = {
      {"events only", doc(event("1", "0", "Object=\"1\"") + event("1", "0", "Object=\"2\"")), {}},
      {"no events", doc("<!-- none yet -->"), {"no events read: <File> holds no <Event>"}},
      {"other elements inside File",
       doc(event("1", "0", "Object=\"1\"") + "<event/>\n<Group><Event/></Group>"),
       {"2 elements inside <File> are no <Event> and were skipped (the first is <event> at line 5)"}},
      {"one other element and no event",
       doc("<Events/>"),
       {"1 element inside <File> is no <Event> and was skipped (<Events> at line 4)",
        "no events read: <File> holds no <Event>"}},
      {"an ID twice in one frame",
       doc(event("3", "0", "Object=\"5\"") + event("3", "4", "Object=\"5\"") +
           event("4", "0", "Object=\"5\"")),
       {"ID 5 appears more than once in frame 3"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.write("in.xml", c.content);
    orvoEventSet set;
    std::string why;
    orvoWarnings warnings;
    // The fourth argument collects warnings, and the load still returns 1 whenever warnings are
    // the only issue.
    ASSERT_EQ(orvo_event_set_load_xml(&set, path, &why, &warnings), 1) << c.name << ": " << why;
    std::vector<std::string> want;
    // The expected text is rebuilt with the same path the loader was given, so the comparison is
    // exact.
    for (const std::string& w : c.warnings) want.push_back("\"" + path + "\": " + w);
    EXPECT_EQ(warnings, want) << c.name;
  }
}

// Every failure returns -1, gives a single-line reason that starts with the quoted path, and
// leaves the filled set as it was.
TEST(XmlRead, FailuresNameTheFileAndLeaveTheSetUntouched) {
  TempDir dir;
  // A directory named like an XML file, so opening it fails with the "is a directory" reason, not
  // "cannot be opened".
  std::filesystem::create_directory(dir.path("folder.xml"));
  // A fixed seed makes the 3000 garbage bytes the same on every run. They include NULs and bytes
  // that are not valid UTF-8.
  std::mt19937 rng(11);
  std::string garbage(3000, '\0');
  for (char& b : garbage) b = static_cast<char>(rng());
  struct Case {
    const char* name;
    std::string path;
    std::string reason;  // what the message says after the quoted path
  } cases[] = {
      {"missing file", dir.path("none.xml"), "cannot be opened"},
      {"directory", dir.path("folder.xml"), "is a directory"},
      {"mismatched tag", dir.write("bad.xml", "<Root>\n<File>\n<Event></Evnt>\n</File>\n</Root>\n"),
       "not well-formed XML at line 3: Opening and ending tag mismatch"},
      {"truncated file", dir.write("cut.xml", doc(event("1", "0", "Object=\"1\"")).substr(0, 40)),
       "not well-formed XML at line 4: "},
      {"binary garbage after a tag", dir.write("garbage.xml", "<Root>\n<File>" + garbage),
       "not well-formed XML at line "},
      {"NUL byte", dir.write("nul.xml", "<Root><File>\0</File></Root>"s), "not well-formed XML at line 1"},
      {"bytes that are not UTF-8", dir.write("latin.xml", "<Root>\n<File>\xFF\xFE</File></Root>"),
       "not well-formed XML at line 2: Input is not proper UTF-8"},
      {"empty file", dir.write("empty.xml", ""), "is empty"},
      {"no root element", dir.write("comment.xml", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n"),
       "has no XML root element"},
      {"text event file", dir.write("text.xml", "frame\t1\nobject\t1 2 3 4 5\n"), "has no XML root element"},
      {"root without File", dir.write("nofile.xml", "<Root><Files/><file/><Group><File/></Group></Root>"),
       "not an XML event file: the root element <Root> has no <File> element"},
      {"File as the root", dir.write("fileroot.xml", "<File><Event><Time>1</Time></Event></File>"),
       "the root element <File> has no <File> element"},
      // The first error, not what it caused later.
      {"entity loop",
       dir.write("loop.xml",
                 "<!DOCTYPE R [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>\n<R><File>&a;</File></R>"),
       "not well-formed XML at line 1: Detected an entity reference loop"},
      {"text node beyond libxml2's limit",
       dir.write("huge.xml", doc("<Event><Time>" + std::string(11 << 20, '1') + "</Time></Event>")),
       "not well-formed XML at line 4: huge text node"},
  };
  // The filled set and the reason string are fresh for each case.
  for (const Case& c : cases) {
    orvoEventSet set = filled_set();
    std::string why;
    EXPECT_EQ(orvo_event_set_load_xml(&set, c.path, &why), -1) << c.name;
    const std::string prefix = "\"" + c.path + "\": ";
    // The reason must begin with the quoted path, so the messages of several files can be told
    // apart.
    EXPECT_EQ(why.substr(0, prefix.size()), prefix) << c.name << ": " << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    // Reasons are single lines, so they fit a single log entry.
    EXPECT_EQ(why.find('\n'), std::string::npos) << c.name << ": one line";
    expect_filled(set, c.name);
    // The reason pointer is optional; without it the load must still fail the same way.
    EXPECT_EQ(orvo_event_set_load_xml(&set, c.path), -1) << c.name << " without a reason";
  }
}

// An element may carry at most 1000 attributes. The count must come from real attributes, wherever
// they are declared or written, and not from the raw text.
TEST(XmlRead, AnElementMayHaveAThousandAttributes) {
  // Object and n - 1 others.
  auto attributes = [](int n, const std::string& quote = "\"") {
    // Object comes first, so the one event that loads has a visible Object value of 7.
    std::string text = "Object=" + quote + "7" + quote;
    // The quote parameter allows single quotes when the attributes sit inside a double-quoted
    // entity value.
    for (int k = 1; k < n; ++k) text += " a" + std::to_string(k) + "=" + quote + "x" + quote;
    return text;
  };
  const std::string too_many = "has more than 1000 attributes, the most that one element may have";
  std::string utf16;
  // Each ASCII character followed by a NUL byte is UTF-16 little-endian. The case puts the FF FE
  // byte order mark in front.
  for (char c : doc(event("1", "0", attributes(1001)))) utf16 += std::string{c, '\0'};
  const struct {
    const char* name;
    // The second case has Object plus 997 others from attributes(998), then MinY and MinX, which
    // gives exactly 1000. Its comment, CDATA, PI and ATTLIST hold thousands of '=' characters that
    // must not count as attributes.
    std::string content;
    const char* reason;  // empty: read
  } cases[] = {
      {"a thousand", doc(event("1", "0", attributes(1000))), ""},
      {"values and markup that look like attributes",
       "<!DOCTYPE Root [<!-- = = ' --><!ATTLIST Root x CDATA \"=\">]>\n<Root>\n<File>\n<!-- " +
           std::string(5000, '=') + " --><![CDATA[" + std::string(5000, '=') + "]]><?pi " +
           std::string(5000, '=') + "?>\n" +
           event("1", "0", "MinY=\"a=b>c\" MinX='=' " + attributes(998, "'")) + "</File>\n</Root>\n",
       ""},
      {"one more", doc(event("1", "0", attributes(1001))),
       "element <Parameters> at line 4 has more than 1000 attributes"},
      {"two hundred thousand", doc(event("1", "0", attributes(200000))), "element <Parameters> at line 4 "},
      {"in UTF-16", "\xFF\xFE" + utf16, "element <Parameters> at line 4 "},
      {"declared",
       "<!DOCTYPE Root [<!ATTLIST Parameters " +
           [] {
             // Declares d0 to d1000, which is 1001 attributes with defaults in the document type.
             std::string list;
             for (int k = 0; k < 1001; ++k) list += " d" + std::to_string(k) + " CDATA \"1\"";
             return list;
           }() +
           ">]>\n" + doc(event("1", "0", "Object=\"1\"")).substr(22),
       "the document type gives element <Parameters> more than 1000 attributes"},
      {"inside an entity",
       "<!DOCTYPE Root [<!ENTITY e \"<p " + attributes(1001, "'") +
           "/>\">]>\n<Root>\n<File>\n&e;</File></Root>\n",
       "element <p> in entity \"e\" has more than 1000 attributes"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.write("many.xml", c.content);
    orvoEventSet set = filled_set();
    std::string why;
    // An empty reason means the load must succeed with exactly one event.
    if (*c.reason == '\0') {
      EXPECT_EQ(orvo_event_set_load_xml(&set, path, &why), 1) << c.name << ": " << why;
      EXPECT_EQ(set.event_count(), 1u) << c.name;
      continue;
    }
    EXPECT_EQ(orvo_event_set_load_xml(&set, path, &why), -1) << c.name;
    // rfind at position 0 acts as a starts-with test: the quoted path, then the case's reason.
    EXPECT_EQ(why.rfind("\"" + path + "\": " + c.reason, 0), 0u) << c.name << ": " << why;
    // Every rejection must also carry the common ending of the message.
    EXPECT_NE(why.find(too_many.substr(too_many.find("attributes"))), std::string::npos) << why;
    expect_filled(set, c.name);
  }
}

// The reader's values must never come from anything but the file's own text.
class XmlSafety : public ::testing::Test {
 protected:
  // An event file whose document type declaration comes first.
  static std::string with_doctype(const std::string& doctype, const std::string& event_xml) {
    // The DOCTYPE is put before the root, the only place XML allows it.
    return doctype + "\n<Root>\n<File>\n" + event_xml + "</File>\n</Root>\n";
  }
  // Loads into an empty set and records a failed load as a test failure, but still returns
  // whatever set resulted.
  orvoEventSet load(const std::string& name, const std::string& content) {
    orvoEventSet set;
    std::string why;
    // Each file gets its own name, so the cases do not overwrite each other.
    EXPECT_EQ(orvo_event_set_load_xml(&set, dir_.write(name, content), &why), 1) << name << ": " << why;
    return set;
  }

  // A fresh directory per test, removed with the fixture.
  TempDir dir_;
};

// An internal entity defined as 42 must leave Time, Object and MinX at 0, not 42.
TEST_F(XmlSafety, EntitiesAreNeverExpanded) {
  orvoEventSet set = load("internal.xml", with_doctype("<!DOCTYPE Root [<!ENTITY n \"42\">]>",
                                                       "<Event><Time>&n;</Time><Parameters "
                                                       "Object=\"&n;\" MinX=\"&n;\"/></Event>"));
  expect_events(set.events, {{0, 0, 0, 0, 0, 0, 0}}, "internal entity");

  // Ten levels, each entity holding ten references to the level below, so l10 would expand to
  // 10^10 copies of "777".
  std::string bomb = "<!DOCTYPE Root [\n<!ENTITY l0 \"777\">\n";
  for (int level = 1; level <= 10; ++level) {
    bomb += "<!ENTITY l" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i) bomb += "&l" + std::to_string(level - 1) + ";";
    bomb += "\">\n";
  }
  bomb += "]>";
  // The bomb is tried once in element text and once in an attribute value.
  for (const std::string& event_xml :
       {"<Event><Time>&l10;</Time></Event>"s, "<Event><Parameters Object=\"&l10;\"/></Event>"s}) {
    // libxml2 itself may refuse the document; if it does not, nothing is expanded.
    set = filled_set();
    std::string why;
    const std::string path = dir_.write("bomb.xml", with_doctype(bomb, event_xml));
    // Either outcome passes: a successful load with nothing expanded, or a failure that names the
    // file and leaves the set untouched.
    if (orvo_event_set_load_xml(&set, path, &why) == 1) {
      expect_events(set.events, {{0, 0, 0, 0, 0, 0, 0}}, event_xml);
    } else {
      EXPECT_EQ(why.rfind("\"" + path + "\": ", 0), 0u) << why;
      expect_filled(set, event_xml);
    }
  }
}

// Files on disk hold 777, so any value of 777 in a loaded event would show that external content
// was read.
TEST_F(XmlSafety, ExternalEntitiesAndDtdsAreNeverLoaded) {
  const std::string secret = "file://" + dir_.write("secret.txt", "777");
  const std::string dtd =
      "file://" +
      dir_.write("outside.dtd", "<!ENTITY t \"777\">\n<!ATTLIST Parameters Object CDATA \"777\">\n");
  // An incomplete declaration: a parser that read this DTD would reject the document.
  const std::string broken = "file://" + dir_.write("broken.dtd", "<!ENTITY oops");

  orvoEventSet set =
      load("system-entity.xml", with_doctype("<!DOCTYPE Root [<!ENTITY e SYSTEM \"" + secret + "\">]>",
                                             "<Event><Time>&e;</Time><Parameters/></Event>"));
  expect_events(set.events, {{0, 0, 0, 0, 0, 0, 0}}, "external entity");
  // The external DTD would define t and give Object a default of 777; both must be absent.
  set = load("external-dtd.xml", with_doctype("<!DOCTYPE Root SYSTEM \"" + dtd + "\">",
                                              "<Event><Time>&t;</Time><Parameters/></Event>"));
  expect_events(set.events, {{0, 0, 0, 0, 0, 0, 0}}, "entity and default of an external DTD");
  // A DTD that were read would fail to parse.
  set = load("broken-dtd.xml",
             with_doctype("<!DOCTYPE Root SYSTEM \"" + broken + "\">", "<Event><Time>5</Time></Event>"));
  expect_events(set.events, {{5, 0, 0, 0, 0, 0, 0}}, "external DTD");
  // The same broken file, reached as a parameter entity that is referenced inside the internal
  // subset.
  set = load("broken-parameter.xml",
             with_doctype("<!DOCTYPE Root [<!ENTITY % p SYSTEM \"" + broken + "\"> %p;]>",
                          "<Event><Time>5</Time></Event>"));
  expect_events(set.events, {{5, 0, 0, 0, 0, 0, 0}}, "external parameter entity");

  // An external entity in an attribute value is an error in XML itself.
  set = filled_set();
  // XML forbids external entity references in attribute values, so here the load must fail and
  // leave the set filled.
  EXPECT_EQ(orvo_event_set_load_xml(
                &set, dir_.write("attribute.xml",
                                 with_doctype("<!DOCTYPE Root [<!ENTITY e SYSTEM \"" + secret + "\">]>",
                                              "<Event><Parameters Object=\"&e;\"/></Event>"))),
            -1);
  expect_filled(set, "external entity in an attribute");
}

// Random bytes must never crash the loader or leave a partly changed set.
TEST_F(XmlSafety, BinaryGarbageGivesADefinedResult) {
  std::mt19937 rng(5);
  // The "s" suffix keeps the embedded NULs of the UTF-16 start, which a plain literal would cut
  // off at the first NUL.
  const std::string starts[] = {"", "<", "<Root><File><Event>", "\xEF\xBB\xBF<Root>", "\xFF\xFE<\0R\0"s};
  for (int round = 0; round < 40; ++round) {
    // Forty rounds cycle through the five starts, eight rounds each.
    std::string bytes = starts[round % 5];
    for (int i = 0; i < 2000; ++i) {
      // Half markup characters, so the parser gets past the first bytes.
      const char markup[] = "<>/=\"' &;#!?[]-ETFPIDxX1Y9.\n";
      // rng() % 2 picks between a markup character and a raw random byte. sizeof markup - 1 leaves
      // out the terminating NUL.
      bytes += rng() % 2 ? markup[rng() % (sizeof markup - 1)] : static_cast<char>(rng());
    }
    orvoEventSet set = filled_set();
    std::string why;
    int result = orvo_event_set_load_xml(&set, dir_.write("garbage.xml", bytes), &why);
    // A failure must come with a reason and an unchanged set; any other result must be exactly 1.
    if (result == -1) {
      EXPECT_FALSE(why.empty());
      expect_filled(set, "garbage round " + std::to_string(round));
    } else {
      EXPECT_EQ(result, 1);
    }
  }
}

TEST(XmlWrite, ReadsBackEveryEvent) {
  TempDir dir;
  orvoEventSet set;
  // The events cover a negative frame, a type 1 box with its first point above its second, type 4
  // corners, extreme Object values, type 255, and coordinates of plus or minus 2^24.
  set.events = {
      {12, 3, 0, 10, 20, 30, 40},    {-1, 4, 1, 30, 40, 10, 20},  // negative frame, first above second
      {5, -7, 4, -50, -60, 70, 80},                               // corners
      {5, INT_MAX, 4, 0, 0, 0, 0},                                // corners of an empty box
      {7, INT_MIN, 255, 0, 0, 0, 0}, {12, 0, 0, -16777216, 1, 16777216, -1}};
  // Frames are listed in unsigned order, so -1 comes last. The types 0, 1, 4 and 255 are in order
  // of first appearance.
  set.frames = {5, 7, 12, -1};
  set.types = {0, 1, 4, 255};
  // The path is given without an extension; the saved file is out.xml, which the next line reads.
  ASSERT_EQ(orvo_event_set_save(&set, dir.path("out"), ORVO_SAVE_XML), 1);
  // The output must start with an XML declaration.
  EXPECT_EQ(TempDir::read(dir.path("out.xml")).rfind("<?xml version=\"1.0\"", 0), 0u);

  orvoEventSet back;
  // A non-default value, to show that reading the file back does not set default_type.
  back.default_type = 9;
  std::string why;
  // The general load call must also read the saved XML file.
  ASSERT_EQ(orvo_event_set_load(&back, dir.path("out.xml"), &why), 1) << why;
  expect_events(back.events, set.events, "read back");
  EXPECT_EQ(back.frames, set.frames);
  EXPECT_EQ(back.types, set.types);
  EXPECT_EQ(back.default_type, 9);

  // Saving again replaces the file, here with an empty set.
  const orvoEventSet empty;
  // Saving to the same base path replaces out.xml. A load that fully replaces the set must then
  // give an empty set with no frames or types.
  ASSERT_EQ(orvo_event_set_save_xml(&empty, dir.path("out")), 1);
  ASSERT_EQ(orvo_event_set_load_xml(&back, dir.path("out.xml"), &why), 1) << why;
  EXPECT_TRUE(orvo_event_set_is_empty(&back));
  EXPECT_TRUE(back.frames.empty());
  EXPECT_TRUE(back.types.empty());
}

TEST(XmlWrite, RandomSetsReadBackExactly) {
  TempDir dir;
  std::mt19937 rng(7);
  auto value = [&](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(rng);
  };
  // Coordinates within +-2^24, where 32-bit reals hold every integer.
  constexpr int32_t kExact = 1 << 24;
  orvoEventSet set;
  std::set<uint32_t> frames;
  // 5000 events with frames from -100 to 100000, so negative frames sort after the others in
  // unsigned order.
  for (int i = 0; i < 5000; ++i) {
    const int32_t types[] = {0, 1, 4};
    _orvoEvent e{value(-100, 100000),    value(INT_MIN, INT_MAX), types[value(0, 2)],
                 value(-kExact, kExact), value(-kExact, kExact),  value(-kExact, kExact),
                 value(-kExact, kExact)};
    if (e.type == 4) {  // corners come back as their bounding box
      // Type 1 keeps its points in order, but type 4 comes back as a box with min before max.
      // Sorting the points here makes the expected event match what is read back.
      if (e.x0 > e.x1) std::swap(e.x0, e.x1);
      if (e.y0 > e.y1) std::swap(e.y0, e.y1);
    }
    set.events.push_back(e);
    // A std::set of uint32_t iterates in unsigned ascending order, which is the reader's frame
    // order; casting back gives the expected int32 list.
    frames.insert(static_cast<uint32_t>(e.frame));
  }
  ASSERT_EQ(orvo_event_set_save_xml(&set, dir.path("random")), 1);
  orvoEventSet back;
  std::string why;
  ASSERT_EQ(orvo_event_set_load_xml(&back, dir.path("random.xml"), &why), 1) << why;
  expect_events(back.events, set.events, "random set");
  std::vector<int32_t> want_frames;
  for (uint32_t f : frames) want_frames.push_back(static_cast<int32_t>(f));
  EXPECT_EQ(back.frames, want_frames);
  // All three of types 0, 1 and 4 are expected to occur. Only the first is checked by position,
  // since it must be the first event's type.
  ASSERT_EQ(back.types.size(), 3u);
  EXPECT_EQ(back.types[0], set.events[0].type);
}

TEST(XmlWrite, CannotCreateTheFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.path("taken.xml"));
  orvoEventSet set;
  set.events = {{1, 1, 0, 0, 0, 1, 1}};
  std::string why;
  // The parent directory "missing" does not exist, so creation fails. The reason names the full
  // path with .xml appended.
  EXPECT_EQ(orvo_event_set_save_xml(&set, dir.path("missing/out"), &why), -1);
  EXPECT_NE(why.find("\"" + dir.path("missing/out.xml") + "\": "), std::string::npos) << why;
  // taken.xml already exists as a directory. The save must fail with that reason and leave the
  // directory in place.
  EXPECT_EQ(orvo_event_set_save_xml(&set, dir.path("taken"), &why), -1);
  EXPECT_NE(why.find("is a directory"), std::string::npos) << why;
  EXPECT_TRUE(std::filesystem::is_directory(dir.path("taken.xml")));
}
