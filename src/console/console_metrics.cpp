/*
 * Implements the metrics evaluation of one sequence. evaluate_with_metrics first refuses every bad
 * combination of options, then loads both files into a session and computes the standard metrics
 * before anything is written. These are either one MOTChallenge result or one result per class for
 * the other datasets. Only then does it run the seed evaluation with its reports, and it prints
 * the per-family sections and writes CSV, JSON, events, track summaries and the HTML report from
 * the stored outcome. The file writers send "-" to standard output and otherwise replace a file
 * only on commit.
 */
#include "console/console_metrics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "base/orvo_files.h"
#include "console/console_evaluate.h"
#include "datasets/orvo_dataset.h"
#include "eval/orvo_events_eval_report.h"
#include "events/orvo_event_mot.h"
#include "metrics/orvo_metrics_events_csv.h"
#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_metrics_table.h"
#include "console/console_plots.h"
#include "report/orvo_report.h"
#include "session/orvo_class_totals.h"

namespace {

// add_metric_choice_options compares the command's default with this value to decide whether seed
// is offered in the help.
constexpr char kDefaultMetrics[] = "seed";

std::string boxed_title(const std::string& title) {
  // Builds a 53-dash rule, pads the title line to 50 characters and closes it with "---". For
  // example, "---  HOTA" (9 characters) gets 41 spaces and then "---", 53 in all. A line of 50 or
  // more characters is not padded.
  const std::string rule(53, '-');
  std::string line = "---  " + title;
  if (line.size() < 50) line += std::string(50 - line.size(), ' ');
  return rule + "\n" + line + "---\n" + rule + "\n";
}

// The sections after the full report: each family's headline values, as the
// reference's summary gives them (fractions in percent).
void print_sections(const orvoMetricsResult& result, const MetricsChoice& choice,
                    const std::string& class_name = std::string(),
                    const char* dataset_preprocessing = nullptr) {
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    // Each family is printed from a copy that has only that family's bit set, so
    // orvo_metrics_summary gives just its values.
    if (!(result.families & family.bit)) continue;
    orvoMetricsResult part = result;
    part.families = family.bit;
    const std::string title = std::string("Standard metrics: ") + family.title +
                              (class_name.empty() ? std::string() : ", class " + class_name);
    std::printf("\n%s", boxed_title(title).c_str());
    // The dataset title, when given, replaces the MOTChallenge preprocessing name in the threshold
    // line.
    const char* preprocessing =
        dataset_preprocessing ? dataset_preprocessing : preprocessing_name(choice.settings.preprocessing);
    switch (family.threshold) {
      case orvoFamilyThreshold::hota_alphas:
        std::printf("---  IoU thresholds 0.05 to 0.95, preprocessing: %s, fractions in %%\n", preprocessing);
        break;
      case orvoFamilyThreshold::none:
        std::printf("---  after preprocessing: %s\n", preprocessing);
        break;
      case orvoFamilyThreshold::iou:
        std::printf("---  IoU threshold: %g, preprocessing: %s, fractions in %%\n", choice.settings.iou,
                    preprocessing);
        break;
    }
    for (const auto& [name, text] : orvo_metrics_summary(part)) {
      // The name and its colon are left-aligned in 12 columns before the value text.
      std::printf("---  %-12s %s\n", (name + ":").c_str(), text.c_str());
    }
    std::printf("%s", std::string(53, '-').append("\n").c_str());
  }
}

nlohmann::ordered_json seed_json(const orvoEventsEval& c) {
  // ordered_json keeps the keys in insertion order: the thresholds, the frames, the F-Measure, the
  // integer counts and then the float bar values.
  nlohmann::ordered_json seed;
  seed["coverage_threshold"] = c.coverage_threshold;
  seed["occlusion_threshold"] = c.occlusion_threshold;
  seed["frames"] = c.frame_count();
  seed["F-Measure"] = c.fmeasure;
  const std::pair<const char*, int32_t> counts[] = {{"FN", c.fn}, {"FP", c.fp},   {"MT", c.mt},  {"MO", c.mo},
                                                    {"CD", c.cd}, {"FIT", c.fit}, {"FIO", c.fio}};
  for (const auto& [name, value] : counts) seed[name] = value;
  const std::pair<const char*, float> bars[] = {
      {"FNbar", c.fnbar},   {"FPbar", c.fpbar},   {"MTbar", c.mtbar}, {"MObar", c.mobar}, {"CDbar", c.cdbar},
      {"FITbar", c.fitbar}, {"FIObar", c.fiobar}, {"TPbar", c.tpbar}, {"OPbar", c.opbar}};
  for (const auto& [name, value] : bars) seed[name] = value;
  return seed;
}

// The options whose file is standard output ("-"): that file is then all
// that standard output carries.
std::vector<const char*> standard_output_options(const MetricsOptions& metrics) {
  std::vector<const char*> options;
  // The pairs hold references to the option strings, so no path is copied.
  for (const auto& [option, path] : {std::pair<const char*, const std::string&>{"--json", metrics.json},
                                     {"--csv", metrics.csv},
                                     {"--events", metrics.events},
                                     {"--tracks", metrics.tracks}}) {
    if (orvo_is_standard_stream(path)) options.push_back(option);
  }
  return options;
}

int32_t parse_seq_length(const std::string& text) {
  int32_t length = 0;
  // A text that is not decimal, or a value below 1 (0 included), is a usage error.
  if (!parse_decimal(text, length) || length < 1) {
    throw UsageError{"--seq-length: \"" + text + "\" is not a positive number of frames"};
  }
  return length;
}

// What --dataset and --classes ask for.
struct DatasetChoice {
  orvoDataset dataset = orvoDataset::mot;
  std::vector<std::string> classes;
};

DatasetChoice parse_dataset_choice(const MetricsOptions& metrics) {
  DatasetChoice choice;
  if (!orvo_dataset_from_name(metrics.dataset, &choice.dataset)) {
    throw UsageError{"--dataset: \"" + metrics.dataset + "\" is none of " + orvo_dataset_names()};
  }
  std::vector<std::string> names;
  // Without --classes, the dataset's own classes are used. A given list drops empty items, so
  // "car,,pedestrian" gives car and pedestrian, and a list of only commas is refused.
  if (metrics.classes.empty()) {
    for (const char* c : orvo_dataset_classes(choice.dataset)) names.emplace_back(c);
  } else {
    for (std::string& item : split_comma_list(metrics.classes)) {
      if (!item.empty()) names.push_back(std::move(item));
    }
    if (names.empty()) throw UsageError{"--classes: no class given"};
  }
  std::string why;
  if (!orvo_dataset_parse_classes(choice.dataset, names, &choice.classes, &why))
    throw UsageError{"--classes: " + why};
  // MOTChallenge returns before the checks below, because those options exist for its files.
  if (choice.dataset == orvoDataset::mot) return choice;
  const char* name = orvo_dataset_title(choice.dataset);
  // MOTS Challenge sequences have a seqinfo.ini too.
  const bool seqinfo = orvo_dataset_descriptor(choice.dataset).seqinfo;
  // --seqinfo is refused only for datasets whose descriptor has no seqinfo.ini. The other options
  // are refused for every dataset except MOTChallenge.
  const std::pair<const char*, bool> refused[] = {{"--preproc", !metrics.preprocessing.empty()},
                                                  {"--seqinfo", !metrics.seqinfo.empty() && !seqinfo},
                                                  {"--events", !metrics.events.empty()},
                                                  {"--tracks", !metrics.tracks.empty()}};
  for (const auto& [option, used] : refused) {
    if (used) {
      throw UsageError{std::string(option) + " is for MOTChallenge files; " + name +
                       " files have their own preprocessing and frames (--seq-length)"};
    }
  }
  if (choice.dataset == orvoDataset::bdd100k && !metrics.seq_length.empty()) {
    throw UsageError{"--seq-length: a BDD100K Ground Truth file lists its frames"};
  }
  return choice;
}

// The standard metrics of the loaded session, computed before anything is
// written, so that a sequence they refuse (an ID twice in a frame) leaves no
// report or brief line behind.
struct StandardOutcome {
  std::vector<orvoMetricsResult> results;  // one per class; MOTChallenge: the one
  uint32_t frames = 0;
  // This is passed to the HTML sequence page to pick its frames.
  int32_t length = 0;  // seqLength; 0: the frames the files name
  // It is filled only when events, tracks or HTML output asks for the per-frame events.
  orvoMetricsEvents events;
};

// A dataset's per-class metrics; false with *why naming the file.
bool compute_class_metrics(const orvoSession& session, const Options& options, const MetricsOptions& metrics,
                           const MetricsChoice& choice, const DatasetChoice& dataset,
                           StandardOutcome* outcome, std::string* why) {
  // When no family is asked for, nothing is computed and results stays empty.
  if (choice.settings.families == 0) return true;
  orvoStandardRun run;
  run.settings = choice.settings;
  run.settings.threads = 0;  // the one sequence on every core
  run.dataset = dataset.dataset;
  run.gt_name = options.gt.path;
  run.e_name = options.e.path;
  // --seqinfo and --seq-length are refused together in evaluate_with_metrics, so at most one of
  // them sets run.length.
  if (!metrics.seq_length.empty()) run.length = parse_seq_length(metrics.seq_length);
  if (!metrics.seqinfo.empty() && !orvo_mot_read_seqinfo(metrics.seqinfo, &run.length, why)) return false;
  // Fills one result per class, in the order of dataset.classes, along with the frame count.
  return session.class_metrics(run, dataset.classes, &outcome->results, why, &outcome->frames);
}

// A dataset's per-class metrics of the loaded session: the sections, the CSV
// and the JSON a block per class and combined class.
int class_metrics(const orvoSession& session, const Options& options, const MetricsOptions& metrics,
                  const MetricsChoice& choice, const DatasetChoice& dataset, bool seed,
                  const StandardOutcome& outcome) {
  const std::vector<orvoMetricsResult>& results = outcome.results;
  // Each class's sequence as a combination, and the combined classes.
  orvoClassTotals totals;
  const uint32_t frames = outcome.frames;
  std::string why;
  const char* title = orvo_dataset_title(dataset.dataset);
  if (choice.settings.families != 0) {
    // Any output sent to standard output suppresses every section, so that stream carries only
    // that file.
    const bool sections = standard_output_options(metrics).empty();
    // totals is filled only when families were computed. Otherwise results is empty, and the CSV
    // loop below never indexes totals.classes.
    totals = orvo_class_totals_of_sequence(dataset.dataset, dataset.classes, results);
    for (size_t c = 0; c < results.size(); ++c) {
      if (sections) print_sections(results[c], choice, dataset.classes[c], title);
    }
    for (const orvoNamedResult& cc : totals.combined) {
      if (sections) print_sections(cc.result, choice, cc.name, title);
    }
    // The flush is checked so that a failed write to standard output ends the run with
    // kExitFailure.
    if (std::fflush(stdout) != 0) return fail("the metrics could not be written to standard output");
  }

  const std::string& name = sequence_path(options);
  if (!metrics.csv.empty()) {
    std::string text;
    // The row is named by the sequence path's stem; for example, "/data/MOT17-02.txt" gives
    // "MOT17-02".
    const orvoMetricsRow row_name{std::filesystem::path(name).stem().string(), {}};
    for (size_t c = 0; c < results.size(); ++c) {
      const orvoMetricsRow row{row_name.name, results[c]};
      // Each class block is a "class,<name>" line followed by its detailed CSV. Blocks are joined
      // by CRLF, with none before the first.
      text += (text.empty() ? "" : "\r\n") + std::string("class,") + dataset.classes[c] + "\r\n" +
              orvo_metrics_detailed_csv({&row, 1}, totals.classes[c]);
    }
    for (const auto& [class_name, result] : totals.combined) {
      // Combined classes have no per-sequence row, only their combined result.
      text += "\r\nclass," + class_name + "\r\n" + orvo_metrics_detailed_csv({}, result);
    }
    if (!write_text_file(metrics.csv, text, &why)) return fail("CSV " + why);
  }
  if (!metrics.json.empty()) {
    nlohmann::ordered_json json;
    json["sequence"] = orvo_events_eval_sequence_name(name);
    json["gt_file"] = options.gt.path;
    json["e_file"] = options.e.path;
    if (seed) json["seed"] = seed_json(session.context());
    if (!results.empty()) {
      // Values marked whole are stored as JSON integers, and the others as floating point.
      auto values = [](const orvoMetricsResult& result, bool whole_combination) {
        nlohmann::ordered_json object;
        for (const orvoMetricValue& v : orvo_metrics_values(result, whole_combination)) {
          if (v.whole) {
            object[v.name] = static_cast<int64_t>(v.value);
          } else {
            object[v.name] = v.value;
          }
        }
        return object;
      };
      nlohmann::ordered_json standard;
      standard["iou_threshold"] = choice.settings.iou;
      standard["dataset"] = orvo_dataset_name(dataset.dataset);
      standard["preprocessing"] = title;
      standard["frames"] = frames;
      nlohmann::ordered_json classes = nlohmann::ordered_json::object();
      for (size_t c = 0; c < results.size(); ++c) classes[dataset.classes[c]] = values(results[c], false);
      standard["classes"] = classes;
      if (!totals.combined.empty()) {
        nlohmann::ordered_json together = nlohmann::ordered_json::object();
        // The second argument of values is true for the combined classes and false for the single
        // classes.
        for (const auto& [class_name, result] : totals.combined) together[class_name] = values(result, true);
        standard["combined_classes"] = together;
      }
      json["standard"] = standard;
    }
    if (!write_text_file(metrics.json, json.dump(2) + "\n", &why)) return fail("JSON " + why);
  }
  return 0;
}

// The standard metrics of MOTChallenge (and event) files; false with *why
// naming the file.
bool compute_standard_metrics(const orvoSession& session, const Options& options,
                              const MetricsOptions& metrics, const MetricsChoice& choice,
                              StandardOutcome* outcome, std::string* why) {
  // There is one result slot, written by session.standard_metrics below.
  outcome->results.assign(1, orvoMetricsResult{});
  orvoStandardRun run;
  run.settings = choice.settings;
  run.settings.threads = 0;  // the one sequence on every core
  run.gt_name = options.gt.path;
  run.e_name = options.e.path;
  if (!metrics.seqinfo.empty()) {
    orvoWarnings warnings;
    // The warnings are printed even when reading fails. The reason is then prefixed, and
    // run.length is left as the read left it.
    const bool read = orvo_mot_read_seqinfo(metrics.seqinfo, &run.length, why, &warnings);
    for (const std::string& warning : warnings)
      std::fprintf(stderr, "orvo-console: warning: sequence information %s\n", warning.c_str());
    if (!read) {
      *why = "sequence information " + *why;
      return false;
    }
  }
  if (!metrics.seq_length.empty()) run.length = parse_seq_length(metrics.seq_length);
  orvoMetricsSequence sequence;
  // The per-frame events are collected only when the events, tracks or HTML output will use them.
  const bool with_events = !metrics.events.empty() || !metrics.tracks.empty() || !metrics.html.empty();
  // The requested length (0 when none was given) is kept for the HTML sequence page.
  outcome->length = run.length;
  if (!session.standard_metrics(run, &outcome->results.front(), why, &sequence,
                                with_events ? &outcome->events : nullptr)) {
    return false;
  }
  outcome->frames = sequence.frame_count();
  return true;
}

// The standard metrics of the loaded session: the sections, the CSV and the
// JSON (with the seed evaluation's values when it ran).
int standard_metrics(const orvoSession& session, const Options& options, const MetricsOptions& metrics,
                     const MetricsChoice& choice, bool seed, const StandardOutcome& outcome) {
  const orvoMetricsResult none{};  // no family asked for: the JSON holds the full report's values
  // When no family was computed, outcome.results is empty, and this default result stands in for
  // the CSV and JSON code below.
  const orvoMetricsResult& result = outcome.results.empty() ? none : outcome.results.front();
  const uint32_t frames = outcome.frames;
  const orvoMetricsEvents& events = outcome.events;
  std::string why;
  if (choice.settings.families != 0) {
    if (standard_output_options(metrics).empty()) print_sections(result, choice);
    if (std::fflush(stdout) != 0) return fail("the metrics could not be written to standard output");
    // Events and track summaries are written only with families, which evaluate_with_metrics
    // already requires for those options.
    if (!metrics.events.empty() && !write_stream_file(metrics.events, &why, [&](std::FILE* out) {
          return orvo_metrics_write_box_events(out, events);
        })) {
      return fail("events " + why);
    }
    if (!metrics.tracks.empty() && !write_stream_file(metrics.tracks, &why, [&](std::FILE* out) {
          return orvo_metrics_write_track_summaries(out, events);
        })) {
      return fail("track summaries " + why);
    }
  }

  const std::string& name = sequence_path(options);
  if (!metrics.csv.empty()) {
    const orvoMetricsRow row{std::filesystem::path(name).stem().string(), result};
    if (!write_text_file(metrics.csv,
                         orvo_metrics_detailed_csv({&row, 1}, orvo_metrics_combine({&result, 1})), &why)) {
      return fail("CSV " + why);
    }
  }
  if (!metrics.json.empty()) {
    nlohmann::ordered_json json;
    json["sequence"] = orvo_events_eval_sequence_name(name);
    json["gt_file"] = options.gt.path;
    json["e_file"] = options.e.path;
    if (seed) json["seed"] = seed_json(session.context());
    // The standard block appears only when the result holds some family. Otherwise the JSON
    // carries the sequence, the file names and the seed values.
    if (result.families != 0) {
      nlohmann::ordered_json standard;
      standard["iou_threshold"] = choice.settings.iou;
      standard["preprocessing"] = preprocessing_name(choice.settings.preprocessing);
      standard["frames"] = frames;
      for (const orvoMetricValue& v : orvo_metrics_values(result, false)) {
        if (v.whole) {
          standard[v.name] = static_cast<int64_t>(v.value);
        } else {
          standard[v.name] = v.value;
        }
      }
      json["standard"] = standard;
    }
    if (!write_text_file(metrics.json, json.dump(2) + "\n", &why)) return fail("JSON " + why);
  }
  return 0;
}

// The HTML report of the one sequence: its page from the events (MOTChallenge
// files), and the index.
int write_html_report(const Options& options, const MetricsOptions& metrics, const MetricsChoice& choice,
                      const DatasetChoice& dataset, StandardOutcome&& outcome) {
  orvoReportSettings settings;
  settings.dataset = dataset.dataset;
  settings.preprocessing = dataset.dataset == orvoDataset::mot ? preprocessing_name(choice.settings.preprocessing)
                                                                : orvo_dataset_title(dataset.dataset);
  settings.iou = choice.settings.iou;
  settings.classes = dataset.classes;
  settings.more = {{"GT file", options.gt.path}, {"Tracker file", options.e.path}};
  const std::string tracker = std::filesystem::path(options.e.path).stem().string();
  const std::string sequence = std::filesystem::path(sequence_path(options)).stem().string();
  // An empty file stem falls back to "tracker" or "sequence", so that the report never shows an
  // empty name.
  orvoReportWriter writer(metrics.html, settings, {tracker.empty() ? std::string("tracker") : tracker},
                          {sequence.empty() ? std::string("sequence") : sequence});
  std::string why;
  if (!writer.begin(&why)) return fail("HTML report " + why);
  // A sequence page is written only for MOTChallenge results. Its events are moved into the
  // analysis, which is why the outcome is taken as an rvalue and is not used afterwards.
  if (dataset.dataset == orvoDataset::mot && !outcome.results.empty()) {
    orvoStandardRun run;
    run.settings = choice.settings;
    run.length = outcome.length;
    std::vector<int32_t> frames = orvo_standard_frames(outcome.events, outcome.length);
    const orvoStandardAnalysis analysis(run, outcome.results.front(), std::move(outcome.events), std::move(frames));
    writer.write_sequence(0, analysis);
  }
  // Finishes the report with the one tracker's results and an empty error, meaning no failure.
  if (!writer.finish({outcome.results}, {std::string()}, report_plot_figures(), &why))
    return fail("HTML report " + why);
  return 0;
}

}  // namespace

// Writes text to path through write_stream_file. The fwrite count is not checked here.
bool write_text_file(const std::string& path, const std::string& text, std::string* why) {
  return write_stream_file(path, why, [&](std::FILE* out) {
    std::fwrite(text.data(), 1, text.size(), out);
    return true;  // commit() reports a short write
  });
}

bool write_stream_file(const std::string& path, std::string* why,
                       const std::function<bool(std::FILE*)>& write) {
  // "-" writes to standard output, which is flushed and checked for its error flag. No temporary
  // file is used.
  if (orvo_is_standard_stream(path)) {
    if (!write(stdout) || std::fflush(stdout) != 0 || std::ferror(stdout)) {
      *why = "standard output: could not be written";
      return false;
    }
    return true;
  }
  // The data is written into orvoReplacingFile, and only commit() puts it in place of path.
  orvoReplacingFile out;
  if (!out.open(path, why)) return false;
  if (!write(out.file())) {
    // Not committed: the temporary file goes, what was there stays.
    const int error = errno;
    *why = orvo_file_message(path, std::string("could not be written: ") + std::strerror(error));
    return false;
  }
  return out.commit(why);
}

// Any preprocessing value other than MOT17 and MOT20 is named "none".
const char* preprocessing_name(orvoPreprocessing preprocessing) {
  switch (preprocessing) {
    case orvoPreprocessing::mot17:
      return "MOT17";
    case orvoPreprocessing::mot20:
      return "MOT20";
    case orvoPreprocessing::none:
      break;
  }
  return "none";
}

void add_metric_choice_options(CLI::App& app, MetricsOptions& options, const std::string& default_metrics,
                               const std::string& default_preproc) {
  options.metrics = default_metrics;
  // seed is offered in the help only when it is the command's default metric.
  const bool seed = default_metrics == kDefaultMetrics;
  app.add_option("--metrics", options.metrics,
                 std::string("comma-separated metric families: ") + (seed ? "seed (the full report), " : "") +
                     orvo_metric_family_names() + " (default: " + default_metrics + ")")
      ->type_name("LIST");
  app.add_option("--iou", options.iou, "IoU a match needs in CLEAR, Identity and VACE, above 0 and at most 1")
      ->type_name("NUMBER")
      ->default_val("0.5");
  app.add_option("--preproc", options.preprocessing,
                 "MOTChallenge preprocessing of the standard metrics: mot17, mot20 or none (default: " +
                     default_preproc + ")")
      ->type_name("NAME");
}

void add_metrics_options(CLI::App& app, MetricsOptions& options) {
  // The metrics command's defaults are the seed evaluation and MOT17 preprocessing.
  add_metric_choice_options(app, options, kDefaultMetrics, "mot17");
  app.add_option("--seqinfo", options.seqinfo,
                 "seqinfo.ini of the sequence: the standard metrics count frames 1 to its seqLength")
      ->type_name("FILE");
  app.add_option("--json", options.json,
                 "write every computed value to FILE as JSON; \"-\": standard output, without the sections")
      ->type_name("FILE");
  app.add_option(
         "--csv", options.csv,
         "write the standard metrics to FILE as CSV with the reference's columns (\"-\" as for --json)")
      ->type_name("FILE");
  app.add_option(
         "--events", options.events,
         "write the standard metrics' per-frame events to FILE as CSV, one row per box per frame (\"-\" as "
         "for --json)")
      ->type_name("FILE");
  app.add_option("--tracks", options.tracks,
                 "write each track's summary to FILE as CSV (\"-\" as for --json)")
      ->type_name("FILE");
  app.add_option("--html", options.html,
                 "write a report to open in a browser to FOLDER: index.html with the values and, for "
                 "MOTChallenge files, the sequence's page with its HOTA curves, errors per frame, track "
                 "timelines and events")
      ->type_name("FOLDER");
  app.add_option(
         "--dataset", options.dataset,
         "mot, kitti, bdd100k, mots or kitti-mots: the files' format and the standard metrics' preprocessing; "
         "the others than mot give a result per class")
      ->type_name("NAME")
      ->default_val("mot");
  app.add_option("--classes", options.classes,
                 "comma-separated classes of the standard metrics (default: the dataset's: pedestrian; "
                 "car,pedestrian; pedestrian,rider,car,bus,truck,train,motorcycle,bicycle)")
      ->type_name("LIST");
  app.add_option("--seq-length", options.seq_length,
                 "frames of the sequence (MOTChallenge: 1 to N, in place of --seqinfo; KITTI: 0 to N-1; "
                 "default: the frames the files name)")
      ->type_name("NUMBER");
  app.footer(
      "orvo-console batch --help: every tracker on every sequence of a MOTChallenge, KITTI or BDD100K "
      "benchmark.\n"
      "orvo-console combine --help: the per-sequence files of batch's shards as the files of one run.");
}

MetricsChoice parse_metrics_choice(const MetricsOptions& options, bool allow_seed,
                                   orvoPreprocessing default_preproc) {
  MetricsChoice choice;
  choice.settings.families = 0;
  // Family bits are OR'd together, so a family named twice counts once. seed is accepted only
  // where allow_seed is true; anywhere else it is an unknown name.
  for (const std::string& item : split_comma_list(options.metrics)) {
    if (const orvoMetricFamily* family = orvo_metric_family(item)) {
      choice.settings.families |= family->bit;
    } else if (item == "seed" && allow_seed) {
      choice.seed = true;
    } else {
      throw UsageError{"--metrics: \"" + item + "\" is none of " + (allow_seed ? "seed, " : "") +
                       orvo_metric_family_names()};
    }
  }
  choice.settings.iou = parse_number(options.iou, "--iou");
  // Written as a negated range so that a NaN from parse_number is refused as well: both
  // comparisons are false for NaN.
  if (!(choice.settings.iou > 0.0 && choice.settings.iou <= 1.0)) {
    throw UsageError{"--iou: \"" + options.iou + "\" is not above 0 and at most 1"};
  }
  // An absent --preproc takes the caller's default.
  if (options.preprocessing.empty()) {
    choice.settings.preprocessing = default_preproc;
  } else if (options.preprocessing == "mot17") {
    choice.settings.preprocessing = orvoPreprocessing::mot17;
  } else if (options.preprocessing == "mot20") {
    choice.settings.preprocessing = orvoPreprocessing::mot20;
  } else if (options.preprocessing == "none") {
    choice.settings.preprocessing = orvoPreprocessing::none;
  } else {
    throw UsageError{"--preproc: \"" + options.preprocessing + "\" is none of mot17, mot20, none"};
  }
  return choice;
}

int evaluate_with_metrics(const Options& options, const MetricsOptions& metrics) {
  const MetricsChoice choice = parse_metrics_choice(metrics, true, orvoPreprocessing::mot17);
  // The report and brief files come only from the seed evaluation.
  if (!choice.seed && (!options.report.empty() || !options.brief.empty())) {
    throw UsageError{"--report and --brief write the full report: add seed to --metrics"};
  }
  for (const auto& [option, path] : {std::pair<const char*, const std::string&>{"--csv", metrics.csv},
                                     {"--events", metrics.events},
                                     {"--tracks", metrics.tracks},
                                     {"--html", metrics.html}}) {
    // These outputs all come from the standard metrics, so they need at least one family.
    if (!path.empty() && choice.settings.families == 0) {
      throw UsageError{std::string(option) + " writes the standard metrics: add " +
                       orvo_metric_family_names() + " to --metrics"};
    }
  }
  // A file on standard output is all it carries: no sections, no report.
  const std::vector<const char*> to_output = standard_output_options(metrics);
  // Standard output can carry at most one file.
  if (to_output.size() > 1) {
    throw UsageError{std::string(to_output[0]) + " and " + to_output[1] +
                     " both name standard output (\"-\"): give a file to all but one"};
  }
  // With seed, the full report goes to standard output unless --report names a real file, and it
  // would then be mixed into the "-" output.
  if (!to_output.empty() && choice.seed &&
      (options.report.empty() || orvo_is_standard_stream(options.report))) {
    throw UsageError{std::string(to_output[0]) +
                     " -: standard output would carry the full report too: give --report FILE, or leave seed "
                     "out of --metrics"};
  }
  const DatasetChoice dataset = parse_dataset_choice(metrics);
  if (dataset.dataset != orvoDataset::mot) {
    for (const auto& [option, source] : {std::pair<const char*, const SetSource&>{"--gt-format", options.gt},
                                         {"--e-format", options.e}}) {
      // A dataset's files always use its own reader, so a format choice for either side is
      // refused.
      if (source.format != orvoFileFormat::automatic)
        throw UsageError{std::string(option) + " chooses among text, XML and MOTChallenge files; a dataset's "
                         "files are read as the dataset's"};
    }
  }
  if (!metrics.seqinfo.empty() && !metrics.seq_length.empty()) {
    throw UsageError{"--seqinfo and --seq-length both give the frames: give one"};
  }
  // Parsed here only to refuse a bad value before any file is loaded. The value is parsed again
  // where the metrics are computed.
  if (!metrics.seq_length.empty()) parse_seq_length(metrics.seq_length);
  const float coverage = parse_threshold(options.coverage, "--coverage");
  const float occlusion = parse_threshold(options.occlusion, "--occlusion");
  // An empty --types leaves types empty, which is filled below for datasets other than
  // MOTChallenge.
  std::vector<int32_t> types = options.types.empty() ? std::vector<int32_t>{} : parse_types(options.types);

  orvoSession session;
  std::string error;
  if (dataset.dataset == orvoDataset::mot) {
    if (!load_sets(session, options, error)) return fail(error);
  } else {
    const orvoDatasetFormat format = orvo_dataset_format(dataset.dataset);
    if (!load_sets(session, options, error, &format)) return fail(error);
    // Every type of the dataset, unless asked for others: a tracker's type
    // that the GT happens not to hold is still evaluated.
    if (types.empty()) {
      // The default types are every index of the dataset's type table, 0 to n-1.
      for (size_t t = 0; t < orvo_dataset_types(format).size(); ++t) types.push_back(static_cast<int32_t>(t));
    }
  }
  // The session is initialised once, before both the standard metrics and the seed evaluation.
  session.init(coverage, occlusion, types);
  // Whatever refuses the standard metrics is found before the full report
  // is written.
  StandardOutcome outcome;
  // The standard metrics are computed before evaluate_seed writes the report or brief, so a
  // refused sequence leaves neither behind.
  if (choice.settings.families != 0) {
    // Before the type filter: a Ground Truth file that gave no box at all
    // was most likely misread or is no box file. A tracker's file may be
    // empty, a tracker that found nothing, as in a benchmark: told, not refused.
    if (!orvo_metrics_check_file_boxes(options.gt.path, session.set(orvoSide::gt).event_count(), &error))
      return fail(error + " (the Ground Truth file): the standard metrics need its boxes");
    // An Estimation file without boxes only draws a warning, and its metrics are still computed.
    if (!orvo_metrics_check_file_boxes(options.e.path, session.set(orvoSide::e).event_count(), &error)) {
      std::fprintf(
          stderr,
          "orvo-console: warning: %s (the Estimation file): the standard metrics are those of a tracker "
          "that found nothing\n",
          error.c_str());
    }
    const bool computed =
        dataset.dataset != orvoDataset::mot
            ? compute_class_metrics(session, options, metrics, choice, dataset, &outcome, &error)
            : compute_standard_metrics(session, options, metrics, choice, &outcome, &error);
    if (!computed) return fail(error);
  }
  if (choice.seed) {
    if (const int status = evaluate_seed(session, options); status != 0) return status;
  }
  // With no families and no JSON, there is nothing left to print or write after the seed
  // evaluation.
  if (choice.settings.families == 0 && metrics.json.empty()) return 0;
  const int status = dataset.dataset != orvoDataset::mot
                         ? class_metrics(session, options, metrics, choice, dataset, choice.seed, outcome)
                         : standard_metrics(session, options, metrics, choice, choice.seed, outcome);
  // The HTML report is written only after every other output has succeeded.
  if (status != 0 || metrics.html.empty()) return status;
  return write_html_report(options, metrics, choice, dataset, std::move(outcome));
}
