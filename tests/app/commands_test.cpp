// Set commands, the "Add objects" dialog, the type list and the frame
// browser's guards.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

#include "app/app_fixture.h"

namespace {

// The exact texts of the message boxes the window raises.
const QString kNoGt = QStringLiteral("No data in GT set. Load them first.");
const QString kNoE = QStringLiteral("No data in E set. Load them first.");
const QString kChanged = QStringLiteral("Evaluation parameters have changed. Evaluate the sequence again.");
const QString kEvaluate = QStringLiteral("Evaluate the sequence first.");

} // namespace

// Each guard of the frame browser in turn: no GT, no E, not evaluated, then parameters changed;
// each is cleared to reach the next.
TEST_F(AppTest, FrameBrowserRefusesInItsOrder)
{
    auto* track = Find<QSlider>("tb_frame");
    auto* label = Find<QLabel>("lbl__frame_act");
    // With no sets the browser refuses with an Error box and shows "Frame 0 / 0".
    Main().DisplayFrameInfo();
    EXPECT_EQ(TakeMessages(), QStringList{kNoGt});
    EXPECT_EQ(label->text(), QStringLiteral("Frame 0 / 0"));
    EXPECT_EQ(ui_.Requests().back().caption, QStringLiteral("Error"));

    const QString gt = QString::fromStdString(dir_.write("gt.txt", kHandGt));
    const QString e = QString::fromStdString(dir_.write("e.txt", kHandE));
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", gt));
    // Loading sets the track bar to 0, where it already was, so no box appears.
    EXPECT_EQ(TakeMessages(), QStringList()) << "the track bar stayed at 0";
    // The label shows the first GT frame plus the track bar's value: value 1 after a first frame
    // of 1 is frame 2 of 2.
    track->setValue(1);
    EXPECT_EQ(label->text(), QStringLiteral("Frame 2 / 2"));
    EXPECT_EQ(TakeMessages(), QStringList{kNoE});

    ASSERT_FALSE(LoadThroughDialog("mm_E_Load", e));
    track->setValue(0);
    EXPECT_EQ(label->text(), QStringLiteral("Frame 1 / 2"));
    EXPECT_EQ(TakeMessages(), QStringList{kEvaluate});

    auto* coverage = Find<QLineEdit>("lbl_ed_thresh_C");
    // A changed threshold confirmed with Enter marks the parameters changed.
    coverage->setText(QStringLiteral("0.5"));
    PressEnter(coverage);
    EXPECT_EQ(TakeMessages(), QStringList{kChanged});

    // Leaving the edit for another control asks the same.
    Main().show();
    // Focus only moves, and the edit only loses it, in an active window.
    Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    coverage->setFocus(Qt::OtherFocusReason);
    Find<QLineEdit>("lbl_ed_thresh_occlusion")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(TakeMessages(), QStringList{kChanged});

    // Evaluating clears params_changed, so Enter on the same text evaluates the frame with no box.
    EvaluateSequence();
    EXPECT_FALSE(Main().params_changed);
    PressEnter(coverage);
    EXPECT_EQ(TakeMessages(), QStringList());
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Frame Evaluation done."));
}

// Evaluation stays disabled until both sets hold data, and is disabled again when either is reset.
TEST_F(AppTest, SetCommandsEnableEvaluationOnlyWithBothSets)
{
    const QString gt = QString::fromStdString(dir_.write("gt.txt", kHandGt));
    const QString e = QString::fromStdString(dir_.write("e.txt", kHandE));
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load", e));
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Estimation data from file was added to the E set."));
    EXPECT_FALSE(Item("mm_eval_sequence")->isEnabled());
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", gt));
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Ground Truth data from file was loaded to the GT set."));
    EXPECT_TRUE(Item("mm_eval_sequence")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>("evaluate_tb")->isEnabled());
    // The sequence is named by the GT file.
    EXPECT_EQ(Main().sequence_name, gt);

    // Adding the same file again doubles the three events to six.
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Add", gt));
    EXPECT_EQ(Context().gt.event_count(), 6u);
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Ground Truth data from file was added to the GT set."));

    Item("mm_E_Reset")->trigger();
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Estimation set was reset."));
    EXPECT_FALSE(Item("mm_eval_sequence")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>("evaluate_tb")->isEnabled());

    // Load to Set reads the file before the set is emptied: Cancel leaves it
    // as it was, and the status bar says so.
    CancelDialog("mm_GT_Load");
    // The cancelled Load kept the six events.
    EXPECT_EQ(Context().gt.event_count(), 6u);
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Nothing was loaded: the Ground Truth set is unchanged."));
    // The types list still holds the one type of the kept events.
    EXPECT_EQ(Find<QListWidget>("lb_types")->count(), 1);
}

TEST_F(AppTest, TrackBarFollowsTheGtFrames)
{
    // One hundred frames, 100 to 199, one line each.
    std::string many;
    for (int f = 100; f < 200; ++f)
        many += std::to_string(f) + " 1 1.0 0 0 10 10\n";
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", QString::fromStdString(dir_.write("gt.txt", many))));
    auto* track = Find<QSlider>("tb_frame");
    // The maximum is the frame count less one; 100 frames give ticks every 2, and the 49 frames
    // below give none.
    EXPECT_EQ(track->maximum(), 99);
    EXPECT_EQ(track->tickInterval(), 2);
    EXPECT_EQ(Find<QLabel>("lbl__frame_act")->text(), QStringLiteral("Frame 100 / 199"));
    track->setValue(60);
    // Clears the boxes raised by moving the bar, so the next check sees only the reload's.
    TakeMessages();

    std::string few;
    for (int f = 0; f < 49; ++f)
        few += std::to_string(f) + " 1 1.0 0 0 10 10\n";
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", QString::fromStdString(dir_.write("few.txt", few))));
    EXPECT_EQ(track->maximum(), 48);
    EXPECT_EQ(track->tickInterval(), 0);
    // Loading anew puts the bar back at 0.
    EXPECT_EQ(track->value(), 0);
    EXPECT_EQ(TakeMessages(), QStringList()) << "a set loaded anew moves the track bar without a box";
}

TEST_F(AppTest, AddDialogOffsetsAsksForTextTypesOnlyAndKeepsItsSettings)
{
    // Two events with ids 1 and 2.
    const QString ids = QString::fromStdString(dir_.write("ids.txt", "1 1 1 0 0 5 5\n1 2 1 9 9 19 19\n"));
    auto* offset = Add().findChild<QLineEdit*>(QStringLiteral("offset_ed"));
    struct Case {
        const char* offset;
        std::vector<int32_t> ids;
    };
    // Only a positive offset is added: "5" gives 6 and 7, while "-3" leaves 1 and 2 and does not
    // give -2 and -1; "0" and "abc" leave them as well.
    for (const Case& c : {Case{"5", {6, 7}}, Case{"-3", {1, 2}}, Case{"0", {1, 2}}, Case{"abc", {1, 2}}}) {
        offset->setText(QLatin1String(c.offset));
        // The answer "4" to the type question gives every event of the text file type 4.
        ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", ids, QStringLiteral("4")));
        ASSERT_EQ(Context().gt.event_count(), 2u);
        EXPECT_EQ(Context().gt.events[0].id, c.ids[0]) << c.offset;
        EXPECT_EQ(Context().gt.events[1].id, c.ids[1]) << c.offset;
        EXPECT_EQ(Context().gt.events[0].type, 4);
    }
    // The offset's text, even one that was not used, stays for the next load.
    EXPECT_EQ(offset->text(), QStringLiteral("abc"));
    // Each load asks the file first and the type second.
    EXPECT_EQ(ui_.Requests()[1].caption, QStringLiteral("Event type"));
    EXPECT_EQ(ui_.Requests()[1].text, QStringLiteral("Set the type of loaded events [integer value]."));
    EXPECT_EQ(ui_.Requests()[0].caption, QStringLiteral("File with Ground Truth Events"));
    // The filter is a list of description and pattern pairs, each separated by '|'.
    EXPECT_TRUE(ui_.Requests()[0].text.startsWith(
        QStringLiteral("Text files (*.txt)|*.txt|XML files (*.xml)|*.xml|")))
        << ui_.Requests()[0].text.toStdString();
    EXPECT_TRUE(ui_.Requests()[0].text.endsWith(
        QStringLiteral("|MOTChallenge files (*.txt *.csv)|*.txt;*.csv|KITTI tracking labels (*.txt)|*.txt|"
                       "BDD100K box tracking (*.json)|*.json|All files (*)|*")));
    EXPECT_EQ(Add().windowTitle(), QStringLiteral("Load Ground Truth Events"));

    // An XML file is not asked about; a name ending in upper-case XML is text.
    const std::string xml = TempDir::read(ORVO_SAMPLE_DIR "/gt.xml");
    // std::nullopt scripts no type answer, since an .xml file is not asked for one.
    ASSERT_FALSE(
        LoadThroughDialog("mm_E_Load", QString::fromStdString(dir_.write("e.xml", xml)), std::nullopt));
    EXPECT_GT(Context().e.event_count(), 0u);
    // Only a lower-case ".xml" is XML: "e.XML" is read as text and needs its type "2".
    ASSERT_FALSE(LoadThroughDialog(
        "mm_E_Add", QString::fromStdString(dir_.write("e.XML", "1 3 1 0 0 5 5\n")), QStringLiteral("2")));

    auto* interpolate = Add().findChild<QCheckBox*>(QStringLiteral("interpolate_chb"));
    interpolate->setChecked(true);
    offset->setText(QStringLiteral("0"));
    // Key boxes at frames 10 and 13 with interpolation on give boxes for frames 10 to 13.
    ASSERT_FALSE(LoadThroughDialog(
        "mm_GT_Load", QString::fromStdString(dir_.write("key.txt", "10 1 1 0 0 5 5\n13 1 1 30 0 35 5\n"))));
    ASSERT_EQ(Context().gt.event_count(), 4u) << "frames 10 to 13";
    // The second event, frame 11, lies between the key boxes' x0 of 0 and 30.
    EXPECT_EQ(Context().gt.events[1].x0, 8);
    EXPECT_TRUE(interpolate->isChecked());
}

TEST_F(AppTest, AddDialogReadsAFileAsTheChosenFormat)
{
    // A MOTChallenge Ground Truth separated by spaces: read as such by
    // default, with the warning; as the text format's numeric lines when
    // chosen, and the choice stays for the next file.
    const QString spaced = QString::fromStdString(
        dir_.write("spaced.txt", "1 1 10 10 20 20 1 1 1\n2 1 12 10 20 20 1 1 1\n"));
    auto* format = Add().findChild<QComboBox*>(QStringLiteral("format_cb"));
    ASSERT_NE(format, nullptr);
    // Automatic is the default format.
    EXPECT_EQ(format->currentText(), QStringLiteral("Automatic"));
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", spaced));
    ASSERT_EQ(Context().gt.event_count(), 2u);
    // Read as MOTChallenge, x1 is left plus width: 10 + 20 = 30.
    EXPECT_EQ(Context().gt.events[0].x1, 30) << "left + width";
    EXPECT_TRUE(Main().StatusText().contains(QStringLiteral("read as a MOTChallenge file")))
        << Main().StatusText().toStdString();

    format->setCurrentText(QStringLiteral("Text event file"));
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", spaced));
    ASSERT_EQ(Context().gt.event_count(), 2u);
    // Read as the text format, the sixth number, 20, is x1 itself.
    EXPECT_EQ(Context().gt.events[0].x1, 20) << "the sixth number";
    EXPECT_FALSE(Main().StatusText().contains(QStringLiteral("MOTChallenge")));
    EXPECT_EQ(format->currentText(), QStringLiteral("Text event file"));
}

TEST_F(AppTest, AddDialogStaysOpenAndMergesNothingWhenLoadFails)
{
    const QString good = QString::fromStdString(dir_.write("gt.txt", kHandGt));
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", good));
    const QString name = Main().sequence_name;

    // Unreadable file: an error box naming it, nothing merged, dialog open.
    const QString missing = QString::fromStdString(dir_.path("missing.txt"));
    // True means the dialog stayed open: the load failed.
    EXPECT_TRUE(LoadThroughDialog("mm_GT_Add", missing));
    const QStringList errors = TakeExceptions();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(missing)) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("cannot be opened"))) << errors[0].toStdString();
    // Still the three events of the first load.
    EXPECT_EQ(Context().gt.event_count(), 3u);
    EXPECT_EQ(Main().sequence_name, name);

    // A type that is no integer.
    EXPECT_TRUE(LoadThroughDialog("mm_GT_Add", good, QStringLiteral("two")));
    EXPECT_EQ(TakeExceptions(), QStringList{QStringLiteral("'two' is not a valid integer value")});
    EXPECT_EQ(Context().gt.event_count(), 3u);

    // Cancelling the file dialog leaves the dialog open.
    ui_.Cancel(TScriptedUiServices::Kind::Open);
    bool stayed = false;
    // Runs inside the modal dialog: clicking Load meets the cancelled file dialog, and the
    // dialog's visibility is read before Cancel closes it so the trigger can return.
    QTimer::singleShot(0, &Add(), [&] {
        Add().findChild<QPushButton*>(QStringLiteral("load_bt"))->click();
        stayed = Add().isVisible();
        Add().findChild<QPushButton*>(QStringLiteral("cancel_bt"))->click();
    });
    Item("mm_GT_Add")->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Context().gt.event_count(), 3u);
}

TEST_F(AppTest, TypeListSortsAsTextAndItsClickDropsTheResults)
{
    ASSERT_FALSE(LoadThroughDialog(
        "mm_GT_Load", QString::fromStdString(dir_.write("a.txt", "1 1 1 0 0 10 10\n")), QStringLiteral("2")));
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Add",
        QString::fromStdString(dir_.write("b.txt", "1 2 1 20 0 30 10\n")), QStringLiteral("10")));
    ASSERT_FALSE(LoadThroughDialog(
        "mm_GT_Add", QString::fromStdString(dir_.write("c.txt", "1 3 1 40 0 50 10\n")), QStringLiteral("1")));
    ASSERT_FALSE(LoadThroughDialog(
        "mm_E_Load", QString::fromStdString(dir_.write("e.txt", "1 7 1 0 0 10 10\n")), QStringLiteral("1")));
    auto* types = Find<QListWidget>("lb_types");
    ASSERT_EQ(types->count(), 3);
    // Types sort as text: "1", "10", "2".
    EXPECT_EQ(
        types->item(0)->text() + types->item(1)->text() + types->item(2)->text(), QStringLiteral("1102"));
    // Every type starts selected.
    EXPECT_EQ(types->selectedItems().size(), 3);

    EvaluateSequence();
    // Cell (1, 1) of the error grid counts the missed objects.
    EXPECT_EQ(Grid("errout_sg")->Cells(1, 1), QStringLiteral("2")) << "two objects of the three missed";
    EXPECT_TRUE(Item("mm_eval_saveresult")->isEnabled());

    // Changing the selection drops the results and asks for a new evaluation.
    types->item(0)->setSelected(false); // type 1 left out
    EXPECT_FALSE(Main().evaluated);
    EXPECT_FALSE(Item("mm_eval_saveresult")->isEnabled());
    EXPECT_EQ(TakeMessages(), QStringList{kEvaluate});
    // The types left selected, in the list's order.
    EXPECT_EQ(Context().types, std::vector<int32_t>({10, 2}));

    types->clearSelection();
    TakeMessages();
    // An empty selection filters nothing, so the same two objects are missed again.
    EXPECT_TRUE(Context().types.empty()) << "no selection: no user filter";
    EvaluateSequence();
    EXPECT_EQ(Grid("errout_sg")->Cells(1, 1), QStringLiteral("2"));
}

TEST_F(AppTest, BadThresholdStopsTheCommandWithNoStaleFrameLeft)
{
    const QString gt = QString::fromStdString(dir_.write("gt.txt", kHandGt));
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", gt));
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load", QString::fromStdString(dir_.write("e.txt", kHandE))));
    EvaluateSequence();
    ASSERT_TRUE(Main().evaluated);

    auto* coverage = Find<QLineEdit>("lbl_ed_thresh_C");
    // The point locale reads "0.33", so a comma makes the text no number.
    coverage->setText(QStringLiteral("0,33")); // not a number in the point locale
    EvaluateSequence();
    EXPECT_EQ(TakeExceptions(), QStringList{QStringLiteral("Coverage threshold: '0,33' is not a number")});
    EXPECT_TRUE(Main().evaluated) << "a refused evaluation changes nothing";
    EXPECT_TRUE(Item("mm_eval_saveresult")->isEnabled());

    // The coverage text is still "0,33" during this reload; one error box is expected with it.
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", gt));
    EXPECT_EQ(TakeExceptions().size(), 1);
    EXPECT_FALSE(Main().evaluated);
    EXPECT_FALSE(Item("mm_eval_saveresult")->isEnabled());
    // The reload emptied every frame record, so no boxes of the former sets remain.
    for (const orvoFrameEval& record : Context().frames) {
        EXPECT_EQ(record.gt.count(), 0u);
        EXPECT_EQ(record.e.count(), 0u);
    }
    // After the reload the browser asks for a new evaluation again.
    Grid("sg_objects_data_gt")->Clicked();
    Main().DisplayFrameInfo();
    EXPECT_EQ(TakeMessages(), QStringList{kChanged});
}

TEST_F(AppTest, LoadEventFileAsksTheTypeOfTextFilesOnly)
{
    const QString text = QString::fromStdString(dir_.write("a.txt", "1 1 1 0 0 10 10\n"));
    orvoEventSet set;
    ui_.TextAnswer(QStringLiteral("3"));
    // A type of -1 asks the user for it; the "3" answered becomes every event's type.
    Main().LoadEventFile(text, &set, -1);
    ASSERT_EQ(set.event_count(), 1u);
    EXPECT_EQ(set.events[0].type, 3);
    EXPECT_EQ(ui_.Requests().back().caption, QStringLiteral("Event type"));
    // LoadEventFile leaves the status bar at its loading text.
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Loading data ..."));

    // Requests counted here show that the two loads below ask nothing more.
    const size_t asked = ui_.Requests().size();
    Main().LoadEventFile(text, &set, 5);
    EXPECT_EQ(set.events[0].type, 5);
    Main().LoadEventFile(QStringLiteral(ORVO_SAMPLE_DIR "/gt.xml"), &set, -1);
    EXPECT_GT(set.event_count(), 1u);
    EXPECT_EQ(ui_.Requests().size(), asked) << "a given type and an XML file ask nothing";

    const QString missing = QString::fromStdString(dir_.path("missing.txt"));
    // A missing file throws std::runtime_error whose text names the path.
    try {
        Main().LoadEventFile(missing, &set, 0);
        ADD_FAILURE() << "a missing file loads";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(missing)) << e.what();
    }
}

TEST_F(AppTest, WarningsOfTheAddedFileStayInTheStatusBar)
{
    const QString gt = QString::fromStdString(dir_.write("gt.txt", kHandGt));
    // The dialog reports a file its reader had remarks on.
    QTimer::singleShot(0, &Add(), [&] {
        TAddHost& host = Main();
        host.FileAdded(gt, {"\"gt.txt\": first remark", "second", "third"});
        Add().accept();
    });
    Trigger("mm_GT_Add");
    // Only the first remark is shown; the rest are counted as "(2 more)".
    EXPECT_EQ(Main().StatusText(),
        QStringLiteral("Ground Truth data from file was added to the GT set. Warning: \"gt.txt\": first "
                       "remark (2 more)"));
    EXPECT_EQ(Main().sequence_name, gt);

    CancelDialog("mm_GT_Add");
    // After a cancelled Add the status bar shows the added message with no warning.
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Ground Truth data from file was added to the GT set."));

    // What the text reader itself says of a file with a line in no known form.
    const QString odd = QString::fromStdString(dir_.write("odd.txt", std::string(kHandGt) + "oops, a note\n"));
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load", odd));
    EXPECT_TRUE(Main().StatusText().contains(QStringLiteral("Warning: ")) &&
        Main().StatusText().contains(QStringLiteral("oops, a note")))
        << Main().StatusText().toStdString();
}
