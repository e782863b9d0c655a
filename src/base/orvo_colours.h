// The imaging library's colour form, a Windows RGB value 0x00BBGGRR, and its
// channels. Every layer converts through these.
#pragma once

#include <cstdint>

constexpr uint32_t orvo_colorref(int red, int green, int blue) {
  return (static_cast<uint32_t>(red) & 0xFF) | ((static_cast<uint32_t>(green) & 0xFF) << 8) |
         ((static_cast<uint32_t>(blue) & 0xFF) << 16);
}
constexpr int orvo_colorref_red(uint32_t color) { return static_cast<int>(color & 0xFF); }
constexpr int orvo_colorref_green(uint32_t color) { return static_cast<int>((color >> 8) & 0xFF); }
constexpr int orvo_colorref_blue(uint32_t color) { return static_cast<int>((color >> 16) & 0xFF); }

inline constexpr uint32_t ORVO_COLORREF_WHITE = 0xFFFFFF;
