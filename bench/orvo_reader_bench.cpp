// The readers side by side: the same synthetic Ground Truth as a text file and
// as an XML file, and interpolation across a long gap. Each step runs in a
// process of its own (this program, started again with the step's name), so
// that its peak memory is its own. Prints the time, the peak memory and what
// the loaded events themselves take. Then the MOTChallenge box reader's speed
// on the standard metrics' synthetic sequences, in MB/s of the files' size.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "events/orvo_event_add.h"
#include "events/orvo_event_files.h"
#include "events/orvo_event_mot.h"
#include "tools/orvo_mot_synth.h"
#include "tools/orvo_synth.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peak_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

int generate(const std::string& dir, int32_t frames, int32_t objects) {
  orvoSynthParams params;
  params.seed = 11;
  params.frames = frames;
  params.objects = objects;
  params.enter_and_leave = false;
  const orvoSynthSequence sequence = orvo_synth_generate(params);
  const orvoEventSet set = orvo_synth_truth_set(sequence);
  std::string why;
  if (!orvo_synth_write_truth(dir + "/gt.txt", sequence) ||
      orvo_event_set_save_xml(&set, dir + "/gt", &why) != 1) {
    std::fprintf(stderr, "orvo-reader-bench: cannot write the inputs %s\n", why.c_str());
    return 1;
  }
  return 0;
}

int load(const std::string& path, const char* label) {
  const double before = peak_mib();
  orvoEventSet set;
  std::string why;
  const auto start = std::chrono::steady_clock::now();
  if (orvo_event_set_load(&set, path, &why) != 1) {
    std::fprintf(stderr, "orvo-reader-bench: %s\n", why.c_str());
    return 1;
  }
  const double seconds = seconds_since(start);
  const double events_mib = static_cast<double>(set.events.capacity() * sizeof(_orvoEvent)) / 1048576.0;
  std::printf("%-6s %9.1f MB  %9u  %8.2f s  %8.0f MiB  %8.0f MiB\n", label,
              static_cast<double>(std::filesystem::file_size(path)) / 1e6, set.event_count(), seconds,
              peak_mib() - before, events_mib);
  return 0;
}

// One object annotated at frame 0 and at frame `gap`: interpolation creates
// gap + 1 events.
int interpolate(const std::string& dir, int32_t gap) {
  const std::string path = dir + "/gap.txt";
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return 1;
  std::fprintf(file, "frame 0\nobject 1 10 10 5 5\nframe %d\nobject 1 200 100 8 8\n", gap);
  std::fclose(file);
  const double before = peak_mib();
  orvoEventSet set;
  std::string why;
  const auto start = std::chrono::steady_clock::now();
  if (orvo_event_set_add_file(&set, path, {0, 0, true}, &why) != 1) {
    std::fprintf(stderr, "orvo-reader-bench: %s\n", why.c_str());
    return 1;
  }
  const double seconds = seconds_since(start);
  const double grown = (peak_mib() - before) * 1048576.0;
  std::printf(
      "interpolating a gap of %d frames: %u events, %.2f s, peak growth %.0f MiB, %.1f bytes per event "
      "(an event is %zu bytes, a frame entry 4)\n",
      gap, set.event_count(), seconds, grown / 1048576.0, grown / set.event_count(), sizeof(_orvoEvent));
  return 0;
}

double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Both files of a sequence read by orvo_mot_read, one after the other, with
// one thread and with two: the fastest of several reads, wall time, and with
// one thread also processor time, which a shared machine moves less.
int mot_speed(const std::string& dir, const char* label, const orvoMotSynth& size, int runs) {
  const std::string gt = dir + "/mot-gt.txt", tracker = dir + "/mot-tracker.txt";
  if (!orvo_mot_synth_write(size, gt, tracker)) {
    std::fprintf(stderr, "orvo-reader-bench: cannot write %s\n", gt.c_str());
    return 1;
  }
  const double bytes = static_cast<double>(std::filesystem::file_size(gt) + std::filesystem::file_size(tracker));
  std::printf("%-22s %7.1f MB", label, bytes / 1e6);
  for (unsigned threads : {1u, 2u}) {
    double best = 1e300, best_cpu = 1e300;
    size_t boxes = 0;
    for (int run = 0; run < runs; ++run) {
      std::vector<orvoMotRow> gt_rows, tracker_rows;
      std::string why;
      const auto wall = std::chrono::steady_clock::now();
      const double begin = cpu_seconds();
      if (!orvo_mot_read(gt, &gt_rows, &why, threads) || !orvo_mot_read(tracker, &tracker_rows, &why, threads)) {
        std::fprintf(stderr, "orvo-reader-bench: %s\n", why.c_str());
        return 1;
      }
      best_cpu = std::min(best_cpu, cpu_seconds() - begin);
      best = std::min(best, seconds_since(wall));
      boxes = gt_rows.size() + tracker_rows.size();
    }
    if (threads == 1) {
      std::printf("  %zu boxes; 1 thread: %.3f s, %.0f MB/s (processor: %.3f s, %.0f MB/s)", boxes, best,
                  bytes / 1e6 / best, best_cpu, bytes / 1e6 / best_cpu);
    } else {
      std::printf("; %u threads: %.3f s, %.0f MB/s", threads, best, bytes / 1e6 / best);
    }
  }
  std::printf("\n");
  std::filesystem::remove(gt);
  std::filesystem::remove(tracker);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string step = argc == 3 ? argv[1] : "";
  if (step == "text" || step == "XML") return load(argv[2], step.c_str());
  if (step == "interpolate") return interpolate(argv[2], 1000000);

  std::string pattern = (std::filesystem::temp_directory_path() / "orvo-reader-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const std::string dir = pattern;
  int status = generate(dir, 20000, 50);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  auto run = [&](const std::string& name, const std::string& path) {
    std::fflush(stdout);
    if (status == 0) status = std::system(("'" + self + "' " + name + " '" + path + "'").c_str());
  };
  std::printf("reader     file size     events       load   peak growth  events' own\n");
  run("text", dir + "/gt.txt");
  run("XML", dir + "/gt.xml");
  run("interpolate", dir);
  if (status == 0) {
    std::printf("\nMOTChallenge box reader, GT and tracker file (the fastest of several reads):\n");
    status = mot_speed(dir, "3,000 x 50 frames", {3000, 50, 430, 120, 0.15, 0.0, 13}, 9);
  }
  if (status == 0) status = mot_speed(dir, "20,000 x 95 frames", {20000, 95, 430, 250, 0.2, 0.0, 13}, 3);
  std::filesystem::remove_all(dir);
  return status == 0 ? 0 : 1;
}
