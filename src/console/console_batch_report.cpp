/*
 * Turns the evaluated outcomes of a benchmark run into printed tables and per-tracker result
 * files. report walks each tracker in turn. For each class it gathers the results of sequences
 * without an error and totals them with orvo_class_totals. It prints a table per class (or only
 * its COMBINED row), creates the tracker's folder once, on first need, and writes the CSV, the
 * summary and optionally the plots. The combined classes then get their own tables and files. A
 * tracker with no evaluated sequence instead has an earlier run's files removed; failures set the
 * status but processing goes on.
 */
#include "console/console_batch_report.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include <CLI/CLI.hpp>

#include "base/orvo_files.h"
#include "console/console_evaluate.h"
#include "console/console_plots.h"
#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_metrics_table.h"
#include "session/orvo_class_totals.h"

std::vector<std::string> class_file_names(const std::filesystem::path& folder, const std::string& name,
                                          bool plot) {
  // The CSV and summary always come first, at indexes 0 and 1, which write_class_files relies on;
  // e.g. folder "out/T" and name "car" give out/T/car_detailed.csv and out/T/car_summary.txt.
  std::vector<std::string> names = {(folder / (name + "_detailed.csv")).string(),
                                    (folder / (name + "_summary.txt")).string()};
  if (plot) {
    for (const char* suffix : {"_plot.pdf", "_plot.png"})
      names.push_back((folder / (name + suffix)).string());
  }
  return names;
}

namespace {

// The summary values that the printed tables show; the files hold every value.
bool is_table_column(const std::string& name) {
  // Scans every family's summary fields on each call; a column is shown only when its field is
  // marked headline.
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    for (const orvoSummaryField& field : family.summary) {
      if (field.headline && name == field.name) return true;
    }
  }
  return false;
}

std::string table_cell(const std::string& text, size_t width) {
  // Right-aligns text in width: width 6 and "42.1" give "  42.1". Text longer than width comes
  // back unpadded.
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// One table: a row per sequence (or why it was skipped) and COMBINED. Without
// sequences, the COMBINED row alone.
void print_table(const std::string& heading, const std::vector<std::string>& sequences,
                 const std::vector<const orvoMetricsResult*>& results, const std::vector<std::string>& errors,
                 const orvoMetricsResult* combined) {
  std::vector<std::string> names{"sequence"};
  std::vector<std::vector<std::string>> cells;
  auto add_row = [&](const std::string& name, const orvoMetricsResult& result) {
    std::vector<std::string> row{name};
    for (const auto& [column, text] : orvo_metrics_summary(result)) {
      if (!is_table_column(column)) continue;
      // Header names are collected only while the first row is built. Every later row is assumed
      // to yield the same headline columns in the same order.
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
  // Skipped sequences have no row in cells, so their names widen the first column here to keep the
  // skipped lines aligned.
  for (const std::string& s : sequences) width[0] = std::max(width[0], s.size());

  std::printf("\n%s\n", heading.c_str());
  std::string line = names[0] + std::string(width[0] - names[0].size(), ' ');
  for (size_t c = 1; c < names.size(); ++c) line += "  " + table_cell(names[c], width[c]);
  std::printf("%s\n", line.c_str());
  size_t next = 0;
  // The extra pass at s == sequences.size() prints COMBINED. next walks cells in the order add_row
  // filled them: the rows with results, then COMBINED.
  for (size_t s = 0; s <= sequences.size(); ++s) {
    if (s < sequences.size() && !results[s]) {
      // With no sequences, as for --print-combined, this branch never runs and errors is not read.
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

// What a table's heading says of the run.
std::string heading(const std::string& tracker, const ReportOptions& report, const MetricsChoice& choice,
                    const std::string& class_name) {
  char iou[32];
  // %g prints the threshold compactly, e.g. 0.5 as "0.5".
  std::snprintf(iou, sizeof iou, "%g", choice.settings.iou);
  // MOT headings name the preprocessing; other datasets name the class and put the dataset's title
  // where the preprocessing goes.
  if (report.dataset == orvoDataset::mot) {
    return tracker + ": " + report.title + ", preprocessing " +
           preprocessing_name(choice.settings.preprocessing) + ", IoU threshold " + iou + ", fractions in %";
  }
  return tracker + ": " + report.title + ", class " + class_name + ", preprocessing " +
         orvo_dataset_title(report.dataset) + ", IoU threshold " + iou + ", fractions in %";
}

// The result files of one class or combined class of a tracker.
bool write_class_files(const std::filesystem::path& folder, const std::string& name,
                       std::span<const orvoMetricsRow> rows, const orvoMetricsResult& combined, bool plot,
                       const std::string& tracker, std::string* why) {
  // Passing false keeps the list to the two text files; the plots are written by
  // write_result_plots under the same folder and name.
  const std::vector<std::string> files = class_file_names(folder, name, false);
  // Short-circuits: the summary is not written when the CSV fails, and why keeps the first
  // failure's message.
  if (!write_text_file(files[0], orvo_metrics_detailed_csv(rows, combined), why) ||
      !write_text_file(files[1], orvo_metrics_summary_text(combined), why)) {
    return false;
  }
  return !plot || write_result_plots(folder.string(), name, tracker, combined, why);
}

// Removes a tracker's result files of every class and combined class (an
// earlier run's), saying so; false when one cannot be removed.
bool remove_result_files(const std::filesystem::path& folder, const ReportOptions& options,
                         std::span<const orvoCombinedClass> combined_classes, const std::string& tracker) {
  std::vector<std::string> names = options.classes;
  for (const orvoCombinedClass& cc : combined_classes) names.push_back(cc.name);
  bool removed_all = true;
  size_t removed = 0;
  for (const std::string& name : names) {
    // Passing true includes the plot names, so an earlier run's plots go even when --plot is off
    // now.
    for (const std::string& file : class_file_names(folder, name, true)) {
      std::error_code error;
      // remove returns false for a file that is not there; a missing file is neither counted nor
      // reported.
      if (std::filesystem::remove(file, error)) {
        ++removed;
      } else if (error && error != std::errc::no_such_file_or_directory) {
        fail("result file " +
             orvo_file_message(file, "an earlier run's, cannot be removed: " + error.message()));
        removed_all = false;
      }
    }
  }
  // The warning is printed even when some removals failed.
  std::fprintf(stderr,
               "orvo-console: warning: tracker %s: no sequence was evaluated, so it has no result files%s\n",
               orvo_quoted(tracker).c_str(), removed > 0 ? " (those of an earlier run were removed)" : "");
  return removed_all;
}

}  // namespace

int report(const Outcomes& outcomes, const MetricsChoice& choice, const ReportOptions& options, int status) {
  const std::vector<std::string>& trackers = outcomes.trackers;
  const std::vector<std::string>& sequences = outcomes.sequences;
  // The empty span stands for the detailed rows: the CSV of a combined class holds only its
  // combined result.
  const std::vector<orvoCombinedClass> combined_classes =
      orvo_dataset_combined_classes(options.dataset, options.classes);
  // With combined classes, --print-combined shows only them.
  const bool print_classes = !options.print_combined || combined_classes.empty();
  std::string why;
  for (size_t t = 0; t < trackers.size(); ++t) {
    // Errors are laid out tracker-major: with 3 sequences, tracker 1 owns errors 3 to 5.
    const std::vector<std::string> row_errors(outcomes.errors.begin() + t * sequences.size(),
                                              outcomes.errors.begin() + (t + 1) * sequences.size());
    const std::filesystem::path folder = options.output_folder.empty()
                                             ? std::filesystem::path(outcomes.tracker_folders[t])
                                             : std::filesystem::path(options.output_folder) / trackers[t];
    bool any = false, folder_made = false, folder_failed = false;
    // evaluated[c] holds copies of class c's results for the successful sequences, in sequence
    // order, as input to the totals.
    std::vector<std::vector<orvoMetricsResult>> evaluated(options.classes.size());
    for (size_t s = 0; s < sequences.size(); ++s) {
      if (!row_errors[s].empty()) continue;
      for (size_t c = 0; c < options.classes.size(); ++c)
        evaluated[c].push_back(outcomes.results[t * sequences.size() + s][c]);
    }
    // totals.classes[c] becomes class c's COMBINED row; totals.combined supplies the combined
    // classes further down.
    const orvoClassTotals totals = orvo_class_totals(options.dataset, options.classes, evaluated);
    for (size_t c = 0; c < options.classes.size(); ++c) {
      std::vector<orvoMetricsRow> rows;
      std::vector<const orvoMetricsResult*> row_results(sequences.size(), nullptr);
      for (size_t s = 0; s < sequences.size(); ++s) {
        if (!row_errors[s].empty()) continue;
        row_results[s] = &outcomes.results[t * sequences.size() + s][c];
        rows.push_back({sequences[s], *row_results[s]});
      }
      const orvoMetricsResult& combined = totals.classes[c];
      const std::string title = heading(trackers[t], options, choice, options.classes[c]);
      if (print_classes && options.print_combined) {
        // Without evaluated rows no COMBINED is passed, so the table shows only its heading and
        // column header.
        print_table(title, {}, {}, {}, rows.empty() ? nullptr : &combined);
      } else if (print_classes) {
        print_table(title, sequences, row_results, row_errors, rows.empty() ? nullptr : &combined);
      }
      // Whether a row is skipped does not depend on the class, so rows is empty for every class or
      // for none. any therefore records whether some sequence succeeded.
      if (rows.empty()) continue;
      any = true;
      // The folder is created once per tracker. After a failure it is neither retried nor written
      // to, and that failure is reported only once.
      if (!folder_made && !folder_failed) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        folder_made = !error;
        folder_failed = !folder_made;
        if (error) {
          status = fail("result folder " +
                        orvo_file_message(folder.string(), "cannot be created: " + error.message()));
        }
      }
      if (folder_made &&
          !write_class_files(folder, options.classes[c], rows, combined, options.plot, trackers[t], &why)) {
        status = fail("result file " + why);
      }
    }
    // Every sequence failed (--keep-going): the files of an earlier run must not stay to look like
    // this run's.
    if (!any) {
      // Every sequence failed (--keep-going): the files of an earlier run
      // must not stay to look like this run's.
      if (!remove_result_files(folder, options, combined_classes, trackers[t])) status = kExitFailure;
      continue;
    }
    // Combined classes are reached only when some sequence was evaluated, and they are printed
    // even under --print-combined.
    for (const orvoNamedResult& cc : totals.combined) {
      print_table(heading(trackers[t], options, choice, cc.name), {}, {}, {}, &cc.result);
      // The empty span leaves the combined class's CSV with only its combined result.
      if (folder_made && !write_class_files(folder, cc.name, {}, cc.result, options.plot, trackers[t], &why)) {
        status = fail("result file " + why);
      }
    }
  }
  // A failed flush replaces any earlier status with fail's result.
  if (std::fflush(stdout) != 0) return fail("the tables could not be written to standard output");
  return status;
}

// Both flags write straight into the caller's bools when the command line is parsed.
void add_report_options(CLI::App& app, bool& print_combined, bool& plot) {
  app.add_flag("--print-combined", print_combined,
               "print only the COMBINED rows (of the combined classes, when the dataset has them)");
  app.add_flag(
      "--plot", plot,
      "also draw <class>_plot.png and <class>_plot.pdf: HOTA, DetA, AssA, DetRe, DetPr, AssRe, AssPr and "
      "LocA over the 19 thresholds");
}
