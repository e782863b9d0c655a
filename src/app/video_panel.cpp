/*
 * Keeps one RGB picture in image_, owned here and handed to both image controls, with a graphics
 * list and two box overlays drawing boxes over it inside zoom panels. Open reads a video or an
 * image folder through the shared TAVFile; ShowFrame turns an annotation frame into a video frame
 * by subtracting the offset and decodes it into the same picture. Each change of picture, boxes or
 * state ends in InvalidatePicture, UpdateLegends or UpdateInfo, so the panes and the info line
 * follow image_, open_, note_ and offset_why_. SetComparison swaps vid_pane in the column layout
 * for the two-pane multi-view and back. PictureSize and PaintPicture render the picture at its own
 * size with the shown boxes and a legend laid out by PictureLegend.
 */
#include "app/video_panel.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <utility>

#include "controls/boxoverlay.h"
#include "controls/graphicslistcontrol.h"
#include "controls/imagecontrol.h"
#include "controls/multiview.h"
#include "controls/zoompanel.h"
#include "imaging/pixcolor.h"
#include "imaging/pixcore.h"
#include "imaging/pixpaint.h"
#include "platform/media/orvo_image_sequence.h"
#include "video/avfile.h"

namespace {

// The zoom panel of the designed window; it grows with the window.
constexpr int kDesignedWidth = 320, kDesignedHeight = 255;
// The blank canvas the constructor makes, so the panel has a picture before any video or
// SetCanvas.
constexpr int kStartWidth = 720, kStartHeight = 576;
// Between a saved picture and its legend.
constexpr int kPictureLegendGap = 6;

// For example 1 gives "1 frame" and 250 gives "250 frames".
QString FramesText(int n)
{
    return n == 1 ? QStringLiteral("1 frame") : QStringLiteral("%1 frames").arg(n);
}

} // namespace

// For an error whose text is "cannot open" on a.avi this gives cannot open "a.avi", followed by ":
// " and the detail when the media library gave one.
QString VideoOpenMessage(const QString& file_name, const std::exception& error)
{
    QString message = QString::fromUtf8(error.what()) + QStringLiteral(" \"") + file_name + QLatin1Char('"');
    // The cast is null for any other exception type, so only the media library's own errors add a
    // detail.
    if (const auto* av = dynamic_cast<const TAVFile::AVFileError*>(&error); av && !av->detail().empty())
        message += QStringLiteral(": ") + QString::fromStdString(av->detail());
    return message;
}

TVideoPanel::TVideoPanel(TAVFile& file, QWidget* parent)
    : QGroupBox(QStringLiteral("Video stream"), parent),
      file_(file),
      e_colour_(ColorRef(QColor(0xFF, 0x00, 0x00))),
      gt_colour_(ColorRef(QColor(0x00, 0x80, 0x00)))
{
    setObjectName(QStringLiteral("vid_gb"));

    vid_zp = new TZoomPanel(this);
    vid_zp->setObjectName(QStringLiteral("vid_zp"));
    vid_zp->setGeometry(1, 15, kDesignedWidth, kDesignedHeight);
    vid_zp->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    vid_zp->setProperty("ScaleButton", QVariant::fromValue(Qt::RightButton));
    // Below 1 the whole picture is smaller than the view: a large picture
    // can be seen whole beside its neighbourhood.
    vid_zp->SetMinScale(0.1f);
    vid_zp->SetMaxScale(40);
    vid_zp->setProperty("ScaleSpeed", 2.0f);

    vid_ic = new TImageControl(vid_zp);
    vid_ic->setObjectName(QStringLiteral("vid_ic"));
    vid_ic->setGeometry(0, 0, kDesignedWidth, kDesignedHeight);
    vid_ic->SetAllocImage(TImageControl::AllocNoImage);
    vid_ic->SetMax(255);
    vid_ic->SetXSize(256);
    vid_ic->SetYSize(256);
    // The scales fit the 256 x 256 size to the designed 320 x 255 control: 320 / 256 = 1.25 and
    // 255 / 256 = 0.99609375.
    vid_ic->SetXScale(1.25f);
    vid_ic->SetYScale(0.99609375f);

    // Over the picture, at the same place and size.
    vid_glc = new TGraphicsListControl(vid_zp);
    vid_glc->setObjectName(QStringLiteral("vid_glc"));
    vid_glc->setGeometry(0, 0, kDesignedWidth, kDesignedHeight);
    vid_glc->SetAllocSize(64);
    vid_glc->SetXScale(1.25f);
    vid_glc->SetYScale(0.99609375f);
    vid_glc->SetTransparent(true);

    // Over the list: the standard metrics' boxes, and the legend.
    vid_overlay = new TBoxOverlay(vid_zp);
    vid_overlay->setObjectName(QStringLiteral("vid_overlay"));
    vid_overlay->setGeometry(0, 0, kDesignedWidth, kDesignedHeight);
    // The overlay lets clicks through until SetStandardView turns it on; only then does it take
    // the mouse.
    vid_overlay->setAttribute(Qt::WA_TransparentForMouseEvents, true);

    // ReplaceImage, at the end of the constructor, sets the picture's width / height ratio here
    // instead.
    vid_zp->SetClientRatio(-1);
    vid_zp->SetAutoMouse(true);

    vid_info_lbl = new QLabel(this);
    vid_info_lbl->setObjectName(QStringLiteral("vid_info_lbl"));
    vid_info_lbl->setWordWrap(true);
    vid_info_lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    vid_info_lbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* offset_lbl = new QLabel(QStringLiteral("Frame &offset:"), this);
    offset_lbl->setObjectName(QStringLiteral("vid_offset_lbl"));
    vid_offset_sb = new QSpinBox(this);
    vid_offset_sb->setObjectName(QStringLiteral("vid_offset_sb"));
    vid_offset_sb->setRange(-1000000, 1000000);
    vid_offset_sb->setToolTip(QStringLiteral("Video frame = annotation frame - offset"));
    offset_lbl->setBuddy(vid_offset_sb);
    // A user's edit is no longer the default, so its reason goes; SetOffset blocks this signal, so
    // its own reason stays.
    connect(vid_offset_sb, &QSpinBox::valueChanged, this, [this] {
        offset_why_.clear();
        UpdateInfo();
        emit offsetEdited();
    });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(vid_info_lbl, 1);
    bottom->addWidget(offset_lbl);
    bottom->addWidget(vid_offset_sb);
    // The second tracker's pane, shown while two trackers are compared.
    vid2_zp = new TZoomPanel(this);
    vid2_zp->setObjectName(QStringLiteral("vid2_zp"));
    vid2_zp->setGeometry(1, 15, kDesignedWidth, kDesignedHeight);
    vid2_zp->setProperty("ScaleButton", QVariant::fromValue(Qt::RightButton));
    vid2_zp->SetMinScale(0.1f);
    vid2_zp->SetMaxScale(40);
    vid2_zp->setProperty("ScaleSpeed", 2.0f);
    vid2_ic = new TImageControl(vid2_zp);
    vid2_ic->setObjectName(QStringLiteral("vid2_ic"));
    vid2_ic->setGeometry(0, 0, kDesignedWidth, kDesignedHeight);
    vid2_ic->SetAllocImage(TImageControl::AllocNoImage);
    vid2_ic->SetMax(255);
    vid2_overlay = new TBoxOverlay(vid2_zp);
    vid2_overlay->setObjectName(QStringLiteral("vid2_overlay"));
    vid2_overlay->setGeometry(0, 0, kDesignedWidth, kDesignedHeight);
    vid2_zp->SetClientRatio(-1);
    vid2_zp->SetAutoMouse(true);

    vid_pane = new TLegendPane(vid_zp, this);
    vid_pane->setObjectName(QStringLiteral("vid_pane"));
    vid_pane->Legend()->setObjectName(QStringLiteral("vid_legend"));
    vid_pane->setMinimumSize(160, 120);
    vid2_pane = new TLegendPane(vid2_zp, this);
    vid2_pane->setObjectName(QStringLiteral("vid2_pane"));
    vid2_pane->Legend()->setObjectName(QStringLiteral("vid2_legend"));
    // Hidden until SetComparison puts it in the multi-view's second pane.
    vid2_pane->hide();
    connect(vid_overlay, &TBoxOverlay::legendChanged, this, &TVideoPanel::UpdateLegends);
    connect(vid2_overlay, &TBoxOverlay::legendChanged, this, &TVideoPanel::UpdateLegends);
    // Zooming or panning either pane does the same to the other.
    connect(vid_overlay, &TBoxOverlay::boxClicked, this, &TVideoPanel::overlayBoxClicked);
    // Both directions are connected, so whichever pane the user zooms, the other takes the same
    // zoom.
    connect(vid_zp, &TZoomPanel::zoomed, vid2_zp, &TZoomPanel::SetZoom);
    connect(vid2_zp, &TZoomPanel::zoomed, vid_zp, &TZoomPanel::SetZoom);

    vid_mv = new TMultiView(this);
    vid_mv->setObjectName(QStringLiteral("vid_mv"));
    vid_mv->SetColCount(2);
    vid_mv->SetRowCount(1);
    vid_mv->SetResizeClients(true);
    vid_mv->setMinimumSize(160, 120);
    vid_mv->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Shown only while comparing, in place of vid_pane in the layout.
    vid_mv->hide();

    // The first slot holds vid_pane or vid_mv; SetComparison swaps them with replaceWidget.
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(1, 2, 1, 2);
    layout_->setSpacing(2);
    layout_->addWidget(vid_pane, 1);
    layout_->addLayout(bottom);

    // The picture must exist before UpdateInfo, which then reads "No video: a blank 720 x 576
    // picture."
    ReplaceImage(kStartWidth, kStartHeight);
    UpdateInfo();
}

TVideoPanel::~TVideoPanel()
{
    // The controls must not paint a freed image.
    vid_ic->SetImage(nullptr);
    vid2_ic->SetImage(nullptr);
}

void TVideoPanel::SetComparison(bool on, const QString& first, const QString& second)
{
    // Captions and tooltips follow every call, even when the mode stays, so a new pair of files
    // renames the panes.
    vid_mv->Client11()->SetCaption(first);
    vid_mv->Client12()->SetCaption(second);
    for (TMultiViewClient* pane : {vid_mv->Client11(), vid_mv->Client12()})
        pane->Button()->setToolTip(pane->Caption());
    if (on == comparing_) return;
    comparing_ = on;
    if (on) {
        delete layout_->replaceWidget(vid_pane, vid_mv); // the old item is ours
        vid_mv->show();
        // The panes move into the multi-view's clients only after vid_mv has taken vid_pane's
        // place in the layout.
        vid_mv->Client11()->SetControl(vid_pane);
        vid_mv->Client12()->SetControl(vid2_pane);
        vid_mv->ResizeFunc();
        // The second pane starts at the first pane's zoom; its picture was not repainted while
        // hidden, since InvalidatePicture skips vid2_ic when not comparing.
        vid2_zp->SetZoom(vid_zp->Zoom());
        vid2_ic->Invalidate();
    } else {
        vid_mv->Client11()->SetControl(nullptr);
        vid_mv->Client12()->SetControl(nullptr);
        vid_mv->hide();
        vid2_pane->hide();
        // The second tracker's boxes go, so they do not reappear with a later comparison.
        vid2_overlay->SetBoxes({});
        delete layout_->replaceWidget(vid_mv, vid_pane);
        vid_pane->show();
    }
    UpdateLegends();
}

void TVideoPanel::InvalidatePicture()
{
    vid_ic->Invalidate();
    // The second control shows the same picture but paints only while its pane is in view.
    if (comparing_) vid2_ic->Invalidate();
}

// The new picture is made before the old is let go: if allocation fails, bad_alloc is thrown and
// the old picture is still shown.
void TVideoPanel::ReplaceImage(int width, int height)
{
    ImageOwner image(NewImageRGB(width, height));
    if (!image) throw std::bad_alloc();
    // The control lets go of the old picture before it is freed.
    vid_ic->SetImage(image.get());
    vid2_ic->SetImage(image.get());
    // Both controls already point at the new picture, so the old one is freed here without a
    // control still showing it.
    image_ = std::move(image);
    InvalidatePicture();
    // For 720 x 576 the ratio is 1.25; the zoom panels and legend panes all take it.
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    vid_zp->SetClientRatio(ratio);
    vid2_zp->SetClientRatio(ratio);
    vid_pane->SetRatio(ratio);
    vid2_pane->SetRatio(ratio);
    vid_zp->Reset();
}

void TVideoPanel::Blank()
{
    // After Release there is no picture, and nothing to fill.
    if (!image_) return;
    ImageFill(image_.get(), 0);
    InvalidatePicture();
}

void TVideoPanel::Release()
{
    vid_ic->SetImage(nullptr);
    vid2_ic->SetImage(nullptr);
    image_.reset();
}

void TVideoPanel::SetCanvas(int width, int height)
{
    // While a video is open its frame size wins and the canvas size is ignored.
    if (open_) return;
    // Same size: the picture is only cleared to black; another size needs a new picture.
    if (image_ && image_->xsize == width && image_->ysize == height)
        Blank();
    else
        ReplaceImage(width, height);
    UpdateInfo();
}

// Resets every per-video field, first_ included, so nothing of the old video reaches the info line
// or the next Seek.
void TVideoPanel::CloseFile()
{
    file_.Close();
    open_ = false;
    folder_ = false;
    name_.clear();
    about_.clear();
    length_ = 0;
    first_ = 0;
    note_.clear();
}

bool TVideoPanel::Open(const QString& file_name, QString* status)
{
    // Open closes the previous video before it can fail: from here on no
    // frame of it is shown.
    CloseFile();
    Blank();
    try {
        file_.Open(file_name.toStdString(), AVModeRead, AVStreamVideo, true);
    } catch (const std::exception& error) {
        // The info line shows the closed state before the error leaves with a message naming the
        // file.
        UpdateInfo();
        throw std::runtime_error(VideoOpenMessage(file_name, error).toStdString());
    }
    const TAVVideoFormat format = file_.GetVideoFormat();
    length_ = file_.GetVideoLength();
    if (length_ == 0) {
        file_.Close();
        length_ = 0;
        *status = QStringLiteral("Video loading from AVI file failed.") +
            QStringLiteral(" \"%1\" has no frames.").arg(file_name);
        UpdateInfo();
        return false;
    }
    folder_ = QFileInfo(file_name).isDir();
    QString count = FramesText(length_);
    if (folder_) {
        // Frame n is the image numbered n; numbers without an image are black.
        orvoImageSequence sequence;
        std::string why;
        // A folder's first image number becomes first_, clamped at 0; if no sequence is found
        // first_ stays 0 and the count stays in frames. For 100 images numbered 5 to 104 the text
        // is "100 images numbered 5 to 104" and first_ is 5.
        if (orvo_find_image_sequence(file_name.toStdString(), &sequence, &why) && !sequence.images.empty()) {
            first_ = std::max(sequence.images.front().first, 0);
            count = QStringLiteral("%1 images numbered %2 to %3")
                        .arg(sequence.images.size())
                        .arg(sequence.images.front().first)
                        .arg(sequence.images.back().first);
        }
    }
    // A zero scale gives a rate of 0 rather than a division by zero; rate 30000 over scale 1001
    // shows as 29.97 with four significant digits.
    const double rate = format.scale ? static_cast<double>(format.rate) / format.scale : 0.0;
    name_ = QFileInfo(file_name).fileName();
    // A path that ends in a separator has no file name, so the whole path is shown.
    if (name_.isEmpty()) name_ = file_name;
    about_ = QStringLiteral("%1 x %2, %3, %4 fps")
                 .arg(format.width)
                 .arg(format.height)
                 .arg(count, QString::number(rate, 'g', 4));
    ReplaceImage(format.width, format.height);
    // The first frame shown is the video's frame first_, a folder's first image.
    file_.Seek(first_);
    file_.ReadFrameImage(image_.get());
    InvalidatePicture();
    open_ = true;
    UpdateInfo();
    *status = QStringLiteral("Video loading from AVI file done.");
    return true;
}

void TVideoPanel::Close()
{
    CloseFile();
    Blank();
    UpdateInfo();
}

int TVideoPanel::Offset() const
{
    return vid_offset_sb->value();
}

void TVideoPanel::SetOffset(int offset, const QString& why)
{
    {
        // Blocked so this change neither clears the reason just given nor emits offsetEdited.
        const QSignalBlocker quiet(vid_offset_sb);
        vid_offset_sb->setValue(offset);
    }
    offset_why_ = why;
    UpdateInfo();
}

void TVideoPanel::ShowFrame(int32_t frame)
{
    if (!open_ || !image_) return;
    // In 64 bits frame - offset cannot overflow. For frame 120 and offset 20 the video frame is
    // 100; with 90 frames the note reads "frame 120 (video frame 100) is beyond the video's 90
    // frames".
    const int64_t video_frame = static_cast<int64_t>(frame) - Offset();
    const QString which = Offset() == 0
        ? QStringLiteral("frame %1").arg(frame)
        : QStringLiteral("frame %1 (video frame %2)").arg(frame).arg(video_frame);
    if (video_frame < 0 || video_frame >= length_) {
        // Never the last picture under boxes it does not belong to.
        Blank();
        note_ = video_frame < 0 ? which + QStringLiteral(" comes before the video's first frame")
                                : which + QStringLiteral(" is beyond the video's ") + FramesText(length_);
        UpdateInfo();
        return;
    }
    // The info line is rebuilt only when a note was showing, not for every frame.
    if (!note_.isEmpty()) {
        note_.clear();
        UpdateInfo();
    }
    file_.Seek(static_cast<int>(video_frame));
    file_.ReadFrameImage(image_.get());
    InvalidatePicture();
}

void TVideoPanel::DrawBoxes(const orvoFrameEval* record)
{
    GraphicsListStruct* list = vid_glc->List();
    // Cleared on each call, so a null record or a missing picture leaves no boxes, and any
    // Highlight box goes too.
    ClearList(list);
    if (image_ && record) {
        const auto add = [list](const orvoEventSelection& selection, uint32_t color) {
            for (const _orvoEvent* e : selection.events) {
                GraphicsRectangleStruct box;
                box.color = color;
                box.left = static_cast<float>(e->x0);
                box.top = static_cast<float>(e->y0);
                box.right = static_cast<float>(e->x1);
                box.bottom = static_cast<float>(e->y1);
                AddRectangleToList(list, &box);
            }
        };
        // E first, so a GT box lies over an E box in the same place.
        add(record->e, e_colour_);
        add(record->gt, gt_colour_);
    }
    vid_glc->Invalidate();
    UpdateLegends();
}

void TVideoPanel::SetBoxColours(uint32_t e, uint32_t gt)
{
    // The colours take effect at the next DrawBoxes; boxes already in the list keep theirs.
    e_colour_ = e;
    gt_colour_ = gt;
}

void TVideoPanel::SetStandardView(bool on)
{
    standard_view_ = on;
    vid_glc->setHidden(on);
    vid_overlay->setAttribute(Qt::WA_TransparentForMouseEvents, !on);
    // Leaving the standard view empties the overlay, so its boxes do not return when it is
    // switched back on.
    if (!on) vid_overlay->SetBoxes({});
    vid_glc->Invalidate();
    vid_overlay->Invalidate();
    UpdateLegends();
}

// Gives what the first pane shows: the overlay's boxes in the standard view, otherwise the list's
// rectangles.
std::vector<TOverlayBox> TVideoPanel::ShownBoxes() const
{
    if (standard_view_) return vid_overlay->Boxes();
    // The overlay list's rectangles, as the list control draws them.
    std::vector<TOverlayBox> boxes;
    const GraphicsListStruct* list = vid_glc->List();
    for (int32_t k = 0; k < list->count(); ++k) {
        const GraphicsItemStruct& item = list->items[static_cast<size_t>(k)];
        // Only rectangles become boxes; any other item in the list is skipped.
        if (item.type != GraphicsRectangle) continue;
        TOverlayBox box;
        // p1, p2 and p3, p4 are the two corners the rectangle was added with.
        box.rect = QRectF(QPointF(item.p1, item.p2), QPointF(item.p3, item.p4));
        box.color = PixColor(item.color);
        box.look = TBoxLook::Thin;
        boxes.push_back(std::move(box));
    }
    return boxes;
}

void TVideoPanel::UpdateLegends()
{
    const auto show = [](TLegendPane* pane, const TBoxOverlay* overlay, const std::vector<TOverlayBox>& boxes) {
        if (overlay->LegendVisible())
            pane->SetLegend(LegendOfBoxes(overlay->Legend(), boxes), overlay->Legend());
        else
            pane->SetLegend({}, {});
    };
    show(vid_pane, vid_overlay, ShownBoxes());
    // Without a comparison the second pane's legend is built from no boxes.
    show(vid2_pane, vid2_overlay, comparing_ ? vid2_overlay->Boxes() : std::vector<TOverlayBox>());
}

namespace {

// The legend of a saved picture, under it: as many columns as its width holds.
struct TPictureLegend {
    std::vector<TLegendEntry> entries;
    int columns = 1;
    QSize size;
};

// No entries leave one column and an empty size. Otherwise it starts with every entry in one row
// and drops a column at a time until the grid fits the width or one column remains.
TPictureLegend PictureLegend(std::vector<TLegendEntry> entries, int width)
{
    TPictureLegend legend;
    legend.entries = std::move(entries);
    const int count = static_cast<int>(legend.entries.size());
    if (count == 0) return legend;
    QFont font;
    font.setPixelSize(TLegendView::kFontPixels);
    const QSizeF cell = TLegendView::CellSize(QFontMetricsF(font), legend.entries);
    legend.columns = count;
    while (legend.columns > 1 && TLegendView::GridSize(cell, count, legend.columns).width() > width)
        --legend.columns;
    const QSizeF grid = TLegendView::GridSize(cell, count, legend.columns);
    // A gap above it and a pixel to spare below, whatever the text's rounding.
    legend.size = QSize(static_cast<int>(std::ceil(grid.width())) + 2,
        static_cast<int>(std::ceil(grid.height())) + kPictureLegendGap + 2);
    return legend;
}

} // namespace

QSize TVideoPanel::PictureSize() const
{
    if (!image_) return {};
    QSize size(image_->xsize, image_->ysize);
    // Without a legend the size is the picture's own; with one, the wider of the two, and the
    // legend's height below.
    if (!vid_overlay->LegendVisible()) return size;
    const TPictureLegend legend = PictureLegend(LegendOfBoxes(vid_overlay->Legend(), ShownBoxes()), size.width());
    return QSize(std::max(size.width(), legend.size.width()), size.height() + legend.size.height());
}

void TVideoPanel::PaintPicture(QPainter& painter) const
{
    if (!image_) return;
    // The picture at one picture pixel per painter pixel at the origin, so the boxes' picture
    // coordinates need only the identity transform.
    DrawImage(&painter, image_.get(), 0, 0, 1, 1, ORVO_COLORREF_WHITE,
        DrawImageNothingOutside | DrawImageNoSmoothing, 0);
    const std::vector<TOverlayBox> boxes = ShownBoxes();
    const QRectF picture(0, 0, image_->xsize, image_->ysize);
    painter.save();
    // The clip keeps boxes that reach past the picture out of the legend below it.
    painter.setClipRect(picture);
    TBoxOverlay::PaintBoxes(painter, QTransform(), boxes, vid_overlay->LabelsVisible(), picture);
    painter.restore();
    if (!vid_overlay->LegendVisible()) return;
    // Laid out for the picture's width, as PictureSize does, so both agree on its size.
    const TPictureLegend legend = PictureLegend(LegendOfBoxes(vid_overlay->Legend(), boxes), image_->xsize);
    TLegendView::PaintLegend(
        painter, QRectF(0, picture.bottom() + kPictureLegendGap, 0, 0), legend.entries, legend.columns);
}

// Appended last, so it is drawn over the boxes DrawBoxes added; the next DrawBoxes clears it.
void TVideoPanel::Highlight(int x0, int y0, int x1, int y1)
{
    GraphicsRectangleStruct box;
    box.color = ORVO_COLORREF_WHITE;
    box.left = static_cast<float>(x0);
    box.top = static_cast<float>(y0);
    box.right = static_cast<float>(x1);
    box.bottom = static_cast<float>(y1);
    AddRectangleToList(vid_glc->List(), &box);
    vid_glc->Invalidate();
    UpdateLegends();
}

void TVideoPanel::Fit()
{
    vid_zp->Reset();
}

void TVideoPanel::CentreOn(const QRectF& box)
{
    // The box's centre goes from picture to overlay coordinates, then into the zoom panel's; the
    // move is its distance from the panel's middle.
    const QPointF centre = vid_overlay->mapTo(vid_zp, vid_overlay->PictureToScreen().map(box.center()).toPoint());
    vid_zp->Move(static_cast<int>(std::lround(vid_zp->width() / 2.0 - centre.x())),
        static_cast<int>(std::lround(vid_zp->height() / 2.0 - centre.y())));
}

void TVideoPanel::ActualSize()
{
    const QRect area = vid_zp->ChildrenArea();
    if (!image_ || area.width() <= 0) return;
    // The fraction is picture width over the children area's width: a 1440 wide picture in a 720
    // wide area gives 2.
    vid_zp->SetFracScale(static_cast<double>(image_->xsize) / area.width());
}

QString TVideoPanel::InfoText() const
{
    return vid_info_lbl->text();
}

void TVideoPanel::UpdateInfo()
{
    QString text;
    if (open_) {
        text = name_ + QStringLiteral(": ") + about_;
        if (!offset_why_.isEmpty()) text += QStringLiteral(". ") + offset_why_;
        // The note's first letter is capitalised: "clip.avi: 720 x 576, 250 frames, 25 fps. Frame
        // 300 (video frame 300) is beyond the video's 250 frames." The text is empty after
        // Release.
        if (!note_.isEmpty()) text += QStringLiteral(". ") + note_.left(1).toUpper() + note_.mid(1);
        text += QLatin1Char('.');
    } else if (image_) {
        text = QStringLiteral("No video: a blank %1 x %2 picture.").arg(image_->xsize).arg(image_->ysize);
    }
    vid_info_lbl->setText(text);
    vid_info_lbl->setToolTip(text);
}

void TVideoPanel::SetOverlayBoxes(std::vector<TOverlayBox> boxes)
{
    vid_overlay->SetBoxes(std::move(boxes));
}

void TVideoPanel::SetOverlayLegend(std::vector<TLegendEntry> legend)
{
    vid_overlay->SetLegend(std::move(legend));
}

void TVideoPanel::ShowOverlayLabels(bool labels, bool legend)
{
    // Both settings act on vid_overlay; the picture and the first pane's legend read them back.
    vid_overlay->SetLabelsVisible(labels);
    vid_overlay->SetLegendVisible(legend);
}
