/*
 * Tests a grid view of up to three by three panes. Each pane has a two-digit number: the tens
 * digit is its row and the ones digit its column, so 23 is row 2, column 3. The cases pin how
 * column and row counts are clamped to 1..3 and how the active pane is pulled into a smaller grid.
 * They also check how each pane's button, bevel and inner area are laid out and zoomed, how a pane
 * fits and places its control, and how a click asks listeners before the active pane changes.
 */
#include <QButtonGroup>
#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>

#include <gtest/gtest.h>

#include "controls/controls_support.h"
#include "controls/multiview.h"

namespace {

// Which buttons are down, as pane numbers.
std::vector<int> Down(const TMultiView& view)
{
    std::vector<int> down;
    // Walks all nine pane numbers of the largest grid, including those outside a smaller grid, so
    // a checked button off the grid is reported too.
    for (int index : {11, 12, 13, 21, 22, 23, 31, 32, 33})
        if (view.Client(index)->Button()->isChecked()) down.push_back(index);
    return down;
}

TEST(MultiView, GridLimitsAndTheActivePane)
{
    struct Case {
        const char* what;
        std::function<void(TMultiView&)> act;
        int cols, rows, active;
    };
    const Case cases[] = {
        {"fresh", [](TMultiView&) {}, 3, 3, 11},
        {"0 columns become 1", [](TMultiView& v) { v.SetColCount(0); }, 1, 3, 11},
        {"5 columns become 3", [](TMultiView& v) { v.SetColCount(5); }, 3, 3, 11},
        {"-2 rows become 1", [](TMultiView& v) { v.SetRowCount(-2); }, 3, 1, 11},
        {"23 with 2 columns is 22",
            [](TMultiView& v) {
                // Pane 23 lies in column 3; with two columns its column is clamped, so the active
                // pane becomes 22.
                v.SetActiveClient(23);
                v.SetColCount(2);
            },
            2, 3, 22},
        {"back to 3 columns keeps 22",
            [](TMultiView& v) {
                v.SetActiveClient(23);
                v.SetColCount(2);
                // Widening again does not move the active pane back, so it stays 22.
                v.SetColCount(3);
            },
            3, 3, 22},
        {"32 with 1 row is 12",
            [](TMultiView& v) {
                // Row 3 is clamped to the single remaining row, giving 12.
                v.SetActiveClient(32);
                v.SetRowCount(1);
            },
            3, 1, 12},
        {"35 presses 33", [](TMultiView& v) { v.SetActiveClient(35); }, 3, 3, 33},
        {"30 presses nothing",
            [](TMultiView& v) {
                v.SetActiveClient(21);
                // Column 0 is no pane, so the call is ignored and 21 stays active, unlike 35,
                // whose too-large column is clamped to 33.
                v.SetActiveClient(30);
            },
            3, 3, 21},
        {"negative presses nothing",
            [](TMultiView& v) {
                v.SetActiveClient(13);
                // A negative number is ignored in the same way, leaving 13 active.
                v.SetActiveClient(-12);
            },
            3, 3, 13},
        {"99 on a 2 x 2 grid is 22",
            [](TMultiView& v) {
                v.SetColCount(2);
                v.SetRowCount(2);
                v.SetActiveClient(99);
            },
            2, 2, 22},
    };
    for (const Case& c : cases) {
        // Each case gets a new view, so no case sees state left by another.
        TMultiView view;
        view.resize(300, 240);
        c.act(view);
        EXPECT_EQ(view.ColCount(), c.cols) << c.what;
        EXPECT_EQ(view.RowCount(), c.rows) << c.what;
        EXPECT_EQ(view.GetActiveClient(), c.active) << c.what;
        EXPECT_EQ(view.property("ActiveClient").toInt(), c.active) << c.what;
        // In every case exactly one button is checked, and it is the active pane's.
        EXPECT_EQ(Down(view), std::vector<int>{c.active}) << c.what;
    }
}

TEST(MultiView, LayoutOfTheGridAndTheZoomedPane)
{
    // Qt sends a hidden widget its resize when it is shown: the view is shown.
    auto host = ShownHost(320, 260);
    auto* shown = new TMultiView(host.get());
    TMultiView& view = *shown;
    // The spy is attached before the resize and show, so the layout done on showing is counted.
    QSignalSpy laidOut(&view, &TMultiView::layoutChanged);
    view.resize(300, 240);
    view.show();
    EXPECT_GE(laidOut.count(), 1);
    TMultiViewClient* pane = view.Client(22);
    // In a 300 x 240 view with three columns and three rows, each cell is 100 x 80. Pane 22 starts
    // at (100, 80), and its button takes the top 17 pixels.
    EXPECT_EQ(pane->Button()->geometry(), QRect(100, 80, 100, 17));
    EXPECT_EQ(pane->Bevel()->geometry(), QRect(100, 97, 100, 62)); // 80 - 17 - 1 high
    // The control area is the bevel inset by one pixel on each side: 100 - 2 wide and 62 - 2 high.
    EXPECT_EQ(pane->ControlArea(), QRect(101, 98, 98, 60));

    view.SetColCount(2);
    view.SetRowCount(2);
    // A 2 x 2 grid gives 150 x 120 cells. Pane 22 starts at (150, 120), and its bevel starts at
    // 137 with 120 - 17 - 1 = 102 rows. The inner area is 148 x 100, one pixel in.
    EXPECT_EQ(view.Client(22)->ControlArea(), QRect(151, 138, 148, 100));
    EXPECT_TRUE(view.Client(22)->Shown());
    // Panes 13 and 31 lie outside the 2 x 2 grid, so they are not shown.
    EXPECT_FALSE(view.Client(13)->Shown());
    EXPECT_FALSE(view.Client(31)->Shown());

    view.Client(21)->SetVisible(false);
    EXPECT_FALSE(view.Client(21)->Shown());
    view.Client(21)->SetVisible(true);
    EXPECT_TRUE(view.Client(21)->Shown());

    view.SetActiveClient(21);
    laidOut.clear();
    // Zooming lays out exactly once and leaves only the active pane shown, filling the view.
    view.SetZoomed(true);
    EXPECT_EQ(laidOut.count(), 1);
    for (int index : {11, 12, 21, 22})
        EXPECT_EQ(view.Client(index)->Shown(), index == 21) << index;
    EXPECT_EQ(view.Client(21)->Button()->geometry(), QRect(0, 0, 300, 17));
    // When zoomed, the inner area is the full 300 x 240 less the 17-pixel button, one pixel
    // between and one-pixel insets, giving 298 x 220 at (1, 18).
    EXPECT_EQ(view.Client(21)->ControlArea(), QRect(1, 18, 298, 220));
    view.SetActiveClient(12); // zoomed: the new pane takes the view
    EXPECT_TRUE(view.Client(12)->Shown());
    EXPECT_FALSE(view.Client(21)->Shown());
    view.SetZoomed(false);
    EXPECT_TRUE(view.Client(21)->Shown());
}

TEST(MultiView, RatioFitsTheControlAndResizePlacesIt)
{
    // A 1 x 1 grid whose pane has an inner area of 200 x (height - 20).
    struct Case {
        int viewHeight;
        float ratio;
        QRect area;
    };
    // With a 202-wide view, the inner area is 200 wide from x = 1 and starts at y = 18. For ratio
    // 2 at height 170, the area is 200 x 150 and the fitted 200 x 100 is centred (150 - 100) / 2 =
    // 25 rows lower, at y = 43. Ratio 0.5 at height 120 gives 50 x 100, centred (200 - 50) / 2 =
    // 75 columns in, at x = 76. Ratios 0 and -1 keep the whole area.
    const Case cases[] = {
        {120, 2, QRect(1, 18, 200, 100)}, // exactly 2:1
        {170, 2, QRect(1, 43, 200, 100)}, // 200 x 150: 25 pixels down
        {120, 0.5f, QRect(76, 18, 50, 100)}, // narrower: centred across
        {120, -1, QRect(1, 18, 200, 100)}, {170, 0, QRect(1, 18, 200, 150)}, // 0: no ratio
    };
    auto host = ShownHost(400, 300);
    for (const Case& c : cases) {
        auto* view = new TMultiView(host.get());
        auto* control = new QWidget(host.get());
        view->SetColCount(1);
        view->SetRowCount(1);
        view->setGeometry(10, 20, 202, c.viewHeight);
        view->show();
        TMultiViewClient* pane = view->Client(11);
        QSignalSpy changed(pane, &TMultiViewClient::changed);
        pane->SetRatio(c.ratio);
        pane->SetControl(control);
        // One changed signal comes from the ratio and one from the control.
        EXPECT_EQ(changed.count(), 2);
        EXPECT_EQ(pane->ControlArea(), c.area) << c.ratio;
        // The control is compared in host coordinates: the pane's area shifted by the view's
        // position (10, 20).
        EXPECT_NE(control->geometry(), c.area.translated(10, 20)); // not placed while Resize is off
        view->SetResizeClients(true);
        EXPECT_TRUE(pane->Resize());
        EXPECT_EQ(control->geometry(), c.area.translated(10, 20)) << c.ratio;
        // Moving the view moves the placed control by the same amount.
        view->move(30, 20); // the control follows the view
        EXPECT_EQ(control->geometry(), c.area.translated(30, 20)) << c.ratio;
        delete view;
        delete control;
    }
}

TEST(MultiView, HiddenPanesHideTheirControlsAndDeletedControlsAreForgotten)
{
    auto host = ShownHost(400, 300);
    auto* view = new TMultiView(host.get());
    view->setGeometry(0, 0, 300, 240);
    view->show();
    auto* control = new QWidget(host.get());
    control->show();
    view->SetResizeClients(true);
    // Client resizing is on, so the pane places the control; pane 33 then falls off the grid when
    // the columns drop to two.
    view->Client(33)->SetControl(control);
    view->SetColCount(2);
    EXPECT_TRUE(control->isHidden());
    auto* late = new QWidget(host.get());
    late->show();
    view->Client(13)->SetControl(late); // given to a pane off the grid: out of sight at once
    EXPECT_TRUE(late->isHidden());
    view->SetColCount(3);
    EXPECT_FALSE(control->isHidden());
    EXPECT_FALSE(late->isHidden());
    delete control;
    // Deleting the control clears the pane's reference to it.
    EXPECT_EQ(view->Client(33)->Control(), nullptr);
    // Resizing and invalidating must still run with the pane holding no control.
    view->resize(310, 250); // no dangling control to place
    view->Invalidate();
}

TEST(MultiView, ClickAsksBeforeTheActivePaneChanges)
{
    // The test runs once with the listener allowing the change and once with it refusing.
    for (const bool allow : {true, false}) {
        auto host = ShownHost(320, 260);
        auto* view = new TMultiView(host.get());
        view->setGeometry(0, 0, 300, 240);
        view->show();
        Settle();
        int asked = 0;
        int askedFor = 0;
        int activeWhileAsked = 0;
        // activeChanging passes the requested pane and a flag by reference. The listener records
        // what it sees and sets the flag to allow or refuse.
        QObject::connect(view, &TMultiView::activeChanging, [&](int newActive, bool& ok) {
            ++asked;
            askedFor = newActive;
            activeWhileAsked = view->GetActiveClient();
            ok = allow;
        });
        QSignalSpy changedActive(view, &TMultiView::activeChanged);
        QTest::mouseClick(view->Client(23)->Button(), Qt::LeftButton);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(askedFor, 23);
        EXPECT_EQ(activeWhileAsked, 11); // the old pane restored while asking
        // The test expects two activeChanged emissions when the change is allowed and one when it
        // is refused.
        EXPECT_EQ(changedActive.count(), allow ? 2 : 1);
        EXPECT_EQ(view->GetActiveClient(), allow ? 23 : 11);
        EXPECT_EQ(Down(*view), std::vector<int>{allow ? 23 : 11});
    }
}

TEST(MultiView, NoButtonDownReadsAsPaneElevenWithoutStopping)
{
    TMultiView view;
    view.SetActiveClient(22);
    QToolButton* button = view.Client(22)->Button();
    // Turning off the group's exclusivity lets the only checked button be unchecked, leaving no
    // button down.
    button->group()->setExclusive(false);
    button->setChecked(false);
    // With nothing checked, the getter reports pane 11 instead of failing.
    EXPECT_EQ(view.GetActiveClient(), 11);
}

} // namespace
