#include "base/orvo_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "base/orvo_numbers.h"

namespace {

void set_why(std::string* why, const std::string& path, const std::string& reason) {
  if (why) *why = orvo_file_message(path, reason);
}

std::string because(const char* what, int err) { return std::string(what) + std::strerror(err); }

}  // namespace

std::string orvo_file_message(const std::string& path, const std::string& reason) {
  return "\"" + path + "\": " + reason;
}

orvoFilePtr orvo_open_for_reading(const std::string& path, std::string* why) {
  if (path.empty()) {
    set_why(why, path, "no file name given");
    return nullptr;
  }
  orvoFilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    set_why(why, path, because("cannot be opened: ", errno));
    return nullptr;
  }
  struct stat st {};
  if (fstat(fileno(file.get()), &st) != 0 || S_ISDIR(st.st_mode)) {
    set_why(why, path, "is a directory, not a file");
    return nullptr;
  }
  return file;
}

orvoReplacingFile::~orvoReplacingFile() { discard(); }

void orvoReplacingFile::discard() {
  file_.reset();
  if (!temp_.empty()) {
    std::remove(temp_.c_str());
    temp_.clear();
  }
}

bool orvoReplacingFile::open(const std::string& target, std::string* why) {
  discard();
  target_ = target;
  if (target.empty()) {
    set_why(why, target, "no file name given");
    return false;
  }
  struct stat st {};
  if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    set_why(why, target, "is a directory, not a file");
    return false;
  }
  std::string pattern = target + ".tmpXXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    set_why(why, target, because("cannot be created: ", errno));
    return false;
  }
  temp_ = pattern;
  // mkstemp makes the file private; give it the mode a plain create would.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  file_.reset(fdopen(fd, "wb"));
  if (!file_) {
    const int err = errno;
    ::close(fd);
    discard();
    set_why(why, target, because("cannot be created: ", err));
    return false;
  }
  return true;
}

bool orvoReplacingFile::commit(std::string* why) {
  if (!file_) {
    set_why(why, target_, "was not opened");
    return false;
  }
  bool ok = std::ferror(file_.get()) == 0;
  int err = ok ? 0 : EIO;
  if (std::fflush(file_.get()) != 0) {
    ok = false;
    err = errno;
  }
  if (std::fclose(file_.release()) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    set_why(why, target_, because("could not be written: ", err));
    discard();
    return false;
  }
  temp_.clear();
  return true;
}

orvoAppendingFile::~orvoAppendingFile() { close_quietly(); }

void orvoAppendingFile::close_quietly() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool orvoAppendingFile::open(const std::string& path, std::string* why) {
  close_quietly();
  path_ = path;
  if (path.empty()) {
    set_why(why, path, "no file name given");
    return false;
  }
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    set_why(why, path, because("cannot be opened: ", errno));
    return false;
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    const int err = errno;
    close_quietly();
    set_why(why, path, because("cannot be opened: ", err));
    return false;
  }
  regular_ = S_ISREG(st.st_mode);
  size_at_open_ = st.st_size;
  return true;
}

bool orvoAppendingFile::append(const std::string& text, std::string* why) {
  if (fd_ < 0) {
    set_why(why, path_, "was not opened");
    return false;
  }
  size_t written = 0;
  int err = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    written += static_cast<size_t>(n);
  }
  if (err != 0 && written > 0 && regular_) {
    const int cut = ftruncate(fd_, static_cast<off_t>(size_at_open_));
    (void)cut;  // best effort: the write error is reported either way
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 && err == 0) err = errno;
  if (err != 0) {
    set_why(why, path_, because("could not be written: ", err));
    return false;
  }
  return true;
}

orvoClassicLocale::orvoClassicLocale() : previous_(uselocale(orvo_classic_locale())) {}

orvoClassicLocale::~orvoClassicLocale() { uselocale(previous_); }
