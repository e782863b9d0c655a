// Two event files through the whole way a user's files take: each added to
// its set as the console adds it (reader chosen by the file's name, ID
// offset, interpolation, merge), the evaluation, the full report and the
// brief line. Every frame's counts are checked against what its own F-measure
// matrix and the occlusion test say, and the totals against the frames.
//
// Input: 8 bytes of settings, then the Ground Truth file, then, after the
// first line "--E--", the Estimation file (without it, both sets read the
// same bytes).
//   byte 0: bit 0/1 Ground Truth/Estimation as XML, bit 2/3 interpolate them
//     (gaps of at most 20,000 frames, 200,000 boxes: beyond, the refusals)
//   byte 1, 2: ID offsets (signed); byte 3, 4: coverage and occlusion
//   thresholds from -0.5 to 1.1; byte 5: event type of text events;
//   byte 6: type filter (0 none, else one type); byte 7: sequence name
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eval/orvo_events_eval.h"
#include "eval/orvo_events_eval_report.h"
#include "events/orvo_event_add.h"
#include "events/orvo_event_files.h"
#include "fuzz/fuzz_input.h"

namespace {

// Interpolation within bounds that keep one run short and within the
// fuzzer's memory limit: inputs that ask for more reach the library's own
// refusals, which must name the file.
constexpr int64_t kMaxGap = 20000;
constexpr uint64_t kMaxInterpolated = 200000;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_pipeline: %s\n", what);
  std::abort();
}
void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

void add(orvoEventSet* set, const std::string& path, int32_t type, int32_t offset, bool interpolate) {
  std::string why;
  orvoWarnings warnings;
  const orvoAddOptions options{type, offset, interpolate, kMaxGap, kMaxInterpolated};
  if (orvo_event_set_add_file(set, path, options, &why, &warnings) != 1) {
    fuzz_check_messages(std::vector<std::string>{why}, path);
  }
  fuzz_check_messages(warnings, path);
  check(set->event_count() <= std::max<uint64_t>(kMaxInterpolated, 1 << 16),
        "interpolation within its bound");
}

// One frame's counts from its own matrix, selections and the occlusion test.
void check_frame(const orvoFrameEval& f, float coverage, float occlusion) {
  const uint32_t g = f.gt.count(), e = f.e.count();
  check(f.fmeasure.gt_count() == g && f.fmeasure.e_count() == e && f.occluded.size() == g, "frame sizes");
  bool any_occluded = false;
  for (uint32_t j = 0; j < g; ++j) {
    const bool occluded = orvo_event_set_is_occluded(f.gt.events[j], &f.gt, occlusion);
    check((f.occluded[j] != 0) == occluded, "occlusion flag");
    any_occluded = any_occluded || occluded;
  }
  for (uint32_t k = 0; k < e; ++k) {
    for (uint32_t j = 0; j < g; ++j) {
      const float cell = f.fmeasure.at(k, j);
      check(cell >= 0.0f && cell <= 1.0f, "F-measure range");
      check(std::fabs(cell - orvo_event_set_fmeasure(f.e.events[k], f.gt.events[j])) < 1e-6, "F-measure");
    }
  }
  int32_t fn = 0, mt = 0, fp = 0, mo = 0;
  for (uint32_t j = 0; j < g; ++j) {
    if (f.occluded[j]) continue;
    uint32_t covers = 0;
    for (uint32_t k = 0; k < e; ++k) covers += f.fmeasure.at(k, j) > coverage;
    fn += covers == 0;
    mt += covers > 1;
  }
  if (!any_occluded) {
    for (uint32_t k = 0; k < e; ++k) {
      uint32_t covered = 0;
      for (uint32_t j = 0; j < g; ++j) covered += f.fmeasure.at(k, j) > coverage;
      fp += covered == 0;
      mo += covered > 1;
    }
  }
  const int64_t cd = any_occluded ? 0 : int64_t{e} - int64_t{g};
  check(f.fn == fn && f.mt == mt && f.fp == fp && f.mo == mo && f.cd == cd, "frame counts");
  check(f.fit >= 0 && f.fio >= 0, "identification counts");
}

bool near(double a, double b) { return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b)); }

void check_sequence(const orvoEventsEval& EE) {
  check(EE.frame_count() == EE.gt.frame_count(), "one record per frame");
  int64_t fp = 0, fn = 0, mt = 0, mo = 0, cd = 0, fit = 0, fio = 0;
  double fpbar = 0, fnbar = 0, mtbar = 0, mobar = 0, cdbar = 0;
  for (uint32_t t = 0; t < EE.frame_count(); ++t) {
    const orvoFrameEval& f = EE.frames[t];
    check(f.frame == EE.gt.frames[t], "frame numbers");
    check_frame(f, EE.coverage_threshold, EE.occlusion_threshold);
    const double w = 1.0 / std::max<uint32_t>(1, f.gt.count());
    fp += f.fp, fn += f.fn, mt += f.mt, mo += f.mo, cd += f.cd, fit += f.fit, fio += f.fio;
    fpbar += f.fp * w, fnbar += f.fn * w, mtbar += f.mt * w, mobar += f.mo * w, cdbar += std::abs(f.cd) * w;
  }
  check(EE.fp == fp && EE.fn == fn && EE.mt == mt && EE.mo == mo && EE.cd == cd && EE.fit == fit &&
            EE.fio == fio,
        "totals are the frames' sums");
  const double frames = std::max<uint32_t>(1, EE.frame_count());
  check(near(EE.fpbar, fpbar / frames) && near(EE.fnbar, fnbar / frames) && near(EE.mtbar, mtbar / frames) &&
            near(EE.mobar, mobar / frames) && near(EE.cdbar, cdbar / frames),
        "normalised values are the frames' means");
  check(std::isfinite(EE.fitbar) && std::isfinite(EE.fiobar) && std::isfinite(EE.tpbar) &&
            std::isfinite(EE.opbar) && EE.fmeasure >= 0.0f && EE.fmeasure <= 1.0f,
        "sequence values");
}

std::string read_file(const std::string& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
  }
  return text;
}

void check_reports(const orvoEventsEval& EE, const std::string& sequence) {
  char* memory = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&memory, &size);
  check(out != nullptr, "memory stream");
  const int written = orvo_events_eval_write_report(out, &EE, sequence);
  std::fclose(out);
  const std::string report(memory, size);
  std::free(memory);
  check(written == 1, "report written");
  check(report.rfind("Orvo Tracking Evaluator Console 1.3\n\n\n", 0) == 0, "report banner");
  // One line per frame in the last table.
  const size_t table = report.find("  t; frame; GT amount; FP; FN; MO; MT; CD; FIT; FIO");
  check(table != std::string::npos, "frame table");
  const size_t end = report.find("\n----", table);
  check(static_cast<size_t>(std::count(report.begin() + static_cast<long>(table),
                                       report.begin() + static_cast<long>(end), '\n')) == EE.frame_count(),
        "frame table lines");

  const std::string path = fuzz_scratch_dir() + "/report.txt";
  std::string why;
  check(orvo_events_eval_save_report(path, &EE, sequence, &why) == 1, "report saved");
  check(read_file(path) == report, "saved report equals streamed one");

  const std::string brief = fuzz_scratch_dir() + "/brief.txt";
  std::remove(brief.c_str());
  for (int i = 0; i < 2; ++i)
    check(orvo_events_eval_save_brief(brief, &EE, sequence, &why) == 1, "brief saved");
  const std::string lines = read_file(brief);
  check(std::count(lines.begin(), lines.end(), '\n') == 3, "header and two brief lines");
  check(std::count(lines.begin(), lines.end(), ';') == 17 + 2 * 18, "brief columns");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const uint8_t* settings = data;
  const std::string_view files(reinterpret_cast<const char*>(data + 8), size - 8);
  const size_t split = files.find("\n--E--\n");
  const std::string_view gt_bytes = split == std::string_view::npos ? files : files.substr(0, split + 1);
  const std::string_view e_bytes = split == std::string_view::npos ? files : files.substr(split + 7);

  const auto bytes = [](std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); };
  const std::string gt_path =
      fuzz_write_file(settings[0] & 1 ? "gt.xml" : "gt.txt", bytes(gt_bytes), gt_bytes.size());
  const std::string e_path =
      fuzz_write_file(settings[0] & 2 ? "e.xml" : "e.txt", bytes(e_bytes), e_bytes.size());
  const auto threshold = [](uint8_t byte) { return -0.5f + 1.6f * static_cast<float>(byte) / 255.0f; };
  const int32_t text_type = settings[5] % 8;
  const std::string name = std::string("seq") + static_cast<char>(settings[7]) + "/x;\n";

  std::unique_ptr<orvoEventsEval, decltype(&orvo_events_eval_free)> EE(orvo_events_eval_new(),
                                                                       &orvo_events_eval_free);
  add(&EE->gt, gt_path, text_type, static_cast<int8_t>(settings[1]), settings[0] & 4);
  add(&EE->e, e_path, text_type, static_cast<int8_t>(settings[2]), settings[0] & 8);

  const int32_t filter = settings[6] % 8 - 1;
  orvo_events_eval_init(EE.get(), threshold(settings[3]), threshold(settings[4]),
                        filter < 0 ? nullptr : &filter, filter < 0 ? 0 : 1);
  if (orvo_events_eval_process(EE.get()) != 1) {
    check(EE->gt.frame_count() == 0, "only a set without frames is not evaluated");
    return 0;
  }
  check_sequence(*EE);
  check_reports(*EE, name);
  return 0;
}
