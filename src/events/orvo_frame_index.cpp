/*
 * Groups an event set's positions by frame so that one frame's events can be read without scanning
 * the whole set. build numbers each distinct frame with a slot, in ascending frame order, then
 * counting-sorts the positions into order_, with start_ giving each slot's first entry. events_of
 * turns a frame into its slot through slot_of and returns that slot's run of order_.
 * orvo_event_set_select_indexed filters the run by type. The index holds positions only, so it
 * must be rebuilt whenever the set changes.
 */
#include "events/orvo_frame_index.h"

#include <algorithm>

#include "base/orvo_require.h"

void orvoFrameIndex::build(const orvoEventSet& set) {
  table_.clear();
  frames_.clear();
  // A single zero in start_ keeps it valid for an empty set. events_of then finds no slot, because
  // table_ and frames_ are both empty.
  start_.assign(1, 0);
  order_.clear();
  if (set.events.empty()) return;
  int64_t high = INT64_MIN;
  low_ = INT64_MAX;
  for (const _orvoEvent& e : set.events) {
    low_ = std::min<int64_t>(low_, e.frame);
    high = std::max<int64_t>(high, e.frame);
  }
  const uint64_t span = static_cast<uint64_t>(high - low_) + 1;
  uint32_t slots = 0;
  // A table is used when the frame range is at most twice the event count plus 1024. For example,
  // 100 events over frames 0 to 999 give a span of 1000, which is no more than 1224, so a table is
  // built.
  if (span <= 2 * set.events.size() + 1024) {
    table_.assign(span, 0);
    for (const _orvoEvent& e : set.events) table_[e.frame - low_] = 1;
    // Marked frames get slots numbered upward in frame order. Each table entry holds its slot plus
    // one, so 0 means no events at that frame.
    for (uint32_t& slot : table_) {
      if (slot) slot = ++slots;
    }
  } else {
    // Files come grouped by frame: one entry per run is enough to start with.
    for (size_t i = 0; i < set.events.size(); ++i) {
      if (i == 0 || set.events[i].frame != set.events[i - 1].frame) frames_.push_back(set.events[i].frame);
    }
    // Sorting and removing duplicates merge a frame that appears in separate runs into a single
    // slot.
    std::sort(frames_.begin(), frames_.end());
    frames_.erase(std::unique(frames_.begin(), frames_.end()), frames_.end());
    frames_.shrink_to_fit();
    slots = static_cast<uint32_t>(frames_.size());
  }
  // Counting sort by slot: events keep their set order inside a slot.
  start_.assign(size_t{slots} + 1, 0);
  uint32_t last_slot = 0;
  for (size_t i = 0; i < set.events.size(); ++i) {
    // slot_of is looked up only when the frame changes, so a run of events at one frame reuses the
    // slot already found.
    if (i == 0 || set.events[i].frame != set.events[i - 1].frame) last_slot = slot_of(set.events[i].frame);
    ++start_[last_slot + 1];
  }
  // The prefix sum turns counts into starting offsets. For example, slot counts of 2 and 3 give
  // start_ = {0, 2, 5}.
  for (uint32_t k = 0; k < slots; ++k) start_[k + 1] += start_[k];
  order_.resize(set.events.size());
  std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
  for (size_t i = 0; i < set.events.size(); ++i) {
    if (i == 0 || set.events[i].frame != set.events[i - 1].frame) last_slot = slot_of(set.events[i].frame);
    // Positions are written in increasing i, so each slot's run is ascending.
    order_[fill[last_slot]++] = static_cast<uint32_t>(i);
  }
}

uint32_t orvoFrameIndex::slot_of(int32_t frame) const {
  if (!table_.empty()) {
    const int64_t at = int64_t{frame} - low_;
    return at >= 0 && static_cast<uint64_t>(at) < table_.size() ? table_[static_cast<size_t>(at)] - 1
                                                                : UINT32_MAX;
  }
  auto it = std::lower_bound(frames_.begin(), frames_.end(), frame);
  return it != frames_.end() && *it == frame ? static_cast<uint32_t>(it - frames_.begin()) : UINT32_MAX;
}

std::span<const uint32_t> orvoFrameIndex::events_of(int32_t frame) const {
  const uint32_t slot = slot_of(frame);
  if (slot == UINT32_MAX) return {};
  return std::span<const uint32_t>(order_).subspan(start_[slot], start_[slot + 1] - start_[slot]);
}

int orvo_event_set_select_indexed(orvoEventSelection* selection, const orvoEventSet* set,
                                  const orvoFrameIndex& index, int32_t frame, const int32_t* types,
                                  uint32_t type_count) {
  ORVO_REQUIRE(selection);
  ORVO_REQUIRE(set);
  selection->events.clear();
  const int32_t* types_end = types ? types + type_count : nullptr;
  for (uint32_t position : index.events_of(frame)) {
    const _orvoEvent& event = set->events[position];
    // Null types means no type filter. A non-null types with type_count 0 rejects every event.
    if (types && std::find(types, types_end, event.type) == types_end) continue;
    selection->events.push_back(&event);
  }
  return 1;
}
