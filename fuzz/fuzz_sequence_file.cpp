// The per-sequence result files that combine reads, from arbitrary bytes: a
// file that is accepted holds together (plain, listed names; a result per
// class of the run's families), is written back and read again unchanged,
// and its results combine with many copies of themselves without overflow.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/orvo_files.h"
#include "console/console_sequence_files.h"
#include "fuzz/fuzz_input.h"
#include "metrics/orvo_metrics_record.h"
#include "metrics/orvo_metrics_table.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  orvoSequenceFile file;
  std::string why;
  if (!orvo_read_sequence_text(text, &file, &why)) {
    check(!why.empty());
    return 0;
  }
  check(orvo_plain_name(file.tracker) && orvo_plain_name(file.sequence));
  check(file.error.empty() ? file.results.size() == file.run.classes.size() : file.results.empty());
  for (const orvoMetricsResult& result : file.results) {
    check(result.families == file.run.settings.families);
    // The most a combination may take, in one sum: no count overflows.
    const std::vector<orvoMetricsResult> copies(64, result);
    const orvoMetricsResult combined = orvo_metrics_combine(copies);
    check(!orvo_metrics_summary(combined).empty());
    check(orvo_metrics_record_text(combined).size() > 2);
  }

  // Written back (as this version writes) and read again: the same file.
  if (file.trackers_folder.empty()) file.trackers_folder = "/trackers";
  const std::string folder = fuzz_scratch_dir() + "/saved";
  check(orvo_write_sequence_file(folder, file, &why));
  std::vector<orvoSequenceFile> again;
  orvoWarnings warnings;
  check(orvo_read_sequence_files({folder}, &again, &warnings, &why));
  check(again.size() == 1 && again[0].tracker == file.tracker && again[0].sequence == file.sequence &&
        again[0].trackers_folder == file.trackers_folder && again[0].error == file.error &&
        again[0].results.size() == file.results.size());
  for (size_t c = 0; c < file.results.size(); ++c) {
    check(orvo_metrics_record_text(again[0].results[c]) == orvo_metrics_record_text(file.results[c]));
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
