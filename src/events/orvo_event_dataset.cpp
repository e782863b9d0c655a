// The types of the driving benchmarks' files, and their boxes as event sets.
#include "events/orvo_event_dataset.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <unordered_set>

#include "base/orvo_numbers.h"
#include "base/orvo_require.h"

namespace {

// Positions in each table are the type indices that orvo_dataset_type returns and that boxes carry
// as their event type.
constexpr const char* kKittiTypes[] = {"Car",     "Van",  "Truck", "Pedestrian", "Person",
                                       "Cyclist", "Tram", "Misc",  "DontCare"};
constexpr const char* kBddTypes[] = {"pedestrian",    "rider",      "other person", "car",
                                     "bus",           "truck",      "train",        "trailer",
                                     "other vehicle", "motorcycle", "bicycle"};
constexpr const char* kMotsTypes[] = {"class 0", "car",     "pedestrian", "class 3", "class 4",      "class 5",
                                      "class 6", "class 7", "class 8",    "class 9", "ignore region"};

// Equal length and case-insensitive equality; the cast to unsigned char keeps tolower's argument
// non-negative for bytes above 127.
bool same_lower(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::span<const char* const> orvo_dataset_types(orvoDatasetFormat format) {
  if (format == orvoDatasetFormat::kitti) return kKittiTypes;
  if (format == orvoDatasetFormat::mots) return kMotsTypes;
  // Any format other than kitti and mots gets the BDD100K table.
  return kBddTypes;
}

int32_t orvo_dataset_type(orvoDatasetFormat format, std::string_view name) {
  if (format == orvoDatasetFormat::kitti) {
    // The reference reads "car_2" as a car; the sitting person, which the
    // KITTI labels also spell "Person_sitting", is its distractor "person".
    if (same_lower(name, "car_2")) return 0;
    // "Person_sitting" maps to index 4, which is "Person" in the table.
    if (same_lower(name, "person_sitting")) return 4;
    for (size_t k = 0; k < std::size(kKittiTypes); ++k) {
      // For example, "CAR" gives 0 and "dontcare" gives 8.
      if (same_lower(name, kKittiTypes[k])) return static_cast<int32_t>(k);
    }
    return -1;
  }
  if (format == orvoDatasetFormat::mots) {
    for (size_t k = 0; k < std::size(kMotsTypes); ++k) {
      if (same_lower(name, kMotsTypes[k])) return static_cast<int32_t>(k);
    }
    return -1;
  }
  for (size_t k = 0; k < std::size(kBddTypes); ++k) {
    // This comparison is exact, so "Car" gives -1 for BDD100K.
    if (name == kBddTypes[k]) return static_cast<int32_t>(k);
  }
  return -1;
}

bool orvo_dataset_read(orvoDatasetFormat format, const std::string& path, orvoDatasetFile* file,
                       orvoWarnings* warnings, std::string* why) {
  if (format == orvoDatasetFormat::kitti) return orvo_kitti_read(path, file, warnings, why);
  if (format == orvoDatasetFormat::mots) return orvo_mots_read(path, file, warnings, why);
  return orvo_bdd100k_read(path, file, warnings, why);
}

bool orvo_dataset_format_of_file(const std::string& path, orvoDatasetFormat* format) {
  ORVO_REQUIRE(format);
  // The size guard keeps substr in range; a .json name decides without opening the file.
  if (path.size() >= 5 && same_lower(std::string_view(path).substr(path.size() - 5), ".json")) {
    *format = orvoDatasetFormat::bdd100k;
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  // A KITTI line is short: the first 4 KiB hold the first one that counts.
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // gcount is below 4096 for a short file and 0 for one that cannot be opened, which leaves head
  // empty and the result false.
  head.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  size_t begin = 0;
  while (begin < head.size()) {
    // A "\r\n" pair leaves an empty line between its two characters, which has no fields and is
    // passed over.
    size_t end = head.find_first_of("\r\n", begin);  // any line end, as the reader takes them
    if (end == std::string::npos) end = head.size();
    std::vector<std::string_view> fields;
    const std::string_view line(head.data() + begin, end - begin);
    for (size_t i = 0; i < line.size();) {
      while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      const size_t start = i;
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      if (i > start) fields.push_back(line.substr(start, i - start));
    }
    // Only the first line with fields decides; each branch below returns.
    if (!fields.empty()) {
      const auto whole = [](std::string_view field) {
        int64_t value = 0;
        const auto [end_of, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        return error == std::errc() && end_of == field.data() + field.size();
      };
      // A mask line: five whole numbers and the run-length text, which the
      // reader checks (a long one may pass the part read here); text that is
      // all digits is a number of another format.
      const auto run_length = [](std::string_view field) {
        // Every character must lie in the range '0' to 'o' and at least one must be above '9', so
        // "1234" fails while "1234a" passes.
        return std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= 'o'; }) &&
               std::any_of(field.begin(), field.end(), [](char c) { return c > '9'; });
      };
      // MOTS is tested first; a six-field line could never reach the ten fields that KITTI needs.
      if (fields.size() == 6 && whole(fields[0]) && whole(fields[1]) && whole(fields[2]) && whole(fields[3]) &&
          whole(fields[4]) && run_length(fields[5])) {
        *format = orvoDatasetFormat::mots;
        return true;
      }
      // For example, "0 3 Car -1 -1 ..." with at least ten fields gives KITTI, while "0 3 Bus ..."
      // gives false.
      if (fields.size() < 10 || !whole(fields[0]) || !whole(fields[1]) ||
          orvo_dataset_type(orvoDatasetFormat::kitti, fields[2]) < 0)
        return false;
      *format = orvoDatasetFormat::kitti;
      return true;
    }
    // Steps past the single line-end character.
    begin = end + 1;
  }
  // Reached when the first 4096 bytes hold no line with fields.
  return false;
}

int orvo_event_set_load_dataset(orvoEventSet* set, const std::string& path, orvoDatasetFormat format,
                                std::string* why, orvoWarnings* warnings, orvoDatasetFile* read_file) {
  ORVO_REQUIRE(set);
  orvoDatasetFile file;
  // *set is written only after this read succeeds, so a failure leaves it as it was.
  if (!orvo_dataset_read(format, path, &file, warnings, why)) return -1;
  std::vector<_orvoEvent> events;
  events.reserve(file.boxes.size());
  std::vector<int32_t> frames, types;
  std::unordered_set<int32_t> seen_frames;
  // A MOTS file may name any class number.
  std::unordered_set<int32_t> seen_types;
  for (const orvoDatasetBox& box : file.boxes) {
    // Each real corner is converted by orvo_real_to_int before it becomes an event coordinate.
    events.push_back({box.frame, box.id, box.type, orvo_real_to_int(box.x1), orvo_real_to_int(box.y1),
                      orvo_real_to_int(box.x2), orvo_real_to_int(box.y2)});
    // Frames and types are collected in order of first appearance, and only from boxes, so a
    // BDD100K frame without boxes is not added here.
    if (seen_frames.insert(box.frame).second) frames.push_back(box.frame);
    if (seen_types.insert(box.type).second) types.push_back(box.type);
  }
  set->events = std::move(events);
  set->frames = std::move(frames);
  set->types = std::move(types);
  orvo_event_set_sort_frames(set);
  // The file is moved out only after its boxes have been used.
  if (read_file) *read_file = std::move(file);
  return 1;
}
