/*
 * Implements the batch command. Its options are parsed with CLI11 and turned into a benchmark
 * layout; classes, trackers, sequence names and result paths are checked; then every (tracker,
 * sequence) item runs through orvo_benchmark_run under a progress bar. Items are numbered
 * tracker-major: item k is tracker k / sequences and sequence k % sequences, and a shard evaluates
 * only its slice [first, last). Results go to per-sequence JSON files, to the tables and class
 * files that report writes, and to an optional HTML report whose sequence pages are written as the
 * run goes. Usage mistakes throw UsageError; failures return an exit status through fail.
 */
#include "console/console_batch.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include <CLI/CLI.hpp>

#include "base/orvo_files.h"
#include "console/console_batch_report.h"
#include "console/console_evaluate.h"
#include "console/console_metrics.h"
#include "console/console_plots.h"
#include "console/console_sequence_files.h"
#include "datasets/orvo_benchmark_layout.h"
#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_metrics_table.h"
#include "report/orvo_report.h"
#include "session/orvo_benchmark_run.h"

namespace {

// The metric families passed to add_metric_choice_options as the batch command's default.
constexpr char kBatchMetrics[] = "hota,clear,identity,count";

// The raw command-line values. Of layout, only the folder options are filled here; layout_of
// merges them into the dataset's defaults.
struct BatchOptions {
  std::string dataset = "mot";
  orvoBenchmarkLayout layout;
  std::string benchmark, split;  // empty: the dataset's default
  std::string seq_lengths;
  std::string classes;
  std::string trackers;
  std::string output_folder;
  unsigned jobs = 0;
  bool keep_going = false;
  bool print_combined = false;
  bool plot = false;
  std::string shard;           // "K/N": only the K-th of N parts of the (tracker, sequence) list
  std::string save_sequences;  // folder of the per-sequence result files
  std::string html;            // folder of the HTML report
  MetricsOptions metrics;
};

// The K-th (from 1) of N parts of count evaluations: [begin, end).
std::pair<size_t, size_t> shard_range(const std::string& shard, size_t count) {
  // whole accepts only 1 to 9 decimal digits, so std::stoul never sees a sign or a value it cannot
  // hold.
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
  // Example with 10 items: 1/3 gives [0, 3), 2/3 gives [3, 6), 3/3 gives [6, 10). Neighbouring
  // shards share a bound, so the N parts cover every item exactly once.
  return {count * (k - 1) / n, count * k / n};
}

// A bar on standard error while the evaluations run, only on a terminal.
class Progress {
 public:
  // The bar shows only when stderr is a terminal, and the empty bar is drawn at once.
  explicit Progress(size_t total) : total_(total), shown_(isatty(fileno(stderr)) == 1) { draw(); }
  ~Progress() {
    // Overwrites the bar with 60 spaces and returns to the line start, so later messages print on
    // a clean line.
    if (shown_) std::fprintf(stderr, "\r%*s\r", 60, "");
  }
  void step() {
    // step is called from the evaluation threads through run.progress, so counting and drawing are
    // serialised.
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    draw();
  }

 private:
  void draw() {
    if (!shown_) return;
    constexpr size_t kWidth = 30;
    // Example: 7 of 20 done fills 7 * 30 / 20 = 10 cells. A total of 0 shows a full bar instead of
    // dividing by zero.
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
  // "a,,b," gives {"a", "b"}.
  std::vector<std::string> items = split_comma_list(text);
  std::erase(items, std::string());
  return items;
}

// "SEQ=N,SEQ2,..." of --seq-lengths: the sequences and their lengths (none:
// the GT's own).
std::vector<orvoBenchmarkSequence> parse_seq_lengths(const std::string& text) {
  std::vector<orvoBenchmarkSequence> sequences;
  for (const std::string& item : split_list(text)) {
    // "MOT17-02=600,MOT17-04" gives lengths 600 and 0, where 0 means the length is read from the
    // GT's own data. "=600" leaves an empty name, which is refused below.
    const size_t equals = item.find('=');
    orvoBenchmarkSequence sequence{item.substr(0, equals), 0};
    if (equals != std::string::npos) {
      int32_t length = 0;
      if (!parse_decimal(item.substr(equals + 1), length) || length < 1) {
        throw UsageError{"--seq-lengths: \"" + item +
                         "\" is not SEQUENCE=FRAMES with a positive number of frames"};
      }
      sequence.length = length;
    }
    if (sequence.name.empty()) throw UsageError{"--seq-lengths: \"" + item + "\" names no sequence"};
    for (const orvoBenchmarkSequence& before : sequences) {
      if (before.name == sequence.name)
        throw UsageError{"--seq-lengths: sequence \"" + sequence.name + "\" is given twice"};
    }
    sequences.push_back(sequence);
  }
  // For example, "," or ",," splits to no items.
  if (sequences.empty()) throw UsageError{"--seq-lengths: no sequence given"};
  return sequences;
}

// The layout and settings the options ask for, checked against the dataset.
orvoBenchmarkLayout layout_of(const BatchOptions& options, orvoDataset dataset) {
  // Starts from the dataset's defaults and copies the folder options over them. Benchmark and
  // split replace the defaults only when given.
  orvoBenchmarkLayout layout = orvoBenchmarkLayout::defaults(dataset);
  const orvoBenchmarkLayout& given = options.layout;
  layout.gt_folder = given.gt_folder;
  layout.trackers_folder = given.trackers_folder;
  layout.seqmap = given.seqmap;
  layout.tracker_sub_folder = given.tracker_sub_folder;
  layout.skip_split_folder = given.skip_split_folder;
  layout.gt_loc_format = given.gt_loc_format;
  if (!options.benchmark.empty()) layout.benchmark = options.benchmark;
  if (!options.split.empty()) layout.split = options.split;
  if (!options.seq_lengths.empty()) layout.given_sequences = parse_seq_lengths(options.seq_lengths);
  const char* name = orvo_dataset_title(dataset);
  // Options that only the MOTChallenge layout reads are refused for other datasets instead of
  // being ignored.
  if (dataset != orvoDataset::mot) {
    const std::pair<const char*, bool> mot_only[] = {{"--benchmark", !options.benchmark.empty()},
                                                     {"--skip-split-folder", given.skip_split_folder},
                                                     {"--gt-loc-format", !given.gt_loc_format.empty()},
                                                     {"--preproc", !options.metrics.preprocessing.empty()}};
    for (const auto& [option, used] : mot_only) {
      if (used)
        throw UsageError{std::string(option) + " is for MOTChallenge benchmarks; " + name + " has its own"};
    }
  }
  // A BDD100K GT folder is taken whole, so a split, a sequence list or given lengths are refused.
  if (dataset == orvoDataset::bdd100k) {
    if (!options.split.empty()) throw UsageError{"--split: a BDD100K GT folder holds one split"};
    if (!given.seqmap.empty() || !options.seq_lengths.empty()) {
      throw UsageError{"--seqmap and --seq-lengths: every JSON file of a BDD100K GT folder is a video"};
    }
  }
  return layout;
}

// A file that the run reads or writes, and what messages call it.
struct RunFile {
  std::string path;
  std::string what;
};

// Throws UsageError, before anything is read or written, when a result file
// of the run (of this shard's part) is one of its inputs under any name, or
// another of its result files.
void check_result_files(const orvoBenchmarkLayout& layout,
                        const std::vector<orvoBenchmarkSequence>& sequences, const Outcomes& outcomes,
                        const BatchOptions& options, const ReportOptions& report, size_t first, size_t last) {
  // Gathers every input (sequence list, GT files, seqinfo.ini files, tracker files) and every
  // result path, then asks orvo_session_file_clash for an output that equals an input or another
  // output.
  const std::vector<std::string>& trackers = outcomes.trackers;
  std::vector<RunFile> inputs, outputs;
  const orvoDatasetDescriptor& dataset = orvo_dataset_descriptor(layout.dataset);
  // The sequence list is an input only when it is read from a file: not with --seq-lengths, and
  // not for datasets whose files are the list.
  if (layout.given_sequences.empty() && dataset.sequence_list != orvoSequenceList::files)
    inputs.push_back({layout.seqmap_file(), "the sequence list"});
  for (const orvoBenchmarkSequence& sequence : sequences) {
    const std::string of = " of sequence " + orvo_quoted(sequence.name);
    inputs.push_back({layout.gt_file(sequence.name), "the GT file" + of});
    // seqinfo.ini is read only for sequences without a given length.
    if (dataset.seqinfo && sequence.length == 0)
      inputs.push_back({layout.seqinfo_file(sequence.name), "the seqinfo.ini" + of});
  }
  for (const std::string& tracker : trackers) {
    for (const orvoBenchmarkSequence& sequence : sequences) {
      inputs.push_back(
          {layout.tracker_file(tracker, sequence.name),
           "the file of tracker " + orvo_quoted(tracker) + " on sequence " + orvo_quoted(sequence.name)});
    }
  }
  // Class files are outputs only without a shard, because a shard returns before report writes
  // them.
  if (options.shard.empty()) {
    std::vector<std::string> names = report.classes;
    // Combined classes write result files of their own, so their names are checked too.
    for (const orvoCombinedClass& cc : orvo_dataset_combined_classes(report.dataset, report.classes))
      names.push_back(cc.name);
    for (size_t t = 0; t < trackers.size(); ++t) {
      // Files go to FOLDER/<tracker> with --output-folder, otherwise to the tracker's own folder.
      const std::filesystem::path folder = report.output_folder.empty()
                                               ? std::filesystem::path(outcomes.tracker_folders[t])
                                               : std::filesystem::path(report.output_folder) / trackers[t];
      for (const std::string& name : names) {
        for (std::string& file : class_file_names(folder, name, report.plot))
          outputs.push_back({std::move(file), "a result file of tracker " + orvo_quoted(trackers[t])});
      }
    }
  }
  if (!options.save_sequences.empty()) {
    for (size_t k = first; k < last; ++k) {
      // Tracker-major numbering: with 3 sequences, item 7 is tracker 2, sequence 1.
      const std::string& tracker = trackers[k / sequences.size()];
      const std::string& sequence = sequences[k % sequences.size()].name;
      outputs.push_back(
          {(std::filesystem::path(options.save_sequences) / tracker / (sequence + ".json")).string(),
           "the per-sequence result file of tracker " + orvo_quoted(tracker) + " on sequence " +
               orvo_quoted(sequence)});
    }
  }
  if (!options.html.empty())
    outputs.push_back({(std::filesystem::path(options.html) / "index.html").string(), "the HTML report's index"});
  std::vector<std::string> input_paths, output_paths;
  for (const RunFile& file : inputs) input_paths.push_back(file.path);
  for (const RunFile& file : outputs) output_paths.push_back(file.path);
  if (const auto clash = orvo_session_file_clash(input_paths, output_paths)) {
    const RunFile& output = outputs[clash->output];
    const RunFile& other = clash->with_input ? inputs[clash->other] : outputs[clash->other];
    // The second path is shown only when a different name reaches the same file, for example
    // through a link or "..".
    throw UsageError{output.what + ", " + orvo_quoted(output.path) + ", is " + other.what +
                     (other.path == output.path ? std::string() : " (" + orvo_quoted(other.path) + ")") +
                     ": refusing to " + (clash->with_input ? "replace it" : "write it twice")};
  }
}

int run_batch(const BatchOptions& options) {
  orvoDataset dataset = orvoDataset::mot;
  if (!orvo_dataset_from_name(options.dataset, &dataset)) {
    throw UsageError{"--dataset: \"" + options.dataset + "\" is none of " + orvo_dataset_names()};
  }
  const orvoBenchmarkLayout layout = layout_of(options, dataset);
  const orvoPreprocessing preprocessing = orvo_dataset_preprocessing(layout.dataset, layout.benchmark);
  const MetricsChoice choice = parse_metrics_choice(options.metrics, false, preprocessing);
  // Without -j, one job per core, and at least one when the core count is unknown.
  const unsigned jobs = options.jobs > 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  // A shard's only output is its per-sequence files, which combine later merges.
  if (!options.shard.empty() && options.save_sequences.empty()) {
    throw UsageError{"--shard writes its part as per-sequence files: add --save-sequences DIR"};
  }
  // Plots are made only when tables are written, that is, without a shard.
  if (options.plot && options.shard.empty()) check_plots_available();
  if (!options.html.empty() && !options.shard.empty()) {
    throw UsageError{"--html writes the report of the whole run: a shard evaluates only part of it"};
  }
  ReportOptions report_options;
  report_options.dataset = dataset;
  report_options.title = layout.title();
  report_options.output_folder = options.output_folder;
  report_options.print_combined = options.print_combined;
  report_options.plot = options.plot;
  std::string why;
  {
    std::vector<std::string> names;
    if (options.classes.empty()) {
      for (const char* c : orvo_dataset_classes(dataset)) names.emplace_back(c);
    } else {
      names = split_list(options.classes);
      if (names.empty()) throw UsageError{"--classes: no class given"};
    }
    // Checks the names against the dataset and stores the accepted classes in
    // report_options.classes, which the rest of the run uses.
    if (!orvo_dataset_parse_classes(dataset, names, &report_options.classes, &why)) {
      throw UsageError{"--classes: " + why};
    }
  }
  const std::vector<std::string>& classes = report_options.classes;

  Outcomes outcomes;
  std::vector<std::string> given_trackers;
  if (!options.trackers.empty()) given_trackers = split_list(options.trackers);
  orvoBenchmarkPlan plan;
  {
    orvoWarnings list_warnings;
    // A null tracker list asks the plan for every tracker folder found.
    const bool planned = orvo_benchmark_plan(layout, options.trackers.empty() ? nullptr : &given_trackers,
                                             &plan, &list_warnings, &why);
    // Warnings are printed even when planning fails.
    for (const std::string& warning : list_warnings)
      std::fprintf(stderr, "orvo-console: warning: %s\n", warning.c_str());
    if (!planned) return fail(why);
  }
  const std::vector<orvoBenchmarkSequence>& sequence_list = plan.sequences;
  std::vector<std::string>& sequences = outcomes.sequences;
  for (const orvoBenchmarkSequence& s : sequence_list) sequences.push_back(s.name);
  std::vector<std::string>& trackers = outcomes.trackers;
  trackers = plan.trackers;
  // Each tracker is looked up among the earlier ones, so a repeat is reported by name.
  for (auto it = trackers.begin(); it != trackers.end(); ++it) {
    if (std::find(trackers.begin(), it, *it) != it)
      throw UsageError{"--trackers: tracker \"" + *it + "\" is given twice"};
  }
  // A tracker's name is a folder of its result files, a sequence's the name
  // of its per-sequence file: neither may lead out of its folder.
  for (const std::string& tracker : trackers) {
    if (!orvo_plain_name(tracker, &why))
      return fail("tracker " + orvo_quoted(tracker) + " " + why + ": it cannot name its result folder");
  }
  // Sequence names become file names only with --save-sequences, so only then are they checked.
  if (!options.save_sequences.empty()) {
    for (const std::string& sequence : sequences) {
      if (!orvo_plain_name(sequence, &why)) {
        return fail("sequence " + orvo_quoted(sequence) + " " + why +
                    ": it cannot name a per-sequence result file in " + orvo_quoted(options.save_sequences));
      }
    }
  }
  for (const std::string& tracker : trackers)
    outcomes.tracker_folders.push_back(layout.tracker_folder(tracker));

  // The Ground Truth of each sequence once, then every tracker on every
  // sequence (of this shard's part).
  const size_t count = plan.items();
  // Without --shard, the part is every item.
  const std::pair<size_t, size_t> part =
      options.shard.empty() ? std::pair<size_t, size_t>{0, count} : shard_range(options.shard, count);
  const size_t first = part.first, last = part.second;
  // Runs before any evaluation, so a clash ends the run before any result file is written.
  check_result_files(layout, sequence_list, outcomes, options, report_options, first, last);
  orvoBenchmarkRunOptions run;
  run.classes = classes;
  run.settings = choice.settings;
  run.jobs = jobs;
  run.keep_going = options.keep_going;
  run.first = first;
  run.last = last;
  // The report's pages are written as each item is evaluated, so that only
  // the items in progress hold their events.
  std::unique_ptr<orvoReportWriter> html;
  if (!options.html.empty()) {
    orvoReportSettings settings;
    settings.dataset = dataset;
    settings.benchmark = layout.title();
    // MOTChallenge reports name the preprocessing; other datasets name themselves.
    settings.preprocessing =
        dataset == orvoDataset::mot ? preprocessing_name(choice.settings.preprocessing) : orvo_dataset_title(dataset);
    settings.iou = choice.settings.iou;
    settings.classes = classes;
    settings.more = {{"GT folder", layout.gt_folder}, {"Trackers folder", layout.trackers_folder}};
    html = std::make_unique<orvoReportWriter>(options.html, settings, trackers, sequences);
    if (!html->begin(&why)) return fail("HTML report " + why);
    // Thumbnails where a sequence has the MOTChallenge layout's images.
    std::vector<std::filesystem::path> image_folders;
    bool any_images = false;
    for (const std::string& sequence : sequences) {
      std::error_code error;
      // GT at BENCH-SPLIT/SEQ/gt/gt.txt gives BENCH-SPLIT/SEQ/img1. A sequence without that
      // folder, or of another dataset, gets an empty path.
      const std::filesystem::path folder =
          std::filesystem::path(layout.gt_file(sequence)).parent_path().parent_path() / "img1";
      image_folders.push_back(dataset == orvoDataset::mot && std::filesystem::is_directory(folder, error)
                                  ? folder
                                  : std::filesystem::path());
      any_images = any_images || !image_folders.back().empty();
    }
    // The painter is set up only when at least one sequence has images. Only then does the run set
    // analysed_rows.
    if (orvoReportPainter paint = any_images ? report_thumbnail_painter() : orvoReportPainter()) {
      html->set_images({[image_folders](size_t sequence, int32_t frame) {
                          if (image_folders[sequence].empty() || frame < 0) return std::string();
                          char name[32];
                          for (const char* extension : {".jpg", ".png"}) {
                            // Frame 42 gives "000042.jpg", then "000042.png". Frames without
                            // either file, or negative frames, get no image.
                            std::snprintf(name, sizeof name, "%06d%s", frame, extension);
                            const std::filesystem::path file = image_folders[sequence] / name;
                            std::error_code error;
                            if (std::filesystem::is_regular_file(file, error)) return file.string();
                          }
                          return std::string();
                        },
                        std::move(paint)});
      run.analysed_rows = true;
    }
    // Captures html by reference; html is declared before the run and outlives it.
    run.analysed = [&html](size_t item, const orvoStandardAnalysis& analysis, const orvoAnalysedRows& rows) {
      html->write_sequence(item, analysis, rows);
    };
  }
  orvoBenchmarkOutcome outcome;
  {
    // Scoped so that the destructor clears the bar before the warnings below are printed.
    Progress progress(last - first);
    // Counts only this shard's items, matching the total the bar was given.
    run.progress = [&progress](size_t, size_t) { progress.step(); };
    orvo_benchmark_run(plan, run, &outcome);
  }
  for (const std::string& warning : outcome.warnings)
    std::fprintf(stderr, "orvo-console: warning: %s\n", warning.c_str());
  const bool failed = outcome.failed();
  // Without --keep-going, the first error ends the command. With it, errors stay per item and the
  // exit status becomes kExitFailure.
  if (failed && !options.keep_going) return fail(outcome.first_error());
  outcomes.results = std::move(outcome.results);
  outcomes.errors = std::move(outcome.errors);
  std::vector<std::string>& errors = outcomes.errors;

  int status = failed ? kExitFailure : 0;
  if (!options.save_sequences.empty()) {
    orvoSequenceFile file;
    file.run = {dataset, layout.benchmark, layout.split, choice.settings, classes, trackers, sequences};
    // Absolute, so that combine places the files wherever it runs.
    std::error_code error;
    // Example: "trackers/" resolves to "/work/trackers/", whose empty filename makes the next line
    // drop the trailing separator.
    std::filesystem::path root = std::filesystem::absolute(layout.trackers_root(), error).lexically_normal();
    if (error) return fail("trackers folder " + orvo_file_message(layout.trackers_root(), error.message()));
    if (root.filename().empty()) root = root.parent_path();
    file.trackers_folder = root.string();
    // Writes one file per item of this shard's part, with its error text next to its results.
    for (size_t k = first; k < last; ++k) {
      file.tracker = trackers[k / sequences.size()];
      file.sequence = sequences[k % sequences.size()];
      file.error = errors[k];
      file.results = outcomes.results[k];
      if (!orvo_write_sequence_file(options.save_sequences, file, &why))
        return fail("per-sequence result " + why);
    }
  }
  // A shard's part is written; its tables and files are combine's.
  if (!options.shard.empty()) return status;
  // report receives the status so far and returns the final one.
  status = report(outcomes, choice, report_options, status);
  // A failure to finish the HTML report replaces the status from report.
  if (html && !html->finish(outcomes.results, outcomes.errors, report_plot_figures(), &why))
    status = fail("HTML report " + why);
  return status;
}

}  // namespace

// Sets up the batch command's options and hands the parsed values to run_batch through
// run_command.
int batch_main(int argc, char** argv) {
  CLI::App app{
      "Evaluates trackers on every sequence of a benchmark (MOTChallenge, KITTI or BDD100K), in parallel, "
      "prints "
      "a table per tracker and class and writes <class>_summary.txt and <class>_detailed.csv for each "
      "tracker.",
      "orvo-console batch"};
  BatchOptions options;
  app.add_option("--dataset", options.dataset, "mot, kitti, bdd100k, mots or kitti-mots: the benchmark's format and layout")
      ->type_name("NAME")
      ->default_val("mot");
  app.add_option("--gt-folder", options.layout.gt_folder,
                 "mot: folder of BENCH-SPLIT/<seq>/gt/gt.txt, <seq>/seqinfo.ini and seqmaps/BENCH-SPLIT.txt; "
                 "kitti: folder of label_02/<seq>.txt and evaluate_tracking.seqmap.SPLIT; bdd100k: folder of "
                 "<video>.json; mots: as mot, BENCH MOTS; kitti-mots: folder of label_02/<seq>.txt and "
                 "evaluate_mots.seqmap.SPLIT")
      ->type_name("FOLDER")
      ->required();
  app.add_option("--trackers-folder", options.layout.trackers_folder,
                 "mot, mots: folder of BENCH-SPLIT/<tracker>/data/<seq>.txt; kitti, bdd100k, kitti-mots: folder of "
                 "<tracker>/data/<seq>.txt or .json")
      ->type_name("FOLDER")
      ->required();
  app.add_option("--benchmark", options.benchmark,
                 "mot: benchmark name (default MOT17; MOT15 and MOT20 choose their preprocessing)")
      ->type_name("NAME");
  app.add_option("--split", options.split, "split name (default: train for mot, training for kitti)")
      ->type_name("NAME");
  app.add_option("--seqmap", options.layout.seqmap,
                 "sequence list (default: GT_FOLDER/seqmaps/BENCH-SPLIT.txt; kitti: "
                 "GT_FOLDER/evaluate_tracking.seqmap.SPLIT)")
      ->type_name("FILE");
  app.add_option("--seq-lengths", options.seq_lengths,
                 "the sequences to evaluate and their frames, in place of the sequence list: SEQ=FRAMES,... "
                 "(mot: no seqinfo.ini is read for a sequence with a length; SEQ alone reads it)")
      ->type_name("LIST");
  app.add_flag("--skip-split-folder", options.layout.skip_split_folder,
               "mot: sequences and trackers directly under the GT and trackers folders, without BENCH-SPLIT/ "
               "(as DanceTrack and SportsMOT are laid out)");
  app.add_option(
         "--tracker-sub-folder", options.layout.tracker_sub_folder,
         "the folder of each tracker that holds its files (default: data; empty: the tracker's folder)")
      ->type_name("NAME")
      ->default_val("data");
  app.add_option("--gt-loc-format", options.layout.gt_loc_format,
                 "mot: where a sequence's GT file is (default: '{gt_folder}/{seq}/gt/gt.txt', {gt_folder} "
                 "being GT_FOLDER/BENCH-SPLIT)")
      ->type_name("FORMAT");
  app.add_option(
         "--classes", options.classes,
         "comma-separated classes (default: the dataset's: pedestrian; car,pedestrian; pedestrian,rider,"
         "car,bus,truck,train,motorcycle,bicycle)")
      ->type_name("LIST");
  app.add_option("--trackers", options.trackers,
                 "comma-separated trackers (default: every folder of the trackers folder)")
      ->type_name("LIST");
  app.add_option("--output-folder", options.output_folder,
                 "write the result files to FOLDER/<tracker>/ (default: the tracker's own folder)")
      ->type_name("FOLDER");
  // The job count is read as a decimal number; 0, the default, means one job per core.
  as_decimal_number(app.add_option("-j,--jobs", options.jobs,
                                   "evaluations run at once (default: one per core); with fewer sequences "
                                   "than jobs, each shares its frames among the rest"));
  app.add_flag("--keep-going", options.keep_going,
               "skip a sequence whose files are missing or broken, say so in the table, and exit with 1");
  // Adds the options that fill print_combined and plot.
  add_report_options(app, options.print_combined, options.plot);
  app.add_option(
         "--shard", options.shard,
         "evaluate only the K-th of N equal parts of the (tracker, sequence) list and write them as "
         "per-sequence files (needs --save-sequences); `orvo-console combine` makes the tables and files")
      ->type_name("K/N");
  app.add_option("--save-sequences", options.save_sequences,
                 "also write each tracker's result on each sequence to FOLDER/<tracker>/<sequence>.json")
      ->type_name("FOLDER");
  app.add_option("--html", options.html,
                 "also write a report to open in a browser: FOLDER/index.html with the tables, charts and "
                 "comparison plots, and a page per tracker and MOTChallenge sequence with its HOTA curves, "
                 "errors per frame, track timelines and events")
      ->type_name("FOLDER");
  add_metric_choice_options(
      app, options.metrics, kBatchMetrics,
      "mot20 for MOT20, none for MOT15, else mot17, as the reference evaluator; KITTI and "
      "BDD100K have their own");
  use_console_style(app);
  return run_command(app, argc, argv, [&] {
    // run_batch treats an empty string as "not given", so an explicitly empty value such as
    // "--shard=" would otherwise be silently ignored.
    for (const auto& [option, value] :
         {std::pair("--shard", &options.shard), std::pair("--save-sequences", &options.save_sequences),
          std::pair("--html", &options.html)}) {
      if (app.count(option) > 0 && value->empty())
        throw UsageError{std::string(option) + ": the value is empty"};
    }
    return run_batch(options);
  });
}
