// What the file owners share: their messages (the path first, then what went
// wrong) and how they follow symbolic links.
#pragma once

#include <cstring>
#include <string>

#include "base/orvo_files.h"

inline void orvo_set_why(std::string* why, const std::string& path, const std::string& reason) {
  if (why) *why = orvo_file_message(path, reason);
}

// "what" followed by the text of errno value err.
inline std::string orvo_because(const char* what, int err) { return std::string(what) + std::strerror(err); }

// The folder of a path as the path names it ("." for a bare name).
std::string orvo_folder_of(const std::string& path);

// Follows symbolic links to the file they finally name, which need not exist
// yet (a dangling link is created through). False, with errno set, when the
// links loop or cannot be read.
bool orvo_follow_links(std::string path, std::string& out);
