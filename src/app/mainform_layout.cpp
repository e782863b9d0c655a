// The window's layout: the panels in the designed arrangement, in layouts and
// splitters that give the space the window gains first to the video view,
// then to the identification map and the graphs; the panels bound to their
// handlers; and what is remembered of the layout between runs.
#include "app/mainform.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/difference_list.h"
#include "app/error_graphs.h"
#include "app/event_list.h"
#include "app/frame_browser.h"
#include "app/graphs_panel.h"
#include "app/result_tables.h"
#include "app/sets_panel.h"
#include "app/share_splitter.h"
#include "app/track_timelines.h"
#include "app/video_panel.h"
#include "controls/graphicslistcontrol.h"
#include "platform/ui/orvo_string_grid.h"

namespace {

// The designed window: its inside, menu and status bar included.
constexpr int kDesignedWidth = 823, kDesignedHeight = 683;
// Shares of what the window gains: of the height, the row of the maps and the
// video most, then the timelines, the graphs some, the objects and errors
// none; of the width of that row, the video most, the identification map and
// the event list some, the F-measures none.
constexpr int kMiddleWeight = 6, kGraphsWeight = 2, kTimelinesWeight = 4;
constexpr int kVideoWeight = 3, kMapWeight = 1, kEventsWeight = 2;
// The debugging layout: the timelines' eight rows and the event list's
// columns have their room; the video takes the rest.
constexpr int kDebugLowerHeight = 196, kDebugTabsWidth = 330;
const char kLayoutKey[] = "views/layout";

// The row of the objects and the errors, as high as designed when it can be:
// the rows below take what the window gains.
class TTopRow : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override
    {
        const QSize hint = QWidget::sizeHint();
        return {hint.width(), std::max(minimumSizeHint().height(), kDesignedTopHeight)};
    }
    static constexpr int kDesignedTopHeight = 200;
};

TShareSplitter* MakeSplitter(Qt::Orientation orientation, const char* name, QWidget* parent)
{
    auto* splitter = new TShareSplitter(orientation, parent);
    splitter->setObjectName(QLatin1String(name));
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(5);
    return splitter;
}

} // namespace

void TFormMain::BuildPanels()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    browser_ = new TFrameBrowser(client);
    sets_ = new TSetsPanel(client, browser_->Row());
    tables_ = new TResultTables(client);
    video_ = new TVideoPanel(AVIFile, client);
    graphs_ = new TErrorGraphs(client);
    graphs_panel_ = new TGraphsPanel(graphs_, client);

    // Objects, types and thresholds, frame errors, sequence errors.
    auto* top = new TTopRow(client);
    top_row_ = top;
    top->setObjectName(QStringLiteral("top_row"));
    auto* top_layout = new QHBoxLayout(top);
    top_layout->setContentsMargins(0, 0, 0, 0);
    top_layout->setSpacing(6);
    top_layout->addWidget(sets_->ObjectsBox(), 1);
    top_layout->addWidget(sets_->ParametersColumn());
    top_layout->addWidget(tables_->FrameErrorsBox());
    top_layout->addWidget(tables_->SequenceErrorsBox());

    // F-measures, identification map, video.
    middle_split_ = MakeSplitter(Qt::Horizontal, "middle_split", client);
    middle_split_->addWidget(tables_->FmeasureBox());
    middle_split_->addWidget(tables_->IdMapBox());
    middle_split_->addWidget(video_);
    middle_split_->SetWeight(1, kMapWeight);
    middle_split_->SetWeight(2, kVideoWeight);

    rows_split_ = MakeSplitter(Qt::Vertical, "rows_split", client);
    rows_split_->addWidget(top);
    rows_split_->addWidget(middle_split_);
    rows_split_->addWidget(graphs_panel_);
    rows_split_->SetWeight(1, kMiddleWeight);
    rows_split_->SetWeight(2, kGraphsWeight);

    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(rows_split_);

    // The standard metrics' views: the event list beside the video, the
    // timelines under the graphs. In the designed window they are folded
    // away (their handles beside the video and under the graphs); a larger
    // window unfolds them.
    BuildStandardViews();
    // Never narrower than its filters.
    events_->setMinimumSize(events_->minimumSizeHint().width(), 60);
    timelines_->setMinimumSize(200, 60);
    AddPanel(events_, TPanelArea::BesideVideo);
    AddPanel(timelines_, TPanelArea::Bottom);
    middle_split_->SetWeight(middle_split_->indexOf(events_), kEventsWeight);
    middle_split_->setCollapsible(middle_split_->indexOf(events_), true);
    rows_split_->SetWeight(rows_split_->indexOf(timelines_), kTimelinesWeight);
    rows_split_->setCollapsible(rows_split_->indexOf(timelines_), true);
    BuildComparison();
    BuildDebuggingLayout();
}

void TFormMain::BuildDebuggingLayout()
{
    QWidget* client = centralWidget();
    debug_split_ = MakeSplitter(Qt::Horizontal, "debug_split", client);
    debug_left_ = MakeSplitter(Qt::Vertical, "debug_left_split", debug_split_);
    debug_lower_ = MakeSplitter(Qt::Horizontal, "debug_lower_split", debug_left_);
    debug_tabs_ = new QTabWidget(debug_split_);
    debug_tabs_->setObjectName(QStringLiteral("debug_tabs"));
    debug_tabs_->setDocumentMode(true);
    // Along the window's edge the five tabs fit in its height; across the top
    // of the narrow column they would not.
    debug_tabs_->setTabPosition(QTabWidget::East);
    debug_top_scroll_ = new QScrollArea(debug_tabs_);
    debug_top_scroll_->setObjectName(QStringLiteral("debug_top_scroll"));
    debug_top_scroll_->setWidgetResizable(true);
    debug_split_->addWidget(debug_left_);
    debug_split_->addWidget(debug_tabs_);
    // What the window gains goes to the video; the tabs keep the event list's
    // width, the timelines their eight rows.
    debug_split_->SetWeight(0, 1);
    debug_left_->addWidget(debug_lower_); // the video goes over it
    debug_split_->hide();
    debug_split_->installEventFilter(this);
    centralWidget()->layout()->addWidget(debug_split_);
}

void TFormMain::SetLayout(TLayout layout)
{
    if (layout == layout_) return;
    (layout == TLayout::Debugging ? mm_views_layout_debugging : mm_views_layout_designed)->setChecked(true);
    QSettings().setValue(QLatin1String(kLayoutKey), layout == TLayout::Debugging ? "debugging" : "designed");
    const bool visible = isVisible();
    setUpdatesEnabled(false);
    if (layout == TLayout::Debugging) {
        designed_rows_ = rows_split_->saveState();
        designed_middle_ = middle_split_->saveState();
        debug_left_->insertWidget(0, video_);
        debug_lower_->insertWidget(0, timelines_);
        debug_lower_->insertWidget(1, graphs_panel_);
        debug_tabs_->addTab(events_, QStringLiteral("Events"));
        debug_tabs_->addTab(diffs_, QStringLiteral("Differences"));
        // Scrolled: the row is wider than the tabs need to be.
        debug_top_scroll_->setWidget(top_row_);
        debug_tabs_->addTab(debug_top_scroll_, QStringLiteral("Objects and errors"));
        debug_tabs_->addTab(tables_->FmeasureBox(), QStringLiteral("F-measures"));
        debug_tabs_->addTab(tables_->IdMapBox(), QStringLiteral("Identification map"));
        debug_left_->SetWeight(0, 1);
        debug_lower_->SetWeight(0, 2);
        debug_lower_->SetWeight(1, 1);
        for (QWidget* w : {static_cast<QWidget*>(video_), static_cast<QWidget*>(timelines_),
                 static_cast<QWidget*>(graphs_panel_)})
            w->show();
        rows_split_->hide();
        debug_split_->show();
        const QSettings settings;
        bool restored = false;
        for (QSplitter* s : {static_cast<QSplitter*>(debug_split_), static_cast<QSplitter*>(debug_left_),
                 static_cast<QSplitter*>(debug_lower_)})
            restored = s->restoreState(settings.value(QStringLiteral("window/") + s->objectName()).toByteArray())
                || restored;
        // Sized once the splitter has its size in the window (it may not be shown yet).
        debug_sizes_pending_ = !restored;
        if (!restored && debug_split_->isVisible() && debug_split_->width() > 0) SizeDebuggingLayout();
    } else {
        SaveDebuggingLayout();
        debug_top_scroll_->takeWidget();
        middle_split_->insertWidget(0, tables_->FmeasureBox());
        middle_split_->insertWidget(1, tables_->IdMapBox());
        middle_split_->insertWidget(2, video_);
        middle_split_->insertWidget(3, events_);
        middle_split_->insertWidget(4, diffs_);
        rows_split_->insertWidget(0, top_row_);
        rows_split_->insertWidget(2, graphs_panel_);
        rows_split_->insertWidget(3, timelines_);
        for (QWidget* w : {tables_->FmeasureBox(), tables_->IdMapBox(), static_cast<QWidget*>(video_),
                 static_cast<QWidget*>(events_), static_cast<QWidget*>(diffs_), top_row_,
                 static_cast<QWidget*>(graphs_panel_), static_cast<QWidget*>(timelines_)})
            w->show();
        // A splitter forgets what it knew of a panel that left it.
        for (QWidget* w : {static_cast<QWidget*>(events_), static_cast<QWidget*>(diffs_)})
            middle_split_->setCollapsible(middle_split_->indexOf(w), true);
        rows_split_->setCollapsible(rows_split_->indexOf(timelines_), true);
        debug_split_->hide();
        rows_split_->show();
        rows_split_->restoreState(designed_rows_);
        middle_split_->restoreState(designed_middle_);
    }
    layout_ = layout;
    setUpdatesEnabled(true);
    if (visible) update();
}

void TFormMain::SizeDebuggingLayout()
{
    debug_sizes_pending_ = false;
    // Eight rows of timelines under the video; the tabs as wide as the event
    // list's columns but its text; the video the rest.
    const QSize room = debug_split_->size();
    const int lower = std::max(timelines_->minimumHeight(), kDebugLowerHeight);
    const int tabs = std::max(debug_tabs_->minimumSizeHint().width(), kDebugTabsWidth);
    const int across = std::max(room.width() - tabs - debug_split_->handleWidth(), 2);
    debug_split_->setSizes({across, tabs});
    debug_left_->setSizes({std::max(room.height() - lower - debug_left_->handleWidth(), 1), lower});
    debug_lower_->setSizes({across * 2 / 3, across - across * 2 / 3});
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == debug_split_ && event->type() == QEvent::Resize && debug_sizes_pending_ && debug_split_->isVisible())
        SizeDebuggingLayout();
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::SaveDebuggingLayout()
{
    if (layout_ != TLayout::Debugging) return;
    QSettings settings;
    for (QSplitter* s : {static_cast<QSplitter*>(debug_split_), static_cast<QSplitter*>(debug_left_),
             static_cast<QSplitter*>(debug_lower_)})
        settings.setValue(QStringLiteral("window/") + s->objectName(), s->saveState());
}

void TFormMain::ShowPanel(QWidget* panel, bool on)
{
    if (layout_ == TLayout::Debugging) {
        if (debug_tabs_->indexOf(panel) >= 0) {
            if (on) debug_tabs_->setCurrentWidget(panel);
        } else if (panel == timelines_) {
            UnfoldPanel(debug_lower_, timelines_, 1, on);
        }
        return;
    }
    if (panel == timelines_)
        UnfoldPanel(rows_split_, timelines_, 1, on);
    else
        UnfoldPanel(middle_split_, panel, 2, on);
}

bool TFormMain::PanelShown(QWidget* panel) const
{
    if (layout_ == TLayout::Debugging) {
        if (debug_tabs_->indexOf(panel) >= 0) return debug_tabs_->currentWidget() == panel;
        return debug_lower_->sizes().value(debug_lower_->indexOf(panel)) > 0;
    }
    // A folded panel keeps its last geometry, so its own size says nothing.
    const QSplitter* splitter = panel == timelines_ ? rows_split_ : middle_split_;
    return splitter->sizes().value(splitter->indexOf(panel)) > 0;
}

void TFormMain::AddPanel(QWidget* panel, TPanelArea area)
{
    TShareSplitter* splitter = area == TPanelArea::BesideVideo ? middle_split_ : rows_split_;
    splitter->addWidget(panel);
    splitter->SetWeight(splitter->indexOf(panel), 1);
    // Its share as the last run left it, once there is one.
    const QByteArray state =
        QSettings().value(QStringLiteral("window/") + splitter->objectName()).toByteArray();
    if (!state.isEmpty()) splitter->restoreState(state);
}

void TFormMain::BindPanels()
{
    Bind(browser_, &TFrameBrowser::positionChanged, &TFormMain::DisplayFrameInfo);
    Bind(sets_, &TSetsPanel::gtObjectClicked, &TFormMain::sg_objects_data_gtClick);
    Bind(sets_, &TSetsPanel::eObjectClicked, &TFormMain::sg_objects_data_eClick);
    Bind(sets_, &TSetsPanel::typesChanged, &TFormMain::lb_typesClick);
    Bind(sets_, &TSetsPanel::thresholdEdited, &TFormMain::lbl_ed_thresh_CChange);
    Bind(sets_, &TSetsPanel::thresholdLeft, &TFormMain::DisplayFrameInfo);
    connect(sets_, &TSetsPanel::thresholdKey, this, [this](int key) {
        RunHandler(ui_, [this, key] {
            if (session_) lbl_ed_thresh_CKeyDown(key);
        });
    });
    sets_->SetDefaultThresholds(locale_, locale_, true);
    // A new offset shows the frame again with its video frame.
    Bind(video_, &TVideoPanel::offsetEdited, &TFormMain::vid_offset_sbChange);
    BindStandardViews();

    void (TFormMain::*const label_clicks[])() = {&TFormMain::graphFP_lbClick, &TFormMain::graphFN_lbClick,
        &TFormMain::graphMO_lbClick, &TFormMain::graphMT_lbClick, &TFormMain::graphCD_lbClick,
        &TFormMain::graphFIT_lbClick, &TFormMain::graphFIO_lbClick};
    for (int c = 0; c < TErrorGraphs::CurveCount; ++c)
        Bind(graphs_->Label(static_cast<TErrorGraphs::TCurve>(c)), &TClickLabel::clicked, label_clicks[c]);
    TGraphicsListControl* glc = graphs_->Cursor();
    connect(glc, &TGraphicsListControl::mousePressed, this,
        [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
            RunHandler(ui_, [=, this] {
                if (Context()) graph_glcMouseDown(button, shift, x, y);
            });
        });
    connect(glc, &TGraphicsListControl::mouseMoved, this,
        [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) {
            RunHandler(ui_, [=, this] {
                if (Context()) graph_glcMouseMove(buttons, shift, x, y);
            });
        });
}

void TFormMain::RestoreLayout()
{
    const QSettings settings;
    const bool debugging = settings.value(QLatin1String(kLayoutKey)).toString() == QLatin1String("debugging");
    if (restoreGeometry(settings.value(QStringLiteral("window/geometry")).toByteArray())) {
        for (QSplitter* splitter : {rows_split_, middle_split_})
            splitter->restoreState(
                settings.value(QStringLiteral("window/") + splitter->objectName()).toByteArray());
        if (debugging) SetLayout(TLayout::Debugging);
        return;
    }
    // The designed size where the screen has room for it, else what it has.
    QSize size = QSize(kDesignedWidth, kDesignedHeight).expandedTo(minimumSizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    // The designed rows as designed; the standard curves and the debugging
    // panels folded until the window grows.
    rows_split_->setSizes({TTopRow::kDesignedTopHeight, 300, 126, 0});
    middle_split_->setSizes({200, 170, 430, 0, 0});
    if (debugging) SetLayout(TLayout::Debugging);
}

void TFormMain::SaveLayout()
{
    SaveDebuggingLayout();
    QSettings settings;
    settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
    for (QSplitter* splitter : {rows_split_, middle_split_})
        settings.setValue(QStringLiteral("window/") + splitter->objectName(), splitter->saveState());
}
