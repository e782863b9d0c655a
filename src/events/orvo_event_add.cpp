#include "events/orvo_event_add.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "base/orvo_files.h"
#include "base/orvo_numbers.h"
#include "base/orvo_require.h"
#include "events/orvo_event_files.h"
#include "events/orvo_event_mot.h"

int orvo_event_set_offset_ids(orvoEventSet* set, int32_t offset) {
  ORVO_REQUIRE(set);
  if (offset <= 0) return 1;
  for (_orvoEvent& event : set->events) {
    event.id = static_cast<int32_t>(static_cast<uint32_t>(event.id) + static_cast<uint32_t>(offset));
  }
  return 1;
}

float CatmullRom(float p0, float p1, float p2, float p3, float t) {
  if (t > 1.0f) t = 1.0f;
  if (t < 0.0f) t = 0.0f;
  const double t2 = static_cast<float>(t * t);
  const double t3 = static_cast<float>(t * t * t);
  const double a = p0, b = p1, c = p2, d = p3;
  const double value = 0.5 * (2.0 * b + (c - a) * t + (2.0 * a - 5.0 * b + 4.0 * c - d) * t2 +
                              (-a + 3.0 * b - 3.0 * c + d) * t3);
  return static_cast<float>(value);
}

namespace {

constexpr char kTooMany[] = "too many boxes to interpolate (an object spans too many frames)";

int32_t spline(int32_t _orvoEvent::*field, const _orvoEvent& p0, const _orvoEvent& p1, const _orvoEvent& p2,
               const _orvoEvent& p3, float t) {
  return orvo_real_to_int(CatmullRom(static_cast<float>(p0.*field), static_cast<float>(p1.*field),
                                     static_cast<float>(p2.*field), static_cast<float>(p3.*field), t));
}

int interpolate(orvoEventSet* set, int64_t max_gap, uint64_t max_boxes, std::string* why) {
  // Objects in order of first appearance, each with its events ordered by
  // frame (as signed numbers), equal frames keeping their set order.
  std::unordered_map<int32_t, size_t> group_of;
  std::vector<std::vector<uint32_t>> groups;
  for (uint32_t i = 0; i < set->events.size(); ++i) {
    auto [it, inserted] = group_of.try_emplace(set->events[i].id, groups.size());
    if (inserted) groups.emplace_back();
    groups[it->second].push_back(i);
  }
  uint64_t total = 0;
  for (auto& group : groups) {
    std::stable_sort(group.begin(), group.end(),
                     [&](uint32_t a, uint32_t b) { return set->events[a].frame < set->events[b].frame; });
    for (size_t j = 0; j + 1 < group.size(); ++j) {
      const _orvoEvent &from = set->events[group[j]], &to = set->events[group[j + 1]];
      const int64_t gap = int64_t{to.frame} - from.frame;
      if (gap <= max_gap) continue;
      if (why) {
        *why = "object " + std::to_string(from.id) + " has a gap of " + std::to_string(gap) +
               " frames (from frame " + std::to_string(from.frame) + " to frame " + std::to_string(to.frame) +
               "), more than the " + std::to_string(max_gap) + " that interpolation fills";
      }
      return -1;
    }
    total += uint64_t(int64_t{set->events[group.back()].frame} - set->events[group.front()].frame) + 1;
  }
  if (total > std::min<uint64_t>(max_boxes, std::numeric_limits<uint32_t>::max())) {
    if (why) {
      *why = total > max_boxes
                 ? "interpolation would make " + std::to_string(total) + " boxes, more than the " +
                       std::to_string(max_boxes) + " it makes at most"
                 : kTooMany;
    }
    return -1;
  }

  std::vector<_orvoEvent> out;
  out.reserve(total);
  for (const auto& group : groups) {
    const size_t n = group.size();
    auto at = [&](int64_t j) -> const _orvoEvent& {
      return set->events[group[static_cast<size_t>(std::clamp<int64_t>(j, 0, int64_t(n) - 1))]];
    };
    for (size_t j = 0; j + 1 < n; ++j) {
      const _orvoEvent& e = at(int64_t(j));
      const int64_t gap = int64_t{at(int64_t(j) + 1).frame} - e.frame;
      for (int64_t k = 0; k < gap; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(gap);
        const _orvoEvent &p0 = at(int64_t(j) - 1), &p2 = at(int64_t(j) + 1), &p3 = at(int64_t(j) + 2);
        out.push_back({static_cast<int32_t>(e.frame + k), e.id, e.type,
                       spline(&_orvoEvent::x0, p0, e, p2, p3, t), spline(&_orvoEvent::y0, p0, e, p2, p3, t),
                       spline(&_orvoEvent::x1, p0, e, p2, p3, t), spline(&_orvoEvent::y1, p0, e, p2, p3, t)});
      }
    }
    // The last annotation is kept as it is (a lone one is just copied).
    out.push_back(at(int64_t(n) - 1));
  }

  // Every object covers each frame of its span [first, last]: the frame list
  // is the union of the spans, built from them without a list per event.
  std::vector<std::pair<int64_t, int64_t>> spans;
  spans.reserve(groups.size());
  for (const auto& group : groups) {
    spans.emplace_back(set->events[group.front()].frame, set->events[group.back()].frame);
  }
  std::sort(spans.begin(), spans.end());
  auto union_of_spans = [&](auto&& emit) {
    int64_t next = std::numeric_limits<int64_t>::min();  // the first frame not yet listed
    for (const auto& [first, last] : spans) {
      for (int64_t frame = std::max(first, next); frame <= last; ++frame) emit(frame);
      next = std::max(next, last + 1);
    }
  };
  size_t frame_count = 0;
  union_of_spans([&](int64_t) { ++frame_count; });
  std::vector<int32_t> frames;
  frames.reserve(frame_count);
  union_of_spans([&](int64_t frame) { frames.push_back(static_cast<int32_t>(frame)); });
  // Ascending by unsigned value: the negative frames go last.
  std::rotate(frames.begin(), std::lower_bound(frames.begin(), frames.end(), 0), frames.end());

  set->events = std::move(out);
  set->frames = std::move(frames);
  return 1;
}

}  // namespace

int orvo_event_set_interpolate(orvoEventSet* set, int64_t max_gap, uint64_t max_boxes, std::string* why) {
  ORVO_REQUIRE(set);
  // A sparse annotation can ask for more boxes than memory holds; the set is
  // only replaced once the new one is complete.
  try {
    return interpolate(set, max_gap, max_boxes, why);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  if (why) *why = kTooMany;
  return -1;
}

int InterpolateEventSet(orvoEventSet* set) {
  return orvo_event_set_interpolate(set, std::numeric_limits<int64_t>::max(),
                                    std::numeric_limits<uint64_t>::max(), nullptr);
}

int orvo_event_set_add_file(orvoEventSet* target, const std::string& path, const orvoAddOptions& options,
                            std::string* why, std::vector<std::string>* warnings,
                            std::vector<orvoMotRow>* mot_rows) {
  ORVO_REQUIRE(target);
  orvoEventSet fresh;
  fresh.default_type = options.type;
  std::vector<orvoMotRow> rows;
  if (orvo_event_set_load(&fresh, path, why, warnings, mot_rows ? &rows : nullptr, options.format) != 1)
    return -1;
  // Interpolated before the IDs shift, so that a refusal names the file's IDs;
  // the order changes nothing else.
  std::string refused;
  if (options.interpolate &&
      orvo_event_set_interpolate(&fresh, options.max_gap, options.max_boxes, &refused) != 1) {
    if (why) *why = orvo_file_message(path, refused);
    return -1;
  }
  orvo_event_set_offset_ids(&fresh, options.offset);
  if (target->events.empty() && target->frames.empty() && target->types.empty()) {
    // Merging into an empty set gives the fresh set itself: take its arrays
    // instead of copying them (an interpolated set can be large).
    target->events = std::move(fresh.events);
    target->frames = std::move(fresh.frames);
    target->types = std::move(fresh.types);
  } else {
    orvo_event_set_merge(target, &fresh);
  }
  if (mot_rows) *mot_rows = std::move(rows);
  return 1;
}
