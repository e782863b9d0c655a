// The per-sequence result files of a sharded benchmark run: one JSON file per
// tracker and sequence (DIR/<tracker>/<sequence>.json) holding the run's
// settings, its whole tracker and sequence lists, and the sequence's exact
// result record or why it failed, so that `orvo-console combine` can check
// that every part is there and write what one batch run writes.
#pragma once

#include <string>
#include <vector>

#include "metrics/orvo_dataset.h"
#include "metrics/orvo_metrics_files.h"

// What every file of one run shares.
struct orvoBatchRun {
  orvoDataset dataset = orvoDataset::mot;
  std::string benchmark, split;
  orvoMetricsSettings settings;
  std::vector<std::string> classes;  // the evaluated classes (MOTChallenge: pedestrian)
  std::vector<std::string> trackers, sequences;
};

struct orvoSequenceFile {
  orvoBatchRun run;
  std::string tracker, sequence;
  std::string tracker_folder;  // where the batch run writes the tracker's files by default
  std::string error;           // why the evaluation failed (with --keep-going); empty: results hold it
  std::vector<orvoMetricsResult> results;  // one per class of the run
};

// DIR/<tracker>/<sequence>.json; false with *why naming the file. A run of
// another dataset than MOTChallenge names its dataset and classes and holds
// a record per class.
bool orvo_write_sequence_file(const std::string& folder, const orvoSequenceFile& file, std::string* why);

// Every *.json file in the tracker folders of each folder. False, with *why
// naming the file and what is wrong, when one cannot be read, is not such a
// file, belongs to another run than the first, or repeats a tracker and
// sequence.
bool orvo_read_sequence_files(const std::vector<std::string>& folders, std::vector<orvoSequenceFile>* files,
                              std::string* why);
