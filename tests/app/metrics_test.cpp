// The "Standard metrics" dialog of the Evaluation menu: when it can be opened,
// its values on hand-checked sequences and on the reference benchmark, the
// IoU threshold, errors, and the CSV it copies.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <latch>
#include <map>
#include <string>
#include <string_view>

#include "app/app_fixture.h"
#include "app/metricsform.h"

namespace {

// Four frames of object 1 at (0, 0, 10, 10); the trackers below follow it.
const char kFourGt[] = "1 1 1 0 0 10 10\n2 1 1 0 0 10 10\n3 1 1 0 0 10 10\n4 1 1 0 0 10 10\n";
const char kFourPerfect[] = "1 7 1 0 0 10 10\n2 7 1 0 0 10 10\n3 7 1 0 0 10 10\n4 7 1 0 0 10 10\n";
const char kFourMissed[] = "1 7 1 0 0 10 10\n2 7 1 0 0 10 10\n3 7 1 0 0 10 10\n";
// Boxes of IoU 0.6 with the object's.
const char kFourShort[] = "1 7 1 0 0 10 6\n2 7 1 0 0 10 6\n3 7 1 0 0 10 6\n4 7 1 0 0 10 6\n";

QString Value(TStringGrid* grid, const char* name)
{
    for (int r = 0; r < grid->RowCount(); ++r)
        if (grid->Cells(0, r) == QLatin1String(name)) return grid->Cells(1, r);
    ADD_FAILURE() << "no value " << name;
    return {};
}

QStringList ReadLines(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

class MetricsTest : public AppTest {
protected:
    // Opens the dialog through the menu and runs body while it is shown.
    void WithDialog(const std::function<void(TMetricsForm&)>& body)
    {
        bool shown = false;
        QTimer::singleShot(0, &Main(), [&] {
            if (auto* form = qobject_cast<TMetricsForm*>(QApplication::activeModalWidget())) {
                shown = true;
                // The values are computed on a worker thread.
                form->WaitForValues();
                body(*form);
            }
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        Item("mm_eval_metrics")->trigger();
        EXPECT_TRUE(shown) << "the dialog was not shown";
    }
};

} // namespace

TEST_F(MetricsTest, ItemIsEnabledWhileTheEvaluationIsCurrent)
{
    QAction* item = Item("mm_eval_metrics");
    EXPECT_EQ(item->text(), QStringLiteral("&Standard metrics..."));
    EXPECT_FALSE(item->isEnabled());
    Evaluate(kFourGt, kFourPerfect);
    EXPECT_TRUE(item->isEnabled());

    // A threshold edit leaves it as it leaves the saving items.
    Find<QLineEdit>("lbl_ed_thresh_C")->setText(QStringLiteral("0.5"));
    EXPECT_TRUE(item->isEnabled());
    // Another type selection, another set, an emptied set: stale results.
    Find<QListWidget>("lb_types")->item(0)->setSelected(false);
    TakeMessages();
    EXPECT_FALSE(item->isEnabled());
    EvaluateSequence();
    EXPECT_TRUE(item->isEnabled());
    ASSERT_FALSE(LoadThroughDialog("mm_E_Add", QString::fromStdString(dir_.path("e.txt"))));
    EXPECT_FALSE(item->isEnabled());
    EvaluateSequence();
    Item("mm_GT_Reset")->trigger();
    EXPECT_FALSE(item->isEnabled());
}

TEST_F(MetricsTest, HandCheckedValues)
{
    // Values in percent with the locale's decimal separator.
    Main().SetLocale(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        const char* tracker;
        const char* mota;
        const char* idf1;
        const char* hota;
        const char* fn;
        const char* pt;
    };
    // The missed frame: TP 3, FN 1, so MOTA 3/4; IDTP 3 of 4 GT and 3 tracker
    // boxes, IDF1 = 3 / 3.5; DetA 3/4 and AssA 3/4 at every alpha; SFDA and
    // ATA 3/4.
    for (const Case& c : {Case{kFourPerfect, "100", "100", "100", "0", "0"},
             Case{kFourMissed, "75", "85,714", "75", "1", "1"}}) {
        SCOPED_TRACE(c.tracker);
        Evaluate(kFourGt, c.tracker);
        WithDialog([&](TMetricsForm& form) {
            EXPECT_EQ(form.iou_ed->text(), QStringLiteral("0,5"));
            EXPECT_EQ(form.preproc_cb->currentText(), QStringLiteral("none")) << "no MOTChallenge data";
            EXPECT_EQ(Value(form.FamilyGrid("clear"), "MOTA"), QLatin1String(c.mota));
            EXPECT_EQ(Value(form.FamilyGrid("clear"), "MOTP"), QStringLiteral("100"));
            EXPECT_EQ(Value(form.FamilyGrid("clear"), "CLR_FN"), QLatin1String(c.fn));
            EXPECT_EQ(Value(form.FamilyGrid("clear"), "PT"), QLatin1String(c.pt));
            EXPECT_EQ(Value(form.FamilyGrid("clear"), "IDSW"), QStringLiteral("0"));
            EXPECT_EQ(Value(form.FamilyGrid("identity"), "IDF1"), QLatin1String(c.idf1));
            EXPECT_EQ(Value(form.FamilyGrid("hota"), "HOTA"), QLatin1String(c.hota));
            EXPECT_EQ(Value(form.FamilyGrid("hota"), "DetA"), QLatin1String(c.hota));
            EXPECT_EQ(Value(form.FamilyGrid("count"), "GT_Dets"), QStringLiteral("4"));
            // VACE has its grid too, from the registry: the missed frame costs a
            // quarter of the frames (SFDA) and of the track's temporal IoU (ATA).
            EXPECT_EQ(Value(form.FamilyGrid("vace"), "SFDA"), QLatin1String(c.hota));
            EXPECT_EQ(Value(form.FamilyGrid("vace"), "ATA"), QLatin1String(c.hota));
        });
    }
}

TEST_F(MetricsTest, IouThresholdIsReadInTheLocaleAndCheckedBeforeRecomputing)
{
    Main().SetLocale(QLocale(QLocale::German, QLocale::Germany));
    Evaluate(kFourGt, kFourShort);
    WithDialog([&](TMetricsForm& form) {
        EXPECT_EQ(Value(form.FamilyGrid("clear"), "MOTA"), QStringLiteral("100"));
        EXPECT_EQ(Value(form.FamilyGrid("clear"), "MOTP"), QStringLiteral("60"));
        form.iou_ed->setText(QStringLiteral("0,7"));
        form.recompute_bt->click();
        form.WaitForValues();
        // Nothing matches: four misses and four false positives.
        EXPECT_EQ(Value(form.FamilyGrid("clear"), "MOTA"), QStringLiteral("-100"));
        EXPECT_EQ(Value(form.FamilyGrid("identity"), "IDF1"), QStringLiteral("0"));
        EXPECT_EQ(form.state_lbl->text(), QStringLiteral("IoU threshold 0,7, preprocessing none."));
        for (const char* bad : {"0.7", "1,5", "0", "abc"}) {
            form.iou_ed->setText(QLatin1String(bad));
            form.recompute_bt->click();
            form.WaitForValues();
        }
        EXPECT_EQ(Value(form.FamilyGrid("clear"), "MOTA"), QStringLiteral("-100"))
            << "refused thresholds change nothing";
        EXPECT_TRUE(form.HasValues());
    });
    QStringList expected;
    for (const char* bad : {"0.7", "1,5", "0", "abc"})
        expected << QStringLiteral("The IoU threshold '%1' is not a number above 0 and at most 1.").arg(bad);
    EXPECT_EQ(TakeExceptions(), expected);
}

TEST_F(MetricsTest, DuplicateIdIsShownInPlaceOfTheValues)
{
    Evaluate("1 1 1 0 0 10 10\n2 1 1 0 0 10 10\n2 1 1 50 0 60 10\n", kFourPerfect);
    WithDialog([&](TMetricsForm& form) {
        EXPECT_FALSE(form.HasValues());
        EXPECT_EQ(form.state_lbl->text(),
            QStringLiteral("No values: \"Ground Truth set\": frame 2 has ID 1 more than once"))
            << form.state_lbl->text().toStdString();
        EXPECT_EQ(Value(form.FamilyGrid("clear"), "MOTA"), QString());
        EXPECT_FALSE(form.copy_bt->isEnabled());
    });
}

// MOTChallenge files loaded through the dialog give the reference evaluator's
// values: their real coordinates, classes and consider flags are read from
// the files, and the copied CSV has the reference's columns.
TEST_F(MetricsTest, MotChallengeFilesGiveTheReferenceValues)
{
    const QString root = QStringLiteral(ORVO_METRICS_REFERENCE);
    ASSERT_FALSE(LoadThroughDialog(
        "mm_GT_Load", root + QStringLiteral("/gt/mot_challenge/MOT17-train/REF11-01/gt/gt.txt")));
    ASSERT_FALSE(LoadThroughDialog(
        "mm_E_Load", root + QStringLiteral("/trackers/mot_challenge/MOT17-train/fair/data/REF11-01.txt")));
    TakeMessages();
    EvaluateSequence();

    for (const char* mode : {"mot17", "plain"}) {
        SCOPED_TRACE(mode);
        QString copied;
        WithDialog([&](TMetricsForm& form) {
            if (QLatin1String(mode) == QLatin1String("plain")) {
                form.preproc_cb->setCurrentText(QStringLiteral("none"));
                form.recompute_bt->click();
                form.WaitForValues();
            } else {
                EXPECT_EQ(form.preproc_cb->currentText(), QStringLiteral("MOT17")) << "MOTChallenge data";
            }
            form.copy_bt->click();
            copied = QGuiApplication::clipboard()->text();
        });
        const QStringList lines = copied.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList reference = ReadLines(
            root + QStringLiteral("/results-with-vace/%1/fair/pedestrian_detailed.csv").arg(QLatin1String(mode)));
        ASSERT_EQ(lines.size(), 3) << copied.toStdString();
        ASSERT_FALSE(reference.isEmpty());
        EXPECT_EQ(lines[0], reference[0]) << "the reference's columns";
        const QStringList names = reference[0].split(QLatin1Char(','));
        const QStringList ours = lines[1].split(QLatin1Char(','));
        QStringList theirs;
        for (const QString& line : reference)
            if (line.startsWith(QStringLiteral("REF11-01,"))) theirs = line.split(QLatin1Char(','));
        ASSERT_EQ(ours.size(), names.size());
        ASSERT_EQ(theirs.size(), names.size());
        EXPECT_EQ(ours[0], QStringLiteral("REF11-01")) << "named after the tracker's file";
        for (qsizetype i = 1; i < names.size(); ++i) {
            // The window knows no seqLength: its frames are those the files name.
            if (names[i] == QLatin1String("CLR_Frames") || names[i] == QLatin1String("FP_per_frame"))
                continue;
            EXPECT_NEAR(ours[i].toDouble(), theirs[i].toDouble(), 1e-9) << names[i].toStdString();
        }
    }
}

// The values come from a worker thread: the dialog shows that it is busy,
// the window's thread stays free, and a cancelled run ends on its own with
// its own copy of the boxes, touching no dialog. The pool's threads are held
// until the dialog is gone, so the run is still to come when it closes.
TEST_F(MetricsTest, ValuesAreComputedOffTheWindowsThreadAndCanBeCancelled)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    std::latch holding(threads);
    std::latch release(1);
    for (int t = 0; t < threads; ++t)
        pool->start([&] {
            holding.count_down();
            release.wait();
        });
    holding.wait();
    TMetricsInput input;
    input.boxes = [] {
        orvoStandardBoxes boxes;
        for (int f = 1; f <= 40; ++f)
            for (int id = 1; id <= 10; ++id) {
                orvoMotRow row;
                row.frame = f;
                row.id = id;
                row.left = id * 30.0;
                row.top = 10;
                row.width = 20;
                row.height = 40;
                boxes.gt.push_back(row);
                row.id = 1000 + (id + f / 10) % 10;
                row.left += 2;
                boxes.e.push_back(row);
            }
        return boxes;
    };
    auto form = std::make_unique<TMetricsForm>(std::move(input), ui_, QLocale::c(), &Main());
    EXPECT_TRUE(form->Busy());
    EXPECT_FALSE(form->recompute_bt->isEnabled());
    EXPECT_FALSE(form->copy_bt->isEnabled());
    EXPECT_FALSE(form->cancel_bt->isHidden());
    EXPECT_TRUE(form->state_lbl->text().startsWith(QStringLiteral("Computing ... IoU threshold 0.5,")))
        << form->state_lbl->text().toStdString();
    // The window's events go on while the run waits for a thread.
    QApplication::processEvents();
    EXPECT_TRUE(form->Busy());
    EXPECT_FALSE(form->HasValues());
    form->cancel_bt->click();
    EXPECT_FALSE(form->HasValues());
    form.reset();
    release.count_down();
    pool->waitForDone();
    QApplication::processEvents();
}

// KITTI and BDD100K sequences load into the sets with their types' names;
// the dialog evaluates each class with the dataset's preprocessing, then the
// combined classes, and the class chosen gives the reference's values.
TEST_F(MetricsTest, DatasetFilesGiveEachClassTheReferenceValues)
{
    struct Case {
        const char* dataset;
        const char* gt;
        const char* tracker;
        const char* seq;
        QStringList type_names;
        QStringList choices;
    };
    const Case cases[] = {
        {"KITTI", "kitti-synthetic/gt/kitti/kitti_2d_box_train/label_02/0000.txt",
            "kitti-synthetic/trackers/kitti/kitti_2d_box_train/good/data/0000.txt", "0000",
            {"0 Car", "3 Pedestrian", "8 DontCare"}, {"car", "pedestrian"}},
        {"BDD100K", "bdd100k-synthetic/gt/bdd100k/bdd100k_val/5bf0fa32-a93a6b80.json",
            "bdd100k-synthetic/trackers/bdd100k/bdd100k_val/good/data/5bf0fa32-a93a6b80.json",
            "5bf0fa32-a93a6b80", {"0 pedestrian", "3 car"},
            {"pedestrian", "rider", "car", "bus", "truck", "train", "motorcycle", "bicycle",
                "cls_comb_cls_av", "cls_comb_det_av", "HUMAN", "VEHICLE", "BIKE"}},
    };
    const QString root = QStringLiteral(ORVO_METRICS_REFERENCE "/..");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataset);
        // No event type is asked: a box's type is its class's index.
        ASSERT_FALSE(
            LoadThroughDialog("mm_GT_Load", root + QLatin1Char('/') + QLatin1String(c.gt), std::nullopt));
        ASSERT_FALSE(
            LoadThroughDialog("mm_E_Load", root + QLatin1Char('/') + QLatin1String(c.tracker), std::nullopt));
        TakeMessages();
        auto* types = Find<QListWidget>("lb_types");
        QStringList names;
        for (int i = 0; i < types->count(); ++i)
            names << types->item(i)->text();
        for (const QString& name : c.type_names)
            EXPECT_TRUE(names.contains(name)) << names.join(QLatin1Char('|')).toStdString();
        EvaluateSequence();
        ASSERT_TRUE(Main().evaluated);

        // The first class and the last evaluated one.
        const qsizetype evaluated = c.dataset == QLatin1String("KITTI") ? 2 : 8;
        for (const QString& name : {c.choices[0], c.choices[evaluated - 1]}) {
            SCOPED_TRACE(name.toStdString());
            QString copied;
            WithDialog([&](TMetricsForm& form) {
                EXPECT_EQ(form.preproc_cb->currentText(), QLatin1String(c.dataset));
                EXPECT_FALSE(form.preproc_cb->isEnabled());
                QStringList choices;
                for (int i = 0; i < form.class_cb->count(); ++i)
                    choices << form.class_cb->itemText(i);
                EXPECT_EQ(choices, c.choices);
                form.class_cb->setCurrentText(name);
                ASSERT_TRUE(form.HasValues()) << form.state_lbl->text().toStdString();
                form.copy_bt->click();
                copied = QGuiApplication::clipboard()->text();
            });
            const QStringList lines = copied.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 3) << copied.toStdString();
            const QString results = QString::fromLatin1(c.gt).section(QLatin1Char('/'), 0, 0);
            QFile file(root + QStringLiteral("/%1/results/good/%2_detailed.csv").arg(results, name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QStringList reference =
                QString::fromUtf8(file.readAll())
                    .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
            const QStringList columns = reference[0].split(QLatin1Char(','));
            const QStringList our_columns = lines[0].split(QLatin1Char(','));
            const QStringList ours = lines[1].split(QLatin1Char(','));
            QStringList theirs;
            for (const QString& line : reference)
                if (line.startsWith(QLatin1String(c.seq) + QLatin1Char(',')))
                    theirs = line.split(QLatin1Char(','));
            ASSERT_EQ(theirs.size(), columns.size());
            ASSERT_EQ(ours.size(), our_columns.size());
            for (qsizetype i = 1; i < columns.size(); ++i) {
                // The window knows no seqmap: its frames are those the files name.
                if (columns[i] == QLatin1String("CLR_Frames") || columns[i] == QLatin1String("FP_per_frame"))
                    continue;
                const qsizetype at = our_columns.indexOf(columns[i]);
                ASSERT_GE(at, 0) << columns[i].toStdString();
                EXPECT_NEAR(ours[at].toDouble(), theirs[i].toDouble(), 1e-9) << columns[i].toStdString();
            }
        }
        if (c.choices.size() <= evaluated) continue;
        // A combined class is the classes' total already: its COMBINED row is
        // the row shown, not the shown row combined again (which turns the
        // class means of "cls_comb_cls_av" into ratios of sums).
        QString copied;
        WithDialog([&](TMetricsForm& form) {
            form.class_cb->setCurrentText(c.choices[evaluated]);
            ASSERT_TRUE(form.HasValues()) << form.state_lbl->text().toStdString();
            form.copy_bt->click();
            copied = QGuiApplication::clipboard()->text();
        });
        const QStringList lines = copied.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3) << copied.toStdString();
        EXPECT_EQ(lines[2].section(QLatin1Char(','), 1), lines[1].section(QLatin1Char(','), 1));
    }
}

// The combined classes of a BDD100K sequence in the dialog are the console's,
// value for value: both (and Python, whose tests compare it with the console)
// make them by the one rule of the session library, each class's sequence
// combined before the classes are.
class CombinedClassesTest : public MetricsTest {
protected:
    void ExpectCombinedClassesOfTheConsole(const QString& gt, const QString& tracker)
    {
        ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", gt, std::nullopt));
        ASSERT_FALSE(LoadThroughDialog("mm_E_Load", tracker, std::nullopt));
        TakeMessages();
        EvaluateSequence();
        ASSERT_TRUE(Main().evaluated);

        // The console's CSV: a block per class, "class,NAME", the header and the rows.
        const QString csv = QString::fromStdString(dir_.path("console.csv"));
        QProcess console;
        console.start(QStringLiteral(ORVO_CONSOLE),
            {QStringLiteral("--dataset"), QStringLiteral("bdd100k"), QStringLiteral("--metrics"),
                QStringLiteral("hota,clear,identity,vace,count"), QStringLiteral("--csv"), csv, gt, tracker});
        ASSERT_TRUE(console.waitForFinished(-1));
        ASSERT_EQ(console.exitCode(), 0) << console.readAllStandardError().toStdString();
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::map<QString, std::pair<QStringList, QStringList>> blocks; // class: header, COMBINED row
        QString block;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"))) {
            const QStringList cells = line.split(QLatin1Char(','));
            if (cells.size() == 2 && cells[0] == QLatin1String("class"))
                block = cells[1];
            else if (cells[0] == QLatin1String("seq"))
                blocks[block].first = cells;
            else if (cells[0] == QLatin1String("COMBINED"))
                blocks[block].second = cells;
        }

        for (const char* name : {"cls_comb_cls_av", "cls_comb_det_av", "HUMAN", "VEHICLE", "BIKE"}) {
            SCOPED_TRACE(name);
            QString copied;
            WithDialog([&](TMetricsForm& form) {
                form.class_cb->setCurrentText(QLatin1String(name));
                ASSERT_EQ(form.class_cb->currentText(), QLatin1String(name));
                ASSERT_TRUE(form.HasValues()) << form.state_lbl->text().toStdString();
                form.copy_bt->click();
                copied = QGuiApplication::clipboard()->text();
            });
            // The copy's second line holds the class's own values.
            const QStringList lines = copied.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 3) << copied.toStdString();
            const QStringList our_columns = lines[0].split(QLatin1Char(','));
            const QStringList ours = lines[1].split(QLatin1Char(','));
            const auto& [columns, theirs] = blocks[QLatin1String(name)];
            ASSERT_EQ(our_columns.join(QLatin1Char(',')).toStdString(), columns.join(QLatin1Char(',')).toStdString());
            ASSERT_EQ(ours.size(), theirs.size());
            for (qsizetype i = 1; i < columns.size(); ++i) // the shortest text of a double: equal texts, equal values
                EXPECT_EQ(ours[i].toDouble(), theirs[i].toDouble()) << columns[i].toStdString();
        }
    }
};

TEST_F(CombinedClassesTest, AreTheConsoles)
{
    const QString root = QStringLiteral(ORVO_METRICS_REFERENCE "/../bdd100k-synthetic");
    for (const char* video : {"0a963b96-7fad03d5", "5bf0fa32-a93a6b80", "bef43ad0-c2d24198"}) {
        for (const char* name : {"fair", "good", "poor"}) {
            // Without a single box the window has nothing to evaluate.
            if (std::string_view(name) == "poor" && std::string_view(video) == "5bf0fa32-a93a6b80") continue;
            SCOPED_TRACE(std::string(name) + " on " + video);
            ExpectCombinedClassesOfTheConsole(
                root + QStringLiteral("/gt/bdd100k/bdd100k_val/%1.json").arg(QLatin1String(video)),
                root + QStringLiteral("/trackers/bdd100k/bdd100k_val/%1/data/%2.json")
                           .arg(QLatin1String(name), QLatin1String(video)));
            if (HasFatalFailure()) return;
        }
    }
}
