// Standard metrics figures: for each size, writes a synthetic benchmark
// sequence as MOTChallenge files (objects entering and leaving, a tracker
// with box noise, misses, broken tracks and false tracks), then times
// reading both files, preparing the matched sequence and each metric family,
// and prints the peak memory of the process; then what the per-frame events
// add to the metrics' time when computed with them, and the time to write
// them as CSV. Times are processor seconds, the fastest of three runs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "base/orvo_files.h"
#include "metrics/orvo_metrics.h"
#include "metrics/orvo_metrics_events.h"
#include "metrics/orvo_metrics_events_csv.h"
#include "tools/orvo_mot_synth.h"

namespace {

// Processor time of this process: the machine may be shared, and the
// measured work runs on one thread.
double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Each step three times, the fastest counted: the machine may be busy.
template <class Step>
double fastest(Step step) {
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    const double begin = cpu_seconds();
    step();
    best = std::min(best, cpu_seconds() - begin);
  }
  return best;
}

// The events' share of the metrics' time: preparing with the trace and CLEAR
// and Identity with the events, against the same steps without, taken in
// turns so that a busy machine slows both alike. Then writing both CSV files.
int measure_events(const orvoMotSynth& size, const std::string& folder, double metrics) {
  std::string why;
  std::vector<orvoMotCompactRow> gt, tracker;  // as the batch reads them
  if (!orvo_mot_read(folder + "/gt.txt", &gt, &why) ||
      !orvo_mot_read(folder + "/tracker.txt", &tracker, &why)) {
    std::fprintf(stderr, "metrics-bench: %s\n", why.c_str());
    return 1;
  }
  orvoMetricsSequence sequence;
  orvoMetricsTrace trace;
  orvoMetricsEvents events;
  double plain = 1e300, with_events = 1e300;
  // More turns for the short sequence, whose figures a busy machine moves most.
  const int turns = size.frames < 10000 ? 15 : 5;
  for (int turn = 0; turn < turns; ++turn) {
    double begin = cpu_seconds();
    bool prepared = orvo_metrics_prepare({gt, "gt"}, {tracker, "tracker"}, size.frames,
                                         orvoPreprocessing::mot17, &sequence, &why);
    orvo_clear_evaluate(sequence, 0.5);
    orvo_identity_evaluate(sequence, 0.5);
    plain = std::min(plain, cpu_seconds() - begin);
    begin = cpu_seconds();
    prepared = prepared && orvo_metrics_prepare({gt, "gt"}, {tracker, "tracker"}, size.frames,
                                                orvoPreprocessing::mot17, &sequence, &why, &trace);
    if (!prepared) {
      std::fprintf(stderr, "metrics-bench: %s\n", why.c_str());
      return 1;
    }
    orvo_metrics_evaluate_with_events(sequence, trace, ORVO_METRICS_CLEAR | ORVO_METRICS_IDENTITY, 0.5,
                                      &events);
    with_events = std::min(with_events, cpu_seconds() - begin);
  }
  const std::string boxes_path = folder + "/events.csv", tracks_path = folder + "/tracks.csv";
  bool written = true;
  const double write = fastest([&] {
    orvoFilePtr boxes(std::fopen(boxes_path.c_str(), "w")), tracks(std::fopen(tracks_path.c_str(), "w"));
    written = boxes && tracks && orvo_metrics_write_box_events(boxes.get(), events) &&
              orvo_metrics_write_track_summaries(tracks.get(), events);
  });
  if (!written) {
    std::fprintf(stderr, "metrics-bench: the events could not be written to %s\n", folder.c_str());
    return 1;
  }
  const double bytes =
      static_cast<double>(std::filesystem::file_size(boxes_path) + std::filesystem::file_size(tracks_path));
  const double memory =
      static_cast<double>(events.boxes.size() * sizeof(orvoBoxEvent) +
                          (trace.gt_rows.size() + trace.tracker_rows.size()) * sizeof(uint32_t));
  std::printf("%6d x %3d  %9zu  %7.3f s  %7.3f s  %+6.3f s  %5.1f %%  %6.0f MiB  %6.3f s  %6.0f MiB\n",
              size.frames, size.objects, events.boxes.size(), plain, with_events, with_events - plain,
              100.0 * (with_events - plain) / metrics, memory / (1 << 20), write, bytes / (1 << 20));
  return 0;
}

int measure(const orvoMotSynth& size, const std::string& gt_path, const std::string& tracker_path,
            double* metrics_time) {
  std::string why;
  std::vector<orvoMotCompactRow> gt, tracker;  // as the batch reads them
  bool read_both = true;
  const double read = fastest([&] {
    read_both = orvo_mot_read(gt_path, &gt, &why) && orvo_mot_read(tracker_path, &tracker, &why);
  });
  if (!read_both) {
    std::fprintf(stderr, "metrics-bench: %s\n", why.c_str());
    return 1;
  }

  orvoMetricsSequence sequence;
  bool prepared = true;
  const double prepare = fastest([&] {
    prepared = orvo_metrics_prepare({gt, gt_path}, {tracker, tracker_path}, size.frames,
                                    orvoPreprocessing::mot17, &sequence, &why);
  });
  if (!prepared) {
    std::fprintf(stderr, "metrics-bench: %s\n", why.c_str());
    return 1;
  }
  orvoHotaResult hota;
  orvoClearResult clear;
  orvoIdentityResult identity;
  orvoCountResult count;
  const double hota_time = fastest([&] { hota = orvo_hota_evaluate(sequence); });
  const double clear_time = fastest([&] { clear = orvo_clear_evaluate(sequence, 0.5); });
  const double identity_time = fastest([&] { identity = orvo_identity_evaluate(sequence, 0.5); });
  const double count_time = fastest([&] { count = orvo_count_evaluate(sequence); });
  const double metrics = prepare + hota_time + clear_time + identity_time + count_time;

  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "%6d x %3d  %9zu %9zu  %6lld %7lld  %6.3f s  %6.3f s  %6.3f s  %6.3f s  %6.3f s  %6.3f s  %7.3f s  "
      "%6.0f MiB\n",
      size.frames, size.objects, gt.size(), tracker.size(), static_cast<long long>(count.gt_ids),
      static_cast<long long>(count.ids), read, prepare, hota_time, clear_time, identity_time, count_time,
      metrics, static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::printf("               HOTA %.4f  MOTA %.4f  IDF1 %.4f; reading and the metrics %.3f s%s\n",
              orvo_hota_mean(hota.hota), clear.mota, identity.idf1, read + metrics,
              size.frames == 3000 ? " (target < 0.06 s)" : "");
  *metrics_time = metrics;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // 150 k and 1.9 M GT boxes; about 4,600 GT IDs and 16,000 tracker IDs in the larger.
  const orvoMotSynth sizes[] = {{3000, 50, 430, 120, 0.15, 0.0, 13}, {20000, 95, 430, 250, 0.2, 0.0, 13}};
  // "metrics-bench N" measures size N only (1 or 2), for measuring peak memory
  // apart; "--keep DIR" keeps the files there (DIR/gt.txt, DIR/tracker.txt),
  // for the Python package's benchmark to compare with.
  int only = 0;
  std::string keep;
  for (int a = 1; a < argc; ++a) {
    if (std::string(argv[a]) == "--keep" && a + 1 < argc) {
      keep = argv[++a];
    } else {
      only = std::atoi(argv[a]);
    }
  }
  std::printf(
      "frames x objects  GT boxes  tracker boxes  GT IDs  tr. IDs  read      prepare   HOTA      CLEAR     "
      "Identity  Count     metrics    peak memory\n");
  // The files stay for the events, measured after every size's figures so
  // that their memory does not count in the peaks above.
  std::string folders[2];
  double metrics[2] = {};
  int status = 0;
  for (int k = 0; k < 2 && status == 0; ++k) {
    if (only != 0 && only != k + 1) continue;
    std::string pattern = (std::filesystem::temp_directory_path() / "orvo-metrics-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) break;
    folders[k] = pattern;
    const std::string gt = pattern + "/gt.txt", tracker = pattern + "/tracker.txt";
    status = orvo_mot_synth_write(sizes[k], gt, tracker) ? 0 : 1;
    if (status == 0) status = measure(sizes[k], gt, tracker, &metrics[k]);
    if (status == 0 && !keep.empty()) {
      std::error_code error;
      std::filesystem::create_directories(keep, error);
      std::filesystem::copy_file(gt, keep + "/gt.txt", std::filesystem::copy_options::overwrite_existing, error);
      if (!error) {
        std::filesystem::copy_file(tracker, keep + "/tracker.txt",
                                   std::filesystem::copy_options::overwrite_existing, error);
      }
      if (error) status = 1;
    }
  }
  if (status == 0) {
    std::printf(
        "\nper-frame events (box events and track summaries; MOT17 preprocessing):\n"
        "frames x objects  events     prepare, CLEAR, Identity  added     share of  memory     write CSV  "
        "CSV size\n"
        "                             without    with events              metrics\n");
  }
  for (int k = 0; k < 2 && status == 0; ++k) {
    if (!folders[k].empty()) status = measure_events(sizes[k], folders[k], metrics[k]);
  }
  for (const std::string& folder : folders) {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  return status;
}
