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
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datasets/orvo_metrics_files.h"
#include "events/orvo_event_dataset.h"
#include "metrics/orvo_metrics_classes.h"

enum class orvoDataset { mot, kitti, bdd100k };

// "mot", "kitti", "bdd100k".
const char* orvo_dataset_name(orvoDataset dataset);
// "MOTChallenge", "KITTI", "BDD100K".
const char* orvo_dataset_title(orvoDataset dataset);
bool orvo_dataset_from_name(std::string_view name, orvoDataset* dataset);
// The file format of kitti and bdd100k.
orvoDatasetFormat orvo_dataset_format(orvoDataset dataset);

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
// BDD100K: cls_comb_cls_av and cls_comb_det_av over every evaluated class,
// then HUMAN (pedestrian, rider), VEHICLE (car, truck, bus, train) and BIKE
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
  // the GT file does not list).
  bool prepare(orvoDataset dataset, const orvoDatasetSide& gt, const orvoDatasetSide& tracker, int32_t length,
               std::string* why);

  uint32_t frame_count() const { return frame_count_; }

  // The boxes of one class that reach the metrics, as rows of the matched
  // sequence (frame = timestep + 1, ascending) and their exact corners.
  // False, with *why naming the file, the frame and the class, when a
  // frame's remaining boxes give one ID twice.
  struct ClassBoxes {
    std::vector<orvoMotRow> gt_rows, tracker_rows;
    std::vector<orvoMetricsCorners> gt_corners, tracker_corners;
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

  orvoDataset dataset_ = orvoDataset::kitti;
  const orvoDatasetFile* gt_ = nullptr;
  const orvoDatasetFile* tracker_ = nullptr;
  std::string gt_name_, tracker_name_;
  uint32_t frame_count_ = 0;
  std::vector<int32_t> frames_;  // BDD100K: the GT's frames, ascending (timestep: the place in them)
  std::vector<uint32_t> steps_;  // the timesteps that hold a box on either side, ascending
  Grouped gt_boxes_, ignore_regions_, tracker_boxes_;
};
