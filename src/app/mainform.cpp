// Start-up, the window's state and closing.
#include "app/mainform.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <new>

#include "app/error_graphs.h"
#include "app/frame_browser.h"
#include "app/numbers_ui.h"
#include "app/result_tables.h"
#include "app/sets_panel.h"
#include "app/shown_results.h"
#include "app/video_panel.h"
#include "platform/ui/orvo_ui_services.h"

TFormMain::TFormMain(TUiServices& ui, TAVFile& video_file, QWidget* parent)
    : QMainWindow(parent), ui_(ui), AVIFile(video_file), locale_(TableLocale(QLocale::system())),
      session_(std::make_unique<orvoSession>())
{
    setObjectName(QStringLiteral("FormMain"));
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    setAcceptDrops(true);

    // The menus, tool bar and panels must exist before the steps below, which disable their
    // actions and set up the panels' grids.
    BuildMenu();
    BuildToolBar();
    BuildPanels();
    BindPanels();
    BuildShortcuts();

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    StatusText_lbl = new QLabel(statusBar());
    StatusText_lbl->setObjectName(QStringLiteral("StatusText"));
    // A long text (a path) must not widen the window; its tool tip shows it whole.
    StatusText_lbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
    orvo_events_eval_init(Context(), 0.0f, 0.0f, nullptr, 0);
    // 5.
    sets_->InitObjectGrids();
    tables_->InitSequenceErrorsGrid();
    tables_->InitFrameErrorsGrid();
    // 6.
    InitGraphCursor();
    // 7, 8: the video panel starts with its 720 x 576 picture in that ratio.

    RestoreLayout();
    // The browsing keys work from the start.
    browser_->FocusTrackBar();
}

// A window destroyed without being closed still releases what it owns; after
// a close this finds nothing left.
TFormMain::~TFormMain()
{
    FormClose();
}

void TFormMain::SetLocale(const QLocale& locale)
{
    // The form used for tables is compared, so a new locale that gives the same table form changes
    // nothing. The old locale is kept to find the threshold texts that still hold its defaults.
    // params_changed is restored so that rewriting those defaults does not count as a parameter
    // change.
    if (TableLocale(locale) == locale_) return;
    const QLocale old = locale_;
    locale_ = TableLocale(locale);
    const bool changed = params_changed;
    sets_->SetDefaultThresholds(old, locale_);
    params_changed = changed;
}

QString TFormMain::StatusText() const
{
    return StatusText_lbl->text();
}

void TFormMain::SetStatusText(const QString& text)
{
    StatusText_lbl->setText(text);
    StatusText_lbl->setToolTip(text);
}

void TFormMain::RepaintStatus()
{
    // repaint draws at once rather than at the next event loop pass, so the text shows even while
    // a long step keeps the loop busy.
    StatusText_lbl->repaint();
}

void TFormMain::UpdateTitle()
{
    QStringList parts;
    // A set's file names are joined with " + ": two GT files a.txt and b.txt give "GT a.txt +
    // b.txt".
    const auto files = [](const orvoSetFiles& set) {
        QStringList names;
        for (const orvoSetFile& file : set.files())
            names << QFileInfo(QString::fromStdString(file.path)).fileName();
        return names.join(QStringLiteral(" + "));
    };
    if (!Files(orvoSide::gt).files().empty()) parts << QStringLiteral("GT ") + files(Files(orvoSide::gt));
    if (!Files(orvoSide::e).files().empty()) parts << QStringLiteral("E ") + files(Files(orvoSide::e));
    if (!compare_files_.files().empty()) parts << QStringLiteral("E2 ") + files(compare_files_);
    if (video_open) parts << QStringLiteral("video ") + QFileInfo(video_file_).fileName();
    const QString program = QStringLiteral("Orvo Tracking Evaluator 1.3");
    // Example: "GT a.txt, E t.xml - Orvo Tracking Evaluator 1.3". With no files and no video, the
    // title is the program's name alone.
    setWindowTitle(
        parts.isEmpty() ? program : parts.join(QStringLiteral(", ")) + QStringLiteral(" - ") + program);
}

void TFormMain::mm_GT_ExitClick()
{
    close();
}

void TFormMain::FormClose()
{
    // The evaluation is stopped first because its worker reads the sets. The shown results are
    // moved out before the session, which holds the context, is freed. Afterwards Context() is
    // null and bound handlers do nothing.
    StopEvaluation();
    KeepShownResults();
    session_.reset();
    // video_ stays null until the panels are built.
    if (video_) {
        video_->Close();
        video_->Release();
    }
}

ImageStruct* TFormMain::VideoImage() const
{
    // Requires the video panel to exist.
    return video_->Image();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // The layout is saved only while a context exists, that is before the first FormClose.
    // FormClose runs through the handler wrapper, so a throw from it is reported and the close
    // still goes on.
    if (Context()) SaveLayout();
    RunHandler(ui_, [this] { FormClose(); });
    if (help_window_) help_window_->close();
    event->accept();
}
