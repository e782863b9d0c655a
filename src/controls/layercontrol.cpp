/*
 * Implements the layer base shared by stacked display controls. Invalidate goes through
 * RepaintLayers, which schedules repaints of the parent area and overlapping siblings before this
 * layer's own update. SetTransparent flips the opaque-paint attribute so Qt either relies on the
 * layer to fill every pixel or shows what lies beneath. Paint events are forwarded to PaintWindow.
 * Each mouse event is routed to the layer's own signal if something is connected to it, otherwise
 * to the matching zoom-panel hook.
 */
#include "controls/layercontrol.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

TLayerControl::TLayerControl(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves with no button held would never reach mouseMoved or OnAutoMouseMove.
    setMouseTracking(true);
    // An opaque layer paints its whole area; a transparent one only what it shows.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void TLayerControl::SetTransparent(bool on)
{
    // A refused switch leaves the flag and attribute untouched, with no repaint.
    if (on == FTransparent || !TransparentAllowed()) return;
    FTransparent = on;
    setAttribute(Qt::WA_OpaquePaintEvent, !on);
    Invalidate();
}

void TLayerControl::Invalidate()
{
    RepaintLayers();
}

void TLayerControl::RepaintLayers()
{
    InvalidateOthers();
    update();
}

void TLayerControl::InvalidateOthers()
{
    if (isHidden() || isWindow()) return;
    QWidget* parent = parentWidget();
    if (!parent) return;
    const QRect bounds = geometry();
    // geometry() is in the parent's coordinates, so the same rectangle serves for the parent.
    parent->update(bounds);
    for (QObject* object : parent->children()) {
        auto* sibling = qobject_cast<QWidget*>(object);
        if (!sibling || sibling == this || sibling->isHidden() || sibling->isWindow()) continue;
        // Example: a sibling at (10,20) sharing the rectangle from (30,40) is asked to repaint
        // from its own (20,20).
        const QRect common = sibling->geometry() & bounds;
        if (!common.isEmpty()) sibling->update(common.translated(-sibling->pos()));
    }
}

void TLayerControl::ApplyZoom(float, float, float, float) { }

void TLayerControl::PaintWindow(QPainter*) { }

void TLayerControl::PaintBackground(QPainter* painter, const QColor& color)
{
    if (!FTransparent) painter->fillRect(rect(), color);
}

void TLayerControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintWindow(&painter);
}

void TLayerControl::moveEvent(QMoveEvent* event)
{
    // What the layer covered before is uncovered now, and its new place
    // must be composed again.
    if (FTransparent) RepaintLayers();
    QWidget::moveEvent(event);
}

// ---------------------------------------------------------------------------
// Mouse: the layer's own signals first; a zoom panel's hooks only when
// nothing listens to them.

template <class Buttons>
void TLayerControl::RouteMouse(void (TLayerControl::*signal)(Buttons, Qt::KeyboardModifiers, int, int),
    const TMouseHook<Buttons>& hook, Buttons buttons, QMouseEvent* event)
{
    event->accept();
    const QPoint p = event->position().toPoint();
    // The hook is a fallback only, so connecting a slot silences a zoom panel's handling.
    if (isSignalConnected(QMetaMethod::fromSignal(signal)))
        emit(this->*signal)(buttons, event->modifiers(), p.x(), p.y());
    else if (hook)
        hook.Call(this, buttons, event->modifiers(), p.x(), p.y());
}

void TLayerControl::mousePressEvent(QMouseEvent* event)
{
    RouteMouse(&TLayerControl::mousePressed, OnAutoMouseDown, event->button(), event);
}

void TLayerControl::mouseMoveEvent(QMouseEvent* event)
{
    RouteMouse(&TLayerControl::mouseMoved, OnAutoMouseMove, event->buttons(), event);
}

void TLayerControl::mouseReleaseEvent(QMouseEvent* event)
{
    RouteMouse(&TLayerControl::mouseReleased, OnAutoMouseUp, event->button(), event);
}
