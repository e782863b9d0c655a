// The window's layout: the menu, the tool bar and the controls in their
// places, each bound to its handler.
#include "app/mainform.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

#include "app/error_graphs.h"
#include "app/tool_pictures.h"
#include "controls/graphicslistcontrol.h"
#include "controls/imagecontrol.h"
#include "controls/zoompanel.h"
#include "platform/ui/orvo_string_grid.h"

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->adjustSize();
    label->move(x, y);
    return label;
}

TStringGrid* MakeGrid(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* grid = new TStringGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setGeometry(x, y, w, h);
    return grid;
}

} // namespace

QAction* TFormMain::AddItem(
    QMenu* menu, const char* name, const QString& caption, void (TFormMain::*handler)())
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (handler) Bind(action, &QAction::triggered, handler);
    return action;
}

void TFormMain::BuildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuMain"));

    mm_GT = bar->addMenu(QStringLiteral("&Ground Truth"));
    mm_GT->setObjectName(QStringLiteral("mm_GT"));
    mm_GT_Load = AddItem(mm_GT, "mm_GT_Load", QStringLiteral("&Load to Set"), &TFormMain::mm_GT_LoadClick);
    mm_GT_Load->setIcon(ToolIcon(0));
    mm_GT_Add = AddItem(mm_GT, "mm_GT_Add", QStringLiteral("&Add to Set"), &TFormMain::mm_GT_AddClick);
    mm_GT_Save = AddItem(mm_GT, "mm_GT_Save", QStringLiteral("&Save as ..."), &TFormMain::mm_GT_SaveClick);
    mm_GT_Reset = AddItem(mm_GT, "mm_GT_Reset", QStringLiteral("&Reset "), &TFormMain::mm_GT_ResetClick);
    mm_GT->addSeparator()->setObjectName(QStringLiteral("mm_File_N1"));
    mm_GT_Exit = AddItem(mm_GT, "mm_GT_Exit", QStringLiteral("&Exit"), &TFormMain::mm_GT_ExitClick);

    mm_E = bar->addMenu(QStringLiteral("&Estimation"));
    mm_E->setObjectName(QStringLiteral("mm_E"));
    mm_E_Load = AddItem(mm_E, "mm_E_Load", QStringLiteral("&Load to Set"), &TFormMain::mm_E_LoadClick);
    mm_E_Load->setIcon(ToolIcon(1));
    mm_E_Add = AddItem(mm_E, "mm_E_Add", QStringLiteral("&Add to Set"), &TFormMain::mm_E_AddClick);
    mm_E_Save = AddItem(mm_E, "mm_E_Save", QStringLiteral("&Save as ..."), &TFormMain::mm_E_SaveClick);
    mm_E_Reset = AddItem(mm_E, "mm_E_Reset", QStringLiteral("&Reset"), &TFormMain::mm_E_ResetClick);
    mm_E->addSeparator()->setObjectName(QStringLiteral("mm_E_N"));
    mm_E_Exit = AddItem(mm_E, "mm_E_Exit", QStringLiteral("&Exit"), &TFormMain::mm_GT_ExitClick);

    mm_Video = bar->addMenu(QStringLiteral("&Video"));
    mm_Video->setObjectName(QStringLiteral("mm_Video"));
    mm_VideoOpen = AddItem(mm_Video, "mm_VideoOpen", QStringLiteral("&Open"), &TFormMain::mm_VideoOpenClick);
    mm_VideoOpenFolder = AddItem(mm_Video, "mm_VideoOpenFolder", QStringLiteral("Open image &folder..."),
        &TFormMain::mm_VideoOpenFolderClick);
    mm_VideoClose =
        AddItem(mm_Video, "mm_VideoClose", QStringLiteral("&Close"), &TFormMain::mm_VideoCloseClick);

    mm_Evaluate = bar->addMenu(QStringLiteral("E&valuation"));
    mm_Evaluate->setObjectName(QStringLiteral("mm_Evaluate"));
    mm_eval_sequence =
        AddItem(mm_Evaluate, "mm_eval_sequence", QStringLiteral("&Sequence"), &TFormMain::btn_eval_setClick);
    mm_eval_sequence->setIcon(ToolIcon(2));
    mm_eval_metrics = AddItem(mm_Evaluate, "mm_eval_metrics", QStringLiteral("&Standard metrics..."),
        &TFormMain::mm_eval_metricsClick);
    mm_Evaluate->addSeparator()->setObjectName(QStringLiteral("N1"));
    mm_eval_saveresult = AddItem(mm_Evaluate, "mm_eval_saveresult", QStringLiteral("Save &result"),
        &TFormMain::mm_eval_saveresultClick);
    mm_eval_savebrief = mm_Evaluate->addMenu(QStringLiteral("Save brief result"));
    mm_eval_savebrief->setObjectName(QStringLiteral("mm_eval_savebrief"));
    mm_eval_savebrief_select = AddItem(mm_eval_savebrief, "mm_eval_savebrief_select",
        QStringLiteral("Select file"), &TFormMain::mm_eval_savebrief_selectClick);
    mm_eval_savebrief_last = AddItem(mm_eval_savebrief, "mm_eval_savebrief_last",
        QStringLiteral("Last selected file"), &TFormMain::mm_eval_savebrief_lastClick);

    mm_Help = bar->addMenu(QStringLiteral("&Help"));
    mm_Help->setObjectName(QStringLiteral("mm_Help"));
    mm_help_evaluator = AddItem(
        mm_Help, "mm_help_evaluator", QStringLiteral("&Evaluator Help"), &TFormMain::mm_help_evaluatorClick);
    mm_help_history =
        AddItem(mm_Help, "mm_help_history", QStringLiteral("&History"), &TFormMain::mm_help_historyClick);
}

void TFormMain::BuildToolBar(QWidget* client)
{
    MainToolBar = new QToolBar(client);
    MainToolBar->setObjectName(QStringLiteral("MainToolBar"));
    MainToolBar->setGeometry(0, 0, 823, 29);
    MainToolBar->setMovable(false);
    MainToolBar->setFloatable(false);
    MainToolBar->setIconSize(QSize(16, 16));

    auto button = [&](const char* name, int picture, const QString& hint, void (TFormMain::*handler)()) {
        auto* b = new QToolButton(MainToolBar);
        b->setObjectName(QLatin1String(name));
        b->setIcon(ToolIcon(picture));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFixedSize(25, 25);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        Bind(b, &QToolButton::clicked, handler);
        MainToolBar->addWidget(b);
        return b;
    };
    ToolBtn_Open_Annotation = button("ToolBtn_Open_Annotation", 0,
        QStringLiteral("Load events to Ground Truth set."), &TFormMain::mm_GT_LoadClick);
    ToolBtn_Open_Tracking = button("ToolBtn_Open_Tracking", 1,
        QStringLiteral("Load events to Estimation set."), &TFormMain::mm_E_LoadClick);
    ToolButton1 = new QWidget(MainToolBar);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFixedWidth(8);
    MainToolBar->addWidget(ToolButton1);
    evaluate_tb =
        button("evaluate_tb", 2, QStringLiteral("Evaluate sequence."), &TFormMain::btn_eval_setClick);
    evaluate_tb->setText(QStringLiteral("Evaluate set"));
}

void TFormMain::BuildControls(QWidget* client)
{
    gb_objects = new QGroupBox(QStringLiteral("Ground Truth and Estimated data"), client);
    gb_objects->setObjectName(QStringLiteral("gb_objects"));
    gb_objects->setGeometry(8, 32, 473, 198);
    lbl__frame_act = MakeLabel(gb_objects, "lbl__frame_act", QStringLiteral("Frame 0 / 0"), 6, 17);
    lbl__frame_act->setFixedWidth(104);
    tb_frame = new QSlider(Qt::Horizontal, gb_objects);
    tb_frame->setObjectName(QStringLiteral("tb_frame"));
    tb_frame->setGeometry(112, 16, 356, 25);
    tb_frame->setRange(0, 0);
    tb_frame->setValue(0);
    tb_frame->setTickInterval(1);
    tb_frame->setTickPosition(QSlider::TicksBelow);
    Bind(tb_frame, &QSlider::valueChanged, &TFormMain::DisplayFrameInfo);
    lbl_objects_gt = MakeLabel(gb_objects, "lbl_objects_gt", QStringLiteral("Ground Truth Objects"), 8, 40);
    lbl_objects_e = MakeLabel(gb_objects, "lbl_objects_e", QStringLiteral("Estimated Objects"), 242, 40);
    sg_objects_data_gt = MakeGrid(gb_objects, "sg_objects_data_gt", 4, 56, 229, 137);
    sg_objects_data_e = MakeGrid(gb_objects, "sg_objects_data_e", 237, 56, 229, 137);
    for (TStringGrid* g : {sg_objects_data_gt, sg_objects_data_e}) {
        g->SetColCount(6);
        g->SetFixedCols(0);
        g->SetDefaultColWidth(37);
        g->SetDefaultRowHeight(15);
        g->SetRowSelect(true);
    }
    Bind(sg_objects_data_gt, &TStringGrid::Clicked, &TFormMain::sg_objects_data_gtClick);
    Bind(sg_objects_data_e, &TStringGrid::Clicked, &TFormMain::sg_objects_data_eClick);

    lbl_types = MakeLabel(client, "lbl_types", QStringLiteral("Event types"), 486, 32);
    lb_types = new QListWidget(client);
    lb_types->setObjectName(QStringLiteral("lb_types"));
    lb_types->setGeometry(486, 48, 67, 89);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    lb_types->setFont(arial);
    lb_types->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lb_types->setSortingEnabled(true);
    Bind(lb_types, &QListWidget::itemSelectionChanged, &TFormMain::lb_typesClick);

    auto edit = [&](const char* name, const char* label_name, const QString& label, int y) {
        auto* e = new QLineEdit(client);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(486, y, 67, 21);
        QLabel* l = MakeLabel(client, label_name, label, 486, 0);
        l->move(486, y - l->height() - 3);
        l->setBuddy(e);
        e->installEventFilter(this);
        return e;
    };
    lbl_ed_thresh_C =
        edit("lbl_ed_thresh_C", "lbl_ed_thresh_C_EditLabel", QStringLiteral("Coverage th."), 160);
    lbl_ed_thresh_occlusion = edit(
        "lbl_ed_thresh_occlusion", "lbl_ed_thresh_occlusion_EditLabel", QStringLiteral("Occlusion th."), 200);
    lbl_ed_thresh_C->setText(DefaultCoverageText());
    lbl_ed_thresh_occlusion->setText(DefaultOcclusionText());
    Bind(lbl_ed_thresh_C, &QLineEdit::textChanged, &TFormMain::lbl_ed_thresh_CChange);
    Bind(lbl_ed_thresh_occlusion, &QLineEdit::textChanged, &TFormMain::lbl_ed_thresh_CChange);

    frame_errors_lbl = MakeLabel(client, "frame_errors_lbl", QStringLiteral("Frame errors"), 566, 32);
    frame_errors_sg = MakeGrid(client, "frame_errors_sg", 560, 48, 120, 181);
    lbl_results = MakeLabel(client, "lbl_results", QStringLiteral("Sequence errors"), 694, 32);
    errout_sg = MakeGrid(client, "errout_sg", 688, 48, 120, 181);
    for (TStringGrid* g : {frame_errors_sg, errout_sg}) {
        g->SetDefaultColWidth(35);
        g->SetDefaultRowHeight(14);
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setFocusPolicy(Qt::NoFocus);
    }

    Fmeas_lbl = MakeLabel(client, "Fmeas_lbl", QStringLiteral("F-measurement (intersections)"), 6, 240);
    Fmeas_sg = MakeGrid(client, "Fmeas_sg", 5, 254, 196, 251);
    IDmap_lbl =
        MakeLabel(client, "IDmap_lbl", QStringLiteral("Identification Map, OP and TP, F-measures"), 206, 240);
    IDmap_sg = MakeGrid(client, "IDmap_sg", 208, 254, 273, 251);
    for (TStringGrid* g : {Fmeas_sg, IDmap_sg}) {
        g->SetColCount(1);
        g->SetRowCount(1);
        g->SetDefaultColWidth(g == Fmeas_sg ? 40 : 50);
        g->SetDefaultRowHeight(16);
        QFont small = g->font();
        small.setPixelSize(9);
        g->setFont(small);
        g->SetRowSelect(true);
        g->setFocusPolicy(Qt::NoFocus);
    }

    vid_gb = new QGroupBox(QStringLiteral("Video stream"), client);
    vid_gb->setObjectName(QStringLiteral("vid_gb"));
    vid_gb->setGeometry(486, 233, 323, 272);
    BuildVideoView();
    graph_gb = new QGroupBox(QStringLiteral("Graphs of errors"), client);
    graph_gb->setObjectName(QStringLiteral("graph_gb"));
    graph_gb->setGeometry(8, 512, 801, 126);

    graphs_ = std::make_unique<TErrorGraphs>(graph_gb);
    void (TFormMain::*const label_clicks[])() = {&TFormMain::graphFP_lbClick, &TFormMain::graphFN_lbClick,
        &TFormMain::graphMO_lbClick, &TFormMain::graphMT_lbClick, &TFormMain::graphCD_lbClick,
        &TFormMain::graphFIT_lbClick, &TFormMain::graphFIO_lbClick};
    for (int c = 0; c < TErrorGraphs::CurveCount; ++c)
        Bind(graphs_->Label(static_cast<TErrorGraphs::TCurve>(c)), &TClickLabel::clicked, label_clicks[c]);
    TGraphicsListControl* glc = graphs_->Cursor();
    connect(glc, &TGraphicsListControl::mousePressed, this,
        [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
            RunHandler(ui_, [=, this] {
                if (EvalContext) graph_glcMouseDown(button, shift, x, y);
            });
        });
    connect(glc, &TGraphicsListControl::mouseMoved, this,
        [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) {
            RunHandler(ui_, [=, this] {
                if (EvalContext) graph_glcMouseMove(buttons, shift, x, y);
            });
        });
}

void TFormMain::BuildVideoView()
{
    vid_zp = new TZoomPanel(vid_gb);
    vid_zp->setObjectName(QStringLiteral("vid_zp"));
    vid_zp->setGeometry(1, 15, 320, 255);
    vid_zp->setProperty("ScaleButton", QVariant::fromValue(Qt::RightButton));
    vid_zp->SetMinScale(1);
    vid_zp->SetMaxScale(10);
    vid_zp->setProperty("ScaleSpeed", 2.0f);

    vid_ic = new TImageControl(vid_zp);
    vid_ic->setObjectName(QStringLiteral("vid_ic"));
    vid_ic->setGeometry(0, 0, 320, 255);
    vid_ic->SetAllocImage(TImageControl::AllocNoImage);
    vid_ic->SetMax(255);
    vid_ic->SetXSize(256);
    vid_ic->SetYSize(256);
    vid_ic->SetXScale(1.25f);
    vid_ic->SetYScale(0.99609375f);

    // Over the picture, at the same place and size.
    vid_glc = new TGraphicsListControl(vid_zp);
    vid_glc->setObjectName(QStringLiteral("vid_glc"));
    vid_glc->setGeometry(0, 0, 320, 255);
    vid_glc->SetAllocSize(64);
    vid_glc->SetXScale(1.25f);
    vid_glc->SetYScale(0.99609375f);
    vid_glc->SetTransparent(true);

    vid_zp->SetClientRatio(-1);
    vid_zp->SetAutoMouse(true);
}

void TFormMain::InitErrorsGrid(TStringGrid* grid, std::initializer_list<const char*> labels)
{
    const int rows = static_cast<int>(labels.size());
    grid->SetColCount(3);
    grid->SetRowCount(rows + 1);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    const char* headers[] = {"Errs", "sum", "norm"};
    const int widths[] = {25, 35, 60};
    for (int c = 0; c < 3; ++c) {
        grid->SetCells(c, 0, QLatin1String(headers[c]));
        grid->SetColWidths(c, widths[c]);
    }
    int r = 1;
    for (const char* label : labels) {
        grid->SetCells(0, r, QLatin1String(label));
        grid->SetCells(1, r, QString());
        grid->SetCells(2, r, QString());
        ++r;
    }
}
