// The XML event files' writer: the shape that the reader takes, one event
// per line.
#include <cstdio>
#include <string>

#include "base/orvo_files.h"
#include "base/orvo_require.h"
#include "events/orvo_event_files.h"

int orvo_event_set_save_xml(const orvoEventSet* set, const std::string& base_name, std::string* why) {
  ORVO_REQUIRE(set);
  const std::string path = base_name + ".xml";
  orvoReplacingFile out;
  if (!out.open(path, why)) return -1;
  FILE* file = out.file();

  // Every value is an integer, so plain fprintf needs no escaping. One event
  // per line keeps the tree that a reader builds small.
  std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvoEvents>\n<File>\n", file);
  for (const _orvoEvent& e : set->events) {
    int written;
    if (e.type == 4) {
      written = std::fprintf(file,
                             "<Event><Time>%d</Time><ID>%d</ID><Parameters Object=\"%d\" X1=\"%d\" "
                             "Y1=\"%d\" X2=\"%d\" Y2=\"%d\" X3=\"%d\" Y3=\"%d\" X4=\"%d\" Y4=\"%d\"/>"
                             "</Event>\n",
                             e.frame, e.type, e.id, e.x0, e.y0, e.x1, e.y0, e.x1, e.y1, e.x0, e.y1);
    } else {
      written = std::fprintf(file,
                             "<Event><Time>%d</Time><ID>%d</ID><Parameters Object=\"%d\" MinX=\"%d\" "
                             "MinY=\"%d\" MaxX=\"%d\" MaxY=\"%d\"/></Event>\n",
                             e.frame, e.type, e.id, e.x0, e.y0, e.x1, e.y1);
    }
    if (written < 0) break;  // commit() reports the error
  }
  std::fputs("</File>\n</OrvoEvents>\n", file);
  return out.commit(why) ? 1 : -1;
}
