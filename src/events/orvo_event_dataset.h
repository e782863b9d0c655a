// Box files of the driving benchmarks: KITTI 2D-box tracking
// (label_02/<seq>.txt, one box a line) and BDD100K box tracking (one JSON file
// per video); and instance-mask files (MOTS Challenge, KITTI MOTS), each mask
// with its extent as its box. Each box keeps its real corners, its type and the attributes
// that the benchmark's preprocessing reads; as event files their boxes get
// the type's index as event type.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "events/orvo_event_files.h"
#include "masks/orvo_rle.h"

enum class orvoDatasetFormat { kitti, bdd100k, mots };

// The types a format names, in the order of their indices (the event types
// of its boxes). KITTI: Car, Van, Truck, Pedestrian, Person (sitting),
// Cyclist, Tram, Misc, DontCare. BDD100K: pedestrian, rider, other person,
// car, bus, truck, train, trailer, other vehicle, motorcycle, bicycle. MOTS:
// the class numbers 0 to 10 (1 car, 2 pedestrian, 10 ignore region; a file
// may name others, which keep their number).
std::span<const char* const> orvo_dataset_types(orvoDatasetFormat format);
// The index of a type as a file writes it, or -1. KITTI compares in lower
// case and reads "Car_2" as Car and "Person_sitting" as Person; BDD100K's
// categories are compared as written.
int32_t orvo_dataset_type(orvoDatasetFormat format, std::string_view name);

// One box of a file.
struct orvoDatasetBox {
  int32_t frame = 0;  // KITTI: the frame from 0; BDD100K: the frame's "index"
  int32_t id = 0;
  int32_t type = 0;  // index into orvo_dataset_types
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  double score = 1.0;      // a tracker's confidence (KITTI's 18th column, BDD100K's "score")
  int32_t truncation = 0;  // KITTI: cut to an integer as the reference reads it
  int32_t occlusion = 0;
  bool crowd = false;  // BDD100K: the label's attributes say Crowd
  uint32_t mask = UINT32_MAX;  // MOTS: its mask's place in the file's masks
};

struct orvoDatasetFile {
  std::vector<orvoDatasetBox> boxes;  // file order
  // BDD100K: the index of every frame the file lists, labels or not, in file
  // order (the frames of the video). KITTI: empty.
  std::vector<int32_t> frames;
  // MOTS: each box's mask and line, and the one image size of every mask.
  std::vector<orvoRle> masks;
  std::vector<uint32_t> lines;
  uint32_t image_height = 0, image_width = 0;
};

// KITTI: "frame id type truncated occluded alpha left top right bottom h w l
// x y z rotation_y [score]", fields separated by white space, frames from 0.
// Columns 11 to 17 are not read. Rows of a negative id other than DontCare
// are skipped with a warning (the reference drops them). False, with *why
// naming the file, the line and what is wrong: fewer than 10 fields, a field
// that is not a number, a frame or id that is not a whole number, a negative
// frame, an unknown type.
bool orvo_kitti_read(const std::string& path, orvoDatasetFile* file, orvoWarnings* warnings,
                     std::string* why);

// BDD100K: a JSON list of frames {"name", "videoName", "index", "labels": [{"id",
// "category", "attributes": {"Crowd", ...}, "box2d": {"x1", "y1", "x2",
// "y2"}, "score"}]}; ids strings of digits or numbers. A file is parsed whole
// by simdjson (no tree of objects is built), memory following one video's
// file; one that holds anything unusual is read again by a streaming reader
// that names what is wrong. Labels without box2d are skipped with a
// warning. False, with *why naming the file and the frame (its position in
// the list and its index) and what is wrong: not JSON (line and column), a
// frame without index, an index given twice, a label without id or category,
// an unknown category, an id that is not a whole number, a corner that is
// not a number.
bool orvo_bdd100k_read(const std::string& path, orvoDatasetFile* file, orvoWarnings* warnings,
                       std::string* why);
// The same from a file's text (name: for messages). fast: a whole-document
// parse that hands anything unusual to the careful reader; careful: the
// streaming reader that names what is wrong. Both give the same boxes.
enum class orvoJsonReader { fast, careful };
bool orvo_bdd100k_parse(const std::string& text, const std::string& name, orvoJsonReader reader,
                        orvoDatasetFile* file, orvoWarnings* warnings, std::string* why);

// MOTS: "frame id class_id img_height img_width rle", six fields separated
// by white space; the box of a mask is its pixels' extent (x2 and y2 one past
// the last column and row; all 0 for a mask without pixels), its type its
// class, its frame as written. False, with *why naming the file, the line and
// what is wrong: not six fields, a field that is not a whole number in its
// range, an rle that does not decode at its size (orvo_rle_from_string), or
// an image size other than the first line's.
bool orvo_mots_read(const std::string& path, orvoDatasetFile* file, orvoWarnings* warnings, std::string* why);
// One line's fields as a box and its mask; false with *reason.
bool orvo_mots_parse_line(const std::vector<std::string_view>& fields, orvoDatasetBox* box, orvoRle* mask,
                          std::string* reason);

bool orvo_dataset_read(orvoDatasetFormat format, const std::string& path, orvoDatasetFile* file,
                       orvoWarnings* warnings, std::string* why);

// The format a file shows by its name or its first line, for programs that
// take any event file: a name ending in ".json" (any case) is BDD100K; a file
// whose first line that is not blank has at least 10 fields, the first two
// whole numbers and the third a KITTI type, is KITTI; one whose first such
// line has 6 fields, five whole numbers and then run-length text (not only
// digits), is MOTS. False for any other
// file, and for one that cannot be opened (its reader then says why).
bool orvo_dataset_format_of_file(const std::string& path, orvoDatasetFormat* format);

// The event-set reader: each box (x1, y1, x2, y2) with the usual
// real-to-integer rule, its type's index as event type, frames as the file
// numbers them. Returns 1, or -1 with the set untouched. *file, when given,
// receives the boxes as orvo_dataset_read gives them.
int orvo_event_set_load_dataset(orvoEventSet* set, const std::string& path, orvoDatasetFormat format,
                                std::string* why = nullptr, orvoWarnings* warnings = nullptr,
                                orvoDatasetFile* file = nullptr);
