// The fuzz targets read their input from real files, as users' files are
// read: one scratch folder per process, whose files are rewritten for every
// input and removed at exit.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline const std::string& fuzz_scratch_dir() {
  static const std::string dir = [] {
    std::string pattern = "/tmp/orvo-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  // Registered once the folder exists, so it runs before the name is destroyed.
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    });
    return true;
  }();
  (void)cleanup;
  return dir;
}

// Writes bytes to the scratch file `name` and returns its path.
inline std::string fuzz_write_file(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = fuzz_scratch_dir() + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
  return path;
}

// Writes the input to the scratch file "input" and returns its path.
inline std::string fuzz_write_input(const uint8_t* data, size_t size) {
  return fuzz_write_file("input", data, size);
}

// Every warning or reason is one line about the file at path.
template <class Messages>
void fuzz_check_messages(const Messages& messages, const std::string& path) {
  for (const std::string& message : messages) {
    if (message.rfind("\"" + path + "\": ", 0) != 0 || message.find('\n') != std::string::npos) std::abort();
  }
}
