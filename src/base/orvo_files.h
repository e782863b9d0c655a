// File owners shared by the readers and the writers: opening with a reason a
// user understands, replacing a file only once its new content is complete,
// appending without ever leaving half a line, and printing numbers with "."
// whatever the user's locale.
#pragma once

#include <locale.h>

#include <cstdio>
#include <memory>
#include <string>

struct orvoFileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
// The one owner of an open stream: closed on every path.
using orvoFilePtr = std::unique_ptr<FILE, orvoFileCloser>;

// "-" names standard input or output in place of a file.
inline bool orvo_is_standard_stream(const std::string& path) { return path == "-"; }

// Opens a file for reading: a regular file, a pipe, a FIFO or a device; "-"
// is standard input. On failure returns null and sets *why (when given) to
// the quoted path and the reason.
orvoFilePtr orvo_open_for_reading(const std::string& path, std::string* why);

// "\"path\": reason", the form of every message about a file ("-" is named
// standard input), the path quoted by orvo_quoted.
std::string orvo_file_message(const std::string& path, const std::string& reason);
// A name in double quotes that keeps a message on one line and unambiguous:
// control bytes are written \n, \r, \t or \xHH, and a quote or backslash
// in the name gets a backslash.
std::string orvo_quoted(const std::string& name);

// Whether a tracker or sequence name can be one component of a path that a
// run writes: not empty, not "." or "..", no "/" or "\\", no control byte. A
// name that is not says why ("holds a path separator"), for the message that
// refuses it.
bool orvo_plain_name(const std::string& name, std::string* why = nullptr);

// True when the path names a regular file, which can be read again from its
// start; false for standard input ("-"), pipes, FIFOs and devices, whose
// bytes are gone once read, and for what does not exist.
bool orvo_can_read_twice(const std::string& path);

// True when both paths name one existing regular file (the same device and
// inode, links followed, so "./a" and "a" are the same); "-" is standard
// input. A writer checks its output against its inputs with this before it
// replaces or appends to anything.
bool orvo_same_file(const std::string& a, const std::string& b);

// Writes to a temporary file beside the target and renames it over the target
// on commit(), so a failed write never destroys what was there. Without a
// successful commit() the temporary file is removed. A symbolic link is
// followed and its final target replaced (the link stays); the replaced
// file's permission bits are kept and the new content reaches the disk
// before the rename. A target that exists and is no regular file (a device,
// a FIFO) is written straight into.
class orvoReplacingFile {
 public:
  orvoReplacingFile() = default;
  ~orvoReplacingFile();
  orvoReplacingFile(const orvoReplacingFile&) = delete;
  orvoReplacingFile& operator=(const orvoReplacingFile&) = delete;

  bool open(const std::string& target, std::string* why);
  FILE* file() const { return file_.get(); }
  bool commit(std::string* why);

 private:
  void discard();

  std::string target_;  // as the caller named it, for messages
  std::string final_;   // the file that the rename replaces
  std::string temp_;
  int signal_slot_ = -1;
  orvoFilePtr file_;
};

// Appends one piece of text to a file, creating it when missing (through a
// dangling symbolic link, the file it names). The file is locked (flock) from
// open() to the end of append(), so that runs appending to one file take
// turns: each sees the size the others left, and a header written for an
// empty file is written once. A file whose last line lacks its line break
// gets one before the text. A regular file that takes only part of the text
// loses exactly the bytes this append added; a file that this append created
// and could not fill is removed again.
class orvoAppendingFile {
 public:
  orvoAppendingFile() = default;
  ~orvoAppendingFile();
  orvoAppendingFile(const orvoAppendingFile&) = delete;
  orvoAppendingFile& operator=(const orvoAppendingFile&) = delete;

  bool open(const std::string& path, std::string* why);
  // True when the file held nothing when it was opened (and locked).
  bool was_empty() const { return size_at_open_ == 0; }
  // Writes all of text, then closes the file and releases the lock.
  bool append(const std::string& text, std::string* why);

 private:
  void close_quietly();
  void roll_back(size_t written);

  std::string path_;
  std::string created_path_;  // the file a link named, when this append created it
  int fd_ = -1;
  long long size_at_open_ = 0;
  bool regular_ = false;
  bool created_ = false;
  bool ends_open_ = false;  // the last line lacks its line break
};

// For a process that writes files (the console, the window): SIGINT, SIGTERM
// and SIGHUP first remove the temporary file of any orvoReplacingFile in
// progress, then end the process as the signal would have; signals that the
// process ignores stay ignored. SIGXFSZ is ignored, so that a write beyond the
// file-size limit fails (and is rolled back) instead of killing the process.
void orvo_install_file_signal_handlers();

// For its lifetime this thread formats and scans numbers in the classic locale.
class orvoClassicLocale {
 public:
  orvoClassicLocale();
  ~orvoClassicLocale();
  orvoClassicLocale(const orvoClassicLocale&) = delete;
  orvoClassicLocale& operator=(const orvoClassicLocale&) = delete;

 private:
  locale_t previous_;
};
