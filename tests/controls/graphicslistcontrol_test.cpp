/*
 * Drives a TGraphicsListControl inside a shown host with simulated mouse events and checks how it
 * lays out grips, turns grip drags into edits of list items, routes clicks to its signals and
 * hooks, tells registered notify objects what happened, and paints its list. The fixture gives
 * each test a fresh 400 x 300 control. Items go straight into control->List(), and their returned
 * indices are compared with signal arguments and EditedItem. A typical test adds an item, starts
 * an edit by clicking it or by StartDefaultEdit, drags a grip at its ScreenX/ScreenY, and then
 * reads back both Grips and the stored item. Mirror counts notify callbacks so registration and
 * deletion can be followed.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "controls/controls_support.h"
#include "controls/graphicslistcontrol.h"
#include "imaging/pixcore.h"

namespace {

using GLC = TGraphicsListControl;

class GraphicsListControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The control gets the host's full size, so every point the tests click lies inside it.
        // With no scale set, list units and pixels coincide, as the grip positions in
        // EditorsLayTheirGripsOut show.
        host = ShownHost(400, 300);
        // The host is the Qt parent, so deleting host through its unique_ptr also deletes the
        // control; the raw pointer needs no cleanup of its own.
        control = new GLC(host.get());
        control->setGeometry(0, 0, 400, 300);
        control->show();
        Settle();
    }

    // Returns the index AddRectangleToList gives the new item. The colour keeps red in its low
    // byte: the default 0x0000FF is drawn red and 0x00FF00 green in DrawsEveryItemOfACrowdedList.
    int AddRectangle(float l, float t, float r, float b, uint32_t colour = 0x0000FF)
    {
        GraphicsRectangleStruct rectangle{colour, l, t, r, b};
        return AddRectangleToList(control->List(), &rectangle);
    }

    // One press, a single move and a release at the target, so the control sees exactly one grip
    // move per drag; positions are in control pixels.
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(control, button, {}, from);
        QTest::mouseMove(control, to);
        QTest::mouseRelease(control, button, {}, to);
    }

    std::unique_ptr<QWidget> host;
    GLC* control = nullptr;
};

// Counts each notify callback. cbDelete also runs the base handler, after which the tests expect
// ListControl to be null.
class Mirror : public TGLCNotifyObject {
public:
    void cbSelect() override { ++selects; }
    void cbChange() override { ++changes; }
    void cbDelete() override
    {
        ++deletes;
        TGLCNotifyObject::cbDelete();
    }
    int selects = 0;
    int changes = 0;
    int deletes = 0;
};

} // namespace

TEST_F(GraphicsListControlTest, EditorsLayTheirGripsOut)
{
    // A rectangle editor gives nine grips: corners at even indices, clockwise from the top left;
    // side midpoints at odd indices; and grip 8 a fifth of the way along the top edge, at x = 10 +
    // (60 - 10) / 5 = 20.
    control->StartEditRect(10, 20, 60, 50);
    EXPECT_TRUE(control->Editing());
    EXPECT_EQ(control->EditKind(), GLC::EditRectangle);
    struct Expected {
        float x, y;
        GLC::TGripOrientation orientation;
        int screenX, screenY; // e = Size + 1 = 6 away from the point
    };
    // Corner and side grips are drawn 6 pixels outward from their point, so the top-left corner
    // (10, 20) shows at (4, 14). Grip 8 lies on the top edge but is drawn below it, at y 20 + 6 =
    // 26.
    const Expected rectangle[] = {
        {10, 20, GLC::GripAboveLeft, 4, 14},
        {35, 20, GLC::GripAbove, 35, 14},
        {60, 20, GLC::GripAboveRight, 66, 14},
        {60, 35, GLC::GripRight, 66, 35},
        {60, 50, GLC::GripBelowRight, 66, 56},
        {35, 50, GLC::GripBelow, 35, 56},
        {10, 50, GLC::GripBelowLeft, 4, 56},
        {10, 35, GLC::GripLeft, 4, 35},
        {20, 20, GLC::GripBelow, 20, 26},
    };
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const GLC::TGrip& grip = control->Grips[i];
        EXPECT_FLOAT_EQ(grip.X, rectangle[i].x);
        EXPECT_FLOAT_EQ(grip.Y, rectangle[i].y);
        EXPECT_EQ(grip.Orientation, rectangle[i].orientation);
        EXPECT_EQ(grip.ScreenX, rectangle[i].screenX);
        EXPECT_EQ(grip.ScreenY, rectangle[i].screenY);
        EXPECT_TRUE(grip.Visible);
        EXPECT_TRUE(grip.Movable);
        EXPECT_EQ(grip.Size, 5);
    }
    // The four grip lines join corners 0, 2, 4 and 6 in turn, closing the outline.
    const int lines[4][2] = {{0, 2}, {2, 4}, {4, 6}, {6, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(control->GripLines[i].From, lines[i][0]);
        EXPECT_EQ(control->GripLines[i].To, lines[i][1]);
    }

    // A new editor hides what the last one left beyond its own grips.
    control->StartEditLine(0, 0, 30, 60);
    EXPECT_EQ(control->EditKind(), GLC::EditLine);
    EXPECT_FLOAT_EQ(control->Grips[1].X, 10);
    EXPECT_FLOAT_EQ(control->Grips[1].Y, 20);
    EXPECT_FLOAT_EQ(control->Grips[2].X, 30);
    EXPECT_FALSE(control->Grips[5].Visible);
    EXPECT_TRUE(control->GripLines[0].Visible);
    EXPECT_FALSE(control->GripLines[1].Visible);

    // For centre (50, 50), radius 10 and angles 0 to 90: grip 0 is the start (60, 50), grip 1 the
    // 45-degree point (50 + 10 cos 45, 50 - 10 sin 45), grip 2 the end (50, 40), and grip 3 the
    // mean of those three. Y shrinks as the angle grows.
    control->StartEditArc(50, 50, 10, 0, 90);
    EXPECT_EQ(control->EditKind(), GLC::EditArc);
    EXPECT_NEAR(control->Grips[0].X, 60, 1e-4);
    EXPECT_NEAR(control->Grips[0].Y, 50, 1e-4);
    EXPECT_NEAR(control->Grips[1].X, 50 + 7.0711, 1e-3);
    EXPECT_NEAR(control->Grips[1].Y, 50 - 7.0711, 1e-3);
    EXPECT_NEAR(control->Grips[2].X, 50, 1e-4);
    EXPECT_NEAR(control->Grips[2].Y, 40, 1e-4);
    EXPECT_NEAR(control->Grips[3].X, (60 + 57.0711 + 50) / 3, 1e-3);
    EXPECT_NEAR(control->Grips[3].Y, (50 + 42.9289 + 40) / 3, 1e-3);
}

// A fresh TGripArray holds one grip. Index -3 is clamped to 0, and indexing past the end grows the
// array up to that index, so grips[4] makes the count 5. The grips added in between stay
// invisible; Fill makes grip 4 visible.
TEST_F(GraphicsListControlTest, GripArraysGrowOnAccessAndClampNegativeIndices)
{
    GLC::TGripArray grips;
    EXPECT_EQ(grips.Count(), 1);
    grips[-3].X = 7;
    EXPECT_EQ(grips[0].X, 7);
    grips[4].Fill(1, 2, GLC::GripLeft, 3, false);
    EXPECT_EQ(grips.Count(), 5);
    EXPECT_FALSE(grips[2].Visible);
    EXPECT_TRUE(grips[4].Visible);
    // Clear hides the grips but keeps the count and the coordinates, so grip 4 still has X 1.
    grips.Clear();
    EXPECT_EQ(grips.Count(), 5);
    EXPECT_FALSE(grips[4].Visible);
    EXPECT_EQ(grips[4].X, 1);
}

// The handle a fifth along the top edge moves the whole rectangle in whole
// list units: 2.7 units of drag move it by 2 and the handle snaps back.
TEST_F(GraphicsListControlTest, RectangleHandleMovesByWholeUnits)
{
    // At scale 10 the rectangle (1, 2, 6, 5) covers pixels (10, 20) to (60, 50), so the click at
    // (10, 35) hits its left edge and selects it.
    control->SetXScale(10);
    control->SetYScale(10);
    const int item = AddRectangle(1, 2, 6, 5);
    QSignalSpy changes(control, &GLC::changed);
    QSignalSpy selections(control, &GLC::selected);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, 35)); // left edge
    ASSERT_EQ(selections.count(), 1);
    EXPECT_EQ(selections.at(0).at(0).toInt(), item);
    ASSERT_EQ(control->EditedItem(), item);
    // Grip 8 lies at list x 1 + (6 - 1) / 5 = 2, drawn at 20, and at list y 2, drawn 6 pixels
    // below at 2 * 10 + 6 = 26.
    ASSERT_EQ(control->Grips[8].ScreenX, 20);
    ASSERT_EQ(control->Grips[8].ScreenY, 26);

    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(20, 26));
    EXPECT_EQ(control->DraggedGrip(), 8);
    // 27 pixels are 2.7 units. The rectangle moves by the whole 2 units, to (3, 2, 8, 5), and grip
    // 8 is placed again at 3 + 5 / 5 = 4, with the top midpoint at 5.5.
    QTest::mouseMove(control, QPoint(47, 26));
    EXPECT_FLOAT_EQ(control->Grips[0].X, 3);
    EXPECT_FLOAT_EQ(control->Grips[4].X, 8);
    EXPECT_FLOAT_EQ(control->Grips[8].X, 4); // snapped, not 4.7
    EXPECT_FLOAT_EQ(control->Grips[1].X, 5.5);
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(47, 26));
    // The release lets the grip go and reports the change once, with the item's index.
    EXPECT_EQ(control->DraggedGrip(), -1);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), item);
    const GraphicsItemStruct* moved = GetFromList(control->List(), item);
    EXPECT_FLOAT_EQ(moved->p1, 3);
    EXPECT_FLOAT_EQ(moved->p2, 2);
    EXPECT_FLOAT_EQ(moved->p3, 8);
    EXPECT_FLOAT_EQ(moved->p4, 5);
}

TEST_F(GraphicsListControlTest, CornerAndSideGripsReshapeTheRectangle)
{
    // At scale 1 the bottom-right corner (60, 50) is grip 4, drawn 6 pixels outward at (66, 56).
    const int item = AddRectangle(10, 20, 60, 50);
    control->StartDefaultEdit(item);
    // Bottom-right corner, drawn at (66, 56), dragged by (+5, +7).
    Drag({66, 56}, {71, 63});
    // The same pointer is read again after the second drag, so these checks rely on the item being
    // updated in place.
    const GraphicsItemStruct* shape = GetFromList(control->List(), item);
    EXPECT_FLOAT_EQ(shape->p3, 65);
    EXPECT_FLOAT_EQ(shape->p4, 57);
    EXPECT_FLOAT_EQ(control->Grips[2].X, 65); // top-right follows in x
    EXPECT_FLOAT_EQ(control->Grips[6].Y, 57); // bottom-left follows in y
    // The right midpoint follows the new bottom: (20 + 57) / 2 = 38.5.
    EXPECT_FLOAT_EQ(control->Grips[3].Y, 38.5);
    // Left side, drawn at (4, 38.5 -> 38), dragged right by 4: both left corners.
    Drag({4, 38}, {8, 38});
    EXPECT_FLOAT_EQ(shape->p1, 14);
    EXPECT_FLOAT_EQ(control->Grips[6].X, 14);
    // Left-side grip 7 moved 4 units sets the left edge to 14, and grip 8 is recomputed as 14 +
    // (65 - 14) / 5 = 24.2.
    EXPECT_FLOAT_EQ(control->Grips[8].X, (4 * 14 + 65) * 0.2f);
}

TEST_F(GraphicsListControlTest, EachCornerAndSideGripMovesItsEdges)
{
    // Rectangle (10, 20, 60, 50); grip i moved by (+3, +4) in list units.
    struct Case {
        int grip;
        float left, top, right, bottom;
    };
    // Corner grips move both edges they join; side grips move only their own. Grip 0 gives (13,
    // 24, 60, 50), while grip 3 on the right side gives (10, 20, 63, 50).
    const Case cases[] = {
        {0, 13, 24, 60, 50},
        {1, 10, 24, 60, 50},
        {2, 10, 24, 63, 50},
        {3, 10, 20, 63, 50},
        {4, 10, 20, 63, 54},
        {5, 10, 20, 60, 54},
        {6, 13, 20, 60, 54},
        {7, 13, 20, 60, 50},
    };
    for (const Case& c : cases) {
        // Each case restarts the editor so the moves do not pile up.
        control->StartEditRect(10, 20, 60, 50);
        control->Grips[c.grip].X += 3;
        control->Grips[c.grip].Y += 4;
        // StdEditGripMove applies the hand-moved grip to the rest of the editor, so no mouse
        // events are needed.
        control->StdEditGripMove(c.grip);
        GLC::TGripArray& g = control->Grips;
        const float corners[4][2] = {
            {c.left, c.top}, {c.right, c.top}, {c.right, c.bottom}, {c.left, c.bottom}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(g[2 * k].X, corners[k][0]) << "grip " << c.grip << ", corner " << 2 * k;
            EXPECT_FLOAT_EQ(g[2 * k].Y, corners[k][1]) << "grip " << c.grip << ", corner " << 2 * k;
        }
        // The midpoints follow: grip 5 at the mean x of left and right, grip 7 at the mean y of
        // top and bottom.
        EXPECT_FLOAT_EQ(g[5].X, (c.left + c.right) / 2) << c.grip;
        EXPECT_FLOAT_EQ(g[7].Y, (c.top + c.bottom) / 2) << c.grip;
    }
}

TEST_F(GraphicsListControlTest, LineMiddleGripMovesTheLineByWholeUnits)
{
    GraphicsLineStruct line{0xFF0000, 0, 0, 30, 60};
    const int item = AddLineToList(control->List(), &line);
    control->StartDefaultEdit(item);
    // The scales are set after the editor starts, so DrawGrips brings the grips' screen places to
    // scale 2 before the drag at those places.
    control->SetXScale(2);
    control->SetYScale(2);
    control->DrawGrips();
    // Grip 1 at list (10, 20), screen (20, 40); 5 pixels are 2.5 units.
    Drag({20, 40}, {25, 40});
    // Unlike the rectangle handle, the line's middle grip stays at 12.5, while the line moves only
    // the whole 2 units, to (2, 0)-(32, 60).
    EXPECT_FLOAT_EQ(control->Grips[1].X, 12.5); // stays where dragged
    const GraphicsItemStruct* moved = GetFromList(control->List(), item);
    EXPECT_FLOAT_EQ(moved->p1, 2);
    EXPECT_FLOAT_EQ(moved->p3, 32);
    EXPECT_FLOAT_EQ(moved->p2, 0);
    // An end grip recomputes the third-way grip.
    Drag({64, 120}, {70, 120});
    // End grip 2 at list (32, 60) is drawn at exactly twice that, (64, 120), with no outward
    // offset. Six pixels are 3 units, so the end moves to x 35 and grip 1 to (2 * 2 + 35) / 3 =
    // 13.
    EXPECT_FLOAT_EQ(moved->p3, 35);
    EXPECT_FLOAT_EQ(control->Grips[1].X, (2 * 2 + 35) / 3.0f);
}

TEST_F(GraphicsListControlTest, ArcCentroidGripMovesTheArcAndReleaseKeepsItsShape)
{
    const int item = AddArcToList(control->List(), 0xFF, 200, 150, 100, 0, 90);
    control->StartDefaultEdit(item);
    ASSERT_EQ(control->EditKind(), GLC::EditArc);
    // The centroid grip is grabbed where it is drawn. At scale 1 a drag of (3, -4) pixels moves
    // the centre to (203, 146), while the radius and both angles stay as they were.
    const QPoint centroid(control->Grips[3].ScreenX, control->Grips[3].ScreenY);
    Drag(centroid, centroid + QPoint(3, -4));
    const GraphicsItemStruct* arc = GetFromList(control->List(), item);
    EXPECT_NEAR(arc->p1, 203, 1e-3);
    EXPECT_NEAR(arc->p2, 146, 1e-3);
    EXPECT_NEAR(arc->p3, 100, 1e-3);
    EXPECT_NEAR(arc->p4, 0, 1e-3);
    EXPECT_NEAR(arc->p5, 90, 1e-3);
}

TEST_F(GraphicsListControlTest, FirstHitWinsForItemsAndForGrips)
{
    // Two identical rectangles overlap everywhere; a click on their shared left edge selects index
    // 0, the one added first.
    AddRectangle(10, 10, 50, 50);
    AddRectangle(10, 10, 50, 50);
    QSignalSpy selections(control, &GLC::selected);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, 30));
    ASSERT_EQ(selections.count(), 1);
    EXPECT_EQ(selections.at(0).at(0).toInt(), 0);

    // Grips the application fills itself: moves and the release are reported.
    control->StopEdit();
    // Grips 0 and 1 are 2 pixels apart, so a press at (101, 100) lies within both. Grip 2 is
    // filled as immovable.
    control->Grips[0].Fill(100, 100, GLC::GripCenter, 5, true);
    control->Grips[1].Fill(102, 100, GLC::GripCenter, 5, true);
    control->Grips[2].Fill(200, 200, GLC::GripCenter, 5, false);
    // StartEdit without a shape works on the grips filled above.
    control->StartEdit();
    QSignalSpy moves(control, &GLC::gripMoved);
    QSignalSpy finishes(control, &GLC::moveFinished);
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(101, 100));
    EXPECT_EQ(control->DraggedGrip(), 0);
    QTest::mouseMove(control, QPoint(111, 100));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(111, 100));
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.at(0).at(0).toInt(), 0);
    ASSERT_EQ(finishes.count(), 1);
    // Ten pixels at scale 1 move grip 0 to 110; grip 1 is not reshaped by it and stays at 102.
    EXPECT_FLOAT_EQ(control->Grips[0].X, 110);
    EXPECT_FLOAT_EQ(control->Grips[1].X, 102);
    // An immovable grip is never grabbed.
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(200, 200));
    // The press lands on immovable grip 2, and nothing is dragged.
    EXPECT_EQ(control->DraggedGrip(), -1);
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(200, 200));
}

TEST_F(GraphicsListControlTest, WhatReachesTheMouseSignalAndTheHooks)
{
    AddRectangle(10, 10, 50, 50);
    QSignalSpy presses(control, &GLC::mousePressed);
    QSignalSpy selections(control, &GLC::selected);
    // A selecting click is the control's own.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, 30));
    // The click over the rectangle selects it and is not passed on as mousePressed.
    EXPECT_EQ(presses.count(), 0);
    // Shift passes through, even over the item.
    QTest::mouseClick(control, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 30));
    // The third signal argument carries the x position, 10.
    ASSERT_EQ(presses.count(), 1);
    EXPECT_EQ(presses.at(0).at(2).toInt(), 10);
    // Other buttons pass through.
    QTest::mouseClick(control, Qt::RightButton, {}, QPoint(10, 30));
    EXPECT_EQ(presses.count(), 2);
    // A click on nothing deselects, stops editing and passes through.
    ASSERT_TRUE(control->Editing());
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_FALSE(control->Editing());
    EXPECT_EQ(selections.last().at(0).toInt(), -1);
    EXPECT_EQ(presses.count(), 3);
    // selected fired only for the first click and for the deselection; the shift and right-button
    // clicks selected nothing.
    EXPECT_EQ(selections.count(), 2);
}

TEST_F(GraphicsListControlTest, HooksRunOnlyWhileTheSignalIsUnconnected)
{
    AddRectangle(10, 10, 50, 50);
    int hookPresses = 0;
    // The hook is called with the control as sender when a click is passed on and mousePressed has
    // no receiver.
    control->OnAutoMouseDown.Call = [&](QWidget* sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        EXPECT_EQ(sender, control);
        ++hookPresses;
    };
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(hookPresses, 1);
    {
        // While the spy is connected, the signal takes the click and the hook is skipped; leaving
        // the scope disconnects the spy.
        QSignalSpy presses(control, &GLC::mousePressed);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(200, 200));
        EXPECT_EQ(presses.count(), 1);
        EXPECT_EQ(hookPresses, 1);
    }
    // Without EatMouse even a click on an item goes on.
    control->SetEatMouse(false);
    // With EatMouse off, the click over the item reaches the hook and starts no edit.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, 30));
    EXPECT_EQ(hookPresses, 2);
    EXPECT_FALSE(control->Editing());
}

TEST_F(GraphicsListControlTest, DefaultEditRefusesIndicesOutsideTheList)
{
    AddRectangle(10, 10, 50, 50);
    control->StartDefaultEdit(0);
    ASSERT_EQ(control->EditedItem(), 0);
    // -1, one past the last item, and 5 each clear the running edit of item 0 rather than keep it.
    for (int index : {-1, 1, 5}) {
        control->StartDefaultEdit(index);
        EXPECT_EQ(control->EditedItem(), -1) << index;
    }
}

TEST_F(GraphicsListControlTest, NotifyObjectsHearSelectionChangeAndDeletion)
{
    // The table holds four entries here, so slot 4 in the lines below lies just past its end.
    control->SetAllocSize(4);
    AddRectangle(10, 10, 50, 50);
    Mirror mirror;
    mirror.RegisterTo(control, 0);
    Mirror outside;
    outside.RegisterTo(control, 4); // beyond the table: ignored, and not registered
    EXPECT_EQ(outside.ListControl, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, 30));
    EXPECT_EQ(mirror.selects, 1);
    // At scale 1, dragging grip 8 three pixels right moves the rectangle 3 units, so its left edge
    // is at x 13 for the later click.
    Drag({control->Grips[8].ScreenX, control->Grips[8].ScreenY},
        {control->Grips[8].ScreenX + 3, control->Grips[8].ScreenY});
    EXPECT_EQ(mirror.changes, 1);
    {
        // A mirror destroyed while registered leaves nothing behind; the one
        // it displaced is told it is no longer registered.
        Mirror shortLived;
        shortLived.RegisterTo(control, 0);
        EXPECT_EQ(mirror.ListControl, nullptr);
        EXPECT_EQ(control->NotifyObject(0), &shortLived);
    }
    EXPECT_EQ(control->NotifyObject(0), nullptr);
    // This click at the moved left edge selects the rectangle while slot 0 is empty.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(13, 30));
    mirror.RegisterTo(control, 0);
    // Dropping the list reaches the registered mirror through cbDelete, which unregisters it;
    // outside was never registered and hears nothing.
    control->SetAllocList(false);
    EXPECT_EQ(mirror.deletes, 1);
    EXPECT_EQ(mirror.ListControl, nullptr);
    EXPECT_EQ(outside.deletes, 0);
    EXPECT_EQ(control->List(), nullptr);
}

TEST_F(GraphicsListControlTest, ScaleIsStoredWithoutRepaintDisplayRangeRepaints)
{
    PaintCounter paints(control);
    paints.Reset();
    control->SetXScale(3);
    control->SetYOffset(7);
    EXPECT_EQ(paints.CountAfterSettle(), 0);
    EXPECT_EQ(control->XScale(), 3);
    // DisplayStart 0 is the value already held and repaints nothing; 2 is a change and repaints.
    control->SetDisplayStart(0);
    EXPECT_EQ(paints.CountAfterSettle(), 0);
    control->SetDisplayStart(2);
    EXPECT_GT(paints.CountAfterSettle(), 0);
}

// Crowded frames: far more boxes than the list's initial room, all drawn in
// their colours.
TEST_F(GraphicsListControlTest, DrawsEveryItemOfACrowdedList)
{
    // With transparency off the background is painted white, which the inside-a-box check relies
    // on.
    control->SetTransparent(false);
    for (int i = 0; i < 150; ++i) {
        // Fifteen boxes per row, 25 pixels apart: box 149 sits in column 14, row 9, with its left
        // edge at x 360 and y from 235 to 255.
        const auto x = static_cast<float>(10 + (i % 15) * 25);
        const auto y = static_cast<float>(10 + (i / 15) * 25);
        AddRectangle(x, y, x + 20, y + 20, i == 149 ? 0x00FF00 : 0x0000FF);
    }
    ASSERT_EQ(control->List()->count(), 150);
    control->Invalidate();
    QImage image = Grab(control);
    // Boxes are drawn as outlines: the left edge of box 0 is red and its inside stays white.
    EXPECT_EQ(PixelAt(image, 10, 20), QColor(255, 0, 0)); // first box, left edge
    EXPECT_EQ(PixelAt(image, 10 + 14 * 25, 245), QColor(0, 255, 0)); // box 149
    EXPECT_EQ(PixelAt(image, 15, 20), QColor(Qt::white)); // inside a box

    // From here only item 149 is drawn, so box 0's edge turns white.
    control->SetDisplayStart(149);
    control->SetDisplayCount(1);
    image = Grab(control);
    EXPECT_EQ(PixelAt(image, 10, 20), QColor(Qt::white));
    EXPECT_EQ(PixelAt(image, 10 + 14 * 25, 245), QColor(0, 255, 0));
}
