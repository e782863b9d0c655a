// The frame browser's controls: the label of the frame shown and the track
// bar that picks it among the Ground Truth's frames, the choice of what the
// video view draws over the frame, and the steps the browsing keys take.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QSlider>
#include <QToolButton>
#include <cstdint>
#include <vector>

// The track bar. A message box raised by one of its moves stops what the
// held mouse button would go on doing (page steps repeated under the box, a
// drag), so that one press gives one box.
class TFrameSlider : public QSlider {
    Q_OBJECT

public:
    explicit TFrameSlider(QWidget* parent = nullptr);

    // Also once the press that raised the box has been handled: the track
    // bar starts its repeat after the first step.
    void StopRepeat();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool in_press_ = false;
    bool stop_after_press_ = false;
};

class TFrameBrowser : public QObject {
    Q_OBJECT

public:
    // The controls are made as children of parent, in one row (Row()).
    explicit TFrameBrowser(QWidget* parent);

    QWidget* Row() const { return row_; }
    int Position() const { return tb_frame->value(); }

    // The range of a set of frame_count frames and position 0, as the set
    // commands give it; the change event does not run (the commands show the
    // frame themselves). A page is a 50th of the frames, at least 10.
    void SetRange(uint32_t frame_count);
    // "Frame a / b": frame number frames[position] of the last frames[last];
    // "Frame 0 / 0" when there are none. The label is wide enough for every
    // position of the range.
    void SetLabel(const std::vector<int32_t>& frames, size_t last);

    // The browsing keys: a step of `delta` frames (a page when `pages`), the
    // first and the last frame. They move the track bar, whose change event
    // then shows the frame.
    void Step(int delta, bool pages = false);
    void Home();
    void End();
    // Moves the track bar, which then says so (positionChanged).
    void SetPosition(int index) { tb_frame->setValue(index); }
    // See TFrameSlider::StopRepeat.
    void StopRepeat() { tb_frame->StopRepeat(); }
    void FocusTrackBar() { tb_frame->setFocus(); }

    // The overlay choice: the standard metrics' (true) or the frame errors';
    // whether the standard one can be chosen. Neither says overlayChosen.
    void ShowOverlayChoice(bool standard, bool standard_available);
    // The actions the overlay options button offers.
    void SetOverlayOptions(const QList<QAction*>& options);

signals:
    // The track bar moved to index, by the user or by a command.
    void positionChanged(int index);
    // The user chose the overlay of the standard metrics (true) or of the frame errors.
    void overlayChosen(bool standard);

private:
    QLabel* lbl__frame_act;
    TFrameSlider* tb_frame;
    QComboBox* overlay_cb; // "Frame errors", "Standard metrics"
    QToolButton* overlay_options_tb; // a menu: IDs, colours, legend, the picture
    QWidget* row_;
};
