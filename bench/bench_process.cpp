/*
 * Implements bench_run_program: a forked child silences its output, adds the settings to its
 * environment and runs args[0]; the parent waits for that child alone with wait4 and fills the
 * BenchProcess from the clock and the child's rusage.
 */
#include "bench_process.h"

#include <chrono>

bool bench_run_program(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       BenchProcess* run, bool errors) {
  // Unflushed lines would be copied into the child and printed twice.
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // The figures are the benchmark's only output.
    std::FILE* out = std::freopen("/dev/null", "w", stdout);
    (void)out;
    if (!errors) {
      std::FILE* err = std::freopen("/dev/null", "w", stderr);
      (void)err;
    }
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    execv(argv[0], const_cast<char* const*>(argv.data()));
    // Reached only when execv fails; _exit skips the copied stdio buffers, and 127 makes the
    // parent report failure.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // On any failure, including death by a signal, *run is left as it was.
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return false;
  run->wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run->processor = bench_cpu_seconds(usage);
  // Linux gives ru_maxrss in KiB, so dividing by 1024 gives MiB.
  run->peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return true;
}
