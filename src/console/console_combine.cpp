// orvo-console combine: the per-sequence result files of batch's shards as
// the tables and files of one batch run.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include <CLI/CLI.hpp>

#include "base/orvo_files.h"
#include "console/console_batch.h"
#include "console/console_batch_report.h"
#include "console/console_evaluate.h"
#include "console/console_plots.h"
#include "console/console_sequence_files.h"
#include "datasets/orvo_benchmark_layout.h"
#include "report/orvo_report.h"

namespace {

// Reads the result files from every folder, checks that they fill every tracker-by-sequence cell
// of the run they record, and places each file's results and error in that cell. It then writes
// the run's tables and files through report with the run's own settings, and optionally the HTML
// index. It returns the process exit status, so the first failure ends the run with its message.
int run_combine(const std::vector<std::string>& folders, ReportOptions report_options, const std::string& html) {
  if (report_options.plot) check_plots_available();
  std::vector<orvoSequenceFile> files;
  std::string why;
  orvoWarnings warnings;
  const bool read = orvo_read_sequence_files(folders, &files, &warnings, &why);
  // Warnings are printed before the read result is checked, so they still appear when reading
  // fails.
  for (const std::string& warning : warnings)
    std::fprintf(stderr, "orvo-console: warning: %s\n", warning.c_str());
  if (!read) return fail(why);
  if (files.empty()) {
    std::string names;
    // Joins the quoted folder names with ", ", for example folders a and b give the quoted "a",
    // then ", ", then the quoted "b".
    for (const std::string& folder : folders) names += (names.empty() ? "" : ", ") + orvo_quoted(folder);
    return fail("no per-sequence result files (<tracker>/<sequence>.json) in " + names);
  }
  // The run's tracker and sequence lists come from the first file, and the cells are indexed by
  // those lists. A file naming a tracker or sequence outside them makes the .at() lookups below
  // throw std::out_of_range, which run_command turns into a failure message.
  const orvoBatchRun& run = files.front().run;
  const size_t trackers = run.trackers.size(), sequences = run.sequences.size();
  // Indices by name: every file's tracker and sequence are the run's.
  std::map<std::string, size_t> tracker_index, sequence_index;
  // emplace keeps the first index when a name appears twice in the list.
  for (size_t t = 0; t < trackers; ++t) tracker_index.emplace(run.trackers[t], t);
  for (size_t s = 0; s < sequences; ++s) sequence_index.emplace(run.sequences[s], s);
  // What the run claims is bounded by the files there are: a missing one is
  // found without making room for every item the lists name.
  size_t count = 0;
  // Fewer files than trackers times sequences, or a product that overflows size_t, means some cell
  // has no file. For example, 3 trackers by 4 sequences need 12 files, so 11 files report a
  // missing one. The code finds the first tracker with fewer than `sequences` files, then the
  // first sequence that tracker lacks.
  if (__builtin_mul_overflow(trackers, sequences, &count) || files.size() < count) {
    std::vector<std::vector<char>> present_of(trackers);
    std::vector<size_t> per_tracker(trackers, 0);
    for (const orvoSequenceFile& file : files) ++per_tracker[tracker_index.at(file.tracker)];
    const size_t t = static_cast<size_t>(
        std::find_if(per_tracker.begin(), per_tracker.end(), [&](size_t n) { return n < sequences; }) -
        per_tracker.begin());
    std::vector<char> present(sequences, 0);
    for (const orvoSequenceFile& file : files) {
      if (file.tracker == run.trackers[t]) present[sequence_index.at(file.sequence)] = 1;
    }
    const size_t s = static_cast<size_t>(std::find(present.begin(), present.end(), 0) - present.begin());
    return fail("no result for tracker " + orvo_quoted(run.trackers[t]) + " on sequence " +
                orvo_quoted(run.sequences[s]) + ": a shard did not run, failed or wrote elsewhere");
  }
  Outcomes outcomes;
  outcomes.trackers = run.trackers;
  outcomes.sequences = run.sequences;
  // Results and errors are flat and tracker-major, with cell k = t * sequences + s. For example,
  // with 4 sequences, tracker 1 on sequence 2 is k = 6.
  outcomes.results.assign(count, {});
  outcomes.errors.assign(count, std::string());
  outcomes.tracker_folders.assign(trackers, std::string());
  for (const orvoSequenceFile& file : files) {
    const size_t t = tracker_index.at(file.tracker);
    const size_t k = t * sequences + sequence_index.at(file.sequence);
    outcomes.results[k] = file.results;
    outcomes.errors[k] = file.error;
    // With --output-folder, tracker_folders stays empty, and the files go under that folder as
    // FOLDER/<tracker>/.
    if (!report_options.output_folder.empty()) continue;
    // Into the tracker's own folder, as batch writes, only where that folder
    // is: a record never makes folders of its own choosing.
    if (file.trackers_folder.empty()) {
      return fail(orvo_quoted(file.legacy_folder) + ", the folder of tracker " + orvo_quoted(file.tracker) +
                  " that an earlier version's per-sequence files give, is relative to where batch ran: give "
                  "--output-folder, or run the shards again to write files that place it");
    }
    const std::filesystem::path folder = std::filesystem::path(file.trackers_folder) / file.tracker;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
      return fail("result folder " +
                  orvo_file_message(folder.string(), "the folder of tracker " + orvo_quoted(file.tracker) +
                                                         " that batch read, is no folder here: give "
                                                         "--output-folder"));
    }
    // Each file of a tracker sets this entry again, so the last file read for that tracker decides
    // it.
    outcomes.tracker_folders[t] = folder.string();
  }
  MetricsChoice choice;
  // The settings, dataset, title and classes all come from the recorded run, not from this
  // command's options.
  choice.settings = run.settings;
  orvoBenchmarkLayout layout = orvoBenchmarkLayout::defaults(run.dataset);
  layout.benchmark = run.benchmark;
  layout.split = run.split;
  report_options.dataset = run.dataset;
  report_options.title = layout.title();
  report_options.classes = run.classes;
  // Any cell that carries an error makes the status handed to report kExitFailure. The tables are
  // still written.
  const bool failed = std::any_of(outcomes.errors.begin(), outcomes.errors.end(),
                                  [](const std::string& e) { return !e.empty(); });
  int status = report(outcomes, choice, report_options, failed ? kExitFailure : 0);
  if (html.empty()) return status;
  // The shards kept no per-frame events: the index alone.
  orvoReportSettings settings;
  settings.dataset = run.dataset;
  settings.benchmark = layout.title();
  // MOTChallenge names its preprocessing setting, and the other datasets name their own title.
  settings.preprocessing = run.dataset == orvoDataset::mot ? preprocessing_name(run.settings.preprocessing)
                                                           : orvo_dataset_title(run.dataset);
  settings.iou = run.settings.iou;
  settings.classes = run.classes;
  orvoReportWriter writer(html, settings, run.trackers, run.sequences);
  // finish runs only if begin succeeded. A failure of either replaces the status, even when report
  // itself succeeded.
  if (!writer.begin(&why) || !writer.finish(outcomes.results, outcomes.errors, report_plot_figures(), &why))
    status = fail("HTML report " + why);
  return status;
}

}  // namespace

// Builds the combine command's options and runs it through run_command. Usage errors therefore
// give kExitUsage, and failures give a message.
int combine_main(int argc, char** argv) {
  CLI::App app{
      "Combines the per-sequence result files that `orvo-console batch --save-sequences` wrote (one folder, "
      "or "
      "one per shard) into the tables and files of one batch run; every tracker must have a result on every "
      "sequence.",
      "orvo-console combine"};
  std::vector<std::string> folders;
  ReportOptions report_options;
  app.add_option("FOLDER", folders, "folders of <tracker>/<sequence>.json files")
      ->required()
      ->type_name("FOLDER");
  app.add_option("--output-folder", report_options.output_folder,
                 "write the result files to FOLDER/<tracker>/ (default: the tracker's own folder, as batch)")
      ->type_name("FOLDER");
  add_report_options(app, report_options.print_combined, report_options.plot);
  std::string html;
  app.add_option("--html", html,
                 "also write a report to open in a browser: FOLDER/index.html with the tables, charts and "
                 "comparison plots (the shards' files hold no per-frame events, so no sequence pages)")
      ->type_name("FOLDER");
  use_console_style(app);
  return run_command(app, argc, argv, [&] {
    // An empty html means that no HTML report is asked for. An explicit empty --html value would
    // otherwise be silently ignored, so it is refused.
    if (app.count("--html") > 0 && html.empty()) throw UsageError{"--html: the value is empty"};
    // report_options is passed by value, and run_combine fills in its dataset, title and classes
    // from the recorded run.
    return run_combine(folders, report_options, html);
  });
}
