#include "controls/storeviewcontrol.h"

#include <QByteArray>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <vector>

#include "imaging/pixpaintstore.h"

namespace {

template <class T> bool StoreIfChanged(T& field, const T& value)
{
    if (field == value) return false;
    field = value;
    return true;
}

} // namespace

TStoreViewControl::TStoreViewControl(QWidget* parent) : QWidget(parent)
{
    resize(256, 256);
    FXSize = width();
    FYSize = height();
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void TStoreViewControl::SetStore(TStoreComponent* store)
{
    disconnect(FStoreGone);
    FStore = store;
    // A component that goes away takes its entries out of sight.
    if (store) FStoreGone = connect(store, &QObject::destroyed, this, &TStoreViewControl::Invalidate);
    Invalidate();
}

void TStoreViewControl::SetStrings(const QStringList& names)
{
    if (StoreIfChanged(FStrings, names)) Invalidate();
}

void TStoreViewControl::SetXScale(float scale)
{
    if (StoreIfChanged(FXScale, scale)) Invalidate();
}

void TStoreViewControl::SetYScale(float scale)
{
    if (StoreIfChanged(FYScale, scale)) Invalidate();
}

void TStoreViewControl::SetXOffset(float offset)
{
    if (StoreIfChanged(FXOffset, offset)) Invalidate();
}

void TStoreViewControl::SetYOffset(float offset)
{
    if (StoreIfChanged(FYOffset, offset)) Invalidate();
}

void TStoreViewControl::ApplyZoom(float xScale, float yScale, float xOffset, float yOffset)
{
    bool changed = StoreIfChanged(FXScale, xScale);
    changed |= StoreIfChanged(FYScale, yScale);
    changed |= StoreIfChanged(FXOffset, xOffset);
    changed |= StoreIfChanged(FYOffset, yOffset);
    if (changed) Invalidate();
}

void TStoreViewControl::SetTransparent(bool on)
{
    if (on == FTransparent) return;
    FTransparent = on;
    // An opaque view paints its whole area; a transparent one only its entries.
    setAttribute(Qt::WA_OpaquePaintEvent, !on);
    Invalidate();
}

void TStoreViewControl::SetBorderColor(const QColor& color)
{
    FBorderColor = color;
}

void TStoreViewControl::Invalidate()
{
    InvalidateOthers(this);
    update();
}

int TStoreViewControl::DrawCallback(void* context, AbstractStruct* entry, float x, float y, float xScale,
    float yScale, const char* tag, void* user)
{
    auto* view = static_cast<TStoreViewControl*>(user);
    int drawn = 0;
    emit view->entryDrawing(context, entry, x, y, xScale, yScale, tag, drawn);
    return drawn;
}

void TStoreViewControl::PaintWindow(QPainter* painter)
{
    if (!FTransparent) painter->fillRect(rect(), FBorderColor);
    StoreStruct* store = FStore ? FStore->StoreData() : nullptr;
    if (!store) return;
    std::vector<QByteArray> texts;
    texts.reserve(static_cast<std::size_t>(FStrings.size()));
    for (const QString& name : FStrings)
        texts.push_back(name.toUtf8());
    std::vector<const char*> names;
    names.reserve(texts.size() + 1);
    for (const QByteArray& text : texts)
        names.push_back(text.constData());
    names.push_back(nullptr);
    painter->setFont(font());
    StoreDraw(painter, store, names.data(), FXOffset, FYOffset, FXScale, FYScale, &DrawCallback, this);
}

void TStoreViewControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintWindow(&painter);
}

void TStoreViewControl::moveEvent(QMoveEvent* event)
{
    if (FTransparent) Invalidate();
    QWidget::moveEvent(event);
}

// The view's own signal first; a zoom panel's hook only while nothing listens to it.
template <class Buttons>
void TStoreViewControl::RouteMouse(
    void (TStoreViewControl::*signal)(Buttons, Qt::KeyboardModifiers, int, int),
    const TMouseHook<Buttons>& hook, Buttons buttons, QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (isSignalConnected(QMetaMethod::fromSignal(signal)))
        emit(this->*signal)(buttons, event->modifiers(), p.x(), p.y());
    else if (hook)
        hook.Call(this, buttons, event->modifiers(), p.x(), p.y());
}

void TStoreViewControl::mousePressEvent(QMouseEvent* event)
{
    RouteMouse(&TStoreViewControl::mousePressed, OnAutoMouseDown, event->button(), event);
}

void TStoreViewControl::mouseMoveEvent(QMouseEvent* event)
{
    RouteMouse(&TStoreViewControl::mouseMoved, OnAutoMouseMove, event->buttons(), event);
}

void TStoreViewControl::mouseReleaseEvent(QMouseEvent* event)
{
    RouteMouse(&TStoreViewControl::mouseReleased, OnAutoMouseUp, event->button(), event);
}
