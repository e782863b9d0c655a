// The main window: the two event sets and their commands, the evaluation,
// saving results, help and history. Its panels own their controls: the sets
// and object tables (sets_panel.h), the frame browser (frame_browser.h), the
// result tables (result_tables.h), the video view (video_panel.h) and the
// error graphs (error_graphs.h, in graphs_panel.h with the standard
// metrics' curves); beside them the debugging views of the standard metrics:
// the event list (event_list.h) and the track timelines with the
// identification map's pairs (track_timelines.h). The window keeps the state
// and the handlers by their names, most of them short forwards to a panel.
// One class, in one file per concern: mainform.cpp (start-up, state,
// closing), _layout (the panels' places and what is remembered of them),
// _menus, _sets, _evaluation (the evaluation on a worker thread), _results, _metrics, _browser, _graphs, _video, _files
// (dropped and recent files), _help, _standard (the standard metrics' events
// after each evaluation and the views that show them) and _pictures.
#pragma once

#include <QFutureWatcher>
#include <atomic>
#include <QLocale>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/addform.h"
#include "app/frame_overlay.h"
#include "app/picture_files.h"
#include "app/standard_job.h"
#include "eval/orvo_events_eval.h"
#include "events/orvo_event_files.h"
#include "imaging/pixowners.h"
#include "platform/ui/orvo_handler.h"
#include "session/orvo_session.h"
#include "session/orvo_set_files.h"

class QAction;
class QDialog;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class Tfrm_History;
class TDifferenceListPanel;
class TErrorGraphs;
class TEventListPanel;
class TFrameBrowser;
class TGraphsPanel;
class TRecentFiles;
class TResultTables;
class TSetsPanel;
class TShareSplitter;
class TShownResults;
class TStandardAnalysis;
class TStandardViews;
class TStringGrid;
class TTimelinesPanel;
class TUiServices;
class TVideoPanel;
class TAVFile;
class TBenchmarkPanel;
struct TBenchmarkItem;
struct TStartOptions;
struct orvoListedEvent;
struct orvoTrackerDifference;

// What the evaluation's worker gives back: the pass with its results, and
// for the standard metrics the snapshot of the boxes they read.
struct TEvaluationOutcome {
    std::shared_ptr<orvoEvalPass> pass;
    int result = -1; // the pass's run: 1 evaluated, 0 cancelled, -1 nothing to evaluate
    std::shared_ptr<orvoStandardBoxes> boxes;
};

class TFormMain : public QMainWindow, public TAddHost {
    Q_OBJECT

public:
    // video_file is the one video file of the run; it outlives the window.
    TFormMain(TUiServices& ui, TAVFile& video_file, QWidget* parent = nullptr);
    ~TFormMain() override;

    void SetAddForm(TAdd_frm* form) { Add_frm = form; }
    void SetHistoryForm(Tfrm_History* form) { frm_History = form; }
    QString HelpFile() const { return help_file_; }
    void SetHelpFile(const QString& file) { help_file_ = file; }

    // Tables are written and thresholds read in this locale. Threshold texts
    // that still hold the defaults follow a new locale's decimal separator.
    QLocale Locale() const { return locale_; }
    void SetLocale(const QLocale& locale);

    QString StatusText() const;
    void SetStatusText(const QString& text);

    // The loaded sequence: both sets, what they were read from and every
    // result. Null after FormClose, which frees it.
    orvoSession* Session() const { return session_.get(); }
    orvoEventsEval* Context() const { return session_ ? &session_->context() : nullptr; }
    bool params_changed = false;
    bool video_open = false;
    bool evaluated = false;
    QString last_brief_file;
    QString sequence_name;

    // Reads one event file into set; type < 0 asks for the type of a text
    // file. Throws when the type is not a number or the file cannot be read;
    // what the reader noticed goes to the status bar.
    void LoadEventFile(const QString& file_name, orvoEventSet* set, int type);
    // "Load to Set" of the GT or E menu. With a file given, the dialog is not
    // shown: the file is loaded as its Load button loads it (with the dialog's
    // offset and interpolation; a text file's events get type 0). A file that
    // cannot be read is shown in the error box and leaves the set as it was,
    // as a cancelled dialog does. True when the set was loaded.
    bool LoadSetFile(bool gt, const QString& file);

    // Event handlers. They may throw; their connections run them through the
    // handler wrapper.
    void mm_GT_LoadClick();
    void mm_GT_AddClick();
    void mm_E_LoadClick();
    void mm_E_AddClick();
    void mm_GT_SaveClick();
    void mm_E_SaveClick();
    void mm_GT_ResetClick();
    void mm_E_ResetClick();
    void mm_GT_ExitClick();
    void lb_typesClick();
    // Starts the evaluation of the sequence on a worker thread; the results
    // show once it has ended (mainform_evaluation.cpp).
    void btn_eval_setClick();
    // The Cancel button of the status bar: the results shown stay.
    void CancelEvaluationClick();
    bool Evaluating() const { return eval_job_.Running(); }
    // Runs the event loop until the evaluation going has ended.
    void WaitForEvaluation();
    void lbl_ed_thresh_CChange();
    void lbl_ed_thresh_CKeyDown(int key);
    void DisplayFrameInfo();
    void sg_objects_data_gtClick();
    void sg_objects_data_eClick();
    void mm_eval_saveresultClick();
    void mm_eval_savebrief_selectClick();
    void mm_eval_savebrief_lastClick();
    void mm_eval_metricsClick();
    void mm_help_evaluatorClick();
    void mm_help_historyClick();
    void mm_VideoOpenClick();
    void mm_VideoOpenFolderClick();
    void mm_VideoCloseClick();
    void mm_VideoFitClick();
    void mm_VideoActualSizeClick();
    // The user's frame offset: the frame shown, if one is, again with its
    // video frame; nothing to say otherwise.
    void vid_offset_sbChange();
    // Opens a video file or a folder of numbered images and shows its first
    // frame, then the frame at the track bar's position (DisplayFrameInfo).
    void OpenVideo(const QString& file_name);
    // OpenVideo without the frame display at its end. True when the video
    // is open.
    bool LoadVideo(const QString& file_name);
    // Sets the window up as the command line asks: loads the sets, opens the
    // video, evaluates. Each failure is shown in the error box, naming its
    // file, and the rest still runs; the evaluation only when every file
    // given was loaded.
    void StartWith(const TStartOptions& options);
    // What dropping files on the window does: a video file or a folder is
    // opened, event files are loaded into the set the user names.
    void DropFiles(const QStringList& paths);
    void FormClose();
    // A whole benchmark (mainform_benchmark.cpp): a folder in the batch
    // command's layout opened in the benchmark panel, evaluated in the
    // background. False, with the reason in the error box and nothing
    // changed, when the folder holds no benchmark.
    void mm_File_OpenBenchmarkClick();
    bool OpenBenchmark(const QString& folder);
    // Loads a row's sequence and tracker into the GT and E sets, opens its
    // images when it has them and evaluates.
    void OpenBenchmarkItem(const TBenchmarkItem& item);
    TBenchmarkPanel* BenchmarkPanel() const { return benchmark_; }
    void graphFP_lbClick();
    void graphFN_lbClick();
    void graphMO_lbClick();
    void graphMT_lbClick();
    void graphCD_lbClick();
    void graphFIT_lbClick();
    void graphFIO_lbClick();
    void graph_glcMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
    void graph_glcMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int X, int Y);

    // The picture under the boxes; the video panel owns it.
    ImageStruct* VideoImage() const;
    TErrorGraphs& ErrorGraphs() const { return *graphs_; }
    TVideoPanel& VideoPanel() const { return *video_; }

    void ApplyEvalParams();
    void FillTypeList();
    void SetFrameRange(const orvoEventSet* set);
    void ShowFrame(orvoEventsEval* context, int index);
    void ClearFrameView();

    // Where a panel added beside the designed ones goes: beside the video
    // view, or under the graphs. Its place and size are remembered by its
    // object name.
    enum class TPanelArea { BesideVideo, Bottom };
    void AddPanel(QWidget* panel, TPanelArea area);

    // Two arrangements of the same panels, chosen in the Views menu and
    // remembered: the designed one, and one for debugging where the video
    // takes most of the window, the event list and the tables in tabs beside
    // it, the timelines and the error graphs under it.
    enum class TLayout { Designed, Debugging };
    void SetLayout(TLayout layout);
    TLayout Layout() const { return layout_; }

    // The standard metrics' events (mainform_standard.cpp). After each
    // evaluation they are computed on a worker thread (IoU threshold 0.5,
    // MOT17 preprocessing for MOTChallenge Ground Truth, else none, as the
    // Standard metrics dialog starts), and the overlay, the event list, the
    // timelines and the standard curves show them once they are there. Null
    // while there are none.
    std::shared_ptr<const TStandardAnalysis> StandardAnalysis() const { return standard_.Analysis(); }
    bool StandardPending() const { return standard_.Running(); }
    // Why the views show no events (computing, not evaluated, the reason).
    QString StandardState() const { return standard_.Why(); }
    // Runs the event loop until the run going has ended.
    void WaitForStandard();
    // The overlay of the standard metrics (true) or of the frame errors.
    void ShowOverlay(bool standard);
    bool ShowsStandardOverlay() const;
    // A track to outline in the view and select in the tables and timelines.
    void PickTrack(const TTrackPick& pick);
    TTrackPick PickedTrack() const;
    // Shows an event's frame and picks its box.
    void GoToEvent(const orvoListedEvent& event);
    // N and P: the next and the previous event of the list from the frame shown.
    void NextEventClick();
    void PreviousEventClick();
    void StepToEvent(bool forward);
    // Shift+N and Shift+P: the next and the previous event of the picked track.
    void NextTrackEventClick();
    void PreviousTrackEventClick();
    void StepToTrackEvent(bool forward);
    // With "Follow" on, the picked track's box of the frame shown in the
    // middle of the zoomed view.
    void FollowPickedTrack();
    // The frame with this number, if it is one of the Ground Truth's.
    bool ShowFrameNumber(int32_t frame);
    // Pictures to save (mainform_pictures.cpp).
    void SaveFramePictureClick();
    void SaveGraphsPictureClick();
    void SaveTimelinesPictureClick();
    TEventListPanel& EventList() const { return *events_; }
    TTimelinesPanel& Timelines() const { return *timelines_; }
    TGraphsPanel& GraphsPanel() const { return *graphs_panel_; }

    // A second tracker, E2, beside E (mainform_compare.cpp): a set of its own
    // with its own files, loaded with the "Add objects" dialog. Its standard
    // metrics and events are computed as E's are, after each evaluation; the
    // video view then shows both side by side and the difference list where
    // they differ. The frame errors and the tables stay GT against E.
    // Loads E2 from the file without the dialog (its offset and
    // interpolation), as LoadSetFile does for E; a file that cannot be read
    // is shown in the error box and leaves E2 as it was. True when loaded.
    bool LoadComparisonFile(const QString& file);
    void CloseComparison();
    bool HasComparison() const;
    // E2's standard metrics and events; null while there are none.
    std::shared_ptr<const TStandardAnalysis> ComparisonAnalysis() const { return compare_.Analysis(); }
    bool ComparisonPending() const { return compare_.Running(); }
    void WaitForComparison();
    const orvoSetFiles& ComparisonFiles() const { return compare_files_; }
    TDifferenceListPanel& Differences() const { return *diffs_; }
    void mm_E_LoadComparisonClick();
    void mm_E_CloseComparisonClick();
    // Shows a difference's frame and picks its GT box.
    void GoToDifference(const orvoTrackerDifference& difference);

signals:
    // A run of the standard metrics has ended, with events or without.
    void standardSettled();
    // The same for the second tracker's run.
    void comparisonSettled();

protected:
    // What the "Add objects" dialog asks of the window.
    int32_t AskEventType() override;
    void ShowLoading() override;
    void FileAdded(const QString& path, const orvoWarnings& warnings) override;
    void ReplacingSet(const orvoEventSet* set) override;

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Connects a signal to a handler through the handler wrapper. Handlers
    // run only while the window owns its context, that is not after FormClose.
    template <typename Sender, typename Signal>
    void Bind(Sender* sender, Signal signal, void (TFormMain::*handler)())
    {
        ConnectHandler(sender, signal, this, ui_, [this, handler] {
            if (session_) (this->*handler)();
        });
    }
    // Runs a handler as a signal would.
    void Run(void (TFormMain::*handler)());

    void BuildMenu();
    void BuildMapsMenu();
    void BuildToolBar();
    void BuildShortcuts();
    void BuildPanels();
    void BindPanels();
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption, void (TFormMain::*handler)());
    // Geometry, splitters and panels as the last run left them.
    void RestoreLayout();
    void SaveLayout();

    // The save dialog with its design filter ("TXT|*.txt|XML|*.xml"),
    // starting in the folder of the last result saved.
    bool ExecuteSaveDialog(const QString& title, int* filter_index, QString* file);

    // With `file` given, the dialog is not shown and the file is added as
    // its Load button adds the file the user picks, its events of `type` if
    // it is a text file (none: asked). True when the set changed.
    bool RunSetCommand(orvoEventSet* target, bool load, bool gt, const QString& caption, const QString& title,
        const QString& done_text, const QString& file = QString(), std::optional<int32_t> type = 0);
    void RunResetCommand(orvoEventSet* target, bool gt, const QString& done_text);
    void FinishSetCommand();
    void SaveSet(const orvoEventSet* set, const QString& title, const QString& what);
    // Marks the results as gone and drops the frame records, so that no view
    // can reach events of a set that has changed. Stops the evaluation going.
    void DropResults();
    // The evaluation of the sequence: `prefix` and `suffix` go around its
    // status texts (what a benchmark item opened).
    void StartEvaluation(const QString& prefix = QString(), const QString& suffix = QString());
    void EvaluationSettled(TEvaluationOutcome outcome, const std::string& failure);
    // Cancels the evaluation going and waits for its worker, which reads the
    // sets: called before anything changes them, or the evaluation's types.
    void StopEvaluation();
    void BuildEvaluationStatus();
    // A label and a busy bar at the status bar's right end, named name_lbl
    // and name_pb.
    void AddBusyIndicator(const QString& name, class QLabel** label, class QProgressBar** bar);
    void ShowEvaluationState();
    void SetEvaluationStatus(const QString& text);
    void SetResultSavingEnabled(bool on);
    void SaveBrief(const QString& path);
    // A failed save: the status text and a box with the path and the reason.
    void ReportSaveFailure(const QString& path, const std::string& why);
    // What the GT or E set of the context was filled from (null for any
    // other set): the files, so that no result is saved over one, and what
    // their MOTChallenge boxes say beyond whole pixels, for the standard
    // metrics.
    orvoSetFiles* FilesOf(const orvoEventSet* set);
    // Throws, naming both files, when path is one of the files read into the
    // sets.
    void CheckResultFile(const QString& path) const;
    void RepaintStatus();
    // The title names the files of the sets and the video.
    void UpdateTitle();

    // The results the result grids read while the context holds them.
    std::shared_ptr<TShownResults> LiveResults();
    // Moves the results the grids show out of the context; called just
    // before every re-initialisation and before the context is freed.
    void KeepShownResults();
    void SetFrameLabel();
    // A message box of the frame browser: one for one user action, however
    // often the track bar's held button repeats it.
    void BrowserMessage(const QString& text);

    // Steps that the error graphs and the video view own.
    void InitGraphCursor(); // cursor line at x = 0
    void ResetErrorGraphs(); // every error vector: one 0 per frame
    void FillErrorGraphs(); // every frame's counts into the vectors
    void UpdateErrorGraphs(int index); // the frame's counts and the cursor
    void DrawFrameBoxes(const orvoFrameEval* record); // E boxes red, GT boxes green
    void HighlightSelectedBox(bool gt); // the clicked row's box in white
    void RedrawWithSelectedBox(bool gt); // both grid clicks: boxes, then the white one
    void ShowVideoFrame(const orvoFrameEval* record); // the video frame of the record
    // Without a video, the canvas takes the sequence's image size.
    void FitCanvasToSequence();
    // The video frame offset a new video or Ground Truth suggests.
    void SuggestVideoOffset();

    // The standard metrics' events and their views.
    void BuildViewsMenu();
    // Unfolds a folded panel of a splitter (taking the room from the panel of
    // index `donor`) or folds it.
    void UnfoldPanel(QSplitter* splitter, QWidget* panel, int donor, bool unfold);
    // Shows or hides one of the panels the Views menu unfolds (the event
    // list, the timelines, the differences), in the layout shown; whether it
    // is shown.
    void ShowPanel(QWidget* panel, bool on);
    bool PanelShown(QWidget* panel) const;
    void BuildDebuggingLayout();
    void SaveDebuggingLayout();
    void SizeDebuggingLayout();
    void BuildStandardViews();
    void BindStandardViews();
    // The comparison's menu items, difference list and bindings.
    void BuildComparison();
    // E2 with the dialog (file empty) or the file given.
    bool LoadComparison(const QString& file);
    void StartComparison();
    void ComparisonComputed();
    void ClearComparison(const QString& why);
    // The difference list and the video view's panes, for what there is now.
    void ShowComparisonState();
    // What the views call E and E2: their files' names.
    QString TrackerName(bool second) const;
    // The event files the set commands offer.
    static QString SetFilter();
    // Starts the standard metrics on the snapshot the evaluation's worker took.
    void StartStandard(std::shared_ptr<orvoStandardBoxes> boxes);
    // What the window's standard metrics are computed with.
    orvoStandardRun StandardRun() const;
    // The preprocessing of MOTChallenge Ground Truth: MOT17's, or the
    // benchmark's its sequence was opened from.
    orvoPreprocessing mot_preprocessing_ = orvoPreprocessing::mot17;
    void StandardComputed();
    // Drops the events: the sets or the evaluation's types changed.
    void ClearStandard(const QString& why);
    void ShowStandardState();
    // The Views menu's overlay options into the overlay and the video view's boxes.
    void ApplyOverlayOptions();
    // The overlay of the frame record shown, in the view chosen.
    void DrawOverlay(const orvoFrameEval* record);
    // The picked track's row in the object tables, of the record shown.
    void SelectPickedRows(const orvoFrameEval* record);
    // The number of frame index i, as the frame label writes it (unsigned);
    // the index itself beyond the Ground Truth's frames.
    int64_t FrameNumber(int index) const;
    QString FrameText(int index) const;
    // Asks for a picture file and writes it; false when cancelled.
    bool SavePictureAs(const QString& title, const QString& name,
        std::initializer_list<TPictureFormat> formats, QSize size,
        const std::function<void(QPainter&)>& paint);

    // Recent files and remembered folders.
    void AddRecent(TRecentFiles* list, const QString& path);
    QString LastFolder(const char* what) const;
    void RememberFolder(const char* what, const QString& path);

    TUiServices& ui_;
    TAVFile& AVIFile;
    TAdd_frm* Add_frm = nullptr;
    Tfrm_History* frm_History = nullptr;
    QString help_file_;
    QLocale locale_;
    QDialog* help_window_ = nullptr;
    std::shared_ptr<TShownResults> shown_results_; // the grids' results while the context holds them
    QString added_warnings_; // what the reader noticed in the file the dialog added
    std::unique_ptr<orvoSession> session_;
    // What the GT or E set was filled from; the session holds it.
    orvoSetFiles& Files(orvoSide side) const { return session_->files(side); }
    QString video_file_;
    bool browser_message_open_ = false;
    bool set_replaced_ = false; // the dialog of the running Load command replaced its set

    TSetsPanel* sets_ = nullptr;
    TFrameBrowser* browser_ = nullptr;
    TResultTables* tables_ = nullptr;
    TVideoPanel* video_ = nullptr;
    TErrorGraphs* graphs_ = nullptr;
    TShareSplitter* rows_split_ = nullptr; // the rows: objects and errors, maps and video, graphs
    TShareSplitter* middle_split_ = nullptr; // F-measures, identification map, video
    QWidget* top_row_ = nullptr; // objects, types and thresholds, frame and sequence errors
    TLayout layout_ = TLayout::Designed;
    // The debugging layout: the video over the timelines and the error
    // graphs, the tabs beside them.
    TShareSplitter* debug_split_ = nullptr;
    TShareSplitter* debug_left_ = nullptr;
    TShareSplitter* debug_lower_ = nullptr;
    class QTabWidget* debug_tabs_ = nullptr;
    class QScrollArea* debug_top_scroll_ = nullptr; // holds the top row in its tab
    bool debug_sizes_pending_ = false; // the debugging layout's first sizes, once it has its size
    QByteArray designed_rows_, designed_middle_; // the designed splitters while the other layout shows
    TRecentFiles* recent_gt_ = nullptr;
    TRecentFiles* recent_e_ = nullptr;
    TRecentFiles* recent_video_ = nullptr;

    TGraphsPanel* graphs_panel_ = nullptr;
    TEventListPanel* events_ = nullptr;
    TTimelinesPanel* timelines_ = nullptr;
    // The tracker's standard metrics and events.
    TStandardJob standard_{this, QStringLiteral("The standard metrics could not be computed: "),
        [this] { RunHandler(ui_, [this] { StandardComputed(); }); }};
    class QLabel* standard_busy_lbl_ = nullptr;
    class QProgressBar* standard_busy_pb_ = nullptr;
    // The evaluation of the sequence, its busy bar and Cancel.
    TBackgroundJob<TEvaluationOutcome> eval_job_{this, [this](TEvaluationOutcome outcome, const std::string& failure) {
        RunHandler(ui_, [&] { EvaluationSettled(std::move(outcome), failure); });
    }};
    std::shared_ptr<std::atomic<bool>> eval_cancel_; // the running evaluation's
    QString eval_prefix_, eval_suffix_; // around its status texts
    class QLabel* eval_busy_lbl_ = nullptr;
    class QProgressBar* eval_busy_pb_ = nullptr;
    class QToolButton* eval_cancel_btn_ = nullptr;
    // The overlay the user chose; none: the standard metrics' once there.
    TStandardViews* views_ = nullptr; // the overlay chosen, its options and the picked track
    TBenchmarkPanel* benchmark_ = nullptr; // made when a benchmark is first opened

    orvoEventSet compare_set_;
    orvoSetFiles compare_files_;
    // The second tracker's.
    TStandardJob compare_{this, QStringLiteral("The second tracker's standard metrics could not be computed: "),
        [this] { RunHandler(ui_, [this] { ComparisonComputed(); }); }};
    bool compare_replaced_ = false; // the dialog replaced E2
    TDifferenceListPanel* diffs_ = nullptr;

    // Controls, by their names.
    QToolBar* MainToolBar;
    QToolButton* ToolBtn_Open_Annotation;
    QToolButton* ToolBtn_Open_Tracking;
    QWidget* ToolButton1;
    QToolButton* evaluate_tb;
    class QLabel* StatusText_lbl;

    QMenu* mm_GT;
    QMenu* mm_E;
    QMenu* mm_Video;
    QMenu* mm_Evaluate;
    QMenu* mm_Views;
    QMenu* mm_Help;
    QMenu* mm_eval_savebrief;
    QMenu* mm_eval_maps; // the form of the identification map in saved reports
    QAction* mm_GT_Load;
    QAction* mm_File_OpenBenchmark;
    QAction* mm_GT_Add;
    QAction* mm_GT_Save;
    QAction* mm_GT_Reset;
    QAction* mm_GT_Exit;
    QAction* mm_E_Load;
    QAction* mm_E_Add;
    QAction* mm_E_Save;
    QAction* mm_E_Reset;
    QAction* mm_E_Exit;
    QAction* mm_E_LoadComparison;
    QAction* mm_E_CloseComparison;
    QAction* mm_views_differences; // the difference list unfolded
    QAction* mm_VideoOpen;
    QAction* mm_VideoOpenFolder;
    QAction* mm_VideoClose;
    QAction* mm_VideoFit;
    QAction* mm_VideoActualSize;
    QAction* mm_eval_sequence;
    QAction* mm_eval_metrics;
    QAction* mm_eval_saveresult;
    QAction* mm_eval_savebrief_select;
    QAction* mm_eval_savebrief_last;
    QAction* mm_eval_maps_dense;
    QAction* mm_eval_maps_sparse;
    QAction* mm_eval_maps_none;
    QAction* mm_views_errors; // the overlay of the frame errors
    QAction* mm_views_standard; // the overlay of the standard metrics
    QAction* mm_views_labels;
    QAction* mm_views_track_colours;
    QAction* mm_views_safe_colours;
    QAction* mm_views_legend;
    QAction* mm_views_next_event;
    QAction* mm_views_previous_event;
    QAction* mm_views_next_track_event;
    QAction* mm_views_previous_track_event;
    QAction* mm_views_follow;
    QAction* mm_views_events; // the event list unfolded
    QAction* mm_views_timelines; // the timelines unfolded
    QAction* mm_views_layout_designed;
    QAction* mm_views_layout_debugging;
    QAction* mm_views_save_frame;
    QAction* mm_views_save_graphs;
    QAction* mm_views_save_timelines;
    QAction* mm_help_evaluator;
    QAction* mm_help_history;
};
