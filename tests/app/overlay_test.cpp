// The video view: the start image, the zoom panel, and the boxes drawn over
// the picture for the shown frame and the clicked grid row.
#include <QImage>
#include <QSlider>
#include <QApplication>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "base/orvo_numbers.h"
#include "controls/boxoverlay.h"
#include "controls/graphicslistcontrol.h"
#include "controls/imagecontrol.h"
#include "controls/overlay.h"
#include "controls/zoompanel.h"
#include "imaging/pixcore.h"
#include "masks/orvo_rle.h"

namespace {

// The list's 0x008000 is the value that shows as kGreen in the view, so kGreen uses 0x80 for
// green, not full intensity.
const QColor kRed(255, 0, 0), kGreen(0, 0x80, 0), kWhite(255, 255, 255);

// Fixture that reaches the video view's overlay list by object name and samples the grabbed zoom
// panel at picture coordinates.
class OverlayTest : public AppTest {
protected:
    TGraphicsListControl* Glc() { return Find<TGraphicsListControl>("vid_glc"); }
    // Dereferences the control's list without a check, so the overlay control must already hold a
    // list when this is called.
    GraphicsListStruct& List() { return *Glc()->List(); }

    // Colour of the video view at image point (x, y), as the zoom panel draws it.
    QColor At(const QImage& view, float x, float y)
    {
        // Maps a picture point to a grabbed pixel: the control's offset plus coordinate times
        // scale, converted by orvo_real_to_int, then shifted by the control's position in the
        // panel; e.g. with zero offset and XScale 318/720, x = 400 gives about 176.7 before
        // conversion.
        const QPoint origin = Glc()->pos();
        const int dx = orvo_real_to_int(double(Glc()->XOffset()) + double(x) * Glc()->XScale());
        const int dy = orvo_real_to_int(double(Glc()->YOffset()) + double(y) * Glc()->YScale());
        return view.pixelColor(origin.x() + dx, origin.y() + dy);
    }
    // Grabbing the whole zoom panel includes its children's painting, so the image control's
    // picture and the transparent box layer above it come out as one image.
    QImage View() { return Find<TZoomPanel>("vid_zp")->grab().toImage(); }
};

} // namespace

TEST_F(OverlayTest, StartsWithABlack720By576PictureInItsRatio)
{
    ImageStruct* image = Main().VideoImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->xsize, 720);
    EXPECT_EQ(image->ysize, 576);
    auto* ic = Find<TImageControl>("vid_ic");
    EXPECT_EQ(ic->Image(), image);
    EXPECT_EQ(ic->AllocImage(), TImageControl::AllocNoImage);
    auto* zp = Find<TZoomPanel>("vid_zp");
    // 720 / 576 = 1.25, the picture's own width-to-height ratio.
    EXPECT_FLOAT_EQ(zp->ClientRatio(), 1.25f);
    EXPECT_TRUE(zp->AutoMouse());
    EXPECT_EQ(zp->ChildrenArea(), QRect(1, 0, 318, 255));
    // The box layer covers exactly the picture's rectangle and is transparent, so image
    // coordinates mean the same point in both and the picture shows through.
    EXPECT_EQ(Glc()->geometry(), ic->geometry());
    EXPECT_TRUE(Glc()->Transparent());
    // The picture fills the 318-pixel-wide children area: 318 / 720 view pixels per image pixel.
    EXPECT_FLOAT_EQ(Glc()->XScale(), 318.0f / 720.0f);
    EXPECT_EQ(View().pixelColor(160, 128), QColor(0, 0, 0));

    // Closing releases the picture, and the control no longer shows it.
    Main().close();
    EXPECT_EQ(Main().VideoImage(), nullptr);
    EXPECT_EQ(ic->Image(), nullptr);
}

TEST_F(OverlayTest, FrameBoxesAndTheClickedRowAsDrawn)
{
    Evaluate(kTenGt, kTenE);
    EXPECT_EQ(List().count(), 2) << "the evaluation shows frame 1: one E and one GT box";
    // Showing frame 2 rebuilds the list from that frame's boxes.
    Find<QSlider>("tb_frame")->setValue(2);

    // E boxes first in red, then GT boxes in green.
    ASSERT_EQ(List().count(), 3);
    // The list's 0x0000FF is the value that shows as kRed below, so list colours are not stored in
    // QColor's red-green-blue order.
    EXPECT_EQ(List().items[0].color, 0x0000FFu);
    EXPECT_EQ(List().items[1].color, 0x0000FFu);
    EXPECT_EQ(List().items[1].p1, 400.0f);
    EXPECT_EQ(List().items[2].color, 0x008000u);
    QImage view = View();
    EXPECT_EQ(At(view, 400, 400), kRed) << "tracker 8 on nothing";
    EXPECT_EQ(At(view, 600, 300), kRed);
    // The GT box is appended after the E boxes, so it is painted later and covers tracker 7's box
    // at the same spot.
    EXPECT_EQ(At(view, 100, 200), kGreen) << "object 1 over tracker 7 in the same place";
    EXPECT_EQ(At(view, 200, 300), kGreen);
    // A point on no box keeps the start picture's black.
    EXPECT_EQ(At(view, 200, 200), QColor(0, 0, 0));

    // A click on tracker 8's row draws the frame again with its box in white on top.
    TStringGrid* e = Grid("sg_objects_data_e");
    // Selecting the row and then clicking draws the frame again and appends one white box last, so
    // it is painted over both red and green.
    e->SetRow(2);
    e->Clicked();
    ASSERT_EQ(List().count(), 4);
    EXPECT_EQ(List().items[3].color, 0xFFFFFFu);
    view = View();
    EXPECT_EQ(At(view, 400, 400), kWhite);
    EXPECT_EQ(At(view, 100, 200), kGreen);

    // Another click replaces the white box; a grid without box rows adds none.
    TStringGrid* gt = Grid("sg_objects_data_gt");
    // The count stays at 4, so the new selection's white box replaces the old one instead of
    // adding a fifth; tracker 8 goes back to red.
    gt->SetRow(1);
    gt->Clicked();
    ASSERT_EQ(List().count(), 4);
    view = View();
    EXPECT_EQ(At(view, 400, 400), kRed);
    EXPECT_EQ(At(view, 100, 200), kWhite);

    // After the GT reset there is no frame to show, so the list is empty and a click on the GT
    // grid finds no box row to add.
    Trigger("mm_GT_Reset");
    EXPECT_EQ(List().count(), 0) << "no frame, no boxes";
    gt->Clicked();
    EXPECT_EQ(List().count(), 0);
    // Takes the messages the reset raised so they stay with this test.
    TakeMessages();
}

TEST_F(OverlayTest, EveryBoxOfACrowdedFrameIsDrawn)
{
    std::string gt, e;
    for (int i = 0; i < 150; ++i) {
        // Each line gives frame 1, an id, a score, then box numbers starting at 4 * i, so the 150
        // boxes sit side by side 4 units apart.
        const std::string box = " " + std::to_string(4 * i) + " 10 " + std::to_string(4 * i + 3) + " 20\n";
        gt += "1 " + std::to_string(i) + " 1.0" + box;
        // E ids start at 1000 so they never clash with the GT ids 0 to 149.
        e += "1 " + std::to_string(1000 + i) + " 0.9" + box;
    }
    Evaluate(gt.c_str(), e.c_str());
    Main().DisplayFrameInfo();
    // All 300 boxes of the one frame reach the list; E boxes come first, so item 299 is the last
    // GT box, green, with p1 = 4 * 149 = 596.
    ASSERT_EQ(List().count(), 300);
    EXPECT_EQ(List().items[299].p1, 596.0f);
    EXPECT_EQ(List().items[299].color, 0x008000u);
}

// A mask file's boxes carry their masks into the standard overlay: each
// mask's pixels, in its box's colour, over their extent.
TEST_F(OverlayTest, MasksOfAMaskFileAreDrawnUnderTheirBoxes)
{
    constexpr uint32_t kHeight = 60, kWidth = 80;
    const auto mask_text = [](uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
        // Row-major pixels: index y * kWidth + x, with the height passed to the run-length coder
        // before the width.
        std::vector<uint8_t> pixels(kHeight * kWidth, 0);
        for (uint32_t y = y0; y < y0 + h; ++y)
            for (uint32_t x = x0; x < x0 + w; ++x) pixels[y * kWidth + x] = 1;
        return orvo_rle_to_string(orvo_rle_from_pixels(pixels.data(), kHeight, kWidth));
    };
    std::string gt, e;
    for (int frame = 1; frame <= 2; ++frame) {
        // GT 1 and tracker 7 overlap by 20 * 28 = 560 of GT 1's 600 pixels, so they are matched,
        // while GT 2 at (50, 5) touches no estimate and is missed.
        gt += std::to_string(frame) + " 1 2 60 80 " + mask_text(10, 10, 20, 30) + "\n";
        gt += std::to_string(frame) + " 2 2 60 80 " + mask_text(50, 5, 10, 10) + "\n";
        e += std::to_string(frame) + " 7 2 60 80 " + mask_text(10, 12, 20, 28) + "\n";
    }
    Main().resize(1200, 900);
    Main().show();
    ASSERT_TRUE(Main().LoadSetFile(true, QString::fromStdString(dir_.write("gt.txt", gt))));
    ASSERT_TRUE(Main().LoadSetFile(false, QString::fromStdString(dir_.write("e.txt", e))));
    EvaluateSequence();
    ASSERT_TRUE(Main().evaluated);
    // Waits for the standard analysis, then handles pending events, before the overlay is asked
    // for its boxes.
    Main().WaitForStandard();
    ASSERT_NE(Main().StandardAnalysis(), nullptr) << Main().StandardState().toStdString();
    QApplication::processEvents();
    Main().ShowOverlay(true);

    int masked = 0;
    // Every overlay box must carry a mask, and each visible mask pixel must share its box's hue.
    for (const TOverlayBox& box : Find<TBoxOverlay>("vid_overlay")->Boxes()) {
        ASSERT_FALSE(box.mask.isNull()) << box.label.toStdString();
        ++masked;
        int set = 0;
        for (int y = 0; y < box.mask.height(); ++y)
            for (int x = 0; x < box.mask.width(); ++x) {
                const QColor c = box.mask.pixelColor(x, y);
                set += c.alpha() > 0;
                if (c.alpha() > 0) {
                    EXPECT_EQ(c.toRgb().hue(), box.color.toRgb().hue());
                }
            }
        if (box.label.startsWith(QStringLiteral("GT 1"))) {
            EXPECT_EQ(box.mask_rect, QRectF(10, 10, 20, 30));
        }
        // The masks are filled rectangles and the mask image spans just their extent, so every
        // pixel of it is set.
        EXPECT_EQ(set, box.mask.width() * box.mask.height()) << "the masks are rectangles here";
    }
    EXPECT_EQ(masked, 3) << "GT 1 matched, GT 2 missed, tracker 7";
}
