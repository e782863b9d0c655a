// orvoAppendingFile: one locked append, rolled back on failure.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <sys/file.h>
#include <sys/stat.h>

#include "base/orvo_file_errors.h"
#include "base/orvo_files.h"

namespace {

// Waits for the exclusive lock: 0, or the error. A file system that offers
// no locks counts as locked (the append goes on as it would there anyway).
int lock(int fd) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) return 0;
    return errno;
  }
  return 0;
}

// True when the path still names the open file: a run whose first append
// failed removes the file it created, and a run that waited for its lock
// must then start again.
bool still_named(int fd, const std::string& path) {
  struct stat open_st {
  }, path_st{};
  return fstat(fd, &open_st) == 0 && open_st.st_nlink > 0 && stat(path.c_str(), &path_st) == 0 &&
         open_st.st_dev == path_st.st_dev && open_st.st_ino == path_st.st_ino;
}

// Whether a regular file of `size` bytes ends with "\n", read through a
// second descriptor (the appending one may not read). Taken as true when the
// file cannot be read: then nothing is added.
bool ends_with_line_break(int fd, const std::string& path, long long size) {
  const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader < 0) return true;
  struct stat open_st {
  }, read_st{};
  char last = '\n';
  if (fstat(fd, &open_st) == 0 && fstat(reader, &read_st) == 0 && open_st.st_dev == read_st.st_dev &&
      open_st.st_ino == read_st.st_ino && pread(reader, &last, 1, static_cast<off_t>(size - 1)) != 1) {
    last = '\n';
  }
  ::close(reader);
  return last == '\n';
}

}  // namespace

orvoAppendingFile::~orvoAppendingFile() { close_quietly(); }

void orvoAppendingFile::close_quietly() {
  if (fd_ >= 0) ::close(fd_);  // also releases the lock
  fd_ = -1;
}

bool orvoAppendingFile::open(const std::string& path, std::string* why) {
  close_quietly();
  path_ = path;
  if (path.empty()) {
    orvo_set_why(why, path, "no file name given");
    return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    created_ = false;
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT) {
      // A dangling symbolic link is created through, as a replaced file is:
      // the file it names is made.
      if (!orvo_follow_links(path, created_path_)) {
        orvo_set_why(why, path, orvo_because("cannot be created: ", errno));
        return false;
      }
      fd_ = ::open(created_path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno == EEXIST) continue;  // another run created it first
      created_ = fd_ >= 0;
    }
    if (fd_ < 0) {
      orvo_set_why(why, path, orvo_because("cannot be opened: ", errno));
      return false;
    }
    struct stat st {};
    int err = 0;
    if (fstat(fd_, &st) != 0) err = errno;
    regular_ = S_ISREG(st.st_mode);
    if (err == 0 && regular_) err = lock(fd_);
    if (err != 0) {
      close_quietly();
      orvo_set_why(why, path, orvo_because("cannot be opened: ", err));
      return false;
    }
    if (regular_ && !still_named(fd_, path)) {
      close_quietly();
      continue;
    }
    if (fstat(fd_, &st) != 0) {
      err = errno;
      close_quietly();
      orvo_set_why(why, path, orvo_because("cannot be opened: ", err));
      return false;
    }
    size_at_open_ = st.st_size;
    ends_open_ = regular_ && size_at_open_ > 0 && !ends_with_line_break(fd_, path, size_at_open_);
    return true;
  }
  orvo_set_why(why, path, "cannot be opened: it keeps being removed and created again");
  return false;
}

void orvoAppendingFile::roll_back(size_t written) {
  if (!regular_) return;  // a device or a FIFO cannot take anything back
  struct stat st {};
  // Only this run's bytes: if something else wrote meanwhile (a writer that
  // ignores the lock), its bytes are not ours to cut.
  if (fstat(fd_, &st) != 0 || st.st_size != size_at_open_ + static_cast<long long>(written)) return;
  if (created_ && size_at_open_ == 0) {
    if (still_named(fd_, created_path_)) unlink(created_path_.c_str());
    return;
  }
  const int cut = ftruncate(fd_, static_cast<off_t>(size_at_open_));
  (void)cut;  // best effort: the write error is reported either way
}

bool orvoAppendingFile::append(const std::string& text, std::string* why) {
  if (fd_ < 0) {
    orvo_set_why(why, path_, "was not opened");
    return false;
  }
  // A last line that lacks its line break gets it first, so that the new
  // text starts a line of its own.
  const std::string whole = ends_open_ ? "\n" + text : std::string();
  const std::string& out = ends_open_ ? whole : text;
  size_t written = 0;
  int err = 0;
  while (written < out.size()) {
    const ssize_t n = ::write(fd_, out.data() + written, out.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    written += static_cast<size_t>(n);
  }
  if (err == 0 && regular_ && fsync(fd_) != 0 && errno != EINVAL) err = errno;
  if (err != 0) roll_back(written);
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 && err == 0) err = errno;
  if (err != 0) {
    orvo_set_why(why, path_, orvo_because("could not be written: ", err));
    return false;
  }
  return true;
}
