// The command line of the desktop program, the video file of the run and its
// compression dialog.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QListWidget>
#include <QProcess>
#include <vector>

#include "app/app_fixture.h"
#include "app/compression_chooser.h"
#include "app/start_options.h"
#include "controls/graphicslistcontrol.h"
#include "imaging/pixcore.h"

namespace {

const QString kSample = QStringLiteral(ORVO_SAMPLE_DIR);

TStartCommand Parse(QStringList arguments)
{
    // The first element stands for the program's own path, as on a real command line, and is not
    // read as an option.
    arguments.prepend(QStringLiteral("/usr/bin/orvo-evaluator"));
    return ParseStartCommand(arguments);
}

} // namespace

TEST(StartCommand, ReadsTheOptionsAndRefusesWhatItCannotUse)
{
    const TStartCommand none = Parse({});
    EXPECT_FALSE(none.quit);
    EXPECT_TRUE(
        none.options.gt_file.isEmpty() && none.options.e_file.isEmpty() && none.options.video.isEmpty());
    EXPECT_FALSE(none.options.evaluate);

    // Both "--gt value" and "--e=value" forms are read; the layout name is stored in lower case,
    // so "Debugging" gives "debugging".
    const TStartCommand all =
        Parse({QStringLiteral("--gt"), QStringLiteral("g.txt"), QStringLiteral("--e=e.xml"),
            QStringLiteral("--video"), QStringLiteral("seq/img1"), QStringLiteral("--evaluate"),
            QStringLiteral("--benchmark"), QStringLiteral("bench"), QStringLiteral("--layout"),
            QStringLiteral("Debugging")});
    EXPECT_FALSE(all.quit);
    EXPECT_EQ(all.options.gt_file, QStringLiteral("g.txt"));
    EXPECT_EQ(all.options.e_file, QStringLiteral("e.xml"));
    EXPECT_EQ(all.options.video, QStringLiteral("seq/img1"));
    EXPECT_TRUE(all.options.evaluate);
    EXPECT_EQ(all.options.benchmark, QStringLiteral("bench"));
    EXPECT_EQ(all.options.layout, QStringLiteral("debugging"));

    struct Case {
        QStringList arguments;
        int exit_code;
        const char* text;
    };
    // Help and version end with 0, usage errors with 2; each text only needs to be contained in
    // the command's message.
    const std::vector<Case> quits = {
        {{QStringLiteral("--help")}, 0, "--video FILE_OR_FOLDER"},
        {{QStringLiteral("--version")}, 0, "Orvo Tracking Evaluator 1.3"},
        {{QStringLiteral("--bogus")}, 2, "orvo-evaluator: Unknown option 'bogus'."},
        {{QStringLiteral("--gt")}, 2, "Missing value after '--gt'."},
        {{QStringLiteral("--video"), QString()}, 2, "--video needs a name."},
        {{QStringLiteral("--benchmark"), QString()}, 2, "--benchmark needs a name."},
        {{QStringLiteral("gt.txt")}, 2, "Unexpected argument 'gt.txt'."},
        {{QStringLiteral("--layout"), QStringLiteral("wide")}, 2,
            "--layout: 'wide' is not a layout (designed or debugging)."},
        {{QStringLiteral("--evaluate"), QStringLiteral("--gt"), QStringLiteral("g.txt")}, 2,
            "--evaluate needs both --gt and --e."},
        {{QStringLiteral("--grab"), QStringLiteral("w.xyz")}, 2,
            "--grab: \"w.xyz\": .xyz pictures cannot be written (write a .png)."},
    };
    // Every case must set quit, the expected exit code and a message holding the expected text.
    for (const Case& c : quits) {
        const TStartCommand command = Parse(c.arguments);
        const std::string what = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(command.quit) << what;
        EXPECT_EQ(command.exit_code, c.exit_code) << what;
        EXPECT_TRUE(command.text.contains(QLatin1String(c.text)))
            << what << ": " << command.text.toStdString();
    }
}

TEST_F(AppTest, TheCommandLineLoadsOpensAndEvaluates)
{
    // Unlike Parse, the program name is passed by hand here as the first element.
    const TStartCommand command = ParseStartCommand({QStringLiteral("orvo-evaluator"), QStringLiteral("--gt"),
        kSample + QStringLiteral("/gt.txt"), QStringLiteral("--e"), kSample + QStringLiteral("/tracker.txt"),
        QStringLiteral("--video"), kSample + QStringLiteral("/video.avi"), QStringLiteral("--evaluate")});
    ASSERT_FALSE(command.quit);
    Main().StartWith(command.options);
    // Waits for the evaluation StartWith began before its results are checked.
    Main().WaitForEvaluation();
    EXPECT_EQ(TakeMessages(), QStringList()) << "no question and no complaint";
    EXPECT_TRUE(Main().evaluated);
    EXPECT_TRUE(Main().video_open);
    EXPECT_EQ(Main().sequence_name, kSample + QStringLiteral("/tracker.txt"));
    // The sample GT has 300 frames, and the type list holds the one type "0".
    EXPECT_EQ(Context().gt.frame_count(), 300u);
    EXPECT_GT(Context().e.event_count(), 0u);
    ASSERT_EQ(Find<QListWidget>("lb_types")->count(), 1);
    EXPECT_EQ(Find<QListWidget>("lb_types")->item(0)->text(), QStringLiteral("0"));
    EXPECT_EQ(Main().VideoImage()->xsize, 720);
    // After the run the view shows frame 0 with its boxes over the picture.
    EXPECT_GT(Find<TGraphicsListControl>("vid_glc")->List()->count(), 0)
        << "frame 0's boxes over its picture";
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Sequence Evaluation done."));

    // Files that cannot be used are named in the error box; the rest goes on.
    const QString missing = QString::fromStdString(dir_.path("missing.txt"));
    // 3000 bytes of 'x' under an .avi name: a file that exists but is not a video.
    const QString garbage = QString::fromStdString(dir_.write("garbage.avi", std::string(3000, 'x')));
    TStartOptions bad;
    bad.gt_file = missing;
    // The XML tracker file loads without complaint, so only two errors come up: the GT file first,
    // the video second.
    bad.e_file = kSample + QStringLiteral("/tracker.xml");
    bad.video = garbage;
    bad.evaluate = true;
    Main().StartWith(bad);
    const QStringList errors = TakeExceptions();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(missing)) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Could not open file! \"%1\": ").arg(garbage)))
        << errors[1].toStdString();
    // With no GT loaded the evaluation does not run, while the E set is still loaded.
    EXPECT_FALSE(Main().evaluated) << "no GT, nothing to evaluate";
    EXPECT_FALSE(Main().video_open);
    EXPECT_GT(Context().e.event_count(), 0u);
}

TEST_F(AppTest, TheVideoFileWritesThroughTheWindowsCompressionDialog)
{
    // Answers the dialog with handler "mjpg", a key frame every 12 frames, a data rate of 500 and
    // quality 5000.
    ui_.CompressionAnswer(QStringLiteral("mjpg"), 12, 500, 5000);
    TUiCompressionChooser chooser(ui_);
    orvoAviCompressOptions options;
    options.flags = orvoAviCompressValid;
    ASSERT_TRUE(chooser.ChooseCompression(
        orvo_avi_encoders(), orvoAviChooseKeyFrames | orvoAviChooseDataRate, &options));
    // The handler's four letters are taken in upper case, so "mjpg" becomes MJPG.
    EXPECT_EQ(options.handler, orvo_fourcc('M', 'J', 'P', 'G'));
    EXPECT_EQ(options.quality, 5000u);
    EXPECT_EQ(options.key_frame_every, 12u);
    // The data rate answer counts kilobytes: 500 * 1024 = 512000 bytes per second.
    EXPECT_EQ(options.bytes_per_second, 500u * 1024u);
    EXPECT_EQ(options.flags, orvoAviCompressValid | orvoAviCompressKeyFrames | orvoAviCompressDataRate);
    // The encoder list offered to the dialog is comma-separated and begins with an empty entry
    // before MJPG.
    EXPECT_TRUE(ui_.Requests().back().text.startsWith(QStringLiteral(",MJPG,"))) << "full frames first";

    // What the dialog may not set stays off; Cancel changes nothing.
    ui_.CompressionAnswer(QStringLiteral("FFV1"), 12, 500);
    // With no choose flags the key frame and data rate answers are dropped: only the valid flag
    // stays and key_frame_every falls to 0.
    ASSERT_TRUE(chooser.ChooseCompression(orvo_avi_encoders(), 0, &options));
    EXPECT_EQ(options.flags, orvoAviCompressValid);
    EXPECT_EQ(options.key_frame_every, 0u);
    ui_.Cancel(TScriptedUiServices::Kind::Compression);
    // Cancel returns false and keeps the options as the last answer left them, handler FFV1.
    EXPECT_FALSE(chooser.ChooseCompression(orvo_avi_encoders(), 0, &options));
    EXPECT_EQ(options.handler, orvo_fourcc('F', 'F', 'V', '1'));

    // The run's video file asks the window's dialog.
    TAVIFile& file = forms_->AVIFile;
    ui_.CompressionAnswer(QStringLiteral("FFV1"));
    // A 32 by 16 picture; the frame buffer below holds 4 bytes per pixel, all 0x80.
    file.SetVideoFormat(32, 16, 25, 1);
    const std::string path = dir_.path("written.avi");
    // The last argument makes the file ask for its compression, here answered with FFV1 through
    // the scripted window dialog.
    file.Open(path, AVModeWrite, AVStreamVideo, true);
    std::vector<uint8_t> frame(32 * 16 * 4, 0x80);
    file.PutFrame(frame.data());
    file.Close();
    // Reading the written file back shows the one frame that was put.
    file.Open(path, AVModeRead, AVStreamVideo, true);
    EXPECT_EQ(file.GetVideoLength(), 1);
    file.Close();
}

TEST(StartProgram, StartsWithTheSampleAndQuitsOrRefusesBadArguments)
{
    TempDir dir;
    const QString picture = QString::fromStdString(dir.path("window.png"));
    // A screen with room for the designed window; settings in a scratch folder.
    const std::string screen = dir.write("screen.json",
        R"({"screens": [{"name": "big", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96}]})");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
        QStringLiteral("offscreen:configfile=") + QString::fromStdString(screen));
    // Settings go to the scratch folder, so the run neither reads nor changes the user's own.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(dir.path("config")));
    program.setProcessEnvironment(environment);
    // The program runs from its own folder.
    program.setWorkingDirectory(QFileInfo(QStringLiteral(ORVO_EVALUATOR)).absolutePath());
    program.start(QStringLiteral(ORVO_EVALUATOR),
        {QStringLiteral("--gt"), kSample + QStringLiteral("/gt.txt"), QStringLiteral("--e"),
            kSample + QStringLiteral("/tracker.txt"), QStringLiteral("--video"),
            kSample + QStringLiteral("/video.avi"), QStringLiteral("--evaluate"), QStringLiteral("--grab"),
            picture});
    // Up to two minutes for loading, evaluating, grabbing the window into the picture and
    // quitting.
    ASSERT_TRUE(program.waitForFinished(120000)) << "the program did not quit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QImage window(picture);
    ASSERT_FALSE(window.isNull());
    EXPECT_GE(window.width(), 823);

    // A usage error ends with 2 and its message on standard error, before any window is made.
    program.start(QStringLiteral(ORVO_EVALUATOR), {QStringLiteral("--video")});
    ASSERT_TRUE(program.waitForFinished(120000));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(program.readAllStandardError().contains("Missing value after '--video'."));
}

TEST(StartProgram, WithoutAnyoneToAnswerErrorsGoToStandardErrorAndEndTheRun)
{
    // Under the offscreen platform an error box would wait for ever: with
    // --grab, or without it on a platform with no display, the program
    // tells the error on standard error and ends with 1, without a picture.
    TempDir dir;
    const std::string screen = dir.write("screen.json",
        R"({"screens": [{"name": "big", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96}]})");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
        QStringLiteral("offscreen:configfile=") + QString::fromStdString(screen));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(dir.path("config")));
    const QString picture = QString::fromStdString(dir.path("window.png"));
    const QString empty = QString::fromStdString(dir.path("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    const QString missing = QString::fromStdString(dir.path("missing.txt"));
    const QString gt = kSample + QStringLiteral("/gt.txt"), e = kSample + QStringLiteral("/tracker.txt");
    const QString grab = QStringLiteral("--grab");
    struct Case {
        const char* name;
        QStringList arguments;
        QString told; // in what the program tells on standard error
    };
    // Every case ends with exit code 1, names its cause on standard error and leaves no picture;
    // the sample GT has 300 frames, so frame 99999 does not exist.
    const std::vector<Case> cases = {
        {"an empty benchmark folder", {QStringLiteral("--benchmark"), empty, grab, picture}, empty},
        {"a missing benchmark folder", {QStringLiteral("--benchmark"), empty + QStringLiteral("/none"), grab, picture},
            empty + QStringLiteral("/none")},
        {"an unreadable Ground Truth", {QStringLiteral("--gt"), missing, grab, picture}, missing},
        {"a missing video", {QStringLiteral("--video"), missing, grab, picture}, missing},
        {"a frame the Ground Truth lacks",
            {QStringLiteral("--gt"), gt, QStringLiteral("--e"), e, QStringLiteral("--evaluate"),
                QStringLiteral("--frame"), QStringLiteral("99999"), grab, picture},
            QStringLiteral("--frame 99999: the Ground Truth has no frame 99999")},
        {"no --grab, but no display", {QStringLiteral("--gt"), missing}, missing},
        {"a picture that cannot be saved", {QStringLiteral("--gt"), gt, grab, empty + QStringLiteral("/none/w.png")},
            QStringLiteral("\"%1/none/w.png\": cannot be written").arg(empty)},
    };
    for (const Case& c : cases) {
        // A new process for each case, with the same environment and the same picture path checked
        // afterwards.
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ORVO_EVALUATOR), c.arguments);
        ASSERT_TRUE(program.waitForFinished(120000)) << c.name << ": the program did not end";
        const QString told = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(program.exitCode(), 1) << c.name << ": " << told.toStdString();
        EXPECT_TRUE(told.contains(c.told)) << c.name << ": " << told.toStdString();
        EXPECT_FALSE(QFileInfo::exists(picture)) << c.name;
    }

    // A name without a suffix is written as PNG.
    const QString plain = QString::fromStdString(dir.path("window"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ORVO_EVALUATOR), {QStringLiteral("--gt"), gt, grab, plain});
    ASSERT_TRUE(program.waitForFinished(120000)) << "the program did not end";
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The name has no suffix, so the reader finds the format from the file's content.
    QImageReader reader(plain);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    EXPECT_FALSE(reader.read().isNull());
}

TEST(StartProgram, HelpAndVersionNeedNoDisplay)
{
    // The X11 platform with no display to connect to: the program would end
    // at once if it made its application first.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The xcb platform with both display variables removed has nothing to connect to.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    struct Case {
        const char* option;
        const char* text;
    };
    // "-h" is the short form of "--help"; both print the usage text on standard output.
    for (const Case& c : {Case{"--help", "Usage: orvo-evaluator"}, Case{"-h", "--video FILE_OR_FOLDER"},
             Case{"--version", "Orvo Tracking Evaluator 1.3"}}) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ORVO_EVALUATOR), {QLatin1String(c.option)});
        // One minute per option; help and version must end with 0 even with no display.
        ASSERT_TRUE(program.waitForFinished(60000)) << c.option;
        EXPECT_EQ(program.exitCode(), 0) << c.option << ": " << program.readAllStandardError().toStdString();
        EXPECT_TRUE(program.readAllStandardOutput().contains(c.text)) << c.option;
    }
}
