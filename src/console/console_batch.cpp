#include "console/console_batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

#include <CLI/CLI.hpp>

#include "base/orvo_parallel.h"
#include "console/console_evaluate.h"
#include "console/console_metrics.h"
#include "console/console_sequence_files.h"
#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_metrics_table.h"

namespace {

constexpr char kBatchMetrics[] = "hota,clear,identity,count";
struct BatchOptions {
  orvoMotLayout layout;
  std::string trackers;
  std::string output_folder;
  unsigned jobs = 0;
  bool keep_going = false;
  std::string shard;           // "K/N": only the K-th of N parts of the (tracker, sequence) list
  std::string save_sequences;  // folder of the per-sequence result files
  MetricsOptions metrics;
};

// The K-th (from 1) of N parts of count evaluations: [begin, end).
std::pair<size_t, size_t> shard_range(const std::string& shard, size_t count) {
  size_t k = 0, n = 0;
  const size_t slash = shard.find('/');
  auto whole = [](const std::string& text, size_t* value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
      return false;
    *value = std::stoul(text);
    return true;
  };
  if (slash == std::string::npos || !whole(shard.substr(0, slash), &k) ||
      !whole(shard.substr(slash + 1), &n) || n == 0 || k == 0 || k > n) {
    throw UsageError{"--shard: \"" + shard + "\" is not K/N with 1 <= K <= N"};
  }
  return {count * (k - 1) / n, count * k / n};
}

// Runs work(0 .. count-1) on up to `jobs` threads; an exception is passed on.
template <class Work>
void run_parallel(size_t count, unsigned jobs, Work work) {
  orvo_parallel_for(count, 1, jobs, [&](size_t begin, size_t end, unsigned) {
    for (size_t i = begin; i < end; ++i) work(i);
  });
}

// The summary values that the printed tables show; the files hold every value.
bool is_table_column(const std::string& name) {
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    for (const orvoSummaryField& field : family.summary) {
      if (field.headline && name == field.name) return true;
    }
  }
  return false;
}

// A bar on standard error while the evaluations run, only on a terminal.
class Progress {
 public:
  explicit Progress(size_t total) : total_(total), shown_(isatty(fileno(stderr)) == 1) { draw(); }
  ~Progress() {
    if (shown_) std::fprintf(stderr, "\r%*s\r", 60, "");
  }
  void step() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    draw();
  }

 private:
  void draw() {
    if (!shown_) return;
    constexpr size_t kWidth = 30;
    const size_t filled = total_ == 0 ? kWidth : done_ * kWidth / total_;
    std::fprintf(stderr, "\r[%s%s] %zu/%zu evaluated", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, ' ').c_str(), done_, total_);
    std::fflush(stderr);
  }

  size_t total_;
  size_t done_ = 0;
  bool shown_;
  std::mutex mutex_;
};

// The names of a list option; empty items are skipped.
std::vector<std::string> split_list(const std::string& text) {
  std::vector<std::string> items = split_comma_list(text);
  std::erase(items, std::string());
  return items;
}

std::string table_cell(const std::string& text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// One table per tracker: a row per sequence (or why it was skipped) and COMBINED.
void print_table(const std::string& tracker, const std::vector<std::string>& sequences,
                 const std::vector<const orvoMetricsResult*>& results, const std::vector<std::string>& errors,
                 const orvoMetricsResult* combined, const MetricsChoice& choice,
                 const orvoMotLayout& layout) {
  std::vector<std::string> names{"sequence"};
  std::vector<std::vector<std::string>> cells;
  auto add_row = [&](const std::string& name, const orvoMetricsResult& result) {
    std::vector<std::string> row{name};
    for (const auto& [column, text] : orvo_metrics_summary(result)) {
      if (!is_table_column(column)) continue;
      if (cells.empty() && names.size() < row.size() + 1) names.push_back(column);
      row.push_back(text);
    }
    cells.push_back(row);
  };
  for (size_t s = 0; s < sequences.size(); ++s) {
    if (results[s]) add_row(sequences[s], *results[s]);
  }
  if (combined) add_row("COMBINED", *combined);
  if (cells.empty()) names.resize(1);

  std::vector<size_t> width(names.size(), 0);
  for (size_t c = 0; c < names.size(); ++c) width[c] = names[c].size();
  for (const auto& row : cells) {
    for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  }
  for (const std::string& s : sequences) width[0] = std::max(width[0], s.size());

  std::printf("\n%s: %s, preprocessing %s, IoU threshold %g, fractions in %%\n", tracker.c_str(),
              layout.split_folder().c_str(), preprocessing_name(choice.settings.preprocessing),
              choice.settings.iou);
  std::string line = names[0] + std::string(width[0] - names[0].size(), ' ');
  for (size_t c = 1; c < names.size(); ++c) line += "  " + table_cell(names[c], width[c]);
  std::printf("%s\n", line.c_str());
  size_t next = 0;
  for (size_t s = 0; s <= sequences.size(); ++s) {
    if (s < sequences.size() && !results[s]) {
      std::printf("%-*s  skipped: %s\n", static_cast<int>(width[0]), sequences[s].c_str(), errors[s].c_str());
      continue;
    }
    if (s == sequences.size() && !combined) break;
    const auto& row = cells[next++];
    line = row[0] + std::string(width[0] - row[0].size(), ' ');
    for (size_t c = 1; c < row.size(); ++c) line += "  " + table_cell(row[c], width[c]);
    std::printf("%s\n", line.c_str());
  }
}

// Every tracker on every sequence, k = tracker * sequences + sequence: its
// result, or why it failed.
struct Outcomes {
  std::vector<std::string> trackers, sequences;
  std::vector<orvoMetricsResult> results;
  std::vector<std::string> errors;           // empty: results[k] holds the result
  std::vector<std::string> tracker_folders;  // where each tracker's files go by default
};

// The tables and the result files of every tracker, as one batch run gives
// them; status is the run's so far.
int report(const Outcomes& outcomes, const MetricsChoice& choice, const orvoMotLayout& layout,
           const std::string& output_folder, int status) {
  const std::vector<std::string>& trackers = outcomes.trackers;
  const std::vector<std::string>& sequences = outcomes.sequences;
  std::string why;
  for (size_t t = 0; t < trackers.size(); ++t) {
    std::vector<orvoMetricsRow> rows;
    std::vector<orvoMetricsResult> evaluated;
    std::vector<const orvoMetricsResult*> row_results(sequences.size(), nullptr);
    const std::vector<std::string> row_errors(outcomes.errors.begin() + t * sequences.size(),
                                              outcomes.errors.begin() + (t + 1) * sequences.size());
    for (size_t s = 0; s < sequences.size(); ++s) {
      if (!row_errors[s].empty()) continue;
      row_results[s] = &outcomes.results[t * sequences.size() + s];
      rows.push_back({sequences[s], *row_results[s]});
      evaluated.push_back(*row_results[s]);
    }
    const orvoMetricsResult combined = orvo_metrics_combine(evaluated);
    print_table(trackers[t], sequences, row_results, row_errors, rows.empty() ? nullptr : &combined, choice,
                layout);
    if (rows.empty()) continue;

    const std::filesystem::path folder = output_folder.empty()
                                             ? std::filesystem::path(outcomes.tracker_folders[t])
                                             : std::filesystem::path(output_folder) / trackers[t];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!write_text_file((folder / "pedestrian_detailed.csv").string(),
                         orvo_metrics_detailed_csv(rows, combined), &why) ||
        !write_text_file((folder / "pedestrian_summary.txt").string(), orvo_metrics_summary_text(combined),
                         &why)) {
      status = fail("result file " + why);
    }
  }
  if (std::fflush(stdout) != 0) return fail("the tables could not be written to standard output");
  return status;
}

int run_batch(const BatchOptions& options) {
  const std::string& bench = options.layout.benchmark;
  const orvoPreprocessing default_preprocessing = bench == "MOT20"   ? orvoPreprocessing::mot20
                                                  : bench == "MOT15" ? orvoPreprocessing::none
                                                                     : orvoPreprocessing::mot17;
  const MetricsChoice choice = parse_metrics_choice(options.metrics, false, default_preprocessing);
  const unsigned jobs = options.jobs > 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  const orvoMotLayout& layout = options.layout;
  if (!options.shard.empty() && options.save_sequences.empty()) {
    throw UsageError{"--shard writes its part as per-sequence files: add --save-sequences DIR"};
  }

  std::string why;
  Outcomes outcomes;
  std::vector<std::string>& sequences = outcomes.sequences;
  std::vector<std::string>& trackers = outcomes.trackers;
  if (!orvo_mot_read_seqmap(layout.seqmap_file(), &sequences, &why)) return fail("sequence list " + why);
  if (sequences.empty()) return fail("sequence list \"" + layout.seqmap_file() + "\" names no sequence");
  std::sort(sequences.begin(), sequences.end());
  if (!options.trackers.empty()) {
    trackers = split_list(options.trackers);
  } else if (!layout.trackers(&trackers, &why)) {
    return fail("trackers folder " + why);
  }
  if (trackers.empty()) return fail("no trackers to evaluate");
  for (const std::string& tracker : trackers)
    outcomes.tracker_folders.push_back(layout.tracker_folder(tracker));

  // The Ground Truth of each sequence once, then every tracker on every
  // sequence (of this shard's part).
  const size_t count = trackers.size() * sequences.size();
  const std::pair<size_t, size_t> part =
      options.shard.empty() ? std::pair<size_t, size_t>{0, count} : shard_range(options.shard, count);
  const size_t first = part.first, last = part.second;
  std::vector<char> needed(sequences.size(), 0);
  for (size_t k = first; k < last; ++k) needed[k % sequences.size()] = 1;
  std::vector<orvoMetricsGroundTruth> truths(sequences.size());
  std::vector<std::string> truth_errors(sequences.size());
  std::vector<std::string>& errors = outcomes.errors;
  errors.assign(count, std::string());
  outcomes.results.assign(count, orvoMetricsResult{});
  std::vector<orvoMetricsResult>& results = outcomes.results;
  std::atomic<bool> stop{false};
  auto guarded = [&](std::string& error, auto work) {
    if (stop) return;
    try {
      if (!work()) stop = stop || !options.keep_going;
    } catch (const std::bad_alloc&) {
      error = "out of memory";
      stop = stop || !options.keep_going;
    } catch (const std::exception& e) {
      error = e.what();
      stop = stop || !options.keep_going;
    }
  };
  run_parallel(sequences.size(), jobs, [&](size_t s) {
    if (!needed[s]) return;
    guarded(truth_errors[s], [&] {
      return orvo_metrics_load_ground_truth(layout.gt_file(sequences[s]), layout.seqinfo_file(sequences[s]),
                                            &truths[s], &truth_errors[s]);
    });
  });
  {
    Progress progress(last - first);
    run_parallel(last - first, jobs, [&](size_t i) {
      const size_t k = first + i;
      const size_t s = k % sequences.size();
      guarded(errors[k], [&] {
        if (!truth_errors[s].empty()) {
          errors[k] = truth_errors[s];
          return false;
        }
        return orvo_metrics_evaluate_tracker(
            truths[s], layout.tracker_file(trackers[k / sequences.size()], sequences[s]), choice.settings,
            &results[k], &errors[k]);
      });
      progress.step();
    });
  }
  const bool failed =
      std::any_of(errors.begin(), errors.end(), [](const std::string& e) { return !e.empty(); }) ||
      std::any_of(truth_errors.begin(), truth_errors.end(), [](const std::string& e) { return !e.empty(); });
  if (failed && !options.keep_going) {
    for (const std::string& e : truth_errors) {
      if (!e.empty()) return fail(e);
    }
    for (const std::string& e : errors) {
      if (!e.empty()) return fail(e);
    }
  }

  int status = failed ? kExitFailure : 0;
  if (!options.save_sequences.empty()) {
    orvoSequenceFile file;
    file.run = {layout.benchmark, layout.split, choice.settings, trackers, sequences};
    for (size_t k = first; k < last; ++k) {
      file.tracker = trackers[k / sequences.size()];
      file.sequence = sequences[k % sequences.size()];
      file.tracker_folder = outcomes.tracker_folders[k / sequences.size()];
      file.error = errors[k];
      file.result = results[k];
      if (!orvo_write_sequence_file(options.save_sequences, file, &why))
        return fail("per-sequence result " + why);
    }
  }
  // A shard's part is written; its tables and files are combine's.
  if (!options.shard.empty()) return status;
  return report(outcomes, choice, layout, options.output_folder, status);
}

int run_combine(const std::vector<std::string>& folders, const std::string& output_folder) {
  std::vector<orvoSequenceFile> files;
  std::string why;
  if (!orvo_read_sequence_files(folders, &files, &why)) return fail(why);
  if (files.empty()) {
    std::string names;
    for (const std::string& folder : folders) names += (names.empty() ? "\"" : ", \"") + folder + "\"";
    return fail("no per-sequence result files (<tracker>/<sequence>.json) in " + names);
  }
  const orvoBatchRun& run = files.front().run;
  Outcomes outcomes;
  outcomes.trackers = run.trackers;
  outcomes.sequences = run.sequences;
  const size_t count = run.trackers.size() * run.sequences.size();
  outcomes.results.assign(count, orvoMetricsResult{});
  outcomes.errors.assign(count, std::string());
  outcomes.tracker_folders.assign(run.trackers.size(), std::string());
  std::vector<char> present(count, 0);
  auto index = [](const std::vector<std::string>& list, const std::string& name) {
    return static_cast<size_t>(std::find(list.begin(), list.end(), name) - list.begin());
  };
  for (const orvoSequenceFile& file : files) {
    const size_t t = index(run.trackers, file.tracker), s = index(run.sequences, file.sequence);
    const size_t k = t * run.sequences.size() + s;
    present[k] = 1;
    outcomes.results[k] = file.result;
    outcomes.errors[k] = file.error;
    outcomes.tracker_folders[t] = file.tracker_folder;
  }
  for (size_t k = 0; k < count; ++k) {
    if (present[k]) continue;
    return fail("no result for tracker \"" + run.trackers[k / run.sequences.size()] + "\" on sequence \"" +
                run.sequences[k % run.sequences.size()] +
                "\": a shard did not run, failed or wrote elsewhere");
  }
  MetricsChoice choice;
  choice.settings = run.settings;
  orvoMotLayout layout;
  layout.benchmark = run.benchmark;
  layout.split = run.split;
  const bool failed = std::any_of(outcomes.errors.begin(), outcomes.errors.end(),
                                  [](const std::string& e) { return !e.empty(); });
  return report(outcomes, choice, layout, output_folder, failed ? kExitFailure : 0);
}

}  // namespace

int combine_main(int argc, char** argv) {
  CLI::App app{
      "Combines the per-sequence result files that `orvo-console batch --save-sequences` wrote (one folder, "
      "or "
      "one per shard) into the tables and files of one batch run; every tracker must have a result on every "
      "sequence.",
      "orvo-console combine"};
  std::vector<std::string> folders;
  std::string output_folder;
  app.add_option("FOLDER", folders, "folders of <tracker>/<sequence>.json files")
      ->required()
      ->type_name("FOLDER");
  app.add_option("--output-folder", output_folder,
                 "write the result files to FOLDER/<tracker>/ (default: the tracker's own folder, as batch)")
      ->type_name("FOLDER");
  use_console_style(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : kExitUsage;
  }
  try {
    return run_combine(folders, output_folder);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

int batch_main(int argc, char** argv) {
  CLI::App app{
      "Evaluates trackers on every sequence of a benchmark in the MOTChallenge layout, in parallel, prints a "
      "table per tracker and writes pedestrian_summary.txt and pedestrian_detailed.csv for each tracker.",
      "orvo-console batch"};
  BatchOptions options;
  app.add_option("--gt-folder", options.layout.gt_folder,
                 "folder of BENCH-SPLIT/<seq>/gt/gt.txt, <seq>/seqinfo.ini and seqmaps/BENCH-SPLIT.txt")
      ->type_name("FOLDER")
      ->required();
  app.add_option("--trackers-folder", options.layout.trackers_folder,
                 "folder of BENCH-SPLIT/<tracker>/data/<seq>.txt")
      ->type_name("FOLDER")
      ->required();
  app.add_option("--benchmark", options.layout.benchmark, "benchmark name")
      ->type_name("NAME")
      ->default_val("MOT17");
  app.add_option("--split", options.layout.split, "split name")->type_name("NAME")->default_val("train");
  app.add_option("--seqmap", options.layout.seqmap,
                 "sequence list (default: GT_FOLDER/seqmaps/BENCH-SPLIT.txt)")
      ->type_name("FILE");
  app.add_option("--trackers", options.trackers,
                 "comma-separated trackers (default: every folder of TRACKERS_FOLDER/BENCH-SPLIT)")
      ->type_name("LIST");
  app.add_option("--output-folder", options.output_folder,
                 "write the result files to FOLDER/<tracker>/ (default: the tracker's own folder)")
      ->type_name("FOLDER");
  as_decimal_number(
      app.add_option("-j,--jobs", options.jobs, "evaluations run at once (default: one per core)"));
  app.add_flag("--keep-going", options.keep_going,
               "skip a sequence whose files are missing or broken, say so in the table, and exit with 1");
  app.add_option(
         "--shard", options.shard,
         "evaluate only the K-th of N equal parts of the (tracker, sequence) list and write them as "
         "per-sequence files (needs --save-sequences); `orvo-console combine` makes the tables and files")
      ->type_name("K/N");
  app.add_option("--save-sequences", options.save_sequences,
                 "also write each tracker's result on each sequence to FOLDER/<tracker>/<sequence>.json")
      ->type_name("FOLDER");
  add_metric_choice_options(app, options.metrics, kBatchMetrics,
                            "mot20 for MOT20, none for MOT15, else mot17, as the reference evaluator");
  use_console_style(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : kExitUsage;
  }
  try {
    return run_batch(options);
  } catch (const UsageError& e) {
    std::fputs(console_usage_message(e.message).c_str(), stderr);
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
