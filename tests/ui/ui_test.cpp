// The platform's UI layer: filters, the handler wrapper, the scripted
// services and the string grid.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSlider>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/ui/orvo_handler.h"
#include "platform/ui/orvo_scripted_ui_services.h"
#include "platform/ui/orvo_string_grid.h"
#include "platform/ui/orvo_ui_services.h"
#include "platform/ui/orvo_video_compression_dialog.h"

// Each description|patterns pair becomes "description (patterns)", and the pairs are joined with
// ";;". Semicolons between patterns turn into spaces. When a description already ends in its
// parenthesised patterns, they are not added a second time.
TEST(FileFilter, TranslatesTheFrameworkFormToQts)
{
    EXPECT_EQ(
        QtFileFilter(QStringLiteral("TXT|*.txt|XML|*.xml")), QStringLiteral("TXT (*.txt);;XML (*.xml)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("Text files (*.txt)|*.txt|XML files (*.xml)|*.xml")),
        QStringLiteral("Text files (*.txt);;XML files (*.xml)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("Pictures|*.png;*.bmp")), QStringLiteral("Pictures (*.png *.bmp)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("All Files|*.*")), QStringLiteral("All Files (*.*)"));
    EXPECT_EQ(QtFileFilter(QString()), QString());
}

// RunHandler returns false when the handler throws and records the message with the UI services.
// Whatever the handler did before throwing stays done. A thrown value that is not an exception,
// such as 42, still leaves a non-empty message.
TEST(HandlerWrapper, ShowsWhatAHandlerThrowsAndKeepsWhatItDid)
{
    TScriptedUiServices ui;
    int done = 0;
    EXPECT_FALSE(RunHandler(ui, [&] {
        ++done;
        throw std::runtime_error("'x' is not a valid integer value");
    }));
    EXPECT_FALSE(RunHandler(ui, [] { throw 42; }));
    EXPECT_TRUE(RunHandler(ui, [&] { ++done; }));
    EXPECT_EQ(done, 2);
    ASSERT_EQ(ui.Exceptions().size(), 2);
    EXPECT_EQ(ui.Exceptions()[0], QStringLiteral("'x' is not a valid integer value"));
    EXPECT_FALSE(ui.Exceptions()[1].isEmpty());
}

// ConnectHandler wraps the slot, so each click's exception is recorded rather than leaving through
// Qt's signal dispatch. Both clicks still reach the handler.
TEST(HandlerWrapper, ConnectedHandlersNeverLetExceptionsIntoQt)
{
    TScriptedUiServices ui;
    QPushButton button;
    int clicks = 0;
    ConnectHandler(&button, &QPushButton::clicked, &button, ui, [&] {
        ++clicks;
        throw std::logic_error("broken");
    });
    button.click();
    button.click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(ui.Exceptions(), QStringList({QStringLiteral("broken"), QStringLiteral("broken")}));
}

// Answers are queued per kind of question and consumed in order. A question with nothing queued,
// here the save, fails, and the failure handler receives a message naming its title. Requests
// records all three questions in order.
TEST(ScriptedUi, AnswersInOrderAndReportsUnscriptedQuestions)
{
    TScriptedUiServices ui;
    QStringList failures;
    ui.SetFailureHandler([&](const QString& why) { failures << why; });
    ui.OpenAnswer(QStringLiteral("/tmp/a.txt"), 2);
    ui.Cancel(TScriptedUiServices::Kind::Text);
    // text starts as "0", which shows that a cancelled query leaves it unchanged; the request
    // records that value.
    QString file, text = QStringLiteral("0");
    int index = 1;
    EXPECT_TRUE(ui.OpenFile(QStringLiteral("Open"), QStringLiteral("TXT|*.txt"), &index, &file));
    EXPECT_EQ(file, QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(ui.InputQuery(QStringLiteral("Event type"), QStringLiteral("?"), &text));
    EXPECT_EQ(text, QStringLiteral("0"));
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_FALSE(ui.SaveFile(QStringLiteral("Save"), QString(), &index, &file));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Save")));
    ASSERT_EQ(ui.Requests().size(), 3u);
    EXPECT_EQ(ui.Requests()[1].value, QStringLiteral("0"));
}

// A new grid has one fixed row and one fixed column. Shrinking to one row and one column drops
// both to zero, a fixed column needs a column after it, and a row count of 0 is raised to 1.
TEST(StringGrid, LowersFixedRowsAndColumnsWhenItShrinksToOne)
{
    TStringGrid grid;
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    grid.SetRowCount(1);
    grid.SetColCount(1);
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_EQ(grid.FixedCols(), 0);
    grid.SetRowCount(4);
    EXPECT_EQ(grid.FixedRows(), 0); // growing does not raise them again
    grid.SetFixedRows(1);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_THROW(grid.SetFixedCols(1), std::out_of_range);
    EXPECT_THROW(grid.SetCells(1, 0, QStringLiteral("x")), std::out_of_range);
    grid.SetRowCount(0);
    EXPECT_EQ(grid.RowCount(), 1);
}

// Cells take (column, row). The fixed row and column become the view's headers, so grid cell (2,2)
// is view item (1,1). Cutting the grid to 2 rows drops "corner" for good. A fixed column's width
// becomes the vertical header's width and moves back to view column 0 once the column stops being
// fixed.
TEST(StringGrid, KeepsCellsInsideAndDropsThoseCutOff)
{
    TStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetCells(2, 2, QStringLiteral("corner"));
    grid.SetCells(0, 1, QStringLiteral("kept"));
    grid.SetCells(1, 0, QStringLiteral("head"));
    // The fixed row and column are the view's headers; the cells after them its items.
    QAbstractItemModel* view = grid.model();
    EXPECT_EQ(view->data(view->index(1, 1)).toString(), QStringLiteral("corner"));
    EXPECT_EQ(view->headerData(0, Qt::Vertical).toString(), QStringLiteral("kept"));
    EXPECT_EQ(view->headerData(0, Qt::Horizontal).toString(), QStringLiteral("head"));
    grid.SetFixedRows(0);
    EXPECT_EQ(view->data(view->index(0, 0)).toString(), QStringLiteral("head"));
    grid.SetRowCount(2);
    grid.SetRowCount(3);
    EXPECT_EQ(grid.Cells(2, 2), QString());
    EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("kept"));
    EXPECT_EQ(grid.Cells(7, 7), QString());
    grid.SetColWidths(1, 33);
    grid.SetColWidths(0, 21);
    grid.SetColCount(5);
    grid.SetFixedRows(1);
    EXPECT_EQ(grid.ColWidths(1), 33);
    EXPECT_EQ(grid.columnWidth(0), 33);
    EXPECT_EQ(grid.verticalHeader()->width(), 21);
    grid.SetColCount(1); // the fixed column goes; its width stays with the column
    EXPECT_EQ(grid.FixedCols(), 0);
    EXPECT_EQ(grid.columnWidth(0), 21);
}

// The provider answers every cell that was not written, and a written cell takes precedence. The
// model counts leave out the one fixed row and column: 16002 columns give 16001. After ClearCells
// the provider's cells read empty.
TEST(StringGrid, ProviderBacksMillionsOfCellsAndCellsReadsIt)
{
    TStringGrid grid;
    grid.resize(300, 200);
    int asked = 0;
    grid.SetColCount(16002);
    grid.SetRowCount(4603);
    grid.SetCellProvider([&](int col, int row) {
        ++asked;
        return QStringLiteral("%1:%2").arg(col).arg(row);
    });
    EXPECT_EQ(grid.Cells(16001, 4602), QStringLiteral("16001:4602"));
    grid.SetCells(5, 5, QStringLiteral("written"));
    EXPECT_EQ(grid.Cells(5, 5), QStringLiteral("written"));
    EXPECT_EQ(grid.model()->rowCount(), 4602);
    EXPECT_EQ(grid.model()->columnCount(), 16001);
    EXPECT_EQ(grid.model()->headerData(16000, Qt::Horizontal).toString(), QStringLiteral("16001:0"));
    grid.ClearCells();
    EXPECT_EQ(grid.Cells(16001, 4602), QString());
    EXPECT_GE(asked, 1);
}

// SelectionTop follows SetRow, and the view's clicked signal is passed on as Clicked.
TEST(StringGrid, SelectionTopAndClickSignal)
{
    TStringGrid grid;
    grid.SetRowSelect(true);
    EXPECT_EQ(grid.SelectionTop(), 0);
    grid.SetRow(3);
    EXPECT_EQ(grid.SelectionTop(), 3);
    int clicks = 0;
    QObject::connect(&grid, &TStringGrid::Clicked, [&] { ++clicks; });
    emit grid.clicked(grid.model()->index(2, 1));
    EXPECT_EQ(clicks, 1);
}

namespace {

// Only the first entry, with its empty tag, is marked lossless; the other two carry tags.
QList<TVideoEncoderEntry> SomeEncoders()
{
    return {{QString(), QStringLiteral("Full frames (uncompressed)"), true},
        {QStringLiteral("MJPG"), QStringLiteral("Motion JPEG"), false},
        {QStringLiteral("DIVX"), QStringLiteral("MPEG-4 part 2 (DivX)"), false}};
}

} // namespace

// Answers are queued as tag, key-frame interval, data rate and quality, and they are matched to
// the encoder list without regard to case, so "divx" picks index 2. When the chooser does not
// offer key frames and data rate, those values stay 0. The queued cancel returns false with no
// failure. XVID is not in the list, so it fails and is reported. The request text joins the tags
// with commas, and the empty first tag leaves a leading comma.
TEST(ScriptedUi, CompressionAnswersPickTheEncoderByTag)
{
    TScriptedUiServices ui;
    QStringList failures;
    ui.SetFailureHandler([&](const QString& why) { failures << why; });
    ui.CompressionAnswer(QStringLiteral("divx"), 100, 500, 6000);
    ui.CompressionAnswer(QStringLiteral("MJPG"), 25, 800);
    ui.Cancel(TScriptedUiServices::Kind::Compression);
    ui.CompressionAnswer(QStringLiteral("XVID"));
    TVideoCompressionChoice choice;
    ASSERT_TRUE(ui.ChooseVideoCompression(SomeEncoders(), true, true, &choice));
    EXPECT_EQ(choice.encoder, 2);
    EXPECT_EQ(choice.quality, 6000);
    EXPECT_EQ(choice.key_frame_every, 100);
    EXPECT_EQ(choice.kilobytes_per_second, 500);
    // Settings the chooser does not offer stay as they came.
    TVideoCompressionChoice fixed;
    ASSERT_TRUE(ui.ChooseVideoCompression(SomeEncoders(), false, false, &fixed));
    EXPECT_EQ(fixed.encoder, 1);
    EXPECT_EQ(fixed.key_frame_every, 0);
    EXPECT_EQ(fixed.kilobytes_per_second, 0);
    EXPECT_FALSE(ui.ChooseVideoCompression(SomeEncoders(), true, true, &choice));
    EXPECT_FALSE(ui.ChooseVideoCompression(SomeEncoders(), true, true, &choice));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("XVID")));
    EXPECT_EQ(ui.Requests().back().what, QStringLiteral("compression"));
    EXPECT_EQ(ui.Requests().back().text, QStringLiteral(",MJPG,DIVX"));
}

// The combo shows each description followed by its tag in parentheses. Quality comes out as 7500
// although initial never set it. With the data-rate flag false, the box stays hidden and checking
// it still gives 0. The slider's 40 becomes quality 4000: it is kept while a lossless encoder
// disables the slider and applies once another encoder is chosen.
TEST(CompressionDialog, OffersTheSettingsThatApplyToTheEncoder)
{
    TVideoCompressionChoice initial;
    initial.encoder = 2;
    initial.key_frame_every = 50;
    TVideoCompressionDialog dialog(SomeEncoders(), true, false, initial);
    auto* encoder = dialog.findChild<QComboBox*>(QStringLiteral("encoder"));
    auto* quality = dialog.findChild<QSlider*>(QStringLiteral("quality"));
    auto* data_rate = dialog.findChild<QCheckBox*>(QStringLiteral("data_rate"));
    ASSERT_TRUE(encoder && quality && data_rate);
    EXPECT_EQ(encoder->count(), 3);
    EXPECT_EQ(encoder->currentText(), QStringLiteral("MPEG-4 part 2 (DivX) (DIVX)"));
    TVideoCompressionChoice choice = dialog.Choice();
    EXPECT_EQ(choice.encoder, 2);
    EXPECT_EQ(choice.quality, 7500);
    EXPECT_EQ(choice.key_frame_every, 50);
    EXPECT_TRUE(data_rate->isHidden()); // not offered
    data_rate->setChecked(true);
    EXPECT_EQ(dialog.Choice().kilobytes_per_second, 0);
    encoder->setCurrentIndex(0); // lossless: no quality to set
    EXPECT_FALSE(quality->isEnabled());
    quality->setValue(40);
    encoder->setCurrentIndex(1);
    EXPECT_TRUE(quality->isEnabled());
    EXPECT_EQ(dialog.Choice().quality, 4000);
}
