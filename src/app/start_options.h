// The desktop program's command line:
//   orvo-evaluator [--gt FILE] [--e FILE] [--e2 FILE] [--video FILE_OR_FOLDER] [--evaluate] [--frame N]
//   [--benchmark FOLDER] [--layout designed|debugging] [--grab IMAGE]
// Without arguments the program starts with empty sets and no video.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/ui/orvo_qt_ui_services.h"

struct TStartOptions {
    QString gt_file; // loaded as "Load to Set" of the Ground Truth menu does
    QString e_file; // likewise into the Estimation set
    QString e2_file; // a second tracker to compare with E
    QString video; // a video file or a folder of numbered images
    QString benchmark; // a folder opened as File > Open benchmark... opens it
    bool evaluate = false; // evaluate once both sets are loaded
    std::optional<int32_t> frame; // then show the frame of this number
    QString layout; // "designed" or "debugging"; empty: the last run's
    QString grab; // once started, save a picture of the window there and quit
    QByteArray grab_format; // the picture's format: its name's, or PNG for a name without one
};

// What the command line asks for.
struct TStartCommand {
    TStartOptions options;
    bool quit = false; // print `text` and end with `exit_code` instead of starting
    int exit_code = 0;
    QString text;
};

// Reads the arguments, the program's name first. --help and --version quit
// with 0; a usage error quits with 2 and a text that says what is wrong.
TStartCommand ParseStartCommand(const QStringList& arguments);
// The arguments as the program was given them, before the application reads
// its own (such as X11's -geometry) and connects to the display: quits with
// the text of --help or --version when one of them is asked for, and only
// then, so that these answer without a display.
TStartCommand ParseEarlyCommand(const QStringList& arguments);

// Whether the platform shows nothing a user could answer (offscreen,
// minimal): a box there would wait for ever.
bool PlatformHasNoDisplay();

// The dialogs of a run that nobody watches (--grab, or no display): an
// error box's text goes to `out` and counts as an error; a warning's text
// goes there too; a question or a file dialog, which nobody can answer,
// is told there, counts as an error and is cancelled. A box shown while the
// program's event loop runs ends it with exit code 1.
class TUnattendedUiServices : public TQtUiServices {
public:
    explicit TUnattendedUiServices(std::FILE* out) : out_(out) { }
    int Errors() const { return errors_; }

    bool OpenFile(const QString& title, const QString& filter, int* filter_index, QString* file) override;
    bool SaveFile(const QString& title, const QString& filter, int* filter_index, QString* file) override;
    bool ChooseFolder(const QString& title, QString* folder) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString* value) override;
    void ShowMessage(const QString& caption, const QString& text) override;
    int Choose(const QString& caption, const QString& text, const QStringList& choices) override;
    void ShowException(const QString& message) override;
    bool ChooseVideoCompression(const QList<TVideoEncoderEntry>& encoders, bool choose_key_frames,
        bool choose_data_rate, TVideoCompressionChoice* choice) override;
    bool ChooseAudioCompression(const QList<TAudioFormatEntry>& formats, int* choice) override;

private:
    void Tell(const QString& text);
    bool Unanswered(const QString& what);
    std::FILE* out_;
    int errors_ = 0;
};

// Writes a picture to `path` in `format`; false with *why saying what went
// wrong (the folder, the permission, the encoder).
bool SavePicture(const QImage& picture, const QString& path, const QByteArray& format, QString* why);
