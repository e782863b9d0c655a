/*
 * Shared file helpers: messages that name a path, checks on names and on file identity, opening
 * for reading, and following symbolic links by hand. orvo_file_message is where a path enters
 * every message, always quoted by orvo_quoted, and orvo_set_why builds on it. orvo_follow_links
 * uses orvo_folder_of to place relative link targets.
 */
#include "base/orvo_files.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "base/orvo_file_errors.h"
#include "base/orvo_numbers.h"

namespace {

// stat() of a path, or of standard input for "-".
bool identity(const std::string& path, struct stat& st) {
  // Both sides go through stat or fstat, so links are followed and "-" is judged by what standard
  // input really is.
  return orvo_is_standard_stream(path) ? fstat(STDIN_FILENO, &st) == 0 : stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string orvo_file_message(const std::string& path, const std::string& reason) {
  if (orvo_is_standard_stream(path)) return "standard input: " + reason;
  return orvo_quoted(path) + ": " + reason;
}

bool orvo_plain_name(const std::string& name, std::string* why) {
  const char* reason = nullptr;
  // The first failing check decides the reason: "a/." reports the separator, not the dot name.
  if (name.empty()) {
    reason = "is empty";
  } else if (name == "." || name == "..") {
    reason = "is a folder's own or parent's name";
  } else if (name.find_first_of("/\\") != std::string::npos) {
    reason = "holds a path separator";
  } else if (std::any_of(name.begin(), name.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7f;
             })) {
    reason = "holds a control character";
  }
  if (reason && why) *why = reason;
  return reason == nullptr;
}

std::string orvo_quoted(const std::string& name) {
  std::string out = "\"";
  out.reserve(name.size() + 2);
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above pass unchanged, so UTF-8 names stay readable. Example: a, quote,
    // newline becomes a\"\n inside the quotes, and byte 0x1b becomes \x1b.
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
      case '\\':
        out += '\\';
        out += c;
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 15];
        } else {
          out += c;
        }
    }
  }
  return out + '"';
}

orvoFilePtr orvo_open_for_reading(const std::string& path, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = orvo_file_message(path, reason);
    return nullptr;
  };
  if (path.empty()) return fail("no file name given");
  orvoFilePtr file;
  if (orvo_is_standard_stream(path)) {
    // A duplicate, so that closing the stream leaves standard input open.
    const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
    file.reset(fdopen(fd, "rb"));
    // fdopen failed, so no owner holds fd yet and it must be closed here.
    if (!file) ::close(fd);
  } else {
    // The "e" mode is the glibc close-on-exec flag.
    file.reset(std::fopen(path.c_str(), "rbe"));
  }
  if (!file) return fail(std::string("cannot be opened: ") + std::strerror(errno));
  struct stat st {};
  // A directory can be opened for reading on Linux, so it is refused only after opening; the
  // stream is closed by its owner on return.
  if (fstat(fileno(file.get()), &st) != 0 || S_ISDIR(st.st_mode)) return fail("is a directory, not a file");
  return file;
}

bool orvo_can_read_twice(const std::string& path) {
  struct stat st {};
  return !orvo_is_standard_stream(path) && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool orvo_same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (a.empty() || b.empty() || !identity(a, sa) || !identity(b, sb)) return false;
  // Devices and pipes may be shared on purpose (a terminal as input and output).
  return S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string orvo_folder_of(const std::string& path) {
  // Examples: "a/b" gives "a", "/b" gives "/", "b" gives "."; a trailing slash counts, so "a/"
  // gives "a".
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool orvo_follow_links(std::string path, std::string& out) {
  // At most 40 links, then ELOOP, so a cycle of links ends.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    // A missing path ends the walk: it is where a dangling link leads, and the caller creates it.
    if (lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      out = path;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      out = path;
      return true;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return false;
    // readlink adds no terminator and cuts silently; a result that fills the whole buffer may be
    // cut, so it is refused.
    if (static_cast<size_t>(n) >= link.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    link.resize(static_cast<size_t>(n));
    // A relative target is read from the link's own folder: link "out/log" naming "../x" leads to
    // "out/../x".
    path = link.front() == '/' ? link : orvo_folder_of(path) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

// uselocale returns this thread's locale from before the switch; the destructor puts it back.
orvoClassicLocale::orvoClassicLocale() : previous_(uselocale(orvo_classic_locale())) {}

orvoClassicLocale::~orvoClassicLocale() { uselocale(previous_); }
