/*
 * Tests a panel that keeps its children in one area of a given width-to-height ratio. The panel
 * maps a single zoom, held as scale and offset in units of that area, onto every image, overlay
 * and other layer child. Mouse drags and wheel turns reach the panel through hooks it sets on its
 * children, unless a child has its own listener. A left drag pans, while a right drag or the wheel
 * zooms around the pressed point. The cases check scale limits, clamping at the picture's edges,
 * disabled axes, which image sets the reference size, and that overlays stay on the picture.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "controls/controls_support.h"
#include "controls/graphicslistcontrol.h"
#include "controls/imagecontrol.h"
#include "controls/layercontrol.h"
#include "controls/zoompanel.h"
#include "imaging/pixcore.h"

namespace {

class WheelCounter : public QWidget {
public:
    using QWidget::QWidget;
    // Counts the wheel events this widget receives.
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
};

// Sends a wheel turn (120 a notch) at `pos` of `target`.
void Wheel(QWidget* target, QPoint pos, int delta)
{
    // Builds a wheel event with a vertical angle delta and sends it synchronously, so its effect
    // is visible when the call returns.
    QWheelEvent event(QPointF(pos), QPointF(target->mapToGlobal(pos)), QPoint(), QPoint(0, delta),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// A layer the panel knows nothing about but its base class, as a store view
// or any later display control is: it keeps the zoom it is given.
class ProbeLayer : public TLayerControl {
public:
    using TLayerControl::TLayerControl;
    // The last zoom passed to ApplyZoom, for comparison with the panel's other layers.
    float xScale = 0, yScale = 0, xOffset = 0, yOffset = 0;
    void ApplyZoom(float xs, float ys, float xo, float yo) override
    {
        xScale = xs;
        yScale = ys;
        xOffset = xo;
        yOffset = yo;
    }
};

// A panel of its own window, so that its size reaches its layout at once.
void Show(TZoomPanel& panel, int width, int height)
{
    panel.resize(width, height);
    panel.show();
}

// A 200 x 200 panel shown in a window, with a video image and a box overlay.
class ZoomPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        host = ShownHost(300, 300);
        panel = new TZoomPanel(host.get());
        panel->setGeometry(0, 0, 200, 200);
        image = new TImageControl(panel);
        overlay = new TGraphicsListControl(panel);
        overlay->SetTransparent(true);
        // Auto mouse makes the panel hook its children's mouse events.
        panel->SetAutoMouse(true);
        panel->Resize();
        panel->show();
        Settle();
    }

    std::unique_ptr<QWidget> host;
    TZoomPanel* panel = nullptr;
    TImageControl* image = nullptr;
    TGraphicsListControl* overlay = nullptr;
};

} // namespace

TEST(ZoomPanel, LaysItsChildrenOutInTheRatioItKeeps)
{
    struct Case {
        int width, height;
        float ratio;
        QRect area;
    };
    // At 320 x 255 with ratio 1.25, a full-width area would need 256 rows, so the height limits
    // the area. 255 * 1.25 = 318.75 gives 318 columns, centred one column in. Ratio 1 centres a
    // 200 square, and (401 - 200) / 2 is rounded down to 100. A negative ratio uses the whole
    // panel.
    const Case cases[] = {
        {320, 255, 1.25f, {1, 0, 318, 255}}, // 255 > 320 / 1.25 = 256 is false
        {200, 400, 1.0f, {0, 100, 200, 200}},
        {401, 200, 1.0f, {100, 0, 200, 200}},
        {300, 100, -1.0f, {0, 0, 300, 100}},
    };
    for (const Case& c : cases) {
        TZoomPanel panel;
        auto* child = new QWidget(&panel);
        Show(panel, c.width, c.height);
        panel.SetClientRatio(c.ratio);
        EXPECT_EQ(panel.ChildrenArea(), c.area) << c.width << "x" << c.height;
        EXPECT_EQ(child->geometry(), c.area);
    }
    TZoomPanel panel;
    auto* child = new QWidget(&panel);
    child->setGeometry(5, 6, 7, 8);
    // With child resizing off, the child keeps its geometry, though the area still covers the
    // panel.
    panel.SetResizeChildren(false);
    Show(panel, 90, 60);
    EXPECT_EQ(child->geometry(), QRect(5, 6, 7, 8));
    EXPECT_EQ(panel.ChildrenArea(), QRect(0, 0, 90, 60));
}

TEST(ZoomPanel, ScaleLimitsAreCorrectedBySetters)
{
    struct Case {
        bool max;
        float given, stored;
    };
    // A minimum above 1 or below 0 becomes 1, and a maximum between 0 and 1 becomes 1; 0 and
    // in-range values are kept.
    const Case cases[] = {
        {false, 2, 1},
        {false, -1, 1},
        {false, 0.5f, 0.5f},
        {false, 0, 0},
        {true, 0.5f, 1},
        {true, 0, 0},
        {true, 3, 3},
    };
    TZoomPanel panel;
    for (const Case& c : cases) {
        if (c.max) {
            panel.SetMaxScale(c.given);
            EXPECT_EQ(panel.MaxScale(), c.stored) << c.given;
        } else {
            panel.SetMinScale(c.given);
            EXPECT_EQ(panel.MinScale(), c.stored) << c.given;
        }
    }
    // The property stores the maximum as given.
    panel.setProperty("MaxScale", 0.5f);
    EXPECT_EQ(panel.MaxScale(), 0.5f);
}

TEST(ZoomPanel, ZoomStepsKeepTheirCentreAndRespectTheLimits)
{
    TZoomPanel panel;
    Show(panel, 200, 200);
    // Zooming in by 1.1 (a drag of -10 over 200 pixels at speed 2) around u = 0.25.
    panel.Scale(50, 100, -10);
    EXPECT_NEAR(panel.Zoom().XScale, 1.1, 1e-6);
    // The point a quarter of the way across stays put: 1.1 * 0.25 + offset = 0.25 gives -0.025.
    // Vertically the middle stays put: 0.5 - 1.1 * 0.5 = -0.05.
    EXPECT_NEAR(panel.Zoom().XOffset, -0.025, 1e-6);
    EXPECT_NEAR(panel.Zoom().XScale * 0.25 + panel.Zoom().XOffset, 0.25, 1e-6);
    EXPECT_NEAR(panel.Zoom().YOffset, -0.05, 1e-6);

    // Out from scale 1 with MinScale 1: nothing moves.
    panel.Reset();
    // A drag of +30 zooms out, which MinScale 1 forbids.
    panel.Scale(50, 100, 30);
    EXPECT_EQ(panel.Zoom().XScale, 1);
    EXPECT_EQ(panel.Zoom().XOffset, 0);

    // Without a minimum the smaller picture is centred.
    panel.SetMinScale(0);
    // A drag of +50 halves the scale (1 - 2 * 50 / 200 = 0.5). The half-size picture is centred at
    // offset (1 - 0.5) / 2 = 0.25 rather than around the pressed point.
    panel.Scale(10, 10, 50);
    EXPECT_NEAR(panel.Zoom().XScale, 0.5, 1e-6);
    EXPECT_NEAR(panel.Zoom().XOffset, 0.25, 1e-6);

    // A step that starts below MaxScale may end above it; then only out.
    panel.SetMaxScale(10);
    panel.SetFracScale(9.5);
    // 9.5 * 1.1 = 10.45 passes MaxScale 10 in one step.
    panel.Scale(100, 100, -10);
    EXPECT_NEAR(panel.Zoom().XScale, 10.45, 1e-5);
    // Starting above the maximum, a further zoom in is refused.
    panel.Scale(100, 100, -10);
    EXPECT_NEAR(panel.Zoom().XScale, 10.45, 1e-5);
    // Zooming out is still allowed: 10.45 * 0.9.
    panel.Scale(100, 100, 10);
    EXPECT_NEAR(panel.Zoom().XScale, 10.45 * 0.9, 1e-5);

    // A huge drag down never flips or empties the picture.
    panel.Reset();
    // The factor 1 - 2 * 1000 / 200 would be negative, yet the scale must stay above 0.
    panel.Scale(100, 100, 1000);
    EXPECT_GT(panel.Zoom().XScale, 0);
}

TEST(ZoomPanel, DisabledAxesStayPut)
{
    TZoomPanel panel;
    Show(panel, 200, 200);
    panel.setProperty("YScaleEnable", false);
    // X zooms by 1.2 around the middle, leaving XOffset at 0.5 - 0.6 = -0.1.
    panel.Scale(100, 100, -20);
    EXPECT_NEAR(panel.Zoom().XScale, 1.2, 1e-6);
    EXPECT_EQ(panel.Zoom().YScale, 1);
    panel.setProperty("XEnable", false);
    // With X disabled, the pan leaves XOffset at -0.1.
    panel.Move(-50, -50);
    EXPECT_NEAR(panel.Zoom().XOffset, -0.1, 1e-6);
    EXPECT_EQ(panel.Zoom().YOffset, 0); // scale 1 leaves no room to pan
}

TEST(ZoomPanel, PanningStopsAtThePicturesEdges)
{
    TZoomPanel panel;
    Show(panel, 200, 100);
    // At scale 1 there is nothing to pan to.
    panel.Move(200, 0);
    EXPECT_EQ(panel.Zoom().XOffset, 0);
    panel.SetFracScale(2);
    // At scale 2, -50 of 200 pixels and -25 of 100 pixels are each a quarter of the area.
    panel.Move(-50, -25);
    EXPECT_NEAR(panel.Zoom().XOffset, -0.25, 1e-6);
    EXPECT_NEAR(panel.Zoom().YOffset, -0.25, 1e-6);
    panel.Move(-1000, 30);
    // At scale 2 the offset stays between 1 - 2 = -1 and 0. For Y, -0.25 + 30 / 100 = 0.05 is
    // clamped to 0.
    EXPECT_NEAR(panel.Zoom().XOffset, -1, 1e-6);
    EXPECT_NEAR(panel.Zoom().YOffset, 0, 1e-6);
    panel.setProperty("XNoEmptyBorder", false);
    panel.Move(-100, 0);
    // With the empty-border check off, panning may pass the edge: -1 - 100 / 200 = -1.5.
    EXPECT_NEAR(panel.Zoom().XOffset, -1.5, 1e-6);
}

TEST(ZoomPanel, PushesOneMappingIntoItsChildrenAndTellsListeners)
{
    TZoomPanel panel;
    Show(panel, 320, 255);
    auto* video = new TImageControl(&panel);
    auto* boxes = new TGraphicsListControl(&panel);
    ImageStruct* frame = NewImageRGB(720, 576);
    video->SetImage(frame);
    video->SetAutoScale(true);
    panel.SetAutoMouse(true);
    // Ratio 1.25 turns the 320 x 255 panel into a 318 x 255 children area.
    panel.SetClientRatio(1.25f);
    QSignalSpy zooms(&panel, &TZoomPanel::zoomed);
    EXPECT_EQ(zooms.count(), 1); // a new listener hears the zoom at once
    panel.Reset();
    // Reset fits the 720-wide frame to the 318-wide area.
    EXPECT_FLOAT_EQ(video->XScale(), 318.0f / 720);
    EXPECT_FLOAT_EQ(video->YScale(), 255.0f / 576);
    // The panel takes over the scale, so the image's own automatic scaling is switched off.
    EXPECT_FALSE(video->AutoScale());
    // A drag of -51 over 255 rows at speed 2 gives 1 + 102 / 255 = 1.4, and 159 is half of 318.
    panel.Scale(159, 100, -51); // 1.4 around the middle column
    // Each child's scale is area width times zoom scale over the 720-pixel frame, and its offset
    // is the zoom offset times the area width, in pixels.
    for (float scale : {video->XScale(), boxes->XScale()})
        EXPECT_FLOAT_EQ(scale, static_cast<float>(318 * panel.Zoom().XScale / 720));
    for (float offset : {video->XOffset(), boxes->XOffset()})
        EXPECT_FLOAT_EQ(offset, static_cast<float>(318 * panel.Zoom().XOffset));
    EXPECT_FLOAT_EQ(boxes->YOffset(), static_cast<float>(255 * panel.Zoom().YOffset));
    // Three zoomed signals in all: one for the new listener, one for Reset and one for Scale.
    EXPECT_EQ(zooms.count(), 3);
    // The frame is detached from the control before it is freed.
    video->SetImage(nullptr);
    DeleteImage(frame);
}

TEST(ZoomPanel, ReferenceIsTheFirstImageControlUnlessALaterOneHasAnImage)
{
    TZoomPanel panel;
    auto* empty = new TImageControl(&panel);
    // The first image control holds no image but claims a width of 50.
    empty->SetAllocImage(TImageControl::AllocNoImage);
    empty->SetXSize(50);
    auto* shown = new TImageControl(&panel);
    shown->SetXSize(25); // owned image of 25 x 256
    auto* boxes = new TGraphicsListControl(&panel);
    Show(panel, 100, 100);
    panel.SetAutoMouse(true);
    panel.Reset();
    // The scale follows the 25-wide image of the later control, not the 50 of the first.
    EXPECT_FLOAT_EQ(boxes->XScale(), 100.0f / 25);
    EXPECT_FLOAT_EQ(empty->XScale(), 100.0f / 25);
}

TEST_F(ZoomPanelTest, LeftDragPansRightDragZoomsAroundThePress)
{
    panel->SetFracScale(2);
    ASSERT_EQ(panel->Zoom().XOffset, 0);
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(panel->MouseMode(), TZoomPanel::MouseMoving);
    // A second button during the mode starts nothing else.
    QTest::mousePress(image, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_EQ(panel->MouseMode(), TZoomPanel::MouseMoving);
    QTest::mouseRelease(image, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(image, QPoint(80, 110));
    // -20 of 200 pixels gives -0.1. The +10 downward would give +0.05, which is clamped to 0.
    EXPECT_NEAR(panel->Zoom().XOffset, -0.1, 1e-6);
    EXPECT_EQ(panel->Zoom().YOffset, 0); // the top edge stays at the top
    QTest::mouseMove(image, QPoint(70, 90));
    // Each step is taken from the last mouse position, so the clamped vertical part is lost: -0.1
    // - 10 / 200 across and 0 - 20 / 200 down.
    EXPECT_NEAR(panel->Zoom().XOffset, -0.15, 1e-6);
    EXPECT_NEAR(panel->Zoom().YOffset, -0.1, 1e-6);
    // Children receive the offsets in pixels: -0.15 * 200 = -30 and -0.1 * 200 = -20.
    EXPECT_FLOAT_EQ(image->XOffset(), -30);
    EXPECT_FLOAT_EQ(overlay->YOffset(), -20);
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(70, 90));
    EXPECT_EQ(panel->MouseMode(), TZoomPanel::MouseIdle);

    // The overlay lies on top and passes what it does not use to the panel.
    panel->Reset();
    QTest::mousePress(overlay, Qt::RightButton, {}, QPoint(50, 100));
    EXPECT_EQ(panel->MouseMode(), TZoomPanel::MouseScaling);
    QTest::mouseMove(overlay, QPoint(60, 90));
    // Moving up 10 pixels zooms in by 1 + 2 * 10 / 200 = 1.1.
    EXPECT_NEAR(panel->Zoom().XScale, 1.1, 1e-6);
    EXPECT_NEAR(panel->Zoom().XOffset, -0.025, 1e-6); // around x = 50, not 60
    QTest::mouseRelease(overlay, Qt::RightButton, {}, QPoint(60, 90));
    EXPECT_EQ(panel->MouseMode(), TZoomPanel::MouseIdle);
    // The overlay and the image are given the same scale.
    EXPECT_FLOAT_EQ(overlay->XScale(), image->XScale());
}

TEST_F(ZoomPanelTest, ChildsOwnMouseListenersTakePrecedenceOverTheHooks)
{
    QSignalSpy presses(image, &TImageControl::mousePressed);
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(10, 10));
    // A listener on the child's own signal takes the press, so the panel stays idle.
    EXPECT_EQ(presses.count(), 1);
    EXPECT_EQ(panel->MouseMode(), TZoomPanel::MouseIdle);
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(10, 10));
}

TEST_F(ZoomPanelTest, HooksAreUnboundOnlyWhereTheyAreThePanels)
{
    ASSERT_TRUE(image->OnAutoMouseDown);
    ASSERT_EQ(image->OnAutoMouseDown.Owner, panel);
    // The overlay's hook is marked as belonging to the host rather than the panel.
    overlay->OnAutoMouseDown.Owner = host.get();
    panel->SetAutoMouse(false);
    EXPECT_FALSE(image->OnAutoMouseDown);
    EXPECT_FALSE(image->OnAutoMouseMove);
    // SetAutoMouse(false) clears only the hooks owned by the panel.
    EXPECT_TRUE(overlay->OnAutoMouseDown);
}

TEST_F(ZoomPanelTest, ChildrenAddedLaterAreHookedAndLaidOutWhenShown)
{
    auto* late = new TImageControl(panel);
    // A child added after setup is not hooked until it is shown.
    EXPECT_FALSE(late->OnAutoMouseDown);
    late->show();
    EXPECT_TRUE(late->OnAutoMouseDown);
    EXPECT_EQ(late->geometry(), panel->ChildrenArea());
    // Once shown, it also receives the current mapping.
    EXPECT_FLOAT_EQ(late->XScale(), overlay->XScale());
}

TEST_F(ZoomPanelTest, AnyLayerIsHookedAndFollowsTheZoom)
{
    auto* probe = new ProbeLayer(panel);
    probe->show();
    ASSERT_TRUE(probe->OnAutoMouseDown);
    EXPECT_EQ(probe->OnAutoMouseMove.Owner, panel);
    // A layer type the panel treats only as its base class is hooked and laid out like the others.
    EXPECT_EQ(probe->geometry(), panel->ChildrenArea());
    // A drag over it moves the panel, and every layer gets the same mapping.
    panel->SetFracScale(2);
    QTest::mousePress(probe, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(probe, QPoint(80, 100));
    QTest::mouseRelease(probe, Qt::LeftButton, {}, QPoint(80, 100));
    // -20 of 200 pixels gives -0.1, as for an image.
    EXPECT_NEAR(panel->Zoom().XOffset, -0.1, 1e-6);
    // The probe's ApplyZoom received the same mapping as the image.
    EXPECT_FLOAT_EQ(probe->xScale, image->XScale());
    EXPECT_FLOAT_EQ(probe->yScale, image->YScale());
    EXPECT_FLOAT_EQ(probe->xOffset, image->XOffset());
    EXPECT_FLOAT_EQ(probe->yOffset, image->YOffset());
    // Its own listener takes precedence over the hook here too.
    QSignalSpy presses(probe, &TLayerControl::mousePressed);
    QTest::mousePress(probe, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(presses.count(), 1);
    EXPECT_EQ(panel->MouseMode(), TZoomPanel::MouseIdle);
    QTest::mouseRelease(probe, Qt::LeftButton, {}, QPoint(100, 100));
    panel->SetAutoMouse(false);
    // Switching auto mouse off unhooks the probe as well.
    EXPECT_FALSE(probe->OnAutoMouseDown);
}

TEST_F(ZoomPanelTest, WheelZoomsThePanelUnderTheCursor)
{
    // One notch over a child as tall as the area (200): f = -0.05, so 1.1.
    Wheel(overlay, QPoint(50, 100), 120);
    EXPECT_NEAR(panel->Zoom().XScale, 1.1, 1e-6);
    EXPECT_NEAR(panel->Zoom().XOffset, -0.025, 1e-6);
    // With a reference width of 256, the image is scaled 200 * 1.1 / 256.
    EXPECT_FLOAT_EQ(image->XScale(), 200 * 1.1f / 256);
    Wheel(overlay, QPoint(50, 100), 120);
    Wheel(overlay, QPoint(50, 100), -120);
    // Two notches in and one out give 1.1 * 1.1 * 0.9.
    EXPECT_NEAR(panel->Zoom().XScale, 1.21 * 0.9, 1e-6);
    // Half a notch: (60 * -200) / 2400 = -5 pixels.
    Wheel(image, QPoint(50, 100), 60);
    // -5 pixels over 200 at speed 2 gives 1 + 2 * 5 / 200 = 1.05.
    EXPECT_NEAR(panel->Zoom().XScale, 1.21 * 0.9 * 1.05, 1e-6);

    panel->setProperty("ScaleWheel", false);
    // With ScaleWheel off, the wheel no longer zooms.
    Wheel(overlay, QPoint(50, 100), 120);
    EXPECT_NEAR(panel->Zoom().XScale, 1.21 * 0.9 * 1.05, 1e-6);
}

TEST_F(ZoomPanelTest, WheelElsewhereIsDispatchedNormally)
{
    auto* other = new WheelCounter(host.get());
    other->setGeometry(210, 0, 80, 80);
    auto* inner = new WheelCounter(other);
    inner->setGeometry(0, 0, 40, 40);
    other->show();
    Settle();
    // Widgets outside the panel receive their own wheel events, and the zoom stays at 1.
    Wheel(other, QPoint(60, 60), 120);
    Wheel(inner, QPoint(10, 10), 120);
    EXPECT_EQ(other->wheels, 1);
    EXPECT_EQ(inner->wheels, 1);
    EXPECT_EQ(panel->Zoom().XScale, 1);
}

// The box overlay stays on the picture through a zoom: boxes are in image
// pixels, the image below shows through the transparent overlay.
TEST_F(ZoomPanelTest, OverlayBoxesStayOnThePictureWhenZoomed)
{
    image->SetXSize(200);
    image->SetYSize(200);
    ImageFill(image->Image(), 100);
    GraphicsRectangleStruct box{0x0000FF, 10, 10, 30, 30};
    AddRectangleToList(overlay->List(), &box);
    panel->Reset();
    QImage shown = Grab(host.get());
    const QColor red(255, 0, 0);
    const QColor grey(100, 100, 100);
    // At scale 1, the 200 x 200 image fills the 200 x 200 area, so image and screen pixels match:
    // box edges at 10 and 30, grey inside at 20.
    EXPECT_EQ(PixelAt(shown, 10, 20), red);
    EXPECT_EQ(PixelAt(shown, 20, 20), grey);
    EXPECT_EQ(PixelAt(shown, 30, 20), red);

    panel->SetFracScale(2);
    overlay->Invalidate();
    shown = Grab(host.get());
    // At scale 2 each image pixel covers two screen pixels, so the edges move to 20 and 60, and 30
    // and 40 lie inside.
    EXPECT_EQ(PixelAt(shown, 20, 40), red);
    EXPECT_EQ(PixelAt(shown, 40, 40), grey);
    EXPECT_EQ(PixelAt(shown, 60, 40), red);
    EXPECT_EQ(PixelAt(shown, 30, 40), grey);
}
