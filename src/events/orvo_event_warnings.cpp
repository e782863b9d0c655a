/*
 * Builds the pieces of reader warnings from raw file bytes and counts, and checks an event list
 * for an object ID repeated within one frame. orvo_excerpt walks the text one character at a time,
 * and utf8_length decides whether high bytes form one whole character. orvo_warn_repeated_ids
 * packs each event into a 64-bit key, sorts the keys, counts the keys that repeat, and adds at
 * most one message, worded with orvo_count.
 */
#include "events/orvo_event_warnings.h"

#include <algorithm>
#include <cstdint>

#include "base/orvo_files.h"

namespace {

// Length of the UTF-8 character at p, or 0 when the bytes are not one.
size_t utf8_length(std::string_view text, size_t p) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(p);
  // Lead bytes 0xF0–0xF4 start four bytes, other bytes from 0xE0 start three, and from 0xC2 start
  // two; 0x80–0xC1 start none.
  const size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || p + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(p + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string orvo_excerpt(std::string_view text) {
  constexpr size_t kShown = 60;
  std::string out = "\"";
  size_t shown = 0, p = 0;
  while (p < text.size() && shown < kShown) {
    const unsigned char c = static_cast<unsigned char>(text[p]);
    const size_t length = c < 0x80 ? 1 : utf8_length(text, p);
    if (c >= 0x80 && length > 0) {
      out.append(text.substr(p, length));
    } else {
      out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    p += std::max<size_t>(length, 1);
    ++shown;
  }
  // Each kept character or '?' counts once, so 70 ASCII bytes show 60 characters and then "...".
  if (p < text.size()) out += "...";
  return out + "\"";
}

std::string orvo_count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void orvo_warn_repeated_ids(const std::vector<_orvoEvent>& events, const std::string& path,
                            orvoWarnings* warnings) {
  if (!warnings) return;
  // (frame, id) as one sortable key, 8 bytes an event.
  std::vector<uint64_t> keys;
  keys.reserve(events.size());
  for (const _orvoEvent& e : events) {
    // Frame in the high 32 bits, ID in the low, so keys order by frame and then by ID, both
    // unsigned. The uint32_t cast keeps a negative ID out of the high bits.
    keys.push_back(uint64_t{static_cast<uint32_t>(e.frame)} << 32 | static_cast<uint32_t>(e.id));
  }
  // Files list a frame's events together: when the frames rise from run to
  // run, sorting each run orders the whole, at a fraction of the cost.
  bool runs_rise = true;
  for (size_t begin = 0, end = 0; begin < keys.size() && runs_rise; begin = end) {
    const uint64_t frame = keys[begin] >> 32;
    for (end = begin + 1; end < keys.size() && keys[end] >> 32 == frame;) ++end;
    // Frames listed 5,5,7,9 rise. Frames 7,5 do not: the loop stops, and the whole vector is
    // sorted instead.
    runs_rise = begin == 0 || keys[begin - 1] >> 32 < frame;
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(begin),
              keys.begin() + static_cast<std::ptrdiff_t>(end));
  }
  if (!runs_rise) std::sort(keys.begin(), keys.end());
  size_t repeated = 0;
  uint64_t first = 0;
  for (size_t i = 1; i < keys.size(); ++i) {
    // Each repeated key counts once: keys A A A B B give repeated 2, with first A.
    if (keys[i] != keys[i - 1] || (i >= 2 && keys[i - 1] == keys[i - 2])) continue;
    if (repeated++ == 0) first = keys[i];
  }
  if (repeated == 0) return;
  std::string text = "ID " + std::to_string(static_cast<int32_t>(first & 0xFFFFFFFFu)) +
                     " appears more than once in frame " + std::to_string(static_cast<int32_t>(first >> 32));
  if (repeated > 1) text += " (and " + orvo_count(repeated - 1, "more ID", "more IDs") + " in their frames)";
  warnings->push_back(orvo_file_message(path, text));
}
