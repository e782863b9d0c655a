// TGraphicsListControl: grips and the default editors of points, lines,
// rectangles and arcs.
#include <cmath>
#include <numbers>

#include "base/orvo_numbers.h"
#include "controls/graphicslistcontrol.h"

// ---------------------------------------------------------------------------
// Grips

void TGraphicsListControl::TGrip::Fill(float x, float y, TGripOrientation orientation, int size, bool movable)
{
    // Filling always makes the grip visible, which is how editors bring back grips that Clear hid.
    X = x;
    Y = y;
    Orientation = orientation;
    Size = size;
    Movable = movable;
    Visible = true;
}

void TGraphicsListControl::TGripLine::Fill(int from, int to)
{
    From = from;
    To = to;
    Visible = true;
}

// The hit square is inclusive on every side: size 5 at (100, 100) takes x and y from 95 to 105.
bool TGraphicsListControl::HitsGrip(int x, int y, int gx, int gy, int size)
{
    return gx - size <= x && x <= gx + size && gy - size <= y && y <= gy + size;
}

bool TGraphicsListControl::HitsGrip(int x, int y, const TGrip& grip)
{
    return HitsGrip(x, y, grip.ScreenX, grip.ScreenY, grip.Size);
}

QPoint TGraphicsListControl::GripScreenPosition(const TGrip& grip) const
{
    // List coordinates become screen pixels through the control's scale and offset, then
    // orvo_real_to_int turns them into whole pixels.
    int px = orvo_real_to_int(static_cast<double>(grip.X * FXScale + FXOffset));
    int py = orvo_real_to_int(static_cast<double>(grip.Y * FYScale + FYOffset));
    // Offset by Size + 1, the square sits just beside its point: size 5, GripAbove and a point at
    // y 50 give a centre at 44, so the square spans 39 to 49 and leaves the point itself
    // uncovered.
    const int e = grip.Size + 1;
    switch (grip.Orientation) {
    case GripCenter:
        break;
    case GripAbove:
        py -= e;
        break;
    case GripBelow:
        py += e;
        break;
    case GripRight:
        px += e;
        break;
    case GripLeft:
        px -= e;
        break;
    case GripAboveLeft:
        px -= e;
        py -= e;
        break;
    case GripAboveRight:
        px += e;
        py -= e;
        break;
    case GripBelowLeft:
        px -= e;
        py += e;
        break;
    case GripBelowRight:
        px += e;
        py += e;
        break;
    }
    return {px, py};
}

void TGraphicsListControl::UpdateGripScreenPositions()
{
    // Hidden grips get positions too, since the array keeps every grip an editor has ever filled.
    for (int i = 0; i < Grips.Count(); ++i) {
        TGrip& grip = Grips[i];
        const QPoint p = GripScreenPosition(grip);
        grip.ScreenX = p.x();
        grip.ScreenY = p.y();
    }
}

void TGraphicsListControl::DrawGrips()
{
    // Grips are painted with the control, so moving one is a recompute and a
    // repaint rather than drawing it twice in XOR.
    UpdateGripScreenPositions();
    update();
}

void TGraphicsListControl::ClearGrips()
{
    // Only hides grips and lines; the arrays keep their length for the next editor.
    Grips.Clear();
    GripLines.Clear();
}

// ---------------------------------------------------------------------------
// Editing

void TGraphicsListControl::StartEdit()
{
    // Leaves the edit kind alone, so BeginEditor has to set it before calling this.
    if (FEditing) return;
    FEditing = true;
    DrawGrips();
}

void TGraphicsListControl::StopEdit()
{
    // Resets the kind but keeps the grips and EditedItem; the repaint drops the grips from view.
    if (!FEditing) return;
    FEditing = false;
    FEditKind = EditNone;
    Invalidate();
}

void TGraphicsListControl::SetEditing(bool on)
{
    if (on == FEditing) return;
    if (on)
        StartEdit();
    else
        StopEdit();
}

void TGraphicsListControl::StartDefaultEdit(int index)
{
    // Cleared first, so a missing item or an unsupported type leaves no edited item, even though
    // the previous editor's grips and kind stay.
    FEditedItem = -1;
    const GraphicsItemStruct* item = FList ? GetFromList(FList.get(), index) : nullptr;
    if (!item) return;
    switch (item->type) {
    case GraphicsPoint:
        // A point keeps its position in p2 and p3; the other kinds start at p1.
        StartEditPoint(item->p2, item->p3);
        break;
    case GraphicsLine:
        StartEditLine(item->p1, item->p2, item->p3, item->p4);
        break;
    case GraphicsRectangle:
        StartEditRect(item->p1, item->p2, item->p3, item->p4);
        break;
    case GraphicsArc:
        StartEditArc(item->p1, item->p2, item->p3, item->p4, item->p5);
        break;
    default:
        return;
    }
    // Set only after the editor started, since each StartEdit... call leaves it untouched.
    FEditedItem = index;
}

void TGraphicsListControl::BeginEditor(TEditKind kind)
{
    FEditKind = kind;
    StartEdit();
}

void TGraphicsListControl::StartEditPoint(float x, float y)
{
    // Editing goes off first so that BeginEditor's StartEdit is not skipped as already running and
    // the new grips get painted.
    SetEditing(false);
    // Hides whatever an earlier editor left, such as the nine rectangle grips, before the single
    // point grip is filled.
    Grips.Clear();
    Grips[0].Fill(x, y, GripCenter, TGrip::DefaultGripSize, true);
    GripLines.Clear();
    BeginEditor(EditPoint);
}

void TGraphicsListControl::StartEditLine(float x0, float y0, float x1, float y1)
{
    SetEditing(false);
    Grips.Clear();
    const int s = TGrip::DefaultGripSize;
    Grips[0].Fill(x0, y0, GripCenter, s, true);
    // Grip 1 moves the whole line and sits a third of the way from the start: from (0, 0) to (30,
    // 60) it lands on (10, 20).
    Grips[1].Fill((2 * x0 + x1) / 3, (2 * y0 + y1) / 3, GripCenter, s, true);
    Grips[2].Fill(x1, y1, GripCenter, s, true);
    GripLines.Clear();
    // Only the line between the two ends is drawn; the handle has none.
    GripLines[0].Fill(0, 2);
    BeginEditor(EditLine);
}

void TGraphicsListControl::StartEditRect(float left, float top, float right, float bottom)
{
    SetEditing(false);
    Grips.Clear();
    const int s = TGrip::DefaultGripSize;
    const auto mx = static_cast<float>((left + right) * 0.5);
    const auto my = static_cast<float>((top + bottom) * 0.5);
    // Grips 0 to 7 go clockwise from the top-left corner, with corners on even indices and edge
    // midpoints on odd ones.
    Grips[0].Fill(left, top, GripAboveLeft, s, true);
    Grips[1].Fill(mx, top, GripAbove, s, true);
    Grips[2].Fill(right, top, GripAboveRight, s, true);
    Grips[3].Fill(right, my, GripRight, s, true);
    Grips[4].Fill(right, bottom, GripBelowRight, s, true);
    Grips[5].Fill(mx, bottom, GripBelow, s, true);
    Grips[6].Fill(left, bottom, GripBelowLeft, s, true);
    Grips[7].Fill(left, my, GripLeft, s, true);
    // Grip 8 is the move handle, a fifth of the way along the top edge and drawn below it: with
    // left 0 and right 100 it sits at x 20.
    Grips[8].Fill(static_cast<float>((4 * left + right) * 0.2), top, GripBelow, s, true);
    GripLines.Clear();
    // The outline joins the four corners only.
    GripLines[0].Fill(0, 2);
    GripLines[1].Fill(2, 4);
    GripLines[2].Fill(4, 6);
    GripLines[3].Fill(6, 0);
    BeginEditor(EditRectangle);
}

void TGraphicsListControl::StartEditArc(float cx, float cy, float radius, float start, float end)
{
    SetEditing(false);
    Grips.Clear();
    const int s = TGrip::DefaultGripSize;
    // Angles are in degrees; y is subtracted because screen y grows downward, so angles run
    // counter-clockwise on screen.
    const double toRad = std::numbers::pi / 180.0;
    // The middle grip sits at the mean angle: start 0 and end 180 put it at 90, straight above the
    // centre.
    const double angles[3] = {start * toRad, (start + end) * 0.5 * toRad, end * toRad};
    double sx = 0;
    double sy = 0;
    for (int i = 0; i < 3; ++i) {
        const double x = cx + radius * std::cos(angles[i]);
        const double y = cy - radius * std::sin(angles[i]);
        Grips[i].Fill(static_cast<float>(x), static_cast<float>(y), GripCenter, s, true);
        sx += Grips[i].X;
        sy += Grips[i].Y;
    }
    // Grip 3 is the move handle at the centroid of the three arc grips; for centre (0, 0), radius
    // 10, 0 to 180 degrees it lands near (0, -3.33).
    Grips[3].Fill(
        static_cast<float>(sx * (1.0 / 3)), static_cast<float>(sy * (1.0 / 3)), GripCenter, s, true);
    GripLines.Clear();
    // Chords join the three arc grips; grip 3 has no line.
    GripLines[0].Fill(0, 1);
    GripLines[1].Fill(1, 2);
    BeginEditor(EditArc);
}

void TGraphicsListControl::StdEditGripMove(int grip)
{
    // A point's single grip needs nothing else updated.
    switch (FEditKind) {
    case EditRectangle:
        StdEditRectangleGripMove(grip);
        break;
    case EditLine:
        StdEditLineGripMove(grip);
        break;
    case EditArc:
        StdEditArcGripMove(grip);
        break;
    case EditPoint:
    case EditNone:
        break;
    }
}

void TGraphicsListControl::StdEditRectangleGripMove(int grip)
{
    TGrip& g0 = Grips[0];
    TGrip& g2 = Grips[2];
    TGrip& g4 = Grips[4];
    TGrip& g6 = Grips[6];
    // Corner example: dragging top-left grip 0 gives top-right grip 2 its Y and bottom-left grip 6
    // its X.
    if (grip >= 0 && grip < 8 && grip % 2 == 0) {
        // A corner drags the two edges that meet in it: the corner beside it
        // on its top or bottom edge takes its y, the one on its side its x.
        static constexpr int SharesY[4] = {2, 0, 6, 4};
        static constexpr int SharesX[4] = {6, 4, 2, 0};
        const TGrip& corner = Grips[grip];
        Grips[SharesY[grip / 2]].Y = corner.Y;
        Grips[SharesX[grip / 2]].X = corner.X;
    } else if (grip >= 0 && grip < 8) {
        // A side grip moves its edge, the corners on either side of it:
        // 1 and 5 the top and bottom edges, 3 and 7 the right and left ones.
        const TGrip& side = Grips[grip];
        // Grip 7 wraps round to 6 and 0.
        TGrip& before = Grips[grip - 1];
        TGrip& after = Grips[(grip + 1) % 8];
        if (grip == 1 || grip == 5)
            before.Y = after.Y = side.Y;
        else
            before.X = after.X = side.X;
    } else if (grip == 8) {
        // Whole list units, so a drag snaps the rectangle to the unit grid.
        const auto dx = static_cast<float>(orvo_real_to_int(Grips[8].X - (4.0 * g0.X + g2.X) * 0.2));
        const auto dy = static_cast<float>(orvo_real_to_int(static_cast<double>(Grips[8].Y) - g0.Y));
        for (TGrip* g : {&g0, &g2, &g4, &g6}) {
            g->X += dx;
            g->Y += dy;
        }
    }
    // Whatever was dragged, the edge grips and the handle are placed again from the corners, so a
    // side grip slides back to its edge's midpoint.
    Grips[1].X = static_cast<float>((g0.X + g2.X) * 0.5);
    Grips[1].Y = g0.Y;
    Grips[3].X = g2.X;
    Grips[3].Y = static_cast<float>((g2.Y + g4.Y) * 0.5);
    Grips[5].X = static_cast<float>((g4.X + g6.X) * 0.5);
    Grips[5].Y = g4.Y;
    Grips[7].X = g0.X;
    Grips[7].Y = static_cast<float>((g0.Y + g6.Y) * 0.5);
    Grips[8].X = static_cast<float>((4.0 * g0.X + g2.X) * 0.2);
    Grips[8].Y = g0.Y;
}

void TGraphicsListControl::StdEditLineGripMove(int grip)
{
    TGrip& g0 = Grips[0];
    TGrip& g1 = Grips[1];
    TGrip& g2 = Grips[2];
    // Moving an end only moves the handle back to its one-third point.
    if (grip == 0 || grip == 2) {
        g1.X = (2 * g0.X + g2.X) / 3;
        g1.Y = (2 * g0.Y + g2.Y) / 3;
    } else if (grip == 1) {
        // The handle's offset from its one-third point, in whole units, is added to both ends.
        const auto dx = static_cast<float>(orvo_real_to_int(g1.X - (2 * g0.X + g2.X) / 3));
        const auto dy = static_cast<float>(orvo_real_to_int(g1.Y - (2 * g0.Y + g2.Y) / 3));
        g0.X += dx;
        g0.Y += dy;
        g2.X += dx;
        g2.Y += dy;
    }
}

void TGraphicsListControl::StdEditArcGripMove(int grip)
{
    auto centroid = [this](float& cx, float& cy) {
        // Summed in double, as when the editor started, so an unmoved grip 3
        // sits exactly on the centroid.
        const double sx = static_cast<double>(Grips[0].X) + Grips[1].X + Grips[2].X;
        const double sy = static_cast<double>(Grips[0].Y) + Grips[1].Y + Grips[2].Y;
        cx = static_cast<float>(sx * (1.0 / 3));
        cy = static_cast<float>(sy * (1.0 / 3));
    };
    float cx = 0;
    float cy = 0;
    // Only dragging grip 3 moves the arc; the three arc grips shift by its offset from the
    // centroid in whole units.
    if (grip == 3) {
        centroid(cx, cy);
        const auto dx = static_cast<float>(orvo_real_to_int(static_cast<double>(Grips[3].X) - cx));
        const auto dy = static_cast<float>(orvo_real_to_int(static_cast<double>(Grips[3].Y) - cy));
        for (int i = 0; i < 3; ++i) {
            Grips[i].X += dx;
            Grips[i].Y += dy;
        }
    }
    // After every move grip 3 returns to the centroid, so moving an arc grip just re-centres the
    // handle.
    centroid(cx, cy);
    Grips[3].X = cx;
    Grips[3].Y = cy;
}

namespace {

// The arc through the three grips: centre from the usual determinant, radius,
// and the angles of the ends, ordered so the arc runs counter-clockwise on
// screen from start to end through the middle grip. False for collinear grips,
// which leave the item as it was.
bool ArcThroughPoints(
    double x0, double y0, double x1, double y1, double x2, double y2, GraphicsItemStruct* arc)
{
    // Twice the signed area of the triangle the three grips make; near zero means they lie on one
    // line and no circle fits.
    const double d = 2 * (x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1));
    if (std::abs(d) < 1e-9) return false;
    const double s0 = x0 * x0 + y0 * y0;
    const double s1 = x1 * x1 + y1 * y1;
    const double s2 = x2 * x2 + y2 * y2;
    const double cx = (s0 * (y1 - y2) + s1 * (y2 - y0) + s2 * (y0 - y1)) / d;
    const double cy = (s0 * (x2 - x1) + s1 * (x0 - x2) + s2 * (x1 - x0)) / d;
    const double toDeg = 180.0 / std::numbers::pi;
    // Screen y grows downward, so the angle's sine is -(y - cy).
    auto angle = [&](double x, double y) {
        double a = std::atan2(-(y - cy), x - cx) * toDeg;
        return a < 0 ? a + 360 : a;
    };
    double a0 = angle(x0, y0);
    const double am = angle(x1, y1);
    double a2 = angle(x2, y2);
    auto ccw = [](double from, double to) { return std::fmod(to - from + 720.0, 360.0); };
    // Swapping makes the arc pass through the middle grip: a0 350, am 10 and a2 30 give 20 against
    // 40, so no swap, and the end becomes 390.
    if (ccw(a0, am) > ccw(a0, a2)) std::swap(a0, a2);
    // Kept in the turn of the item's old start, so a moved arc keeps its numbers.
    a0 += 360.0 * std::round((arc->p4 - a0) / 360.0);
    double end = a0 + ccw(a0, a2);
    arc->p1 = static_cast<float>(cx);
    arc->p2 = static_cast<float>(cy);
    // The radius is measured to the first grip; the end angle may go past 360.
    arc->p3 = static_cast<float>(std::hypot(x0 - cx, y0 - cy));
    arc->p4 = static_cast<float>(a0);
    arc->p5 = static_cast<float>(end);
    return true;
}

} // namespace

void TGraphicsListControl::UpdateDefaultEdit(int index)
{
    // The fields written follow the item's own type, not the edit kind running.
    GraphicsItemStruct* item = FList ? GetFromList(FList.get(), index) : nullptr;
    if (!item) return;
    switch (item->type) {
    case GraphicsPoint:
        item->p2 = Grips[0].X;
        item->p3 = Grips[0].Y;
        break;
    case GraphicsLine:
    case GraphicsRectangle: {
        // The opposite end is grip 2 for a line and grip 4, the bottom-right corner, for a
        // rectangle.
        const TGrip& end = Grips[item->type == GraphicsLine ? 2 : 4];
        item->p1 = Grips[0].X;
        item->p2 = Grips[0].Y;
        item->p3 = end.X;
        item->p4 = end.Y;
        break;
    }
    case GraphicsArc:
        ArcThroughPoints(Grips[0].X, Grips[0].Y, Grips[1].X, Grips[1].Y, Grips[2].X, Grips[2].Y, item);
        break;
    default:
        break;
    }
}
