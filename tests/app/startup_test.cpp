// The window right after start and what it is built of.
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "app/app_fixture.h"

TEST_F(AppTest, StartsWithResultCommandsDisabledAndEmptyTables)
{
    EXPECT_EQ(Main().windowTitle(), QStringLiteral("Orvo Tracking Evaluator 1.3"));
    // The `<< name` puts the item's object name into a failure message, so a failed check inside
    // the loop says which item it was.
    for (const char* name : {"mm_eval_sequence", "mm_eval_saveresult", "mm_eval_savebrief_last"})
        EXPECT_FALSE(Item(name)->isEnabled()) << name;
    // The submenu is checked through its menuAction, the action that stands for the menu inside
    // its parent menu; that action's enabled state is what greys the submenu entry.
    EXPECT_FALSE(Find<QMenu>("mm_eval_savebrief")->menuAction()->isEnabled());
    EXPECT_FALSE(Find<QToolButton>("evaluate_tb")->isEnabled());
    for (const char* name : {"mm_GT_Load", "mm_GT_Add", "mm_GT_Save", "mm_GT_Reset", "mm_E_Load",
             "mm_VideoOpen", "mm_help_history", "mm_eval_savebrief_select"})
        EXPECT_TRUE(Item(name)->isEnabled()) << name;
    // One assertion covers all three state flags: the OR is false only if none of them is set.
    EXPECT_FALSE(Main().evaluated || Main().params_changed || Main().video_open);
    EXPECT_EQ(Find<QLabel>("lbl__frame_act")->text(), QStringLiteral("Frame 0 / 0"));

    // The expected strings join a row's or a column's cells with '|', so the six headers of the GT
    // objects table are compared as one text.
    EXPECT_EQ(Row(Grid("sg_objects_data_gt"), 0), QStringLiteral("ID|Type|x0|y0|x1|y1"));
    EXPECT_EQ(Grid("sg_objects_data_e")->ColWidths(5), 33);
    EXPECT_EQ(Grid("sg_objects_data_e")->FixedCols(), 0);
    // The error table's first column names eleven rows, Errs at index 0 through QM at index 10.
    EXPECT_EQ(Column(Grid("errout_sg"), 0), QStringLiteral("Errs|FN|FP|MO|MT|CD|FIT|FIO|TP|OP|QM"));
    EXPECT_EQ(Row(Grid("errout_sg"), 0), QStringLiteral("Errs|sum|norm"));
    // Row 10 is therefore the QM row: its label and two empty cells, since no sum or norm exists
    // before an evaluation.
    EXPECT_EQ(Row(Grid("errout_sg"), 10), QStringLiteral("QM||"));
    EXPECT_EQ(Column(Grid("frame_errors_sg"), 0), QStringLiteral("Errs|FP|FN|MT|MO|CD|FIT|FIO"));
    EXPECT_EQ(Grid("frame_errors_sg")->ColWidths(2), 60);
    // The F-measure and identification-map grids start as a single empty cell.
    for (const char* name : {"Fmeas_sg", "IDmap_sg"}) {
        EXPECT_EQ(Grid(name)->ColCount(), 1) << name;
        EXPECT_EQ(Grid(name)->RowCount(), 1) << name;
        // Fixed row and column counts cannot be negative, so a sum of zero shows that both are
        // zero.
        EXPECT_EQ(Grid(name)->FixedRows() + Grid(name)->FixedCols(), 0) << name;
        EXPECT_EQ(Grid(name)->Cells(0, 0), QString()) << name;
    }
}

TEST_F(AppTest, ControlsCarryTheirNamesCaptionsAndPlaces)
{
    // item is an object name; text is the exact caption, with '&' marking the mnemonic, so the
    // trailing space of "&Reset " for the GT item is part of what is checked.
    struct Caption {
        const char* item;
        const char* text;
    };
    for (const Caption& c : {Caption{"mm_GT_Load", "&Load to Set"}, Caption{"mm_GT_Reset", "&Reset "},
             Caption{"mm_E_Reset", "&Reset"}, Caption{"mm_GT_Save", "&Save as ..."},
             Caption{"mm_E_Exit", "&Exit"}, Caption{"mm_eval_sequence", "&Sequence"},
             Caption{"mm_eval_saveresult", "Save &result"},
             Caption{"mm_eval_savebrief_last", "Last selected file"},
             Caption{"mm_help_evaluator", "&Evaluator Help"}, Caption{"mm_VideoClose", "&Close"}})
        EXPECT_EQ(Item(c.item)->text(), QLatin1String(c.text)) << c.item;
    EXPECT_EQ(Find<QMenu>("mm_Evaluate")->title(), QStringLiteral("E&valuation"));
    EXPECT_EQ(Find<QMenu>("mm_GT")->title(), QStringLiteral("&Ground Truth"));
    EXPECT_EQ(Find<QMenu>("mm_eval_savebrief")->title(), QStringLiteral("Save brief result"));
    EXPECT_EQ(Find<QToolButton>("ToolBtn_Open_Tracking")->toolTip(),
        QStringLiteral("Load events to Estimation set."));
    // Only the presence of an icon is checked, not which one.
    EXPECT_FALSE(Find<QToolButton>("evaluate_tb")->icon().isNull());

    // At the designed size the panels keep the designed arrangement: the
    // objects, the types and thresholds, the frame and the sequence errors
    // side by side; under them the F-measures, the identification map and
    // the video; the graphs at the bottom.
    Main().resize(823, 683);
    // Geometry is read only after the window is shown and exposed, because layouts settle widget
    // rectangles on showing; without the wait the rectangles could still be their defaults.
    Main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main()));
    // place maps a widget's origin into the main window's coordinates, so widgets with different
    // parents can be compared in one frame.
    const auto place = [&](const char* name) {
        QWidget* w = Find<QWidget>(name);
        return QRect(w->mapTo(&Main(), QPoint(0, 0)), w->size());
    };
    // Each neighbouring pair is checked: the earlier widget's right() must not exceed the next
    // one's left(). QRect::right() is left + width - 1, so a widget at x 0 with width 100 (right()
    // 99) passes beside one starting at 100.
    const auto left_to_right = [&](std::initializer_list<const char*> names) {
        const char* before = nullptr;
        for (const char* name : names) {
            if (before) {
                EXPECT_LE(place(before).right(), place(name).left()) << before << " | " << name;
            }
            before = name;
        }
    };
    left_to_right({"gb_objects", "lb_types", "frame_errors_sg", "errout_sg"});
    left_to_right({"Fmeas_sg", "IDmap_sg", "vid_gb"});
    // Every top panel must end above every middle panel: four times three, twelve pairs.
    for (const char* top : {"gb_objects", "lb_types", "frame_errors_sg", "errout_sg"})
        for (const char* middle : {"Fmeas_sg", "IDmap_sg", "vid_gb"})
            EXPECT_LE(place(top).bottom(), place(middle).top()) << top << " over " << middle;
    for (const char* middle : {"Fmeas_sg", "IDmap_sg", "vid_gb"})
        EXPECT_LE(place(middle).bottom(), place("graph_gb").top()) << middle;
    EXPECT_LE(place("lbl_ed_thresh_C").bottom(), place("lbl_ed_thresh_occlusion").top());
    EXPECT_LE(place("lb_types").bottom(), place("lbl_ed_thresh_C").top());
    EXPECT_TRUE(place("gb_objects").contains(place("tb_frame")));
    EXPECT_EQ(Find<QGroupBox>("vid_gb")->title(), QStringLiteral("Video stream"));
    EXPECT_EQ(Find<QGroupBox>("graph_gb")->title(), QStringLiteral("Graphs of errors"));
    EXPECT_NE(Main().findChild<QStatusBar*>(QStringLiteral("StatusBar")), nullptr);
}

TEST_F(AppTest, DefaultThresholdsUseTheLocalesSeparator)
{
    // The two threshold edits, the coverage and the occlusion threshold.
    auto* coverage = Find<QLineEdit>("lbl_ed_thresh_C");
    auto* occlusion = Find<QLineEdit>("lbl_ed_thresh_occlusion");
    EXPECT_EQ(coverage->text(), QStringLiteral("0.33"));
    EXPECT_EQ(occlusion->text(), QStringLiteral("0.1"));
    Main().SetLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(coverage->text(), QStringLiteral("0,33"));
    EXPECT_EQ(occlusion->text(), QStringLiteral("0,1"));
    // The locale rewrite of both texts does not count as a change of the parameters.
    EXPECT_FALSE(Main().params_changed);
    // A text the user typed breaks the link: the switch to the C locale leaves "0,2" as it is.
    occlusion->setText(QStringLiteral("0,2"));
    Main().SetLocale(QLocale::c());
    EXPECT_EQ(occlusion->text(), QStringLiteral("0,2")) << "a text the user typed is left alone";
}

TEST_F(AppTest, ExitClosesTheWindowAndFreesTheContext)
{
    Main().show();
    Item("mm_E_Exit")->trigger();
    EXPECT_FALSE(Main().isVisible());
    // After Exit the session object is gone.
    EXPECT_EQ(Main().Session(), nullptr);
    auto* track = Find<QSlider>("tb_frame");
    // The maximum is raised first because setValue clamps to the slider's range; with a maximum
    // below 2 the value could not become 2 and no change would be signalled.
    track->setMaximum(3);
    track->setValue(2); // a late signal reaches no handler
    // No message arises from the signal sent after the session was freed.
    EXPECT_EQ(TakeMessages(), QStringList());
}
