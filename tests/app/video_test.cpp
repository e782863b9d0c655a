// The video menu and the video step of the frame browser: the picture under
// the boxes comes from the open video file or folder of images, frame by frame.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QSlider>
#include <string>

#include "app/app_fixture.h"
#include "app/error_graphs.h"
#include "app/video_panel.h"
#include "controls/graphicslistcontrol.h"
#include "controls/imagecontrol.h"
#include "controls/zoompanel.h"
#include "imaging/pixcore.h"
#include "video/video_support.h"

namespace {

// The macro's string literal joins the file name at compile time into one path.
const QString kSampleVideo = QStringLiteral(ORVO_SAMPLE_DIR "/video.avi");

class VideoTest : public AppTest {
protected:
    // The ASSERTs here end only this helper on failure, as gtest does in void functions; the
    // calling test keeps running.
    void Evaluate(const std::string& gt, const std::string& e)
    {
        // LoadThroughDialog's false result is the expected one for a load that went through.
        ASSERT_FALSE(LoadThroughDialog("mm_GT_Load", QString::fromStdString(gt)));
        ASSERT_FALSE(LoadThroughDialog("mm_E_Load", QString::fromStdString(e)));
        EvaluateSequence();
        ASSERT_TRUE(Main().evaluated);
    }
    // filter_index picks the filter the scripted dialog reports: 1 for the first, AVI-only entry
    // of the filter list, 2 for the second, which also covers .mp4.
    void OpenVideo(const QString& file, int filter_index = 1)
    {
        // The answer is queued before the trigger, since the command asks the dialog while it
        // runs.
        ui_.OpenAnswer(file, filter_index);
        Trigger("mm_VideoOpen");
    }
    // position is an index into the evaluated frames, not an annotation frame number; Shown() maps
    // it.
    void ShowPosition(int position) { Find<QSlider>("tb_frame")->setValue(position); }
    ImageStruct* Picture() { return Main().VideoImage(); }
    GraphicsListStruct& Boxes() { return *Find<TGraphicsListControl>("vid_glc")->List(); }
    // The frame at the slider position; its frame field is the annotation number, e.g. position 7
    // gives frame 8 in the ten-frame sets used below.
    const orvoFrameEval& Shown() { return Context().frames[size_t(Find<QSlider>("tb_frame")->value())]; }

    // Frame n of a video as an independent reader decodes it.
    static video_test::Image Decoded(const QString& file, int n)
    {
        TAVIFile reader;
        reader.Open(file.toStdString(), AVModeRead, AVStreamVideo, true);
        const TAVVideoFormat f = reader.GetVideoFormat();
        // The target is sized from the stream's own format.
        video_test::Image image(NewImageRGB(f.width, f.height));
        reader.Seek(n);
        reader.ReadFrameImage(image.get());
        return image;
    }
    // Pictures of different sizes are unequal without a pixel read; otherwise the first three
    // channels of every pixel must match.
    static bool SamePicture(const ImageStruct* a, const ImageStruct* b)
    {
        if (a->xsize != b->xsize || a->ysize != b->ysize) return false;
        for (int y = 0; y < a->ysize; ++y)
            for (int x = 0; x < a->xsize; ++x)
                for (int c = 0; c < 3; ++c)
                    if (ImagePixel(a, x, y)[c] != ImagePixel(b, x, y)[c]) return false;
        return true;
    }
    static bool Black(const ImageStruct* image)
    {
        for (int y = 0; y < image->ysize; ++y)
            for (int x = 0; x < image->xsize; ++x)
                for (int c = 0; c < 3; ++c)
                    if (ImagePixel(image, x, y)[c] != 0) return false;
        return true;
    }
    static QColor Colour(const ImageStruct* image, int x, int y)
    {
        const uint8_t* p = ImagePixel(image, x, y);
        // The pixel bytes are stored blue, green, red, hence the reversed order into QColor.
        return QColor(p[2], p[1], p[0]);
    }
};

} // namespace

TEST_F(VideoTest, TheSampleVideoFollowsTheFramesAndClosesToBlack)
{
    Evaluate(ORVO_SAMPLE_DIR "/gt.txt", ORVO_SAMPLE_DIR "/tracker.txt");
    // The slider is moved before the video opens, so the open has to show the current frame rather
    // than start at 0.
    ShowPosition(120);
    OpenVideo(kSampleVideo);
    // The last request recorded is the open dialog; its filter text is compared as a prefix.
    const auto& open = ui_.Requests()[ui_.Requests().size() - 1];
    EXPECT_EQ(open.what, QStringLiteral("open"));
    EXPECT_TRUE(open.text.startsWith(QStringLiteral("Video files (*.avi)|*.avi|All videos (*.avi *.mp4 *.mkv "
                                                    "*.mov *.webm)|*.avi;*.mp4;*.mkv;*.mov;*.webm")))
        << open.text.toStdString();
    ASSERT_TRUE(Main().video_open);
    EXPECT_EQ(TakeMessages(), QStringList());
    // ASSERT stops the test here, so the pixel comparisons below never run on a picture of the
    // wrong size.
    ASSERT_EQ(Picture()->xsize, 720);
    EXPECT_EQ(Find<TImageControl>("vid_ic")->Image(), Picture());

    // The opening ends with the frame at the track bar: video frame n under
    // the boxes of annotation frame n.
    EXPECT_EQ(Shown().frame, 120);
    EXPECT_TRUE(SamePicture(Picture(), Decoded(kSampleVideo, 120).get()));
    // One box per GT object and per estimation object of the frame.
    EXPECT_EQ(Boxes().count(), int(Shown().gt.count() + Shown().e.count()));
    // Position 7 after 121 and 122 checks a backward jump.
    for (int position : {121, 122, 7}) {
        ShowPosition(position);
        EXPECT_TRUE(SamePicture(Picture(), Decoded(kSampleVideo, Shown().frame).get())) << position;
    }
    // The picture now differs from frame 120, so the frames compared above are not all one
    // picture.
    EXPECT_FALSE(SamePicture(Picture(), Decoded(kSampleVideo, 120).get()));

    // Close blanks the picture and leaves the boxes; browsing then leaves it black.
    const int boxes = Boxes().count();
    Trigger("mm_VideoClose");
    EXPECT_FALSE(Main().video_open);
    // The file reader's mode is back to 0 after Close.
    EXPECT_EQ(forms_->AVIFile.GetMode(), 0);
    EXPECT_TRUE(Black(Picture()));
    EXPECT_EQ(Boxes().count(), boxes);
    ShowPosition(8);
    EXPECT_TRUE(Black(Picture()));
    EXPECT_EQ(TakeMessages(), QStringList());
}

TEST_F(VideoTest, AnotherSizeGetsItsOwnPictureAndFramesBeyondTheVideoAreBlank)
{
    // Frames 0 to 5 that show their number, in MP4 with a key frame every 3.
    const std::string mp4 = dir_.path("small.mp4");
    // Six frames with a key frame every three, at 0 and at 3, so frames 1, 2, 4 and 5 are decoded
    // from an earlier key frame.
    video_test::FfmpegVideo(mp4, 352, 288, 6, "-c:v mpeg4 -q:v 2 -g 3");
    auto* zp = Find<TZoomPanel>("vid_zp");
    auto* glc = Find<TGraphicsListControl>("vid_glc");
    // The zoom is changed before the open, so the XScale check below shows that the open reset it.
    zp->SetFracScale(3);
    const ImageStruct* start = Picture();

    OpenVideo(QString::fromStdString(mp4), 2);
    ASSERT_TRUE(Main().video_open);
    // The video opens even without sets; the only message is that GT is missing.
    EXPECT_EQ(TakeMessages(), QStringList({QStringLiteral("No data in GT set. Load them first.")}));
    // A new picture object replaces the 720-wide one for the 352 x 288 video.
    EXPECT_NE(Picture(), start);
    EXPECT_EQ(Picture()->xsize, 352);
    EXPECT_EQ(Picture()->ysize, 288);
    EXPECT_EQ(Find<TImageControl>("vid_ic")->Image(), Picture());
    EXPECT_FLOAT_EQ(zp->ClientRatio(), 352.0f / 288.0f);
    // After the reset, the overlay's scale is the zoom panel's children area width divided by the
    // picture's 352 pixels.
    EXPECT_FLOAT_EQ(glc->XScale(), float(zp->ChildrenArea().width()) / 352.0f) << "the zoom was reset";
    // Before any evaluation the picture is video frame 0.
    EXPECT_EQ(video_test::ImageFrameNumber(Picture()), 0);

    // GT frames 1 to 10 over a video of frames 0 to 5.
    Evaluate(dir_.write("gt.txt", kTenGt), dir_.write("e.txt", kTenE));
    // With a text file the annotation frames are the video's own: position 0 is frame 1, showing
    // video frame 1.
    EXPECT_EQ(video_test::ImageFrameNumber(Picture()), 1);
    ShowPosition(4);
    // Position 4 is frame 5, the video's last frame.
    EXPECT_EQ(video_test::ImageFrameNumber(Picture()), 5);
    ShowPosition(7);
    // Position 7 is frame 8, past video frames 0 to 5.
    EXPECT_EQ(Shown().frame, 8);
    EXPECT_TRUE(Black(Picture())) << "no frame 8: a blank picture, never the last one";
    EXPECT_TRUE(
        Main().VideoPanel().InfoText().contains(QStringLiteral("Frame 8 is beyond the video's 6 frames")))
        << Main().VideoPanel().InfoText().toStdString();
    // The boxes still follow the annotation frame although the picture is blank.
    EXPECT_EQ(Boxes().count(), 2) << "with frame 8's boxes over it";
    ShowPosition(2);
    // Position 2 is frame 3 again, and the note about a frame beyond the video goes away.
    EXPECT_EQ(video_test::ImageFrameNumber(Picture()), 3);
    EXPECT_FALSE(Main().VideoPanel().InfoText().contains(QStringLiteral("beyond")));

    // Back to the sample: its own size again.
    OpenVideo(kSampleVideo);
    EXPECT_EQ(Picture()->xsize, 720);
    EXPECT_FLOAT_EQ(zp->ClientRatio(), 1.25f);
    EXPECT_TRUE(SamePicture(Picture(), Decoded(kSampleVideo, 3).get()));
    EXPECT_EQ(TakeMessages(), QStringList());
}

TEST_F(VideoTest, AnImageFolderShowsTheImageNamedByTheFrameNumber)
{
    // A MOTChallenge sequence folder: img1/000001.png ... 000003.png.
    const QString sequence = QString::fromStdString(dir_.path("seq"));
    // The images go into img1 with six-digit zero-padded names, e.g. 1 becomes 000001.png.
    ASSERT_TRUE(QDir().mkpath(sequence + QStringLiteral("/img1")));
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int n = 1; n <= 3; ++n) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colours[n - 1]);
        ASSERT_TRUE(image.save(sequence + QStringLiteral("/img1/%1.png").arg(n, 6, 10, QLatin1Char('0'))));
    }
    ui_.FolderAnswer(sequence);
    Trigger("mm_VideoOpenFolder");
    ASSERT_TRUE(Main().video_open);
    TakeMessages();
    EXPECT_EQ(Picture()->xsize, 64);
    // Before any evaluation, red shows that the folder's first image is displayed.
    EXPECT_EQ(Colour(Picture(), 10, 10), QColor(Qt::red)) << "its first image, not the black frame 0";

    // Three frames of one box each; the same text serves as both sets.
    const char gt[] = "1 1 1.0 0 0 10 10\n2 1 1.0 0 0 10 10\n3 1 1.0 0 0 10 10\n";
    Evaluate(dir_.write("gt.txt", gt), dir_.write("e.txt", gt));
    // Position p is frame p + 1, whose image has colour colours[p]; the order 2, 1, 0 browses
    // backwards.
    for (int position : {2, 1, 0}) {
        ShowPosition(position);
        EXPECT_EQ(Colour(Picture(), 10, 10), colours[position]) << "frame " << position + 1;
    }

    // A folder without numbered images opens nothing, and says why.
    const QString empty = QString::fromStdString(dir_.path(""));
    ui_.FolderAnswer(empty);
    Trigger("mm_VideoOpenFolder");
    EXPECT_EQ(TakeExceptions(),
        QStringList(
            {QStringLiteral("Could not open file! \"%1\": no numbered images in the folder").arg(empty)}));
    EXPECT_FALSE(Main().video_open);
    // A cancelled folder dialog is triggered last; the test needs only that the command returns.
    ui_.Cancel(TScriptedUiServices::Kind::Folder);
    Trigger("mm_VideoOpenFolder");
}

TEST_F(VideoTest, AFailedOpenLeavesNoVideoOpen)
{
    OpenVideo(kSampleVideo);
    ASSERT_TRUE(Main().video_open);
    TakeMessages();
    // A copy of the sample's picture, taken before the failing open, to show that the picture
    // changed.
    video_test::Image before(NewImageRGB(720, 576));
    ImageTransfer(before.get(), Picture());

    // The old video is closed and its picture gone; the message names the
    // file and what FFmpeg said of it.
    const QString garbage = QString::fromStdString(dir_.write("garbage.avi", std::string(5000, 'x')));
    OpenVideo(garbage);
    const QStringList errors = TakeExceptions();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Could not open file! \"%1\": ").arg(garbage)))
        << errors[0].toStdString();
    // More than five characters past the prefix: the message carries a reason.
    EXPECT_GT(errors[0].size(), QStringLiteral("Could not open file! \"%1\": ").arg(garbage).size() + 5);
    EXPECT_FALSE(Main().video_open);
    EXPECT_EQ(forms_->AVIFile.GetMode(), 0);
    EXPECT_FALSE(SamePicture(Picture(), before.get()));
    EXPECT_TRUE(Black(Picture()));

    // Browsing no longer reaches the closed file.
    Evaluate(dir_.write("gt.txt", kTenGt), dir_.write("e.txt", kTenE));
    ShowPosition(3);
    EXPECT_EQ(TakeExceptions(), QStringList());
    EXPECT_TRUE(Black(Picture()));

    // A cancelled open dialog leaves the video closed.
    ui_.Cancel(TScriptedUiServices::Kind::Open);
    Trigger("mm_VideoOpen");
    EXPECT_FALSE(Main().video_open);
}

namespace {

// The run's video file, with a frame that cannot be decoded.
class TBrokenFrameFile : public TAVIFile {
public:
    void ReadFrameImage(ImageStruct* target) override
    {
        // Only frame 3 fails; every other frame is read by the base class.
        if (video_position == 3) throw AVFileErrorGetVideo();
        TAVIFile::ReadFrameImage(target);
    }
};

} // namespace

TEST_F(VideoTest, AFrameThatCannotBeReadIsReportedAndTheFrameViewStillFollows)
{
    // The reader lives on the stack and is handed to the application by pointer, so the
    // application must be destroyed before this test returns.
    TBrokenFrameFile broken;
    // The old application is destroyed before the new one is built on the same history file.
    forms_.reset();
    forms_ =
        std::make_unique<TOrvoApplication>(ui_, QString::fromStdString(dir_.path("history.txt")), &broken);
    const std::string avi = dir_.path("numbers.avi");
    // Six MJPG frames, 192 x 32.
    video_test::WriteVideo(avi, orvo_fourcc('M', 'J', 'P', 'G'), 192, 32, 6);
    Evaluate(dir_.write("gt.txt", kTenGt), dir_.write("e.txt", kTenE));
    OpenVideo(QString::fromStdString(avi));
    ASSERT_TRUE(Main().video_open);
    // Position 0 is annotation frame 1, video frame 1.
    EXPECT_EQ(video_test::ImageFrameNumber(Picture()), 1);

    // The status text is cleared so the check below shows that browsing set it again.
    Main().SetStatusText(QString());
    // Position 2 is frame 3, the frame the reader refuses.
    ShowPosition(2);
    EXPECT_EQ(TakeExceptions(), QStringList({QStringLiteral("Could not get frame!")}));
    EXPECT_EQ(video_test::ImageFrameNumber(Picture()), 1) << "the last picture stays";
    EXPECT_EQ(Main().StatusText(), QStringLiteral("Frame Evaluation done."));
    // The first item of the graph list is the cursor; its p1 must equal the cursor x for position
    // 2, so the graphs followed the browse despite the failed read.
    EXPECT_EQ(GetFromList(Find<TGraphicsListControl>("graph_glc")->List(), 0)->p1,
        float(Main().ErrorGraphs().CursorX(2)))
        << "the graph cursor moved";
    // Position 3 is frame 4, which reads again.
    ShowPosition(3);
    EXPECT_EQ(video_test::ImageFrameNumber(Picture()), 4);
    // The application goes before the stack reader it points to.
    forms_.reset();
}
