// Which reader or writer a file goes to. Kept apart from the set module so
// that the set never calls its readers.
#include "events/orvo_event_files.h"

#include "base/orvo_require.h"
#include "events/orvo_event_lines.h"
#include "events/orvo_event_mot.h"

bool orvo_event_set_is_xml_name(const std::string& path) {
  // The three characters after the last dot, and only those; without a dot
  // the name is compared from its start.
  size_t dot = path.rfind('.');
  size_t from = dot == std::string::npos ? 0 : dot + 1;
  return path.compare(from, 3, "xml") == 0;
}

int orvo_event_set_load(orvoEventSet* set, const std::string& path, std::string* why, orvoWarnings* warnings,
                        std::vector<orvoMotRow>* mot_rows) {
  ORVO_REQUIRE(set);
  if (mot_rows) mot_rows->clear();
  if (orvo_event_set_is_xml_name(path)) return orvo_event_set_load_xml(set, path, why, warnings);
  // MOTChallenge files are told apart by their first lines, as their names
  // are .txt too; the lines read for that are read again from memory, so a
  // pipe is read once.
  orvoLineReader lines;
  if (!lines.open(path, why)) return -1;
  lines.keep();
  const bool mot = orvo_mot_is_mot_start(lines);
  if (lines.failed()) {
    if (why) *why = lines.error();
    return -1;
  }
  lines.rewind();
  if (mot) return orvo_event_set_read_mot(set, lines, path, why, warnings, mot_rows);
  return orvo_event_set_read_txt(set, lines, path, why, warnings);
}

int orvo_event_set_save(const orvoEventSet* set, const std::string& base_name, int save_type,
                        std::string* why) {
  ORVO_REQUIRE(set);
  switch (save_type) {
    case ORVO_SAVE_TXT:
      return orvo_event_set_save_txt(set, base_name, why);
    case ORVO_SAVE_XML:
      return orvo_event_set_save_xml(set, base_name, why);
    default:
      if (why) *why = "unknown save type " + std::to_string(save_type);
      return -1;
  }
}
