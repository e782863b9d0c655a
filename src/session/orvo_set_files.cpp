/*
 * Keeps a record of the files that filled an event set and their add options, along with the boxes
 * of MOTChallenge files (rows_) and of dataset files (dataset_rows_ and masks) as they were read,
 * so that metrics can recover the real coordinates and attributes that the set's whole-pixel
 * events lose. add, replace and load read through the event-set loaders and call record only after
 * a read succeeds, so a failed read leaves both the set and the record as they were. replace
 * builds a new orvoSetFiles on a fresh set and swaps it in. metric_rows and dataset_boxes walk the
 * set's events and look each one up in the captured boxes by frame and whole-pixel box, preferring
 * the same ID.
 */
#include "session/orvo_set_files.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <numeric>
#include <utility>

#include "base/orvo_files.h"
#include "base/orvo_numbers.h"

namespace {

// A box as the event set holds it: its frame and the whole-pixel corners
// that loading gives it.
using BoxKey = std::array<int32_t, 5>;

// Right and bottom are summed in real values and converted only afterwards, so a captured row's
// key can be compared with the key of a row built from an event's whole-pixel corners.
BoxKey key_of(const orvoMotRow& row) {
  return {row.frame, orvo_real_to_int(row.left), orvo_real_to_int(row.top),
          orvo_real_to_int(row.left + row.width), orvo_real_to_int(row.top + row.height)};
}

// Rows by their frame alone.
struct RowFrameLess {
  // This heterogeneous comparator lets std::equal_range search rows_ by a bare frame number. It
  // needs rows_ sorted by frame, which holds whenever frame_order_ is empty.
  bool operator()(const orvoMotRow& row, int32_t frame) const { return row.frame < frame; }
  bool operator()(int32_t frame, const orvoMotRow& row) const { return frame < row.frame; }
};

// The places of rows by their rows' frame alone.
struct PlaceFrameLess {
  // The comparator reads each place's frame through this reference, so rows_ must not be resized
  // while frame_order_ is being searched.
  const std::vector<orvoMotRow>& rows;
  bool operator()(uint32_t place, int32_t frame) const { return rows[place].frame < frame; }
  bool operator()(int32_t frame, uint32_t place) const { return frame < rows[place].frame; }
};

// A dataset box as the event set holds it: frame, type and whole-pixel corners.
using DatasetKey = std::array<int32_t, 6>;

// Field order gives dataset_rows_ its sort: std::array compares lexicographically by frame, then
// type, then x0, y0, x1, y1.
DatasetKey dataset_key(int32_t frame, int32_t type, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return {frame, type, x0, y0, x1, y1};
}

// A stored box's real corners go through orvo_real_to_int, so stored boxes compare with event keys
// built from integer corners.
DatasetKey dataset_key(const orvoDatasetBox& b) {
  return dataset_key(b.frame, b.type, orvo_real_to_int(b.x1), orvo_real_to_int(b.y1), orvo_real_to_int(b.x2),
                     orvo_real_to_int(b.y2));
}

bool dataset_less(const orvoDatasetBox& a, const orvoDatasetBox& b) {
  return dataset_key(a) < dataset_key(b);
}

}  // namespace

// Each kept event becomes a row with its frame, ID and integer corners, and the row's other fields
// keep their defaults. An empty types span keeps every event.
std::vector<orvoMotRow> orvo_rows_from_events(const orvoEventSet& set, std::span<const int32_t> types) {
  std::vector<orvoMotRow> rows;
  rows.reserve(set.events.size());
  for (const _orvoEvent& e : set.events) {
    if (!types.empty() && std::find(types.begin(), types.end(), e.type) == types.end()) continue;
    orvoMotRow row;
    row.frame = e.frame;
    row.id = e.id;
    row.left = e.x0;
    row.top = e.y0;
    // The differences are taken in double, so corners far apart cannot overflow an int32
    // subtraction.
    row.width = static_cast<double>(e.x1) - e.x0;
    row.height = static_cast<double>(e.y1) - e.y0;
    rows.push_back(row);
  }
  return rows;
}

void orvoSetFiles::clear() {
  files_.clear();
  rows_.clear();
  frame_order_.clear();
  dataset_rows_.clear();
  dataset_frames_.clear();
  dataset_masks_.clear();
  dataset_lines_.clear();
  image_height_ = image_width_ = 0;
  // -1 means no dataset file has been added, so add_dataset accepts any format again.
  dataset_format_ = -1;
}

void orvoSetFiles::record(const std::string& path, const orvoAddOptions& options,
                          std::vector<orvoMotRow> rows) {
  // The file is listed even when it gave no MOTChallenge rows, so files() names every successful
  // add.
  files_.push_back({path, options});
  if (rows.empty()) return;
  // The set holds the IDs shifted by the offset; so do the rows, so that a
  // box is found by its own ID.
  if (options.offset > 0) {
    for (orvoMotRow& row : rows) {
      // Adding as unsigned wraps on overflow instead of hitting signed overflow.
      row.id = static_cast<int32_t>(static_cast<uint32_t>(row.id) + static_cast<uint32_t>(options.offset));
    }
  }
  // The rows stay where the file put them: loading sorts nothing, and the
  // lookup sorts each frame's few dozen keys when the metrics ask for them.
  if (rows_.empty()) {
    // For the first file the vector is moved in; later files are appended, which keeps rows_ file
    // after file.
    rows_ = std::move(rows);
  } else {
    rows_.insert(rows_.end(), rows.begin(), rows.end());
  }
  const auto frame_less = [](const orvoMotRow& a, const orvoMotRow& b) { return a.frame < b.frame; };
  // While frame_order_ is empty and rows_ stays sorted by frame, metric_rows searches rows_
  // directly. Once the index exists, it is rebuilt on every later record so that it covers every
  // row.
  if (frame_order_.empty() && std::is_sorted(rows_.begin(), rows_.end(), frame_less)) return;
  // Files out of frame order, or several: the rows' places by frame, file
  // order (and the order the files came in) within.
  frame_order_.resize(rows_.size());
  // Example: rows_ with frames [1, 2], followed by a file with frame [1], gives [1, 2, 1]. Sorting
  // with ties broken by place yields frame_order_ [0, 2, 1].
  std::iota(frame_order_.begin(), frame_order_.end(), 0u);
  std::sort(frame_order_.begin(), frame_order_.end(), [&](uint32_t a, uint32_t b) {
    return rows_[a].frame != rows_[b].frame ? rows_[a].frame < rows_[b].frame : a < b;
  });
}

int orvoSetFiles::add(orvoEventSet* set, const std::string& path, const orvoAddOptions& options,
                      std::string* why, orvoWarnings* warnings) {
  std::vector<orvoMotRow> rows;
  // The file is read straight into the caller's set and recorded only after this returns 1, so a
  // failed add leaves files_ and rows_ untouched.
  if (orvo_event_set_add_file(set, path, options, why, warnings, &rows) != 1) return -1;
  record(path, options, std::move(rows));
  return 1;
}

int orvoSetFiles::replace(orvoEventSet* set, const std::string& path, const orvoAddOptions& options,
                          std::string* why, orvoWarnings* warnings) {
  // A fresh set with the same default type takes the read, so the caller's events stay untouched
  // until the read succeeds.
  orvoEventSet fresh;
  fresh.default_type = set->default_type;
  // The new record holds only this file; moving it into *this drops every earlier file, row and
  // index.
  orvoSetFiles record;
  if (record.add(&fresh, path, options, why, warnings) != 1) return -1;
  // Only events, frames and types are replaced; the caller's set keeps its other members, such as
  // default_type.
  set->events = std::move(fresh.events);
  set->frames = std::move(fresh.frames);
  set->types = std::move(fresh.types);
  *this = std::move(record);
  return 1;
}

int orvoSetFiles::load(orvoEventSet* set, const std::string& path, std::string* why, orvoWarnings* warnings) {
  std::vector<orvoMotRow> rows;
  if (orvo_event_set_load(set, path, why, warnings, &rows) != 1) return -1;
  // clear runs only after a successful load, so a failure keeps the old record.
  clear();
  // The options are default-constructed, with only the type set to the set's default type.
  orvoAddOptions options;
  options.type = set->default_type;
  record(path, options, std::move(rows));
  return 1;
}

std::vector<orvoMotRow> orvoSetFiles::metric_rows(const orvoEventSet& set,
                                                  std::span<const int32_t> types) const {
  // Rows start from the set's own events, so order, frames and IDs are the set's; captured rows
  // only overwrite geometry and attributes.
  std::vector<orvoMotRow> rows = orvo_rows_from_events(set, types);
  // With no MOTChallenge rows, every row stays exactly as orvo_rows_from_events made it.
  if (rows_.empty()) return rows;
  // The whole-pixel keys of one frame's rows at a time, with each row's
  // place, sorted: equal keys then keep the rows' order. The rows come frame
  // by frame, so each frame's keys are made once.
  std::vector<std::pair<BoxKey, uint32_t>> keys;
  bool have_frame = false;
  int32_t frame = 0;
  for (orvoMotRow& row : rows) {
    // Keys are rebuilt whenever the frame differs from the previous row's. Events not grouped by
    // frame only cause extra rebuilds, not wrong matches.
    if (!have_frame || frame != row.frame) {
      have_frame = true;
      frame = row.frame;
      keys.clear();
      const auto take = [&](uint32_t place) { keys.emplace_back(key_of(rows_[place]), place); };
      if (frame_order_.empty()) {
        // When rows_ is sorted, the frame's rows form one contiguous run.
        const auto range = std::equal_range(rows_.begin(), rows_.end(), frame, RowFrameLess{});
        for (auto in_frame = range.first; in_frame != range.second; ++in_frame)
          take(static_cast<uint32_t>(in_frame - rows_.begin()));
      } else {
        const auto range = std::equal_range(frame_order_.begin(), frame_order_.end(), frame,
                                            PlaceFrameLess{rows_});
        std::for_each(range.first, range.second, take);
      }
      // The pairs sort by key and then by place, so among equal keys the earliest row of rows_
      // comes first.
      std::sort(keys.begin(), keys.end());
    }
    const BoxKey key = key_of(row);
    // Pairing the key with place 0 lands on the first entry with that key, because no place is
    // smaller.
    const auto at = std::lower_bound(keys.begin(), keys.end(), std::pair(key, uint32_t{0}));
    // When no captured row has this frame and box, the row keeps the event's whole pixels and
    // default attributes.
    if (at == keys.end() || at->first != key) continue;
    // Of boxes alike in frame and pixels, the one of the same ID; without
    // one, the first.
    const orvoMotRow* found = &rows_[at->second];
    for (auto same = at; same != keys.end() && same->first == key; ++same) {
      if (rows_[same->second].id == row.id) {
        found = &rows_[same->second];
        break;
      }
    }
    // Frame and ID stay the set's; only geometry and the file's attributes are copied.
    row.left = found->left;
    row.top = found->top;
    row.width = found->width;
    row.height = found->height;
    row.confidence = found->confidence;
    row.object_class = found->object_class;
    row.visibility = found->visibility;
  }
  return rows;
}

void orvoSetFiles::record_dataset(const std::string& path, const orvoAddOptions& options,
                                  orvoDatasetFormat format, orvoDatasetFile file) {
  files_.push_back({path, options});
  // The format is overwritten on each call; add_dataset has already refused a different one.
  dataset_format_ = static_cast<int>(format);
  if (options.offset > 0) {
    for (orvoDatasetBox& box : file.boxes) {
      box.id = static_cast<int32_t>(static_cast<uint32_t>(box.id) + static_cast<uint32_t>(options.offset));
    }
  }
  if (!file.masks.empty()) {
    // A file's mask indices are local to it. Adding the current mask count makes them index the
    // concatenated dataset_masks_: with two masks held, a box's mask 0 becomes 2.
    const uint32_t base = static_cast<uint32_t>(dataset_masks_.size());
    for (orvoDatasetBox& box : file.boxes) box.mask += base;
    if (dataset_masks_.empty()) {
      // The image size comes from the first file that brings masks; later files do not change it.
      image_height_ = file.image_height;
      image_width_ = file.image_width;
    }
    std::move(file.masks.begin(), file.masks.end(), std::back_inserter(dataset_masks_));
    dataset_lines_.insert(dataset_lines_.end(), file.lines.begin(), file.lines.end());
  }
  // The boxes are sorted first and then merged. std::inplace_merge keeps dataset_rows_ sorted by
  // dataset_key and is stable, so an earlier file's equal boxes stay ahead of a later file's.
  std::stable_sort(file.boxes.begin(), file.boxes.end(), dataset_less);
  const auto middle = dataset_rows_.insert(dataset_rows_.end(), file.boxes.begin(), file.boxes.end());
  std::inplace_merge(dataset_rows_.begin(), middle, dataset_rows_.end(), dataset_less);
  dataset_frames_.insert(dataset_frames_.end(), file.frames.begin(), file.frames.end());
  // Frames are kept sorted and free of duplicates across all files.
  std::sort(dataset_frames_.begin(), dataset_frames_.end());
  dataset_frames_.erase(std::unique(dataset_frames_.begin(), dataset_frames_.end()), dataset_frames_.end());
}

int orvoSetFiles::add_dataset(orvoEventSet* set, const std::string& path, orvoDatasetFormat format,
                              const orvoAddOptions& options, std::string* why, orvoWarnings* warnings) {
  // A mixed format is refused before any read, so the set and the record stay unchanged.
  if (dataset_format_ >= 0 && dataset_format_ != static_cast<int>(format)) {
    if (why) *why = orvo_file_message(path, "is of another dataset than the files added before it");
    return -1;
  }
  orvoEventSet fresh;
  fresh.default_type = options.type;
  orvoDatasetFile file;
  // The file is read into a fresh set whose default type is the options' type, so the caller's set
  // is touched only at the merge.
  if (orvo_event_set_load_dataset(&fresh, path, format, why, warnings, &file) != 1) return -1;
  // Interpolated before the IDs shift, so that a refusal names the file's IDs.
  std::string refused;
  if (options.interpolate &&
      orvo_event_set_interpolate(&fresh, options.max_gap, options.max_boxes, &refused) != 1) {
    if (why) *why = orvo_file_message(path, refused);
    return -1;
  }
  // IDs are shifted only after interpolation; record_dataset shifts the captured boxes by
  // options.offset as well, so ID lookups can match them.
  orvo_event_set_offset_ids(&fresh, options.offset);
  orvo_event_set_merge(set, &fresh);
  record_dataset(path, options, format, std::move(file));
  return 1;
}

int orvoSetFiles::replace_dataset(orvoEventSet* set, const std::string& path, orvoDatasetFormat format,
                                  const orvoAddOptions& options, std::string* why, orvoWarnings* warnings) {
  orvoEventSet fresh;
  fresh.default_type = set->default_type;
  // Following replace's pattern, a new record also resets the format check, so a file of any
  // format can replace the content.
  orvoSetFiles record;
  if (record.add_dataset(&fresh, path, format, options, why, warnings) != 1) return -1;
  set->events = std::move(fresh.events);
  set->frames = std::move(fresh.frames);
  set->types = std::move(fresh.types);
  *this = std::move(record);
  return 1;
}

bool orvoSetFiles::has_dataset_boxes(orvoDatasetFormat* format) const {
  // dataset_format_ stays -1 until a dataset file is recorded.
  if (dataset_format_ < 0) return false;
  if (format) *format = static_cast<orvoDatasetFormat>(dataset_format_);
  return true;
}

// Each event is looked up in dataset_rows_ by frame, type and whole-pixel corners. A hit supplies
// the stored box under the event's ID; a miss keeps the box built from the event.
orvoDatasetFile orvoSetFiles::dataset_boxes(const orvoEventSet& set, std::span<const int32_t> types) const {
  orvoDatasetFile out;
  out.frames = dataset_frames_;
  out.image_height = image_height_;
  out.image_width = image_width_;
  out.boxes.reserve(set.events.size());
  for (const _orvoEvent& e : set.events) {
    if (!types.empty() && std::find(types.begin(), types.end(), e.type) == types.end()) continue;
    orvoDatasetBox box;
    box.frame = e.frame;
    box.id = e.id;
    box.type = e.type;
    box.x1 = e.x0;
    box.y1 = e.y0;
    box.x2 = e.x1;
    box.y2 = e.y1;
    const DatasetKey key = dataset_key(e.frame, e.type, e.x0, e.y0, e.x1, e.y1);
    auto found =
        std::lower_bound(dataset_rows_.begin(), dataset_rows_.end(), key,
                         [](const orvoDatasetBox& b, const DatasetKey& k) { return dataset_key(b) < k; });
    // Among equal keys, the box with the event's ID wins; failing that, the first one, which
    // belongs to the earliest file.
    if (found != dataset_rows_.end() && dataset_key(*found) == key) {
      for (auto same = found; same != dataset_rows_.end() && dataset_key(*same) == key; ++same) {
        if (same->id == e.id) {
          found = same;
          break;
        }
      }
      box = *found;
      box.id = e.id;
    }
    // A box whose mask index lies outside dataset_masks_ carries no mask into the output.
    if (box.mask < dataset_masks_.size()) {
      // The masks in the boxes' order, as a file gives them.
      out.masks.push_back(dataset_masks_[box.mask]);
      out.lines.push_back(dataset_lines_[box.mask]);
      // The index is remapped to the mask's place in out.masks; for example, stored masks 7 and
      // then 3 become 0 and 1.
      box.mask = static_cast<uint32_t>(out.masks.size() - 1);
    }
    out.boxes.push_back(box);
  }
  return out;
}

const orvoRle* orvoSetFiles::mask_of(int32_t frame, int32_t id) const {
  if (dataset_masks_.empty()) return nullptr;
  // dataset_rows_ is sorted by frame first, so searching by frame alone finds the frame's first
  // box, and the scan stops at the next frame. The returned pointer into dataset_masks_ lasts only
  // until masks are next added or cleared.
  const auto first = std::lower_bound(dataset_rows_.begin(), dataset_rows_.end(), frame,
                                      [](const orvoDatasetBox& b, int32_t f) { return b.frame < f; });
  for (auto it = first; it != dataset_rows_.end() && it->frame == frame; ++it)
    if (it->id == id && it->mask < dataset_masks_.size()) return &dataset_masks_[it->mask];
  return nullptr;
}
