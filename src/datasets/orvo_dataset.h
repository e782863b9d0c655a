// The datasets whose per-class results the standard metrics give: the
// classes each evaluates, its combined classes, and its preprocessing of one
// class of one sequence, as the reference evaluator does it. A class is a
// dimension of a result: each class of a sequence gets its own
// orvoMetricsResult, computed by the same families.
//
// KITTI, per class C (car: distractor Van; pedestrian: distractor Person),
// frame by frame: GT boxes of C and of the distractor and tracker boxes of C
// are matched (optimal, IoU >= 0.5); a tracker box matched to a distractor or
// to a GT box with truncation > 0 or occlusion > 2 is removed; an unmatched
// tracker box is removed when its height is <= 25 or more than half of it
// lies in one DontCare box; then the truncated or occluded GT boxes of C and
// the distractors are removed.
//
// BDD100K: GT labels of the categories other person, other vehicle and
// trailer, and labels with Crowd true, are ignore regions for every class;
// per class, GT and tracker boxes of the class are matched (optimal, IoU >=
// 0.5) and an unmatched tracker box is removed when more than half of it lies
// in one ignore region. No GT box is removed.
//
// MOTS Challenge and KITTI MOTS (masks), per class C (pedestrian; KITTI MOTS
// also car), frame by frame: the class-10 GT masks merged are the ignore
// region; GT and tracker masks of C are matched (optimal, mask IoU >= 0.5)
// and an unmatched tracker mask is removed when more than half of its pixels
// lie in the ignore region. No GT mask is removed; the metrics take the mask
// IoU as similarity.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datasets/orvo_metrics_files.h"
#include "events/orvo_event_dataset.h"
#include "metrics/orvo_metrics_classes.h"

enum class orvoDataset { mot, kitti, bdd100k, mots, kitti_mots };

// A class a dataset evaluates and what it is made of in the files.
struct orvoDatasetClass {
  const char* name;         // "car"
  int32_t type;             // its type (orvo_dataset_types); MOTChallenge: none
  int32_t distractor = -1;  // KITTI: the type whose GT boxes take tracker boxes of the class out
};

// A class combined by detections from the evaluated classes among members.
struct orvoSuperCategory {
  const char* name;  // "HUMAN"
  std::span<const char* const> members;
};

// How a benchmark of the dataset lists its sequences.
enum class orvoSequenceList {
  mot,    // GT/seqmaps/BENCH-SPLIT.txt: a header, a name a line, an optional length
  kitti,  // GT/evaluate_tracking.seqmap.SPLIT: "<seq> <any> <any> <frames>" a line
  files,  // none: every GT file is a sequence
  kitti_mots,  // GT/evaluate_mots.seqmap.SPLIT: "<seq> <any> <any> <last frame>" a line
};

// One dataset, whole: its names, files, layout, sequence list, classes,
// distractors, preprocessing and combined classes. Every program takes
// these from here, so that a new dataset is one descriptor and its box
// reader (and, if its preprocessing differs, its rules in
// orvoDatasetSequence).
struct orvoDatasetDescriptor {
  orvoDataset dataset;
  const char* name;   // on the command line and in Python: "mot", "kitti", "bdd100k"
  const char* title;  // "MOTChallenge", "KITTI", "BDD100K"

  // Its files: MOTChallenge text (orvo_mot_read), or a format of the box
  // readers (orvo_dataset_read), and their extension.
  bool mot_format;
  orvoDatasetFormat format;  // when !mot_format
  const char* extension;     // ".txt", ".json"

  // Its layout: the default benchmark and split, how tables name a
  // benchmark ("{benchmark}", "{split}"), whether GT and trackers sit in a
  // BENCH-SPLIT folder, the sequence list, the GT file of a sequence in the
  // GT folder ("{seq}"; MOTChallenge's may be given another place), and
  // whether a sequence's length is in <seq>/seqinfo.ini when the list gives
  // none.
  const char* benchmark;
  const char* split;
  const char* table_title;
  bool split_folders;
  orvoSequenceList sequence_list;
  const char* gt_file;
  bool seqinfo;
  // Its frames: 0 to length - 1 (KITTI), or the GT file's frames with the
  // tracker's paired with them by index (BDD100K); MOTChallenge's from 1.
  bool frames_of_gt_file;
  // The number of the first frame in its files: 0, or 1 (MOTS Challenge).
  int32_t first_frame = 0;
  // Its files hold masks (orvoDatasetFile::masks): similarity is mask IoU,
  // the ignore types' GT masks merge into one ignore region per frame, and a
  // frame's masks must not overlap.
  bool masks = false;

  // The classes it evaluates, in the reference's order, and their rules.
  std::span<const char* const> classes;
  std::span<const orvoDatasetClass> class_rules;
  // Preprocessing: MOTChallenge's of the matched sequence (by benchmark),
  // or per class (orvoDatasetSequence): GT boxes of the ignore types, or
  // crowds, are ignore regions; KITTI's truncated and occluded GT boxes
  // and small tracker boxes.
  bool per_class_preprocessing;
  std::span<const int32_t> ignore_types;
  bool crowds_ignored;
  bool truncation_rules;  // KITTI: GT boxes truncated or occluded, tracker boxes 25 px high or less
  orvoPreprocessing (*preprocessing)(std::string_view benchmark);  // mot: the default of a benchmark

  // Combined classes: the class averages over every evaluated class, then
  // the super-categories.
  bool class_averages;
  std::span<const orvoSuperCategory> super_categories;
};

// Every dataset, in the order of orvoDataset.
std::span<const orvoDatasetDescriptor> orvo_datasets();
const orvoDatasetDescriptor& orvo_dataset_descriptor(orvoDataset dataset);

// "mot", "kitti", "bdd100k".
const char* orvo_dataset_name(orvoDataset dataset);
// "MOTChallenge", "KITTI", "BDD100K".
const char* orvo_dataset_title(orvoDataset dataset);
bool orvo_dataset_from_name(std::string_view name, orvoDataset* dataset);
// Every dataset's name, in order: "mot, kitti, bdd100k, mots, kitti-mots".
std::string orvo_dataset_names();
// The file format of kitti and bdd100k.
orvoDatasetFormat orvo_dataset_format(orvoDataset dataset);
// The dataset of loaded files of a format: KITTI, BDD100K; masks are KITTI
// MOTS when their frames start at 0, else MOTS Challenge (frames from 1).
orvoDataset orvo_dataset_of_format(orvoDatasetFormat format, bool frames_from_zero);
// The preprocessing a benchmark of the dataset gets by default: MOTChallenge
// none for MOT15, MOT20's for MOT20, else MOT17's; the others none (theirs is
// per class).
orvoPreprocessing orvo_dataset_preprocessing(orvoDataset dataset, std::string_view benchmark);

// The classes a dataset evaluates, in the reference's order: MOTChallenge
// pedestrian; KITTI car, pedestrian; BDD100K pedestrian, rider, car, bus,
// truck, train, motorcycle, bicycle.
std::span<const char* const> orvo_dataset_classes(orvoDataset dataset);
// The classes of a list as the dataset names them (compared in lower case),
// in the list's order, each once. False, with *why naming the class and the
// dataset's classes, for a class it does not evaluate.
bool orvo_dataset_parse_classes(orvoDataset dataset, std::span<const std::string> names,
                                std::vector<std::string>* classes, std::string* why);

// A class combined from evaluated classes.
struct orvoCombinedClass {
  std::string name;  // "cls_comb_cls_av", "cls_comb_det_av", "HUMAN", "VEHICLE", "BIKE"
  orvoClassCombination how;
  std::vector<size_t> members;  // indices into the evaluated classes, in their order
};
// The descriptor's combined classes over the evaluated ones: BDD100K
// cls_comb_cls_av and cls_comb_det_av over every evaluated class, then HUMAN
// (pedestrian, rider), VEHICLE (car, truck, bus, train) and BIKE
// (motorcycle, bicycle) by detections, each over its evaluated members (a
// super-category without any is left out). The others have none.
std::vector<orvoCombinedClass> orvo_dataset_combined_classes(orvoDataset dataset,
                                                             std::span<const std::string> classes);

// What preprocessing did to one class of a sequence (boxes of a negative id,
// which the readers skip, are not counted).
struct orvoDatasetCounts {
  int64_t gt_raw = 0;         // GT boxes of the class
  int64_t gt_distractor = 0;  // KITTI: GT boxes of its distractor type
  int64_t gt_trunc_occ = 0;   // KITTI: GT boxes of the class removed as truncated or occluded
  int64_t gt_kept = 0;
  int64_t trk_raw = 0;                 // tracker boxes of the class
  int64_t trk_matched_distractor = 0;  // KITTI: matched to a distractor
  int64_t trk_matched_trunc_occ = 0;   // KITTI: matched to a truncated or occluded GT box
  int64_t trk_small = 0;               // KITTI: unmatched and 25 px high or less
  int64_t trk_ignore = 0;              // unmatched and more than half inside an ignore region
  int64_t trk_kept = 0;

  orvoDatasetCounts& operator+=(const orvoDatasetCounts& other);
};

// One side of a sequence: its boxes and the file name that messages give.
struct orvoDatasetSide {
  const orvoDatasetFile& file;
  std::string name;
};

// One sequence of a KITTI or BDD100K benchmark, prepared once for all its
// classes: the frames (KITTI: 0 to length - 1, or to the last frame either
// side names when length is 0; BDD100K: the GT file's frames, which the
// tracker's are paired with by index) and both sides' boxes by the frames
// that hold any. Memory and time follow the boxes and, for BDD100K, the
// frames the GT file lists, never the span of the frame numbers.
class orvoDatasetSequence {
 public:
  // False, with *why naming the file, for a box outside the frames (a
  // KITTI frame beyond the sequence's length, a BDD100K tracker box in a frame
  // the GT file does not list); for masks also naming the frame and the
  // lines, for masks of a frame that share a pixel (GT masks among
  // themselves or with the ignore region, tracker masks among themselves),
  // an ID twice in a frame, or a tracker whose image size is not the GT's.
  bool prepare(orvoDataset dataset, const orvoDatasetSide& gt, const orvoDatasetSide& tracker, int32_t length,
               std::string* why);

  uint32_t frame_count() const { return frame_count_; }

  // The boxes of one class that reach the metrics, as rows of the matched
  // sequence (frame = timestep + 1, ascending) and their exact corners, and
  // for masks each box's mask (in the files, which must outlive them).
  // False, with *why naming the file, the frame and the class, when a
  // frame's remaining boxes give one ID twice.
  struct ClassBoxes {
    std::vector<orvoMotRow> gt_rows, tracker_rows;
    std::vector<orvoMetricsCorners> gt_corners, tracker_corners;
    std::vector<const orvoRle*> gt_masks, tracker_masks;
  };
  bool class_rows(const std::string& class_name, ClassBoxes* boxes, orvoDatasetCounts* counts,
                  std::string* why) const;

  // Every class of the list: its rows, the matched sequence and the families.
  bool evaluate(std::span<const std::string> classes, const orvoMetricsSettings& settings,
                std::vector<orvoMetricsResult>* results, std::string* why,
                std::vector<orvoDatasetCounts>* counts = nullptr) const;

 private:
  // One side's boxes grouped by the frames that hold boxes (steps_), file
  // order kept within each.
  struct Grouped {
    std::vector<uint32_t> start{0};
    std::vector<uint32_t> boxes;
  };

  // The frame number a timestep stands for, as messages give it.
  int32_t frame_of(uint32_t timestep) const;
  // Masks: the image sizes agree, each frame's ignore region merged, no
  // masks of a frame overlap and no ID is given twice in a frame.
  bool check_masks(std::string* why);

  orvoDataset dataset_ = orvoDataset::kitti;
  const orvoDatasetFile* gt_ = nullptr;
  const orvoDatasetFile* tracker_ = nullptr;
  std::string gt_name_, tracker_name_;
  uint32_t frame_count_ = 0;
  std::vector<int32_t> frames_;  // BDD100K: the GT's frames, ascending (timestep: the place in them)
  std::vector<uint32_t> steps_;  // the timesteps that hold a box on either side, ascending
  Grouped gt_boxes_, ignore_regions_, tracker_boxes_;
  std::vector<orvoRle> ignore_masks_;  // masks: per step, the ignore region merged
};
