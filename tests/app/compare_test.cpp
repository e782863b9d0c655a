// A second tracker beside the Estimation set: its standard metrics are the
// ones it would have as E, the difference list names the frames where the
// two differ, the video view shows both side by side with their zoom linked,
// and closing the comparison gives the one view back.
#include <QApplication>
#include <QMenu>
#include <QSlider>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "app/analysis_colours.h"
#include "app/app_fixture.h"
#include "app/difference_list.h"
#include "app/event_list.h"
#include "app/graphs_panel.h"
#include "app/mainform.h"
#include "app/metricsform.h"
#include "app/track_timelines.h"
#include "app/video_panel.h"
#include "controls/boxoverlay.h"
#include "controls/multiview.h"
#include "controls/timelineview.h"
#include "controls/zoompanel.h"
#include "metrics/orvo_metrics_table.h"

namespace {

// GT 1 and GT 2 in frames 1 to 4.
const char kGt[] = "1 1 1 100 100 200 300\n1 2 1 400 100 500 300\n"
                   "2 1 1 100 100 200 300\n2 2 1 400 100 500 300\n"
                   "3 1 1 100 100 200 300\n3 2 1 400 100 500 300\n"
                   "4 1 1 100 100 200 300\n4 2 1 400 100 500 300\n";
// E: GT 1 goes from tracker 7 to tracker 8 in frame 3.
const char kE[] = "1 7 1 104 104 196 296\n1 9 1 404 104 496 296\n"
                  "2 7 1 104 104 196 296\n2 9 1 404 104 496 296\n"
                  "3 8 1 104 104 196 296\n3 9 1 404 104 496 296\n"
                  "4 8 1 104 104 196 296\n4 9 1 404 104 496 296\n";
// E2: keeps 7 on GT 1; has no box on GT 2 in frame 2.
const char kE2[] = "1 7 1 104 104 196 296\n1 9 1 404 104 496 296\n"
                   "2 7 1 104 104 196 296\n"
                   "3 7 1 104 104 196 296\n3 9 1 404 104 496 296\n"
                   "4 7 1 104 104 196 296\n4 9 1 404 104 496 296\n";

class CompareTest : public AppTest {
protected:
    void Show()
    {
        Main().resize(1400, 1000);
        Main().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main()));
    }
    // Loads the second tracker through its menu item and dialog.
    void LoadE2(const QString& file)
    {
        ASSERT_FALSE(LoadThroughDialog("mm_E_LoadComparison", file));
        Main().WaitForStandard();
        Main().WaitForComparison();
    }
    TVideoPanel& Video() { return Main().VideoPanel(); }
    static std::vector<std::pair<std::string, std::string>> Summary(const TStandardAnalysis& analysis)
    {
        return orvo_metrics_summary(analysis.Result());
    }
};

TEST_F(CompareTest, TheSecondTrackerHasTheValuesItHasAsTheEstimationSet)
{
    const QString root = QStringLiteral(ORVO_METRICS_REFERENCE "/");
    const QString gt = root + QStringLiteral("gt/mot_challenge/MOT17-train/REF11-01/gt/gt.txt");
    const QString good = root + QStringLiteral("trackers/mot_challenge/MOT17-train/good/data/REF11-01.txt");
    const QString fair = root + QStringLiteral("trackers/mot_challenge/MOT17-train/fair/data/REF11-01.txt");
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", gt));
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load", fair));
    EvaluateSequence();
    Main().WaitForStandard();
    const auto fair_as_e = Summary(*Main().StandardAnalysis());

    // Loaded after the evaluation, E2 is computed at once.
    LoadE2(good);
    ASSERT_NE(Main().ComparisonAnalysis(), nullptr);
    const auto good_as_e2 = Summary(*Main().ComparisonAnalysis());

    // The same file as E, the other one as E2: each tracker keeps its values,
    // whichever set holds it, and re-evaluating computes both again.
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load", good));
    ASSERT_TRUE(Main().LoadComparisonFile(fair));
    EvaluateSequence();
    Main().WaitForStandard();
    Main().WaitForComparison();
    ASSERT_NE(Main().StandardAnalysis(), nullptr);
    ASSERT_NE(Main().ComparisonAnalysis(), nullptr);
    EXPECT_EQ(Summary(*Main().StandardAnalysis()), good_as_e2);
    EXPECT_EQ(Summary(*Main().ComparisonAnalysis()), fair_as_e);
    EXPECT_NE(good_as_e2, fair_as_e);

    // The Standard metrics dialog: E, E2 and their difference.
    bool shown = false;
    int switch_rows = 0;
    QTimer::singleShot(0, &Main(), [&] {
        if (auto* form = qobject_cast<TMetricsForm*>(QApplication::activeModalWidget())) {
            shown = true;
            form->WaitForValues();
            TStringGrid* grid = form->FamilyGrid("clear");
            EXPECT_EQ(grid->ColCount(), 4);
            EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("E"));
            EXPECT_EQ(grid->Cells(2, 0), QStringLiteral("E2"));
            for (int r = 1; r < grid->RowCount(); ++r) {
                if (grid->Cells(0, r) != QStringLiteral("IDSW")) continue;
                const int e_switches = grid->Cells(1, r).toInt(), e2_switches = grid->Cells(2, r).toInt();
                EXPECT_NE(e_switches, e2_switches);
                EXPECT_EQ(grid->Cells(3, r).toInt(), e2_switches - e_switches);
                ++switch_rows;
            }
            // Three columns a family still fit a 1280-pixel screen.
            EXPECT_LE(form->frameGeometry().width(), 1280);
        }
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    Item("mm_eval_metrics")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(switch_rows, 1);
}

TEST_F(CompareTest, TheDifferenceListNamesTheFramesWhereTheTrackersDifferAndGoesToThem)
{
    Show();
    Evaluate(kGt, kE);
    LoadE2(QString::fromStdString(dir_.write("e2.txt", kE2)));
    TDifferenceModel* model = Main().Differences().Model();
    ASSERT_EQ(model->ShownCount(), 2);
    // Frame 2: E2 misses GT 2; frame 3: E switches on GT 1.
    EXPECT_EQ(model->Difference(0).frame, 2);
    EXPECT_EQ(model->Difference(0).kind, orvoDifferenceKind::miss);
    EXPECT_EQ(model->data(model->index(0, TDifferenceModel::ColSecond), Qt::DisplayRole).toString(),
        QStringLiteral("missed"));
    EXPECT_EQ(model->Difference(1).frame, 3);
    EXPECT_EQ(model->Difference(1).kind, orvoDifferenceKind::id_switch);
    EXPECT_EQ(model->data(model->index(1, TDifferenceModel::ColFirst), Qt::DisplayRole).toString(),
        QStringLiteral("7 \u2192 8"));

    // Filtered by kind and by GT ID.
    Main().Differences().kind_act[static_cast<int>(orvoDifferenceKind::miss)]->setChecked(false);
    ASSERT_EQ(model->ShownCount(), 1);
    EXPECT_EQ(model->Difference(0).frame, 3);
    Main().Differences().kind_act[static_cast<int>(orvoDifferenceKind::miss)]->setChecked(true);
    Main().Differences().search_ed->setText(QStringLiteral("2"));
    ASSERT_EQ(model->ShownCount(), 1);
    EXPECT_EQ(model->Difference(0).gt_id, 2);
    Main().Differences().search_ed->clear();

    // A click shows the frame and picks the GT box, in both panes.
    Main().Differences().View()->setFixedHeight(200);
    QApplication::processEvents();
    QTableView* view = Main().Differences().View();
    const QRect cell = view->visualRect(model->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(Find<QSlider>("tb_frame")->value(), 1) << "frame 2 is the second";
    EXPECT_EQ(Main().PickedTrack(), (TTrackPick{true, true, 2}));
    int picked = 0;
    for (const TOverlayBox& box : Video().vid2_overlay->Boxes())
        picked += box.selected && box.label.startsWith(QStringLiteral("GT 2"));
    EXPECT_EQ(picked, 1);
}

TEST_F(CompareTest, TwoPanesSideBySideWithLinkedZoomUntilTheComparisonIsClosed)
{
    Show();
    Evaluate(kGt, kE);
    EXPECT_FALSE(Video().vid_mv->isVisible());
    EXPECT_FALSE(Item("mm_E_CloseComparison")->isEnabled());
    LoadE2(QString::fromStdString(dir_.write("e2.txt", kE2)));
    QApplication::processEvents();

    TMultiView* panes = Video().vid_mv;
    ASSERT_TRUE(panes->isVisible());
    EXPECT_EQ(panes->ColCount(), 2);
    EXPECT_EQ(panes->RowCount(), 1);
    EXPECT_EQ(panes->Client11()->Control(), Video().vid_pane);
    EXPECT_EQ(panes->Client12()->Control(), Video().vid2_pane);
    EXPECT_EQ(Video().vid_zp->parentWidget(), Video().vid_pane);
    EXPECT_EQ(Video().vid2_zp->parentWidget(), Video().vid2_pane);
    EXPECT_EQ(panes->Client11()->Caption(), QStringLiteral("E: e.txt"));
    EXPECT_EQ(panes->Client12()->Caption(), QStringLiteral("E2: e2.txt"));
    // Side by side, neither over the other.
    const QRect left = Video().vid_pane->geometry(), right = Video().vid2_pane->geometry();
    EXPECT_TRUE(Video().vid2_zp->isVisible());
    EXPECT_LE(left.right(), right.left());
    EXPECT_GT(left.width(), 100);
    EXPECT_NEAR(left.width(), right.width(), 2);
    // Each pane has its tracker's boxes: E2 has none on GT 2 in frame 2.
    Find<QSlider>("tb_frame")->setValue(1);
    int e2_boxes = 0;
    for (const TOverlayBox& box : Video().vid2_overlay->Boxes())
        e2_boxes += !box.label.startsWith(QStringLiteral("GT"));
    EXPECT_EQ(e2_boxes, 1);

    // Zooming either pane zooms the other; panning too.
    Video().vid_zp->Scale(40, 40, -60);
    EXPECT_GT(Video().vid_zp->Zoom().XScale, 1.0);
    EXPECT_EQ(Video().vid2_zp->Zoom().XScale, Video().vid_zp->Zoom().XScale);
    EXPECT_EQ(Video().vid2_zp->Zoom().XOffset, Video().vid_zp->Zoom().XOffset);
    Video().vid2_zp->Move(-20, -10);
    EXPECT_EQ(Video().vid_zp->Zoom().XOffset, Video().vid2_zp->Zoom().XOffset);
    EXPECT_EQ(Video().vid_zp->Zoom().YOffset, Video().vid2_zp->Zoom().YOffset);
    Item("mm_VideoFit")->trigger();
    EXPECT_EQ(Video().vid2_zp->Zoom().XScale, 1.0);

    // A file that cannot be read changes nothing and says which file.
    TakeExceptions();
    EXPECT_FALSE(Main().LoadComparisonFile(QString::fromStdString(dir_.path("missing.txt"))));
    const QStringList errors = TakeExceptions();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("missing.txt"))) << errors[0].toStdString();
    EXPECT_TRUE(panes->isVisible());
    EXPECT_NE(Main().ComparisonAnalysis(), nullptr);

    Item("mm_E_CloseComparison")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(panes->isVisible());
    EXPECT_FALSE(Video().vid2_zp->isVisible());
    EXPECT_TRUE(Video().vid_zp->isVisible());
    EXPECT_EQ(Main().ComparisonAnalysis(), nullptr);
    EXPECT_EQ(Main().Differences().Model()->TotalCount(), 0);
    EXPECT_FALSE(Main().windowTitle().contains(QStringLiteral("E2")));
    // The one view fills the panel again.
    EXPECT_GT(Video().vid_pane->width(), Video().width() - 10);
    // The evaluation of E is untouched.
    EXPECT_TRUE(Main().evaluated);
    EXPECT_NE(Main().StandardAnalysis(), nullptr);
}

TEST_F(CompareTest, TheDebuggingLayoutGivesTheVideoMostOfTheWindowAndIsRemembered)
{
    Main().resize(1920, 1080);
    Main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main()));
    Evaluate(kGt, kE);
    LoadE2(QString::fromStdString(dir_.write("e2.txt", kE2)));
    QApplication::processEvents();
    const QList<int> designed_rows = Find<QSplitter>("rows_split")->sizes();
    const QList<int> designed_middle = Find<QSplitter>("middle_split")->sizes();

    Item("mm_views_layout_debugging")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Main().Layout(), TFormMain::TLayout::Debugging);
    ASSERT_TRUE(Video().vid_mv->isVisible()) << "both panes";
    const double share = double(Video().width()) * Video().height() / (double(Main().width()) * Main().height());
    EXPECT_GE(share, 0.6) << "the video's share of the window";
    // The event list beside the video, whole; the timelines' eight rows and the
    // error graphs under it; the tables a tab away.
    auto* tabs = Find<QTabWidget>("debug_tabs");
    EXPECT_EQ(tabs->currentWidget(), &Main().EventList());
    EXPECT_GE(tabs->width(), Main().EventList().minimumSizeHint().width());
    EXPECT_GE(Main().Timelines().height(), TTimelineView::kAxisHeight + 8 * TTimelineView::kRowHeight);
    EXPECT_TRUE(Main().GraphsPanel().isVisible());
    EXPECT_GE(Main().Timelines().mapTo(&Main(), QPoint(0, 0)).y(),
        Video().mapTo(&Main(), QPoint(0, Video().height())).y());
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i) names << tabs->tabText(i);
    EXPECT_EQ(names, QStringList({QStringLiteral("Events"), QStringLiteral("Differences"),
                         QStringLiteral("Objects and errors"), QStringLiteral("F-measures"),
                         QStringLiteral("Identification map")}));
    // Every tab whole: none behind the tab bar's scroll arrows.
    const QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << names[i].toStdString();
    // The Views menu's panels are the tabs there.
    Item("mm_views_differences")->trigger();
    EXPECT_EQ(tabs->currentWidget(), &Main().Differences());
    // Evaluating again keeps the user's choice.
    EvaluateSequence();
    QApplication::processEvents();
    EXPECT_EQ(Main().Layout(), TFormMain::TLayout::Debugging);
    EXPECT_EQ(QSettings().value(QStringLiteral("views/layout")).toString(), QStringLiteral("debugging"));

    // The designed arrangement comes back as it was.
    Item("mm_views_layout_designed")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(tabs->isVisible());
    EXPECT_EQ(Find<QSplitter>("rows_split")->sizes(), designed_rows);
    EXPECT_EQ(Find<QSplitter>("middle_split")->sizes(), designed_middle);
    EXPECT_TRUE(Video().vid_mv->isVisible());
    EXPECT_TRUE(Grid("errout_sg")->isVisible());
    EXPECT_EQ(QSettings().value(QStringLiteral("views/layout")).toString(), QStringLiteral("designed"));
}

} // namespace
