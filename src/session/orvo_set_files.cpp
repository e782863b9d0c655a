#include "session/orvo_set_files.h"

#include <algorithm>
#include <array>

#include "base/orvo_numbers.h"

namespace {

// A box as the event set holds it: its frame and the whole-pixel corners
// that loading gives it.
using BoxKey = std::array<int32_t, 5>;

BoxKey key_of(const orvoMotRow& row) {
  return {row.frame, orvo_real_to_int(row.left), orvo_real_to_int(row.top), orvo_real_to_int(row.left + row.width),
          orvo_real_to_int(row.top + row.height)};
}

bool key_less(const orvoMotRow& a, const orvoMotRow& b) { return key_of(a) < key_of(b); }

}  // namespace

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
    row.width = static_cast<double>(e.x1) - e.x0;
    row.height = static_cast<double>(e.y1) - e.y0;
    rows.push_back(row);
  }
  return rows;
}

void orvoSetFiles::clear() {
  files_.clear();
  rows_.clear();
}

void orvoSetFiles::record(const std::string& path, const orvoAddOptions& options, std::vector<orvoMotRow> rows) {
  files_.push_back({path, options});
  if (rows.empty()) return;
  // The set holds the IDs shifted by the offset; so do the rows, so that a
  // box is found by its own ID.
  if (options.offset > 0) {
    for (orvoMotRow& row : rows) {
      row.id = static_cast<int32_t>(static_cast<uint32_t>(row.id) + static_cast<uint32_t>(options.offset));
    }
  }
  std::stable_sort(rows.begin(), rows.end(), key_less);
  // Boxes recorded before keep their place ahead of equal ones.
  const auto middle = rows_.insert(rows_.end(), rows.begin(), rows.end());
  std::inplace_merge(rows_.begin(), middle, rows_.end(), key_less);
}

int orvoSetFiles::add(orvoEventSet* set, const std::string& path, const orvoAddOptions& options, std::string* why,
                      orvoWarnings* warnings) {
  std::vector<orvoMotRow> rows;
  if (orvo_event_set_add_file(set, path, options, why, warnings, &rows) != 1) return -1;
  record(path, options, std::move(rows));
  return 1;
}

int orvoSetFiles::replace(orvoEventSet* set, const std::string& path, const orvoAddOptions& options,
                          std::string* why, orvoWarnings* warnings) {
  orvoEventSet fresh;
  fresh.default_type = set->default_type;
  orvoSetFiles record;
  if (record.add(&fresh, path, options, why, warnings) != 1) return -1;
  set->events = std::move(fresh.events);
  set->frames = std::move(fresh.frames);
  set->types = std::move(fresh.types);
  *this = std::move(record);
  return 1;
}

int orvoSetFiles::load(orvoEventSet* set, const std::string& path, std::string* why, orvoWarnings* warnings) {
  std::vector<orvoMotRow> rows;
  if (orvo_event_set_load(set, path, why, warnings, &rows) != 1) return -1;
  clear();
  orvoAddOptions options;
  options.type = set->default_type;
  record(path, options, std::move(rows));
  return 1;
}

std::vector<orvoMotRow> orvoSetFiles::metric_rows(const orvoEventSet& set, std::span<const int32_t> types) const {
  std::vector<orvoMotRow> rows = orvo_rows_from_events(set, types);
  if (rows_.empty()) return rows;
  for (orvoMotRow& row : rows) {
    const BoxKey key = key_of(row);
    auto found = std::lower_bound(rows_.begin(), rows_.end(), row, key_less);
    if (found == rows_.end() || key_of(*found) != key) continue;
    // Of boxes alike in frame and pixels, the one of the same ID; without
    // one, the first.
    for (auto same = found; same != rows_.end() && key_of(*same) == key; ++same) {
      if (same->id == row.id) {
        found = same;
        break;
      }
    }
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
