// What the readers tell their callers about a file they could read: the
// pieces of the warnings that both readers give.
#pragma once

#include <string>
#include <string_view>

#include "events/orvo_event_files.h"

// A piece of a file as a message shows it: one line, at most 60 characters,
// control bytes and bytes that are not UTF-8 shown as "?", quoted.
std::string orvo_excerpt(std::string_view text);

// "N things" or "1 thing".
std::string orvo_count(size_t n, const char* one, const char* many);

// One warning when some object ID appears more than once in one frame (a
// purity can then exceed 1): the first such frame in the frame list's order
// with its ID, and how many other (frame, ID) pairs repeat.
void orvo_warn_repeated_ids(const std::vector<_orvoEvent>& events, const std::string& path,
                            orvoWarnings* warnings);
