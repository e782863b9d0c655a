/*
 * Draws a float vector as a curve, either along the width or down the height. The control can own
 * a vector of FAllocSize values, filled with a preview wave until real data replace it. The
 * setters store and invalidate. PaintWindow optionally copies a display window into FShown, takes
 * the range from the data when AutoMin or AutoMax is on, and uses the Reversed and TopDown flags
 * to choose each axis's origin and direction.
 */
#include "controls/vectorcontrol.h"

#include <QPainter>
#include <algorithm>

#include "imaging/pixcolor.h"
#include "imaging/pixpaint.h"

namespace {

// A fresh vector shows a triangle wave, so a control is visible before any
// data arrive.
void FillPreview(VectorStruct* vector)
{
    for (std::size_t i = 0; i < vector->values.size(); ++i) {
        const int r = static_cast<int>(i % 32);
        // Period 32: it rises 0, 16, … to 256 at r = 16, then falls back to 16 at r = 31.
        vector->values[i] = static_cast<float>(r < 16 ? 16 * r : 16 * (32 - r));
    }
}

} // namespace

TVectorControl::TVectorControl(QWidget* parent) : TLayerControl(parent)
{
    resize(256, 64);
    // With allocation on from the start, the preview vector exists before any data are set.
    SetAllocVector(true);
}

void TVectorControl::SetAllocVector(bool on)
{
    // Only a change of state acts; setting the same value just stores the flag.
    if (!on && FAllocVector) {
        FVector.reset();
        Invalidate();
    } else if (on && !FAllocVector) {
        VectorOwner vector(new VectorStruct);
        // A size the library refuses leaves an empty vector rather than none.
        if (InitVectorSize(vector.get(), FAllocSize) == 1) SetVectorLength(vector.get(), FAllocSize);
        FillPreview(vector.get());
        FVector = std::move(vector);
        Invalidate();
    }
    FAllocVector = on;
}

void TVectorControl::SetAllocSize(int size)
{
    if (FAllocVector && size != FAllocSize) {
        FAllocSize = size;
        // Recreates the vector at the new size, which replaces its values with the preview wave;
        // with allocation off, only the size is kept for later.
        SetAllocVector(false);
        SetAllocVector(true);
    } else {
        FAllocSize = size;
    }
}

void TVectorControl::SetVertical(bool on)
{
    StoreAndInvalidate(FVertical, on);
}
void TVectorControl::SetVectorColor(const QColor& color)
{
    StoreAndInvalidate(FVectorColor, color);
}
void TVectorControl::SetColor(const QColor& color)
{
    StoreAndInvalidate(FColor, color);
}
void TVectorControl::SetTopDown(bool on)
{
    StoreAndInvalidate(FTopDown, on);
}
void TVectorControl::SetReversed(bool on)
{
    StoreAndInvalidate(FReversed, on);
}
void TVectorControl::SetAutoMin(bool on)
{
    StoreAndInvalidate(FAutoMin, on);
}
void TVectorControl::SetAutoMax(bool on)
{
    StoreAndInvalidate(FAutoMax, on);
}

// While AutoMin (AutoMax) is on the stored value is not drawn.
void TVectorControl::SetMin(float value)
{
    if (Store(FMin, value) && !FAutoMin) Invalidate();
}

void TVectorControl::SetMax(float value)
{
    if (Store(FMax, value) && !FAutoMax) Invalidate();
}

void TVectorControl::SetDisplayWindow(int start, int count)
{
    start = std::max(start, 0);
    // Negative values become 0; a count of 0 shows the whole vector.
    count = std::max(count, 0);
    if (start == FDisplayStart && count == FDisplayCount) return;
    FDisplayStart = start;
    FDisplayCount = count;
    Invalidate();
}

void TVectorControl::PaintWindow(QPainter* painter)
{
    PaintBackground(painter, FColor);
    if (!FVector) return;
    const VectorStruct* shown = FVector.get();
    if (FDisplayCount > 0) {
        const std::vector<float>& all = FVector->values;
        // The window is clamped to the data. For example, 100 values with start 90 and count 20
        // show 10 values, and start 150 shows none. FShown is reused as a buffer between paints.
        const size_t begin = std::min(all.size(), static_cast<size_t>(FDisplayStart));
        const size_t end = std::min(all.size(), begin + static_cast<size_t>(FDisplayCount));
        FShown.values.assign(
            all.begin() + static_cast<std::ptrdiff_t>(begin), all.begin() + static_cast<std::ptrdiff_t>(end));
        shown = &FShown;
    }
    float low = FMin;
    float high = FMax;
    if (FAutoMin || FAutoMax) {
        float vmin = 0;
        float vmax = 0;
        // If the statistics call does not return 1, the stored FMin and FMax are used instead.
        if (VectorStatistics(&vmin, &vmax, nullptr, nullptr, shown) == 1) {
            if (FAutoMin) low = vmin;
            if (FAutoMax) high = vmax;
        }
    }
    const auto W = static_cast<float>(width());
    const auto H = static_cast<float>(height());
    const uint32_t color = ColorRef(FVectorColor);
    // A flipped axis starts at its far edge (W or H) with step -1. Horizontally, Reversed flips x
    // and TopDown flips y; vertically, the two flags swap axes.
    if (!FVertical) {
        DrawVectorHorizontal(painter, shown, FReversed ? W : 0.0f, FTopDown ? H : 0.0f,
            FReversed ? -1.0f : 1.0f, FTopDown ? -1.0f : 1.0f, W, H, low, high, color);
    } else {
        DrawVectorVertical(painter, shown, FTopDown ? W : 0.0f, FReversed ? H : 0.0f, FTopDown ? -1.0f : 1.0f,
            FReversed ? -1.0f : 1.0f, W, H, low, high, color);
    }
}
