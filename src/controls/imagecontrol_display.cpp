// TImageControl: the display image. What the painter cannot take as it is
// gets converted into an 8-bit or RGB image held in the purgeable cache,
// rebuilt only when something changed or the cache let it go.
#include "controls/imagecontrol.h"

namespace {

using Conversion = int (*)(ImageStruct* display, const ImageStruct* image, float min, float max);

// By Display without the swap bit: 0 and 4 the real part, 1 and 5 its
// logarithm, then the imaginary part and the power, each linear and log.
constexpr Conversion ComplexConversions[8] = {
    ImageComplexReToImage8,
    ImageComplexReLogToImage8,
    ImageComplexImToImage8,
    ImageComplexImLogToImage8,
    ImageComplexReToImage8,
    ImageComplexReLogToImage8,
    ImageComplexPowerToImage8,
    ImageComplexPowerLogToImage8,
};

} // namespace

bool TImageControl::DrawsDirectly() const
{
    const bool type =
        FImage->type == PixTypeBitmap8 || (FImage->type == PixTypeBitmapRGB && DisplayColorIsWhite());
    const bool window = FMin == 0 && FMax == 255;
    const bool order = FImage->line_step < 0 || FDrawingMethod.testFlag(DriverHandlesVerticalMirror);
    const bool aligned =
        FImage->line_step % 4 == 0 || FDrawingMethod.testFlag(HandlesNonWordAlignedImageYOffset);
    return type && window && order && aligned;
}

bool TImageControl::ConvertInto(ImageStruct* display)
{
    const uint16_t kind = ImageKind(FImage);
    const bool fullWindow = FMin == 0 && FMax == 255;
    const int display8 = static_cast<int>(FDisplay) & 7;
    const bool log = (static_cast<int>(FDisplay) & 1) != 0;
    // False for a type it cannot show.
    auto convert = [&](ImageStruct* d, const ImageStruct* s) {
        switch (kind) {
        case PixType8:
            if (fullWindow)
                ImageTransfer(d, s);
            else
                Image8ToImage8(d, s, FMin, FMax);
            return true;
        case PixType16:
            Image16ToImage8(d, s, FMin, FMax);
            return true;
        case PixType32:
            Image32ToImage8(d, s, FMin, FMax);
            return true;
        case PixTypeFloat:
            (log ? ImageFloatLogToImage8 : ImageFloatToImage8)(d, s, FMin, FMax);
            return true;
        case PixTypeRGB:
            if (!DisplayColorIsWhite())
                ImageRGBToImageRGBColor(d, s, ColorRef(FDisplayColor), FMin, FMax);
            else if (fullWindow)
                ImageTransfer(d, s);
            else
                ImageRGBToImageRGB(d, s, FMin, FMax);
            return true;
        case PixTypeComplex:
            ComplexConversions[display8](d, s, FMin, FMax);
            return true;
        default:
            return false;
        }
    };
    const bool swap =
        (static_cast<int>(FDisplay) & 8) != 0 && (kind == PixTypeFloat || kind == PixTypeComplex);
    if (!swap) return convert(display, FImage);
    // Each display quadrant shows the diagonally opposite image quadrant, so
    // image column 0 lands at display column W / 2, odd sizes included.
    const int W = FImage->xsize;
    const int H = FImage->ysize;
    const int w = W / 2;
    const int h = H / 2;
    struct Quadrant {
        int dx, dy, sx, sy, qw, qh;
    };
    const Quadrant quadrants[4] = {
        {0, 0, W - w, H - h, w, h},
        {w, 0, 0, H - h, W - w, h},
        {0, h, W - w, 0, w, H - h},
        {w, h, 0, 0, W - w, H - h},
    };
    for (const Quadrant& q : quadrants) {
        ImageStruct displayView;
        ImageStruct imageView;
        if (SetTempReference(&displayView, display, q.dx, q.dy, q.qw, q.qh) == 1 &&
            SetTempReference(&imageView, FImage, q.sx, q.sy, q.qw, q.qh) == 1)
            convert(&displayView, &imageView);
    }
    return true;
}

ImageStruct* TImageControl::BuildTImage()
{
    if (!FImage) return nullptr;
    const uint16_t wanted = ImageKind(FImage) == PixTypeRGB ? PixTypeRGB : PixType8;
    ImageStruct* display = CacheLockOwned(FDisplayImage);
    // A display image of another size or kind cannot take the conversion.
    if (display &&
        (display->xsize != FImage->xsize || display->ysize != FImage->ysize ||
            ImageKind(display) != wanted)) {
        DeleteImage(FDisplayImage.release()); // locked just now, so still there
        display = nullptr;
    }
    if (!display) {
        FDisplayImage.reset(wanted == PixTypeRGB
                ? NewImageRGBAlloc(FImage->xsize, FImage->ysize, 768, CacheAllocLock, CacheUnlockFree)
                : NewImage8Alloc(FImage->xsize, FImage->ysize, 768, CacheAllocLock, CacheUnlockFree));
        display = FDisplayImage.get();
        if (!display) return nullptr;
    }
    if (!ConvertInto(display)) {
        // Unconverted pixels are never shown; the rebuild flag stays set.
        CacheUnlock(display);
        return nullptr;
    }
    FRebuild = false;
    return display;
}
