// TImageControl: loading an image file into the control's image (AutoLoad).
#include "controls/imagecontrol.h"
#include "imaging/pixload.h"

namespace {

// An 8-bit picture into an image of a wider type; false for another type.
bool Widen(ImageStruct* image, const ImageStruct* grey)
{
    switch (ImageKind(image)) {
    case PixType16:
        return Image8ToImage16(image, grey) == 1;
    case PixType32:
        return Image8ToImage32(image, grey) == 1;
    case PixTypeFloat:
        return Image8ToImageFloat(image, grey) == 1;
    case PixTypeComplex:
        return Image8ToImageComplex(image, grey) == 1;
    default:
        return false;
    }
}

} // namespace

void TImageControl::BringIn(ImageOwner file)
{
    const uint16_t own = ImageKind(FImage);
    const uint16_t got = ImageKind(file.get());
    if (FAllocImage != AllocNoImage && own == got && (own == PixType8 || own == PixTypeRGB)) {
        // The file's image takes the place of the owned one; the sizes follow
        // without re-allocating, which would lose the picture.
        FXSize = file->xsize;
        FYSize = file->ysize;
        Own(std::move(file));
        FollowXSize();
        FollowYSize();
        return;
    }
    if (own == PixType8) {
        if (got == PixTypeRGB)
            ImageRGBToImage8(FImage, file.get(), 0, 255);
        else
            ImageTransfer(FImage, file.get());
    } else if (own == PixTypeRGB) {
        if (got == PixType8)
            Image8ToImageRGB(FImage, file.get());
        else
            ImageTransfer(FImage, file.get());
    } else if (got == PixTypeRGB) {
        const ImageOwner grey(NewImage8(file->xsize, file->ysize));
        if (grey && ImageRGBToImage8(grey.get(), file.get(), 0, 255) == 1) Widen(FImage, grey.get());
    } else {
        Widen(FImage, file.get());
    }
    ImageInfoTransfer(FImage, file.get());
}

void TImageControl::SetAutoLoad(const QString& name)
{
    FAutoLoad = name;
    if (!FImage || name.isEmpty()) return;
    ImageOwner file;
    if (FAutoSize) {
        file.reset(CreateImageFile(name, 0, 0, 0));
        if (!file) return;
        if (FAllocImage != AllocNoImage && (file->xsize != FXSize || file->ysize != FYSize)) {
            // The owned image takes the file's size on both axes, so a
            // converted picture is neither cut nor padded.
            FXSize = file->xsize;
            FYSize = file->ysize;
            Reallocate();
            if (!FImage) return;
        }
        FitWidth();
        FitHeight();
    } else {
        ImageFileInfoStruct info;
        if (!GetImageFileInfo(name, 0, &info)) return;
        file.reset(
            info.color ? NewImageRGB(FImage->xsize, FImage->ysize) : NewImage8(FImage->xsize, FImage->ysize));
        if (!file) return;
        ImageFill(file.get(), 0);
        if (LoadImageFile(name, 0, file.get(), 0, 0) != 1) return;
    }
    BringIn(std::move(file));
    Invalidate();
}
