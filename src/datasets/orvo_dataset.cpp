/*
 * Holds one constant descriptor per dataset in kDatasets and answers every dataset question by
 * scanning that table. It covers lookups by enum or by name, the class list, the default
 * preprocessing through the descriptor's function pointer, and the combined classes. The
 * descriptors refer to the file-scope arrays of class names, class rules, ignore types and
 * super-categories declared above them. Those arrays live as long as the program, so the spans
 * handed out stay valid. No state changes after start-up, so the functions need no order of calls.
 */
#include "datasets/orvo_dataset.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "base/orvo_files.h"
#include "metrics/orvo_assignment.h"

namespace {

// KITTI's types by index (events/orvo_event_dataset.h).
constexpr int32_t kKittiCar = 0, kKittiVan = 1, kKittiPedestrian = 3, kKittiPerson = 4, kKittiDontCare = 8;
// BDD100K's categories by index.
constexpr int32_t kBddPedestrian = 0, kBddRider = 1, kBddOtherPerson = 2, kBddCar = 3, kBddBus = 4,
                  kBddTruck = 5, kBddTrain = 6, kBddTrailer = 7, kBddOtherVehicle = 8, kBddMotorcycle = 9,
                  kBddBicycle = 10;

// The benchmark is compared exactly and case-sensitively: "MOT20" gives mot20 and "MOT15" none,
// while anything else, "MOT16" or "mot20" alike, falls to mot17.
orvoPreprocessing mot_preprocessing(std::string_view benchmark) {
  if (benchmark == "MOT20") return orvoPreprocessing::mot20;
  if (benchmark == "MOT15") return orvoPreprocessing::none;
  return orvoPreprocessing::mot17;
}

// For datasets whose preprocessing is per class, this keeps the descriptor's function pointer set,
// so orvo_dataset_preprocessing can always call it.
orvoPreprocessing no_preprocessing(std::string_view) { return orvoPreprocessing::none; }

constexpr const char* kMotClasses[] = {"pedestrian"};
// MOTChallenge's one class has type -1, and its distractor keeps the default -1.
constexpr orvoDatasetClass kMotRules[] = {{"pedestrian", -1}};

constexpr const char* kKittiClasses[] = {"car", "pedestrian"};
// The third field is the distractor: Van for car and Person for pedestrian.
constexpr orvoDatasetClass kKittiRules[] = {{"car", kKittiCar, kKittiVan},
                                            {"pedestrian", kKittiPedestrian, kKittiPerson}};
// KITTI's DontCare boxes are the ignore regions that can remove unmatched tracker boxes.
constexpr int32_t kKittiIgnore[] = {kKittiDontCare};

// These names are the lower-case keys that orvo_dataset_parse_classes accepts and that the
// super-categories below are matched against.
constexpr const char* kBddClasses[] = {"pedestrian", "rider", "car",        "bus",
                                       "truck",      "train", "motorcycle", "bicycle"};
constexpr orvoDatasetClass kBddRules[] = {{"pedestrian", kBddPedestrian},
                                          {"rider", kBddRider},
                                          {"car", kBddCar},
                                          {"bus", kBddBus},
                                          {"truck", kBddTruck},
                                          {"train", kBddTrain},
                                          {"motorcycle", kBddMotorcycle},
                                          {"bicycle", kBddBicycle}};
// Other person, trailer and other vehicle are ignore regions, as are crowds.
constexpr int32_t kBddIgnore[] = {kBddOtherPerson, kBddTrailer, kBddOtherVehicle};
// MOTS: classes by number; 10 is the ignore region.
constexpr int32_t kMotsCar = 1, kMotsPedestrian = 2, kMotsIgnore = 10;
// MOTS Challenge evaluates only pedestrian.
constexpr const char* kMotsClasses[] = {"pedestrian"};
constexpr orvoDatasetClass kMotsRules[] = {{"pedestrian", kMotsPedestrian}};
// KITTI MOTS evaluates car and pedestrian by the same class numbers as MOTS Challenge.
constexpr const char* kKittiMotsClasses[] = {"car", "pedestrian"};
constexpr orvoDatasetClass kKittiMotsRules[] = {{"car", kMotsCar}, {"pedestrian", kMotsPedestrian}};
// Both mask datasets share the one ignore class.
constexpr int32_t kMotsIgnoreTypes[] = {kMotsIgnore};

// Members are class names, not indices; orvo_dataset_combined_classes turns them into indices into
// the evaluated classes.
constexpr const char* kHuman[] = {"pedestrian", "rider"};
constexpr const char* kVehicle[] = {"car", "truck", "bus", "train"};
constexpr const char* kBike[] = {"motorcycle", "bicycle"};
constexpr orvoSuperCategory kBddSuper[] = {{"HUMAN", kHuman}, {"VEHICLE", kVehicle}, {"BIKE", kBike}};

// The entries follow orvoDataset's order, which orvo_datasets and orvo_dataset_names expose. The
// first entry is also the lookup fallback. Designated initializers must follow the field order of
// orvoDatasetDescriptor. Entries that omit first_frame and masks get 0 and false.
const orvoDatasetDescriptor kDatasets[] = {
    {.dataset = orvoDataset::mot,
     .name = "mot",
     .title = "MOTChallenge",
     .mot_format = true,
     .format = orvoDatasetFormat::kitti,
     .extension = ".txt",
     .benchmark = "MOT17",
     .split = "train",
     .table_title = "{benchmark}-{split}",
     .split_folders = true,
     .sequence_list = orvoSequenceList::mot,
     .gt_file = "{seq}/gt/gt.txt",
     .seqinfo = true,
     .frames_of_gt_file = false,
     .classes = kMotClasses,
     .class_rules = kMotRules,
     .per_class_preprocessing = false,
     .ignore_types = {},
     .crowds_ignored = false,
     .truncation_rules = false,
     .preprocessing = mot_preprocessing,
     .class_averages = false,
     .super_categories = {}},
    {.dataset = orvoDataset::kitti,
     .name = "kitti",
     .title = "KITTI",
     .mot_format = false,
     .format = orvoDatasetFormat::kitti,
     .extension = ".txt",
     .benchmark = "kitti_2d_box",
     .split = "training",
     .table_title = "KITTI {split}",
     .split_folders = false,
     .sequence_list = orvoSequenceList::kitti,
     .gt_file = "label_02/{seq}.txt",
     .seqinfo = false,
     .frames_of_gt_file = false,
     .classes = kKittiClasses,
     .class_rules = kKittiRules,
     .per_class_preprocessing = true,
     .ignore_types = kKittiIgnore,
     .crowds_ignored = false,
     .truncation_rules = true,
     .preprocessing = no_preprocessing,
     .class_averages = false,
     .super_categories = {}},
    {.dataset = orvoDataset::bdd100k,
     .name = "bdd100k",
     .title = "BDD100K",
     .mot_format = false,
     .format = orvoDatasetFormat::bdd100k,
     .extension = ".json",
     .benchmark = "bdd100k",
     .split = "val",
     .table_title = "BDD100K",
     .split_folders = false,
     .sequence_list = orvoSequenceList::files,
     .gt_file = "{seq}.json",
     .seqinfo = false,
     .frames_of_gt_file = true,
     .classes = kBddClasses,
     .class_rules = kBddRules,
     .per_class_preprocessing = true,
     .ignore_types = kBddIgnore,
     .crowds_ignored = true,
     .truncation_rules = false,
     .preprocessing = no_preprocessing,
     .class_averages = true,
     .super_categories = kBddSuper},
    {.dataset = orvoDataset::mots,
     .name = "mots",
     .title = "MOTS Challenge",
     .mot_format = false,
     .format = orvoDatasetFormat::mots,
     .extension = ".txt",
     .benchmark = "MOTS",
     .split = "train",
     .table_title = "{benchmark}-{split}",
     .split_folders = true,
     .sequence_list = orvoSequenceList::mot,
     .gt_file = "{seq}/gt/gt.txt",
     .seqinfo = true,
     .frames_of_gt_file = false,
     .first_frame = 1,
     .masks = true,
     .classes = kMotsClasses,
     .class_rules = kMotsRules,
     .per_class_preprocessing = true,
     .ignore_types = kMotsIgnoreTypes,
     .crowds_ignored = false,
     .truncation_rules = false,
     .preprocessing = no_preprocessing,
     .class_averages = false,
     .super_categories = {}},
    {.dataset = orvoDataset::kitti_mots,
     .name = "kitti-mots",
     .title = "KITTI MOTS",
     .mot_format = false,
     .format = orvoDatasetFormat::mots,
     .extension = ".txt",
     .benchmark = "kitti_mots",
     .split = "val",
     .table_title = "KITTI MOTS {split}",
     .split_folders = false,
     .sequence_list = orvoSequenceList::kitti_mots,
     .gt_file = "label_02/{seq}.txt",
     .seqinfo = false,
     .frames_of_gt_file = false,
     .first_frame = 0,
     .masks = true,
     .classes = kKittiMotsClasses,
     .class_rules = kKittiMotsRules,
     .per_class_preprocessing = true,
     .ignore_types = kMotsIgnoreTypes,
     .crowds_ignored = false,
     .truncation_rules = false,
     .preprocessing = no_preprocessing,
     .class_averages = false,
     .super_categories = {}},
};

// The cast to unsigned char keeps std::tolower from getting a negative value for bytes above 127.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// The span covers the whole array, so callers see every descriptor in table order.
std::span<const orvoDatasetDescriptor> orvo_datasets() { return kDatasets; }

// This is a linear scan of the table.
const orvoDatasetDescriptor& orvo_dataset_descriptor(orvoDataset dataset) {
  for (const orvoDatasetDescriptor& d : kDatasets) {
    if (d.dataset == dataset) return d;
  }
  // A value matching no entry, such as an integer cast to orvoDataset, gets the MOTChallenge
  // descriptor rather than an error.
  return kDatasets[0];
}

const char* orvo_dataset_name(orvoDataset dataset) { return orvo_dataset_descriptor(dataset).name; }

const char* orvo_dataset_title(orvoDataset dataset) { return orvo_dataset_descriptor(dataset).title; }

// Matching is exact and case-sensitive, so "KITTI" fails and "kitti-mots" needs its hyphen. On
// failure *dataset is left untouched.
bool orvo_dataset_from_name(std::string_view name, orvoDataset* dataset) {
  for (const orvoDatasetDescriptor& d : kDatasets) {
    if (name == d.name) {
      *dataset = d.dataset;
      return true;
    }
  }
  return false;
}

std::string orvo_dataset_names() {
  std::string names;
  // The separator goes in only before the second and later names, giving "mot, kitti, bdd100k,
  // mots, kitti-mots".
  for (const orvoDatasetDescriptor& d : kDatasets) names += (names.empty() ? "" : ", ") + std::string(d.name);
  return names;
}

// frames_from_zero matters only for masks. The kitti and bdd100k formats map straight to their
// datasets, and mot is never returned.
orvoDataset orvo_dataset_of_format(orvoDatasetFormat format, bool frames_from_zero) {
  switch (format) {
    case orvoDatasetFormat::kitti:
      return orvoDataset::kitti;
    case orvoDatasetFormat::bdd100k:
      return orvoDataset::bdd100k;
    case orvoDatasetFormat::mots:
      break;
  }
  // Masks whose frames start at 0 are KITTI MOTS, and those starting at 1 are MOTS Challenge,
  // matching first_frame in the table.
  return frames_from_zero ? orvoDataset::kitti_mots : orvoDataset::mots;
}

orvoDatasetFormat orvo_dataset_format(orvoDataset dataset) { return orvo_dataset_descriptor(dataset).format; }

orvoPreprocessing orvo_dataset_preprocessing(orvoDataset dataset, std::string_view benchmark) {
  // Every descriptor sets preprocessing, so the call needs no null check.
  return orvo_dataset_descriptor(dataset).preprocessing(benchmark);
}

std::span<const char* const> orvo_dataset_classes(orvoDataset dataset) {
  return orvo_dataset_descriptor(dataset).classes;
}

bool orvo_dataset_parse_classes(orvoDataset dataset, std::span<const std::string> names,
                                std::vector<std::string>* classes, std::string* why) {
  // The output is cleared first. On a rejected class it keeps the classes accepted before it.
  classes->clear();
  const std::span<const char* const> known = orvo_dataset_classes(dataset);
  for (const std::string& name : names) {
    const std::string key = lower(name);
    // std::find compares each const char* with the lower-cased std::string.
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      if (why) {
        std::string list;
        for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        *why = "class \"" + name + "\" is not evaluated on " + orvo_dataset_title(dataset) +
               " (its classes: " + list + ")";
      }
      return false;
    }
    // Duplicates after lower-casing are dropped, keeping first appearance. For example, {"Car",
    // "car", "PEDESTRIAN"} on KITTI gives {"car", "pedestrian"}.
    if (std::find(classes->begin(), classes->end(), key) == classes->end()) classes->push_back(key);
  }
  return true;
}

std::vector<orvoCombinedClass> orvo_dataset_combined_classes(orvoDataset dataset,
                                                             std::span<const std::string> classes) {
  const orvoDatasetDescriptor& d = orvo_dataset_descriptor(dataset);
  std::vector<orvoCombinedClass> combined;
  // With no evaluated classes nothing is combined, even for BDD100K.
  if (classes.empty()) return combined;
  if (d.class_averages) {
    // Both class averages take every evaluated index, 0 to n-1.
    std::vector<size_t> all(classes.size());
    for (size_t k = 0; k < all.size(); ++k) all[k] = k;
    combined.push_back({"cls_comb_cls_av", orvoClassCombination::classes, all});
    combined.push_back({"cls_comb_det_av", orvoClassCombination::detections, all});
  }
  // Members are found by exact string comparison with the evaluated names, so those names must be
  // the lower-case keys. For BDD100K with evaluated {"car", "pedestrian", "bus"}, this gives both
  // averages over {0,1,2}, HUMAN {1}, VEHICLE {0,2}, and no BIKE.
  for (const orvoSuperCategory& super : d.super_categories) {
    orvoCombinedClass category{super.name, orvoClassCombination::detections, {}};
    for (size_t k = 0; k < classes.size(); ++k) {
      if (std::find(super.members.begin(), super.members.end(), classes[k]) != super.members.end())
        category.members.push_back(k);
    }
    // A super-category with none of its members evaluated is left out rather than given an empty
    // member list.
    if (!category.members.empty()) combined.push_back(std::move(category));
  }
  return combined;
}
