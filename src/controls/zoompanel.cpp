/*
 * Keeps one zoom state (TZoom, in fractions of the children area) and lays the panel's widget
 * children out in one common area, centred and fitted to ClientRatio when ResizeChildren is on.
 * Pans and zooms reach FZoom through Move and Scale. They come either from the
 * StartMove/StartScale, PointMove, StopMove/StopScale mode machine, fed by the child hooks that
 * BindChild installs, or from the wheel, which an application-wide event filter routes to the
 * panel under the cursor. Changes end in generateZoomEvent, which turns the fractions into pixels
 * of a reference image control, pushes them into every layer child when AutoMouse is on, and emits
 * zoomed.
 */
#include "controls/zoompanel.h"

#include <QApplication>
#include <QMetaMethod>
#include <QWheelEvent>
#include <algorithm>

#include "base/orvo_numbers.h"
#include "controls/imagecontrol.h"
#include "controls/layercontrol.h"

namespace {

// A drag down by half the area or more would otherwise give a zero or
// negative scale: an empty or mirrored picture.
constexpr float MinZoomFactor = 0.05f;

// Every layer child is hooked; the child calls the hooks only while nothing
// listens to its own mouse signals.
void BindChild(QObject* child, TZoomPanel* panel, bool on)
{
    auto* control = qobject_cast<TLayerControl*>(child);
    if (!control) return;
    // Binding overwrites whatever hooks the child had, so a child taken over from another panel
    // now reports to this one.
    if (on) {
        control->OnAutoMouseDown.Owner = panel;
        control->OnAutoMouseDown.Call = [panel](QWidget* sender, Qt::MouseButton button,
                                            Qt::KeyboardModifiers shift, int x,
                                            int y) { panel->ChildMouseDown(sender, button, shift, x, y); };
        control->OnAutoMouseUp.Owner = panel;
        control->OnAutoMouseUp.Call = [panel](QWidget* sender, Qt::MouseButton button,
                                          Qt::KeyboardModifiers shift, int x,
                                          int y) { panel->ChildMouseUp(sender, button, shift, x, y); };
        control->OnAutoMouseMove.Owner = panel;
        control->OnAutoMouseMove.Call = [panel](QWidget* sender, Qt::MouseButtons buttons,
                                            Qt::KeyboardModifiers shift, int x,
                                            int y) { panel->ChildMouseMove(sender, buttons, shift, x, y); };
        return;
    }
    // Unbinding clears only hooks this panel owns, so a child already bound to another panel keeps
    // that panel's hooks.
    if (control->OnAutoMouseDown.Owner == panel) control->OnAutoMouseDown.Clear();
    if (control->OnAutoMouseUp.Owner == panel) control->OnAutoMouseUp.Clear();
    if (control->OnAutoMouseMove.Owner == panel) control->OnAutoMouseMove.Clear();
}

} // namespace

TZoomPanel::TZoomPanel(QWidget* parent) : QFrame(parent)
{
    // These run while FInitialised is still false, so the Resize inside SetClientRatio skips the
    // layout and only sends the zoom; the layout proper happens once FInitialised is set.
    SetClientRatio(-1);
    SetMinScale(1);
    FInitialised = true;
    Resize();
    // The filter sees every wheel event of the application before any widget handles it, so a
    // wheel over a child reaches ProcessMouseWheelMessage first.
    qApp->installEventFilter(this);
}

TZoomPanel::~TZoomPanel()
{
    // Children moved elsewhere must not keep hooks into a destroyed panel.
    for (QObject* child : children())
        BindChild(child, this, false);
}

int TZoomPanel::ChildCount() const
{
    // Counts widget children only; non-widget QObjects are neither laid out nor hooked, and the
    // count is compared with FBoundChildren to spot newcomers.
    int n = 0;
    for (QObject* child : children())
        if (child->isWidgetType()) ++n;
    return n;
}

// ---------------------------------------------------------------------------
// Settings

void TZoomPanel::SetMinScale(float scale)
{
    // 0 is kept and means no lower limit in ScaleAxis; 0.5 lets the picture shrink to half the
    // area, centred.
    FMinScale = (scale > 1 || scale < 0) ? 1.0f : scale;
}

void TZoomPanel::SetMaxScale(float scale)
{
    // 0 is kept and means no upper limit, since ScaleAxis skips the check when FMaxScale is 0.
    FMaxScale = (scale != 0 && scale < 1) ? 1.0f : scale;
}

void TZoomPanel::SetClientRatio(float ratio)
{
    FClientRatio = ratio;
    Resize();
}

void TZoomPanel::SetResizeChildren(bool on)
{
    FResizeChildren = on;
    Resize();
}

void TZoomPanel::connectNotify(const QMetaMethod& signal)
{
    // A new listener hears the current zoom at once.
    if (signal == QMetaMethod::fromSignal(&TZoomPanel::zoomed)) Resize();
}

void TZoomPanel::SetAutoMouse(bool on)
{
    const int n = ChildCount();
    // Rebinding is skipped only when neither the flag nor the number of widget children has
    // changed; the recorded count is what lets AdoptNewChildren tell that a child has been added.
    if (on == FAutoMouse && n == FBoundChildren) return;
    FBoundChildren = n;
    FAutoMouse = on;
    for (QObject* child : children())
        BindChild(child, this, on);
}

// ---------------------------------------------------------------------------
// Layout

void TZoomPanel::Resize()
{
    // Before construction finishes only the zoom is sent, so the stored area keeps its zero
    // defaults until then.
    if (FInitialised) {
        if (FResizeChildren) {
            int w = width();
            int h = height();
            // For a 400 x 300 panel and ratio 2, 300 > 400 / 2, so h becomes 200 and the area is
            // 400 x 200 at top 50; with ratio 1, 300 is not above 400, so w becomes 300 at left
            // 50. A ratio of 0 or below fills the whole panel.
            if (FClientRatio > 0) {
                if (static_cast<double>(h) > static_cast<double>(w) / FClientRatio)
                    h = orvo_real_to_int(static_cast<double>(w) / FClientRatio);
                else
                    w = orvo_real_to_int(static_cast<double>(FClientRatio) * h);
            }
            FWidth = w;
            FHeight = h;
            FLeft = (width() - w) / 2;
            FTop = (height() - h) / 2;
            // Every widget child gets the same geometry, so stacked layers line up pixel for
            // pixel.
            for (QObject* child : children())
                if (child->isWidgetType()) static_cast<QWidget*>(child)->setGeometry(FLeft, FTop, w, h);
        } else {
            // Without resizing, the children keep their own geometry and the area is the frame's
            // contents rectangle, inside its border.
            const QRect client = contentsRect();
            FLeft = client.left();
            FTop = client.top();
            FWidth = client.width();
            FHeight = client.height();
        }
    }
    generateZoomEvent();
}

void TZoomPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Resize();
}

void TZoomPanel::AdoptNewChildren()
{
    // A cheap check on each paint or polish: rebinding and layout happen only when the number of
    // widget children differs from the number last bound.
    if (ChildCount() == FBoundChildren) return;
    // Passing the current value rebinds all children, because the counts differ, and records the
    // new count.
    SetAutoMouse(FAutoMouse);
    Resize();
}

void TZoomPanel::paintEvent(QPaintEvent* event)
{
    AdoptNewChildren();
    QFrame::paintEvent(event);
}

void TZoomPanel::childEvent(QChildEvent* event)
{
    QFrame::childEvent(event);
    // Opaque children may cover the panel so that it is never painted; a
    // child is also adopted when it is first shown (polished), by then fully
    // constructed.
    if (event->type() == QEvent::ChildPolished) AdoptNewChildren();
}

// ---------------------------------------------------------------------------
// Zoom arithmetic

void TZoomPanel::ClampOffset(double scale, double& offset)
{
    // Keeps the picture covering the whole axis: the offset may not exceed 0, and the far edge,
    // scale + offset, may not fall below 1. With scale 2, an offset of -1.5 becomes -1; with scale
    // 1 it is always 0.
    if (offset > 0) offset = 0;
    if (scale + offset < 1) offset = 1 - scale;
}

void TZoomPanel::Reset()
{
    // Back to scale 1 and offset 0 on both axes, even when an axis is disabled.
    FZoom = TZoom{};
    generateZoomEvent();
}

void TZoomPanel::SetZoom(const TZoom& zoom)
{
    // The exact comparison stops two panels that follow each other's zoomed signal from echoing
    // forever: the second SetZoom sees the same values and returns.
    if (zoom.XScale == FZoom.XScale && zoom.XOffset == FZoom.XOffset && zoom.YScale == FZoom.YScale &&
        zoom.YOffset == FZoom.YOffset)
        return;
    FZoom = zoom;
    generateZoomEvent();
}

void TZoomPanel::Move(int dx, int dy)
{
    if (FXEnable && FWidth > 0) {
        // Pixels become fractions of the area: dx 40 over a width of 400 moves XOffset by 0.1. A
        // zero width is skipped to avoid dividing by it.
        FZoom.XOffset += static_cast<float>(dx) / static_cast<float>(FWidth);
        if (FXNoEmptyBorder) ClampOffset(FZoom.XScale, FZoom.XOffset);
    }
    if (FYEnable && FHeight > 0) {
        FZoom.YOffset += static_cast<float>(dy) / static_cast<float>(FHeight);
        if (FYNoEmptyBorder) ClampOffset(FZoom.YScale, FZoom.YOffset);
    }
    if (FXEnable || FYEnable) generateZoomEvent();
}

void TZoomPanel::ScaleAxis(double& scale, double& offset, float u, float f, bool noEmptyBorder) const
{
    // Zooming out (f > 0) is always allowed; zooming in is allowed only when there is no maximum
    // (0) or the scale is still below it.
    if (FMaxScale == 0 || f > 0 || scale < FMaxScale) {
        // With height 200, a drag of -20 gives f = -0.1 and, at speed 2, k = 1.2. For u = 0.5,
        // offset 0 and scale 1 this gives offset -0.1 and scale 1.2, and the point 0.5 is still
        // shown at 1.2 * 0.5 - 0.1 = 0.5.
        const float k = std::max(1 - f * FScaleSpeed, MinZoomFactor);
        // The point at fraction u stays in place.
        offset = u + (offset - u) * k;
        scale = k * scale;
    }
    // The minimum is applied after the offset has moved, so the offset is set again below: under 1
    // the picture is centred, otherwise the border rule decides.
    if (FMinScale != 0 && scale < FMinScale) scale = FMinScale;
    if (scale < 1)
        offset = (1 - scale) * 0.5; // a smaller picture sits in the middle
    else if (noEmptyBorder)
        ClampOffset(scale, offset);
}

void TZoomPanel::Scale(int x, int y, int d)
{
    const bool xZooms = FXEnable && FXScaleEnable;
    const bool yZooms = FYEnable && FYScaleEnable;
    // Both axes take f from the height, so one vertical drag or wheel turn zooms X and Y by the
    // same k.
    if (FHeight <= 0) return; // no area to zoom in
    const float f = static_cast<float>(d) / static_cast<float>(FHeight);
    if (xZooms && FWidth > 0)
        ScaleAxis(FZoom.XScale, FZoom.XOffset, static_cast<float>(x) / static_cast<float>(FWidth), f,
            FXNoEmptyBorder);
    if (yZooms)
        ScaleAxis(FZoom.YScale, FZoom.YOffset, static_cast<float>(y) / static_cast<float>(FHeight), f,
            FYNoEmptyBorder);
    if (xZooms || yZooms) generateZoomEvent();
}

void TZoomPanel::SetFracScale(double scale)
{
    if (FXEnable && FXScaleEnable) FZoom.XScale = scale;
    if (FYEnable && FYScaleEnable) FZoom.YScale = scale;
    // d is 0, so k is 1 and neither offset moves. The call only applies the minimum, the centring
    // and the border clamp to the new scale and sends the zoom, so the point passed does not
    // matter.
    Scale(width() / 2, height() / 2, 0);
}

// ---------------------------------------------------------------------------
// Mouse modes

void TZoomPanel::StartMove(int x, int y)
{
    // Each Start works only from idle and each Stop ends only its own mode, so pressing the other
    // button in the middle of a drag is ignored.
    if (FMode != MouseIdle) return;
    FMode = MouseMoving;
    FLastX = x;
    FLastY = y;
}

void TZoomPanel::StartScale(int x, int y)
{
    if (FMode != MouseIdle) return;
    FMode = MouseScaling;
    FLastY = y;
    FCentreX = x;
    FCentreY = y;
}

void TZoomPanel::StopMove()
{
    if (FMode == MouseMoving) FMode = MouseIdle;
}

void TZoomPanel::StopScale()
{
    if (FMode == MouseScaling) FMode = MouseIdle;
}

void TZoomPanel::PointMove(int x, int y)
{
    // Each move applies only the change since the last event. A scaling drag therefore multiplies
    // the scale by one k per step, always around the press point.
    if (FMode == MouseMoving) {
        Move(x - FLastX, y - FLastY);
        FLastX = x;
    } else if (FMode == MouseScaling) {
        Scale(FCentreX, FCentreY, y - FLastY);
    } else {
        return;
    }
    FLastY = y;
}

// The child keeps the mouse from press to release (Qt's implicit grab), so a
// right-button drag goes on reaching it outside its bounds.
void TZoomPanel::ChildMouseDown(QWidget*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    if (button == Qt::LeftButton)
        StartMove(x, y);
    else if (button == Qt::RightButton)
        StartScale(x, y);
}

void TZoomPanel::ChildMouseUp(QWidget*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int)
{
    if (button == Qt::LeftButton)
        StopMove();
    else if (button == Qt::RightButton)
        StopScale();
}

void TZoomPanel::ChildMouseMove(QWidget*, Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y)
{
    PointMove(x, y);
}

// ---------------------------------------------------------------------------
// Pushing the zoom

void TZoomPanel::generateZoomEvent()
{
    // The conversion needs an image control with a positive size to measure against; without
    // AutoMouse or such a child, only the signal goes out.
    if (FAutoMouse) {
        TImageControl* reference = nullptr;
        for (QObject* child : children()) {
            auto* image = qobject_cast<TImageControl*>(child);
            if (!image || image->XSize() <= 0 || image->YSize() <= 0) continue;
            // The reference is the first sized image control that has an image or, if none has
            // one, the first sized one.
            if (!reference || (image->Image() && !reference->Image())) reference = image;
        }
        if (reference) {
            const double W = reference->width();
            const double H = reference->height();
            const double X = reference->XSize();
            const double Y = reference->YSize();
            // Fractions become widget pixels per image pixel and offsets in pixels: a 400 pixel
            // wide reference showing 200 image pixels, with XScale 1.5 and XOffset -0.25, gives 3
            // widget pixels per image pixel and moves the picture 100 pixels to the left.
            const auto xScale = static_cast<float>(W * FZoom.XScale / X);
            const auto yScale = static_cast<float>(H * FZoom.YScale / Y);
            const auto xOffset = static_cast<float>(W * FZoom.XOffset);
            const auto yOffset = static_cast<float>(H * FZoom.YOffset);
            for (QObject* child : children())
                if (auto* layer = qobject_cast<TLayerControl*>(child))
                    layer->ApplyZoom(xScale, yScale, xOffset, yOffset);
        }
    }
    emit zoomed(FZoom);
}

// ---------------------------------------------------------------------------
// Wheel

bool TZoomPanel::eventFilter(QObject* watched, QEvent* event)
{
    bool handled = false;
    AppEventsMessage(watched, event, handled);
    // A handled wheel event is consumed here and does not reach its receiver.
    return handled || QFrame::eventFilter(watched, event);
}

void TZoomPanel::AppEventsMessage(QObject* watched, QEvent* event, bool& handled)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType()) return;
    if (ProcessMouseWheelMessage(static_cast<QWidget*>(watched), *static_cast<QWheelEvent*>(event)))
        handled = true;
}

bool TZoomPanel::ProcessMouseWheelMessage(QWidget* receiver, const QWheelEvent& event)
{
    // The control is found from the cursor, not from the receiver: while an
    // unhandled wheel event climbs to the parents, each step must reach the
    // same answer.
    QWidget* window = receiver->window();
    const QPoint global = event.globalPosition().toPoint();
    QWidget* control = window->childAt(window->mapFromGlobal(global));
    if (!control) return false;
    // Only a direct child of a zoom panel counts; anything else under the cursor leaves the event
    // alone.
    auto* panel = qobject_cast<TZoomPanel*>(control->parentWidget());
    if (!panel || !panel->ScaleWheel()) return false;
    const QPoint local = control->mapFromGlobal(global);
    const int delta = event.angleDelta().y();
    // With Qt's 120 per notch, one notch forward over a control 240 pixels high gives d = 120 *
    // -240 / 2400 = -12, a zoom in; a notch backward gives +12, a zoom out.
    panel->Scale(local.x(), local.y(), (delta * -control->height()) / 2400);
    return true;
}
