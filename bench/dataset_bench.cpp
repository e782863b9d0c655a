// The BDD100K-size case: a synthetic benchmark of 200 videos x 200 frames,
// eight classes and about 20 boxes a frame (made once by the dataset
// generator), evaluated by `orvo-console batch --dataset bdd100k` with every
// class and combined class: wall and processor time and the peak memory of
// the run, and how fast the JSON reader alone reads the files.
//   dataset-bench ORVO_CONSOLE FOLDER
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>

#include "events/orvo_event_dataset.h"
#include "tools/orvo_dataset_synth.h"
#include "bench_process.h"

namespace fs = std::filesystem;

namespace {

// The size of the generated case and of the printed lines; kObjects is the objects in view a
// frame.
constexpr int kVideos = 200, kFrames = 200, kObjects = 20;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dataset-bench ORVO_CONSOLE FOLDER\n");
    return 2;
  }
  const std::string console = argv[1];
  const fs::path folder = fs::path(argv[2]) / "bdd100k-200x200";
  const fs::path done = folder / "complete";
  // The "complete" mark is written only after the generator succeeds. A folder with the mark is
  // reused as it is; one without it is removed and written again.
  if (!fs::exists(done)) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    orvoSynthDataset dataset;
    dataset.kitti = false;
    dataset.sequences = kVideos;
    dataset.frames = kFrames;
    dataset.objects = kObjects;
    dataset.seed = 23;
    // A single tracker named "tracker"; the reader loop below looks for its files under
    // trackers/tracker/data.
    dataset.trackers = {{"tracker", 0.04, 0.08, 0.005, 0.04, 2.0}};
    std::string why;
    const auto start = std::chrono::steady_clock::now();
    // A negative result is failure, and why holds the message.
    if (orvo_synth_dataset(dataset, folder.string(), &why) < 0) {
      std::fprintf(stderr, "dataset-bench: %s\n", why.c_str());
      return 1;
    }
    // If the mark cannot be created, the next run generates the dataset again.
    std::FILE* mark = std::fopen(done.c_str(), "w");
    if (mark) std::fclose(mark);
    std::printf("generated %d videos x %d frames in %.1f s\n", kVideos, kFrames, seconds_since(start));
  }

  // The reader alone, one thread.
  uintmax_t bytes = 0;
  size_t boxes = 0, gt_boxes = 0;
  const auto read_start = std::chrono::steady_clock::now();
  // Both sides are timed in one loop. gt_boxes keeps the GT share, so the tracker count is boxes -
  // gt_boxes.
  for (const char* side : {"gt", "trackers/tracker/data"}) {
    // Without an error_code this iterator throws if the folder is missing.
    for (const auto& entry : fs::directory_iterator(folder / side)) {
      // Files that are not .json are skipped and count toward neither boxes nor bytes.
      if (entry.path().extension() != ".json") continue;
      orvoDatasetFile file;
      std::string why;
      if (!orvo_bdd100k_read(entry.path().string(), &file, nullptr, &why)) {
        std::fprintf(stderr, "dataset-bench: %s\n", why.c_str());
        return 1;
      }
      bytes += entry.file_size();
      boxes += file.boxes.size();
      if (std::string(side) == "gt") gt_boxes += file.boxes.size();
    }
  }
  const double read_seconds = seconds_since(read_start);
  std::printf("BDD100K %d videos x %d frames: %zu GT and %zu tracker boxes, %.0f MB of JSON\n", kVideos,
              kFrames, gt_boxes, boxes - gt_boxes, static_cast<double>(bytes) / 1e6);
  // MB/s is bytes / 1e6 / seconds; for example, 300 MB read in 2 s gives 150 MB/s.
  std::printf("  JSON reader alone, 1 thread: %.2f s (%.0f MB/s)\n", read_seconds,
              static_cast<double>(bytes) / 1e6 / read_seconds);

  // Each job count writes to its own results folder, results-2 or results-1, so the two runs do
  // not share output.
  for (const char* jobs : {"2", "1"}) {
    BenchProcess run;
    // The figures are those of the child process alone: its wall time, processor time and peak
    // resident memory.
    if (!bench_run_program({console, "batch", "--dataset", "bdd100k", "--gt-folder", (folder / "gt").string(),
                            "--trackers-folder", (folder / "trackers").string(), "--output-folder",
                            (folder / ("results-" + std::string(jobs))).string(), "-j", jobs},
                           {}, &run)) {
      std::fprintf(stderr, "dataset-bench: orvo-console batch failed\n");
      return 1;
    }
    std::printf(
        "  orvo-console batch, 8 classes and 5 combined classes, -j %s: %.2f s wall, %.2f s processor, "
        "peak memory %.0f MiB\n",
        jobs, run.wall, run.processor, run.peak_mib);
  }
  return 0;
}
