// An index from frame number to the positions of that frame's events, built
// once so that per-frame selections cost the frame's events instead of the
// whole set. Selections through it equal orvo_event_set_select's exactly.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "events/orvo_event_set.h"

class orvoFrameIndex {
 public:
  orvoFrameIndex() = default;
  explicit orvoFrameIndex(const orvoEventSet& set) { build(set); }

  void build(const orvoEventSet& set);
  // Positions in set.events of the frame's events, ascending.
  std::span<const uint32_t> events_of(int32_t frame) const;

 private:
  uint32_t slot_of(int32_t frame) const;

  // A slot per distinct frame, in frame order: found through a table by
  // frame number when the frames are a dense run, else by a search of frames_.
  // Memory follows the events, 12 bytes a frame at most.
  int64_t low_ = 0;
  std::vector<uint32_t> table_;  // frame - low_ -> slot + 1, 0 for none
  std::vector<int32_t> frames_;  // slot -> frame, when there is no table
  std::vector<uint32_t> start_;  // slot -> first entry in order_
  std::vector<uint32_t> order_;  // event positions grouped by slot
};

// orvo_event_set_select through an index built from the same, unchanged set.
int orvo_event_set_select_indexed(orvoEventSelection* selection, const orvoEventSet* set,
                                  const orvoFrameIndex& index, int32_t frame, const int32_t* types,
                                  uint32_t type_count);
