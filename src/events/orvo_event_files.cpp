// Which reader or writer a file goes to. Kept apart from the set module so
// that the set never calls its readers.
#include "events/orvo_event_files.h"

#include "base/orvo_files.h"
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

const char* orvo_file_format_name(orvoFileFormat format) {
  switch (format) {
    case orvoFileFormat::automatic:
      return "auto";
    case orvoFileFormat::text:
      return "text";
    case orvoFileFormat::xml:
      return "xml";
    case orvoFileFormat::mot:
      return "mot";
  }
  return "auto";
}

bool orvo_file_format_parse(std::string_view word, orvoFileFormat* format) {
  for (orvoFileFormat f : {orvoFileFormat::automatic, orvoFileFormat::text, orvoFileFormat::xml, orvoFileFormat::mot}) {
    if (word == orvo_file_format_name(f)) {
      *format = f;
      return true;
    }
  }
  return false;
}

int orvo_event_set_load(orvoEventSet* set, const std::string& path, std::string* why, orvoWarnings* warnings,
                        std::vector<orvoMotRow>* mot_rows, orvoFileFormat format) {
  ORVO_REQUIRE(set);
  if (mot_rows) mot_rows->clear();
  if (format == orvoFileFormat::xml || (format == orvoFileFormat::automatic && orvo_event_set_is_xml_name(path)))
    return orvo_event_set_load_xml(set, path, why, warnings);
  orvoLineReader lines;
  if (!lines.open(path, why)) return -1;
  if (format == orvoFileFormat::text) return orvo_event_set_read_txt(set, lines, path, why, warnings);
  if (format == orvoFileFormat::mot) return orvo_event_set_read_mot(set, lines, path, why, warnings, mot_rows);
  // MOTChallenge files are told apart by their first lines, as their names
  // are .txt too; the lines read for that are read again from memory, so a
  // pipe is read once.
  lines.keep();
  const orvoMotStart start = orvo_mot_start(lines);
  if (lines.failed()) {
    if (why) *why = lines.error();
    return -1;
  }
  lines.rewind();
  if (start == orvoMotStart::no) return orvo_event_set_read_txt(set, lines, path, why, warnings);
  const int read = orvo_event_set_read_mot(set, lines, path, why, warnings, mot_rows);
  if (read == 1 && start == orvoMotStart::whitespace && warnings) {
    // The one guess that could be wrong: say it, and how to overrule it.
    warnings->push_back(orvo_file_message(
        path, "read as a MOTChallenge file (frame, id, left, top, width, height, ...), since as the text "
              "format's numeric lines (frame, id, confidence, x0, y0, x1, y1) most of its boxes would be "
              "inverted or incomplete; choose the format \"text\" to read it as such"));
  }
  return read;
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
