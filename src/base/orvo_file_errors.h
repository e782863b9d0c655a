// The messages of the file owners: the path first, then what went wrong.
#pragma once

#include <cstring>
#include <string>

#include "base/orvo_files.h"

inline void orvo_set_why(std::string* why, const std::string& path, const std::string& reason) {
  if (why) *why = orvo_file_message(path, reason);
}

// "what" followed by the text of errno value err.
inline std::string orvo_because(const char* what, int err) { return std::string(what) + std::strerror(err); }
