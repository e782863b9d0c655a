// The line-based readers on lines that the caller reads: orvo_event_set_load
// tells a file's format from its first lines and hands the same reader on,
// so that a pipe or standard input is read once. Internal to the events
// library.
#pragma once

#include <string>
#include <vector>

#include "base/orvo_lines.h"
#include "events/orvo_event_files.h"

// True when the lines begin as a MOTChallenge file does: the first line that
// is not empty holds six or more numbers separated by commas, or six or more
// than seven separated by white space (seven are the text files' numeric
// form); or it is a header (six or more fields, none a number) and the next
// such line holds the numbers. Reads only as far as it needs.
bool orvo_mot_is_mot_start(orvoLineReader& lines);

// orvo_event_set_load_mot and orvo_event_set_load_txt on the rest of lines.
int orvo_event_set_read_mot(orvoEventSet* set, orvoLineReader& lines, const std::string& path,
                            std::string* why, orvoWarnings* warnings, std::vector<orvoMotRow>* rows);
int orvo_event_set_read_txt(orvoEventSet* set, orvoLineReader& lines, const std::string& path,
                            std::string* why, orvoWarnings* warnings);
