// StoreDraw rendered into a QImage: entries at their placement, the callback.
#include <QImage>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/pixpaint_store.h"

namespace {

using Store = StoreOwner;

constexpr uint32_t kCanvas = 0x123456;

uint32_t at(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

QImage render(int w, int h, const StoreStruct* store, std::vector<const char*> names, float xo, float yo,
              float xs, float ys, StoreDrawCallback callback = nullptr, void* user = nullptr) {
  QImage canvas(w, h, QImage::Format_RGB32);
  canvas.fill(QColor(0x12, 0x34, 0x56));
  QPainter painter(&canvas);
  names.push_back(nullptr);
  EXPECT_EQ(StoreDraw(&painter, store, names.data(), xo, yo, xs, ys, callback, user), 1);
  painter.end();
  return canvas;
}

// Stores `reference` under `name` with the placement's origin and scales;
// gives the placement, which the stored value keeps.
AbstractPlacement* Place(StoreStruct* store, const char* name, AbstractStruct* reference, float x, float y,
                         float xscale = 1, float yscale = 1) {
  AbstractPlacement* p = AbstractGetPlacement(reference);
  p->x = x;
  p->y = y;
  p->xscale = xscale;
  p->yscale = yscale;
  EXPECT_EQ(StoreToStore(store, name, reference), 1);
  return p;
}

TEST(StoreDraw, ImageAtViewOffsetPlusPlacementTimesScale) {
  Store store(NewStore("s"));
  ImageStruct* image = NewImage8(2, 2);
  for (int k = 0; k < 4; ++k) *ImagePixel(image, k % 2, k / 2) = uint8_t(50 + 50 * k);
  AbstractPlacement* p = Place(store.get(), "img", NewAbstractImage(image), 1, 1);
  struct Case {
    float xo, yo, xs, ys, placement_scale;
    int left, top;
  };
  // Combined scale 1 in both, so no smoothing blurs the pixels.
  const Case cases[] = {{2, 1, 1, 1, 1, 3, 2}, {0, 1, 2, 2, 0.5f, 2, 3}};
  for (const Case& c : cases) {
    p->xscale = p->yscale = c.placement_scale;
    QImage out = render(8, 8, store.get(), {"missing", "img"}, c.xo, c.yo, c.xs, c.ys);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(at(out, c.left + k % 2, c.top + k / 2), uint32_t(50 + 50 * k) * 0x010101u) << k;
    EXPECT_EQ(at(out, c.left - 1, c.top), kCanvas);  // nothing painted around the image
    EXPECT_EQ(at(out, c.left + 2, c.top + 1), kCanvas);
  }
}

TEST(StoreDraw, VectorGraphAndListAtTheirPlacement) {
  Store store(NewStore("s"));
  VectorStruct vector;
  vector.values = {0, 10};
  AbstractPlacement* curve = Place(store.get(), "curve", NewAbstractVector(&vector), 0, 0, 2, 1);
  curve->color = 0x0000FF;  // red
  curve->max = 10;
  GraphicsListStruct list;
  GraphicsRectangleStruct box{0x00FF00, 0, 0, 3, 2};
  AddRectangleToList(&list, &box);
  Place(store.get(), "boxes", NewAbstractList(&list), 4, 5);

  // The curve's box: 2 values x 2 units wide, 10 value units high, at view (1, 1).
  QImage out = render(20, 20, store.get(), {"curve"}, 1, 1, 1, 1);
  EXPECT_EQ(at(out, 1, 10), 0xFF0000u);  // value 0 on the bottom row
  EXPECT_EQ(at(out, 2, 10), 0xFF0000u);
  EXPECT_EQ(at(out, 3, 5), 0xFF0000u);  // the step up to 10
  EXPECT_EQ(at(out, 4, 1), 0xFF0000u);  // value 10 on the top row
  EXPECT_EQ(at(out, 1, 1), kCanvas);
  EXPECT_EQ(at(out, 4, 10), kCanvas);
  EXPECT_EQ(at(out, 5, 1), kCanvas);

  // The rectangle at placement (4, 5), view scale 2: device (8, 10) to (14, 14).
  out = render(20, 20, store.get(), {"boxes"}, 0, 0, 2, 2);
  EXPECT_EQ(at(out, 8, 10), 0x00FF00u);
  EXPECT_EQ(at(out, 14, 14), 0x00FF00u);
  EXPECT_EQ(at(out, 11, 10), 0x00FF00u);
  EXPECT_EQ(at(out, 11, 12), kCanvas);  // only the outline
  EXPECT_EQ(at(out, 15, 14), kCanvas);
}

struct Seen {
  void* context = nullptr;
  std::string tag;
  float x = 0, y = 0, xscale = 0, yscale = 0;
  int calls = 0;
};

// Takes the entries tagged "mine" and leaves the others to the library.
int TakeMine(void* context, AbstractStruct*, float x, float y, float xscale, float yscale, const char* tag,
             void* user) {
  auto* seen = static_cast<Seen*>(user);
  ++seen->calls;
  if (std::string(tag) != "mine") return 0;
  *seen = {context, tag, x, y, xscale, yscale, seen->calls};
  return 1;
}

bool AnyPixel(const QImage& image, uint32_t color) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (at(image, x, y) == color) return true;
  return false;
}

TEST(StoreDraw, CallbackTakesTheEntriesTheCallerDraws) {
  Store store(NewStore("s"));
  AbstractPlacement* mine = Place(store.get(), "label", NewAbstractText("Label"), 3, 4, 2, 3);
  mine->color = 0xFFFFFF;
  mine->tag = "mine";
  Place(store.get(), "count", NewAbstractNumber(42), 1, 1)->color = 0xFFFFFF;

  Seen seen;
  QImage out = render(60, 40, store.get(), {"label"}, 10, 20, 2, 0.5f, TakeMine, &seen);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_NE(seen.context, nullptr);
  EXPECT_EQ(seen.tag, "mine");
  EXPECT_FLOAT_EQ(seen.x, 16);  // 10 + 3 x 2
  EXPECT_FLOAT_EQ(seen.y, 22);  // 20 + 4 x 0.5
  EXPECT_FLOAT_EQ(seen.xscale, 4);
  EXPECT_FLOAT_EQ(seen.yscale, 1.5f);
  EXPECT_FALSE(AnyPixel(out, 0xFFFFFF));  // the caller drew it: the library did not

  Seen other;
  out = render(60, 40, store.get(), {"count"}, 0, 0, 1, 1, TakeMine, &other);
  EXPECT_EQ(other.calls, 1);
  EXPECT_TRUE(AnyPixel(out, 0xFFFFFF));  // "42" drawn by the library

  const char* none[] = {nullptr};
  QImage canvas(4, 4, QImage::Format_RGB32);
  QPainter painter(&canvas);
  EXPECT_EQ(StoreDraw(&painter, nullptr, none, 0, 0, 1, 1, nullptr, nullptr), -1);
  EXPECT_EQ(StoreDraw(nullptr, store.get(), none, 0, 0, 1, 1, nullptr, nullptr), -1);
  EXPECT_EQ(StoreDraw(&painter, store.get(), nullptr, 0, 0, 1, 1, nullptr, nullptr), 1);
}

}  // namespace
