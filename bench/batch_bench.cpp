// The whole `orvo-console batch` run, as a user times it, on two synthetic
// MOTChallenge benchmarks (made once under FOLDER by the MOT generator):
//   - MOT17-size: 7 sequences x 760 frames x 28 objects (about 150 k GT boxes)
//     with entries, exits, misses, broken tracks, exchanged IDs and false tracks;
//   - one long sequence: 20,000 frames x 95 objects (1.9 M GT boxes, about
//     4,600 GT and 16,000 tracker IDs);
//   - a stand-in for the real MOT17 training benchmark: its seven sequences'
//     lengths and crowds, three times (as its three detector sets), 21
//     sequences.
// Each with -j 1 and -j 2, HOTA, CLEAR and Identity without preprocessing (the
// configuration the reference evaluator's figure was taken with): wall time,
// the fastest and the median of several runs, processor time, peak memory,
// and the time per box (GT and tracker) of the first two and their ratio;
// then each figure against its target. Then the same run with the HTML
// report (--html): its time against the run without, and the report's size.
//   batch-bench ORVO_CONSOLE FOLDER [--html-only]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

#include "base/orvo_files.h"
#include "tools/orvo_mot_synth.h"
#include "bench_process.h"

namespace fs = std::filesystem;

namespace {

// The reference evaluator's time on the MOT17-size benchmark (one core, the
// same metrics), measured on a machine of this kind; and on the real MOT17
// training benchmark with a published tracker's results (the stand-in's
// figure is held against it).
constexpr double kReferenceSeconds = 3.3;
constexpr double kReferenceTrainSeconds = 10.5;

// Frames and objects in view of the seven MOT17 training sequences.
constexpr int kTrainShapes[7][2] = {{600, 31}, {1050, 45}, {837, 8}, {525, 10}, {654, 20}, {900, 10}, {750, 16}};

struct Benchmark {
  const char* name;
  const char* folder;
  int sequences;
  orvoMotSynth synth;
  int runs;
  const int (*shapes)[2] = nullptr;  // per sequence, in turn: frames and objects instead of synth's
};

using Run = BenchProcess;

std::string load_average() {
  orvoFilePtr file(std::fopen("/proc/loadavg", "r"));
  char text[128] = {};
  if (!file || !std::fgets(text, sizeof text, file.get())) return "unknown";
  std::string load(text);
  return load.substr(0, load.find(' ', load.find(' ', load.find(' ') + 1) + 1));
}

uint64_t count_lines(const fs::path& path) {
  orvoFilePtr file(std::fopen(path.c_str(), "r"));
  if (!file) return 0;
  uint64_t lines = 0;
  char buffer[1 << 16];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) {
    lines += static_cast<uint64_t>(std::count(buffer, buffer + got, '\n'));
  }
  return lines;
}

// Writes the benchmark in the MOTChallenge layout (MOT17-train); the boxes of
// both sides are counted into *boxes. A finished benchmark is kept and reused.
bool make(const Benchmark& bench, const fs::path& root, uint64_t* boxes) {
  const fs::path done = root / "complete";
  const fs::path gt = root / "gt" / "MOT17-train",
                 data = root / "trackers" / "MOT17-train" / "tracker" / "data";
  auto sequence = [](int k) { return "SEQ-" + std::to_string(k + 1); };
  if (!fs::exists(done)) {
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(root / "gt" / "seqmaps");
    fs::create_directories(data);
    orvoFilePtr seqmap(std::fopen((root / "gt" / "seqmaps" / "MOT17-train.txt").c_str(), "w"));
    if (!seqmap) return false;
    std::fprintf(seqmap.get(), "name\n");
    for (int k = 0; k < bench.sequences; ++k) {
      const fs::path folder = gt / sequence(k);
      fs::create_directories(folder / "gt");
      orvoMotSynth synth = bench.synth;
      synth.seed += static_cast<uint64_t>(k);
      if (bench.shapes) {
        synth.frames = bench.shapes[k % 7][0];
        synth.objects = bench.shapes[k % 7][1];
      }
      orvoFilePtr seqinfo(std::fopen((folder / "seqinfo.ini").c_str(), "w"));
      if (!seqinfo) return false;
      std::fprintf(seqinfo.get(), "[Sequence]\nname=%s\nseqLength=%d\n", sequence(k).c_str(), synth.frames);
      if (!orvo_mot_synth_write(synth, (folder / "gt" / "gt.txt").string(),
                                (data / (sequence(k) + ".txt")).string())) {
        return false;
      }
      std::fprintf(seqmap.get(), "%s\n", sequence(k).c_str());
    }
    if (std::fflush(seqmap.get()) != 0) return false;
    orvoFilePtr mark(std::fopen(done.c_str(), "w"));
  }
  *boxes = 0;
  for (int k = 0; k < bench.sequences; ++k) {
    *boxes += count_lines(gt / sequence(k) / "gt" / "gt.txt") + count_lines(data / (sequence(k) + ".txt"));
  }
  return *boxes > 0;
}

// html: also write the report to that folder.
bool run_batch(const std::string& console, const fs::path& root, const char* jobs, Run* run,
               const std::string& html = std::string()) {
  std::vector<std::string> args = {console, "batch", "--gt-folder", (root / "gt").string(), "--trackers-folder",
                                   (root / "trackers").string(), "--output-folder", (root / "results").string(),
                                   "--metrics", "hota,clear,identity", "--preproc", "none", "-j", jobs};
  if (!html.empty()) {
    args.push_back("--html");
    args.push_back(html);
  }
  if (!bench_run_program(args, {}, run)) {
    std::fprintf(stderr, "batch-bench: orvo-console batch failed on %s\n", root.c_str());
    return false;
  }
  return true;
}

// The bytes and files under a folder.
std::pair<uint64_t, size_t> folder_size(const fs::path& folder) {
  uint64_t bytes = 0;
  size_t files = 0;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
    if (entry.is_regular_file(error)) {
      bytes += entry.file_size(error);
      ++files;
    }
  }
  return {bytes, files};
}

// The run with and without the report, alternately, with two jobs: the
// fastest of each, and the report's size.
bool bench_report(const std::string& console, const fs::path& root, int runs) {
  const std::string html = (root / "report").string();
  std::vector<double> with, without;
  for (int r = 0; r < runs; ++r) {
    Run plain, reported;
    std::error_code ignored;
    fs::remove_all(html, ignored);
    if (!run_batch(console, root, "2", &plain) || !run_batch(console, root, "2", &reported, html)) return false;
    without.push_back(plain.wall);
    with.push_back(reported.wall);
  }
  const double fastest_with = *std::min_element(with.begin(), with.end());
  const double fastest_without = *std::min_element(without.begin(), without.end());
  const auto [bytes, files] = folder_size(html);
  std::printf(
      "  --html, -j 2: %.3f s fastest of %d against %.3f s without (the report %.3f s, %.0f%% of the "
      "evaluation); report %.2f MB in %zu files\n",
      fastest_with, runs, fastest_without, fastest_with - fastest_without,
      100.0 * (fastest_with - fastest_without) / fastest_without, static_cast<double>(bytes) / 1e6, files);
  return true;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  const bool html_only = argc == 4 && std::string(argv[3]) == "--html-only";
  if (argc != 3 && !html_only) {
    std::fprintf(stderr, "usage: batch-bench ORVO_CONSOLE FOLDER [--html-only]\n");
    return 2;
  }
  const std::string console = argv[1];
  const Benchmark benchmarks[] = {
      {"MOT17-size, 7 x 760 frames x 28 objects", "mot17-size", 7, {760, 28, 430, 120, 0.15, 0.02, 31}, 9},
      {"one sequence, 20,000 frames x 95 objects", "long-sequence", 1, {20000, 95, 430, 250, 0.2, 0.0, 13}, 5},
      {"MOT17 training stand-in, 21 sequences of its 7 sizes", "mot17-train-like", 21,
       {0, 0, 430, 120, 0.15, 0.02, 71}, 9, kTrainShapes},
  };
  std::printf(
      "orvo-console batch, HOTA, CLEAR and Identity, no preprocessing; wall seconds over several runs "
      "(load average before: %s)\n",
      load_average().c_str());
  double per_box[2][2] = {};
  Run best[3][2];
  for (int b = 0; b < 3; ++b) {
    const Benchmark& bench = benchmarks[b];
    const fs::path root = fs::path(argv[2]) / bench.folder;
    uint64_t boxes = 0;
    if (!make(bench, root, &boxes)) {
      std::fprintf(stderr, "batch-bench: the benchmark could not be written to %s\n", root.c_str());
      return 1;
    }
    std::printf("%s: %.2f M boxes (GT and tracker)\n", bench.name, static_cast<double>(boxes) / 1e6);
    if (html_only) {
      if (!bench_report(console, root, std::max(1, bench.runs / 2))) return 1;
      continue;
    }
    for (int j = 0; j < 2; ++j) {
      const char* jobs = j == 0 ? "1" : "2";
      std::vector<double> walls;
      Run fastest{1e300, 0, 0};
      double peak = 0;
      for (int r = 0; r < bench.runs; ++r) {
        Run run;
        if (!run_batch(console, root, jobs, &run)) return 1;
        walls.push_back(run.wall);
        if (run.wall < fastest.wall) fastest = run;
        peak = std::max(peak, run.peak_mib);
      }
      const double box_time = fastest.wall / static_cast<double>(boxes);
      if (b < 2) per_box[b][j] = box_time;
      best[b][j] = fastest;
      best[b][j].peak_mib = peak;
      std::printf(
          "  -j %s: %.3f s fastest, %.3f s median of %d (processor %.3f s), peak memory %.0f MiB, "
          "%.3f us per box",
          jobs, fastest.wall, median(walls), bench.runs, fastest.processor, peak, box_time * 1e6);
      if (b != 1) {
        const double reference = b == 0 ? kReferenceSeconds : kReferenceTrainSeconds;
        std::printf(", the reference's %.1f s / %.0f", reference, reference / fastest.wall);
      }
      std::printf("\n");
    }
  }
  if (html_only) return 0;
  for (int b = 0; b < 2; ++b) {
    std::printf("%s, with the HTML report:\n", benchmarks[b].name);
    if (!bench_report(console, fs::path(argv[2]) / (b == 0 ? "mot17-size" : "long-sequence"),
                      std::max(1, benchmarks[b].runs / 2)))
      return 1;
  }
  std::printf("per-box time, long sequence / MOT17-size: -j 1 %.2f, -j 2 %.2f (load average after: %s)\n",
              per_box[1][0] / per_box[0][0], per_box[1][1] / per_box[0][1], load_average().c_str());
  // With one job the processor time is what the wall time would be on an idle
  // machine; a shared one moves the wall time most.
  std::printf(
      "\nthe figures against their targets (the fastest runs; -j 1 also in processor time):\n"
      "  MOT17-size synthetic:     -j 1 %4.0f x the reference (processor %4.0f x; target 60 x), -j 2 %4.0f x "
      "(target 100 x)\n"
      "  MOT17 training stand-in:  -j 1 %4.0f x the reference's %.1f s on the real files (processor %4.0f x; "
      "target 60 x), -j 2 %4.0f x (target 100 x); peak %.0f MiB\n"
      "  20,000 x 95 sequence:     -j 2 %.3f s (target < 0.8 s), peak %.0f MiB (target < 250 MiB); -j 1 "
      "processor %.3f s\n"
      "  per-box time, long / MOT17-size: -j 1 %.2f, -j 2 %.2f (target within 1.3)\n",
      kReferenceSeconds / best[0][0].wall, kReferenceSeconds / best[0][0].processor,
      kReferenceSeconds / best[0][1].wall, kReferenceTrainSeconds / best[2][0].wall, kReferenceTrainSeconds,
      kReferenceTrainSeconds / best[2][0].processor, kReferenceTrainSeconds / best[2][1].wall,
      std::max(best[2][0].peak_mib, best[2][1].peak_mib), best[1][1].wall, best[1][1].peak_mib,
      best[1][0].processor, per_box[1][0] / per_box[0][0], per_box[1][1] / per_box[0][1]);
  return 0;
}
