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
  MetricsOptions metrics;
};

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

int run_batch(const BatchOptions& options) {
  const std::string& bench = options.layout.benchmark;
  const orvoPreprocessing default_preprocessing = bench == "MOT20"   ? orvoPreprocessing::mot20
                                                  : bench == "MOT15" ? orvoPreprocessing::none
                                                                     : orvoPreprocessing::mot17;
  const MetricsChoice choice = parse_metrics_choice(options.metrics, false, default_preprocessing);
  const unsigned jobs = options.jobs > 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  const orvoMotLayout& layout = options.layout;

  std::string why;
  std::vector<std::string> sequences, trackers;
  if (!orvo_mot_read_seqmap(layout.seqmap_file(), &sequences, &why)) return fail("sequence list " + why);
  if (sequences.empty()) return fail("sequence list \"" + layout.seqmap_file() + "\" names no sequence");
  std::sort(sequences.begin(), sequences.end());
  if (!options.trackers.empty()) {
    trackers = split_list(options.trackers);
  } else if (!layout.trackers(&trackers, &why)) {
    return fail("trackers folder " + why);
  }
  if (trackers.empty()) return fail("no trackers to evaluate");

  // The Ground Truth of each sequence once, then every tracker on every sequence.
  const size_t count = trackers.size() * sequences.size();
  std::vector<orvoMetricsGroundTruth> truths(sequences.size());
  std::vector<std::string> truth_errors(sequences.size()), errors(count);
  std::vector<orvoMetricsResult> results(count);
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
    guarded(truth_errors[s], [&] {
      return orvo_metrics_load_ground_truth(layout.gt_file(sequences[s]), layout.seqinfo_file(sequences[s]),
                                            &truths[s], &truth_errors[s]);
    });
  });
  {
    Progress progress(count);
    run_parallel(count, jobs, [&](size_t k) {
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
  for (size_t t = 0; t < trackers.size(); ++t) {
    std::vector<orvoMetricsRow> rows;
    std::vector<orvoMetricsResult> evaluated;
    std::vector<const orvoMetricsResult*> row_results(sequences.size(), nullptr);
    const std::vector<std::string> row_errors(errors.begin() + t * sequences.size(),
                                              errors.begin() + (t + 1) * sequences.size());
    for (size_t s = 0; s < sequences.size(); ++s) {
      if (!row_errors[s].empty()) continue;
      row_results[s] = &results[t * sequences.size() + s];
      rows.push_back({sequences[s], *row_results[s]});
      evaluated.push_back(*row_results[s]);
    }
    const orvoMetricsResult combined = orvo_metrics_combine(evaluated);
    print_table(trackers[t], sequences, row_results, row_errors, rows.empty() ? nullptr : &combined, choice,
                layout);
    if (rows.empty()) continue;

    const std::filesystem::path folder = options.output_folder.empty()
                                             ? std::filesystem::path(layout.tracker_folder(trackers[t]))
                                             : std::filesystem::path(options.output_folder) / trackers[t];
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

}  // namespace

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
