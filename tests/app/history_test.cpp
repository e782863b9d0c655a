// The history window and the help window.
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTimer>

#include "app/app_fixture.h"
#include "app/file_names.h"

// Lines longer than 1023 characters are split: 1500 becomes 1023 + 477. A line of exactly 1023
// followed by CRLF adds no empty piece. A blank line stays an empty entry, and a missing file
// gives an empty list.
TEST(HistoryFile, ReadsLinesInPiecesOf1023Characters)
{
    TempDir dir;
    const std::string long_line(1500, 'x');
    const std::string exact(1023, 'y');
    const QString path = QString::fromStdString(
        dir.write("history.txt", "1.3 release\n\n" + long_line + "\n" + exact + "\r\nlast line"));
    const QStringList lines = ReadHistoryFile(path);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("1.3 release"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2].size(), 1023);
    EXPECT_EQ(lines[3].size(), 477);
    EXPECT_EQ(lines[4].size(), 1023) << "its line break is no line of its own";
    EXPECT_EQ(lines[5], QStringLiteral("last line"));
    EXPECT_TRUE(ReadHistoryFile(QString::fromStdString(dir.path("none.txt"))).isEmpty());
}

// The trailing newline does not reach the text, and a missing file leaves it empty.
TEST(HistoryWindow, ShowsTheFileOrNothing)
{
    TempDir dir;
    Tfrm_History shown(QString::fromStdString(dir.write("history.txt", "a\nb\n")));
    EXPECT_EQ(shown.findChild<QPlainTextEdit*>(QStringLiteral("mem_History"))->toPlainText(),
        QStringLiteral("a\nb"));
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Evaluator History"));
    EXPECT_EQ(shown.size(), QSize(511, 442));
    Tfrm_History empty(QString::fromStdString(dir.path("missing.txt")));
    EXPECT_TRUE(empty.findChild<QPlainTextEdit*>(QStringLiteral("mem_History"))->toPlainText().isEmpty());
}

// The working directory first, then the installed copy beside the program's
// folder (../share/orvo-evaluator/), else the name as given.
TEST(DataFiles, WorkingDirectoryFirstThenTheInstalledCopy)
{
    // The test creates the installed folder if needed and removes it only if it made it. It also
    // restores the working directory, because other tests depend on both.
    TempDir dir;
    const QString installed_dir =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/orvo-evaluator"));
    const bool made = !QDir(installed_dir).exists();
    ASSERT_TRUE(QDir().mkpath(installed_dir));
    const QString name = QStringLiteral("orvo-data-file-test.txt");
    QFile installed(installed_dir + QLatin1Char('/') + name);
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.close();
    const QString previous = QDir::currentPath();
    // An empty name gives the temporary directory itself.
    QDir::setCurrent(QString::fromStdString(dir.path("")));
    EXPECT_EQ(DataFileName(name), installed.fileName());
    dir.write(name.toStdString(), "here");
    EXPECT_EQ(DataFileName(name), name) << "the working directory's own comes first";
    EXPECT_EQ(DataFileName(QStringLiteral("missing.txt")), QStringLiteral("missing.txt"));
    QDir::setCurrent(previous);
    installed.remove();
    if (made) QDir(installed_dir).removeRecursively();
}

TEST_F(AppTest, HistoryItemShowsTheWindowModally)
{
    bool shown = false;
    // The zero timer runs inside the modal loop that trigger starts. It records the state and
    // closes the window, so trigger returns.
    QTimer::singleShot(0, forms_->frm_History.get(), [&] {
        shown = forms_->frm_History->isVisible() && forms_->frm_History->isModal();
        forms_->frm_History->close();
    });
    Item("mm_help_history")->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(AppTest, HelpShowsTheHtmlFileOrSaysItIsMissing)
{
    // The help file first points into the empty fixture directory. This yields one error message
    // naming the file, and the second trigger opens the written HTML.
    EXPECT_EQ(Main().HelpFile(), QStringLiteral("ORVO_EVALUATOR.HLP"));
    Main().SetHelpFile(QString::fromStdString(dir_.path("ORVO_EVALUATOR.HLP")));
    Item("mm_help_evaluator")->trigger();
    const QStringList missing = TakeMessages();
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing[0].contains(QStringLiteral("ORVO_EVALUATOR.HLP"))) << missing[0].toStdString();
    EXPECT_EQ(ui_.Requests().back().caption, QStringLiteral("Error"));

    dir_.write("ORVO_EVALUATOR.HLP",
        "<html><body><h1>Loading sets</h1><p>FP counts boxes on nothing.</p></body></html>");
    Item("mm_help_evaluator")->trigger();
    auto* window = Main().findChild<QDialog*>(QStringLiteral("HelpWindow"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvo Tracking Evaluator Help"));
    EXPECT_TRUE(
        window->findChild<QTextBrowser*>()->toPlainText().contains(QStringLiteral("FP counts boxes")));
    EXPECT_EQ(TakeMessages(), QStringList());
}
