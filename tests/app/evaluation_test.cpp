// The evaluation command and the tables it and the frame browser fill, on a
// sequence checked by hand.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include "app/app_fixture.h"
#include "controls/graphicslistcontrol.h"
#include "imaging/pixcore.h"

namespace {

class EvaluatedTest : public AppTest {
protected:
    void LoadHandSequence()
    {
        ASSERT_FALSE(LoadThroughDialog(
            "ToolBtn_Open_Annotation", QString::fromStdString(dir_.write("gt.txt", kHandGt))));
        ASSERT_FALSE(
            LoadThroughDialog("ToolBtn_Open_Tracking", QString::fromStdString(dir_.write("e.txt", kHandE))));
    }
};

} // namespace

TEST_F(EvaluatedTest, SequenceTablesOfAHandCheckedSequence)
{
    LoadHandSequence();
    EvaluateSequence();
    EXPECT_TRUE(Main().evaluated);
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Sequence Evaluation done."));
    EXPECT_TRUE(Item("mm_eval_saveresult")->isEnabled());

    // Frame 2 has a missed object and a box on nothing; each weighs one half,
    // and the sequence averages them with frame 1's zeros.
    TStringGrid* errors = Grid("errout_sg");
    EXPECT_EQ(Row(errors, 1), QStringLiteral("FN|1|0.250000"));
    EXPECT_EQ(Row(errors, 2), QStringLiteral("FP|1|0.250000"));
    EXPECT_EQ(Row(errors, 6), QStringLiteral("FIT|0|0.000000"));
    EXPECT_EQ(Row(errors, 8).left(4), QStringLiteral("TP||"));

    // Trackers 7 and 9 down the side, objects 1 and 2 across.
    TStringGrid* map = Grid("IDmap_sg");
    EXPECT_EQ(map->ColCount(), 4);
    EXPECT_EQ(map->RowCount(), 5);
    EXPECT_EQ(map->FixedCols(), 1);
    EXPECT_EQ(map->FixedRows(), 1);
    EXPECT_EQ(Row(map, 0), QStringLiteral("|1|2|TP"));
    EXPECT_EQ(Row(map, 1), QStringLiteral("7|2|0|1.00000"));
    EXPECT_EQ(Row(map, 2).left(6), QStringLiteral("9|0|0|"));
    EXPECT_EQ(Row(map, 3), QStringLiteral("OP|1.00000|0.00000|"));
    EXPECT_EQ(Row(map, 4), QStringLiteral("F-meas.|1.00000|0.00000|"));

    // The evaluation shows the frame at the track bar, frame 1.
    EXPECT_EQ(Row(Grid("sg_objects_data_gt"), 1), QStringLiteral("1|0|0|0|10|10"));
    Find<QSlider>("tb_frame")->setValue(1);
    EXPECT_EQ(Find<QLabel>("lbl__frame_act")->text(), QStringLiteral("Frame 2 / 2"));
    TStringGrid* gt = Grid("sg_objects_data_gt");
    ASSERT_EQ(gt->RowCount(), 3);
    EXPECT_EQ(gt->FixedRows(), 1);
    EXPECT_EQ(Row(gt, 2), QStringLiteral("2|0|100|0|110|10"));
    EXPECT_EQ(Row(Grid("sg_objects_data_e"), 2), QStringLiteral("9|0|200|0|210|10"));

    TStringGrid* fmeasure = Grid("Fmeas_sg");
    EXPECT_EQ(Row(fmeasure, 0), QStringLiteral("|1|2"));
    EXPECT_EQ(Row(fmeasure, 1), QStringLiteral("7|1.0000|0.0000"));
    EXPECT_EQ(Row(fmeasure, 2), QStringLiteral("9|0.0000|0.0000"));
    EXPECT_EQ(fmeasure->FixedCols() + fmeasure->FixedRows(), 2);

    TStringGrid* frame = Grid("frame_errors_sg");
    EXPECT_EQ(Row(frame, 1), QStringLiteral("FP|1|0.500000"));
    EXPECT_EQ(Row(frame, 2), QStringLiteral("FN|1|0.500000"));
    EXPECT_EQ(Row(frame, 3), QStringLiteral("MT|0|0.000000"));
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Frame Evaluation done."));

    // Evaluating again without a change gives the same tables.
    const QString before = Column(map, 3) + Column(errors, 2);
    EvaluateSequence();
    EXPECT_EQ(Column(map, 3) + Column(errors, 2), before);

    // A set loaded anew re-initialises the context, and no table keeps a
    // number of the old sequence.
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load", QString::fromStdString(dir_.path("e.txt"))));
    EXPECT_EQ(Context().id_map.at(0, 0), 0.0f);
    EXPECT_EQ(map->ColCount(), 1);
    EXPECT_EQ(map->Cells(0, 0), QString());
    EXPECT_EQ(Row(errors, 1), QStringLiteral("FN||"));
    EXPECT_EQ(Row(errors, 10), QStringLiteral("QM||"));
}

TEST_F(EvaluatedTest, EvaluationShowsTheCurrentFrame)
{
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", QString::fromStdString(dir_.write("gt.txt", kTenGt))));
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load", QString::fromStdString(dir_.write("e.txt", kTenE))));
    Find<QSlider>("tb_frame")->setValue(2);
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Evaluate the sequence first.")});

    EvaluateSequence();
    // Frame 3: object 1 under tracker 7, tracker 8 on nothing.
    EXPECT_EQ(Grid("sg_objects_data_e")->RowCount(), 3);
    EXPECT_EQ(Row(Grid("sg_objects_data_e"), 2), QStringLiteral("8|0|400|300|600|500"));
    EXPECT_EQ(Row(Grid("Fmeas_sg"), 2), QStringLiteral("8|0.0000"));
    EXPECT_EQ(Row(Grid("frame_errors_sg"), 1), QStringLiteral("FP|1|1.000000"));
    const GraphicsItemStruct* cursor = GetFromList(Find<TGraphicsListControl>("graph_glc")->List(), 0);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->p1, 134.0f) << "the graph cursor at frame index 2";
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Sequence Evaluation done."));
    EXPECT_EQ(TakeMessages(), QStringList());
}

TEST_F(EvaluatedTest, IdAndTypeColumnsFitTheirTexts)
{
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load",
        QString::fromStdString(dir_.write("gt.txt", "1 100 1 0 0 10 10\n2 1 1 0 0 10 10\n")),
        QStringLiteral("255")));
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load",
        QString::fromStdString(dir_.write("e.txt", "1 -4 1 0 0 10 10\n2 7 1 0 0 10 10\n")),
        QStringLiteral("255")));
    EvaluateSequence();
    TStringGrid* gt = Grid("sg_objects_data_gt");
    TStringGrid* e = Grid("sg_objects_data_e");
    // A cell shows its text whole when the column holds the text and the
    // item view's margins.
    const auto needs = [](TStringGrid* grid, const QString& text) {
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        return grid->fontMetrics().horizontalAdvance(text) + 2 * margin;
    };
    struct Case {
        TStringGrid* grid;
        int col;
        const char* text;
    };
    for (Case c : {Case{gt, 0, "100"}, Case{gt, 1, "255"}, Case{e, 0, "4294967292"}}) {
        EXPECT_EQ(c.grid->Cells(c.col, 1), QLatin1String(c.text));
        EXPECT_GE(c.grid->ColWidths(c.col), needs(c.grid, QLatin1String(c.text))) << c.text;
    }

    // Short texts again: the designed width.
    Find<QSlider>("tb_frame")->setValue(1);
    EXPECT_EQ(e->Cells(0, 1), QStringLiteral("7"));
    EXPECT_EQ(e->ColWidths(0), 20);
    EXPECT_EQ(e->ColWidths(2), 33);
}

TEST_F(EvaluatedTest, ResultGridsKeepTheLastResultsWhenTheContextMovesOn)
{
    LoadHandSequence();
    EvaluateSequence();
    Find<QSlider>("tb_frame")->setValue(1);
    TStringGrid* map = Grid("IDmap_sg");
    TStringGrid* fmeasure = Grid("Fmeas_sg");

    // A click in the type list re-initialises the context and shows no frame.
    Find<QListWidget>("lb_types")->item(0)->setSelected(false);
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Evaluate the sequence first.")});
    EXPECT_EQ(Context().frames[1].fmeasure.e_count(), 0u);
    EXPECT_EQ(Row(fmeasure, 1), QStringLiteral("7|1.0000|0.0000"));
    EXPECT_EQ(Row(map, 1), QStringLiteral("7|2|0|1.00000"));

    // Closing frees the context; the grids still paint what they showed.
    Main().close();
    EXPECT_EQ(Row(fmeasure, 0), QStringLiteral("|1|2"));
    EXPECT_EQ(Row(fmeasure, 2), QStringLiteral("9|0.0000|0.0000"));
    EXPECT_EQ(Row(map, 4), QStringLiteral("F-meas.|1.00000|0.00000|"));
}

TEST_F(EvaluatedTest, NegativeIdsAndTheWeightOfASingleBox)
{
    ASSERT_FALSE(LoadThroughDialog("mm_GT_Load",
        QString::fromStdString(dir_.write("gt.txt", "1 -4 1 0 0 10 10\n2 -4 1 50 50 60 60\n"))));
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load",
        QString::fromStdString(
            dir_.write("e.txt", "1 -4 1 0 0 10 10\n2 5 1 0 0 10 10\n2 6 1 300 0 310 10\n"))));
    EvaluateSequence();
    EXPECT_EQ(Grid("IDmap_sg")->Cells(1, 0), QStringLiteral("-4"));

    Find<QSlider>("tb_frame")->setValue(1);
    EXPECT_EQ(Grid("sg_objects_data_gt")->Cells(0, 1), QStringLiteral("4294967292"));
    EXPECT_EQ(Grid("Fmeas_sg")->Cells(1, 0), QStringLiteral("-4"));
    // Two boxes on nothing and a missed object: one GT box, weight 1.
    EXPECT_EQ(Row(Grid("frame_errors_sg"), 1), QStringLiteral("FP|2|2.000000"));
}

TEST_F(EvaluatedTest, CommaLocaleFormatsAndParsesWithComma)
{
    Main().SetLocale(QLocale(QLocale::German, QLocale::Germany));
    LoadHandSequence();
    Trigger("evaluate_tb");
    Main().WaitForEvaluation();
    EXPECT_EQ(TakeExceptions(), QStringList());
    EXPECT_EQ(Context().coverage_threshold, 0.33f);
    EXPECT_EQ(Context().occlusion_threshold, 0.1f);
    EXPECT_EQ(Row(Grid("errout_sg"), 1), QStringLiteral("FN|1|0,250000"));
    EXPECT_EQ(Grid("IDmap_sg")->Cells(3, 1), QStringLiteral("1,00000"));

    // A point is no decimal separator here.
    Find<QLineEdit>("lbl_ed_thresh_occlusion")->setText(QStringLiteral("0.1"));
    EvaluateSequence();
    EXPECT_EQ(TakeExceptions(), QStringList{QStringLiteral("Occlusion threshold: '0.1' is not a number")});
}

TEST_F(EvaluatedTest, ClearedViewShrinksTheMaps)
{
    LoadHandSequence();
    EvaluateSequence();
    Item("mm_GT_Reset")->trigger();
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Ground Truth set was reset."));
    EXPECT_EQ(Grid("IDmap_sg")->ColCount(), 1);
    EXPECT_EQ(Grid("IDmap_sg")->Cells(0, 0), QString());
    EXPECT_EQ(Grid("Fmeas_sg")->RowCount(), 1);
    EXPECT_EQ(Grid("sg_objects_data_gt")->RowCount(), 1);
    EXPECT_EQ(Grid("sg_objects_data_gt")->FixedRows(), 0);
    EXPECT_EQ(Row(Grid("errout_sg"), 1), QStringLiteral("FN|1|0.250000")) << "kept until the next evaluation";
    EXPECT_FALSE(Main().evaluated);
}

// The evaluation runs on a worker: until it settles the window shows a busy
// bar with Cancel and keeps what it showed. Each step below happens before
// the event loop runs again, so the worker's settling comes after it whatever
// the worker's speed.
TEST_F(EvaluatedTest, TheEvaluationRunsOnAWorkerAndCancelKeepsWhatIsShown)
{
    LoadHandSequence();
    // Nothing was evaluated: no "again". Too long for its place, the note
    // ends in an ellipsis and its tool tip has it whole.
    auto* state = Find<QLabel>("timelines_state_lbl");
    const QString first = QStringLiteral("The standard metrics' events show here once the sequence is evaluated.");
    EXPECT_EQ(state->toolTip(), first);
    state->resize(80, state->height());
    EXPECT_TRUE(state->text().endsWith(QChar(0x2026))) << state->text().toStdString();
    EXPECT_EQ(state->toolTip(), first);
    EvaluateSequence();
    const QString errors = Row(Grid("errout_sg"), 1);
    ASSERT_EQ(errors, QStringLiteral("FN|1|0.250000"));

    // Cancelled: the results of before stay, and so do the standard metrics.
    Main().WaitForStandard();
    const auto analysis = Main().StandardAnalysis();
    ASSERT_NE(analysis, nullptr);
    Find<QLineEdit>("lbl_ed_thresh_C")->setText(QStringLiteral("0.99"));
    Trigger("evaluate_tb");
    ASSERT_TRUE(Main().Evaluating());
    EXPECT_TRUE(Find<QProgressBar>("eval_busy_pb")->isVisibleTo(&Main()));
    QToolButton* cancel = Find<QToolButton>("eval_cancel_btn");
    ASSERT_TRUE(cancel->isVisibleTo(&Main()));
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Evaluating the sequence ..."));
    // Said once, in the status text; the label beside the bar tells of Cancel.
    QLabel* busy = Find<QLabel>("eval_busy_lbl");
    EXPECT_FALSE(busy->isVisibleTo(&Main()));
    cancel->click();
    EXPECT_FALSE(cancel->isEnabled()) << "cancelling";
    EXPECT_TRUE(busy->isVisibleTo(&Main()));
    EXPECT_EQ(busy->text(), QStringLiteral("Cancelling the evaluation ..."));
    Main().WaitForEvaluation();
    EXPECT_FALSE(Main().Evaluating());
    EXPECT_FALSE(Find<QProgressBar>("eval_busy_pb")->isVisibleTo(&Main()));
    EXPECT_FALSE(cancel->isVisibleTo(&Main()));
    EXPECT_EQ(Main().StatusText(),
        QStringLiteral("The evaluation was cancelled: the results shown are those of before."));
    EXPECT_TRUE(Main().evaluated);
    EXPECT_EQ(Row(Grid("errout_sg"), 1), errors);
    EXPECT_EQ(Main().StandardAnalysis(), analysis);
    EXPECT_EQ(TakeExceptions(), QStringList());

    // A set loaded while the evaluation runs stops it first: no results of
    // the old sets reach the new ones.
    Trigger("evaluate_tb");
    ASSERT_TRUE(Main().Evaluating());
    ASSERT_FALSE(LoadThroughDialog("mm_E_Load", QString::fromStdString(dir_.write("e2.txt", kTenE))));
    EXPECT_FALSE(Main().Evaluating());
    Main().WaitForEvaluation();
    EXPECT_FALSE(Main().evaluated);
    EXPECT_EQ(Context().e.event_count(), 11u);
    EXPECT_EQ(TakeExceptions(), QStringList());

    // The next evaluation has the new thresholds and sets.
    EvaluateSequence();
    EXPECT_TRUE(Main().evaluated);
    EXPECT_EQ(Context().coverage_threshold, 0.99f);
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Sequence Evaluation done."));

    // Closing the window while it runs waits for the worker before the sets go.
    Trigger("evaluate_tb");
    ASSERT_TRUE(Main().Evaluating());
    Main().close();
    EXPECT_EQ(Main().Context(), nullptr);
}
