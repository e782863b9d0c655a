// The colours of the debugging views, shared by the overlay, the event list,
// the timelines and the graphs so that one thing has one colour everywhere.
// Okabe and Ito's palette ("Color Universal Design", 2008) stays apart for
// readers with any common colour-vision deficiency. Plain 0xRRGGBB values.
#pragma once

#include <cstdint>

namespace ViewColours {

inline constexpr uint32_t kOrange = 0xE69F00;
inline constexpr uint32_t kSkyBlue = 0x56B4E9;
inline constexpr uint32_t kBluishGreen = 0x009E73;
inline constexpr uint32_t kYellow = 0xF0E442;
inline constexpr uint32_t kBlue = 0x0072B2;
inline constexpr uint32_t kVermilion = 0xD55E00;
inline constexpr uint32_t kReddishPurple = 0xCC79A7;
inline constexpr uint32_t kGrey = 0x999999;

// What each colour stands for.
inline constexpr uint32_t kGtMatched = kBlue;
inline constexpr uint32_t kGtMissed = kOrange;
inline constexpr uint32_t kNotEvaluated = kGrey;
inline constexpr uint32_t kTrackerMatched = kSkyBlue;
inline constexpr uint32_t kFalsePositive = kVermilion;
inline constexpr uint32_t kIdSwitch = kReddishPurple;
inline constexpr uint32_t kFragmentation = kBluishGreen;

// A tracker ID's own colour, the same in every view and every run: hues
// spread by the golden ratio, so that close IDs differ.
uint32_t TrackRgb(int32_t id);

} // namespace ViewColours
