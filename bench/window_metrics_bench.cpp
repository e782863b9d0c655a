// What the window does for its standard metrics once a sequence is
// evaluated, stage by stage, on the long sequence batch-bench writes (20,000
// frames x 95 objects): the snapshot of the boxes the metrics see, the run
// with its events, and the derivations of the debugging views (frame ranges,
// curves, event list, timelines). Wall time of each stage, the memory the
// process holds after it and its peak, in a child of its own per round.
// Then what the events cost: the standard metrics with and without them on
// the same snapshot and threads, in turns.
//   window-metrics-bench GT_FILE TRACKER_FILE
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <sys/mman.h>

#include "app/analysis_colours.h"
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

// Both files loaded and evaluated once, as the window has them when it
// starts its metrics.
bool load(orvoSession& session, const std::string& gt_path, const std::string& e_path, Stages& stages) {
  std::string why;
  if (session.load(orvoSide::gt, gt_path, {}, &why) < 0 || session.load(orvoSide::e, e_path, {}, &why) < 0) {
    std::fprintf(stderr, "window-metrics-bench: %s\n", why.c_str());
    return false;
  }
  session.init(0.5f, 0.5f, {});
  stages.stop("- loading both files (not counted)");
  if (session.evaluate() != 1) {
    std::fprintf(stderr, "window-metrics-bench: the seed evaluation failed\n");
    return false;
  }
  stages.stop("- seed evaluation (not counted)");
  return true;
}

// The window's settings for its standard metrics: every core.
orvoStandardRun standard_run(const orvoSession& session) {
  orvoStandardRun run;
  run.settings.preprocessing =
      session.files(orvoSide::gt).has_mot_boxes() ? orvoPreprocessing::mot17 : orvoPreprocessing::none;
  run.settings.iou = 0.5;
  run.settings.families = ORVO_METRICS_STANDARD;
  run.settings.threads = 0;
  run.gt_name = "Ground Truth set";
  run.e_name = "Estimation set";
  return run;
}

int round(const std::string& gt_path, const std::string& e_path) {
  orvoSession session;
  std::string why;
  Stages stages;
  stages.start();
  if (!load(session, gt_path, e_path, stages)) return 1;
  const double before = bench_peak_mib();

  // As the window starts its worker: the snapshot and the frames are its
  // own, and the run frees the snapshot once it has prepared the sequence.
  const orvoStandardRun run = standard_run(session);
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

// One run of the standard metrics, as the child that made it measured it.
struct Measure {
  double wall = 0, cpu = 0;  // seconds; processor time of every thread
  double held = 0, peak = 0;  // MiB resident as the run started, and at most during it
  size_t box_events = 0;
  bool ok = false;
};

// A "VmRSS:"-like line of /proc/self/status, in MiB.
double status_mib(const char* key) {
  orvoFilePtr file(std::fopen("/proc/self/status", "r"));
  char line[256];
  const size_t length = std::strlen(key);
  while (file && std::fgets(line, sizeof line, file.get())) {
    if (std::strncmp(line, key, length) == 0) return std::strtod(line + length, nullptr) / 1024.0;
  }
  return 0;
}

// The process's peak restarts from what it holds, so that a forked child's
// peak is its run's, not what its parent reached before.
bool reset_peak() {
  orvoFilePtr file(std::fopen("/proc/self/clear_refs", "w"));
  return file && std::fputs("5", file.get()) >= 0;
}

double fastest_of(std::vector<double> values) { return *std::min_element(values.begin(), values.end()); }

double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The standard metrics with and without the events on one snapshot, each
// run in a child forked from the loaded session, the two taken in turns (the
// first of each turn alternating) so that a busy machine slows both alike.
int events_cost(const std::string& gt_path, const std::string& e_path) {
  constexpr int kTurns = 5;
  orvoSession session;
  Stages stages;
  stages.start();
  if (!load(session, gt_path, e_path, stages)) return 1;
  const orvoStandardRun run = standard_run(session);
  const orvoStandardBoxes boxes = orvo_session_standard_boxes(session.context(), session.files(orvoSide::gt),
                                                              session.files(orvoSide::e));
  void* mapped = mmap(nullptr, sizeof(Measure) * 2 * kTurns, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                      -1, 0);
  if (mapped == MAP_FAILED) return 1;
  // Shared with the children, which write their figures there.
  Measure* measures = static_cast<Measure*>(mapped);
  for (int k = 0; k < 2 * kTurns; ++k) new (measures + k) Measure();
  for (int turn = 0; turn < kTurns; ++turn) {
    for (int k = 0; k < 2; ++k) {
      const bool with_events = (turn + k) % 2 == 1;
      Measure& m = measures[(with_events ? kTurns : 0) + turn];
      bench_in_child([&] {
        m.held = status_mib("VmRSS:");
        if (!reset_peak()) return 1;
        orvoMetricsResult result;
        orvoMetricsEvents events;
        std::string why;
        const double cpu = bench_cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        m.ok = orvo_session_run_standard(boxes, run, &result, &why, nullptr, with_events ? &events : nullptr);
        m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m.cpu = bench_cpu_seconds() - cpu;
        m.peak = status_mib("VmHWM:");
        m.box_events = events.boxes.size();
        if (!m.ok) std::fprintf(stderr, "window-metrics-bench: %s\n", why.c_str());
        return m.ok ? 0 : 1;
      });
      if (!m.ok) return 1;
    }
  }
  std::printf("    %-12s %17s %17s %17s %17s %10s\n", "", "wall fastest", "wall median", "processor fastest",
              "processor median", "peak");
  double figures[2][4] = {};
  for (int mode = 0; mode < 2; ++mode) {
    std::vector<double> wall, cpu;
    double peak = 0;
    for (int turn = 0; turn < kTurns; ++turn) {
      const Measure& m = measures[mode * kTurns + turn];
      wall.push_back(m.wall);
      cpu.push_back(m.cpu);
      peak = std::max(peak, m.peak);
    }
    double* f = figures[mode];
    f[0] = fastest_of(wall), f[1] = median_of(wall), f[2] = fastest_of(cpu), f[3] = median_of(cpu);
    std::printf("    %-12s %15.3f s %15.3f s %15.3f s %15.3f s %6.0f MiB\n", mode ? "with events" : "without",
                f[0], f[1], f[2], f[3], peak);
  }
  std::printf("    %-12s %15.1f %% %15.1f %% %15.1f %% %15.1f %%\n", "events add",
              100.0 * (figures[1][0] / figures[0][0] - 1), 100.0 * (figures[1][1] / figures[0][1] - 1),
              100.0 * (figures[1][2] / figures[0][2] - 1), 100.0 * (figures[1][3] / figures[0][3] - 1));
  const Measure& plain = measures[0];
  const Measure& with = measures[kTurns];
  std::printf(
      "    events' memory: %zu box events x %zu bytes = %.0f MiB; peak %.0f MiB above the loaded session's %.0f "
      "MiB with them, %.0f without\n",
      with.box_events, sizeof(orvoBoxEvent),
      static_cast<double>(with.box_events * sizeof(orvoBoxEvent)) / (1024.0 * 1024.0), with.peak - with.held,
      with.held, plain.peak - plain.held);
  munmap(mapped, sizeof(Measure) * 2 * kTurns);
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
  std::printf("The standard metrics with and without the events, same snapshot and threads\n");
  return bench_in_child([&] { return events_cost(argv[1], argv[2]); });
}
