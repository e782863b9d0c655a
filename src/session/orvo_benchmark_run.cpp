#include "session/orvo_benchmark_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

#include "base/orvo_files.h"
#include "base/orvo_parallel.h"
#include "metrics/orvo_metrics_events.h"
#include "metrics/orvo_metrics_sequence.h"

bool orvo_benchmark_plan(const orvoBenchmarkLayout& layout, const std::vector<std::string>* given_trackers,
                         orvoBenchmarkPlan* plan, orvoWarnings* warnings, std::string* why) {
  plan->layout = layout;
  plan->sequences.clear();
  plan->trackers.clear();
  // A dataset without a sequence list takes every GT file as a sequence.
  const bool by_files = orvo_dataset_descriptor(layout.dataset).sequence_list == orvoSequenceList::files;
  orvoWarnings list_warnings;
  if (!layout.sequences(&plan->sequences, &list_warnings, why)) {
    *why = (by_files ? "GT folder " : "sequence list ") + *why;
    return false;
  }
  warnings->insert(warnings->end(), list_warnings.begin(), list_warnings.end());
  if (plan->sequences.empty()) {
    *why = by_files ? "GT folder " + orvo_quoted(layout.gt_folder) + " holds no .json file"
               : "sequence list " + orvo_quoted(layout.seqmap_file()) + " names no sequence";
    return false;
  }
  if (given_trackers) {
    plan->trackers = *given_trackers;
  } else {
    orvoWarnings folder_warnings;
    const bool listed = layout.trackers(&plan->trackers, &folder_warnings, why);
    for (const std::string& warning : folder_warnings) warnings->push_back("trackers folder: " + warning);
    if (!listed) {
      *why = "trackers folder " + *why;
      return false;
    }
  }
  if (plan->trackers.empty()) {
    *why = "no trackers to evaluate";
    return false;
  }
  return true;
}

orvoMetricsSettings orvo_benchmark_default_settings(const orvoBenchmarkLayout& layout) {
  orvoMetricsSettings settings;
  settings.families = ORVO_METRICS_STANDARD;
  settings.iou = 0.5;
  settings.preprocessing = orvo_dataset_preprocessing(layout.dataset, layout.benchmark);
  return settings;
}

bool orvoBenchmarkOutcome::failed() const {
  auto any = [](const std::vector<std::string>& list) {
    return std::any_of(list.begin(), list.end(), [](const std::string& e) { return !e.empty(); });
  };
  return any(errors) || any(truth_errors);
}

std::string orvoBenchmarkOutcome::first_error() const {
  for (const std::vector<std::string>* list : {&truth_errors, &errors}) {
    for (const std::string& e : *list) {
      if (!e.empty()) return e;
    }
  }
  return {};
}

namespace {

// Runs work(0 .. count-1) on up to `jobs` threads.
template <class Work>
void run_parallel(size_t count, unsigned jobs, Work work) {
  orvo_parallel_for(count, 1, jobs, [&](size_t begin, size_t end, unsigned) {
    for (size_t i = begin; i < end; ++i) work(i);
  });
}

}  // namespace

namespace {

// A MOTChallenge item as orvo_benchmark_evaluate_read evaluates it, with the
// events of the same pass made into the debugging views' analysis.
bool evaluate_analysed(const orvoBenchmarkTruth& truth, orvoBenchmarkTracker&& tracker,
                       const orvoMetricsSettings& settings, std::vector<orvoMetricsResult>* results,
                       std::string* why, const orvoBenchmarkRunOptions& options, size_t item) {
  std::vector<orvoMotRow> rows = std::move(tracker.rows);
  std::vector<orvoMotCompactRow> boxes = std::move(tracker.boxes);
  orvoMetricsSequence sequence;
  orvoMetricsTrace trace;
  {
    const orvoMetricsSource gt = truth.mot.source();
    orvoMetricsSource side =
        rows.empty() ? orvoMetricsSource{boxes, tracker.path} : orvoMetricsSource{rows, tracker.path};
    side.release_read = rows.empty();
    if (!orvo_metrics_prepare(gt, side, truth.mot.length, settings.preprocessing, &sequence, why, &trace,
                              settings.threads)) {
      return false;
    }
  }
  std::vector<orvoMotCompactRow>().swap(boxes);
  if (!options.analysed_rows) std::vector<orvoMotRow>().swap(rows);
  orvoMetricsEvents events;
  orvoMetricsResult result =
      orvo_metrics_evaluate_with_events(sequence, trace, settings.families, settings.iou, &events, settings.threads);
  result.families &= settings.families;
  sequence = orvoMetricsSequence();
  results->assign(1, result);
  orvoStandardRun run;
  run.settings = settings;
  run.length = truth.mot.length;
  run.gt_name = truth.mot.path;
  run.e_name = tracker.path;
  std::vector<int32_t> frames = orvo_standard_frames(events, truth.mot.length);
  const orvoStandardAnalysis analysis(run, std::move(result), std::move(events), std::move(frames));
  orvoAnalysedRows given;
  if (options.analysed_rows) given = {&truth.mot.rows, &rows};
  options.analysed(item, analysis, given);
  return true;
}

}  // namespace

void orvo_benchmark_run(const orvoBenchmarkPlan& plan, const orvoBenchmarkRunOptions& options,
                        orvoBenchmarkOutcome* outcome) {
  const orvoBenchmarkLayout& layout = plan.layout;
  const std::vector<orvoBenchmarkSequence>& sequences = plan.sequences;
  const size_t count = plan.items();
  const size_t last = std::min(options.last, count), first = std::min(options.first, last);
  const unsigned jobs = options.jobs > 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());

  *outcome = orvoBenchmarkOutcome();
  outcome->results.assign(count, {});
  outcome->errors.assign(count, std::string());
  outcome->evaluated.assign(count, 0);
  outcome->truth_errors.assign(sequences.size(), std::string());
  std::vector<char> needed(sequences.size(), 0);
  for (size_t k = first; k < last; ++k) needed[k % sequences.size()] = 1;
  std::vector<orvoBenchmarkTruth> truths(sequences.size());
  std::vector<orvoWarnings> truth_warnings(sequences.size()), warnings(count);

  std::atomic<bool> stop{false};
  auto cancelled = [&] { return options.cancel && options.cancel->load(); };
  // Runs one step; a failure stops the items not started unless keep_going.
  auto guarded = [&](std::string& error, auto work) {
    if (stop || cancelled()) return false;
    try {
      if (work()) return true;
    } catch (const std::bad_alloc&) {
      error = "out of memory";
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (!options.keep_going) stop = true;
    return true;
  };
  // One loop reads the GT files and then takes the items, which are handed
  // out after every GT read has begun: an item reads its tracker's file while
  // its GT is still being read, then waits for it. Fewer files or evaluations
  // than jobs: each shares its lines and frames among the threads left over.
  auto threads_each = [&](size_t items) {
    return std::max<unsigned>(1, jobs / static_cast<unsigned>(std::clamp<size_t>(items, 1, jobs)));
  };
  std::vector<size_t> truth_order;
  for (size_t s = 0; s < sequences.size(); ++s) {
    if (needed[s]) truth_order.push_back(s);
  }
  const size_t truth_tasks = truth_order.size();
  const unsigned read_threads = threads_each(truth_tasks + (last - first));
  std::mutex truth_mutex;
  std::condition_variable truth_read;
  std::vector<char> truth_done(sequences.size(), 0);
  // Set however the GT task ends, so that no item waits for ever.
  struct TruthDone {
    std::mutex& mutex;
    std::condition_variable& read;
    char& done;
    ~TruthDone() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        done = 1;
      }
      read.notify_all();
    }
  };

  // The items yet to read each GT: the last lets its boxes go once its
  // sequence is prepared, before its families.
  std::unique_ptr<std::atomic<size_t>[]> truth_users(new std::atomic<size_t>[sequences.size()]);
  for (size_t s = 0; s < sequences.size(); ++s) truth_users[s] = 0;
  for (size_t k = first; k < last; ++k) ++truth_users[k % sequences.size()];
  // Thumbnails show the boxes' every column: they read full rows.
  const bool full_rows = options.analysed && options.analysed_rows;

  orvoMetricsSettings settings = options.settings;
  settings.threads = threads_each(last - first);
  std::mutex progress_mutex;
  size_t done = 0;
  run_parallel(truth_tasks + (last - first), jobs, [&](size_t task) {
    if (task < truth_tasks) {
      const size_t s = truth_order[task];
      TruthDone mark{truth_mutex, truth_read, truth_done[s]};
      guarded(outcome->truth_errors[s], [&] {
        return orvo_benchmark_load_truth(layout, sequences[s], &truths[s], &truth_warnings[s],
                                         &outcome->truth_errors[s], read_threads, full_rows);
      });
      return;
    }
    const size_t k = first + (task - truth_tasks);
    const size_t s = k % sequences.size();
    std::string& error = outcome->errors[k];
    if (stop || cancelled()) return;
    orvoBenchmarkTracker tracker;
    std::string read_error;
    bool read = false;
    try {
      read = orvo_benchmark_read_tracker(
          layout.dataset, layout.tracker_file(plan.trackers[k / sequences.size()], sequences[s].name),
          &tracker, &warnings[k], &read_error, read_threads, full_rows);
    } catch (const std::bad_alloc&) {
      read_error = "out of memory";
    } catch (const std::exception& e) {
      read_error = e.what();
    }
    {
      std::unique_lock<std::mutex> lock(truth_mutex);
      truth_read.wait(lock, [&] { return truth_done[s] != 0; });
    }
    bool let_go = false;
    const auto done_with_truth = [&] {
      if (let_go) return;
      let_go = true;
      if (truth_users[s].fetch_sub(1) == 1) truths[s].mot.release();
    };
    // The others of the GT have each let it go once prepared: the last one
    // gives its memory back as it reads it.
    const bool last_reader = truth_users[s].load() == 1;
    // A GT left unread by a stop or a cancel: guarded passes the item over.
    const bool ran = guarded(error, [&] {
      // The GT's error first, as when the tracker was read after it.
      if (!outcome->truth_errors[s].empty()) {
        error = outcome->truth_errors[s];
        return false;
      }
      if (!read) {
        error = read_error;
        return false;
      }
      const bool ok =
          options.analysed && !orvo_dataset_descriptor(truths[s].dataset).per_class_preprocessing
              ? evaluate_analysed(truths[s], std::move(tracker), settings, &outcome->results[k], &error,
                                  options, k)
              : orvo_benchmark_evaluate_read(truths[s], std::move(tracker), options.classes, settings,
                                             &outcome->results[k], &error, done_with_truth, last_reader);
      outcome->evaluated[k] = ok ? 1 : 0;
      return ok;
    });
    done_with_truth();
    if (ran && options.progress) {
      std::lock_guard<std::mutex> lock(progress_mutex);
      options.progress(++done, last - first);
    }
  });
  // A cancel that came after the last item changed nothing.
  for (size_t k = first; k < last && cancelled(); ++k) {
    if (!outcome->evaluated[k] && outcome->errors[k].empty()) {
      outcome->cancelled = true;
      break;
    }
  }
  for (const std::vector<orvoWarnings>* list : {&truth_warnings, &warnings}) {
    for (const orvoWarnings& items : *list)
      outcome->warnings.insert(outcome->warnings.end(), items.begin(), items.end());
  }
}
