// Where a benchmark's files are, for every dataset, as the reference
// evaluator's GT_FOLDER and TRACKERS_FOLDER name them:
//
// mot:     GT/BENCH-SPLIT/<seq>/gt/gt.txt and <seq>/seqinfo.ini, the sequence
//          list GT/seqmaps/BENCH-SPLIT.txt, TRACKERS/BENCH-SPLIT/<tracker>/data/<seq>.txt;
//          with skip_split_folder GT/<seq>/... and TRACKERS/<tracker>/... (the
//          layout of DanceTrack and SportsMOT); gt_loc_format places the GT file.
// kitti:   GT/label_02/<seq>.txt, the seqmap GT/evaluate_tracking.seqmap.<split>
//          ("<seq> empty 000000 <frames>"), TRACKERS/<tracker>/data/<seq>.txt.
// bdd100k: GT/<video>.json, every one a sequence, TRACKERS/<tracker>/data/<video>.json.
// mots:    as mot, in GT/MOTS-train/...; seqLength from <seq>/seqinfo.ini.
// kitti-mots: GT/label_02/<seq>.txt, the seqmap GT/evaluate_mots.seqmap.<split>
//          ("<seq> empty 000000 <last frame>"), TRACKERS/<tracker>/data/<seq>.txt.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "datasets/orvo_dataset.h"
#include "events/orvo_event_files.h"

// A sequence of the benchmark and what gives its length.
struct orvoBenchmarkSequence {
  std::string name;
  int32_t length = 0;  // 0: the GT's own (MOTChallenge: seqinfo.ini; BDD100K: its frames)
};

struct orvoBenchmarkLayout {
  orvoDataset dataset = orvoDataset::mot;
  std::string gt_folder;
  std::string trackers_folder;
  std::string benchmark = "MOT17";  // mot
  std::string split = "train";      // mot: train; kitti: training; not used by bdd100k
  std::string seqmap;               // another sequence list than the benchmark's own
  bool skip_split_folder = false;   // mot
  std::string tracker_sub_folder = "data";
  std::string gt_loc_format;  // mot; empty: "{gt_folder}/{seq}/gt/gt.txt"
  // Sequences and their lengths given in place of the sequence list (0: the
  // GT's own length).
  std::vector<orvoBenchmarkSequence> given_sequences;

  // The layout's defaults for the dataset: split, benchmark name.
  static orvoBenchmarkLayout defaults(orvoDataset dataset);

  // "MOT17-train", "training", "bdd100k": how tables name the benchmark.
  std::string title() const;
  std::string split_folder() const { return benchmark + "-" + split; }
  std::string seqmap_file() const;
  // Whether GT and trackers sit in GT/BENCH-SPLIT and TRACKERS/BENCH-SPLIT.
  bool in_split_folder() const;
  // The folder that holds the sequences' GT (GT/BENCH-SPLIT for mot).
  std::string gt_root() const;
  std::string gt_file(const std::string& sequence) const;
  // mot: the sequence's seqinfo.ini.
  std::string seqinfo_file(const std::string& sequence) const;
  // The folder of every tracker's folder.
  std::string trackers_root() const;
  // A tracker's folder: where its result files go by default.
  std::string tracker_folder(const std::string& tracker) const;
  std::string tracker_file(const std::string& tracker, const std::string& sequence) const;

  // The sequences in name order: given_sequences, or the sequence list read
  // by orvo_benchmark_read_seqmap, or every JSON file of the GT folder
  // (bdd100k). False with *why naming the file.
  bool sequences(std::vector<orvoBenchmarkSequence>* out, orvoWarnings* warnings, std::string* why) const;
  // The trackers: every folder in trackers_root(), in name order. An entry
  // whose kind cannot be told (a symbolic link that loops) is named in a
  // warning and passed over, as in the listing of a BDD100K GT folder.
  bool trackers(std::vector<std::string>* names, orvoWarnings* warnings, std::string* why) const;
};

// A dataset's sequence list, the one reader of every seqmap (batch, the
// window, Python and the TrackEval layer). mot: a header line, then one name
// a line, a second comma-separated field giving its length; kitti: lines
// "<seq> <any> <any> <frames>", shorter lines skipped with a warning
// (kitti-mots: the fourth field the last frame from 0). Blank
// lines are skipped and any line end counts. The sequences in the list's
// order: one the list names again is taken once, with a warning naming the
// list and the lines; again with another length, or with a length that is
// not a positive whole number, it is an error. False with *why naming the
// file and the line. bdd100k has no sequence list (false).
bool orvo_benchmark_read_seqmap(orvoDataset dataset, const std::string& path,
                                std::vector<orvoBenchmarkSequence>* out, orvoWarnings* warnings,
                                std::string* why);

// A sequence's Ground Truth, read once for all trackers and classes.
struct orvoBenchmarkTruth {
  orvoDataset dataset = orvoDataset::mot;
  std::string path;
  orvoMetricsGroundTruth mot;  // mot
  orvoDatasetFile file;        // kitti, bdd100k
  int32_t length = 0;          // kitti: the frames; 0: the frames the files name
};

// Reads the sequence's GT (mot: and seqinfo.ini unless the length is given;
// its lines parsed by up to `threads` threads; full_rows as for
// orvo_metrics_load_ground_truth).
bool orvo_benchmark_load_truth(const orvoBenchmarkLayout& layout, const orvoBenchmarkSequence& sequence,
                               orvoBenchmarkTruth* truth, orvoWarnings* warnings, std::string* why,
                               unsigned threads = 1, bool full_rows = false);

// A tracker's file on a sequence: a result per class (mot: the one class
// pedestrian).
bool orvo_benchmark_evaluate(const orvoBenchmarkTruth& truth, const std::string& tracker_file,
                             std::span<const std::string> classes, const orvoMetricsSettings& settings,
                             std::vector<orvoMetricsResult>* results, orvoWarnings* warnings,
                             std::string* why);

// A tracker's file, read apart from its evaluation: while another thread
// still reads the sequence's GT.
struct orvoBenchmarkTracker {
  std::string path;
  std::vector<orvoMotRow> rows;          // mot, when read as full rows
  std::vector<orvoMotCompactRow> boxes;  // mot, else
  orvoDatasetFile file;                  // kitti, bdd100k
};

// Reads the file in the dataset's format, its lines parsed by up to `threads`
// threads; a MOTChallenge file into compact boxes, or into full rows when
// full_rows. False with *why naming the file.
bool orvo_benchmark_read_tracker(orvoDataset dataset, const std::string& tracker_file,
                                 orvoBenchmarkTracker* tracker, orvoWarnings* warnings, std::string* why,
                                 unsigned threads = 1, bool full_rows = false);
// orvo_benchmark_evaluate on a file read before; its boxes are taken and
// freed as soon as they are no longer needed. prepared, when given, is called
// once the GT is no longer read; release_truth as for
// orvo_metrics_evaluate_tracker_boxes (MOTChallenge compact boxes only).
bool orvo_benchmark_evaluate_read(const orvoBenchmarkTruth& truth, orvoBenchmarkTracker&& tracker,
                                  std::span<const std::string> classes, const orvoMetricsSettings& settings,
                                  std::vector<orvoMetricsResult>* results, std::string* why,
                                  const std::function<void()>& prepared = {}, bool release_truth = false);
