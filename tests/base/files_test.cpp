// The file owners: what they replace, append, refuse and clean up.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "base/orvo_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Opens a replacing owner on target, writes text through its stdio stream and succeeds only if
// commit succeeds too. A failed open returns before anything is written, and why, when given,
// holds the reason from whichever step failed.
bool replace(const std::string& target, const std::string& text, std::string* why = nullptr) {
  orvoReplacingFile file;
  if (!file.open(target, why)) return false;
  std::fputs(text.c_str(), file.file());
  return file.commit(why);
}

// The && means append runs only after a successful open, so on an open failure why holds the
// open's reason.
bool append(const std::string& path, const std::string& text, std::string* why = nullptr) {
  orvoAppendingFile file;
  return file.open(path, why) && file.append(text, why);
}

// Returns the bare file names of a folder, sorted, so listings compare equal whatever order the
// directory yields. Tests use its size to spot a leftover temporary file. directory_iterator
// throws filesystem_error if the folder cannot be listed.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs body in a child process; its exit status (or -signal when it died of one).
template <class Body>
int in_child(Body body) {
  const pid_t pid = fork();
  // The child leaves through _exit with body's return value, so it never returns into the test
  // framework or runs the parent's exit handlers. WEXITSTATUS keeps only the low 8 bits, which is
  // why the bodies below return small codes such as 0 and 10 to 13.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal reports the negated signal number, so -SIGXFSZ can never be
  // mistaken for an ordinary exit code.
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace

// Identity means same device and inode, not same content or spelling: "./a.txt", a symbolic link
// and a hard link all match a, while b, which holds the same byte, does not. Missing paths, empty
// paths and device files never match, not even themselves.
TEST(SameFile, ComparesDeviceAndInodeOfRegularFiles) {
  TempDir dir;
  const std::string a = dir.write("a.txt", "a"), b = dir.write("b.txt", "a");
  fs::create_symlink(a, dir.path("link.txt"));
  fs::create_hard_link(a, dir.path("hard.txt"));
  struct Case {
    std::string first, second;
    bool same;
  } cases[] = {
      {a, a, true},
      {a, dir.path("./a.txt"), true},
      {a, dir.path("link.txt"), true},
      {a, dir.path("hard.txt"), true},
      {a, b, false},
      {a, dir.path("missing.txt"), false},
      {"", "", false},
      {"/dev/null", "/dev/null", false},  // devices may be shared on purpose
  };
  // Each failing case prints both paths, because the table rows carry no names.
  for (const Case& c : cases)
    EXPECT_EQ(orvo_same_file(c.first, c.second), c.same) << c.first << " " << c.second;

  // "-" is standard input.
  const int saved = dup(STDIN_FILENO);
  // fd 0 is saved with dup, pointed at a, and only then restored and the extra descriptors closed.
  // Restoring before closing keeps standard input open the whole time.
  const int fd = open(a.c_str(), O_RDONLY);
  dup2(fd, STDIN_FILENO);
  // "-" is compared through whatever fd 0 is open on, here a reached through the link.
  EXPECT_TRUE(orvo_same_file("-", dir.path("link.txt")));
  EXPECT_FALSE(orvo_same_file("-", b));
  dup2(saved, STDIN_FILENO);
  close(fd);
  close(saved);
}

// For each kind of link, report.txt must still be a link afterwards, and the file it resolves to
// must get the text. A dangling link makes replace create its target, real/new.txt.
TEST(ReplacingFile, FollowsLinksAndReplacesTheirTarget) {
  TempDir dir;
  fs::create_directory(dir.path("real"));
  struct Case {
    const char* name;
    std::string link_to;  // what the link "report.txt" points to
    std::string target;   // the file that gets the text
  } cases[] = {
      {"relative link", "real/old.txt", dir.path("real/old.txt")},
      {"absolute link", dir.path("real/old.txt"), dir.path("real/old.txt")},
      {"link to a link", "chain.txt", dir.path("real/old.txt")},
      {"dangling link", "real/new.txt", dir.path("real/new.txt")},
  };
  // chain.txt lies in the top folder and points at real/old.txt, so the "link to a link" case
  // resolves in two hops.
  fs::create_symlink("real/old.txt", dir.path("chain.txt"));
  for (const Case& c : cases) {
    // Clears what the previous case left. fs::remove on a missing path returns false rather than
    // throwing.
    fs::remove(dir.path("report.txt"));
    fs::remove(dir.path("real/new.txt"));
    dir.write("real/old.txt", "old report\n");
    fs::create_symlink(c.link_to, dir.path("report.txt"));
    std::string why;
    ASSERT_TRUE(replace(dir.path("report.txt"), "new report\n", &why)) << c.name << ": " << why;
    EXPECT_TRUE(fs::is_symlink(dir.path("report.txt"))) << c.name;
    EXPECT_EQ(TempDir::read(c.target), "new report\n") << c.name;
    // real ends up holding old.txt alone, or old.txt and new.txt in the dangling case (2 entries).
    // Any extra entry is a temporary file that was not cleaned up.
    EXPECT_EQ(names_in(dir.path("real")).size(), c.target == dir.path("real/new.txt") ? 2u : 1u)
        << c.name << ": no temporary file left";
  }
  // The two links point at each other, so resolution cannot end. replace must fail, and the reason
  // must name the path it was given.
  fs::create_symlink("loop-b", dir.path("loop-a"));
  fs::create_symlink("loop-a", dir.path("loop-b"));
  std::string why;
  EXPECT_FALSE(replace(dir.path("loop-a"), "x", &why));
  EXPECT_NE(why.find("loop-a"), std::string::npos) << why;
}

TEST(ReplacingFile, KeepsThePermissionBitsOfTheReplacedFile) {
  TempDir dir;
  // A new file gets what a plain create gives.
  const mode_t mask = umask(027);
  ASSERT_TRUE(replace(dir.path("new.txt"), "new"));
  umask(mask);
  struct stat created {};
  ASSERT_EQ(stat(dir.path("new.txt").c_str(), &created), 0);
  EXPECT_EQ(created.st_mode & 07777, 0640u);
  // The umask is back to its old value here. An existing file's mode must carry over exactly,
  // including the execute bits in 0755.
  for (mode_t mode : {0600, 0640, 0755}) {
    const std::string path = dir.write("report.txt", "old");
    chmod(path.c_str(), mode);
    ASSERT_TRUE(replace(path, "new"));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

TEST(ReplacingFile, WritesStraightIntoAFifo) {
  TempDir dir;
  const std::string fifo = dir.path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The read end is opened first, and non-blocking, so its open returns without a writer. The
  // later write open of the FIFO then finds a reader.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string why;
  ASSERT_TRUE(replace(fifo, "report through a pipe\n", &why)) << why;
  char buffer[64] = {};
  // 22 is the length of "report through a pipe\n". Reading at most 63 bytes leaves the zeroed last
  // byte as the string terminator for EXPECT_STREQ.
  EXPECT_EQ(read(reader, buffer, sizeof buffer - 1), 22);
  EXPECT_STREQ(buffer, "report through a pipe\n");
  close(reader);
  struct stat st {};
  // lstat proves that the FIFO itself is still there and was written through, not renamed over by
  // a regular file.
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(names_in(dir.path("")), std::vector<std::string>{"pipe"});
}

TEST(ReplacingFile, NameAtTheLengthLimit) {
  TempDir dir;
  // A name of exactly NAME_MAX bytes leaves no room for a longer temporary name beside it. Both
  // the first create and a later replacement must still work and leave a single entry.
  const long limit = pathconf(dir.path("").c_str(), _PC_NAME_MAX);
  const std::string path = dir.path(std::string(static_cast<size_t>(limit), 'r'));
  std::string why;
  ASSERT_TRUE(replace(path, "first", &why)) << why;
  ASSERT_TRUE(replace(path, "second", &why)) << why;
  EXPECT_EQ(TempDir::read(path), "second");
  EXPECT_EQ(names_in(dir.path("")).size(), 1u);
}

TEST(ReplacingFile, SignalsRemoveTheTemporaryFile) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir dir;
    const std::string target = dir.write("report.txt", "old report\n");
    // The child writes one byte to ready only after it has flushed part of the text. The parent
    // therefore kills it only once the temporary file exists with data in it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      // The handlers are installed before open, so that the temporary file is covered from the
      // moment it exists.
      orvo_install_file_signal_handlers();
      orvoReplacingFile file;
      if (!file.open(target, nullptr)) _exit(1);
      std::fputs("half a rep", file.file());
      std::fflush(file.file());
      if (write(ready[1], "x", 1) != 1) _exit(1);
      // The child ends only by the signal the parent sends.
      for (;;) pause();
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // The two entries are report.txt and the temporary file.
    EXPECT_EQ(names_in(dir.path("")).size(), 2u) << "the temporary file exists while writing";
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    // The child must die of the signal itself, not exit normally, after its handler has removed
    // the temporary file.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "dies of signal " << sig;
    EXPECT_EQ(names_in(dir.path("")), std::vector<std::string>{"report.txt"}) << "signal " << sig;
    // commit never ran, so the target keeps its old text.
    EXPECT_EQ(TempDir::read(target), "old report\n");
    close(ready[0]);
    close(ready[1]);
  }
}

TEST(AppendingFile, RunsTakeTurnsAndWriteTheHeaderOnce) {
  TempDir dir;
  const std::string path = dir.path("brief.txt");
  // go tells the child that the first run has opened the file. blocked carries back the child's
  // probe result: 'b' for held, 'f' for free.
  int go[2], blocked[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(blocked), 0);
  // Forked before the first run opens, so that it shares no lock with it.
  const pid_t pid = fork();
  if (pid == 0) {
    close(go[1]);
    close(blocked[0]);
    char byte = 0;
    // The child waits until the first run has opened the file, and so holds its lock.
    if (read(go[0], &byte, 1) != 1) _exit(3);
    // Whether the first run's lock is held now: the second run's open()
    // then cannot return before the first run has appended.
    const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // The probe uses its own descriptor, so flock with LOCK_NB fails with EWOULDBLOCK only when
    // another open file holds a conflicting lock. The test thus expects the first run's lock to be
    // visible to flock.
    const bool held = probe >= 0 && flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (probe >= 0) close(probe);
    if (write(blocked[1], held ? "b" : "f", 1) != 1) _exit(3);
    // The parent calls waitpid while first is still in scope. The test therefore finishes only if
    // first.append lets the lock go, and this open can return only after that.
    orvoAppendingFile second;  // waits for the first run's lock
    if (!second.open(path, nullptr)) _exit(1);
    // Only a run that finds the file empty writes the header. Exit code 2 marks the case where the
    // second run also saw it empty.
    const bool header = second.was_empty();
    if (!second.append(header ? "header\nsecond\n" : "second\n", nullptr)) _exit(1);
    _exit(header ? 2 : 0);
  }
  orvoAppendingFile first;
  ASSERT_TRUE(first.open(path, nullptr));
  // The file does not exist before this open, so the first run must see it as empty.
  ASSERT_TRUE(first.was_empty());
  ASSERT_EQ(write(go[1], "x", 1), 1);
  char reported = 0;
  ASSERT_EQ(read(blocked[0], &reported, 1), 1);
  EXPECT_EQ(reported, 'b') << "the second run found the file unlocked while the first had it open";
  ASSERT_TRUE(first.append("header\nfirst\n", nullptr));
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the second run saw an empty file";
  // The header appears once, and the first run's text comes before the second's.
  EXPECT_EQ(TempDir::read(path), "header\nfirst\nsecond\n");
  for (int fd : {go[0], go[1], blocked[0], blocked[1]}) close(fd);
}

TEST(AppendingFile, AFailedAppendTakesBackOnlyItsOwnBytes) {
  TempDir dir;
  const std::string existing = dir.write("brief.txt", std::string(100, 'a'));
  const std::string created = dir.path("new.txt");
  // Beyond the file-size limit a write fails part-way (EFBIG).
  const int status = in_child([&] {
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of killing the
    // child.
    signal(SIGXFSZ, SIG_IGN);
    // The limit is 150 bytes. Appending 100 bytes to the 100-byte file can write only 50 before
    // the write fails, and those 50 bytes must be taken back.
    const struct rlimit limit = {150, 150};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    std::string why;
    if (append(existing, std::string(100, 'b'), &why)) return 11;
    // The reason begins with the quoted path and then states what went wrong.
    if (why.find("brief.txt\": could not be written") == std::string::npos) return 12;
    // 200 bytes into a new file also crosses 150. The file this append created must be removed,
    // not left behind partly written.
    if (append(created, std::string(200, 'c'), &why)) return 13;
    return 0;
  });
  EXPECT_EQ(status, 0);
  // Exactly the original 100 bytes remain, so the 50 bytes that were written have been cut off
  // again.
  EXPECT_EQ(TempDir::read(existing), std::string(100, 'a'));
  EXPECT_FALSE(fs::exists(created)) << "the file that the failed first append created is removed";
}

TEST(AppendingFile, RefusesWhatCannotTakeALine) {
  TempDir dir;
  std::string why;
  // A folder, a path under a missing folder and an empty path are refused. A character device such
  // as /dev/null is accepted.
  EXPECT_FALSE(append(dir.path(""), "x", &why));
  EXPECT_NE(why.find("cannot be opened"), std::string::npos) << why;
  EXPECT_FALSE(append(dir.path("no/such/brief.txt"), "x", &why));
  EXPECT_FALSE(append("", "x", &why));
  EXPECT_TRUE(append("/dev/null", "x", &why)) << why;
}

// A separating line feed is added only when a non-empty file's last byte is not one. A file ending
// in "\r\n" already ends in a line feed, so it gets none.
TEST(AppendingFile, ALastLineWithoutItsLineBreakGetsOne) {
  TempDir dir;
  const struct {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"no line break at the end", "Sequence; F\nseq1; 0.5", "Sequence; F\nseq1; 0.5\nseq2; 0.7\n"},
      {"a line break at the end", "Sequence; F\nseq1; 0.5\n", "Sequence; F\nseq1; 0.5\nseq2; 0.7\n"},
      {"carriage return and line feed", "Sequence; F\r\n", "Sequence; F\r\nseq2; 0.7\n"},
      {"empty", "", "seq2; 0.7\n"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.write("brief.txt", c.before);
    std::string why;
    ASSERT_TRUE(append(path, "seq2; 0.7\n", &why)) << c.name << ": " << why;
    EXPECT_EQ(TempDir::read(path), c.after) << c.name;
  }
  // A file that cannot be read is appended to as it is.
  const std::string write_only = dir.write("write-only.txt", "a");
  ASSERT_EQ(chmod(write_only.c_str(), 0200), 0);
  // The check runs only when the file really cannot be read. The owner cannot see the last byte
  // then, so "a" gets "b\n" with no line feed added in between.
  if (access(write_only.c_str(), R_OK) != 0) {  // root reads anything
    ASSERT_TRUE(append(write_only, "b\n"));
    ASSERT_EQ(chmod(write_only.c_str(), 0600), 0);
    EXPECT_EQ(TempDir::read(write_only), "ab\n");
  }
}

TEST(AppendingFile, ADanglingLinkIsCreatedThroughAsAReplacedFileIs) {
  TempDir dir;
  fs::create_directory(dir.path("runs"));
  // chain.txt is an absolute link to link.txt, which resolves relative to its own folder. The
  // first append therefore creates runs/brief.txt in two hops.
  fs::create_symlink("runs/brief.txt", dir.path("link.txt"));  // relative to the link's folder
  fs::create_symlink(dir.path("link.txt"), dir.path("chain.txt"));
  std::string why;
  ASSERT_TRUE(append(dir.path("chain.txt"), "header\nfirst\n", &why)) << why;
  ASSERT_TRUE(append(dir.path("link.txt"), "second\n", &why)) << why;
  EXPECT_TRUE(fs::is_symlink(dir.path("link.txt")));
  EXPECT_EQ(TempDir::read(dir.path("runs/brief.txt")), "header\nfirst\nsecond\n");

  // An append that fails takes back the file it created, not the link.
  fs::create_symlink("runs/other.txt", dir.path("other-link.txt"));
  // A 100-byte limit makes a 200-byte first append fail. The file created through the link must
  // go, and the link itself must stay.
  const int status = in_child([&] {
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {100, 100};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    return append(dir.path("other-link.txt"), std::string(200, 'c')) ? 11 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(dir.path("runs/other.txt")));
  EXPECT_TRUE(fs::is_symlink(dir.path("other-link.txt")));
  // A link that loops is refused with the reason.
  fs::create_symlink(dir.path("loop-b"), dir.path("loop-a"));
  fs::create_symlink(dir.path("loop-a"), dir.path("loop-b"));
  EXPECT_FALSE(append(dir.path("loop-a"), "x\n", &why));
  // The reason quotes the path exactly as it was given, followed by what went wrong.
  EXPECT_NE(why.find("loop-a\": cannot be"), std::string::npos) << why;
}

TEST(PlainName, RefusesWhatWouldLeadOutOfItsFolder) {
  // Each refused name comes with the exact reason expected. "../x" and "/abs" get the separator
  // reason, so the dot-name reason covers only "." and ".." on their own. The NUL case is built
  // with an explicit length of 5, because a plain literal would end at "nul".
  const std::pair<std::string, const char*> refused[] = {
      {"", "is empty"},
      {".", "is a folder's own or parent's name"},
      {"..", "is a folder's own or parent's name"},
      {"../x", "holds a path separator"},
      {"a/b", "holds a path separator"},
      {"/abs", "holds a path separator"},
      {"a\\b", "holds a path separator"},
      {"tab\there", "holds a control character"},
      {"line\n", "holds a control character"},
      {std::string("nul\0x", 5), "holds a control character"},
      {"del\x7f", "holds a control character"},
  };
  for (const auto& [name, reason] : refused) {
    std::string why;
    EXPECT_FALSE(orvo_plain_name(name, &why)) << orvo_quoted(name);
    EXPECT_EQ(why, reason) << orvo_quoted(name);
  }
  // Names that only contain dots, start with one or end with two are accepted, as are spaces and
  // bytes above 0x7f.
  for (const std::string name : {"MOT17-02-FRCNN", "...", ".hidden", "a b", "caf\xc3\xa9", "x.."})
    EXPECT_TRUE(orvo_plain_name(name)) << name;
}
