// The full report as the engine wrote it through fprintf, one call per
// number: the reference that the report writer must match byte for byte.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/orvo_files.h"
#include "eval/orvo_events_eval.h"
#include "eval/orvo_events_eval_report.h"

namespace printf_reference {

// Builds the reference text of a full evaluation report by calling fprintf once per printed value
// into an in-memory stream, so tests can compare the report writer's output with it byte for byte.
// printf_report opens a memstream, puts a classic-locale guard around the writing, and calls the
// section writers in a fixed order: parameters, quality, sequence errors, identification map, mean
// F-measure, frames. Every section writer shares one Printer, which remembers whether any vfprintf
// call failed. kRule frames the titles, and kClosingRule adds the blank line that ends a section.
inline const char kRule[] = "-----------------------------------------------------\n";
inline const char kClosingRule[] = "-----------------------------------------------------\n\n";

// fprintf that remembers whether anything failed, so that the sections read
// as the report they write.
class Printer {
 public:
  explicit Printer(FILE* out) : out_(out) {}

  // The format attribute has the compiler check each call's arguments against its format as it
  // does for printf; the format is argument 2 because the implicit this counts as 1.
  __attribute__((format(printf, 2, 3))) void operator()(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // A negative return means the write failed; the flag is never set back, so a later success
    // cannot hide an earlier failure.
    if (std::vfprintf(out_, format, args) < 0) ok_ = false;
    va_end(args);
  }
  // ferror also catches errors the stream records while flushing buffered data, which the return
  // value of a single vfprintf does not show.
  bool ok() const { return ok_ && std::ferror(out_) == 0; }

 private:
  FILE* out_;
  bool ok_ = true;
};

// Reals are printed from their 32-bit values widened to double.
inline double real(float value) { return static_cast<double>(value); }

inline void write_parameters(Printer& print, const orvoEventsEval* EE, const std::string& name) {
  print("%s--- Evaluation parameters                         ---\n%s", kRule, kRule);
  print("---  sequence name:       %s\n", name.c_str());
  print("---  coverage threshold:  %12.6f            ---\n", real(EE->coverage_threshold));
  print("---  occlusion threshold: %12.6f            ---\n", real(EE->occlusion_threshold));
  print("%s", kClosingRule);
}

inline void write_quality(Printer& print, const orvoEventsEval* EE) {
  print("%s---  Quality of tracking                          ---\n%s", kRule, kRule);
  print("---  F-measure : %f\n", real(EE->fmeasure));
  // gt_fmeasure is indexed in the same order as id_map.gt_ids, one line per GT ID.
  for (uint32_t j = 0; j < EE->id_map.gt_count(); ++j) {
    print("---  F-measure (%3d): %f\n", EE->id_map.gt_ids[j], real(EE->gt_fmeasure[j]));
  }
  print("%s", kClosingRule);
}

inline void write_sequence_errors(Printer& print, const orvoEventsEval* EE) {
  // %5d takes an int, hence the cast of the frame count.
  print("%s---  Identification errors (%5d frames)         ---\n%s", kRule,
        static_cast<int>(EE->frame_count()), kRule);
  print("---  FN:  %f | %d\n", real(EE->fnbar), EE->fn);
  print("---  FP:  %f | %d\n", real(EE->fpbar), EE->fp);
  print("---  MT:  %f | %d\n", real(EE->mtbar), EE->mt);
  print("---  MO:  %f | %d\n", real(EE->mobar), EE->mo);
  print("---  CD:  %f | %d\n", real(EE->cdbar), EE->cd);
  print("---  FIT: %f | %d\n", real(EE->fitbar), EE->fit);
  print("---  FIO: %f | %d\n", real(EE->fiobar), EE->fio);
  print("---  TP:  %f\n", real(EE->tpbar));
  print("---  OP:  %f\n", real(EE->opbar));
  print("%s", kClosingRule);
}

inline void write_table_head(Printer& print, const char* title, const orvoIdMatrix& map) {
  // The title carries its own newline, so the head reads rule, title, rule, "object IDs", rule;
  // the GT ID row ends without a newline, so the caller's next print continues that row.
  print("%s%s%s          object IDs\n%s", kRule, title, kRule, kRule);
  print("E\t|\t\tGT\n");
  print("\t|\t");
  for (int32_t id : map.gt_ids) print("%3d\t", id);
}

inline void write_identification_map(Printer& print, const orvoEventsEval* EE) {
  const orvoIdMatrix& map = EE->id_map;
  write_table_head(print, "--- Identification map                            ---\n", map);
  // Each E row below starts with its own newline, so this rule is left without one.
  print("TP\n-----------------------------------------------------");
  for (uint32_t i = 0; i < map.e_count(); ++i) {
    print("\n%3d\t| ", map.e_ids[i]);
    // %3.0f prints a cell's count with no decimals, so 2.0 becomes "  2".
    for (uint32_t j = 0; j < map.gt_count(); ++j) print("\t%3.0f", real(map.at(i, j)));
    // Each E row ends with that tracker's purity, for example 0.6667 printed as "0.6667" in a
    // field of six.
    print("\t%6.4f", real(EE->e_purity[i]));
  }
  print("\nOP\t| ");
  for (uint32_t j = 0; j < map.gt_count(); ++j) print("\t%6.4f", real(EE->gt_purity[j]));
  print("\n-----------------------------------------------------\n\n");
}

inline void write_mean_fmeasure(Printer& print, const orvoEventsEval* EE) {
  const orvoIdMatrix& map = EE->id_map;
  write_table_head(print, "---     F-measure - mean                          ---\n", map);
  // Unlike the identification map, this table has no purity column, so the ID row is closed by a
  // bare rule.
  print("\n-----------------------------------------------------");
  for (uint32_t i = 0; i < map.e_count(); ++i) {
    print("\n%3d\t| ", map.e_ids[i]);
    for (uint32_t j = 0; j < map.gt_count(); ++j) {
      print("\t%3.4f", real(orvo_events_eval_mean_fmeasure(EE, i, j)));
    }
  }
  print("\n-----------------------------------------------------\n\n");
}

inline void write_frames(Printer& print, const orvoEventsEval* EE) {
  print("%s--- Configuration errors for each frame [t]       ---\n%s", kRule, kClosingRule);
  print("  t; frame; GT amount; FP; FN; MO; MT; CD; FIT; FIO");
  for (uint32_t t = 0; t < EE->frame_count(); ++t) {
    const orvoFrameEval& f = EE->frames[t];
    // Both the index t within frames and the frame number f.frame are printed; the casts are there
    // because %d takes an int.
    print("\n%4d; %6d; %3d; %3d; %3d; %3d; %3d; %3d; %3d; %3d", static_cast<int>(t), f.frame,
          static_cast<int>(f.gt.count()), f.fp, f.fn, f.mo, f.mt, f.cd, f.fit, f.fio);
  }
  print("\n-----------------------------------------------------\n\n");
}

}  // namespace printf_reference

inline std::string printf_report(const orvoEventsEval* EE, const std::string& sequence_path) {
  using namespace printf_reference;
  char* buffer = nullptr;
  size_t size = 0;
  // open_memstream grows buffer as text is written; buffer and size are only valid after a flush
  // or close, which is why the text is copied after fclose.
  FILE* out = open_memstream(&buffer, &size);
  {
    // The block ends the locale guard and the Printer before the stream is closed.
    orvoClassicLocale classic;
    Printer print(out);
    print("Orvo Tracking Evaluator Console 1.3\n\n\n");
    write_parameters(print, EE, orvo_events_eval_sequence_name(sequence_path));
    write_quality(print, EE);
    write_sequence_errors(print, EE);
    write_identification_map(print, EE);
    write_mean_fmeasure(print, EE);
    write_frames(print, EE);
  }
  std::fclose(out);
  // Built from buffer and size so the string holds exactly the bytes written.
  std::string text(buffer, size);
  // The memstream buffer is allocated with malloc, so it is released with free once copied.
  std::free(buffer);
  return text;
}
