// The menu, the tool bar and the keys: each item bound to its handler.
#include "app/spin_box_letters.h"
#include "app/mainform.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "app/frame_browser.h"
#include "app/recent_files.h"
#include "app/tool_pictures.h"

// Adds a captioned action to the menu and gives it an object name. The action is returned so the
// caller can set an icon or a shortcut on it. A null handler leaves the action with nothing
// connected.
QAction* TFormMain::AddItem(
    QMenu* menu, const char* name, const QString& caption, void (TFormMain::*handler)())
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (handler) Bind(action, &QAction::triggered, handler);
    return action;
}

void TFormMain::Run(void (TFormMain::*handler)())
{
    // The handler goes through RunHandler with ui_, and it is skipped while Context() returns
    // null.
    RunHandler(ui_, [this, handler] {
        if (Context()) (this->*handler)();
    });
}

// Builds the menu bar in the order the menus appear: Ground Truth, Estimation, Video and
// Evaluation, then whatever BuildViewsMenu adds, then Help. The recent-file lists are connected
// last, once all three exist.
void TFormMain::BuildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuMain"));
    // Each recent list gets a named submenu in the given menu. The list is a TRecentFiles built
    // from the key string, parented to the window, and stored by the caller in recent_gt_,
    // recent_e_ or recent_video_.
    const auto recent = [this](QMenu* menu, const char* name, const QString& caption, const char* key) {
        QMenu* submenu = menu->addMenu(caption);
        submenu->setObjectName(QLatin1String(name));
        return new TRecentFiles(QLatin1String(key), submenu, this);
    };

    mm_GT = bar->addMenu(QStringLiteral("&Ground Truth"));
    mm_GT->setObjectName(QStringLiteral("mm_GT"));
    mm_GT_Load = AddItem(mm_GT, "mm_GT_Load", QStringLiteral("&Load to Set"), &TFormMain::mm_GT_LoadClick);
    // Picture 0 is also the picture of the tool bar's Ground Truth button, so the menu item and
    // the button look the same.
    mm_GT_Load->setIcon(ToolIcon(0));
    mm_GT_Load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    recent_gt_ = recent(mm_GT, "mm_GT_Recent", QStringLiteral("Load &recent"), "recent/gt");
    mm_GT_Add = AddItem(mm_GT, "mm_GT_Add", QStringLiteral("&Add to Set"), &TFormMain::mm_GT_AddClick);
    mm_GT_Save = AddItem(mm_GT, "mm_GT_Save", QStringLiteral("&Save as ..."), &TFormMain::mm_GT_SaveClick);
    mm_GT_Reset = AddItem(mm_GT, "mm_GT_Reset", QStringLiteral("&Reset "), &TFormMain::mm_GT_ResetClick);
    // The benchmark opener sits in the Ground Truth menu, between Reset and the separator.
    mm_File_OpenBenchmark = AddItem(mm_GT, "mm_File_OpenBenchmark", QStringLiteral("Open &benchmark..."),
        &TFormMain::mm_File_OpenBenchmarkClick);
    mm_GT->addSeparator()->setObjectName(QStringLiteral("mm_File_N1"));
    mm_GT_Exit = AddItem(mm_GT, "mm_GT_Exit", QStringLiteral("&Exit"), &TFormMain::mm_GT_ExitClick);

    mm_E = bar->addMenu(QStringLiteral("&Estimation"));
    mm_E->setObjectName(QStringLiteral("mm_E"));
    mm_E_Load = AddItem(mm_E, "mm_E_Load", QStringLiteral("&Load to Set"), &TFormMain::mm_E_LoadClick);
    mm_E_Load->setIcon(ToolIcon(1));
    mm_E_Load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    recent_e_ = recent(mm_E, "mm_E_Recent", QStringLiteral("Load &recent"), "recent/e");
    mm_E_Add = AddItem(mm_E, "mm_E_Add", QStringLiteral("&Add to Set"), &TFormMain::mm_E_AddClick);
    mm_E_Save = AddItem(mm_E, "mm_E_Save", QStringLiteral("&Save as ..."), &TFormMain::mm_E_SaveClick);
    mm_E_Reset = AddItem(mm_E, "mm_E_Reset", QStringLiteral("&Reset"), &TFormMain::mm_E_ResetClick);
    mm_E->addSeparator()->setObjectName(QStringLiteral("mm_E_N"));
    // Both Exit items run the same handler, mm_GT_ExitClick.
    mm_E_Exit = AddItem(mm_E, "mm_E_Exit", QStringLiteral("&Exit"), &TFormMain::mm_GT_ExitClick);

    mm_Video = bar->addMenu(QStringLiteral("&Video"));
    mm_Video->setObjectName(QStringLiteral("mm_Video"));
    mm_VideoOpen = AddItem(mm_Video, "mm_VideoOpen", QStringLiteral("&Open"), &TFormMain::mm_VideoOpenClick);
    mm_VideoOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mm_VideoOpenFolder = AddItem(mm_Video, "mm_VideoOpenFolder", QStringLiteral("Open image &folder..."),
        &TFormMain::mm_VideoOpenFolderClick);
    recent_video_ = recent(mm_Video, "mm_Video_Recent", QStringLiteral("Open &recent"), "recent/video");
    mm_VideoClose =
        AddItem(mm_Video, "mm_VideoClose", QStringLiteral("&Close"), &TFormMain::mm_VideoCloseClick);
    mm_Video->addSeparator();
    mm_VideoFit = AddItem(mm_Video, "mm_VideoFit", QStringLiteral("&Fit"), &TFormMain::mm_VideoFitClick);
    mm_VideoFit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    mm_VideoActualSize = AddItem(
        mm_Video, "mm_VideoActualSize", QStringLiteral("&100 %"), &TFormMain::mm_VideoActualSizeClick);
    mm_VideoActualSize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));

    mm_Evaluate = bar->addMenu(QStringLiteral("E&valuation"));
    mm_Evaluate->setObjectName(QStringLiteral("mm_Evaluate"));
    // Sequence shares btn_eval_setClick with the tool bar's evaluate_tb. FinishSetCommand enables
    // and disables the two together.
    mm_eval_sequence =
        AddItem(mm_Evaluate, "mm_eval_sequence", QStringLiteral("&Sequence"), &TFormMain::btn_eval_setClick);
    mm_eval_sequence->setIcon(ToolIcon(2));
    mm_eval_sequence->setShortcut(QKeySequence(Qt::Key_F5));
    mm_eval_metrics = AddItem(mm_Evaluate, "mm_eval_metrics", QStringLiteral("&Standard metrics..."),
        &TFormMain::mm_eval_metricsClick);
    mm_Evaluate->addSeparator()->setObjectName(QStringLiteral("N1"));
    mm_eval_saveresult = AddItem(mm_Evaluate, "mm_eval_saveresult", QStringLiteral("Save &result"),
        &TFormMain::mm_eval_saveresultClick);
    mm_eval_saveresult->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // This is a submenu, not an action. SetResultSavingEnabled switches it through its
    // menuAction().
    mm_eval_savebrief = mm_Evaluate->addMenu(QStringLiteral("Save brief result"));
    mm_eval_savebrief->setObjectName(QStringLiteral("mm_eval_savebrief"));
    mm_eval_savebrief_select = AddItem(mm_eval_savebrief, "mm_eval_savebrief_select",
        QStringLiteral("Select file"), &TFormMain::mm_eval_savebrief_selectClick);
    // mm_eval_savebrief_selectClick enables this item once a brief file has been chosen and
    // accepted.
    mm_eval_savebrief_last = AddItem(mm_eval_savebrief, "mm_eval_savebrief_last",
        QStringLiteral("Last selected file"), &TFormMain::mm_eval_savebrief_lastClick);
    // BuildMapsMenu creates mm_eval_maps, so it must run before the addMenu call that attaches
    // that menu here.
    BuildMapsMenu();
    mm_Evaluate->addMenu(mm_eval_maps);

    BuildViewsMenu();

    mm_Help = bar->addMenu(QStringLiteral("&Help"));
    mm_Help->setObjectName(QStringLiteral("mm_Help"));
    mm_help_evaluator = AddItem(
        mm_Help, "mm_help_evaluator", QStringLiteral("&Evaluator Help"), &TFormMain::mm_help_evaluatorClick);
    mm_help_history =
        AddItem(mm_Help, "mm_help_history", QStringLiteral("&History"), &TFormMain::mm_help_historyClick);

    // Each chosen path runs through RunHandler and reaches the open function only while a context
    // exists.
    const auto open_recent = [this](TRecentFiles* list, auto open) {
        connect(list, &TRecentFiles::chosen, this, [this, open](const QString& path) {
            RunHandler(ui_, [this, open, &path] {
                if (Context()) open(path);
            });
        });
    };
    // A chosen Ground Truth file is loaded (load and gt both true), so it replaces the GT set. No
    // event type is given, so LoadEventFile may ask for one.
    open_recent(recent_gt_, [this](const QString& path) {
        RunSetCommand(&Context()->gt, true, true, QStringLiteral("Load Ground Truth Events"),
            QStringLiteral("File with Ground Truth Events"),
            QStringLiteral("Ground Truth data from file was loaded to the GT set."), path, std::nullopt);
    });
    open_recent(recent_e_, [this](const QString& path) {
        RunSetCommand(&Context()->e, true, false, QStringLiteral("Load Estimate Events"),
            QStringLiteral("File with Estimate Events"),
            QStringLiteral("Estimation data from file was added to the E set."), path, std::nullopt);
    });
    // A recent video goes straight to OpenVideo with its path.
    open_recent(recent_video_, [this](const QString& path) { OpenVideo(path); });
}

// The tool bar stays docked where it is, cannot be moved or floated, and draws 16-pixel icons.
void TFormMain::BuildToolBar()
{
    MainToolBar = addToolBar(QStringLiteral("Tools"));
    MainToolBar->setObjectName(QStringLiteral("MainToolBar"));
    MainToolBar->setMovable(false);
    MainToolBar->setFloatable(false);
    MainToolBar->setIconSize(QSize(16, 16));

    // Each button is a fixed 25x25 auto-raise tool button that shows only its icon. Its clicked
    // signal is bound to the same handler as the matching menu item, and the button is returned so
    // it can be kept in a member.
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
    // A plain 8-pixel widget that keeps the two load buttons apart from the evaluate button.
    ToolButton1 = new QWidget(MainToolBar);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFixedWidth(8);
    MainToolBar->addWidget(ToolButton1);
    evaluate_tb =
        button("evaluate_tb", 2, QStringLiteral("Evaluate sequence."), &TFormMain::btn_eval_setClick);
    evaluate_tb->setText(QStringLiteral("Evaluate set"));
}

void TFormMain::BuildShortcuts()
{
    // TSpinBoxLetters is created with the window as its parent, and no pointer to it is kept.
    new TSpinBoxLetters(this);
    // The frame keys reach the browser from any control of the window but an
    // edit, which keeps its own keys (a threshold, the video frame offset).
    struct Key {
        // The action's object name.
        const char* name;
        Qt::Key key;
        int delta; // frames, or pages; 0: to the first (negative) or last frame
        // When true, delta counts pages rather than frames.
        bool pages;
        // When true, delta's sign selects the first frame (negative) or the last frame instead of
        // a step.
        bool end;
    };
    // A worked case: PageDown gives Step(1, true), and Home, with delta -1 and end set, gives
    // Home().
    static constexpr Key kKeys[] = {
        {"browse_previous", Qt::Key_Left, -1, false, false},
        {"browse_next", Qt::Key_Right, 1, false, false},
        {"browse_page_back", Qt::Key_PageUp, -1, true, false},
        {"browse_page_on", Qt::Key_PageDown, 1, true, false},
        {"browse_first", Qt::Key_Home, -1, false, true},
        {"browse_last", Qt::Key_End, 1, false, true},
    };
    for (const Key& k : kKeys) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(k.name));
        action->setShortcut(QKeySequence(k.key));
        // With WindowShortcut the keys fire wherever the focus is inside this window. Adding the
        // action to the window is what makes its shortcut active.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        // The fields are copied into locals so that the lambda captures plain values.
        const int delta = k.delta;
        const bool pages = k.pages, end = k.end;
        connect(action, &QAction::triggered, this, [this, delta, pages, end] {
            const QWidget* focus = QApplication::focusWidget();
            // The focus is read when the key fires. QAbstractSpinBox covers both integer and
            // floating-point spin boxes.
            if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus)) return;
            RunHandler(ui_, [this, delta, pages, end] {
                // Without a context there is nothing to browse.
                if (!Context()) return;
                if (!end)
                    browser_->Step(delta, pages);
                else if (delta < 0)
                    browser_->Home();
                else
                    browser_->End();
            });
        });
    }
}
