// For each case: writes a synthetic Ground Truth and tracker output as text
// files, then, in a fresh process so that peak memory is the evaluation's own,
// times loading both files, orvo_events_eval_process and writing the full
// report to a file, with the dense tables and with one line per pair (--maps
// sparse). "load+eval/box" is the load and evaluation time per GT and E box;
// "total" is load, evaluation and the dense report, on the clock and in
// processor time of all threads (steadier on a busy machine).
//
// The "long" cases keep about 50 IDs however long they run. The "short"
// cases let objects enter and leave and the tracker lose them, so that the
// IDs grow with the length of the sequence (20,000 frames: about 5,000 GT IDs
// and 15,000 tracker IDs). Load and evaluation per box should stay flat; the
// dense report grows with GT IDs x tracker IDs, the sparse one with the
// pairs that met.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>

#include "bench_process.h"
#include "eval/orvo_events_eval.h"
#include "eval/orvo_events_eval_report.h"
#include "events/orvo_event_files.h"
#include "tools/orvo_synth.h"

namespace {

struct Case {
  int32_t frames;
  int32_t objects;
  bool short_lives;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int generate(const Case& c, const std::string& dir) {
  orvoSynthParams params;
  params.seed = 7;
  params.frames = c.frames;
  params.objects = c.objects;
  params.id_switches = 10;
  params.enter_and_leave = false;
  if (c.short_lives) {
    params.mean_life = 400;
    params.fragment_rate = 0.005;
  }
  const orvoSynthSequence sequence = orvo_synth_generate(params);
  return orvo_synth_write_truth(dir + "/gt.txt", sequence) &&
                 orvo_synth_write_detections(dir + "/e.txt", sequence)
             ? 0
             : 1;
}

int measure(const Case& c, const std::string& dir) {
  orvoEventsEval* context = orvo_events_eval_new();
  std::string why;
  const double cpu_start = bench_cpu_seconds();
  auto start = std::chrono::steady_clock::now();
  if (orvo_event_set_load(&context->gt, dir + "/gt.txt", &why) != 1 ||
      orvo_event_set_load(&context->e, dir + "/e.txt", &why) != 1) {
    std::fprintf(stderr, "orvo-bench: %s\n", why.c_str());
    return 1;
  }
  const double load = seconds_since(start);

  start = std::chrono::steady_clock::now();
  orvo_events_eval_init(context, 0.33f, 0.1f, nullptr, 0);
  orvo_events_eval_process(context);
  const double process = seconds_since(start);

  // The report as designed (dense tables), then with one line per pair.
  double report[2] = {0, 0}, report_mb[2] = {0, 0}, cpu = 0;
  const orvoReportMaps maps[2] = {orvoReportMaps::dense, orvoReportMaps::sparse};
  for (int n = 0; n < 2; ++n) {
    start = std::chrono::steady_clock::now();
    const std::string report_path = dir + "/report.txt";
    if (orvo_events_eval_save_report(report_path, context, dir + "/e.txt", &why, maps[n]) != 1) {
      std::fprintf(stderr, "orvo-bench: %s\n", why.c_str());
      return 1;
    }
    report[n] = seconds_since(start);
    if (n == 0) cpu = bench_cpu_seconds() - cpu_start;
    report_mb[n] = static_cast<double>(std::filesystem::file_size(report_path)) / 1e6;
    std::filesystem::remove(report_path);
  }

  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const double boxes = static_cast<double>(context->gt.event_count()) + context->e.event_count();
  std::printf(
      "%6d x %3d %-5s %8u %8u %6u %6u  %6.3f s %6.3f s %5.0f ns  %6.3f s %6.1f MB  %6.3f s %5.1f MB  %6.3f s "
      "%6.3f s  %5.0f MiB\n",
      c.frames, c.objects, c.short_lives ? "short" : "long ", context->gt.event_count(),
      context->e.event_count(), context->id_map.gt_count(), context->id_map.e_count(), load, process,
      (load + process) / boxes * 1e9, report[0], report_mb[0], report[1], report_mb[1],
      load + process + report[0], cpu, static_cast<double>(usage.ru_maxrss) / 1024.0);
  orvo_events_eval_free(context);
  return 0;
}

}  // namespace

int main() {
  const Case cases[] = {
      {1000, 20, false}, {10000, 50, false}, {100000, 50, false}, {3000, 50, true},
      {1000, 100, true}, {5000, 100, true},  {20000, 100, true},
  };
  // Two heading lines over the columns of the rows below, same widths.
  const char* const heading = "%-18s %8s %8s %6s %6s  %8s %8s %8s  %8s %9s  %8s %8s  %8s %8s  %9s\n";
  std::printf(heading, "", "GT", "E", "GT", "E", "", "", "load+", "dense", "dense", "sparse", "sparse",
              "total", "total", "peak");
  std::printf(heading, "frames x objs life", "boxes", "boxes", "IDs", "IDs", "load", "eval", "eval/box",
              "report", "size", "report", "size", "clock", "cpu", "memory");
  for (const Case& c : cases) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const std::string dir = pattern;
    int status = bench_in_child([&] { return generate(c, dir); });
    if (status == 0) status = bench_in_child([&] { return measure(c, dir); });
    std::filesystem::remove_all(dir);
    if (status != 0) return status;
  }
  return 0;
}
