// MOTChallenge files: the box files that trackers write and benchmarks ship
// ("frame,id,left,top,width,height,conf,class,visibility,..."), a sequence's
// seqinfo.ini and a benchmark's seqmap.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "events/orvo_event_files.h"

// One box of a MOTChallenge file, with real coordinates as written.
struct orvoMotRow {
  int32_t frame = 0;
  int32_t id = 0;
  double left = 0.0;
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;
  // The 7th column: a tracker's confidence; in a Ground Truth file the
  // "consider" flag (0, after truncation, marks a box to ignore).
  double confidence = 1.0;
  int32_t object_class = 1;  // the 8th column, truncated; 1 when absent
  double visibility = 1.0;   // the 9th column; 1 when absent
};

// What the standard metrics read of a box, three quarters of an orvoMotRow:
// frame, ID, the coordinates as written, and the columns a Ground Truth's
// preprocessing looks at (its class, and the consider flag as the format
// means it: the 7th column truncated, not 0). Long sequences hold millions.
struct orvoMotCompactRow {
  int32_t frame = 0;
  int32_t id = 0;
  double left = 0.0;
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;
  int32_t object_class = 1;
  bool considered = true;
};
static_assert(sizeof(orvoMotCompactRow) == 48);

orvoMotCompactRow orvo_mot_compact_of(const orvoMotRow& row);
std::vector<orvoMotCompactRow> orvo_mot_compact_rows(const std::vector<orvoMotRow>& rows);

// Parses one line (without its line end). Values are separated by commas
// (white space around them allowed, one trailing comma ignored) or, in a
// line without commas, by white space. Returns false with *reason set when
// the line is not a box; *blank tells an empty line apart.
bool orvo_mot_parse_line(std::string_view line, orvoMotRow* row, bool* blank, std::string* reason);

// Reads every box of a MOTChallenge file in file order; empty lines are
// skipped, and so is a header (six or more fields, none a number) as the
// first line that is not empty. False, with *why naming the file, the line
// number and what is wrong, when the file cannot be read or a line is not a
// box (a number too large for a real included). Up to `threads` threads
// (0: one per core) parse the lines; the boxes are the same however many.
bool orvo_mot_read(const std::string& path, std::vector<orvoMotRow>* rows, std::string* why,
                   unsigned threads = 1);
// The same boxes, their lines read straight into the compact form; the same
// errors.
bool orvo_mot_read(const std::string& path, std::vector<orvoMotCompactRow>* boxes, std::string* why,
                   unsigned threads = 1);

// True when the file begins as a MOTChallenge file does, as
// orvo_event_set_load recognises the format: its first non-empty line holds
// six or more numbers separated by commas, or six or more than seven
// separated by white space (seven are the text files' numeric form), or is a
// header followed by such a line. Only a regular file is looked at here:
// standard input and pipes can be read once, and orvo_event_set_load tells
// their format from the lines it goes on reading.
bool orvo_mot_is_mot_file(const std::string& path);

// The event-set reader: box (left, top, left + width, top + height) with the
// usual real-to-integer rule, every event of the set's default_type, no
// confidence filter. Returns 1, or -1 with the set untouched. *rows, when
// given, receives the file's boxes as orvo_mot_read gives them.
int orvo_event_set_load_mot(orvoEventSet* set, const std::string& path, std::string* why = nullptr,
                            orvoWarnings* warnings = nullptr, std::vector<orvoMotRow>* rows = nullptr);

// seqLength of the [Sequence] section of a seqinfo.ini; false with *why when
// the file cannot be read or has no positive whole seqLength. A key given
// twice in one section is told in *warnings (the file, the line, the key);
// the last value counts.
bool orvo_mot_read_seqinfo(const std::string& path, int32_t* length, std::string* why,
                           orvoWarnings* warnings = nullptr);
