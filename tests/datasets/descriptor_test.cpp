// Each dataset's descriptor: facts that must agree with each other and with
// the box readers, and the layout that the batch command, the window and
// Python derive from it.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datasets/orvo_benchmark_layout.h"
#include "datasets/orvo_dataset.h"

namespace {

// Lowercases byte by byte; each char goes through unsigned char first, because std::tolower on a
// negative char value is undefined. The reader's type names are compared in lowercase against the
// class names.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Walks all five descriptors. Each one must be found again both by its enum and by its name, must
// have one class rule for each class in the same order, and must have reader types that line up
// with its classes.
TEST(DatasetDescriptor, ItsFactsAgree) {
  ASSERT_EQ(orvo_datasets().size(), 5u);
  for (const orvoDatasetDescriptor& d : orvo_datasets()) {
    SCOPED_TRACE(d.name);
    // Compares addresses, so orvo_dataset_descriptor must return a reference into the same table
    // that orvo_datasets lists, not an equal copy.
    EXPECT_EQ(&orvo_dataset_descriptor(d.dataset), &d);
    // A successful lookup overwrites this start value. For the mot descriptor itself, the check
    // below cannot tell a write from no write.
    orvoDataset named = orvoDataset::mot;
    ASSERT_TRUE(orvo_dataset_from_name(d.name, &named));
    EXPECT_EQ(named, d.dataset);
    // One rule per class, in the classes' order.
    ASSERT_EQ(d.class_rules.size(), d.classes.size());
    for (size_t k = 0; k < d.classes.size(); ++k) EXPECT_STREQ(d.class_rules[k].name, d.classes[k]);
    // A class's type is the reader's type of its name; its distractor and
    // the ignore regions are types of the reader too, none a class.
    if (!d.mot_format) {
      const auto types = orvo_dataset_types(d.format);
      // A negative t is rejected before the cast, so the cast to size_t cannot wrap around into a
      // large index that passes the bound.
      const auto type_ok = [&](int32_t t) { return t >= 0 && static_cast<size_t>(t) < types.size(); };
      for (const orvoDatasetClass& c : d.class_rules) {
        ASSERT_TRUE(type_ok(c.type)) << c.name;
        // The lowercased reader type must equal the class name exactly. For example, a reader type
        // "Car" requires the class name "car".
        EXPECT_EQ(lower(types[static_cast<size_t>(c.type)]), c.name);
        // A negative distractor stands for "no distractor". Any other value must be a valid reader
        // type.
        EXPECT_TRUE(c.distractor < 0 || type_ok(c.distractor)) << c.name;
        // A class's own type may not also be listed as an ignore type.
        EXPECT_EQ(std::count(d.ignore_types.begin(), d.ignore_types.end(), c.type), 0) << c.name;
      }
      for (int32_t t : d.ignore_types) EXPECT_TRUE(type_ok(t)) << t;
    }
    // Per-class preprocessing holds exactly for the datasets that are not in MOT format. Those
    // same datasets are the only ones whose types were checked above.
    EXPECT_EQ(d.per_class_preprocessing, !d.mot_format);
    // A super-category's members are classes of the dataset.
    for (const orvoSuperCategory& s : d.super_categories) {
      for (const char* member : s.members) {
        // Names are compared as strings, because equal text in two const char* values need not
        // share an address.
        EXPECT_TRUE(std::any_of(d.classes.begin(), d.classes.end(),
                                [&](const char* c) { return std::string(c) == member; }))
            << s.name << ": " << member;
      }
    }
  }
}

// A dataset is picked from the file format together with whether the frames start at 0.
TEST(DatasetDescriptor, TheDatasetOfLoadedFiles) {
  EXPECT_EQ(orvo_dataset_of_format(orvoDatasetFormat::kitti, true), orvoDataset::kitti);
  EXPECT_EQ(orvo_dataset_of_format(orvoDatasetFormat::bdd100k, false), orvoDataset::bdd100k);
  // Masks from frame 0 are KITTI MOTS's; from 1, MOTS Challenge's.
  EXPECT_EQ(orvo_dataset_of_format(orvoDatasetFormat::mots, true), orvoDataset::kitti_mots);
  EXPECT_EQ(orvo_dataset_of_format(orvoDatasetFormat::mots, false), orvoDataset::mots);
  for (const orvoDatasetDescriptor& d : orvo_datasets()) {
    if (!d.mot_format) {
      // Every non-MOT descriptor must be found again from its own format and first frame. So no
      // two non-MOT descriptors may share both of these.
      EXPECT_EQ(orvo_dataset_of_format(d.format, d.first_frame == 0), d.dataset) << d.name;
    }
  }
}

// MOT16 falls back to the MOT17 preprocessing and MOT15 gets none. For datasets other than mot,
// the benchmark name changes nothing.
TEST(DatasetDescriptor, DefaultPreprocessingByBenchmark) {
  EXPECT_EQ(orvo_dataset_preprocessing(orvoDataset::mot, "MOT17"), orvoPreprocessing::mot17);
  EXPECT_EQ(orvo_dataset_preprocessing(orvoDataset::mot, "MOT16"), orvoPreprocessing::mot17);
  EXPECT_EQ(orvo_dataset_preprocessing(orvoDataset::mot, "MOT20"), orvoPreprocessing::mot20);
  EXPECT_EQ(orvo_dataset_preprocessing(orvoDataset::mot, "MOT15"), orvoPreprocessing::none);
  EXPECT_EQ(orvo_dataset_preprocessing(orvoDataset::kitti, "MOT20"), orvoPreprocessing::none);
  EXPECT_EQ(orvo_dataset_preprocessing(orvoDataset::bdd100k, "MOT17"), orvoPreprocessing::none);
}

// Members are indexes into the list passed in: bicycle 0, car 1, rider 2. So HUMAN is {2} (rider),
// VEHICLE is {1} (car) and BIKE is {0} (bicycle). The two averages come before the
// super-categories.
TEST(DatasetDescriptor, CombinedClassesOverTheEvaluatedOnes) {
  const std::vector<std::string> classes = {"bicycle", "car", "rider"};
  const std::vector<orvoCombinedClass> combined =
      orvo_dataset_combined_classes(orvoDataset::bdd100k, classes);
  std::vector<std::string> names;
  for (const orvoCombinedClass& c : combined) names.push_back(c.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"cls_comb_cls_av", "cls_comb_det_av", "HUMAN", "VEHICLE", "BIKE"}));
  EXPECT_EQ(combined[0].how, orvoClassCombination::classes);
  EXPECT_EQ(combined[0].members, (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(combined[2].members, (std::vector<size_t>{2}));
  EXPECT_EQ(combined[3].members, (std::vector<size_t>{1}));
  EXPECT_EQ(combined[4].members, (std::vector<size_t>{0}));
  // KITTI evaluated with car alone yields no combined classes at all.
  EXPECT_TRUE(orvo_dataset_combined_classes(orvoDataset::kitti, std::vector<std::string>{"car"}).empty());
}

// Each case is a dataset's default layout with single-letter folders. G is the GT folder, T the
// trackers folder, S the sequence and X the tracker.
TEST(BenchmarkLayout, EachDatasetsFiles) {
  struct Case {
    orvoDataset dataset;
    bool skip_split_folder;
    const char* gt_loc_format;
    const char* title;
    const char* seqmap;
    const char* gt;
    const char* tracker;
  } cases[] = {
      {orvoDataset::mot, false, "", "MOT17-train", "G/seqmaps/MOT17-train.txt", "G/MOT17-train/S/gt/gt.txt",
       "T/MOT17-train/X/data/S.txt"},
      {orvoDataset::mot, true, "", "MOT17-train", "G/seqmaps/MOT17-train.txt", "G/S/gt/gt.txt",
       "T/X/data/S.txt"},
      {orvoDataset::mot, false, "{gt_folder}/{seq}.txt", "MOT17-train", "G/seqmaps/MOT17-train.txt",
       "G/MOT17-train/S.txt", "T/MOT17-train/X/data/S.txt"},
      {orvoDataset::kitti, false, "", "KITTI training", "G/evaluate_tracking.seqmap.training",
       "G/label_02/S.txt", "T/X/data/S.txt"},
      {orvoDataset::bdd100k, false, "", "BDD100K", "G/seqmaps/bdd100k-val.txt", "G/S.json",
       "T/X/data/S.json"},
      {orvoDataset::mots, false, "", "MOTS-train", "G/seqmaps/MOTS-train.txt", "G/MOTS-train/S/gt/gt.txt",
       "T/MOTS-train/X/data/S.txt"},
      {orvoDataset::kitti_mots, false, "", "KITTI MOTS val", "G/evaluate_mots.seqmap.val", "G/label_02/S.txt",
       "T/X/data/S.txt"},
  };
  for (const Case& c : cases) {
    // The defaults come first and the test fields are overwritten after them. Otherwise the
    // defaults would replace the short folder names the expected paths rely on.
    orvoBenchmarkLayout layout = orvoBenchmarkLayout::defaults(c.dataset);
    layout.gt_folder = "G";
    layout.trackers_folder = "T";
    layout.skip_split_folder = c.skip_split_folder;
    layout.gt_loc_format = c.gt_loc_format;
    // Traced by the GT path rather than the title, because three mot cases share the title
    // MOT17-train.
    SCOPED_TRACE(c.gt);
    EXPECT_EQ(layout.title(), c.title);
    EXPECT_EQ(layout.seqmap_file(), c.seqmap);
    // skip_split_folder drops "MOT17-train/" from both the GT and tracker paths. With
    // "{gt_folder}/{seq}.txt", the placeholder expands to G/MOT17-train, giving
    // G/MOT17-train/S.txt.
    EXPECT_EQ(layout.gt_file("S"), c.gt);
    EXPECT_EQ(layout.tracker_file("X", "S"), c.tracker);
  }
}
