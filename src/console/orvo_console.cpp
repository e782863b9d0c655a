// orvo-console: evaluates one sequence from the command line and writes the
// same report files as the desktop application.
#include <cstdio>
#include <new>
#include <string_view>

#include <CLI/CLI.hpp>

#include "base/orvo_files.h"
#include "console/console_batch.h"
#include "console/console_evaluate.h"
#include "console/console_metrics.h"
#include "console/console_options.h"

// "batch" and "combine" as the first argument go to their own mains, with argv moved on by one so
// that they see the subcommand as the program name; anything else is the evaluation of one
// sequence.
int main(int argc, char** argv) {
  // Ctrl-C during a long report leaves no temporary file behind.
  orvo_install_file_signal_handlers();
  if (argc > 1 && std::string_view(argv[1]) == "batch") return batch_main(argc - 1, argv + 1);
  if (argc > 1 && std::string_view(argv[1]) == "combine") return combine_main(argc - 1, argv + 1);
  CLI::App app{
      "Evaluates a tracker's output (E_FILE) against the Ground Truth (GT_FILE) of one "
      "sequence and writes the full report and, when asked, a brief result line.",
      "orvo-console"};
  Options options;
  add_evaluation_options(app, options);
  MetricsOptions metrics;
  add_metrics_options(app, metrics);
  use_console_style(app);
  app.set_version_flag("--version", "orvo-console 1.3", "print the version and exit");

  return run_command(app, argc, argv, [&] {
    // The four outputs are passed with "replace" and the sequence information file in the second
    // list with an empty string; these checks run before the evaluation starts.
    check_files(options,
                {{metrics.json, "the JSON file", "replace"},
                 {metrics.csv, "the CSV file", "replace"},
                 {metrics.events, "the events file", "replace"},
                 {metrics.tracks, "the track summaries file", "replace"}},
                {{metrics.seqinfo, "the sequence information file", ""}});
    return evaluate_with_metrics(options, metrics);
  });
}
