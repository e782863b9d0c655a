// Hand-made MOTChallenge rows for the metrics tests: 10 x 10 boxes on one
// line, placed by their left edge.
#pragma once

#include <initializer_list>
#include <vector>

#include "events/orvo_event_mot.h"

namespace box_rows {

using Rows = std::vector<orvoMotRow>;

inline orvoMotRow box(int32_t frame, int32_t id, double left, double confidence = 1.0,
                      int32_t object_class = 1) {
  return {frame, id, left, 0.0, 10.0, 10.0, confidence, object_class, 1.0};
}

// One object's box standing still over frames [from, to].
inline Rows track(int32_t id, int32_t from, int32_t to, double left) {
  Rows rows;
  for (int32_t f = from; f <= to; ++f) rows.push_back(box(f, id, left));
  return rows;
}

inline Rows join(std::initializer_list<Rows> parts) {
  Rows all;
  for (const Rows& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace box_rows
