// The window as a researcher works in it: it follows its size, shows every
// number whole, draws boxes on a canvas of the sequence's picture size,
// keeps video and annotation aligned, and says one thing per action.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <string>

#include "app/app_fixture.h"
#include "app/sequence_picture.h"
#include "app/video_panel.h"
#include "controls/zoompanel.h"
#include "imaging/pixcore.h"
#include "video/video_support.h"

namespace {

// Messages expected when the E set is empty or when there is no evaluation.
const QString kNoE = QStringLiteral("No data in E set. Load them first.");
const QString kEvaluate = QStringLiteral("Evaluate the sequence first.");

class WindowTest : public AppTest {
protected:
    // The events are processed after activation, so pending resize and layout events are applied
    // before the test reads any size.
    void ShowAt(int width, int height)
    {
        Main().resize(width, height);
        Main().show();
        Main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
        QApplication::processEvents();
    }
    QSlider* Track() { return Find<QSlider>("tb_frame"); }
    // The items of a recent-files menu that name a file.
    QList<QAction*> Recent(const char* menu)
    {
        QList<QAction*> shown;
        for (QAction* action : Find<QMenu>(menu)->actions())
            if (action->isVisible()) shown << action;
        return shown;
    }
    ImageStruct* Picture() { return Main().VideoImage(); }
    QString VideoInfo() { return Main().VideoPanel().InfoText(); }
    static bool Black(const ImageStruct* image)
    {
        for (int y = 0; y < image->ysize; ++y)
            for (int x = 0; x < image->xsize; ++x)
                for (int c = 0; c < 3; ++c)
                    if (ImagePixel(image, x, y)[c] != 0) return false;
        return true;
    }
    // A MOTChallenge sequence folder seq/ with gt/gt.txt and seqinfo.ini.
    QString MotSequence(const std::string& seqinfo)
    {
        QDir().mkpath(QString::fromStdString(dir_.path("seq/gt")));
        std::string rows;
        // Frames 1 to 5, two rows each, ten rows in all.
        for (int f = 1; f <= 5; ++f)
            rows += std::to_string(f) + ",1,100,100,50,80,1,1,1\n" + std::to_string(f) +
                ",2,1800,900,40,60,1,1,1\n";
        dir_.write("seq/gt/gt.txt", rows);
        if (!seqinfo.empty()) dir_.write("seq/seqinfo.ini", seqinfo);
        return QString::fromStdString(dir_.path("seq/gt/gt.txt"));
    }
};

} // namespace

TEST_F(WindowTest, TheVideoViewTakesWhatTheWindowGains)
{
    ShowAt(823, 683);
    auto* view = Find<TZoomPanel>("vid_zp");
    auto* map = Find<QWidget>("IDmap_sg");
    auto* graphs = Find<QGroupBox>("graph_gb");
    const QSize view_before = view->size(), map_before = map->size(), graphs_before = graphs->size();
    const int objects_height = Find<QGroupBox>("gb_objects")->height();

    ShowAt(1600, 1000);
    // The window grows by 777 x 317 pixels, most of it for the video view.
    EXPECT_GT(view->width(), view_before.width() + 300);
    EXPECT_GT(view->height(), view_before.height() + 150);
    // Then the identification map and the graphs, less than the video.
    EXPECT_GT(map->width(), map_before.width());
    EXPECT_GT(graphs->height(), graphs_before.height());
    // The map and the graphs grow less than the video view.
    EXPECT_LT(map->width() - map_before.width(), view->width() - view_before.width());
    EXPECT_LT(graphs->height() - graphs_before.height(), view->height() - view_before.height());
    EXPECT_EQ(Find<QGroupBox>("gb_objects")->height(), objects_height) << "the objects row keeps its height";

    // And back: nothing smaller than it was at the designed size.
    ShowAt(823, 683);
    // Back at the designed size, the video view returns to its exact former size.
    EXPECT_EQ(view->size(), view_before);
    // A small screen's window still holds every panel.
    Main().resize(Main().minimumSizeHint());
    QApplication::processEvents();
    EXPECT_LE(Main().minimumSizeHint().width(), 1280);
    EXPECT_LE(Main().minimumSizeHint().height(), 690);
}

TEST_F(WindowTest, TheViewsMenuTicksTheDebuggingPanelsOnlyWhileTheyHaveRoom)
{
    auto* menu = Find<QMenu>("mm_Views");
    auto* events = Find<QAction>("mm_views_events");
    auto* timelines = Find<QAction>("mm_views_timelines");
    ShowAt(1600, 1000);
    // Grown first, then folded again to the designed size.
    ShowAt(823, 683); // grown, then folded again by the designed size
    // aboutToShow is emitted by hand so the menu sets its ticks without being opened.
    emit menu->aboutToShow();
    EXPECT_FALSE(events->isChecked());
    EXPECT_FALSE(timelines->isChecked());

    // Triggering the item unfolds the event list; the events then let the layout give it room.
    events->trigger(); // unfolds the event list
    QApplication::processEvents();
    emit menu->aboutToShow();
    EXPECT_TRUE(events->isChecked());
    EXPECT_FALSE(timelines->isChecked());
}

TEST_F(WindowTest, GeometrySplittersAndFoldersAreRememberedForTheNextRun)
{
    ShowAt(1100, 800);
    QDir().mkpath(QString::fromStdString(dir_.path("sets")));
    auto* rows = Find<QSplitter>("rows_split");
    QList<int> sizes = rows->sizes();
    // Sixty pixels move from the second pane to the third; the total stays the same.
    sizes[1] -= 60;
    sizes[2] += 60;
    rows->setSizes(sizes);
    // The sizes are read back after setSizes, because the splitter can adjust the requested ones.
    const QList<int> chosen = rows->sizes();
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", QString::fromStdString(dir_.write("sets/gt.txt", kHandGt))));
    // The window is closed before the application is destroyed and rebuilt on the same history
    // file.
    Main().close();

    forms_.reset();
    forms_ = std::make_unique<TOrvoApplication>(ui_, QString::fromStdString(dir_.path("history.txt")));
    Main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main()));
    EXPECT_EQ(Main().size(), QSize(1100, 800));
    EXPECT_EQ(Find<QSplitter>("rows_split")->sizes(), chosen);
    // The file dialog starts in the folder of the last set; the set is
    // among the recent files.
    ui_.Cancel(TScriptedUiServices::Kind::Open);
    // The zero-delay timer fires from the event loop while mm_GT_Load's dialog is running: the
    // load button asks for a file, which is cancelled here, and cancel then closes the dialog.
    QTimer::singleShot(0, &Add(), [&] {
        Add().findChild<QPushButton*>(QStringLiteral("load_bt"))->click();
        Add().findChild<QPushButton*>(QStringLiteral("cancel_bt"))->click();
    });
    Trigger("mm_GT_Load");
    EXPECT_EQ(ui_.Requests().back().what, QStringLiteral("open"));
    // The dialog starts in the folder of the set loaded before the restart.
    EXPECT_EQ(Add().start_folder, QString::fromStdString(dir_.path("sets")));
    const QList<QAction*> recent = Recent("mm_GT_Recent");
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0]->data().toString(), QString::fromStdString(dir_.path("sets/gt.txt")));
    // No estimation file was loaded, so the E list is empty and its menu disabled.
    EXPECT_TRUE(Recent("mm_E_Recent").isEmpty());
    EXPECT_FALSE(Find<QMenu>("mm_E_Recent")->menuAction()->isEnabled());
}

TEST_F(WindowTest, CanvasWithoutVideoTakesTheSequencesPictureSize)
{
    // seqinfo.ini beside a MOTChallenge GT file.
    const QString gt = MotSequence("[Sequence]\nname=seq\nimWidth=1920\nimHeight=1080\nseqLength=5\n");
    // SeqinfoImageSize reads the size from imWidth and imHeight.
    EXPECT_EQ(SeqinfoImageSize(QString::fromStdString(dir_.path("seq/seqinfo.ini"))), QSize(1920, 1080));
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", gt));
    EXPECT_EQ(Picture()->xsize, 1920);
    EXPECT_EQ(Picture()->ysize, 1080);
    // Without a video, the canvas is a black picture of the sequence's size.
    EXPECT_TRUE(Black(Picture()));
    EXPECT_FLOAT_EQ(Find<TZoomPanel>("vid_zp")->ClientRatio(), 1920.0f / 1080.0f);

    EXPECT_TRUE(VideoInfo().contains(QStringLiteral("1920 x 1080"))) << VideoInfo().toStdString();

    // Without one: the extent of every box of both sets, at least 720 x 576.
    QFile::remove(QString::fromStdString(dir_.path("seq/seqinfo.ini")));
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", MotSequence("")));
    EXPECT_EQ(Picture()->xsize, 1840);
    EXPECT_EQ(Picture()->ysize, 960);
    // A tracker box to 2000, 1200 widens the canvas, since the extent covers both sets.
    ASSERT_FALSE(LoadThroughDialog(
        "mm_E_Load", QString::fromStdString(dir_.write("e.txt", "1 7 1 10 10 2000 1200\n"))));
    EXPECT_EQ(Picture()->xsize, 2000);
    EXPECT_EQ(Picture()->ysize, 1200);
    // Small hand-written sets give the 720 x 576 floor.
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", QString::fromStdString(dir_.write("small.txt", kHandGt))));
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load", QString::fromStdString(dir_.write("e.txt", kHandE))));
    EXPECT_EQ(Picture()->xsize, 720);
    EXPECT_EQ(Picture()->ysize, 576);
    // A seqinfo.ini without a picture size gives none.
    EXPECT_FALSE(SeqinfoImageSize(QString::fromStdString(dir_.write("bad.ini", "[Sequence]\nimWidth=abc\n")))
                     .isValid());
}

namespace {

// Whether every text of a grid fits its column: a cell's text with the item
// view's margins, a header's with the header's.
void ExpectTextsFit(TStringGrid* grid)
{
    // SCOPED_TRACE adds the grid's name to every failure inside this function.
    SCOPED_TRACE(grid->objectName().toStdString());
    // A cell needs the focus frame's margin plus one pixel on each side.
    const int cell_margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    for (int c = 0; c < grid->ColCount(); ++c) {
        for (int r = 0; r < grid->RowCount(); ++r) {
            const QString text = grid->Cells(c, r);
            if (text.isEmpty()) continue;
            // A cell in a fixed row or fixed column is a header cell.
            const bool header = r < grid->FixedRows() || c < grid->FixedCols();
            // Fixed columns are measured with the vertical header's font and margin; every other
            // header cell with the horizontal header's.
            const QHeaderView* view =
                c < grid->FixedCols() ? grid->verticalHeader() : grid->horizontalHeader();
            const int needed = header ? view->fontMetrics().horizontalAdvance(text) +
                    2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view)
                                      : grid->fontMetrics().horizontalAdvance(text) + 2 * cell_margin;
            EXPECT_GE(grid->ColWidths(c), needed)
                << "column " << c << " row " << r << ": " << text.toStdString();
        }
    }
}

} // namespace

TEST_F(WindowTest, EveryNumberFitsItsColumnOnALongSequence)
{
    // Six objects over 20,000 frames, all missed but in frame 1: six-digit
    // sums and five-digit frame numbers; negative counts and norms.
    std::string gt, e = "1 70000 1 10 10 50 50\n1 70001 1 900 10 950 50\n";
    for (int f = 1; f <= 20000; ++f)
        for (int id = 1; id <= 6; ++id)
            gt += std::to_string(f) + " " + std::to_string(id * 10000) + " 1 " + std::to_string(id * 100) +
                " 10 " + std::to_string(id * 100 + 40) + " 50\n";
    Evaluate(gt.c_str(), e.c_str());
    ShowAt(823, 683);
    TStringGrid* errors = Grid("errout_sg");
    // ASSERT because the width checks mean something only once the six-digit sum is in the table.
    ASSERT_EQ(errors->Cells(1, 1), QStringLiteral("120000")) << "FN";
    ASSERT_TRUE(errors->Cells(1, 5).startsWith(QLatin1Char('-'))) << "CD";
    // Position 19999 is the last, frame 20000.
    Track()->setValue(19999);
    EXPECT_EQ(Find<QLabel>("lbl__frame_act")->text(), QStringLiteral("Frame 20000 / 20000"));
    EXPECT_EQ(Grid("frame_errors_sg")->Cells(2, 5), QStringLiteral("-1.000000")) << "CD of a frame";
    for (const char* name :
        {"sg_objects_data_gt", "sg_objects_data_e", "frame_errors_sg", "errout_sg", "Fmeas_sg", "IDmap_sg"})
        ExpectTextsFit(Grid(name));
    // The errors tables have no scroll bars: they show all their columns.
    for (const char* name : {"frame_errors_sg", "errout_sg"})
        EXPECT_GE(Grid(name)->width(), Grid(name)->ContentSize().width()) << name;
    auto* label = Find<QLabel>("lbl__frame_act");
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    // The first frame has both trackers: the F-measures and the map with them.
    Track()->setValue(0);
    ExpectTextsFit(Grid("Fmeas_sg"));
    EXPECT_EQ(TakeMessages(), QStringList());
}

TEST_F(WindowTest, OneMessageBoxForOnePressOnTheTrackBarsGroove)
{
    std::string gt;
    // Four hundred frames, loaded but never evaluated, so any browse answers with kEvaluate.
    for (int f = 1; f <= 400; ++f)
        gt += std::to_string(f) + " 1 1 0 0 10 10\n";
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", QString::fromStdString(dir_.write("gt.txt", gt))));
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load", QString::fromStdString(dir_.write("e.txt", gt))));
    ShowAt(823, 683);
    QSlider* track = Track();
    // Held on the groove right of the handle: one page step, then the
    // track bar would repeat it every 50 ms while the button stays down.
    QStyleOptionSlider option;
    // The style option is filled from the slider's own settings, so subControlRect returns the
    // groove the slider draws.
    option.initFrom(track);
    option.subControls = QStyle::SC_All;
    option.orientation = Qt::Horizontal;
    option.minimum = track->minimum();
    option.maximum = track->maximum();
    option.tickPosition = track->tickPosition();
    option.tickInterval = track->tickInterval();
    option.pageStep = track->pageStep();
    const QRect rail =
        track->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, track);
    // Five pixels inside the groove's right end, right of the handle at 0.
    const QPoint groove(rail.right() - 5, rail.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, groove, track->mapToGlobal(groove), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the press at once, without a real mouse.
    QApplication::sendEvent(track, &press);
    // The button stays down: whatever timers the track bar keeps fire, as
    // the first repeat (after its delay) and a few more would.
    for (int tick = 0; tick < 5; ++tick)
        for (const QAbstractEventDispatcher::TimerInfo& timer :
            QAbstractEventDispatcher::instance()->registeredTimers(track)) {
            QTimerEvent fired(timer.timerId);
            QApplication::sendEvent(track, &fired);
        }
    QApplication::processEvents();
    // The held press yields exactly one message.
    EXPECT_EQ(TakeMessages(), QStringList{kEvaluate});
    // The handle moved one page step and no further.
    EXPECT_EQ(track->value(), track->pageStep()) << "the handle does not walk on";
    QMouseEvent release(QEvent::MouseButtonRelease, groove, track->mapToGlobal(groove), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(track, &release);
    EXPECT_EQ(track->value(), track->pageStep());
}

TEST_F(WindowTest, FrameKeysBrowseFromAnyControlButAnEdit)
{
    std::string gt;
    // Two hundred frames: a page is max(200 / 50, 10) = 10 frames.
    for (int f = 1; f <= 200; ++f)
        gt += std::to_string(f) + " 1 1 0 0 10 10\n";
    Evaluate(gt.c_str(), gt.c_str());
    ShowAt(823, 683);
    Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    TStringGrid* grid = Grid("sg_objects_data_gt");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(Track()->value(), 1);
    QTest::keyClick(grid, Qt::Key_PageDown);
    // From position 1, PageDown moves 10 to position 11.
    EXPECT_EQ(Track()->value(), 11) << "a page: a 50th of the frames, at least 10";
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(Track()->value(), 10);
    QTest::keyClick(grid, Qt::Key_End);
    // End goes to the last position, 199, frame 200.
    EXPECT_EQ(Track()->value(), 199);
    EXPECT_EQ(Find<QLabel>("lbl__frame_act")->text(), QStringLiteral("Frame 200 / 200"));
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(Track()->value(), 0);
    // A threshold keeps its keys.
    auto* coverage = Find<QLineEdit>("lbl_ed_thresh_C");
    coverage->setFocus();
    // The line edit consumes Right and PageDown, so the slider stays at 0.
    QTest::keyClick(coverage, Qt::Key_Right);
    QTest::keyClick(coverage, Qt::Key_PageDown);
    EXPECT_EQ(Track()->value(), 0);
    EXPECT_EQ(TakeMessages(), QStringList());

    // The commands' keys.
    EXPECT_EQ(Item("mm_GT_Load")->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    EXPECT_EQ(Item("mm_E_Load")->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    EXPECT_EQ(Item("mm_eval_saveresult")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(Item("mm_VideoOpen")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    // The flag is cleared so the check below shows that F5 set it again.
    Main().evaluated = false;
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F5);
    // The flag is read only after WaitForEvaluation returns.
    Main().WaitForEvaluation();
    EXPECT_TRUE(Main().evaluated) << "F5 evaluates";
}

TEST_F(WindowTest, VideoFrameOffsetOfMotChallengeFiles)
{
    // Video frames 0 to 9 that show their number; GT frames 1 to 5.
    const std::string mp4 = dir_.path("seq/video.mp4");
    const QString gt = MotSequence("");
    // Ten video frames against GT frames 1 to 5.
    video_test::FfmpegVideo(mp4, 352, 288, 10, "-c:v mpeg4 -q:v 2 -g 3");
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", gt));
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load", gt));
    EvaluateSequence();
    ui_.OpenAnswer(QString::fromStdString(mp4), 2);
    Trigger("mm_VideoOpen");
    ASSERT_TRUE(Main().video_open);
    auto* offset = Find<QSpinBox>("vid_offset_sb");
    // Annotation frame f shows video frame f minus the offset: with offset 1, frame 1 shows 0 and
    // frame 5 shows 4.
    EXPECT_EQ(offset->value(), 1) << "MOTChallenge frames count from 1, a video's from 0";
    EXPECT_TRUE(VideoInfo().contains(QStringLiteral("Frame offset 1"))) << VideoInfo().toStdString();
    EXPECT_EQ(video_test::ImageFrameNumber(Picture()), 0) << "annotation frame 1";
    Track()->setValue(4);
    EXPECT_EQ(video_test::ImageFrameNumber(Picture()), 4) << "annotation frame 5";

    // The user's offset.
    offset->setValue(-3);
    EXPECT_EQ(video_test::ImageFrameNumber(Picture()), 8);
    offset->setValue(0);
    EXPECT_EQ(video_test::ImageFrameNumber(Picture()), 5);
    EXPECT_FALSE(VideoInfo().contains(QStringLiteral("Frame offset")));
    // Offset 6 puts frame 5 at video frame -1, before the video, so the picture is black.
    offset->setValue(6);
    EXPECT_TRUE(Black(Picture()));
    EXPECT_TRUE(
        VideoInfo().contains(QStringLiteral("Frame 5 (video frame -1) comes before the video's first frame")))
        << VideoInfo().toStdString();

    // A text file's frames are the video's own.
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", QString::fromStdString(dir_.write("gt.txt", kTenGt))));
    EXPECT_EQ(offset->value(), 0);
    EXPECT_EQ(TakeMessages(), QStringList());
}

TEST_F(WindowTest, DroppedFilesLoadTheSetsTheUserNamesAndOpenTheVideo)
{
    const QString gt = QString::fromStdString(dir_.write("gt.txt", kTenGt));
    const QString e = QString::fromStdString(dir_.write("e.txt", kTenE));
    const QString more = QString::fromStdString(dir_.write("more.txt", "11 3 1 0 0 10 10\n"));
    // Each event file takes a set choice, then a text answer; the answers are used in the order
    // gt.txt, e.txt, more.txt.
    ui_.ChoiceAnswer(QStringLiteral("Ground Truth"));
    ui_.TextAnswer(QStringLiteral("0"));
    ui_.ChoiceAnswer(QStringLiteral("Estimation"));
    ui_.TextAnswer(QStringLiteral("0"));
    ui_.ChoiceAnswer(QStringLiteral("Ground Truth"));
    ui_.TextAnswer(QStringLiteral("0"));
    // The video between the event files asks no question.
    Main().DropFiles({gt, QStringLiteral(ORVO_SAMPLE_DIR "/video.avi"), e, more});
    EXPECT_EQ(ui_.Questions().size(), 3) << "one question per event file, none for the video";
    EXPECT_TRUE(ui_.Questions()[0].contains(QStringLiteral("\"gt.txt\"")))
        << ui_.Questions()[0].toStdString();
    // The ten-frame GT holds 11 events, and more.txt adds one, making 12.
    EXPECT_EQ(Context().gt.event_count(), 12u) << "the first file loads, the next is added";
    EXPECT_EQ(Context().e.event_count(), 11u);
    EXPECT_TRUE(Main().video_open);
    EXPECT_EQ(Main().windowTitle(),
        QStringLiteral("GT gt.txt + more.txt, E e.txt, video video.avi - Orvo Tracking "
                       "Evaluator 1.3"));
    TakeMessages();

    // Skipped files change nothing.
    ui_.ChoiceAnswer(QStringLiteral("Skip"));
    Main().DropFiles({gt});
    EXPECT_EQ(Context().gt.event_count(), 12u);
}

TEST_F(WindowTest, RecentFilesOpenAgainWithTheirTypeAsked)
{
    const QString gt = QString::fromStdString(dir_.write("gt.txt", kTenGt));
    // The first load's text answer is 4; the set is then reset, leaving only the recent-file
    // entry.
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", gt, QStringLiteral("4")));
    Trigger("mm_GT_Reset");
    TakeMessages();
    const QList<QAction*> recent = Recent("mm_GT_Recent");
    ASSERT_EQ(recent.size(), 1);
    // The text answer 2 for the reload becomes the type of the loaded events.
    ui_.TextAnswer(QStringLiteral("2"));
    recent[0]->trigger();
    ASSERT_EQ(Context().gt.event_count(), 11u);
    EXPECT_EQ(Context().gt.events[0].type, 2);
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Ground Truth data from file was loaded to the GT set."));

    // A file gone since: its error, and the set as it was.
    QFile::remove(gt);
    ui_.TextAnswer(QStringLiteral("2"));
    recent[0]->trigger();
    const QStringList errors = TakeExceptions();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(gt)) << errors[0].toStdString();
    EXPECT_EQ(Context().gt.event_count(), 11u);
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Nothing was loaded: the Ground Truth set is unchanged."));
}

TEST_F(WindowTest, SaveFailuresAreShownWithThePathAndTheReason)
{
    Evaluate(kHandGt, kHandE);
    // A path inside a folder that does not exist; the message shows it with .txt added.
    const QString missing = QString::fromStdString(dir_.path("no-such-folder/result"));
    for (const char* item : {"mm_eval_saveresult", "mm_eval_savebrief_select"}) {
        ui_.SaveAnswer(missing);
        Trigger(item);
        const QStringList shown = TakeMessages();
        ASSERT_EQ(shown.size(), 1) << item;
        EXPECT_TRUE(shown[0].startsWith(
            QStringLiteral("The results could not be saved into \"%1.txt\": ").arg(missing)))
            << shown[0].toStdString();
        // Text past the prefix carries the reason.
        EXPECT_GT(shown[0].size(),
            QStringLiteral("The results could not be saved into \"%1.txt\": ").arg(missing).size())
            << "a reason";
        EXPECT_EQ(Main().StatusText(), QStringLiteral("The results failed to save."));
    }
}

TEST_F(WindowTest, ALargeDenseReportIsWrittenOnlyWhenTheUserSaysSo)
{
    // 3,200 objects and 3,000 trackers that never meet: some 9.6 million
    // cells in each dense table.
    std::string gt, e;
    // 3,200 objects times 3,000 trackers, 9.6 million cells per dense table.
    for (int i = 1; i <= 3200; ++i)
        gt += std::to_string(i) + " " + std::to_string(i) + " 1 0 0 10 10\n";
    for (int i = 1; i <= 3000; ++i)
        e += std::to_string(i) + " " + std::to_string(100000 + i) + " 1 500 500 510 510\n";
    Evaluate(gt.c_str(), e.c_str());
    const QString report = QString::fromStdString(dir_.path("report.txt"));

    ui_.SaveAnswer(report);
    // The size question is cancelled: no file is written.
    ui_.Cancel(TScriptedUiServices::Kind::Choice);
    Trigger("mm_eval_saveresult");
    ASSERT_EQ(ui_.Questions().size(), 1);
    EXPECT_TRUE(ui_.Questions()[0].contains(QStringLiteral("3,000 trackers x 3,200 objects")))
        << ui_.Questions()[0].toStdString();
    EXPECT_FALSE(QFile::exists(report));
    EXPECT_EQ(Main().StatusText(), QStringLiteral("The results were not saved."));

    ui_.SaveAnswer(report);
    // The sparse form lists only pairs that met and stays under two million bytes.
    ui_.ChoiceAnswer(QStringLiteral("Write sparse"));
    Trigger("mm_eval_saveresult");
    const std::string sparse = TempDir::read(report.toStdString());
    EXPECT_NE(sparse.find("pairs that met"), std::string::npos);
    EXPECT_LT(sparse.size(), 2000000u);

    // The form chosen in the menu is used without a question, and kept.
    Item("mm_eval_maps_none")->trigger();
    ui_.SaveAnswer(report);
    Trigger("mm_eval_saveresult");
    EXPECT_EQ(ui_.Questions().size(), 2);
    EXPECT_EQ(TempDir::read(report.toStdString()).find("Identification map"), std::string::npos);
    EXPECT_EQ(QSettings().value(QStringLiteral("save/maps")).toString(), QStringLiteral("none"));
}

TEST_F(WindowTest, ZoomFitsOrShowsPixelForPixelAndGoesBelowTheWholePicture)
{
    ShowAt(1100, 800);
    auto* zoom = Find<TZoomPanel>("vid_zp");
    const QRect area = zoom->ChildrenArea();
    ASSERT_EQ(Picture()->xsize, 720);
    Item("mm_VideoActualSize")->trigger();
    // Actual size sets the scale relative to fit at 720 over the area width; for an area 900 wide,
    // 0.8.
    EXPECT_DOUBLE_EQ(zoom->Zoom().XScale, 720.0 / area.width()) << "one picture pixel a screen pixel";
    Item("mm_VideoFit")->trigger();
    EXPECT_DOUBLE_EQ(zoom->Zoom().XScale, 1.0);
    EXPECT_EQ(Item("mm_VideoFit")->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));
    EXPECT_EQ(Item("mm_VideoActualSize")->shortcut(), QKeySequence(QStringLiteral("Ctrl+1")));
    // Zooming out goes on below the whole picture.
    zoom->Scale(area.width() / 2, area.height() / 2, area.height() / 2);
    EXPECT_LT(zoom->Zoom().XScale, 1.0);
}
