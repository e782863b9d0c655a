// Reading a text file line by line, for the readers of line-based formats.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Longer lines are an error: a file without line ends (/dev/zero) must not
// take all memory.
inline constexpr size_t kOrvoMaxLineBytes = size_t{256} << 20;

// Calls line(text, number) for every line of the file, numbered from 1, with
// its "\n" removed (a "\r" before it stays) and, on the first line, a UTF-8
// byte-order mark skipped. Lines may be up to kOrvoMaxLineBytes long. Stops
// early when line returns false. False, with *why naming the file, when it
// cannot be opened or read to its end, or holds a longer line. "-" is
// standard input; pipes and FIFOs are read as they come.
bool orvo_read_lines(const std::string& path, std::string* why,
                     const std::function<bool(std::string_view text, size_t number)>& line);
