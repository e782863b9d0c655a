// TLayerControl: what every display control that can be stacked with others
// in one rectangle shares. A layer that changes repaints the layers it
// overlaps; a transparent layer paints no background, so what lies beneath
// shows through; the mouse goes to the layer's own signals or, while nothing
// listens to them, to the hooks a zoom panel binds; and a zoom panel pushes
// its scales and offsets into any layer through ApplyZoom.
#pragma once

#include <QColor>
#include <QWidget>

#include "controls/overlay.h"

class QPainter;

class TLayerControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

public:
    explicit TLayerControl(QWidget* parent = nullptr);

    bool Transparent() const { return FTransparent; }
    // Nothing when unchanged or refused (see TransparentAllowed); else stored,
    // the background painted or not from now on, and Invalidate.
    void SetTransparent(bool on);

    // Repaints this layer and the layers it overlaps. A layer that caches
    // what it shows also drops that cache.
    virtual void Invalidate();
    // Repaints the parent under this layer and every visible sibling whose
    // bounds meet it, so transparent layers are composed again over what lies
    // beneath. Nothing for a hidden layer or one without a parent.
    void InvalidateOthers();

    // Device position = offset + scale x source coordinate: a zoom panel maps
    // its children this way. A layer that maps no source coordinates (a graph
    // filling the control) ignores it.
    virtual void ApplyZoom(float xScale, float yScale, float xOffset, float yOffset);

    // Paints the layer; the framework's paint event comes here.
    virtual void PaintWindow(QPainter* painter);

    // Bound by a zoom panel; each is called only while nothing is connected
    // to the matching mouse signal.
    TMouseButtonHook OnAutoMouseDown;
    TMouseButtonHook OnAutoMouseUp;
    TMouseMoveHook OnAutoMouseMove;

signals:
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    // Stores `value`; true when it differed.
    template <class T> static bool Store(T& field, const T& value)
    {
        if (field == value) return false;
        field = value;
        return true;
    }
    // The setters' rule: store, and Invalidate only on a change.
    template <class T> void StoreAndInvalidate(T& field, const T& value)
    {
        if (Store(field, value)) Invalidate();
    }
    // Schedules the repaint of this layer and of the layers it overlaps,
    // keeping any cache.
    void RepaintLayers();
    // Whether Transparent may switch now; a layer that needs a state to draw
    // transparently refuses while it does not hold.
    virtual bool TransparentAllowed() const { return true; }
    // Fills the whole layer with `color`, unless it is transparent.
    void PaintBackground(QPainter* painter, const QColor& color);

    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    template <class Buttons>
    void RouteMouse(void (TLayerControl::*signal)(Buttons, Qt::KeyboardModifiers, int, int),
        const TMouseHook<Buttons>& hook, Buttons buttons, QMouseEvent* event);

    bool FTransparent = false;
};
