// Drawing of images, vectors and graphics lists with a QPainter.
#include "imaging/pixpaint.h"

#include <QColor>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/orvo_numbers.h"
#include "imaging/pixcolor.h"
#include "imaging/pixtint.h"

namespace {

// The painter's device area in its own coordinates, narrowed by its clip.
QRectF visible_area(QPainter* p) {
  // With no device the area is empty.
  QPaintDevice* device = p->device();
  QRectF area(0, 0, device ? device->width() : 0, device ? device->height() : 0);
  bool invertible = false;
  // The inverse of the combined transform maps the device rectangle into the painter's own
  // coordinates. When the transform cannot be inverted, the area stays in device units.
  QTransform inverse = p->combinedTransform().inverted(&invertible);
  if (invertible) area = inverse.mapRect(area);
  if (p->hasClipping()) area = area.intersected(p->clipBoundingRect());
  return area;
}

// Integer rectangle from corner (x0, y0) to corner (x1, y1), both pixels
// included, narrowed to `bounds` so that huge items cost nothing.
void fill_span(QPainter* p, int64_t x0, int64_t y0, int64_t x1, int64_t y1, const QRect& bounds,
               const QColor& color) {
  // Corners may come in either order; after the swaps, x0 <= x1 and y0 <= y1.
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  // Clamping to bounds keeps the int casts below in range, even for coordinates far beyond the
  // device.
  x0 = std::max<int64_t>(x0, bounds.left());
  y0 = std::max<int64_t>(y0, bounds.top());
  x1 = std::min<int64_t>(x1, bounds.right());
  y1 = std::min<int64_t>(y1, bounds.bottom());
  if (x1 < x0 || y1 < y0) return;
  // Both corners are included, hence the + 1: x0 = 2 and x1 = 4 fill three pixels.
  p->fillRect(QRect(int(x0), int(y0), int(x1 - x0 + 1), int(y1 - y0 + 1)), color);
}

// Two pixels of margin on every side keep floor and ceil rounding from cutting off a pixel at the
// visible edge.
QRect integer_bounds(QPainter* p) {
  QRectF area = visible_area(p);
  return QRect(int(std::floor(area.left())) - 2, int(std::floor(area.top())) - 2,
               int(std::ceil(area.width())) + 4, int(std::ceil(area.height())) + 4);
}

// Copies columns [i0, i1) and rows [j0, j1) of an 8-bit or RGB image into an
// RGB32 picture, tinted by `color`.
QImage extract(const ImageStruct* image, int32_t i0, int32_t i1, int32_t j0, int32_t j1, uint32_t color) {
  QImage out(i1 - i0, j1 - j0, QImage::Format_RGB32);
  if (out.isNull()) return out;
  // A grey pixel's single byte is repeated into all three channels.
  bool grey = (image->type & PixTypeMask) == PixType8;
  const PixTint tint(color);
  for (int32_t j = j0; j < j1; ++j) {
    auto* row = reinterpret_cast<uint32_t*>(out.scanLine(j - j0));
    const uint8_t* s = ImagePixel(image, i0, j);
    for (int32_t i = i0; i < i1; ++i, s += image->pixel_step) {
      uint8_t b = s[0];
      uint8_t g = grey ? s[0] : s[1];
      uint8_t r = grey ? s[0] : s[2];
      if (!tint.plain()) {
        b = tint(0, b);
        g = tint(1, g);
        r = tint(2, r);
      }
      *row++ = 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    }
  }
  return out;
}

bool finite_all(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Range of source indices [lo, hi) that fall inside device span [a, b] under
// device = offset + index * scale, with one index of margin for smoothing.
void visible_indices(double a, double b, double offset, double scale, int32_t size, int32_t* lo,
                     int32_t* hi) {
  // These lines invert device = offset + index * scale; a negative scale makes u > v, hence the
  // min and max. For example, a = 0, b = 100, offset 10 and scale 2 give u = -5 and v = 45, then
  // first = -6 and last = 46, clamped to [0, size].
  double u = (a - offset) / scale;
  double v = (b - offset) / scale;
  double first = std::floor(std::min(u, v)) - 1;
  double last = std::ceil(std::max(u, v)) + 1;
  *lo = static_cast<int32_t>(std::clamp(first, 0.0, double(size)));
  *hi = static_cast<int32_t>(std::clamp(last, 0.0, double(size)));
}

bool smoothing_wanted(uint32_t flags, float xscale, float yscale) {
  float ax = std::fabs(xscale);
  float ay = std::fabs(yscale);
  // At unit scale in both directions, no flag matters and nothing is smoothed.
  if (ax == 1.0f && ay == 1.0f) return false;
  if (flags & DrawImageNoSmoothing) return false;
  if ((flags & DrawImageNoSmoothingWhenEnlarging) && (ax > 1.0f || ay > 1.0f)) return false;
  // ay < 1 means rows are compressed vertically.
  if ((flags & DrawImageNoSmoothingWhenVerticallyCompressing) && ay < 1.0f) return false;
  return true;
}

// One axis of a vector graph: which device pixel a position along it lands on.
struct Axis {
  bool along_x;   // positions run along device x, else along device y
  double origin;  // x0 or y0
  double sense;   // +1 or -1
  // Only the y axis uses height, to turn the box's upward y into a device row.
  double height;  // device row of the box's bottom edge (for y)

  int64_t device(int64_t k) const {
    // The centre of pixel k lies at origin + sense * (k + 0.5), and floor picks the pixel. For
    // example, origin 0, sense +1, height 100 and k = 0 give pos = 0.5 and row floor(99.5) = 99,
    // the bottom row.
    double pos = origin + sense * (double(k) + 0.5);
    return static_cast<int64_t>(std::floor(along_x ? pos : height - pos));
  }
};

int draw_vector(QPainter* p, const VectorStruct* vector, Axis index_axis, int64_t index_pixels,
                Axis value_axis, int64_t value_pixels, float min, float max, uint32_t color) {
  int64_t n = vector->length();
  // An empty vector or a box with no pixels draws nothing, yet still succeeds.
  if (n == 0 || index_pixels <= 0 || value_pixels <= 0) return 1;
  bool window_ok = std::isfinite(min) && std::isfinite(max);
  double range = double(max) - double(min);
  // The value's fraction of the window is mapped to 0 ... value_pixels - 1 and rounded. For
  // example, min 0, max 10, value_pixels 101 and v = 5 give f = 0.5 and level 50.
  auto level = [&](float v) -> int64_t {
    double f = 0;
    if (!window_ok)
      f = 0;
    else if (range == 0)
      f = v > min ? 1 : 0;
    else
      f = std::clamp((double(v) - min) / range, 0.0, 1.0);
    return static_cast<int64_t>(std::floor(f * double(value_pixels - 1) + 0.5));
  };

  QColor c = PixColor(color);
  QRect bounds = integer_bounds(p);
  const float* values = vector->values.data();
  bool joined = false;
  int64_t previous = 0;
  for (int64_t col = 0; col < index_pixels; ++col) {
    // lo and hi are the first and last values whose slot [i * L / n, (i + 1) * L / n) overlaps
    // this column. For example, n = 3, L = 10 and col 4 give lo = 1 and hi = 24 / 10 - 1 = 1. With
    // n = 1000 and col 0, lo = 0 and hi = 99.
    int64_t lo = col * n / index_pixels;
    int64_t hi = ((col + 1) * n + index_pixels - 1) / index_pixels - 1;
    // The clamp keeps hi within [lo, n - 1].
    hi = std::clamp(hi, lo, n - 1);
    // Extremes of the raw values first: the level is monotonic in the value.
    bool any = false;
    float vmin = 0, vmax = 0, vlast = 0;
    for (int64_t i = lo; i <= hi; ++i) {
      float v = values[i];
      if (std::isnan(v)) continue;
      if (!any) vmin = vmax = v;
      vmin = std::min(vmin, v);
      vmax = std::max(vmax, v);
      vlast = v;
      any = true;
    }
    // A column holding only NaN values breaks the join, so the curve restarts after the gap.
    if (!any) {
      joined = false;
      continue;
    }
    int64_t low = level(vmin), high = level(vmax), last = level(vlast);
    if (high < low) std::swap(low, high);  // max < min: an upside-down window
    // The segment is stretched to the previous column's last level, so neighbouring columns touch.
    if (joined) {
      low = std::min(low, previous);
      high = std::max(high, previous);
    }
    int64_t at = index_axis.device(col);
    int64_t from = value_axis.device(low);
    int64_t to = value_axis.device(high);
    if (index_axis.along_x)
      fill_span(p, at, from, at, to, bounds, c);
    else
      fill_span(p, from, at, to, at, bounds, c);
    // The join uses the last value of the column, not an extreme, so the next column continues
    // from where this one ended.
    previous = last;
    joined = true;
  }
  return 1;
}

struct DevicePoint {
  double x;
  double y;
};

double segment_distance(DevicePoint p, DevicePoint a, DevicePoint b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  // t is the nearest point's position along the segment, clamped to [0, 1]; a zero-length segment
  // uses a itself.
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

// Device points along an arc, with y growing downward (angles counter-clockwise
// on screen).
std::vector<DevicePoint> arc_points(double cx, double cy, double rx, double ry, double start, double span) {
  // extent roughly measures the arc's length in device pixels. The arc gets one segment per two
  // pixels, between 8 and 4096: radius 100 and span 90 give about 157 pixels and 79 segments.
  double extent = std::max(rx, ry) * std::fabs(span) * M_PI / 180.0;
  int segments = static_cast<int>(std::clamp(std::ceil(extent / 2.0), 8.0, 4096.0));
  std::vector<DevicePoint> points;
  points.reserve(std::size_t(segments) + 1);
  for (int k = 0; k <= segments; ++k) {
    double a = (start + span * k / segments) * M_PI / 180.0;
    // Subtracting the sine makes angles run counter-clockwise, because device y grows downward.
    points.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
  }
  return points;
}

// The span is limited to one full turn in either direction.
double arc_span(float start, float end) { return std::clamp(double(end) - double(start), -360.0, 360.0); }

}  // namespace

int DrawImage(void* dc, const ImageStruct* image, float xoffset, float yoffset, float xscale, float yscale,
              uint32_t color, uint32_t flags, uint32_t border_color) {
  auto* p = static_cast<QPainter*>(dc);
  if (p == nullptr || image == nullptr) return -1;
  uint16_t kind = ImageKind(image);
  if (kind != PixType8 && kind != PixTypeRGB) return -1;
  if (!finite_all({xoffset, yoffset, xscale, yscale})) return -1;

  // Every exit after this save passes the restore at the end.
  p->save();
  p->setRenderHint(QPainter::Antialiasing, false);
  QRectF area = visible_area(p);
  double x_end = double(xoffset) + double(image->xsize) * xscale;
  double y_end = double(yoffset) + double(image->ysize) * yscale;
  // normalized() orders the corners when a scale is negative.
  QRectF placed = QRectF(QPointF(xoffset, yoffset), QPointF(x_end, y_end)).normalized();

  // Under the odd-even rule, the visible area minus its part covered by the image is filled, which
  // is the border only.
  if (!(flags & DrawImageNothingOutside)) {
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(area);
    outside.addRect(placed.intersected(area));
    p->fillPath(outside, PixColor(border_color));
  }

  bool drawable =
      xscale != 0 && yscale != 0 && image->xsize > 0 && image->ysize > 0 && image->data != nullptr;
  if (drawable) {
    int32_t i0, i1, j0, j1;
    // Only indices that can reach the visible area are copied into the picture.
    visible_indices(area.left(), area.right(), xoffset, xscale, image->xsize, &i0, &i1);
    visible_indices(area.top(), area.bottom(), yoffset, yscale, image->ysize, &j0, &j1);
    if (i0 < i1 && j0 < j1) {
      QImage picture = extract(image, i0, i1, j0, j1, color);
      if (!picture.isNull()) {
        p->setRenderHint(QPainter::SmoothPixmapTransform, smoothing_wanted(flags, xscale, yscale));
        // The origin moves to the device position of pixel (i0, j0), and each picture pixel then
        // spans xscale by yscale; negative scales mirror here.
        p->translate(double(xoffset) + double(i0) * xscale, double(yoffset) + double(j0) * yscale);
        p->scale(xscale, yscale);
        p->drawImage(QPointF(0, 0), picture);
      }
    }
  }
  p->restore();
  return 1;
}

int ImageExtent(void*, const ImageStruct* image, float xoffset, float yoffset, float* left, float* top,
                float* right, float* bottom, float xscale, float yscale) {
  if (image == nullptr || left == nullptr || top == nullptr || right == nullptr || bottom == nullptr)
    return -1;
  // first and last come in holding the caller's preset bounds and are narrowed to the covered
  // pixels. For example, offset 2.5, size 4 and scale 1 give lo = 2 and hi = ceil(6.5) - 1 = 6.
  auto span = [](double offset, double size, double scale, float* first, float* last) {
    double a = offset, b = offset + size * scale;
    double lo = std::floor(std::min(a, b));
    double hi = std::ceil(std::max(a, b)) - 1;
    // A zero or NaN size times scale, or non-finite ends, leaves last = first - 1: nothing
    // covered.
    if (!(size * scale != 0) || !std::isfinite(lo) || !std::isfinite(hi)) {
      *last = *first - 1;
      return;
    }
    *first = static_cast<float>(std::max<double>(*first, lo));
    *last = static_cast<float>(std::min<double>(*last, hi));
  };
  span(xoffset, image->xsize, xscale, left, right);
  span(yoffset, image->ysize, yscale, top, bottom);
  return 1;
}

namespace {

// Both orientations share one drawing: only which device axis carries the
// index differs.
int draw_vector_oriented(void* dc, const VectorStruct* vector, bool horizontal, float x0, float y0,
                         float xsense, float ysense, float width, float height, float min, float max,
                         uint32_t color) {
  auto* p = static_cast<QPainter*>(dc);
  if (p == nullptr || vector == nullptr) return -1;
  if (!finite_all({x0, y0, width, height})) return -1;
  p->save();
  p->setRenderHint(QPainter::Antialiasing, false);
  // Both axes get height, but only a y axis uses it.
  Axis x_axis{true, x0, xsense < 0 ? -1.0 : 1.0, height};
  Axis y_axis{false, y0, ysense < 0 ? -1.0 : 1.0, height};
  const int64_t x_extent = orvo_real_to_int(std::fabs(width));
  const int64_t y_extent = orvo_real_to_int(std::fabs(height));
  // Horizontal puts the index along x and the values along y; vertical swaps the roles.
  int r = horizontal ? draw_vector(p, vector, x_axis, x_extent, y_axis, y_extent, min, max, color)
                     : draw_vector(p, vector, y_axis, y_extent, x_axis, x_extent, min, max, color);
  p->restore();
  return r;
}

}  // namespace

int DrawVectorHorizontal(void* dc, const VectorStruct* vector, float x0, float y0, float xsense, float ysense,
                         float width, float height, float min, float max, uint32_t color) {
  return draw_vector_oriented(dc, vector, true, x0, y0, xsense, ysense, width, height, min, max, color);
}

int DrawVectorVertical(void* dc, const VectorStruct* vector, float x0, float y0, float xsense, float ysense,
                       float width, float height, float min, float max, uint32_t color) {
  return draw_vector_oriented(dc, vector, false, x0, y0, xsense, ysense, width, height, min, max, color);
}

int DrawList(void* dc, const GraphicsListStruct* list, float xoffset, float yoffset, float xscale,
             float yscale, int32_t start, int32_t count) {
  auto* p = static_cast<QPainter*>(dc);
  if (p == nullptr || list == nullptr) return -1;
  int32_t first = std::max(start, 0);
  int32_t end = list->count();
  // The 64-bit sum keeps first + count from overflowing.
  if (count > 0) end = static_cast<int32_t>(std::min<int64_t>(end, int64_t(first) + count));
  // An empty range draws nothing and still succeeds.
  if (first >= end) return 1;

  p->save();
  p->setRenderHint(QPainter::Antialiasing, false);
  // With no brush, arcs and lines are never filled.
  p->setBrush(Qt::NoBrush);
  QRect bounds = integer_bounds(p);
  auto dx = [&](float v) -> int64_t { return orvo_real_to_int(double(xoffset) + double(v) * xscale); };
  auto dy = [&](float v) -> int64_t { return orvo_real_to_int(double(yoffset) + double(v) * yscale); };
  for (int32_t k = first; k < end; ++k) {
    const GraphicsItemStruct& item = list->items[static_cast<std::size_t>(k)];
    QColor c = PixColor(item.color);
    switch (item.type) {
      case GraphicsPoint: {
        int64_t x = dx(item.p2), y = dy(item.p3);
        // A point is the 3 x 3 square centred on its rounded position.
        fill_span(p, x - 1, y - 1, x + 1, y + 1, bounds, c);
        break;
      }
      case GraphicsLine: {
        int64_t x0 = dx(item.p1), y0 = dy(item.p2), x1 = dx(item.p3), y1 = dy(item.p4);
        // Axis-parallel lines go through fill_span, which clips them to the visible bounds.
        if (x0 == x1 || y0 == y1) {
          fill_span(p, x0, y0, x1, y1, bounds, c);  // exact, and cheap for huge ones
        } else {
          // A pen width of 0 is Qt's cosmetic one-pixel pen, whatever the transform.
          p->setPen(QPen(c, 0));
          p->drawLine(QLineF(double(x0), double(y0), double(x1), double(y1)));
        }
        break;
      }
      case GraphicsRectangle: {
        int64_t l = dx(item.p1), t = dy(item.p2), r = dx(item.p3), b = dy(item.p4);
        // The four edges each include both corner pixels.
        fill_span(p, l, t, r, t, bounds, c);
        fill_span(p, l, b, r, b, bounds, c);
        fill_span(p, l, t, l, b, bounds, c);
        fill_span(p, r, t, r, b, bounds, c);
        break;
      }
      case GraphicsArc: {
        double cx = double(xoffset) + double(item.p1) * xscale;
        double cy = double(yoffset) + double(item.p2) * yscale;
        // The one radius p3 is scaled per axis, so unequal scales give an ellipse.
        double rx = std::fabs(double(item.p3) * xscale), ry = std::fabs(double(item.p3) * yscale);
        if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry)) break;
        // p4 and p5 are the start and end angles in degrees.
        std::vector<DevicePoint> points = arc_points(cx, cy, rx, ry, item.p4, arc_span(item.p4, item.p5));
        QPolygonF polygon;
        polygon.reserve(qsizetype(points.size()));
        for (const DevicePoint& q : points) polygon << QPointF(q.x, q.y);
        p->setPen(QPen(c, 0));
        p->drawPolyline(polygon);
        break;
      }
      default:
        break;  // gaps and unknown kinds draw nothing
    }
  }
  p->restore();
  return 1;
}

bool ItemHit(void*, const GraphicsItemStruct* item, float xoffset, float yoffset, float x, float y,
             float xscale, float yscale) {
  if (item == nullptr) return false;
  // The same conversion as in DrawList, so a hit matches the drawn pixels.
  auto dx = [&](float v) { return double(orvo_real_to_int(double(xoffset) + double(v) * xscale)); };
  auto dy = [&](float v) { return double(orvo_real_to_int(double(yoffset) + double(v) * yscale)); };
  DevicePoint at{x, y};
  const double tolerance = ItemHitTolerance;
  switch (item->type) {
    case GraphicsPoint:
      // The drawn square reaches one pixel beyond the centre, hence tolerance + 1 on each axis.
      return std::fabs(x - dx(item->p2)) <= tolerance + 1 && std::fabs(y - dy(item->p3)) <= tolerance + 1;
    case GraphicsLine:
      return segment_distance(at, {dx(item->p1), dy(item->p2)}, {dx(item->p3), dy(item->p4)}) <= tolerance;
    case GraphicsRectangle: {
      // The corners run a, b, c, d around the outline; only its four edges are tested.
      DevicePoint a{dx(item->p1), dy(item->p2)}, b{dx(item->p3), dy(item->p2)};
      DevicePoint c{dx(item->p3), dy(item->p4)}, d{dx(item->p1), dy(item->p4)};
      return segment_distance(at, a, b) <= tolerance || segment_distance(at, b, c) <= tolerance ||
             segment_distance(at, c, d) <= tolerance || segment_distance(at, d, a) <= tolerance;
    }
    case GraphicsArc: {
      double cx = double(xoffset) + double(item->p1) * xscale;
      double cy = double(yoffset) + double(item->p2) * yscale;
      double rx = std::fabs(double(item->p3) * xscale), ry = std::fabs(double(item->p3) * yscale);
      if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry)) return false;
      std::vector<DevicePoint> points = arc_points(cx, cy, rx, ry, item->p4, arc_span(item->p4, item->p5));
      // Each chord of the drawn polyline is tested in turn.
      for (std::size_t k = 1; k < points.size(); ++k)
        if (segment_distance(at, points[k - 1], points[k]) <= tolerance) return true;
      return false;
    }
    default:
      return false;
  }
}
