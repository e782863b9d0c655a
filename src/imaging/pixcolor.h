// Qt's colours in and out of the library's 0x00BBGGRR form.
#pragma once

#include <QColor>

#include "base/orvo_colours.h"

inline QColor PixColor(uint32_t color) {
  return QColor(orvo_colorref_red(color), orvo_colorref_green(color), orvo_colorref_blue(color));
}

inline uint32_t ColorRef(const QColor& color) {
  const QColor rgb = color.toRgb();
  return orvo_colorref(rgb.red(), rgb.green(), rgb.blue());
}
