// Start-up, the window's state and closing.
#include "app/mainform.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <new>

#include "app/error_graphs.h"
#include "app/numbers_ui.h"
#include "platform/ui/orvo_ui_services.h"

void TEvalContextFree::operator()(orvoEventsEval* context) const
{
    orvo_events_eval_free(context);
}

TFormMain::TFormMain(TUiServices& ui, TAVFile& video_file, QWidget* parent)
    : QMainWindow(parent), ui_(ui), AVIFile(video_file), locale_(TableLocale(QLocale::system()))
{
    setObjectName(QStringLiteral("FormMain"));
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    move(236, 70);

    BuildMenu();
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(823, 647);
    setCentralWidget(client);
    BuildToolBar(client);
    BuildControls(client);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setFixedHeight(18);
    StatusText_lbl = new QLabel(statusBar());
    StatusText_lbl->setObjectName(QStringLiteral("StatusText"));
    statusBar()->addWidget(StatusText_lbl, 1);

    // 1.
    setWindowTitle(QStringLiteral("Orvo Tracking Evaluator") + QStringLiteral(" 1.3"));
    // 2.
    params_changed = false;
    video_open = false;
    evaluated = false;
    last_brief_file.clear();
    sequence_name.clear();
    // 3.
    mm_eval_savebrief_last->setEnabled(false);
    mm_eval_saveresult->setEnabled(false);
    mm_eval_metrics->setEnabled(false);
    mm_eval_savebrief->menuAction()->setEnabled(false);
    mm_eval_sequence->setEnabled(false);
    evaluate_tb->setEnabled(false);
    // 4.
    EvalContext.reset(orvo_events_eval_new());
    if (!EvalContext) throw std::bad_alloc();
    orvo_events_eval_init(EvalContext.get(), 0.0f, 0.0f, nullptr, 0);
    // 5.
    InitObjectGrid(sg_objects_data_gt);
    InitObjectGrid(sg_objects_data_e);
    InitSequenceErrorsGrid();
    InitFrameErrorsGrid();
    // 6.
    InitGraphCursor();
    // 7, 8.
    InitVideoImage();

    adjustSize();
}

// A window destroyed without being closed still releases what it owns; after
// a close this finds nothing left.
TFormMain::~TFormMain()
{
    FormClose();
}

QString TFormMain::DefaultCoverageText() const
{
    return QStringLiteral("0") + locale_.decimalPoint() + QStringLiteral("33");
}

QString TFormMain::DefaultOcclusionText() const
{
    return QStringLiteral("0") + locale_.decimalPoint() + QStringLiteral("1");
}

void TFormMain::SetLocale(const QLocale& locale)
{
    if (TableLocale(locale) == locale_) return;
    const QString old_c = DefaultCoverageText(), old_o = DefaultOcclusionText();
    locale_ = TableLocale(locale);
    const bool changed = params_changed;
    if (lbl_ed_thresh_C->text() == old_c) lbl_ed_thresh_C->setText(DefaultCoverageText());
    if (lbl_ed_thresh_occlusion->text() == old_o) lbl_ed_thresh_occlusion->setText(DefaultOcclusionText());
    params_changed = changed;
}

QString TFormMain::StatusText() const
{
    return StatusText_lbl->text();
}

void TFormMain::SetStatusText(const QString& text)
{
    StatusText_lbl->setText(text);
}

void TFormMain::RepaintStatus()
{
    StatusText_lbl->repaint();
}

bool TFormMain::ExecuteSaveDialog(const QString& title, int* filter_index, QString* file)
{
    return ui_.SaveFile(title, QStringLiteral("TXT|*.txt|XML|*.xml"), filter_index, file);
}

void TFormMain::mm_GT_ExitClick()
{
    close();
}

void TFormMain::FormClose()
{
    KeepShownResults();
    EvalContext.reset();
    FreeVideoImage();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    RunHandler(ui_, [this] { FormClose(); });
    if (help_window_) help_window_->close();
    event->accept();
}
