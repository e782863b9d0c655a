// The line-based readers on lines that the caller reads: orvo_event_set_load
// tells a file's format from its first lines and hands the same reader on,
// so that a pipe or standard input is read once. Internal to the events
// library.
#pragma once

#include <string>
#include <vector>

#include "base/orvo_lines.h"
#include "events/orvo_event_files.h"

// What the first lines say of a file that may be a MOTChallenge file.
enum class orvoMotStart {
  no,          // the text format's, or a header without boxes
  commas,      // the first line that is not empty or a header holds six or
               // more comma-separated numbers
  whitespace,  // up to 1,000 lines of six or more white-space-separated
               // numbers, each a box as MOTChallenge reads it (whole frame
               // and ID, no negative size), most of them no event or an
               // inverted box as the text format's numeric line
};
// Reads only as far as it needs; a header (six or more fields, none a number)
// may come first.
orvoMotStart orvo_mot_start(orvoLineReader& lines);

// orvo_event_set_load_mot and orvo_event_set_load_txt on the rest of lines.
int orvo_event_set_read_mot(orvoEventSet* set, orvoLineReader& lines, const std::string& path,
                            std::string* why, orvoWarnings* warnings, std::vector<orvoMotRow>* rows);
int orvo_event_set_read_txt(orvoEventSet* set, orvoLineReader& lines, const std::string& path,
                            std::string* why, orvoWarnings* warnings);
