// The window started on a long sequence, as a user starts it from a shell:
// the time and peak memory until it shows the sequence and takes input, and
// until every result is in (the evaluation on its worker, then the standard
// metrics). Each case is a whole process on the offscreen platform, which
// saves a picture of the window once it is there and ends.
//   window-start-bench ORVO_EVALUATOR GT_FILE TRACKER_FILE
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_process.h"

namespace {

constexpr int kRuns = 3;

bool bench_case(const char* name, const std::vector<std::string>& args, const std::vector<std::string>& env,
                double target_seconds, double target_mib) {
  std::vector<double> walls;
  BenchProcess fastest{1e300, 0, 0};
  double peak = 0;
  for (int r = 0; r < kRuns; ++r) {
    BenchProcess run;
    if (!bench_run_program(args, env, &run, false)) {
      std::fprintf(stderr, "window-start-bench: %s failed\n", args[0].c_str());
      return false;
    }
    walls.push_back(run.wall);
    if (run.wall < fastest.wall) fastest = run;
    peak = std::max(peak, run.peak_mib);
  }
  std::sort(walls.begin(), walls.end());
  std::printf("  %-58s %6.2f s fastest, %6.2f s median of %d (processor %5.2f s), peak %5.0f MiB", name,
              fastest.wall, walls[walls.size() / 2], kRuns, fastest.processor, peak);
  if (target_seconds > 0) std::printf("  (target < %.0f s, < %.0f MiB)", target_seconds, target_mib);
  std::printf("\n");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: window-start-bench ORVO_EVALUATOR GT_FILE TRACKER_FILE\n");
    return 2;
  }
  const std::string program = argv[1], gt = argv[2], e = argv[3];
  // Settings of their own, so that what the user last did (a layout, a
  // window size) does not move the figures; the debugging layout, which
  // shows the most.
  char folder[] = "/tmp/window-start-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    std::fprintf(stderr, "window-start-bench: no temporary folder\n");
    return 1;
  }
  const std::string picture = std::string(folder) + "/window.png";
  const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", std::string("XDG_CONFIG_HOME=") + folder};
  std::printf("The window started on %s in the debugging layout, whole processes (offscreen platform)\n",
              gt.c_str());
  const std::vector<std::string> loaded = {program, "--gt", gt, "--e", e, "--layout", "debugging", "--grab", picture};
  std::vector<std::string> evaluated = loaded;
  evaluated.insert(evaluated.end() - 2, "--evaluate");
  const bool ok = bench_case("both files loaded, the window takes input", loaded, env, 3, 800) &&
                  bench_case("and evaluated: every result in, standard metrics too", evaluated, env, 0, 0);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return ok ? 0 : 1;
}
