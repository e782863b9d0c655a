// What the window does for its standard metrics once a sequence is
// evaluated, stage by stage, on the long sequence batch-bench writes (20,000
// frames x 95 objects): the snapshot of the boxes the metrics see, the run
// with its events, and the derivations of the debugging views (frame ranges,
// curves, event list, timelines). Wall time of each stage, the memory the
// process holds after it and its peak, in a child of its own per round.
//   window-metrics-bench GT_FILE TRACKER_FILE
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/standard_analysis.h"
#include "base/orvo_files.h"
#include "bench_process.h"
#include "session/orvo_session.h"

namespace {

constexpr int kRounds = 3;

double resident_mib() {
  orvoFilePtr file(std::fopen("/proc/self/statm", "r"));
  unsigned long long size = 0, resident = 0;
  if (!file || std::fscanf(file.get(), "%llu %llu", &size, &resident) != 2) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

class Stages {
 public:
  void start() { last_ = std::chrono::steady_clock::now(); }
  void stop(const char* name) {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    if (name[0] != '-') total_ += seconds;
    std::printf("    %-50s %7.3f s   held %6.0f MiB   peak %6.0f MiB\n", name, seconds, resident_mib(),
                bench_peak_mib());
    last_ = std::chrono::steady_clock::now();
  }
  double total() const { return total_; }

 private:
  std::chrono::steady_clock::time_point last_;
  double total_ = 0;
};

int round(const std::string& gt_path, const std::string& e_path) {
  orvoSession session;
  std::string why;
  Stages stages;
  stages.start();
  if (session.load(orvoSide::gt, gt_path, {}, &why) < 0 || session.load(orvoSide::e, e_path, {}, &why) < 0) {
    std::fprintf(stderr, "window-metrics-bench: %s\n", why.c_str());
    return 1;
  }
  session.init(0.5f, 0.5f, {});
  stages.stop("- loading both files (not counted)");
  if (session.evaluate() != 1) {
    std::fprintf(stderr, "window-metrics-bench: the seed evaluation failed\n");
    return 1;
  }
  stages.stop("- seed evaluation (not counted)");
  const double before = bench_peak_mib();

  // As the window starts its worker: the snapshot and the frames are its
  // own, and the run frees the snapshot once it has prepared the sequence.
  orvoStandardRun run;
  run.settings.preprocessing =
      session.files(orvoSide::gt).has_mot_boxes() ? orvoPreprocessing::mot17 : orvoPreprocessing::none;
  run.settings.iou = 0.5;
  run.settings.families = ORVO_METRICS_STANDARD;
  run.settings.threads = 0;
  run.gt_name = "Ground Truth set";
  run.e_name = "Estimation set";
  auto boxes = std::make_unique<orvoStandardBoxes>(orvo_session_standard_boxes(
      session.context(), session.files(orvoSide::gt), session.files(orvoSide::e)));
  std::vector<int32_t> frames = session.context().gt.frames;
  stages.stop("snapshot of the boxes and frames");

  orvoMetricsResult result;
  orvoMetricsEvents events;
  if (!orvo_session_run_standard(std::move(*boxes), run, &result, &why, nullptr, &events)) {
    std::fprintf(stderr, "window-metrics-bench: %s\n", why.c_str());
    return 1;
  }
  stages.stop("standard metrics with events");
  boxes.reset();

  const size_t box_events = events.boxes.size();
  const TStandardAnalysis analysis(run, std::move(result), std::move(events), std::move(frames));
  stages.stop("views' derivations (ranges, curves, list, lines)");
  std::printf(
      "    window's stages %.3f s; peak %.0f MiB (%.0f MiB before them); %zu box events, %zu listed\n",
      stages.total(), bench_peak_mib(), before, box_events, analysis.Listed().size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window-metrics-bench GT_FILE TRACKER_FILE\n");
    return 2;
  }
  std::printf("The window's standard metrics after an evaluation, %s (%d rounds, each in its own process)\n",
              argv[1], kRounds);
  for (int r = 0; r < kRounds; ++r) {
    std::printf("  round %d\n", r + 1);
    if (bench_in_child([&] { return round(argv[1], argv[2]); }) != 0) return 1;
  }
  return 0;
}
