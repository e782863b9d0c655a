// The box overlay's labels and legend: labels placed off each other and off
// other boxes, shortened or hidden as the zoom asks; the legend beside or
// under the picture, never over a box, listing only the looks shown.
#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include <gtest/gtest.h>

#include "controls/boxoverlay.h"
#include "controls/legendview.h"
#include "controls/controls_support.h"
#include "controls/imagecontrol.h"
#include "controls/zoompanel.h"

namespace {

// Pairs of rectangles that overlap: touching edges do not.
void ExpectApart(const std::vector<QRectF>& a, const std::vector<QRectF>& b, const char* what, bool same = false)
{
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) {
            if (same && i == j) continue;
            if (a[i].isEmpty() || b[j].isEmpty()) continue;
            EXPECT_FALSE(a[i].intersects(b[j])) << what << ": " << i << " and " << j;
        }
}

// A crowd: a row of ten people whose GT boxes overlap their neighbours' and
// whose tracker boxes are offset from them, and a second row of five people
// apart; 30 boxes, with room above and below each row for the labels.
std::vector<TLabelItem> Crowd()
{
    std::vector<TLabelItem> items;
    const auto person = [&](double x, double y) {
        items.push_back({QRectF(x, y, 40, 80), QSizeF(26, 15), false, false});
        items.push_back({QRectF(x + 3, y + 4, 40, 80), QSizeF(22, 15), true, false});
    };
    for (int i = 0; i < 10; ++i)
        person(20 + 30 * i, 60);
    for (int i = 0; i < 5; ++i)
        person(20 + 90 * i, 260);
    return items;
}

std::vector<QRectF> Boxes(const std::vector<TLabelItem>& items)
{
    std::vector<QRectF> boxes;
    for (const TLabelItem& item : items)
        boxes.push_back(item.box);
    return boxes;
}

} // namespace

TEST(LabelPlacement, ACrowdedFrameGetsEveryLabelOffTheOtherLabelsAndBoxes)
{
    const QRectF bounds(0, 0, 480, 400);
    std::vector<TLabelItem> items = Crowd();
    ASSERT_EQ(items.size(), 30u);
    const std::vector<QRectF> labels = PlaceLabels(items, bounds);
    ASSERT_EQ(labels.size(), items.size());
    const std::vector<QRectF> boxes = Boxes(items);
    for (size_t i = 0; i < items.size(); ++i) {
        ASSERT_FALSE(labels[i].isEmpty()) << "there is room for label " << i;
        EXPECT_EQ(labels[i].size(), items[i].size);
        EXPECT_TRUE(bounds.contains(labels[i])) << i;
        // Next to its own box: touching it or a few label heights away.
        const QRectF near = boxes[i].adjusted(-60, -60, 60, 60);
        EXPECT_TRUE(near.contains(labels[i])) << i;
        for (size_t j = 0; j < boxes.size(); ++j) {
            if (j == i) continue;
            EXPECT_FALSE(labels[i].intersects(boxes[j])) << "label " << i << " covers box " << j;
        }
    }
    ExpectApart(labels, labels, "labels", true);

    // The first free corner is taken: above-left for a GT box, below-left
    // for a tracker box, unless that covers something.
    EXPECT_EQ(labels[0], QRectF(20, 45, 26, 15));
    EXPECT_EQ(labels[21], QRectF(23, 344, 22, 15));

    // The same frame with the last person selected: still all apart.
    items.back().always = true;
    const std::vector<QRectF> again = PlaceLabels(items, bounds);
    ExpectApart(again, again, "labels with a selection", true);
}

TEST(LabelPlacement, ABlockedCornerGivesWayToAFreeOneAndAFullFrameHidesRatherThanStacks)
{
    struct Case {
        const char* name;
        std::vector<TLabelItem> items;
        QRectF expected; // the first item's label
    };
    const QSizeF label(30, 15);
    const std::vector<Case> cases = {
        {"above-left covered by a neighbour: above-right",
            {{QRectF(100, 100, 60, 80), label, false, false}, {QRectF(60, 70, 45, 30), {}, false, false}},
            QRectF(130, 85, 30, 15)},
        {"no room above at the top edge: below",
            {{QRectF(100, 5, 60, 80), label, false, false}}, QRectF(100, 85, 30, 15)},
        {"the corners outside covered: inside the box",
            {{QRectF(100, 100, 60, 80), label, false, false}, {QRectF(60, 60, 140, 40), {}, false, false},
                {QRectF(60, 180, 140, 40), {}, false, false}},
            QRectF(100, 100, 30, 15)},
        {"a wall above: further up, past it",
            {{QRectF(100, 100, 60, 80), label, false, false}, {QRectF(90, 92, 80, 6), {}, false, false},
                {QRectF(90, 182, 80, 6), {}, false, false}, {QRectF(100, 100, 60, 80), {}, false, false},
                {QRectF(40, 100, 60, 80), {}, false, false}, {QRectF(160, 100, 60, 80), {}, false, false}},
            QRectF(100, 76, 30, 15)},
    };
    for (const Case& c : cases) {
        const std::vector<QRectF> placed = PlaceLabels(c.items, QRectF(0, 0, 400, 300));
        EXPECT_EQ(placed[0], c.expected) << c.name;
    }

    // A box far out of sight (a high zoom) gets no label and keeps none off.
    const std::vector<QRectF> far = PlaceLabels(
        {{QRectF(1e12, -1e12, 10, 10), label, false, false}, {QRectF(100, 100, 60, 80), label, false, false}},
        QRectF(0, 0, 400, 300));
    EXPECT_TRUE(far[0].isEmpty());
    EXPECT_EQ(far[1], QRectF(100, 85, 30, 15));

    // Four labels on one box in a view with room for three: the fourth is
    // left out (its text is in the tool tip) rather than laid on another.
    std::vector<TLabelItem> stack(4, {QRectF(0, 15, 30, 30), label, false, false});
    const std::vector<QRectF> placed = PlaceLabels(stack, QRectF(0, 0, 30, 45));
    ExpectApart(placed, placed, "stacked labels", true);
    EXPECT_EQ(std::count_if(placed.begin(), placed.end(), [](const QRectF& r) { return !r.isEmpty(); }), 3);

    // A label always shown goes first, takes its best corner, and is shown
    // even where every place covers something.
    std::vector<TLabelItem> pair = {{QRectF(100, 100, 60, 80), label, false, false},
        {QRectF(100, 100, 60, 80), label, false, true}};
    const std::vector<QRectF> first = PlaceLabels(pair, QRectF(0, 0, 400, 300));
    EXPECT_EQ(first[1], QRectF(100, 85, 30, 15));
    EXPECT_FALSE(first[0].isEmpty());
    const std::vector<TLabelItem> covered = {{QRectF(0, 0, 100, 100), {}, false, false},
        {QRectF(40, 40, 20, 20), label, false, true}, {QRectF(45, 45, 10, 10), label, false, false}};
    const std::vector<QRectF> shown = PlaceLabels(covered, QRectF(0, 0, 100, 100));
    EXPECT_FALSE(shown[1].isEmpty());
    EXPECT_TRUE(QRectF(0, 0, 100, 100).contains(shown[1]));
}

TEST(LabelLayout, ShortAtSmallZoomHiddenOnSmallBoxesExceptTheSelectedAndTheMarkAlways)
{
    QFont font;
    font.setPixelSize(11);
    const QFontMetricsF metrics(font);
    TOverlayBox gt;
    gt.rect = QRectF(100, 100, 60, 120);
    gt.label = QStringLiteral("GT 12");
    gt.short_label = QStringLiteral("12");
    TOverlayBox far = gt; // far away: small on screen
    far.rect = QRectF(400, 100, 20, 30);
    far.label = QStringLiteral("GT 13");
    far.short_label = QStringLiteral("13");
    TOverlayBox switched;
    switched.rect = QRectF(300, 300, 10, 10);
    switched.label = QStringLiteral("1004");
    switched.mark = QStringLiteral("GT 9: 1003 \u2192 1004");
    const std::vector<TOverlayBox> boxes = {gt, far, switched};
    const QRectF bounds(0, 0, 2000, 2000);

    const auto texts = [&](double scale, bool labels, const std::vector<TOverlayBox>& which) {
        const std::vector<TPlacedLabel> placed =
            TBoxOverlay::LayOutLabels(QTransform::fromScale(scale, scale), which, labels, metrics, bounds);
        std::vector<QString> shown;
        for (const TPlacedLabel& p : placed) {
            EXPECT_EQ(p.text.isEmpty(), p.label.isEmpty());
            shown.push_back(p.text);
        }
        return shown;
    };
    EXPECT_EQ(texts(1, true, boxes), (std::vector<QString>{"GT 12", "GT 13", QString()}));
    // Small zoom: the short text; the far box is now too small for any.
    EXPECT_EQ(texts(0.4, true, boxes), (std::vector<QString>{"12", QString(), QString()}));
    // The selected box keeps its label however small.
    std::vector<TOverlayBox> picked = boxes;
    picked[1].selected = true;
    EXPECT_EQ(texts(0.4, true, picked), (std::vector<QString>{"12", "13", QString()}));
    // Labels off: none, but the switch's mark stays.
    EXPECT_EQ(texts(1, false, boxes), (std::vector<QString>{QString(), QString(), QString()}));
    const std::vector<TPlacedLabel> marks =
        TBoxOverlay::LayOutLabels(QTransform::fromScale(0.4, 0.4), boxes, false, metrics, bounds);
    EXPECT_FALSE(marks[2].mark.isEmpty());
    EXPECT_TRUE(marks[0].mark.isEmpty());
}

TEST(LabelLayout, TheToolTipOfABoxIsItsWholeLabel)
{
    auto host = ShownHost(400, 300);
    auto* overlay = new TBoxOverlay(host.get());
    overlay->setGeometry(0, 0, 400, 300);
    overlay->show();
    TOverlayBox box;
    box.rect = QRectF(100, 100, 20, 20);
    box.label = QStringLiteral("GT 12: zero-marked");
    box.short_label = QStringLiteral("12");
    overlay->SetBoxes({box});
    overlay->ApplyZoom(0.5f, 0.5f, 0, 0);
    Settle();
    EXPECT_EQ(overlay->LabelledBoxAt(QPoint(55, 55)), 0);
    EXPECT_EQ(overlay->LabelledBoxAt(QPoint(200, 200)), -1);
    // Too small for a label at this zoom: the tool tip reads it.
    QHelpEvent help(QEvent::ToolTip, QPoint(55, 55), overlay->mapToGlobal(QPoint(55, 55)));
    QApplication::sendEvent(overlay, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("GT 12: zero-marked"));
    QToolTip::hideText();
}

TEST(Legend, OnlyTheLooksOfTheBoxesShownByKeyOrByColourAndLook)
{
    const std::vector<TLegendEntry> keyed = {{Qt::blue, TBoxLook::Solid, 2, "GT matched", 0},
        {Qt::yellow, TBoxLook::Dashed, 2, "GT missed", 1}, {Qt::cyan, TBoxLook::Thin, 1, "tracker matched", 2},
        {Qt::red, TBoxLook::Solid, 2, "false positive", 3}};
    TOverlayBox matched;
    matched.color = Qt::blue;
    matched.legend_key = 0;
    // A tracker box in its own colour still names the entry of its key.
    TOverlayBox tracker;
    tracker.color = Qt::magenta;
    tracker.look = TBoxLook::Thin;
    tracker.legend_key = 2;
    const std::vector<TLegendEntry> present = LegendOfBoxes(keyed, {tracker, matched, matched});
    ASSERT_EQ(present.size(), 2u);
    EXPECT_EQ(present[0].text, "GT matched");
    EXPECT_EQ(present[1].text, "tracker matched");
    EXPECT_TRUE(LegendOfBoxes(keyed, {}).empty());

    // Without keys: colour and look.
    const std::vector<TLegendEntry> plain = {{Qt::green, TBoxLook::Thin, 1, "GT box", -1},
        {Qt::red, TBoxLook::Thin, 1, "E box", -1}, {Qt::white, TBoxLook::Thin, 1, "clicked row", -1}};
    TOverlayBox e;
    e.color = Qt::red;
    e.look = TBoxLook::Thin;
    TOverlayBox solid_red = e;
    solid_red.look = TBoxLook::Solid;
    const std::vector<TLegendEntry> errors = LegendOfBoxes(plain, {e, solid_red});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "E box");
}

TEST(Legend, PlacedInTheMarginWhenItIsWideEnoughElseInAStripThePictureGivesUp)
{
    const QSizeF cell(120, 15);
    const double ratio = 4.0 / 3.0;
    struct Case {
        const char* name;
        QSize pane;
        bool view_shrinks;
    };
    const Case cases[] = {
        {"wide pane: the margin beside the picture", {900, 300}, false},
        {"tall pane: the margin under the picture", {400, 600}, false},
        {"the picture's own shape: a strip", {400, 300}, true},
        {"a little slack: the picture moves aside", {560, 300}, false},
    };
    // The picture as a view fits it.
    const auto fitted = [ratio](const QRect& view) {
        QSize picture(view.width(), static_cast<int>(view.width() / ratio));
        if (picture.height() > view.height())
            picture = QSize(static_cast<int>(view.height() * ratio), view.height());
        return QRect(view.left() + (view.width() - picture.width()) / 2,
            view.top() + (view.height() - picture.height()) / 2, picture.width(), picture.height());
    };
    for (const Case& c : cases) {
        const TLegendPlacement place = PlaceLegend(c.pane, ratio, cell, 5);
        ASSERT_FALSE(place.legend.isEmpty()) << c.name;
        const QRect pane(QPoint(), c.pane);
        EXPECT_TRUE(pane.contains(place.legend)) << c.name;
        EXPECT_TRUE(pane.contains(place.view)) << c.name;
        EXPECT_FALSE(fitted(place.view).intersects(place.legend)) << c.name;
        EXPECT_EQ(fitted(place.view).size() != fitted(pane).size(), c.view_shrinks) << c.name;
        const QSizeF grid = TLegendView::GridSize(cell, 5, place.columns);
        EXPECT_GE(place.legend.width(), grid.width()) << c.name;
        EXPECT_GE(place.legend.height(), grid.height()) << c.name;
    }
    // No entries, no legend; a view too small for one keeps the picture whole.
    EXPECT_TRUE(PlaceLegend({400, 300}, ratio, cell, 0).legend.isEmpty());
    const TLegendPlacement tiny = PlaceLegend({160, 120}, ratio, QSizeF(150, 15), 8);
    EXPECT_TRUE(tiny.legend.isEmpty());
    EXPECT_EQ(tiny.view, QRect(0, 0, 160, 120));
}

TEST(Legend, APaneKeepsItsLegendOffEveryBoxOfAFrameAtTwoSizes)
{
    auto host = ShownHost(1000, 700);
    auto* panel = new TZoomPanel;
    auto* image = new TImageControl(panel);
    image->SetXSize(400);
    image->SetYSize(300);
    auto* overlay = new TBoxOverlay(panel);
    panel->SetClientRatio(400.0f / 300.0f);
    panel->SetAutoMouse(true);
    auto* pane = new TLegendPane(panel, host.get());
    pane->SetRatio(400.0 / 300.0);
    pane->show();

    // A box in every corner and along every edge of the picture: a legend
    // anywhere over it would hide one.
    std::vector<TOverlayBox> boxes;
    for (int x : {0, 180, 360})
        for (int y : {0, 130, 260}) {
            TOverlayBox box;
            box.rect = QRectF(x, y, 40, 40);
            box.color = Qt::blue;
            box.legend_key = (x + y) % 3 == 0 ? 0 : 1;
            boxes.push_back(box);
        }
    const std::vector<TLegendEntry> legend = {{Qt::blue, TBoxLook::Solid, 2, "GT matched", 0},
        {Qt::yellow, TBoxLook::Dashed, 2, "GT missed", 1}, {Qt::red, TBoxLook::Solid, 2, "false positive", 3}};
    overlay->SetBoxes(boxes);
    pane->SetLegend(LegendOfBoxes(legend, boxes), legend);
    ASSERT_EQ(pane->Legend()->Entries().size(), 2u) << "no false positive in the frame";

    for (const QSize size : {QSize(900, 300), QSize(400, 300)}) {
        pane->setGeometry(QRect(QPoint(0, 0), size));
        Settle();
        const QRect legend_rect = pane->Legend()->geometry();
        ASSERT_TRUE(pane->Legend()->isVisible()) << size.width();
        EXPECT_TRUE(QRect(QPoint(), size).contains(legend_rect));
        const QPoint origin = overlay->mapTo(pane, QPoint(0, 0));
        const QTransform map = overlay->PictureToScreen() * QTransform::fromTranslate(origin.x(), origin.y());
        EXPECT_FALSE(map.mapRect(QRectF(0, 0, 400, 300)).intersects(QRectF(legend_rect))) << "off the picture";
        for (const TOverlayBox& box : boxes)
            EXPECT_FALSE(map.mapRect(box.rect).intersects(QRectF(legend_rect))) << size.width();
    }
    // In the picture's own shape the picture gave up room for the legend.
    EXPECT_LT(panel->height() * panel->width(), 400 * 300);

    // Hidden with nothing to name.
    pane->SetLegend({}, legend);
    EXPECT_FALSE(pane->Legend()->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 400, 300));
}
