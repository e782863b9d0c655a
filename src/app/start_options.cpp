/*
 * Turns the command line into a TStartCommand in two passes, carries it out on the main form, and
 * supplies the dialog services and picture writer for runs nobody watches. ParseEarlyCommand runs
 * before the application exists and answers only --help and --version. ParseStartCommand checks
 * everything else and quits with exit code 2 on a usage error. StartWith then applies the layout,
 * the loads, the video, evaluation, the frame and the benchmark in that order, reporting failures
 * through ui_. TUnattendedUiServices writes each message to its stream and ends the event loop
 * with code 1 on errors and unanswerable dialogs; SavePicture writes the --grab image.
 */
#include "app/start_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMenu>
#include <exception>
#include <string>

#include "app/mainform.h"
#include "platform/ui/orvo_handler.h"
#include "platform/ui/orvo_ui_services.h"

namespace {

// Qt's own help would show the one-letter --e as -e.
const char kHelp[] =
    "Usage: %1 [--gt FILE] [--e FILE] [--e2 FILE] [--video FILE_OR_FOLDER] [--evaluate] [--frame N]\n"
    "       [--benchmark FOLDER] [--layout designed|debugging] [--grab IMAGE]\n"
    "Orvo Tracking Evaluator 1.3: compares a tracker's boxes (E) with the Ground Truth (GT)\n"
    "of a video sequence and shows them over its frames.\n"
    "\n"
    "  --gt FILE                load FILE into the Ground Truth set, as \"Load to Set\" does\n"
    "                           (the events of a text file get event type 0)\n"
    "  --e FILE                 load FILE into the Estimation set likewise\n"
    "  --e2 FILE                load FILE as a second tracker to compare with E, as\n"
    "                           \"Load comparison\" does\n"
    "  --video FILE_OR_FOLDER   open a video file (.avi, .mp4, .mkv, .mov, .webm ...) or a\n"
    "                           folder of numbered images (MOTChallenge img1/000001.jpg ...)\n"
    "  --evaluate               evaluate the sequence (needs --gt and --e)\n"
    "  --frame N                then show frame number N of the Ground Truth (needs --evaluate)\n"
    "  --benchmark FOLDER       open FOLDER (in the batch command's layout) as a benchmark and\n"
    "                           evaluate it in the background, as \"Open benchmark\" does\n"
    "  --layout designed|debugging\n"
    "                           the designed arrangement of the panels, or the debugging one\n"
    "                           (the video first), as the Views menu chooses them\n"
    "  --grab IMAGE             once started (and the standard metrics' events computed), save\n"
    "                           a picture of the window to IMAGE and quit\n"
    "  -h, --help               show this help and quit\n"
    "  --version                show the version and quit\n"
    "  -geometry WxH+X+Y        (X11) the window's size and place, as for any Qt program\n"
    "\n"
    "Without options the program starts with empty sets and no video, in the window's\n"
    "size and layout of its last run.\n";

// For example, "/usr/bin/orvo" gives "orvo". An empty list, or a first argument with no file name,
// falls back to the fixed name.
QString ProgramName(const QStringList& arguments)
{
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("orvo-evaluator") : name;
}

} // namespace

TStartCommand ParseEarlyCommand(const QStringList& arguments)
{
    // Whole words only: the application's own single-dash options
    // ("-stylesheet") must not read as a row of one-letter ones.
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version(QStringLiteral("version"), QString());
    // The value-taking options are declared so that the word after each one is read as its value
    // and not as another option; the values themselves are not kept here.
    for (const char* name : {"gt", "e", "e2", "video", "benchmark", "grab", "frame", "layout"})
        parser.addOption(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("VALUE")));
    parser.addOptions({help, version});
    static_cast<void>(parser.parse(arguments)); // the rest is read once the application is made
    TStartCommand command;
    if (parser.isSet(help) || parser.isSet(version)) {
        command.quit = true;
        // %1 in the help text becomes the program's name.
        command.text = parser.isSet(help) ? QString::fromLatin1(kHelp).arg(ProgramName(arguments))
                                          : QStringLiteral("Orvo Tracking Evaluator 1.3\n");
    }
    return command;
}

TStartCommand ParseStartCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption gt(QStringLiteral("gt"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption e(QStringLiteral("e"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption e2(QStringLiteral("e2"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption video(QStringLiteral("video"), QString(), QStringLiteral("FILE_OR_FOLDER"));
    const QCommandLineOption benchmark(QStringLiteral("benchmark"), QString(), QStringLiteral("FOLDER"));
    const QCommandLineOption evaluate(QStringLiteral("evaluate"), QString());
    const QCommandLineOption grab(QStringLiteral("grab"), QString(), QStringLiteral("IMAGE"));
    const QCommandLineOption frame(QStringLiteral("frame"), QString(), QStringLiteral("N"));
    const QCommandLineOption layout(QStringLiteral("layout"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version(QStringLiteral("version"), QString());
    parser.addOptions({gt, e, e2, video, benchmark, evaluate, frame, layout, grab, help, version});

    TStartCommand command;
    const QString program = ProgramName(arguments);
    // Builds the quitting command with code 2. For a program "orvo" the text reads "orvo: <what>"
    // followed by "Try 'orvo --help'.". It returns a copy of the command.
    const auto usage_error = [&](const QString& what) {
        command.quit = true;
        command.exit_code = 2;
        command.text = QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(program, what);
        return command;
    };
    // Qt's own text covers unknown options and options given without their value.
    if (!parser.parse(arguments)) return usage_error(parser.errorText());
    // Help is checked before version, so giving both prints the help.
    if (parser.isSet(help)) {
        command.quit = true;
        command.text = QString::fromLatin1(kHelp).arg(program);
        return command;
    }
    if (parser.isSet(version)) {
        command.quit = true;
        command.text = QStringLiteral("Orvo Tracking Evaluator 1.3\n");
        return command;
    }
    if (!parser.positionalArguments().isEmpty())
        return usage_error(
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    // An option given an empty value, such as --gt "", is refused, because an empty string below
    // means "not given"; names().first() supplies the name, e.g. "gt".
    for (const QCommandLineOption* option : {&gt, &e, &e2, &video, &benchmark, &grab})
        if (parser.isSet(*option) && parser.value(*option).isEmpty())
            return usage_error(QStringLiteral("--%1 needs a name.").arg(option->names().first()));

    TStartOptions& o = command.options;
    o.gt_file = parser.value(gt);
    o.e_file = parser.value(e);
    o.e2_file = parser.value(e2);
    o.video = parser.value(video);
    o.benchmark = parser.value(benchmark);
    o.evaluate = parser.isSet(evaluate);
    if (parser.isSet(layout)) {
        // Trimmed and lowercased, so " Debugging " is accepted; the error quotes the value as
        // given.
        o.layout = parser.value(layout).trimmed().toLower();
        if (o.layout != QLatin1String("designed") && o.layout != QLatin1String("debugging"))
            return usage_error(QStringLiteral("--layout: '%1' is not a layout (designed or debugging).")
                                   .arg(parser.value(layout)));
    }
    o.grab = parser.value(grab);
    if (!o.grab.isEmpty()) {
        // A name's own format, or PNG for a name without one; a format that
        // cannot be written is refused before anything is done.
        const QString suffix = QFileInfo(o.grab).suffix().toLower();
        // "shot.JPG" gives "jpg" and "shot" gives "png"; only the last suffix counts, so
        // "a.tar.gz" gives "gz", which is then checked against the formats Qt can write.
        o.grab_format = suffix.isEmpty() ? QByteArray("png") : suffix.toLatin1();
        if (!QImageWriter::supportedImageFormats().contains(o.grab_format))
            return usage_error(QStringLiteral("--grab: \"%1\": .%2 pictures cannot be written (write a .png).")
                                   .arg(o.grab, suffix));
    }
    // Checked after --layout and --grab, so those errors are reported first.
    if (o.evaluate && (o.gt_file.isEmpty() || o.e_file.isEmpty()))
        return usage_error(QStringLiteral("--evaluate needs both --gt and --e."));
    // The number is checked before the --evaluate requirement: "--frame x" reports a bad number
    // even without --evaluate.
    if (parser.isSet(frame)) {
        bool ok = false;
        const int number = parser.value(frame).trimmed().toInt(&ok);
        if (!ok)
            return usage_error(
                QStringLiteral("--frame: '%1' is not a frame number.").arg(parser.value(frame)));
        if (!o.evaluate) return usage_error(QStringLiteral("--frame needs --evaluate."));
        o.frame = number;
    }
    return command;
}

void TFormMain::StartWith(const TStartOptions& options)
{
    // An empty layout keeps the window's layout as it was.
    if (!options.layout.isEmpty())
        SetLayout(options.layout == QLatin1String("debugging") ? TLayout::Debugging : TLayout::Designed);
    // Each load is called before "&& loaded", so every file is tried even after an earlier one
    // failed; one failure leaves loaded false.
    bool loaded = true;
    if (!options.gt_file.isEmpty()) loaded = LoadSetFile(true, options.gt_file) && loaded;
    if (!options.e_file.isEmpty()) loaded = LoadSetFile(false, options.e_file) && loaded;
    if (!options.e2_file.isEmpty()) loaded = LoadComparisonFile(options.e2_file) && loaded;
    if (!options.video.isEmpty()) {
        // The messages name the file: nobody chose it in a dialog.
        try {
            // A video that fails to load, by a false result or an exception, is reported but does
            // not clear loaded, so evaluation can still run.
            if (!LoadVideo(options.video)) ui_.ShowException(StatusText());
        } catch (const std::exception& error) {
            ui_.ShowException(QString::fromUtf8(error.what()));
        }
    }
    // A file that could not be loaded has been reported; the sets are then
    // not what was asked for, and are not evaluated.
    if (options.evaluate && loaded && mm_eval_sequence->isEnabled()) {
        // Evaluation goes through the same handler as the tool bar button, so its errors are
        // reported the same way.
        RunHandler(ui_, [this] { btn_eval_setClick(); });
        // The frame asked for shows with its results.
        if (options.frame) WaitForEvaluation();
    }
    // The frame is shown only once the sequence is evaluated. A number the GT lacks is reported
    // with the GT's first and last frames, or 0 to 0 when it has none.
    if (options.frame && evaluated && !ShowFrameNumber(*options.frame)) {
        const std::vector<int32_t>& frames = Context()->gt.frames;
        ui_.ShowException(
            QStringLiteral("--frame %1: the Ground Truth has no frame %1 (its frames are %2 to %3).")
                .arg(*options.frame)
                .arg(frames.empty() ? 0 : frames.front())
                .arg(frames.empty() ? 0 : frames.back()));
    }
    // The benchmark is opened last, after the single sequence has been set up.
    if (!options.benchmark.isEmpty()) OpenBenchmark(options.benchmark);
}

bool PlatformHasNoDisplay()
{
    const QString platform = QGuiApplication::platformName();
    // These two Qt platforms draw to no screen.
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void TUnattendedUiServices::Tell(const QString& text)
{
    // Flushed at once so the text is out even if the program ends soon after.
    std::fprintf(out_, "orvo-evaluator: %s\n", text.toLocal8Bit().constData());
    std::fflush(out_);
}

bool TUnattendedUiServices::Unanswered(const QString& what)
{
    // Counts as an error and asks the event loop to end with code 1; in Qt, exit does nothing
    // while no event loop runs. The false result cancels the dialog.
    Tell(QStringLiteral("%1: nobody can answer without a display.").arg(what));
    ++errors_;
    QCoreApplication::exit(1);
    return false;
}

bool TUnattendedUiServices::OpenFile(const QString& title, const QString&, int*, QString*)
{
    return Unanswered(title);
}

bool TUnattendedUiServices::SaveFile(const QString& title, const QString&, int*, QString*)
{
    return Unanswered(title);
}

bool TUnattendedUiServices::ChooseFolder(const QString& title, QString*)
{
    return Unanswered(title);
}

bool TUnattendedUiServices::InputQuery(const QString& caption, const QString& prompt, QString*)
{
    return Unanswered(caption + QStringLiteral(": ") + prompt);
}

void TUnattendedUiServices::ShowMessage(const QString& caption, const QString& text)
{
    // A plain message is only written out: it is neither counted nor ends the program.
    Tell(caption + QStringLiteral(": ") + text);
}

int TUnattendedUiServices::Choose(const QString& caption, const QString& text, const QStringList& choices)
{
    // -1 stands for no choice made.
    Unanswered(QStringLiteral("%1: %2 (%3)").arg(caption, text, choices.join(QStringLiteral(", "))));
    return -1;
}

void TUnattendedUiServices::ShowException(const QString& message)
{
    // Counted and ends the loop like an unanswered dialog, but the message is written as it is.
    Tell(message);
    ++errors_;
    QCoreApplication::exit(1);
}

bool TUnattendedUiServices::ChooseVideoCompression(
    const QList<TVideoEncoderEntry>&, bool, bool, TVideoCompressionChoice*)
{
    return Unanswered(QStringLiteral("The video's compression"));
}

bool TUnattendedUiServices::ChooseAudioCompression(const QList<TAudioFormatEntry>&, int*)
{
    return Unanswered(QStringLiteral("The audio's format"));
}

bool SavePicture(const QImage& picture, const QString& path, const QByteArray& format, QString* why)
{
    // A null image leaves nothing to encode.
    if (picture.isNull()) {
        *why = QStringLiteral("the window gave no picture");
        return false;
    }
    QFile file(path);
    // Truncate makes a shorter picture replace an existing longer file whole.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *why = QStringLiteral("cannot be written: %1").arg(file.errorString());
        return false;
    }
    QImageWriter writer(&file, format);
    if (!writer.write(picture)) {
        *why = QStringLiteral("the %1 picture could not be written: %2")
                   .arg(QString::fromLatin1(format.toUpper()), writer.errorString());
        // The partial file is removed so no broken picture is left behind.
        file.remove();
        return false;
    }
    // Closing flushes buffered bytes; a failure there, such as a full disk, shows only in error()
    // afterwards.
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *why = QStringLiteral("could not be written to its end: %1").arg(file.errorString());
        file.remove();
        return false;
    }
    return true;
}
