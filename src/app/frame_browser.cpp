/*
 * Builds the frame browser's row (the frame label, the track bar, the overlay choice and the
 * options button) and moves the track bar for the browsing keys. Every move of the track bar
 * reaches the window through positionChanged, whether it comes from the user, Step, Home, End or
 * SetPosition. SetRange is the only exception: it moves the bar without a signal. TFrameSlider
 * wraps QSlider's press handling so that a stop asked for during the press is applied again once
 * the base handler has set up its repeat. SetLabel reads the track bar's value, so it gives the
 * right text only after the position is set.
 */
#include "app/frame_browser.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <algorithm>

#include "app/numbers_ui.h"

namespace {

// The label's least width. SetLabel widens the label for long frame numbers but never goes below
// this.
constexpr int kDesignedLabelWidth = 104;

} // namespace

TFrameSlider::TFrameSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) { }

// When a message box raised by the first step of a press calls this, QSlider::mousePressEvent is
// still running and starts its repeat only afterwards. The flag makes mousePressEvent stop again
// once it returns. Clearing the repeat action and releasing the slider ends both page repeats and
// a drag.
void TFrameSlider::StopRepeat()
{
    if (in_press_) stop_after_press_ = true;
    setRepeatAction(SliderNoAction);
    if (isSliderDown()) setSliderDown(false);
}

void TFrameSlider::mousePressEvent(QMouseEvent* event)
{
    // in_press_ covers only the base handler. The repeated stop runs with in_press_ already false,
    // so it does not set the flag again.
    in_press_ = true;
    QSlider::mousePressEvent(event);
    in_press_ = false;
    if (stop_after_press_) {
        stop_after_press_ = false;
        StopRepeat();
    }
}

// The row widget is a child of parent, not of this QObject, and the controls are children of the
// row.
TFrameBrowser::TFrameBrowser(QWidget* parent) : QObject(parent), row_(new QWidget(parent))
{
    row_->setObjectName(QStringLiteral("frame_browser_row"));
    lbl__frame_act = new QLabel(QStringLiteral("Frame 0 / 0"), row_);
    lbl__frame_act->setObjectName(QStringLiteral("lbl__frame_act"));
    lbl__frame_act->setMinimumWidth(kDesignedLabelWidth);
    tb_frame = new TFrameSlider(row_);
    tb_frame->setObjectName(QStringLiteral("tb_frame"));
    // The range stays empty until SetRange gives the frame count.
    tb_frame->setRange(0, 0);
    tb_frame->setValue(0);
    tb_frame->setTickInterval(1);
    tb_frame->setTickPosition(QSlider::TicksBelow);
    tb_frame->setMinimumWidth(120);
    // Every value change, from the user or from the commands, is passed on as positionChanged.
    connect(tb_frame, &QSlider::valueChanged, this, &TFrameBrowser::positionChanged);
    overlay_cb = new QComboBox(row_);
    overlay_cb->setObjectName(QStringLiteral("overlay_cb"));
    overlay_cb->addItem(QStringLiteral("Frame errors"));
    overlay_cb->addItem(QStringLiteral("Standard metrics"));
    overlay_cb->setToolTip(QStringLiteral("What the video view draws: the E and GT boxes of the window's own "
                                          "evaluation, or what the standard metrics did with each box"));
    overlay_cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    overlay_options_tb = new QToolButton(row_);
    overlay_options_tb->setObjectName(QStringLiteral("overlay_options_tb"));
    overlay_options_tb->setText(QStringLiteral("Show"));
    overlay_options_tb->setToolTip(
        QStringLiteral("IDs, colours and legend of the video view, and its picture"));
    overlay_options_tb->setPopupMode(QToolButton::InstantPopup);
    auto* layout = new QHBoxLayout(row_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(lbl__frame_act);
    layout->addWidget(tb_frame, 1);
    layout->addWidget(overlay_cb);
    layout->addWidget(overlay_options_tb);
    // activated fires only on the user's choice, not on setCurrentIndex, so ShowOverlayChoice
    // never emits overlayChosen. Item 1 is "Standard metrics".
    connect(overlay_cb, &QComboBox::activated, this, [this](int item) { emit overlayChosen(item == 1); });
}

void TFrameBrowser::ShowOverlayChoice(bool standard, bool standard_available)
{
    // Item 1 can be greyed out only while the combo box keeps a QStandardItemModel. With any other
    // model the entry stays enabled.
    if (auto* items = qobject_cast<QStandardItemModel*>(overlay_cb->model()))
        items->item(1)->setEnabled(standard_available);
    overlay_cb->setCurrentIndex(standard ? 1 : 0);
}

void TFrameBrowser::SetOverlayOptions(const QList<QAction*>& options)
{
    // Each call makes a new menu parented to the button. A null entry in options becomes a
    // separator.
    auto* menu = new QMenu(overlay_options_tb);
    for (QAction* action : options) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    overlay_options_tb->setMenu(menu);
}

void TFrameBrowser::SetRange(uint32_t frame_count)
{
    // The blocker keeps setMaximum and setValue from emitting valueChanged, so no positionChanged
    // reaches the window.
    const QSignalBlocker quiet(tb_frame);
    if (frame_count == 0) {
        tb_frame->setMaximum(0);
        tb_frame->setTickInterval(1);
    } else {
        tb_frame->setMaximum(static_cast<int>(frame_count - 1));
        // Ticks fall every 50th frame. For example, 1000 frames give maximum 999, tick interval 20
        // and page step 20, while 200 frames give ticks every 4 and the page step's floor of 10.
        tb_frame->setTickInterval(static_cast<int>(frame_count / 50));
    }
    tb_frame->setPageStep(std::max<int>(10, static_cast<int>(frame_count / 50)));
    tb_frame->setValue(0);
}

void TFrameBrowser::SetLabel(const std::vector<int32_t>& frames, size_t last)
{
    if (frames.empty()) {
        lbl__frame_act->setText(QStringLiteral("Frame 0 / 0"));
        return;
    }
    // Both last and the track bar's value are clamped to the last index of frames, so a range
    // longer than frames cannot index past its end.
    last = std::min(last, frames.size() - 1);
    const size_t position = std::min(static_cast<size_t>(std::max(tb_frame->value(), 0)), frames.size() - 1);
    const QString end = UIntToStr(frames[last]);
    // Frames are sorted as unsigned numbers: the last has the most digits.
    const QString widest = QStringLiteral("Frame %1 / %1").arg(UIntToStr(frames.back()));
    // The width needed is "Frame N / N", with the largest number written twice, plus both margins.
    // The minimum width only ever grows from kDesignedLabelWidth.
    const int needed = lbl__frame_act->fontMetrics().horizontalAdvance(widest) + 2 * lbl__frame_act->margin();
    lbl__frame_act->setMinimumWidth(std::max(kDesignedLabelWidth, needed));
    lbl__frame_act->setText(QStringLiteral("Frame %1 / %2").arg(UIntToStr(frames[position]), end));
}

void TFrameBrowser::Step(int delta, bool pages)
{
    const int step = pages ? tb_frame->pageStep() : 1;
    // The target is computed in 64 bits and clamped to the range, so a large delta times the page
    // step cannot overflow an int. For example, value 5, delta -1 and page step 10 give -5, which
    // is clamped to 0.
    const int64_t target = static_cast<int64_t>(tb_frame->value()) + static_cast<int64_t>(delta) * step;
    tb_frame->setValue(
        static_cast<int>(std::clamp<int64_t>(target, tb_frame->minimum(), tb_frame->maximum())));
}

void TFrameBrowser::Home()
{
    tb_frame->setValue(tb_frame->minimum());
}

void TFrameBrowser::End()
{
    tb_frame->setValue(tb_frame->maximum());
}
