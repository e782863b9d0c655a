// A loaded sequence, as both programs hold it: the evaluation context that
// owns the Ground Truth and Estimation sets, what each set was filled from,
// the one rule of which boxes the standard metrics see, running the
// evaluation and the standard metrics, and the check that no result file is
// one of the run's own files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "datasets/orvo_dataset.h"
#include "datasets/orvo_metrics_files.h"
#include "eval/orvo_events_eval.h"
#include "metrics/orvo_metrics_events.h"
#include "session/orvo_set_files.h"

// The boxes the standard metrics see of one set of the context: the set's
// boxes of the evaluation's event types (those the seed evaluation
// takes, whatever the file), with what its files say of them
// (orvoSetFiles::metric_rows). The context must be initialised.
std::vector<orvoMotRow> orvo_session_metric_rows(const orvoEventsEval& context, const orvoEventSet& set,
                                                 const orvoSetFiles& files);

// What the standard metrics of a loaded sequence are computed with.
struct orvoStandardRun {
  orvoMetricsSettings settings;
  // mot: settings.preprocessing applies; kitti, bdd100k: the dataset's own,
  // per class (orvo_session_class_metrics).
  orvoDataset dataset = orvoDataset::mot;
  // seqLength: frames 1 to length (KITTI: 0 to length - 1); 0: every frame
  // either set names (KITTI: from 0 to the last; BDD100K: the GT file's frames)
  int32_t length = 0;
  std::string gt_name;  // what messages call the sets: their file, or "Ground Truth set"
  std::string e_name;
};

// The boxes of both sets that the standard metrics see, taken at once, so
// that they can be computed later (another threshold, another thread) on
// what the sets held.
struct orvoStandardBoxes {
  std::vector<orvoMotRow> gt, e;
  bool mot_gt = false;  // the GT boxes carry MOTChallenge classes and flags
};
orvoStandardBoxes orvo_session_standard_boxes(const orvoEventsEval& context, const orvoSetFiles& gt,
                                              const orvoSetFiles& e);
// The same with the tracker's boxes from another set than the context's E
// set: a second tracker on the same Ground Truth.
orvoStandardBoxes orvo_session_standard_boxes(const orvoEventsEval& context, const orvoSetFiles& gt,
                                              const orvoEventSet& e_set, const orvoSetFiles& e);

// Prepares the matched sequence of the boxes and computes the families of
// run.settings. False, with *why naming the set's file and what is wrong (an
// ID twice in one frame, a box outside seqLength), when the sequence cannot
// be prepared. *sequence, when given, receives the matched sequence.
// *events, when given, receives the per-frame events and track summaries of
// the same pass (result.families then keeps only the families asked for).
bool orvo_session_run_standard(const orvoStandardBoxes& boxes, const orvoStandardRun& run,
                               orvoMetricsResult* result, std::string* why,
                               orvoMetricsSequence* sequence = nullptr, orvoMetricsEvents* events = nullptr);
// The same, giving the boxes' memory back as the sequence is prepared from
// them, so that the metrics' peak does not hold them beside the sequence:
// they are empty afterwards, whether it succeeds or not.
bool orvo_session_run_standard(orvoStandardBoxes&& boxes, const orvoStandardRun& run,
                               orvoMetricsResult* result, std::string* why,
                               orvoMetricsSequence* sequence = nullptr, orvoMetricsEvents* events = nullptr);
// Both steps on the context's sets.
bool orvo_session_standard_metrics(const orvoEventsEval& context, const orvoSetFiles& gt,
                                   const orvoSetFiles& e, const orvoStandardRun& run,
                                   orvoMetricsResult* result, std::string* why,
                                   orvoMetricsSequence* sequence = nullptr);

// The per-class results of the context's sets: for MOTChallenge files the
// standard metrics above (the one class pedestrian); for KITTI and BDD100K
// files each class of the list with the dataset's preprocessing, from the
// boxes of the evaluation's event types (each box's type is its event
// type). *frames, when given, gets the number of timesteps. False, with *why
// naming the file and what is wrong (a set of another dataset than
// run.dataset, an ID twice in a frame, a box outside the frames).
bool orvo_session_class_metrics(const orvoEventsEval& context, const orvoSetFiles& gt, const orvoSetFiles& e,
                                const orvoStandardRun& run, std::span<const std::string> classes,
                                std::vector<orvoMetricsResult>* results, std::string* why,
                                uint32_t* frames = nullptr);

// The boxes of both sets that a KITTI or BDD100K run's classes see, taken
// at once as orvoStandardBoxes are (run.dataset is not mot). False, with
// *why naming the set's file, when a set holds no boxes of run.dataset's
// format.
struct orvoClassBoxes {
  orvoDatasetFile gt, e;
};
bool orvo_session_class_boxes(const orvoEventsEval& context, const orvoSetFiles& gt, const orvoSetFiles& e,
                              const orvoStandardRun& run, orvoClassBoxes* boxes, std::string* why);
// The same with the tracker's boxes from another set than the context's E set.
bool orvo_session_class_boxes(const orvoEventsEval& context, const orvoSetFiles& gt,
                              const orvoEventSet& e_set, const orvoSetFiles& e, const orvoStandardRun& run,
                              orvoClassBoxes* boxes, std::string* why);
// Each class of the list with the dataset's preprocessing, as
// orvo_session_class_metrics computes them.
bool orvo_session_run_classes(const orvoClassBoxes& boxes, const orvoStandardRun& run,
                              std::span<const std::string> classes, std::vector<orvoMetricsResult>* results,
                              std::string* why, uint32_t* frames = nullptr);

enum class orvoSide { gt, e };

// The console's and the Python package's sequence: it owns the context.
class orvoSession {
 public:
  orvoSession();  // empty sets; throws std::bad_alloc
  orvoSession(const orvoSession&) = delete;
  orvoSession& operator=(const orvoSession&) = delete;

  orvoEventsEval& context() { return *context_; }
  const orvoEventsEval& context() const { return *context_; }
  orvoEventSet& set(orvoSide side) { return side == orvoSide::gt ? context_->gt : context_->e; }
  const orvoSetFiles& files(orvoSide side) const { return side == orvoSide::gt ? gt_files_ : e_files_; }
  // For a front end that fills the sets itself (the window's dialogs).
  orvoSetFiles& files(orvoSide side) { return side == orvoSide::gt ? gt_files_ : e_files_; }

  // The side's set becomes the file, added as the "Add objects" dialog adds
  // it to an empty set; on -1 the set is unchanged and *why names the file.
  int load(orvoSide side, const std::string& path, const orvoAddOptions& options, std::string* why = nullptr,
           orvoWarnings* warnings = nullptr);
  // The same for a KITTI or BDD100K file.
  int load_dataset(orvoSide side, const std::string& path, orvoDatasetFormat format,
                   const orvoAddOptions& options, std::string* why = nullptr,
                   orvoWarnings* warnings = nullptr);
  // Initialises the evaluation: thresholds and event types (empty: the GT
  // set's own types).
  void init(float coverage, float occlusion, std::span<const int32_t> types);
  // The seed evaluation of every GT frame; -1 when the GT set has none.
  int evaluate();
  bool standard_metrics(const orvoStandardRun& run, orvoMetricsResult* result, std::string* why,
                        orvoMetricsSequence* sequence = nullptr, orvoMetricsEvents* events = nullptr) const;
  bool class_metrics(const orvoStandardRun& run, std::span<const std::string> classes,
                     std::vector<orvoMetricsResult>* results, std::string* why,
                     uint32_t* frames = nullptr) const;

 private:
  struct Free {
    void operator()(orvoEventsEval* context) const { orvo_events_eval_free(context); }
  };
  std::unique_ptr<orvoEventsEval, Free> context_;
  orvoSetFiles gt_files_, e_files_;
};

// A result file of a run that is one of the run's own files.
struct orvoFileClash {
  size_t output;    // index into outputs
  bool with_input;  // the other file is an input; else another output
  size_t other;     // index into inputs or outputs
};

// The first result file, in order, that is one of the run's own files under
// any name: an input or another result file. Two names clash when they name
// the same existing regular file (links followed, "./a" and "a" alike) or,
// for a file that does not exist yet, the same normalised path. Empty paths
// (not asked for) and "-" (a standard stream) never clash.
std::optional<orvoFileClash> orvo_session_file_clash(std::span<const std::string> inputs,
                                                     std::span<const std::string> outputs);
