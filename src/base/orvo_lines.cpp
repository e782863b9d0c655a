#include "base/orvo_lines.h"

#include <cstring>
#include <vector>

#include "base/orvo_files.h"

bool orvo_read_lines(const std::string& path, std::string* why,
                     const std::function<bool(std::string_view text, size_t number)>& line) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  const orvoFilePtr file = orvo_open_for_reading(path, why);
  if (!file) return false;
  std::vector<char> buffer(1 << 20);
  std::string pending;  // the start of a line that continues in the next block
  size_t number = 0;
  auto deliver = [&](std::string_view text) {
    if (++number == 1 && text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    return line(text, number);
  };
  auto keep = [&](std::string_view part) {
    if (pending.size() + part.size() > kOrvoMaxLineBytes) {
      if (why)
        *why = orvo_file_message(path, "line " + std::to_string(number + 1) + " is longer than 256 MiB");
      return false;
    }
    pending.append(part);
    return true;
  };
  for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0;) {
    std::string_view block(buffer.data(), got);
    for (size_t end; (end = block.find('\n')) != std::string_view::npos; block.remove_prefix(end + 1)) {
      bool go_on = true;
      if (pending.empty()) {
        go_on = deliver(block.substr(0, end));
      } else {
        if (!keep(block.substr(0, end))) return false;
        go_on = deliver(pending);
        pending.clear();
      }
      if (!go_on) return true;
    }
    if (!keep(block)) return false;
  }
  if (std::ferror(file.get()) != 0) {
    if (why) *why = orvo_file_message(path, "could not be read to its end");
    return false;
  }
  if (!pending.empty()) deliver(pending);
  return true;
}
