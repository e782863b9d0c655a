// The standard metrics' views: the overlay's looks as painted, and the
// event list and the boxes as ways to move through the sequence.
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "app/analysis_colours.h"
#include "app/app_fixture.h"
#include "app/event_list.h"
#include "app/mainform.h"
#include "app/track_timelines.h"
#include "app/video_panel.h"
#include "app/view_colours.h"
#include "controls/boxoverlay.h"
#include "controls/legendview.h"
#include "controls/timelineview.h"
#include "controls/zoompanel.h"

namespace {

// Frame 3 holds one of each: GT 1 goes from tracker 7 to tracker 8 (a
// switch), GT 2 loses tracker 9 (a miss), tracker 5 covers nothing (a false
// positive).
const char kSwitchGt[] = "1 1 1.0 100 100 200 300\n1 2 1.0 400 100 500 300\n"
                         "2 1 1.0 100 100 200 300\n2 2 1.0 400 100 500 300\n"
                         "3 1 1.0 100 100 200 300\n3 2 1.0 400 100 500 300\n";
const char kSwitchE[] = "1 7 0.9 104 104 196 296\n1 9 0.9 404 104 496 296\n"
                        "2 7 0.9 104 104 196 296\n2 9 0.9 404 104 496 296\n"
                        "3 8 0.9 104 104 196 296\n3 5 0.9 600 350 700 550\n";

QColor Rgb(uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u));
}

class ViewsTest : public AppTest {
protected:
    void SetUp() override
    {
        Main().resize(1400, 1000);
        Main().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main()));
        Evaluate(kSwitchGt, kSwitchE);
        Main().WaitForStandard();
        ASSERT_NE(Main().StandardAnalysis(), nullptr);
        QApplication::processEvents();
    }

    TBoxOverlay* Overlay() { return Find<TBoxOverlay>("vid_overlay"); }
    QSlider* Frames() { return Find<QSlider>("tb_frame"); }

    QImage Painted()
    {
        QImage image(Overlay()->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        Overlay()->PaintWindow(&painter);
        return image;
    }
    // Pixels of the colour along a picture line from (x0, y0) to (x1, y1),
    // within a pixel either side of it on the screen.
    int Count(const QImage& image, QPointF from, QPointF to, const QColor& colour)
    {
        const QTransform map = Overlay()->PictureToScreen();
        const QPointF a = map.map(from), b = map.map(to);
        const int steps = static_cast<int>(std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
        int found = 0;
        for (int s = 0; s <= steps; ++s) {
            const QPointF p = a + (b - a) * (steps ? double(s) / steps : 0.0);
            bool hit = false;
            for (int dx = -1; dx <= 1 && !hit; ++dx)
                for (int dy = -1; dy <= 1 && !hit; ++dy) {
                    const QPoint q(int(p.x()) + dx, int(p.y()) + dy);
                    hit = image.valid(q) && image.pixelColor(q) == colour;
                }
            found += hit;
        }
        return found;
    }
    int Steps(QPointF from, QPointF to)
    {
        const QTransform map = Overlay()->PictureToScreen();
        const QPointF a = map.map(from), b = map.map(to);
        return static_cast<int>(std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()))) + 1;
    }
};

} // namespace

TEST_F(ViewsTest, OverlayDrawsASwitchAMissAndAFalsePositiveInTheirLooks)
{
    Frames()->setValue(2);
    QApplication::processEvents();
    ASSERT_GT(Overlay()->width(), 300);
    const QImage image = Painted();

    // GT 1, matched: solid along its left edge.
    const QPointF gt1_top(100, 160), gt1_bottom(100, 240);
    EXPECT_EQ(Count(image, gt1_top, gt1_bottom, Rgb(ViewColours::kGtMatched)), Steps(gt1_top, gt1_bottom));
    // Tracker 8 switched: its own colour on its edges, and its mark.
    const QPointF sw_top(104, 160), sw_bottom(104, 240);
    EXPECT_EQ(Count(image, sw_top, sw_bottom, Rgb(ViewColours::kIdSwitch)), Steps(sw_top, sw_bottom));
    // GT 2, missed: dashed, so its colour with gaps along the edge.
    const QPointF gt2_top(400, 160), gt2_bottom(400, 240);
    const int missed = Count(image, gt2_top, gt2_bottom, Rgb(ViewColours::kGtMissed));
    EXPECT_GT(missed, Steps(gt2_top, gt2_bottom) / 4);
    EXPECT_LT(missed, Steps(gt2_top, gt2_bottom));
    // Tracker 5, a false positive: solid in the false-positive colour.
    const QPointF fp_top(600, 400), fp_bottom(600, 500);
    EXPECT_EQ(Count(image, fp_top, fp_bottom, Rgb(ViewColours::kFalsePositive)), Steps(fp_top, fp_bottom));
    // No box of those drawn in a look it does not have.
    EXPECT_EQ(Count(image, gt2_top, gt2_bottom, Rgb(ViewColours::kGtMatched)), 0);
    EXPECT_EQ(Count(image, fp_top, fp_bottom, Rgb(ViewColours::kTrackerMatched)), 0);

    // Frame 2 has no switch: tracker 7 is a plain match.
    Frames()->setValue(1);
    QApplication::processEvents();
    const QImage before = Painted();
    EXPECT_EQ(Count(before, sw_top, sw_bottom, Rgb(ViewColours::kIdSwitch)), 0);
    EXPECT_EQ(Count(before, gt2_top, gt2_bottom, Rgb(ViewColours::kGtMatched)), Steps(gt2_top, gt2_bottom));
}

TEST_F(ViewsTest, AClickOnAnEventOrABoxMovesTheBrowserAndPicksTheTrack)
{
    Frames()->setValue(0);
    QApplication::processEvents();
    auto* events = Find<TEventListPanel>("event_list_panel");
    QTableView* view = events->View();
    int row = -1;
    for (int r = 0; r < events->Model()->rowCount(); ++r)
        if (events->Model()->Event(r).kind == orvoListedKind::id_switch) row = r;
    ASSERT_GE(row, 0) << "the switch is listed";
    view->scrollTo(events->Model()->index(row, 0));
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {}, view->visualRect(events->Model()->index(row, 0)).center());
    EXPECT_EQ(Frames()->value(), 2);
    TTimelineView* timeline = Find<TTimelinesPanel>("timelines_panel")->View();
    const int64_t gt1 = Main().StandardAnalysis()->TrackRow(true, 1);
    EXPECT_EQ(timeline->SelectedRow(), gt1);

    // A click on the false positive picks its row in the tracker's table and
    // its track among the tracker tracks.
    const QPoint fp = Overlay()->PictureToScreen().map(QPointF(650, 450)).toPoint();
    QTest::mouseClick(Overlay(), Qt::LeftButton, {}, fp);
    EXPECT_EQ(Grid("sg_objects_data_e")->SelectionTop(), 2) << "tracker 5 is the frame's second box";
    EXPECT_EQ(timeline->SelectedRow(), Main().StandardAnalysis()->TrackRow(false, 5));
}

TEST_F(ViewsTest, ShiftNAndPFollowThePickedTrackAndFollowKeepsItsBoxInTheMiddle)
{
    Frames()->setValue(0);
    QApplication::processEvents();
    TakeMessages();
    Trigger("mm_views_next_track_event");
    EXPECT_EQ(Frames()->value(), 0);
    EXPECT_TRUE(Main().StatusText().startsWith(QStringLiteral("Pick a track first"))) << Main().StatusText().toStdString();

    // GT 2's one event is its miss in frame 3; tracker 7's is the switch that left it.
    Main().PickTrack({true, true, 2});
    Trigger("mm_views_next_track_event");
    EXPECT_EQ(Frames()->value(), 2);
    EXPECT_EQ(Main().PickedTrack(), (TTrackPick{true, true, 2}));
    Trigger("mm_views_next_track_event");
    EXPECT_EQ(Frames()->value(), 2);
    EXPECT_EQ(Main().StatusText(), QStringLiteral("No event of GT 2 after frame 3."));
    Frames()->setValue(0);
    Main().PickTrack({true, false, 7});
    Trigger("mm_views_next_track_event");
    EXPECT_EQ(Frames()->value(), 2);
    EXPECT_EQ(Main().PickedTrack(), (TTrackPick{true, false, 7})) << "the followed track stays picked";
    Trigger("mm_views_previous_track_event");
    EXPECT_EQ(Main().StatusText(), QStringLiteral("No event of tracker 7 before frame 3."));

    // The letter keys work from a number box, which takes no letter; a text
    // edit keeps them.
    Main().show();
    Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    Frames()->setValue(0);
    auto* offset = Find<QSpinBox>("vid_offset_sb");
    offset->setFocus();
    QTest::keyClick(offset, 'N', Qt::ShiftModifier);
    EXPECT_EQ(Frames()->value(), 2) << "Shift+N from the frame offset";
    EXPECT_EQ(offset->value(), 0);
    auto* ids = Find<TEventListPanel>("event_list_panel")->findChild<QLineEdit*>(QStringLiteral("events_search_ed"));
    ASSERT_NE(ids, nullptr);
    Frames()->setValue(0);
    ids->setFocus();
    QTest::keyClick(ids, 'N', Qt::ShiftModifier);
    EXPECT_EQ(Frames()->value(), 0);
    EXPECT_EQ(ids->text(), QStringLiteral("N"));
    ids->clear();

    // Zoomed in, Follow brings GT 2's box (centre 450, 200) to the middle of the view.
    auto* zoom = Find<TZoomPanel>("vid_zp");
    zoom->Scale(zoom->width() / 2, zoom->height() / 2, -400);
    ASSERT_GT(zoom->Zoom().XScale, 2.0);
    Main().PickTrack({true, true, 2});
    Item("mm_views_follow")->setChecked(true);
    Frames()->setValue(1);
    QApplication::processEvents();
    const QPoint centre =
        Overlay()->mapTo(zoom, Overlay()->PictureToScreen().map(QPointF(450, 200)).toPoint());
    EXPECT_NEAR(centre.x(), zoom->width() / 2, 2);
    EXPECT_NEAR(centre.y(), zoom->height() / 2, 2);
    Item("mm_views_follow")->setChecked(false);
}

TEST_F(ViewsTest, TheLegendNamesTheFramesLooksBesideThePictureAndTheSavedPictureHasItUnder)
{
    auto* legend = Find<TLegendView>("vid_legend");
    const auto texts = [&] {
        std::vector<QString> shown;
        for (const TLegendEntry& entry : legend->Entries())
            shown.push_back(entry.text);
        return shown;
    };
    Frames()->setValue(2);
    QApplication::processEvents();
    ASSERT_TRUE(legend->isVisible());
    EXPECT_EQ(texts(), (std::vector<QString>{"GT matched", "GT missed", "false positive", "ID switch"}));
    // The overlay covers the fitted picture: the legend lies off it.
    const QRect picture(Overlay()->mapTo(legend->parentWidget(), QPoint()), Overlay()->size());
    EXPECT_FALSE(picture.intersects(legend->geometry()));
    // At small zoom a GT box reads its ID alone.
    int gt_boxes = 0;
    for (const TOverlayBox& box : Overlay()->Boxes())
        if (box.label.startsWith(QStringLiteral("GT "))) {
            ++gt_boxes;
            EXPECT_EQ(QStringLiteral("GT ") + box.short_label, box.label);
        }
    EXPECT_EQ(gt_boxes, 2);
    Frames()->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(texts(), (std::vector<QString>{"GT matched", "tracker matched"}));

    // Saved, the legend goes under the picture: its corners are the black
    // canvas, and the text is below it.
    Frames()->setValue(2);
    QApplication::processEvents();
    TVideoPanel& video = Main().VideoPanel();
    const QSize size = video.PictureSize();
    const int width = video.Image()->xsize, height = video.Image()->ysize;
    ASSERT_GT(size.height(), height);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        video.PaintPicture(painter);
    }
    for (const QRect corner : {QRect(0, 0, 90, 80), QRect(width - 110, 0, 110, 80), QRect(0, height - 80, 90, 80)})
        for (int y = corner.top(); y <= corner.bottom(); ++y)
            for (int x = corner.left(); x <= corner.right(); ++x)
                ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::black)) << x << ", " << y;
    int text = 0;
    for (int y = height; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            text += image.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(text, 200) << "the legend, under the picture";
}

TEST(AnalysisColoursTest, EachStateTakesItsLookAndNeighboursOfOneLookBecomeOneSegment)
{
    orvoTrackLines lines;
    lines.length = 6;
    lines.stretches = {{0, 1, 7, orvoTrackState::matched}, {2, 2, 0, orvoTrackState::false_positive},
        {3, 3, 0, orvoTrackState::false_positive}, {4, 5, 0, orvoTrackState::not_evaluated}};
    lines.marks = {{2, orvoTrackMarkKind::fragmentation}};
    orvoTrackLine row;
    row.id = 7;
    row.first = 0;
    row.last = 5;
    row.stretch_end = 4;
    row.mark_end = 1;
    lines.rows = {row};

    const TTimelineData data = ColourTrackLines(lines);
    ASSERT_EQ(data.rows.size(), 1u);
    EXPECT_EQ(data.rows[0].id, 7);
    EXPECT_EQ(data.rows[0].last, 5);
    ASSERT_EQ(data.rows[0].segment_end - data.rows[0].segment_begin, 3u);
    EXPECT_EQ(data.segments[0].rgb, ViewColours::TrackRgb(7));
    EXPECT_EQ(data.segments[0].look, TTimelineLook::Bar);
    EXPECT_EQ(data.segments[1].rgb, ViewColours::kFalsePositive);
    EXPECT_EQ(data.segments[1].look, TTimelineLook::Thin);
    EXPECT_EQ(data.segments[1].last, 3) << "the two false-positive stretches are one";
    EXPECT_EQ(data.segments[2].look, TTimelineLook::Hatched);
    EXPECT_EQ(data.segments[2].rgb, ViewColours::kNotEvaluated);
    ASSERT_EQ(data.marks.size(), 1u);
    EXPECT_EQ(data.marks[0].kind, TTimelineMarkKind::Fragment);
}
