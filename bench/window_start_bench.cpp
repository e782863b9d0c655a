// The window started on a long sequence, as a user starts it from a shell:
// the time and peak memory until it shows the sequence and takes input, and
// until every result is in (the evaluation on its worker, then the standard
// metrics). Each case is a whole process on the offscreen platform, which
// saves a picture of the window once it is there and ends.
//   window-start-bench ORVO_EVALUATOR GT_FILE TRACKER_FILE
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_process.h"

namespace {

constexpr int kRuns = 3;

bool bench_case(const char* name, const std::vector<std::string>& args, double target_seconds,
                double target_mib) {
  const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen"};
  std::vector<double> walls;
  BenchProcess fastest{1e300, 0, 0};
  double peak = 0;
  for (int r = 0; r < kRuns; ++r) {
    BenchProcess run;
    if (!bench_run_program(args, env, &run)) {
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
  const std::string picture = "/tmp/window-start-bench.png";
  std::printf("The window started on %s, whole processes (offscreen platform)\n", gt.c_str());
  const bool ok =
      bench_case("both files loaded, the window takes input", {program, "--gt", gt, "--e", e, "--grab", picture},
                 3, 800) &&
      bench_case("and evaluated: every result in, standard metrics too",
                 {program, "--gt", gt, "--e", e, "--evaluate", "--grab", picture}, 0, 0);
  std::remove(picture.c_str());
  return ok ? 0 : 1;
}
