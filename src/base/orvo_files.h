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

// Opens a regular file for reading. On failure returns null and sets *why
// (when given) to the quoted path and the reason.
orvoFilePtr orvo_open_for_reading(const std::string& path, std::string* why);

// "\"path\": reason", the form of every message about a file.
std::string orvo_file_message(const std::string& path, const std::string& reason);

// Writes to a temporary file beside the target and renames it over the target
// on commit(), so a failed write never destroys what was there. Without a
// successful commit() the temporary file is removed.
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

  std::string target_;
  std::string temp_;
  orvoFilePtr file_;
};

// Appends one piece of text to a file, creating it when missing. A regular
// file that takes only part of the text is cut back to its old size, so it
// never keeps half a line.
class orvoAppendingFile {
 public:
  orvoAppendingFile() = default;
  ~orvoAppendingFile();
  orvoAppendingFile(const orvoAppendingFile&) = delete;
  orvoAppendingFile& operator=(const orvoAppendingFile&) = delete;

  bool open(const std::string& path, std::string* why);
  // True when the file held nothing when it was opened.
  bool was_empty() const { return size_at_open_ == 0; }
  // Writes all of text and closes the file.
  bool append(const std::string& text, std::string* why);

 private:
  void close_quietly();

  std::string path_;
  int fd_ = -1;
  long long size_at_open_ = 0;
  bool regular_ = false;
};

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
