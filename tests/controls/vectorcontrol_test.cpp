/*
 * Tests a control that draws a vector of values as a curve, horizontally or vertically, between a
 * minimum and a maximum. The control supports automatic limits, mirrored axes, a fill colour and
 * transparency. The cases check the triangle preview a new vector is filled with and that each
 * property setter repaints only on change. They also check where a high and a low sample land
 * under each orientation flag, and what shows through when the control is transparent or has no
 * vector.
 */
#include <QVariant>

#include <gtest/gtest.h>

#include "controls/controls_support.h"
#include "controls/vectorcontrol.h"

namespace {

// Rows of `column` in the curve's colour, top first; -1 when none.
int FirstRowOfColour(const QImage& image, int column, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        if (PixelAt(image, column, y) == colour) return y;
    return -1;
}

int FirstColumnOfColour(const QImage& image, int row, QColor colour)
{
    // Returns the leftmost column of row that has the colour, or -1 when none does.
    for (int x = 0; x < image.width(); ++x)
        if (PixelAt(image, x, row) == colour) return x;
    return -1;
}

} // namespace

TEST(VectorControl, StartsWithTheTriangleWavePreview)
{
    TVectorControl control;
    control.SetAllocSize(33);
    ASSERT_NE(control.Vector(), nullptr);
    const auto& v = control.Vector()->values;
    ASSERT_EQ(v.size(), 33u);
    // Values rise by 16 a step from 0 at both ends to 256 at the middle index, 16.
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 16);
    EXPECT_EQ(v[16], 256);
    EXPECT_EQ(v[31], 16);
    EXPECT_EQ(v[32], 0);
    // A new control is 256 x 64.
    EXPECT_EQ(control.width(), 256);
    EXPECT_EQ(control.height(), 64);
}

TEST(VectorControl, AllocSizeWhileOffIsUsedWhenSwitchedOn)
{
    TVectorControl control;
    control.SetAllocVector(false);
    EXPECT_EQ(control.Vector(), nullptr);
    control.SetAllocSize(5);
    // The size is remembered while no vector is allocated and is used once allocation is switched
    // on.
    EXPECT_EQ(control.Vector(), nullptr);
    control.SetAllocVector(true);
    ASSERT_NE(control.Vector(), nullptr);
    EXPECT_EQ(control.Vector()->length(), 5);
}

TEST(VectorControl, SettersRepaintOnlyOnChange)
{
    struct Case {
        const char* property;
        QVariant value;
    };
    const Case cases[] = {
        {"Vertical", true},
        {"VectorColor", QColor(Qt::red)},
        {"TopDown", true},
        {"Reversed", true},
        {"AutoMin", true},
        {"AutoMax", true},
        {"Min", 3.0f},
        {"Max", 10.0f},
        {"Transparent", true},
        {"Color", QColor(Qt::gray)},
    };
    auto host = ShownHost(300, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        auto* control = new TVectorControl(host.get());
        control->show();
        PaintCounter paints(control);
        paints.Reset();
        // Writing the current value back must not repaint.
        control->setProperty(c.property, control->property(c.property));
        EXPECT_EQ(paints.CountAfterSettle(), 0);
        // setProperty returns true only for a property declared on the class.
        ASSERT_TRUE(control->setProperty(c.property, c.value));
        EXPECT_GT(paints.CountAfterSettle(), 0);
        EXPECT_EQ(control->property(c.property), c.value);
        delete control;
    }
}

TEST(VectorControl, LimitUnderAutoIsStoredWithoutRepaint)
{
    auto host = ShownHost(300, 100);
    auto* control = new TVectorControl(host.get());
    control->show();
    control->SetAutoMax(true);
    control->SetAutoMin(true);
    PaintCounter paints(control);
    paints.Reset();
    // With both limits automatic, setting them stores the values but does not repaint.
    control->SetMax(99);
    control->SetMin(-5);
    EXPECT_EQ(paints.CountAfterSettle(), 0);
    EXPECT_EQ(control->Max(), 99);
    EXPECT_EQ(control->Min(), -5);
}

// A high value then a low one, drawn in 100 x 50: which end of which axis
// each sits at tells the origin and senses handed to the drawing.
TEST(VectorControl, TopDownAndReversedMirrorTheirAxes)
{
    struct Case {
        bool vertical, topDown, reversed;
        // Horizontal: whether the curve lies at the top in columns 25 and 75.
        bool firstHigh, secondHigh;
    };
    // In the horizontal cases, index 0 sits in column 25 and index 1 in column 75. The first
    // sample, at the maximum 10, lies at the top unless exactly one of topDown and reversed is
    // set.
    const Case cases[] = {
        {false, false, false, true, false},
        {false, true, false, false, true},
        {false, false, true, false, true},
        {false, true, true, true, false},
        // Vertical: index 0 at the bottom, the value growing to the right; the
        // flags say whether rows 37 and 12 show the curve at the right.
        {true, false, false, true, false},
        {true, false, true, false, true},
        {true, true, false, false, true},
    };
    auto host = ShownHost(100, 50);
    const QColor blue(0, 0, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << "vertical " << c.vertical << " topDown " << c.topDown << " reversed " << c.reversed);
        auto* control = new TVectorControl(host.get());
        control->setGeometry(0, 0, 100, 50);
        control->SetVectorColor(blue);
        control->SetMax(10);
        // Two samples: one at the maximum 10 and one at 0.
        control->Vector()->values = {10, 0};
        control->SetVertical(c.vertical);
        control->SetTopDown(c.topDown);
        control->SetReversed(c.reversed);
        control->show();
        const QImage image = Grab(control);
        if (!c.vertical) {
            const int a = FirstRowOfColour(image, 25, blue);
            const int b = FirstRowOfColour(image, 75, blue);
            ASSERT_GE(a, 0);
            ASSERT_GE(b, 0);
            // A first blue row within five rows of the top counts as high.
            EXPECT_EQ(a < 5, c.firstHigh) << a;
            EXPECT_EQ(b < 5, c.secondHigh) << b;
        } else {
            const int a = FirstColumnOfColour(image, 37, blue);
            const int b = FirstColumnOfColour(image, 12, blue);
            ASSERT_GE(a, 0);
            ASSERT_GE(b, 0);
            // A first blue column past 94 of 100 counts as at the right, which is the high end
            // when vertical.
            EXPECT_EQ(a > 94, c.firstHigh) << a;
            EXPECT_EQ(b > 94, c.secondHigh) << b;
        }
        delete control;
    }
}

TEST(VectorControl, TransparentCurveShowsOverWhiteBackground)
{
    auto host = ShownHost(120, 60);
    auto* background = new TVectorControl(host.get());
    background->setGeometry(0, 0, 120, 60);
    background->SetAllocVector(false);
    background->SetColor(Qt::white);
    auto* curve = new TVectorControl(host.get());
    curve->setGeometry(0, 0, 120, 60);
    curve->SetTransparent(true);
    curve->SetVectorColor(QColor(128, 0, 0));
    curve->SetMax(10);
    // Twelve samples all at half the maximum put the curve near mid-height, row 30 of 60.
    curve->Vector()->values.assign(12, 5.0f);
    background->show();
    curve->show();
    const QImage image = Grab(host.get());
    const int row = FirstRowOfColour(image, 60, QColor(128, 0, 0));
    EXPECT_NEAR(row, 30, 2);
    // Above and below the curve, the white of the control beneath shows through.
    EXPECT_EQ(PixelAt(image, 60, 5), QColor(Qt::white));
    EXPECT_EQ(PixelAt(image, 60, 55), QColor(Qt::white));
}

TEST(VectorControl, WithoutVectorPaintsOnlyItsBackgroundOrNothing)
{
    auto host = ShownHost(100, 40);
    host->setAutoFillBackground(true);
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, QColor(0, 200, 0));
    host->setPalette(palette);
    auto* control = new TVectorControl(host.get());
    control->setGeometry(0, 0, 100, 40);
    control->SetAllocVector(false);
    control->SetColor(QColor(10, 20, 30));
    control->show();
    // Opaque and without a vector, the control fills with its own colour.
    EXPECT_EQ(PixelAt(Grab(host.get()), 50, 20), QColor(10, 20, 30));
    control->SetTransparent(true);
    // Transparent and without a vector, it paints nothing, so the host's green shows.
    EXPECT_EQ(PixelAt(Grab(host.get()), 50, 20), QColor(0, 200, 0));
}

TEST(VectorControl, MovingATransparentLayerRepaintsTheOverlappedSiblings)
{
    auto host = ShownHost(200, 100);
    auto* below = new TVectorControl(host.get());
    below->setGeometry(0, 0, 100, 100);
    auto* apart = new TVectorControl(host.get());
    apart->setGeometry(150, 0, 50, 100);
    auto* layer = new TVectorControl(host.get());
    layer->setGeometry(0, 0, 100, 100);
    layer->SetTransparent(true);
    below->show();
    apart->show();
    layer->show();
    PaintCounter belowPaints(below);
    PaintCounter apartPaints(apart);
    belowPaints.Reset();
    apartPaints.Reset();
    layer->move(10, 0);
    // Moving the transparent layer repaints the sibling it overlaps.
    EXPECT_GT(belowPaints.CountAfterSettle(), 0);
    // The sibling at x = 150, clear of both the old and the new position, is not repainted.
    EXPECT_EQ(apartPaints.CountAfterSettle(), 0);
}
