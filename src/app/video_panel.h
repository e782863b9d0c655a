// The video view: the picture under the boxes (a frame of the open video, or a
// blank canvas of the sequence's image size), the boxes of the frame shown,
// the zoom, the offset between annotation and video frame numbers, and a line
// that says what the video is and what is shown.
#pragma once

#include <QGroupBox>
#include <QString>
#include <cstdint>

#include <vector>

#include "controls/boxoverlay.h"
#include "controls/legendview.h"
#include "eval/orvo_events_eval.h"
#include "imaging/pixowners.h"

class QLabel;
class QPainter;
class QSpinBox;
class TAVFile;
class TBoxOverlay;
class TGraphicsListControl;
class TImageControl;
class TLegendPane;
class TMultiView;
class TZoomPanel;
class QVBoxLayout;

class TVideoPanel : public QGroupBox {
    Q_OBJECT

public:
    // file is the run's one video file; it outlives the panel.
    TVideoPanel(TAVFile& file, QWidget* parent = nullptr);
    ~TVideoPanel() override;

    // The picture; the panel owns it, vid_ic only shows it.
    ImageStruct* Image() const { return image_.get(); }
    bool IsOpen() const { return open_; }
    // Opens a video file or a folder of numbered images and shows its first
    // frame. False, with the status text in *status, when it has no frames.
    // Throws with a message that names the file and the media library's
    // reason when it cannot be opened. Whatever fails, the old video is
    // closed and the picture blank.
    bool Open(const QString& file_name, QString* status);
    // Closes the video; the picture is blank until the next frame is drawn.
    void Close();
    // Without a video, the picture is a blank canvas of this size.
    void SetCanvas(int width, int height);
    // Lets go of the picture, for good: the window is closing.
    void Release();

    // The video frame of annotation frame `frame` (frame - offset) under the
    // boxes; a frame the video does not have is blank and the info line says
    // so. Throws when the frame cannot be decoded (the picture then stays).
    void ShowFrame(int32_t frame);
    // Video frame = annotation frame - offset. `why` says where a default
    // came from (empty: the user's own).
    int Offset() const;
    void SetOffset(int offset, const QString& why = QString());
    // True when the open video is a folder of numbered images, whose
    // numbers are the annotation's own.
    bool IsImageFolder() const { return folder_; }

    // The boxes of a frame record (E red, then GT green, or the colours
    // set), or none.
    void DrawBoxes(const orvoFrameEval* record);
    // The colours of the E and GT boxes, in the overlay list's form.
    void SetBoxColours(uint32_t e, uint32_t gt);
    // The standard metrics' overlay (vid_overlay's boxes, which then take
    // the mouse) in place of the overlay list's.
    void SetStandardView(bool on);
    bool StandardView() const { return standard_view_; }
    // The standard metrics' boxes (none: empty) and the legend of the view
    // shown.
    void SetOverlayBoxes(std::vector<TOverlayBox> boxes);
    void SetOverlayLegend(std::vector<TLegendEntry> legend);
    // The IDs on the standard metrics' boxes, and the legend, shown or hidden.
    void ShowOverlayLabels(bool labels, bool legend);

    // The picture at its own size with what is drawn over it, and under it
    // the legend of the looks shown.
    QSize PictureSize() const;
    void PaintPicture(QPainter& painter) const;
    // One box in white over the others.
    void Highlight(int x0, int y0, int x1, int y1);

    // Zoom: the whole picture in the view; one picture pixel per screen pixel.
    void Fit();
    void ActualSize();
    // Pans the zoomed picture so that a box (picture coordinates) is in the
    // middle of the view, as far as the picture's edges allow.
    void CentreOn(const QRectF& box);

    // What the info line says.
    QString InfoText() const;

    // Two trackers side by side: the panes of vid_mv (one row, two columns,
    // captioned with the trackers' files) hold vid_pane and vid2_pane, whose
    // vid_zp and vid2_zp show the same picture, each under its own boxes,
    // zoomed and panned together. Off: vid_pane alone, as without a comparison.
    void SetComparison(bool on, const QString& first = QString(), const QString& second = QString());
    bool Comparing() const { return comparing_; }

    // The designed 323 x 272; the view takes what the window gains.
    QSize sizeHint() const override { return {323, 272}; }

    // Each zoom panel with the legend of what its boxes show, beside or under
    // the picture, never over it.
    TLegendPane* vid_pane;
    TLegendPane* vid2_pane;
    TZoomPanel* vid_zp;
    TImageControl* vid_ic;
    TGraphicsListControl* vid_glc;
    TBoxOverlay* vid_overlay; // the standard metrics' boxes, and the legend of both views
    QLabel* vid_info_lbl;
    QSpinBox* vid_offset_sb;
    TMultiView* vid_mv;
    TZoomPanel* vid2_zp;
    TImageControl* vid2_ic;
    TBoxOverlay* vid2_overlay; // the second tracker's boxes and the legend

signals:
    // The user changed the offset: the frame is to be shown again.
    void offsetEdited();
    // A click on a box of the standard metrics' overlay: its index.
    void overlayBoxClicked(int index);

private:
    void ReplaceImage(int width, int height);
    void Blank();
    void CloseFile();
    void UpdateInfo();
    // The boxes drawn over the picture in the first pane, of either view.
    std::vector<TOverlayBox> ShownBoxes() const;
    // Each pane's legend lists the looks its boxes have.
    void UpdateLegends();
    // The picture changed: every pane that shows it paints again.
    void InvalidatePicture();

    TAVFile& file_;
    ImageOwner image_;
    bool open_ = false;
    bool folder_ = false;
    QString name_; // the open video's file name
    QString about_; // its size, length and rate
    int length_ = 0;
    int first_ = 0; // a folder's first image number
    QString offset_why_;
    QString note_; // what the last frame shown needs to say
    uint32_t e_colour_, gt_colour_;
    bool standard_view_ = false;
    bool comparing_ = false;
    QVBoxLayout* layout_ = nullptr;
};

// The message for a video that cannot be opened: the error's own text, the
// file, and what the media library said.
QString VideoOpenMessage(const QString& file_name, const std::exception& error);
