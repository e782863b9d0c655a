// Memory that follows a number in a tiny file: for each case, in a fresh
// process so that its peak is its own, what the program answers and the
// peak memory it takes.
//   seqLength        a sequence of two billion frames with five boxes, through the standard metrics
//   gap              two annotations of one object 10^8 frames apart, interpolated (refused) and
//                    10^6 frames apart (the bound, filled)
//   crowd            N equal boxes in one frame as Ground Truth and as tracker output, through the
//                    standard metrics: 1,000 (a million overlapping pairs, the most one frame may
//                    hold) and 8,000 (refused)
//   frames           ten million frames of one box each side, through the seed evaluation
//                    (the frame records)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

#include "base/orvo_files.h"
#include "bench_process.h"
#include "eval/orvo_events_eval.h"
#include "events/orvo_event_add.h"
#include "metrics/orvo_metrics.h"

namespace {

void report(const char* name, const std::string& answer, double seconds, double before) {
  std::printf("%-44s %8.2f s  %8.0f MiB  %8.0f MiB  %s\n", name, seconds, bench_peak_mib(),
              bench_peak_mib() - before, answer.c_str());
}

bool write_text(const std::string& path, const std::string& text) {
  orvoFilePtr file(std::fopen(path.c_str(), "w"));
  return file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
}

// Both files through the standard metrics as the console computes them.
int metrics_case(const char* name, const std::string& gt_path, const std::string& tracker_path,
                 int32_t length) {
  const double before = bench_peak_mib();
  const auto start = std::chrono::steady_clock::now();
  std::vector<orvoMotRow> gt, tracker;
  std::string why;
  std::string answer;
  orvoMetricsSequence sequence;
  if (!orvo_mot_read(gt_path, &gt, &why) || !orvo_mot_read(tracker_path, &tracker, &why)) {
    answer = why;
  } else if (!orvo_metrics_prepare({gt, gt_path}, {tracker, tracker_path}, length, orvoPreprocessing::mot17,
                                   &sequence, &why)) {
    answer = "refused: " + why.substr(why.find(": ") + 2);
  } else {
    const orvoMetricsResult r = orvo_metrics_evaluate(sequence, ORVO_METRICS_ALL);
    answer = "CLR_Frames " + std::to_string(r.clear.clr_frames) + ", CLR_TP " +
             std::to_string(r.clear.clr_tp) + ", HOTA(0) " + std::to_string(r.hota.hota0);
  }
  report(name, answer, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
         before);
  return 0;
}

int gap_case(const char* name, const std::string& path) {
  const double before = bench_peak_mib();
  const auto start = std::chrono::steady_clock::now();
  orvoEventSet set;
  std::string why;
  orvoAddOptions options;
  options.interpolate = true;
  const std::string answer = orvo_event_set_add_file(&set, path, options, &why) == 1
                                 ? std::to_string(set.event_count()) + " boxes"
                                 : "refused: " + why.substr(why.find(": ") + 2);
  report(name, answer, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
         before);
  return 0;
}

int frames_case(const char* name, int32_t frames) {
  orvoEventsEval* EE = orvo_events_eval_new();
  if (!EE) return 1;
  EE->gt.events.reserve(frames);
  EE->e.events.reserve(frames);
  for (int32_t f = 1; f <= frames; ++f) {
    EE->gt.events.push_back({f, 1, 0, 10, 10, 20, 20});
    EE->e.events.push_back({f, 7, 0, 11, 10, 21, 20});
    EE->gt.frames.push_back(f);
    EE->e.frames.push_back(f);
  }
  EE->gt.types = EE->e.types = {0};
  const double before = bench_peak_mib();  // the sets themselves
  const auto start = std::chrono::steady_clock::now();
  orvo_events_eval_init(EE, 0.33f, 0.1f, nullptr, 0);
  const int processed = orvo_events_eval_process(EE);
  const std::string answer = processed == 1
                                 ? "FN " + std::to_string(EE->fn) + ", FP " + std::to_string(EE->fp) +
                                       ", records of " + std::to_string(sizeof(orvoFrameEval)) + " bytes"
                                 : "not evaluated";
  report(name, answer, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
         before);
  orvo_events_eval_free(EE);
  return 0;
}

std::string crowd(int32_t boxes) {
  std::string text;
  for (int32_t k = 1; k <= boxes; ++k) text += "1," + std::to_string(k) + ",100,100,40,80,1,1,1\n";
  return text;
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvo-limits-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const std::string dir = pattern;
  const std::string gt = dir + "/gt.txt", tracker = dir + "/tracker.txt",
                    crowd_1000 = dir + "/crowd-1000.txt", crowd_8000 = dir + "/crowd-8000.txt",
                    far = dir + "/far.txt", near = dir + "/near.txt";
  bool written =
      write_text(gt, "1,1,10,10,40,80,1,1,1\n2,1,12,10,40,80,1,1,1\n1999999999,2,300,10,40,80,1,1,1\n") &&
      write_text(tracker, "1,7,11,10,40,80,0.9,-1,-1,-1\n2000000000,8,50,50,40,80,0.9,-1,-1,-1\n") &&
      write_text(crowd_1000, crowd(1000)) && write_text(crowd_8000, crowd(8000)) &&
      write_text(far, "frame 1\nobject 1 10 10 5 5\nframe 100000001\nobject 1 20 10 5 5\n") &&
      write_text(near, "frame 1\nobject 1 10 10 5 5\nframe 1000001\nobject 1 20 10 5 5\n");
  int status = written ? 0 : 1;
  std::printf("%-44s %10s  %12s  %12s  %s\n", "case", "time", "peak", "growth", "answer");
  const std::vector<std::function<int()>> cases = {
      [&] { return metrics_case("seqLength 2,000,000,000, five boxes", gt, tracker, 2000000000); },
      [&] { return gap_case("interpolating a gap of 100,000,000 frames", far); },
      [&] { return gap_case("interpolating a gap of 1,000,000 frames", near); },
      [&] { return metrics_case("1,000 equal boxes in one frame, each side", crowd_1000, crowd_1000, 0); },
      [&] { return metrics_case("8,000 equal boxes in one frame, each side", crowd_8000, crowd_8000, 0); },
      [&] { return frames_case("10,000,000 frames of one box, each side", 10000000); },
  };
  for (const auto& run : cases) {
    if (status == 0) status = bench_in_child(run);
  }
  std::filesystem::remove_all(dir);
  return status;
}
