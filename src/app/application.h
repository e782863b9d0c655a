// The program's objects for one run, created in their order and wired
// together: the video file, then the main window, the history window and the
// "Add objects" dialog. The video file outlives the forms and closes an open
// video when it goes.
#pragma once

#include <QString>
#include <memory>

#include "app/addform.h"
#include "app/historyform.h"
#include "app/mainform.h"
#include "app/compression_chooser.h"
#include "video/avifile.h"

class TUiServices;

struct TOrvoApplication {
    // The window uses `video_file` when one is given (it must outlive the
    // forms), else AVIFile.
    explicit TOrvoApplication(TUiServices& ui, const QString& history_file = QStringLiteral("history.txt"),
        TAVFile* video_file = nullptr);
    ~TOrvoApplication();
    TOrvoApplication(const TOrvoApplication&) = delete;
    TOrvoApplication& operator=(const TOrvoApplication&) = delete;

    // Asked when the video file creates a video for writing.
    TUiCompressionChooser compression_chooser;
    TAVIFile AVIFile;
    std::unique_ptr<TFormMain> FormMain;
    std::unique_ptr<Tfrm_History> frm_History;
    std::unique_ptr<TAdd_frm> Add_frm;
};
