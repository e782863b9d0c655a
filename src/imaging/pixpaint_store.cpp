// Drawing of store entries through the record drawing of pixpaint.cpp.
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <cmath>

#include "imaging/pixcolor.h"
#include "imaging/pixpaint.h"
#include "imaging/pixpaint_store.h"

namespace {

// Where an entry lands on the device.
struct Placed {
  float x;
  float y;
  float xscale;
  float yscale;
};

void draw_vector(QPainter* p, const VectorStruct* vector, const AbstractPlacement& placement, Placed at) {
  float low = placement.min;
  float high = placement.max;
  // An empty window is replaced by the low and high that VectorStatistics gives for the vector; if
  // that fails, nothing is drawn.
  if (low == high && VectorStatistics(&low, &high, nullptr, nullptr, vector) != 1) return;
  // A zero range still gets one unit of height.
  const double range = high > low ? double(high) - double(low) : 1.0;
  const double w = double(vector->length()) * at.xscale;
  const double h = range * at.yscale;
  if (!std::isfinite(w) || !std::isfinite(h)) return;
  // The graph's own box starts at its top-left corner; negative scales mirror.
  p->save();
  // The graph's box is moved to its top-left device corner, whichever way the scales point.
  p->translate(std::min(double(at.x), at.x + w), std::min(double(at.y), at.y + h));
  const auto aw = static_cast<float>(std::fabs(w));
  const auto ah = static_cast<float>(std::fabs(h));
  // A negative width or height starts the graph at the far corner with sense -1, which mirrors it.
  DrawVectorHorizontal(p, vector, w < 0 ? aw : 0.0f, h < 0 ? ah : 0.0f, w < 0 ? -1.0f : 1.0f,
                       h < 0 ? -1.0f : 1.0f, aw, ah, low, high, placement.color);
  p->restore();
}

void draw_text(QPainter* p, const QString& text, uint32_t color, Placed at) {
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
  p->save();
  p->setPen(PixColor(color));
  // A zero-size rectangle with TextDontClip puts the text's top-left at the point and never clips
  // it.
  p->drawText(QRectF(at.x, at.y, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
  p->restore();
}

void draw_entry(QPainter* p, const AbstractStruct* entry, Placed at) {
  const AbstractPlacement& placement = *AbstractGetPlacement(entry);
  switch (AbstractType(entry)) {
    case AbstractImage:
      // 0xFFFFFF shows the image untinted, and no border is painted around it.
      DrawImage(p, AbstractGetImage(entry), at.x, at.y, at.xscale, at.yscale, 0xFFFFFF,
                DrawImageNothingOutside, 0);
      break;
    case AbstractVector:
      draw_vector(p, AbstractGetVector(entry), placement, at);
      break;
    case AbstractList:
      // Start 0 and count 0 draw the whole list.
      DrawList(p, AbstractGetList(entry), at.x, at.y, at.xscale, at.yscale, 0, 0);
      break;
    case AbstractNumber:
      // Numbers are shown with six significant digits.
      draw_text(p, QString::number(*AbstractGetNumber(entry), 'g', 6), placement.color, at);
      break;
    case AbstractText:
      draw_text(p, QString::fromStdString(*AbstractGetText(entry)), placement.color, at);
      break;
    default:
      break;
  }
}

}  // namespace

int StoreDraw(void* dc, const StoreStruct* store, const char* const* names, float xoffset, float yoffset,
              float xscale, float yscale, StoreDrawCallback callback, void* user) {
  auto* p = static_cast<QPainter*>(dc);
  if (p == nullptr || store == nullptr) return -1;
  if (names == nullptr) return 1;
  for (const char* const* name = names; *name != nullptr; ++name) {
    // Our own reference keeps the value alive even if the callback changes the store.
    AbstractOwner entry(RecallFromStore(store, *name));
    if (!entry) continue;
    const AbstractPlacement& placement = *AbstractGetPlacement(entry.get());
    // Entry units map to device units through both the caller's and the placement's scales.
    const Placed at{xoffset + placement.x * xscale, yoffset + placement.y * yscale, xscale * placement.xscale,
                    yscale * placement.yscale};
    // A non-zero callback result means the caller drew the entry, so the default drawing is
    // skipped.
    if (callback && callback(dc, entry.get(), at.x, at.y, at.xscale, at.yscale, placement.tag.c_str(), user))
      continue;
    draw_entry(p, entry.get(), at);
  }
  return 1;
}
