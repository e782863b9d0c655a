// orvoReplacingFile and the signal handlers that remove its temporary file.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include <sys/stat.h>

#include "base/orvo_file_errors.h"
#include "base/orvo_files.h"

namespace {

// The temporary files in progress, kept where a signal handler can read them
// without allocating: a path is copied in before `live` is set and `live` is
// cleared before the slot is reused.
struct TempSlot {
  std::atomic<bool> taken{false};
  std::atomic<bool> live{false};
  char path[PATH_MAX];
};
static_assert(std::atomic<bool>::is_always_lock_free);
TempSlot temp_slots[8];

int remember_temp(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < 8; ++i) {
    if (!temp_slots[i].taken.exchange(true)) {
      std::memcpy(temp_slots[i].path, path.c_str(), path.size() + 1);
      temp_slots[i].live.store(true);
      return i;
    }
  }
  return -1;  // more replacements at once than slots: this one is not cleaned up on a signal
}

void forget_temp(int& slot) {
  if (slot < 0) return;
  temp_slots[slot].live.store(false);
  temp_slots[slot].taken.store(false);
  slot = -1;
}

extern "C" void remove_temps_and_die(int sig) {
  for (TempSlot& slot : temp_slots) {
    if (slot.live.load()) unlink(slot.path);
  }
  // Die of the same signal once this handler returns.
  signal(sig, SIG_DFL);
  raise(sig);
}

// The temporary file beside `final`: its own name with ".tmp" and six random
// characters, shortened when the suffix would pass the folder's name limit.
// Created as a plain create would (0666 less the umask), never over anything.
int create_temp(const std::string& final, std::string& temp) {
  const std::string folder = orvo_folder_of(final);
  const size_t slash = final.rfind('/');
  std::string name = slash == std::string::npos ? final : final.substr(slash + 1);
  constexpr size_t kSuffix = 10;  // ".tmpXXXXXX"
  const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  const size_t max_name = limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
  if (name.size() + kSuffix > max_name) {
    size_t keep = max_name > kSuffix ? max_name - kSuffix : 0;
    // Cut before a whole UTF-8 character.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    name.resize(keep);
  }
  const std::string stem =
      (slash == std::string::npos ? std::string() : final.substr(0, slash + 1)) + name + ".tmp";
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = stem;
    for (int i = 0; i < 6; ++i) temp += kLetters[entropy() % (sizeof kLetters - 1)];
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

void orvo_install_file_signal_handlers() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = remove_temps_and_die;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
  signal(SIGXFSZ, SIG_IGN);
}

orvoReplacingFile::~orvoReplacingFile() { discard(); }

void orvoReplacingFile::discard() {
  file_.reset();
  if (!temp_.empty()) {
    std::remove(temp_.c_str());
    temp_.clear();
  }
  forget_temp(signal_slot_);
}

bool orvoReplacingFile::open(const std::string& target, std::string* why) {
  discard();
  target_ = target;
  final_.clear();
  if (target.empty()) {
    orvo_set_why(why, target, "no file name given");
    return false;
  }
  // Writes straight into the target, for what cannot be replaced.
  const auto write_through = [&] {
    file_.reset(std::fopen(target.c_str(), "wbe"));
    if (!file_) orvo_set_why(why, target, orvo_because("cannot be opened: ", errno));
    return file_ != nullptr;
  };
  struct stat st {};
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    orvo_set_why(why, target, "is a directory, not a file");
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a FIFO cannot be replaced; it takes the text as it comes.
    return write_through();
  }
  if (exists && access(target.c_str(), W_OK) != 0) {
    orvo_set_why(why, target, orvo_because("cannot be written: ", errno));
    return false;
  }
  std::string final;
  if (!orvo_follow_links(target, final)) {
    orvo_set_why(why, target, orvo_because("cannot be created: ", errno));
    return false;
  }
  struct stat final_st {};
  if (exists &&
      (stat(final.c_str(), &final_st) != 0 || final_st.st_dev != st.st_dev || final_st.st_ino != st.st_ino)) {
    // A name that no path leads back to (such as /proc/self/fd/1 of a
    // deleted file): write through it instead.
    return write_through();
  }

  std::string temp;
  const int fd = create_temp(final, temp);
  if (fd < 0) {
    orvo_set_why(why, target, orvo_because("cannot be created: ", errno));
    return false;
  }
  temp_ = temp;
  final_ = final;
  signal_slot_ = remember_temp(temp_);
  if (exists) {
    // The replacement keeps the old file's permissions (and, where allowed,
    // its owner).
    fchmod(fd, st.st_mode & 07777);
    if (st.st_uid != geteuid() || st.st_gid != getegid()) {
      const int kept = fchown(fd, st.st_uid, st.st_gid);
      (void)kept;  // not allowed: the new file stays ours
    }
  }
  file_.reset(fdopen(fd, "wb"));
  if (!file_) {
    const int err = errno;
    ::close(fd);
    discard();
    orvo_set_why(why, target, orvo_because("cannot be created: ", err));
    return false;
  }
  return true;
}

bool orvoReplacingFile::commit(std::string* why) {
  if (!file_) {
    orvo_set_why(why, target_, "was not opened");
    return false;
  }
  bool ok = std::ferror(file_.get()) == 0;
  int err = ok ? 0 : EIO;
  auto failed = [&](int e) {
    if (ok) err = e;
    ok = false;
  };
  if (std::fflush(file_.get()) != 0) failed(errno);
  if (ok && !temp_.empty() && fsync(fileno(file_.get())) != 0 && errno != EINVAL) failed(errno);
  if (std::fclose(file_.release()) != 0) failed(errno);
  if (ok && !temp_.empty()) {
    if (std::rename(temp_.c_str(), final_.c_str()) != 0) {
      failed(errno);
    } else {
      temp_.clear();
      // Best effort: the rename itself reaches the disk with its folder.
      const int folder = ::open(orvo_folder_of(final_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder >= 0) {
        fsync(folder);
        ::close(folder);
      }
    }
  }
  if (!ok) {
    orvo_set_why(why, target_, orvo_because("could not be written: ", err));
    discard();
    return false;
  }
  forget_temp(signal_slot_);
  return true;
}
