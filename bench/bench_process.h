// What the benchmarks measure of a process: processor time, peak memory, and
// a case run in a child of its own so that its peak is its own.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

// User and system time of the threads rusage describes.
inline double bench_cpu_seconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// This process so far, all threads.
inline double bench_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return bench_cpu_seconds(usage);
}

inline double bench_peak_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs work in a forked child (it prints its own lines); its exit status, 1
// when it could not run or did not exit.
inline int bench_in_child(const std::function<int()>& work) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    const int status = work();
    std::fflush(stdout);
    std::_Exit(status);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// A whole process's figures.
struct BenchProcess {
  double wall = 0, processor = 0, peak_mib = 0;
};

// Runs the program args[0] with args, its standard output to /dev/null
// (its errors too unless `errors` is set) and `env` (NAME=VALUE) added to the
// environment; false when it could not run or did not exit with 0.
bool bench_run_program(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       BenchProcess* run, bool errors = true);
