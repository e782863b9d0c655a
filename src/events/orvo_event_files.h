// Event files: the reader or writer a file goes to, and the readers and
// writers behind that choice.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "events/orvo_event_set.h"

// What a reader noticed in a file it could read (lines that matched no form,
// duplicate IDs ...), each a message that names the file. Warnings never make
// a load fail.
using orvoWarnings = std::vector<std::string>;

struct orvoMotRow;  // events/orvo_event_mot.h

// The reader a file goes to: chosen from the file (automatic) or by the user.
enum class orvoFileFormat { automatic, text, xml, mot };
// "auto", "text", "xml", "mot".
const char* orvo_file_format_name(orvoFileFormat format);
// False for any other word.
bool orvo_file_format_parse(std::string_view word, orvoFileFormat* format);

// Save types of orvo_event_set_save.
enum : int { ORVO_SAVE_TXT = 1, ORVO_SAVE_XML = 2 };

// Loads a file with the reader `format` names or, when automatic, the one the
// file chooses: ".xml" as the three characters after the last dot
// (case-sensitive) goes to the XML reader; a file whose first box line holds
// comma-separated numbers, or whose white-space-separated lines are boxes as
// MOTChallenge reads them but mostly no events or inverted boxes as the text
// format's numeric lines (orvo_mot_start), goes to the MOTChallenge reader
// (events/orvo_event_mot.h), with a warning in the latter case; the rest to
// the text reader. A pipe or standard input is read once, the lines that tell
// its format kept for the reader. Returns the reader's result; on -1 the set
// is untouched and *why, when given, says in a user's words what is wrong
// with the file. *mot_rows, when given, receives the boxes of a MOTChallenge
// file as written (real coordinates, class ...), and is emptied for other
// files.
int orvo_event_set_load(orvoEventSet* set, const std::string& path, std::string* why = nullptr,
                        orvoWarnings* warnings = nullptr, std::vector<orvoMotRow>* mot_rows = nullptr,
                        orvoFileFormat format = orvoFileFormat::automatic);
// True when orvo_event_set_load would give the path to the XML reader.
bool orvo_event_set_is_xml_name(const std::string& path);
// base_name has no extension; each writer appends its own.
int orvo_event_set_save(const orvoEventSet* set, const std::string& base_name, int save_type,
                        std::string* why = nullptr);

// The readers and writers behind load and save. The readers replace the set's
// content after a successful open; on -1 the set is untouched.
int orvo_event_set_load_txt(orvoEventSet* set, const std::string& path, std::string* why = nullptr,
                            orvoWarnings* warnings = nullptr);
int orvo_event_set_save_txt(const orvoEventSet* set, const std::string& base_name,
                            std::string* why = nullptr);
int orvo_event_set_load_xml(orvoEventSet* set, const std::string& path, std::string* why = nullptr,
                            orvoWarnings* warnings = nullptr);
int orvo_event_set_save_xml(const orvoEventSet* set, const std::string& base_name,
                            std::string* why = nullptr);
