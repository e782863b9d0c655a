// Reading a text file line by line, for the readers of line-based formats.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Calls line(text, number) for every line of the file, numbered from 1, with
// its "\n" removed (a "\r" before it stays) and, on the first line, a UTF-8
// byte-order mark skipped. Lines may be of any length. Stops early when line
// returns false. False, with *why naming the file, when it cannot be opened
// or read to its end.
bool orvo_read_lines(const std::string& path, std::string* why,
                     const std::function<bool(std::string_view text, size_t number)>& line);
