// Saving sets and results: file names, the remembered brief file, and the
// report matching the console's byte for byte.
#include <QMenu>
#include <cstdlib>
#include <filesystem>

#include "app/app_fixture.h"

namespace {

// Fixture for saving through the menus, with answers to the save dialog scripted through ui_
// before each trigger.
class SavingTest : public AppTest {
protected:
    void Evaluate()
    {
        // The inputs are written as gt.txt and e.txt in the scratch folder; the later tests read
        // those names back and aim saves at them.
        ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", QString::fromStdString(dir_.write("gt.txt", kHandGt))));
        ASSERT_FALSE(LoadThroughDialog("mm_E_Load", QString::fromStdString(dir_.write("e.txt", kHandE))));
        EvaluateSequence();
    }
    QString Path(const char* name) { return QString::fromStdString(dir_.path(name)); }
    // Counts newline characters, so a last line without a trailing '\n' does not count.
    static int Lines(const std::string& text)
    {
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
};

} // namespace

TEST_F(SavingTest, SetNamesAreCutBeforeTheLastDot)
{
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", QString::fromStdString(dir_.write("in.txt", kHandGt))));
    // The second argument picks the filter, counting from 1 in "TXT|*.txt|XML|*.xml": 1 is TXT, 2
    // is XML.
    ui_.SaveAnswer(Path("set.old.txt"), 1);
    Item("mm_GT_Save")->trigger();
    // "set.old.txt" is cut at its last dot only, so the status names "set.old" while the file is
    // written as set.old.txt.
    EXPECT_EQ(Main().StatusText(),
        QStringLiteral("Ground Truth set was saved into file ") + Path("set.old") + QStringLiteral("."));
    EXPECT_TRUE(std::filesystem::exists(dir_.path("set.old.txt")));
    EXPECT_EQ(ui_.Requests().back().caption, QStringLiteral("Save Ground Truth set into file."));
    EXPECT_EQ(ui_.Requests().back().text, QStringLiteral("TXT|*.txt|XML|*.xml"));

    // A name without a suffix gets the chosen filter's, here .xml, though the status shows the
    // name as typed.
    ui_.SaveAnswer(Path("plain"), 2);
    Item("mm_E_Save")->trigger();
    EXPECT_EQ(Main().StatusText(),
        QStringLiteral("Estimation set was saved into file ") + Path("plain") + QStringLiteral("."));
    EXPECT_TRUE(std::filesystem::exists(dir_.path("plain.xml")));

    // A folder that does not exist makes the save fail and sets the failure status.
    ui_.SaveAnswer(Path("no-such-dir/set.txt"), 1);
    Item("mm_GT_Save")->trigger();
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Ground Truth set failed to save."));

    // After a cancel the status is still the earlier failure text: nothing is written and nothing
    // is reported.
    ui_.Cancel(TScriptedUiServices::Kind::Save);
    Item("mm_GT_Save")->trigger();
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Ground Truth set failed to save."))
        << "cancel changes nothing";
}

TEST_F(SavingTest, ReportGetsTxtAndBriefLinesGoToTheLastChosenFile)
{
    Evaluate();
    // The full report always gets .txt, so "res" is saved as res.txt.
    ui_.SaveAnswer(Path("res"));
    Item("mm_eval_saveresult")->trigger();
    EXPECT_EQ(Main().StatusText(),
        QStringLiteral("The results were saved into file ") + Path("res.txt") + QStringLiteral("."));
    // The report names the sequence, which is the E file's name.
    EXPECT_NE(TempDir::read(dir_.path("res.txt")).find("e.txt"), std::string::npos) << "the sequence name";
    EXPECT_EQ(ui_.Requests().back().caption, QStringLiteral("Save final results into file."));

    // The brief file also ends in .txt: "first.xml" is written as first.txt, which is what is read
    // back below.
    ui_.SaveAnswer(Path("first.xml"));
    Item("mm_eval_savebrief_select")->trigger();
    EXPECT_EQ(ui_.Requests().back().caption, QStringLiteral("Save final results i brief version into file."));
    EXPECT_TRUE(Item("mm_eval_savebrief_last")->isEnabled());
    ui_.SaveAnswer(Path("second"));
    Item("mm_eval_savebrief_select")->trigger();
    // Each select writes one header and one line and remembers the file; the three "last" triggers
    // then each append a line to second.txt, giving 2 + 3 = 5.
    EXPECT_EQ(Main().last_brief_file, Path("second.txt"));
    for (int i = 0; i < 3; ++i)
        Item("mm_eval_savebrief_last")->trigger();
    EXPECT_EQ(Lines(TempDir::read(dir_.path("first.txt"))), 2) << "header and one line";
    EXPECT_EQ(Lines(TempDir::read(dir_.path("second.txt"))), 5) << "header and four lines";
    EXPECT_EQ(Main().StatusText(),
        QStringLiteral("The results were saved into file ") + Path("second.txt") + QStringLiteral("."));

    // A new set disables the items, but the remembered file stays.
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load", QString::fromStdString(dir_.path("e.txt"))));
    EXPECT_FALSE(Item("mm_eval_saveresult")->isEnabled());
    EXPECT_FALSE(Find<QMenu>("mm_eval_savebrief")->menuAction()->isEnabled());
    EXPECT_EQ(Main().last_brief_file, Path("second.txt"));

    // The remembered name becomes missing-dir/brief.txt even though that save fails.
    ui_.SaveAnswer(Path("missing-dir/brief"));
    Item("mm_eval_savebrief_select")->trigger();
    EXPECT_EQ(Main().StatusText(), QStringLiteral("The results failed to save."));
    EXPECT_EQ(Main().last_brief_file, Path("missing-dir/brief.txt"));
}

TEST_F(SavingTest, ReportOfTheSampleEqualsTheConsolesByteForByte)
{
    // Both programs read the same sample GT and tracker files.
    const QString gt = QStringLiteral(ORVO_SAMPLE_DIR "/gt.txt");
    const QString tracker = QStringLiteral(ORVO_SAMPLE_DIR "/tracker.txt");
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", gt));
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load", tracker));
    EvaluateSequence();
    ui_.SaveAnswer(Path("window.txt"));
    Item("mm_eval_saveresult")->trigger();

    const std::string console = dir_.path("console.txt");
    // --name gives the console the tracker path as its sequence name, the same name the window
    // uses, so the headers agree.
    const std::string command = std::string(ORVO_CONSOLE) + " --name '" + tracker.toStdString() + "' -r '" +
        console + "' '" + gt.toStdString() + "' '" + tracker.toStdString() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string ours = TempDir::read(dir_.path("window.txt"));
    // More than 1000 bytes, so two empty or trivially short reports cannot pass as equal.
    EXPECT_GT(ours.size(), 1000u);
    EXPECT_EQ(ours, TempDir::read(console));
}

TEST_F(SavingTest, ResultsAreNeverSavedOverAnInputFile)
{
    Evaluate();
    const std::string gt_before = TempDir::read(dir_.path("gt.txt"));
    const std::string e_before = TempDir::read(dir_.path("e.txt"));
    // The same files under other names: a relative path and a symbolic link.
    std::filesystem::create_symlink(dir_.path("e.txt"), dir_.path("link.txt"));
    const struct {
        const char* item;
        QString answer;
    } cases[] = {
        {"mm_eval_saveresult", Path("gt.txt")},
        {"mm_eval_saveresult", Path("sub/../e")},
        {"mm_eval_savebrief_select", Path("link.xml")},
    };
    std::filesystem::create_directory(dir_.path("sub"));
    for (const auto& c : cases) {
        ui_.SaveAnswer(c.answer);
        Item(c.item)->trigger();
        // Each refused save shows exactly one error box saying the file belongs to a loaded set.
        const QStringList shown = TakeExceptions();
        ASSERT_EQ(shown.size(), 1) << c.item << " " << c.answer.toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("of a loaded set"))) << shown[0].toStdString();
    }
    EXPECT_EQ(TempDir::read(dir_.path("gt.txt")), gt_before);
    EXPECT_EQ(TempDir::read(dir_.path("e.txt")), e_before);
    // The brief select was refused, so no file is remembered and the "last" item stays off.
    EXPECT_FALSE(Item("mm_eval_savebrief_last")->isEnabled()) << "a refused file is not remembered";
}
