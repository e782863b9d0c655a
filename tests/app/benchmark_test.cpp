// A whole benchmark in the window: File > Open benchmark..., the panel's rows
// with the batch command's values, sorting, loading a row, and folders that
// hold no benchmark.
#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTimer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/analysis_colours.h"
#include "app/app_fixture.h"
#include "app/benchmark_panel.h"
#include "eval/orvo_events_eval.h"
#include "metrics/orvo_metrics_table.h"

namespace fs = std::filesystem;

namespace {

// The panel's controls by their object names.
template <typename T> T* Control(const TBenchmarkPanel* panel, const char* name)
{
    // A missing control is recorded as a failure that names it, and nullptr is returned.
    T* control = panel->findChild<T*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// The MOT sample next to the folder given by ORVO_SAMPLE_DIR; tests that change files work on a
// copy made by Copy.
const std::string kSample = std::string(ORVO_SAMPLE_DIR) + "/../mot-sample";

// Joins every column of a row with '|'; empty cells leave bars side by side, so a row with no note
// ends in "|".
QString RowText(const QAbstractItemModel* model, int row)
{
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c)
        cells << model->index(row, c).data().toString();
    return cells.join(QLatin1Char('|'));
}

class BenchmarkTest : public AppTest {
protected:
    // Opens the folder through the menu and waits for its evaluation.
    TBenchmarkPanel* Open(const std::string& folder)
    {
        // The folder dialog's answer is set before the menu command, which asks for it.
        ui_.FolderAnswer(QString::fromStdString(folder));
        Trigger("mm_File_OpenBenchmark");
        TBenchmarkPanel* panel = Main().BenchmarkPanel();
        if (!panel) {
            ADD_FAILURE() << "no benchmark panel";
            return nullptr;
        }
        // Blocks until the panel's run has ended, so the rows and values read next are complete.
        panel->WaitForRun();
        return panel;
    }

    // A copy of the sample that a test may change.
    std::string Copy()
    {
        // The copy lives in the fixture's temporary folder, so changes never touch the shared
        // sample.
        const std::string root = dir_.path("bench");
        fs::copy(kSample, root, fs::copy_options::recursive);
        return root;
    }
};

} // namespace

// Compares the panel's table with the batch command's printed values, then its stored values with
// a run of the library made here.
TEST_F(BenchmarkTest, TheSampleListsEveryTrackerOnEverySequenceWithTheBatchValues)
{
    TBenchmarkPanel* panel = Open(kSample);
    ASSERT_TRUE(panel);
    const QAbstractItemModel* model = Control<QTableView>(panel, "benchmark_table")->model();
    // As the batch command prints them (its test expects the last row).
    const QStringList expected = {
        "fair|REF11-01|63.338|63.403|63.281|75.355|83.153|2|",
        "fair|REF11-02|59.455|59.166|59.77|65.336|75.94|6|",
        "fair|COMBINED|61.328|61.167|61.504|70.236|79.41|8|",
        "good|REF11-01|79.996|78.183|81.852|84.929|92.88|0|",
        "good|REF11-02|80.82|79.181|82.495|86.388|93.54|0|",
        "good|COMBINED|80.416|78.69|82.182|85.675|93.216|0|",
    };
    // Six rows: two trackers, each with two sequences and a COMBINED row, fair before good.
    ASSERT_EQ(model->rowCount(), expected.size());
    for (int r = 0; r < model->rowCount(); ++r)
        EXPECT_EQ(RowText(model, r), expected[r]) << r;
    // Four evaluated items, two trackers on two sequences; COMBINED rows are not counted.
    EXPECT_EQ(Control<QProgressBar>(panel, "benchmark_progress_pb")->value(), 4);
    EXPECT_TRUE(Control<QPushButton>(panel, "benchmark_export_btn")->isEnabled());
    EXPECT_TRUE(Control<QLabel>(panel, "benchmark_state_lbl")->text().startsWith(QStringLiteral("4 of 4 evaluated")));

    // The pictures' values: those of the library's run, by the summary's names.
    orvoBenchmarkLayout layout = orvoBenchmarkLayout::defaults(orvoDataset::mot);
    layout.gt_folder = kSample + "/gt/mot_challenge";
    layout.trackers_folder = kSample + "/trackers/mot_challenge";
    orvoBenchmarkPlan plan;
    orvoWarnings warnings;
    std::string why;
    // On failure why holds the reason, printed with the assertion.
    ASSERT_TRUE(orvo_benchmark_plan(layout, nullptr, &plan, &warnings, &why)) << why;
    orvoBenchmarkRunOptions options;
    options.classes = {"pedestrian"};
    options.settings = orvo_benchmark_default_settings(layout);
    orvoBenchmarkOutcome outcome;
    orvo_benchmark_run(plan, options, &outcome);
    // Turns the library's plan and outcome into the same TBenchmarkValues the panel holds, so the
    // two compare field by field.
    const TBenchmarkValues library = BenchmarkValuesOf(plan, outcome, options.classes, 0);
    const TBenchmarkValues shown = panel->Values();
    EXPECT_EQ(shown.title, QStringLiteral("MOT17-train"));
    EXPECT_EQ(
        shown.sequences, (std::vector<QString>{QStringLiteral("REF11-01"), QStringLiteral("REF11-02")}));
    EXPECT_EQ(shown.trackers, (std::vector<QString>{QStringLiteral("fair"), QStringLiteral("good")}));
    EXPECT_EQ(shown.per_sequence, library.per_sequence);
    EXPECT_EQ(shown.combined, library.combined);
    // Index 1 is "good" in the trackers' order; its combined HOTA is the table's 80.416.
    EXPECT_DOUBLE_EQ(shown.combined[1].at(QStringLiteral("HOTA")), 80.416);
    // GT_Dets is no column of the table, so the stored values hold more than the table shows.
    EXPECT_DOUBLE_EQ(shown.combined[1].at(QStringLiteral("GT_Dets")), 2157);
    // Index [0][1] is "fair" on the second sequence, REF11-02.
    EXPECT_EQ(shown.per_sequence[0][1].count(QStringLiteral("DetRe")), 1u)
        << "the values beyond the table's too";
    // "fair" on REF11-01, the table's first row, whose IDSW cell reads 2.
    EXPECT_DOUBLE_EQ(shown.per_sequence[0][0].at(QStringLiteral("IDSW")), 2);
}

// A third tracker is added to a copy with one good file and one missing, so the table mixes low
// values, a failure and COMBINED rows.
TEST_F(BenchmarkTest, ColumnsSortByNumberAndAFailedItemSaysWhyInItsRow)
{
    const std::string root = Copy();
    // A tracker that found only frame 1's boxes scores under 10, and its
    // file on REF11-02 is missing.
    const std::string trackers = root + "/trackers/mot_challenge/MOT17-train";
    // The new tracker "sparse" sits beside "fair" and "good" and has no REF11-02 file.
    fs::create_directories(trackers + "/sparse/data");
    {
        std::ifstream in(trackers + "/good/data/REF11-01.txt");
        std::ofstream out(trackers + "/sparse/data/REF11-01.txt");
        // rfind at position 0 tests a prefix: "1," keeps frame 1's lines, while "10," or "15," do
        // not match.
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("1,", 0) == 0) out << line << '\n';
        }
    }
    TBenchmarkPanel* panel = Open(root);
    ASSERT_TRUE(panel);
    QAbstractItemModel* model = Control<QTableView>(panel, "benchmark_table")->model();
    // Nine rows: three trackers, each with two sequences and COMBINED.
    ASSERT_EQ(model->rowCount(), 9);
    const std::string missing = trackers + "/sparse/data/REF11-02.txt";
    // The failed item has seven empty value cells; its last column holds the reason with the
    // missing file's path.
    EXPECT_TRUE(RowText(model, 7).startsWith(QStringLiteral("sparse|REF11-02|||||||\"%1\": cannot be opened")
                                                 .arg(QString::fromStdString(missing))))
        << RowText(model, 7).toStdString();
    // The COMBINED row of "sparse" says it covers only the one sequence that was evaluated.
    EXPECT_TRUE(RowText(model, 8).endsWith(QStringLiteral("|over 1 of 2 sequences")));
    // Six items were planned; the missing file makes one fail.
    EXPECT_TRUE(Control<QLabel>(panel, "benchmark_state_lbl")->text().startsWith(QStringLiteral("5 of 6 evaluated, 1 failed")))
        << Control<QLabel>(panel, "benchmark_state_lbl")->text().toStdString();

    // Sorting is by number: as text, a HOTA under 10 such as "9.5" would come before "80.4" in
    // descending order.
    Control<QTableView>(panel, "benchmark_table")->sortByColumn(TBenchmarkPanel::ValueColumn("HOTA"), Qt::DescendingOrder);
    QStringList order;
    for (int r = 0; r < model->rowCount(); ++r)
        order << model->index(r, 0).data().toString() + QLatin1Char(' ') +
                model->index(r, 1).data().toString();
    // Each tracker's rows stay together because their values differ so widely; the failed item
    // with no value comes last.
    EXPECT_EQ(order.join(QLatin1Char(',')),
        QStringLiteral("good REF11-02,good COMBINED,good REF11-01,fair REF11-01,fair COMBINED,fair REF11-02,"
                       "sparse REF11-01,sparse COMBINED,sparse REF11-02"));
    // Row 6 is "sparse" on REF11-01, the only file it has.
    EXPECT_LT(model->index(6, TBenchmarkPanel::ValueColumn("HOTA")).data().toString().toDouble(), 10.0);

    // In ascending order the failed item, with no value, comes first.
    Control<QTableView>(panel, "benchmark_table")->sortByColumn(TBenchmarkPanel::ValueColumn("IDSW"), Qt::AscendingOrder);
    // Below any count of identity switches, so the first compared row always passes.
    double last = -1;
    // Checked from row 1, since row 0 is the failed item.
    for (int r = 1; r < model->rowCount(); ++r) { // row 0: the failed item, without values
        const double idsw = model->index(r, TBenchmarkPanel::ValueColumn("IDSW")).data().toString().toDouble();
        EXPECT_GE(idsw, last) << r;
        last = idsw;
    }
    EXPECT_TRUE(model->index(0, TBenchmarkPanel::ValueColumn("IDSW")).data().toString().isEmpty());
}

// Activating a row loads its GT and tracker files, and images when the sequence has them, into the
// window, then evaluates.
TEST_F(BenchmarkTest, ChoosingARowLoadsItsSequenceAndTrackerAndEvaluates)
{
    const std::string root = Copy();
    // Images for REF11-01 only.
    const std::string images = root + "/gt/mot_challenge/MOT17-train/REF11-01/img1";
    fs::create_directories(images);
    // One plain picture per frame, named with six zero-padded digits: frame 7 is "000007.png".
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    for (int f = 1; f <= 150; ++f)
        ASSERT_TRUE(picture.save(
            QString::fromStdString(images) + QStringLiteral("/%1.png").arg(f, 6, 10, QLatin1Char('0'))));
    TBenchmarkPanel* panel = Open(root);
    ASSERT_TRUE(panel);
    QTableView* table = Control<QTableView>(panel, "benchmark_table");

    // Finds the row by its tracker and sequence cells, makes it current and activates it with
    // Return, then waits for the window's evaluation.
    auto choose = [&](const QString& tracker, const QString& sequence) {
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            if (table->model()->index(r, 0).data() == tracker &&
                table->model()->index(r, 1).data() == sequence) {
                table->setCurrentIndex(table->model()->index(r, 0));
                QTest::keyClick(table, Qt::Key_Return);
                Main().WaitForEvaluation();
                return;
            }
        }
        ADD_FAILURE() << "no row " << tracker.toStdString() << " " << sequence.toStdString();
    };
    const QString trackers = QString::fromStdString(root + "/trackers/mot_challenge/MOT17-train");
    choose(QStringLiteral("good"), QStringLiteral("REF11-01"));
    EXPECT_TRUE(Main().evaluated);
    EXPECT_TRUE(Main().video_open);
    // The window's sequence is named by the tracker's file.
    EXPECT_EQ(Main().sequence_name, trackers + QStringLiteral("/good/data/REF11-01.txt"));
    EXPECT_EQ(Context().gt.event_count(), 1633u) << "every line of REF11-01's gt.txt";
    // The E set holds the tracker file's events.
    EXPECT_EQ(Context().e.event_count(), 1708u);
    EXPECT_TRUE(Main().StatusText().startsWith(QStringLiteral("good on REF11-01: Sequence Evaluation done.")))
        << Main().StatusText().toStdString();

    EXPECT_EQ(Control<QLabel>(panel, "benchmark_loaded_lbl")->text(), QStringLiteral("Loaded good on REF11-01: GT, tracker and images."));
    // Without images, no video, and the note says why.
    choose(QStringLiteral("fair"), QStringLiteral("REF11-02"));
    EXPECT_TRUE(Main().evaluated);
    EXPECT_FALSE(Main().video_open);
    EXPECT_EQ(Main().sequence_name, trackers + QStringLiteral("/fair/data/REF11-02.txt"));
    EXPECT_EQ(Context().gt.event_count(), 1577u);
    EXPECT_TRUE(Control<QLabel>(panel, "benchmark_loaded_lbl")->text().contains(QStringLiteral("No video")));
    EXPECT_TRUE(Main().StatusText().contains(QStringLiteral("No video: the sequence has no image folder")))
        << Main().StatusText().toStdString();
    // No error box came from loading without images.
    EXPECT_EQ(TakeExceptions(), QStringList());

    // A COMBINED row is no sequence: nothing changes.
    choose(QStringLiteral("good"), QStringLiteral("COMBINED"));
    EXPECT_EQ(Main().sequence_name, trackers + QStringLiteral("/fair/data/REF11-02.txt"));
    EXPECT_TRUE(Control<QLabel>(panel, "benchmark_state_lbl")->text().contains(QStringLiteral("COMBINED")));

    // Good on REF11-02 as E, then beside fair as its comparison: the same values.
    choose(QStringLiteral("good"), QStringLiteral("REF11-02"));
    Main().WaitForStandard();
    ASSERT_NE(Main().StandardAnalysis(), nullptr);
    // The summary of "good" loaded as E, kept to compare with the same tracker loaded as the
    // comparison.
    const auto good_as_e = orvo_metrics_summary(Main().StandardAnalysis()->Result());
    // The comparison choice applies to the next row that is activated.
    Control<QComboBox>(panel, "benchmark_compare_cb")->setCurrentText(QStringLiteral("good"));
    choose(QStringLiteral("fair"), QStringLiteral("REF11-02"));
    Main().WaitForStandard();
    Main().WaitForComparison();
    ASSERT_TRUE(Main().HasComparison());
    ASSERT_NE(Main().ComparisonAnalysis(), nullptr);
    // "good" evaluated as the comparison gives the same summary as when it was E.
    EXPECT_EQ(orvo_metrics_summary(Main().ComparisonAnalysis()->Result()), good_as_e);
    EXPECT_EQ(Main().sequence_name, trackers + QStringLiteral("/fair/data/REF11-02.txt"));
    // Only the first thirty characters are compared.
    EXPECT_EQ(Control<QLabel>(panel, "benchmark_loaded_lbl")->text().left(30), QStringLiteral("Loaded fair against good on RE"));
    // Back to no comparison: the row alone.
    Control<QComboBox>(panel, "benchmark_compare_cb")->setCurrentIndex(0);
    choose(QStringLiteral("good"), QStringLiteral("REF11-02"));
    EXPECT_FALSE(Main().HasComparison());
    EXPECT_EQ(TakeExceptions(), QStringList());
}

// Renaming the benchmark to MOT20-train should give the window's evaluation MOT20 preprocessing,
// and the same HOTA as the panel's row.
TEST_F(BenchmarkTest, ARowOfAMot20BenchmarkHasTheSameValuesInTheWindow)
{
    // The sample as MOT20: its preprocessing, in the panel and in the window.
    const std::string root = Copy();
    // The tracker folders, the GT folders and the seqmap file must all be renamed for the
    // benchmark to be found under its new name.
    for (const char* folder : {"/gt/mot_challenge/", "/trackers/mot_challenge/"})
        fs::rename(root + folder + "MOT17-train", root + folder + "MOT20-train");
    fs::rename(root + "/gt/mot_challenge/seqmaps/MOT17-train.txt", root + "/gt/mot_challenge/seqmaps/MOT20-train.txt");
    TBenchmarkPanel* panel = Open(root);
    ASSERT_TRUE(panel);
    QTableView* table = Control<QTableView>(panel, "benchmark_table");
    // The first row after the run is "fair" on REF11-01.
    ASSERT_EQ(table->model()->index(0, 0).data(), QStringLiteral("fair"));
    ASSERT_EQ(table->model()->index(0, 1).data(), QStringLiteral("REF11-01"));
    const QString panel_hota = table->model()->index(0, TBenchmarkPanel::ValueColumn("HOTA")).data().toString();
    table->setCurrentIndex(table->model()->index(0, 0));
    QTest::keyClick(table, Qt::Key_Return);
    Main().WaitForEvaluation();
    Main().WaitForStandard();
    ASSERT_NE(Main().StandardAnalysis(), nullptr);
    EXPECT_EQ(Main().StandardAnalysis()->Run().settings.preprocessing, orvoPreprocessing::mot20);
    const auto summary = orvo_metrics_summary(Main().StandardAnalysis()->Result());
    ASSERT_FALSE(summary.empty());
    EXPECT_EQ(summary.front().first, "HOTA");
    // Compared as text: the window's summary and the panel show HOTA in the same form.
    EXPECT_EQ(QString::fromStdString(summary.front().second), panel_hota);
    // A GT loaded by hand is MOT17's again.
    ASSERT_FALSE(LoadThroughDialog(
        "mm_GT_Load", QString::fromStdString(root + "/gt/mot_challenge/MOT20-train/REF11-01/gt/gt.txt")));
    EvaluateSequence();
    Main().WaitForStandard();
    EXPECT_EQ(Main().StandardAnalysis()->Run().settings.preprocessing, orvoPreprocessing::mot17);
}

TEST_F(BenchmarkTest, ExportPicturesOpensTheDialogOnTheRunsTrackers)
{
    TBenchmarkPanel* panel = Open(kSample);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(Control<QPushButton>(panel, "benchmark_export_btn")->isEnabled());
    QStringList trackers;
    // Runs once the dialog's own event loop is going; it reads the tracker list and rejects the
    // dialog so the click returns.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Anything but the export dialog is left alone, and the list then stays empty.
        if (!dialog || dialog->objectName() != QStringLiteral("BenchmarkExportDialog")) return;
        if (auto* list = dialog->findChild<QListWidget*>()) {
            for (int i = 0; i < list->count(); ++i)
                trackers << list->item(i)->text();
        }
        static_cast<QDialog*>(dialog)->reject();
    });
    Control<QPushButton>(panel, "benchmark_export_btn")->click();
    // The dialog offers the run's trackers in the run's order.
    EXPECT_EQ(trackers, QStringList({QStringLiteral("fair"), QStringLiteral("good")}));
}

TEST_F(BenchmarkTest, AFolderThatHoldsNoBenchmarkSaysWhyAndChangesNothing)
{
    // A benchmark is shown first, so each refused folder can be checked to leave it.
    TBenchmarkPanel* panel = Open(kSample);
    ASSERT_TRUE(panel);
    const std::string root = Copy();
    // Without its trackers folder the copy's sequence list points at a folder that does not exist.
    fs::remove_all(root + "/trackers/mot_challenge/MOT17-train");
    const std::string bare = dir_.path("bare");
    // gt and trackers exist, but gt holds no seqmaps file.
    fs::create_directories(bare + "/gt");
    fs::create_directories(bare + "/trackers");
    struct Case {
        std::string folder;
        QString message;
    } cases[] = {
        {dir_.path("nothing"), QStringLiteral("\"%1\" is not a benchmark folder: it has no gt/ folder")},
        {bare,
            QStringLiteral("\"%1\" is not a benchmark folder: its gt/ folder holds no "
                           "mot_challenge/seqmaps/BENCHMARK-SPLIT.txt")},
        {root,
            QStringLiteral(
                "\"%1\" is not a benchmark folder: its sequence list \"%1/gt/mot_challenge/seqmaps/"
                "MOT17-train.txt\" has no folder \"%1/trackers/mot_challenge/MOT17-train\"")},
    };
    // Made before the loop so the first case is an existing folder that merely lacks gt/.
    fs::create_directories(dir_.path("nothing"));
    for (const Case& c : cases) {
        ui_.FolderAnswer(QString::fromStdString(c.folder));
        Trigger("mm_File_OpenBenchmark");
        const QStringList errors = TakeExceptions();
        ASSERT_EQ(errors.size(), 1) << c.folder;
        // Every %1 in the message is the folder of that case.
        EXPECT_TRUE(errors[0].startsWith(c.message.arg(QString::fromStdString(c.folder))))
            << errors[0].toStdString();
        EXPECT_EQ(Main().StatusText(), QStringLiteral("No benchmark was opened."));
        EXPECT_EQ(Main().BenchmarkPanel(), panel);
        // Still the six rows of the sample opened first.
        EXPECT_EQ(Control<QTableView>(panel, "benchmark_table")->model()->rowCount(), 6) << "the benchmark shown stays";
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Benchmark MOT17-train"));
    }
}

// The KITTI sample has two classes; the combo switches the table and the stored values between
// them.
TEST_F(BenchmarkTest, AKittiBenchmarkShowsOneClassAtATime)
{
    TBenchmarkPanel* panel = Open(std::string(ORVO_SAMPLE_DIR) + "/../kitti-sample");
    ASSERT_TRUE(panel);
    ASSERT_TRUE(Control<QComboBox>(panel, "benchmark_class_cb")->isVisibleTo(panel));
    // One entry per class; the table starts on the first.
    ASSERT_EQ(Control<QComboBox>(panel, "benchmark_class_cb")->count(), 2);
    const QAbstractItemModel* model = Control<QTableView>(panel, "benchmark_table")->model();
    ASSERT_EQ(model->rowCount(), 6);
    // As the batch command prints them.
    EXPECT_EQ(RowText(model, 0), QStringLiteral("fair|0000|57.486|45.685|72.359|26.136|69.194|0|"));
    EXPECT_EQ(RowText(model, 2), QStringLiteral("fair|COMBINED|56.622|48.442|66.199|35.233|67.727|1|"));
    // Choosing another class refills the same rows with that class's values.
    Control<QComboBox>(panel, "benchmark_class_cb")->setCurrentText(QStringLiteral("pedestrian"));
    EXPECT_EQ(RowText(model, 0), QStringLiteral("fair|0000|59.478|54.253|65.241|50.704|71.053|1|"));
    EXPECT_EQ(panel->Values().title, QStringLiteral("KITTI training, class pedestrian"));
    // Index 0 is "fair", whose combined HOTA for pedestrians is 61.245.
    EXPECT_DOUBLE_EQ(panel->Values().combined[0].at(QStringLiteral("HOTA")), 61.245);

    TBenchmarkItem item;
    // The item behind row 0: KITTI GT under label_02, the tracker's own file and no images.
    ASSERT_TRUE(panel->ItemAt(0, &item));
    EXPECT_TRUE(item.gt_file.endsWith(QStringLiteral("/gt/label_02/0000.txt")));
    EXPECT_TRUE(item.tracker_file.endsWith(QStringLiteral("/trackers/fair/data/0000.txt")));
    EXPECT_TRUE(item.images.isEmpty());
}
