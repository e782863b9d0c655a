// What an event set was filled from: each file added, with the options of its
// add, and the boxes of its MOTChallenge files as the files give them (real
// coordinates, class, consider flag), captured at the one read. The standard
// metrics read a set's boxes through it, so that both programs see the same
// boxes of the same files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "events/orvo_event_add.h"
#include "events/orvo_event_dataset.h"
#include "events/orvo_event_files.h"
#include "events/orvo_event_mot.h"

struct orvoSetFile {
  std::string path;
  orvoAddOptions options;
};

class orvoSetFiles {
 public:
  void clear();

  // Adds the file to the set as the "Add objects" dialog does (read into a
  // fresh set, IDs shifted, interpolated when asked, merged) and records it.
  // On -1 the set and the record are unchanged and *why names the file.
  int add(orvoEventSet* set, const std::string& path, const orvoAddOptions& options, std::string* why = nullptr,
          orvoWarnings* warnings = nullptr);
  // Replaces the set by the file added as add() adds it, and the record by
  // that file; the old events stay until the file has been read, so on -1
  // both are unchanged.
  int replace(orvoEventSet* set, const std::string& path, const orvoAddOptions& options,
              std::string* why = nullptr, orvoWarnings* warnings = nullptr);
  // Replaces the set by the file's events, read as they are (no offset, no
  // interpolation; a text file's events get the set's default type), and the
  // record by that file. On -1 both are unchanged.
  int load(orvoEventSet* set, const std::string& path, std::string* why = nullptr,
           orvoWarnings* warnings = nullptr);

  // A KITTI or BDD100K file, added or made the set's content as add() and
  // replace() do with the other files: its events of the types' indices,
  // its boxes captured with their real corners and attributes.
  int add_dataset(orvoEventSet* set, const std::string& path, orvoDatasetFormat format,
                  const orvoAddOptions& options, std::string* why = nullptr,
                  orvoWarnings* warnings = nullptr);
  int replace_dataset(orvoEventSet* set, const std::string& path, orvoDatasetFormat format,
                      const orvoAddOptions& options, std::string* why = nullptr,
                      orvoWarnings* warnings = nullptr);

  const std::vector<orvoSetFile>& files() const { return files_; }
  // True when a MOTChallenge file gave boxes that keep their own coordinates
  // and classes.
  bool has_mot_boxes() const { return !rows_.empty(); }

  // The boxes the standard metrics see of the set: its events of the given
  // types (every type when types is empty), in set order, with the set's
  // frames and IDs. A box that a MOTChallenge file gave as it stands (same
  // frame, same whole-pixel box; the same ID where several are alike) takes
  // that file's coordinates, class, confidence and visibility; every other box
  // (a text or XML file's, one interpolated between annotations) is whole
  // pixels of class 1, considered.
  std::vector<orvoMotRow> metric_rows(const orvoEventSet& set, std::span<const int32_t> types) const;

  // True when a KITTI, BDD100K or MOTS file was added (*format, when given,
  // gets which).
  bool has_dataset_boxes(orvoDatasetFormat* format = nullptr) const;
  // The boxes a dataset's metrics see of the set: its events of the given
  // types (every type when types is empty), in set order. A box that a
  // dataset file gave as it stands (same frame, type and whole-pixel box; the
  // same ID where several are alike) keeps its corners and attributes; any
  // other (interpolated) is whole pixels of its event's type. frames: the
  // BDD100K frames of the files added; MOTS: each box's mask and line.
  orvoDatasetFile dataset_boxes(const orvoEventSet& set, std::span<const int32_t> types) const;
  const std::vector<int32_t>& dataset_frames() const { return dataset_frames_; }
  // MOTS: the mask of the box with this ID in this frame (as the files give
  // them, IDs after their offset), or null.
  const orvoRle* mask_of(int32_t frame, int32_t id) const;

 private:
  void record(const std::string& path, const orvoAddOptions& options, std::vector<orvoMotRow> rows);
  void record_dataset(const std::string& path, const orvoAddOptions& options, orvoDatasetFormat format,
                      orvoDatasetFile file);

  std::vector<orvoSetFile> files_;
  // The MOTChallenge files' rows, file after file, each in its file's order;
  // when they are not in frame order so, frame_order_ holds their places by
  // frame, in that order within a frame.
  std::vector<orvoMotRow> rows_;
  std::vector<uint32_t> frame_order_;
  std::vector<orvoDatasetBox> dataset_rows_;  // sorted by frame, type and whole-pixel box
  std::vector<int32_t> dataset_frames_;
  // MOTS: the masks of the files added (orvoDatasetBox::mask), their lines
  // and image size.
  std::vector<orvoRle> dataset_masks_;
  std::vector<uint32_t> dataset_lines_;
  uint32_t image_height_ = 0, image_width_ = 0;
  int dataset_format_ = -1;  // an orvoDatasetFormat once a dataset file was added
};

// The boxes of an event set as MOTChallenge rows: whole pixels, class 1,
// considered; restricted to the given types unless types is empty.
std::vector<orvoMotRow> orvo_rows_from_events(const orvoEventSet& set, std::span<const int32_t> types);
