// The per-sequence result files of a sharded benchmark run: one JSON file per
// tracker and sequence (DIR/<tracker>/<sequence>.json) holding the run's
// settings, its whole tracker and sequence lists, and the sequence's exact
// result record or why it failed, so that `orvo-console combine` can check
// that every part is there and write what one batch run writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "datasets/orvo_dataset.h"
#include "datasets/orvo_metrics_files.h"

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
  // The absolute folder that holds the tracker's folder, where batch writes
  // its result files by default (<trackers_folder>/<tracker>/). Empty for a
  // record of version 1 that kept the tracker's folder relative to where
  // batch ran (legacy_folder): it cannot be placed from elsewhere.
  std::string trackers_folder;
  std::string legacy_folder;
  std::string error;  // why the evaluation failed (with --keep-going); empty: results hold it
  std::vector<orvoMetricsResult> results;  // one per class of the run
};

// DIR/<tracker>/<sequence>.json; false with *why naming the file. A run of
// another dataset than MOTChallenge names its dataset and classes and holds
// a record per class. The tracker and sequence must be plain names.
bool orvo_write_sequence_file(const std::string& folder, const orvoSequenceFile& file, std::string* why);

// One file's text as *file. False, with *why saying what is wrong (without
// the file's name), when it is no such file or does not hold together: names
// that are not plain or repeat, results of other families or classes than
// the run's, values a result cannot hold.
bool orvo_read_sequence_text(std::string_view text, orvoSequenceFile* file, std::string* why);

// Every *.json file in the tracker folders of each folder. False, with *why
// naming the file and what is wrong, when one cannot be read, is not such a
// file, belongs to another run than the first, repeats a tracker and
// sequence, or places a tracker's files elsewhere than another file of that
// tracker. An entry whose kind cannot be told (a symbolic link that loops)
// is named in *warnings and passed over.
bool orvo_read_sequence_files(const std::vector<std::string>& folders, std::vector<orvoSequenceFile>* files,
                              orvoWarnings* warnings, std::string* why);
