// TStoreViewControl: draws chosen entries of a store, in order, scaled and
// offset like the other display controls (StoreDraw); the application draws
// entries of its own through entryDrawing. Transparent, it stacks over them.
#pragma once

#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "controls/overlay.h"
#include "controls/storecomponent.h"

class QPainter;
struct AbstractStruct;

class TStoreViewControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TStoreComponent* Store READ Store WRITE SetStore)
    Q_PROPERTY(QStringList Strings READ Strings WRITE SetStrings)
    Q_PROPERTY(float XScale READ XScale WRITE SetXScale)
    Q_PROPERTY(float YScale READ YScale WRITE SetYScale)
    Q_PROPERTY(float XOffset READ XOffset WRITE SetXOffset)
    Q_PROPERTY(float YOffset READ YOffset WRITE SetYOffset)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(QColor BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(int XSize MEMBER FXSize)
    Q_PROPERTY(int YSize MEMBER FYSize)

public:
    explicit TStoreViewControl(QWidget* parent = nullptr);

    TStoreComponent* Store() const { return FStore; }
    QStringList Strings() const { return FStrings; }
    float XScale() const { return FXScale; }
    float YScale() const { return FYScale; }
    float XOffset() const { return FXOffset; }
    float YOffset() const { return FYOffset; }
    bool Transparent() const { return FTransparent; }
    QColor BorderColor() const { return FBorderColor; }
    int XSize() const { return FXSize; }
    int YSize() const { return FYSize; }

    void SetStore(TStoreComponent* store);
    // The names of the entries drawn, in order.
    void SetStrings(const QStringList& names);
    void SetXScale(float scale);
    void SetYScale(float scale);
    void SetXOffset(float offset);
    void SetYOffset(float offset);
    void SetTransparent(bool on);
    // The background from the next paint on; no repaint of its own.
    void SetBorderColor(const QColor& color);
    void SetXSize(int size) { FXSize = size; }
    void SetYSize(int size) { FYSize = size; }
    // What a zoom panel pushes: scales and offsets together, one repaint.
    void ApplyZoom(float xScale, float yScale, float xOffset, float yOffset);

    // Repaints this control and the layers it overlaps.
    void Invalidate();
    void PaintWindow(QPainter* painter);

    // Bound by a zoom panel; called only while nothing is connected to the
    // matching mouse signal.
    TMouseButtonHook OnAutoMouseDown;
    TMouseButtonHook OnAutoMouseUp;
    TMouseMoveHook OnAutoMouseMove;

signals:
    // Before an entry is drawn: `context` is the QPainter, (x, y) the entry's
    // device origin, the scales its units' device sizes. A listener that draws
    // the entry itself sets `drawn` non-zero (it comes in as 0).
    void entryDrawing(void* context, AbstractStruct* entry, float x, float y, float xScale, float yScale,
        const char* tag, int& drawn);
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    template <class Buttons>
    void RouteMouse(void (TStoreViewControl::*signal)(Buttons, Qt::KeyboardModifiers, int, int),
        const TMouseHook<Buttons>& hook, Buttons buttons, QMouseEvent* event);
    static int DrawCallback(void* context, AbstractStruct* entry, float x, float y, float xScale,
        float yScale, const char* tag, void* user);

    QPointer<TStoreComponent> FStore;
    QMetaObject::Connection FStoreGone;
    QStringList FStrings;
    float FXScale = 1;
    float FYScale = 1;
    float FXOffset = 0;
    float FYOffset = 0;
    bool FTransparent = false;
    QColor FBorderColor = QColor(0, 0, 0);
    int FXSize = 256;
    int FYSize = 256;
};
