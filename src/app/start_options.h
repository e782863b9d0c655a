// The desktop program's command line:
//   orvo-evaluator [--gt FILE] [--e FILE] [--e2 FILE] [--video FILE_OR_FOLDER] [--evaluate] [--frame N]
//   [--benchmark FOLDER] [--grab IMAGE]
// Without arguments the program starts with empty sets and no video.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct TStartOptions {
    QString gt_file; // loaded as "Load to Set" of the Ground Truth menu does
    QString e_file; // likewise into the Estimation set
    QString e2_file; // a second tracker to compare with E
    QString video; // a video file or a folder of numbered images
    QString benchmark; // a folder opened as File > Open benchmark... opens it
    bool evaluate = false; // evaluate once both sets are loaded
    std::optional<int32_t> frame; // then show the frame of this number
    QString grab; // once started, save a picture of the window there and quit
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
