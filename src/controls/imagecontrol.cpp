// TImageControl: the widget, its image and properties, and painting. The
// display image is built in imagecontrol_display.cpp, files are loaded in
// imagecontrol_load.cpp.
#include "controls/imagecontrol.h"

#include <QPainter>
#include <algorithm>
#include <iterator>

#include "base/orvo_numbers.h"
#include "imaging/pixpaint.h"

namespace {

// The constructor of each AllocImageType, in the enumeration's order.
using NewImageFn = ImageStruct* (*)(int32_t x, int32_t y);
constexpr NewImageFn NewImageOfKind[] = {
    nullptr, NewImage8, NewImage16, NewImage32, NewImageFloat, NewImageRGB, NewImageComplex};
static_assert(std::size(NewImageOfKind) == TImageControl::AllocImageComplex + 1);

// The scale that fits `size` pixels into `extent` device pixels; 0 without pixels.
float ScaleToFit(int extent, int size)
{
    return size > 0 ? static_cast<float>(extent) / static_cast<float>(size) : 0.0f;
}

int ScaledExtent(int size, float scale)
{
    return std::max(0, orvo_real_to_int(static_cast<double>(size) * scale));
}

} // namespace

TImageControl::TImageControl(QWidget* parent) : TLayerControl(parent)
{
    resize(256, 256);
    FXSize = width();
    FYSize = height();
    SetImage(nullptr);
    SetAllocImage(AllocImage8);
}

// ---------------------------------------------------------------------------
// Image and its size

void TImageControl::Own(ImageOwner image)
{
    FOwnedImage = std::move(image);
    FImage = FOwnedImage.get();
}

void TImageControl::SetAllocImage(AllocImageType kind)
{
    if (kind < AllocNoImage || kind > AllocImageComplex) kind = AllocNoImage;
    if (kind == FAllocImage) return;
    // The old image goes before the new one is made.
    if (FAllocImage != AllocNoImage) Own(nullptr);
    const NewImageFn make = NewImageOfKind[kind];
    ImageOwner image(make ? make(FXSize, FYSize) : nullptr);
    if (image) ImageFill(image.get(), 0);
    // Switching from a caller's image to an owned kind replaces it.
    if (kind != AllocNoImage) Own(std::move(image));
    FAllocImage = kind;
    Invalidate();
}

void TImageControl::Reallocate()
{
    const AllocImageType kind = FAllocImage;
    SetAllocImage(AllocNoImage);
    SetAllocImage(kind);
}

void TImageControl::SetImage(ImageStruct* image)
{
    if (image == FImage) return;
    if (image && ImageKind(image) == PixTypeRGB && Transparent() && !DisplayColorIsWhite()) return;
    if (FAllocImage != AllocNoImage) {
        Own(nullptr);
        FAllocImage = AllocNoImage;
    }
    FImage = image;
    if (image) {
        if (image->xsize != FXSize) SetXSize(image->xsize);
        if (image->ysize != FYSize) SetYSize(image->ysize);
    }
    Invalidate();
}

void TImageControl::FitWidth()
{
    resize(ScaledExtent(FXSize, FXScale), height());
    FXOffset = 0;
}

void TImageControl::FitHeight()
{
    resize(width(), ScaledExtent(FYSize, FYScale));
    FYOffset = 0;
}

void TImageControl::FollowXSize()
{
    if (FAutoSize) FitWidth();
    if (FAutoScale) {
        FXOffset = 0;
        FXScale = ScaleToFit(width(), FXSize);
    }
    if (FAutoSize || FAutoScale) RepaintLayers();
}

void TImageControl::FollowYSize()
{
    if (FAutoSize) FitHeight();
    if (FAutoScale) {
        FYOffset = 0;
        FYScale = ScaleToFit(height(), FYSize);
    }
    if (FAutoSize || FAutoScale) RepaintLayers();
}

// An owned image takes the new size at once, losing its contents.
void TImageControl::SetXSize(int size)
{
    const bool reallocate = FAllocImage != AllocNoImage && size != FXSize;
    FXSize = size;
    if (reallocate) Reallocate();
    FollowXSize();
}

void TImageControl::SetYSize(int size)
{
    const bool reallocate = FAllocImage != AllocNoImage && size != FYSize;
    FYSize = size;
    if (reallocate) Reallocate();
    FollowYSize();
}

// ---------------------------------------------------------------------------
// Geometry of the picture: only a repaint, the display image stays.

void TImageControl::SetXScale(float scale)
{
    if (Store(FXScale, scale)) RepaintLayers();
    if (FAutoSize) FitWidth();
}

void TImageControl::SetYScale(float scale)
{
    if (Store(FYScale, scale)) RepaintLayers();
    if (FAutoSize) FitHeight();
}

void TImageControl::SetXOffset(float offset)
{
    if (Store(FXOffset, offset)) RepaintLayers();
}

void TImageControl::SetYOffset(float offset)
{
    if (Store(FYOffset, offset)) RepaintLayers();
}

void TImageControl::SetBorderColor(const QColor& color)
{
    if (Store(FBorderColor, color)) RepaintLayers();
}

void TImageControl::ApplyZoom(float xScale, float yScale, float xOffset, float yOffset)
{
    SetAutoSize(false);
    SetAutoScale(false);
    // One repaint of the layers for the whole step of a zoom drag.
    bool changed = Store(FXScale, xScale);
    changed |= Store(FYScale, yScale);
    changed |= Store(FXOffset, xOffset);
    changed |= Store(FYOffset, yOffset);
    if (changed) RepaintLayers();
}

// ---------------------------------------------------------------------------
// What the picture shows: these rebuild the display image.

void TImageControl::SetDisplay(DisplayType display)
{
    StoreAndInvalidate(FDisplay, display);
}

void TImageControl::SetDrawingMethod(TDrawingMethodSet methods)
{
    StoreAndInvalidate(FDrawingMethod, methods);
}

// While transparent the picture must stay directly drawable, so the value
// window and the tint are locked.
void TImageControl::SetMin(float value)
{
    if (!Transparent()) StoreAndInvalidate(FMin, value);
}

void TImageControl::SetMax(float value)
{
    if (!Transparent()) StoreAndInvalidate(FMax, value);
}

void TImageControl::SetDisplayColor(const QColor& color)
{
    // A transparent control always shows the full value window.
    if (Transparent() && FImage && ImageKind(FImage) == PixTypeRGB) return;
    StoreAndInvalidate(FDisplayColor, color);
}

bool TImageControl::TransparentAllowed() const
{
    if (FMin != 0 || FMax != 255) return false;
    return !(FImage && ImageKind(FImage) == PixTypeRGB && !DisplayColorIsWhite());
}

void TImageControl::SetAutoSize(bool on)
{
    if (on != FAutoSize && (!on || !FAutoScale)) FAutoSize = on;
}

void TImageControl::SetAutoScale(bool on)
{
    if (on == FAutoScale || (on && FAutoSize)) return;
    FAutoScale = on;
    Resize();
}

void TImageControl::Resize()
{
    if (!FAutoScale) return;
    FXOffset = 0;
    FYOffset = 0;
    FXScale = ScaleToFit(width(), FXSize);
    FYScale = ScaleToFit(height(), FYSize);
    RepaintLayers();
}

void TImageControl::resizeEvent(QResizeEvent* event)
{
    TLayerControl::resizeEvent(event);
    Resize();
}

void TImageControl::Invalidate()
{
    FRebuild = true;
    TLayerControl::Invalidate();
}

// ---------------------------------------------------------------------------
// Painting

void TImageControl::PaintWindow(QPainter* painter)
{
    const int W = width();
    const int H = height();
    float left = 0;
    float top = 0;
    auto right = static_cast<float>(W);
    auto bottom = static_cast<float>(H);
    painter->save();
    painter->setPen(Qt::NoPen);
    // Fills like a rectangle drawn without a pen: one pixel short of (x1, y1).
    auto fill = [&](int x0, int y0, int x1, int y1) {
        if (x1 - 1 > x0 && y1 - 1 > y0)
            painter->fillRect(QRect(x0, y0, x1 - 1 - x0, y1 - 1 - y0), FBorderColor);
    };
    const uint32_t border = ColorRef(FBorderColor);
    const uint32_t tint = ColorRef(FDisplayColor);
    auto flags = static_cast<uint32_t>(FDrawingMethod.toInt());
    if (Transparent()) flags |= DrawImageNothingOutside;

    ImageStruct* shown = nullptr;
    if (FImage && DrawsDirectly()) {
        shown = FImage;
        DrawImage(painter, FImage, FXOffset, FYOffset, FXScale, FYScale, tint, flags, border);
        ImageExtent(painter, FImage, FXOffset, FYOffset, &left, &top, &right, &bottom, FXScale, FYScale);
        FDisplayImage.reset();
        FRebuild = false;
    } else if (FImage) {
        ImageStruct* display = nullptr;
        if (!FRebuild) display = CacheLockOwned(FDisplayImage);
        // None yet, out of date, or discarded by the cache: build it again.
        if (!display) display = BuildTImage();
        if (display) {
            shown = display;
            // An RGB picture was tinted by its conversion already.
            const uint32_t drawTint = ImageKind(FImage) == PixTypeRGB ? ORVO_COLORREF_WHITE : tint;
            DrawImage(painter, display, FXOffset, FYOffset, FXScale, FYScale, drawTint, flags, border);
            ImageExtent(painter, display, FXOffset, FYOffset, &left, &top, &right, &bottom, FXScale, FYScale);
            CacheUnlock(display);
        }
    }
    if (!shown) {
        if (!Transparent()) fill(0, 0, W + 1, H + 1);
        painter->restore();
        return;
    }
    if (!Transparent()) {
        if (left > 0) fill(0, 0, orvo_real_to_int(left + 1.0), H + 1);
        if (top > 0)
            fill(orvo_real_to_int(left), 0, orvo_real_to_int(right + 2.0), orvo_real_to_int(top + 1.0));
        if (static_cast<float>(H - 1) > bottom)
            fill(
                orvo_real_to_int(left), orvo_real_to_int(bottom + 1.0), orvo_real_to_int(right + 2.0), H + 1);
        if (static_cast<float>(W - 1) > right) fill(orvo_real_to_int(right + 1.0), 0, W + 1, H + 1);
    }
    painter->restore();
}
