/*
 * Binds this layer to a store component and draws the entries named in Strings through StoreDraw,
 * using the layer's scales and offsets. The setters store a value and invalidate. ApplyZoom
 * changes all four scale and offset values with one Invalidate. PaintWindow turns the names into a
 * null-terminated array of UTF-8 C strings and passes `this` as user data, so the static
 * DrawCallback can re-emit each entry as entryDrawing.
 */
#include "controls/storeviewcontrol.h"

#include <QByteArray>
#include <QPainter>
#include <vector>

#include "imaging/pixpaint_store.h"

TStoreViewControl::TStoreViewControl(QWidget* parent) : TLayerControl(parent)
{
    resize(256, 256);
    // XSize and YSize start at the initial 256 x 256 set just above.
    FXSize = width();
    FYSize = height();
}

void TStoreViewControl::SetStore(TStoreComponent* store)
{
    // Drops the old component's destroyed connection, so a component that is no longer bound
    // cannot invalidate this view.
    disconnect(FStoreGone);
    FStore = store;
    // A component that goes away takes its entries out of sight.
    if (store) FStoreGone = connect(store, &QObject::destroyed, this, [this] { Invalidate(); });
    Invalidate();
}

void TStoreViewControl::SetStrings(const QStringList& names)
{
    StoreAndInvalidate(FStrings, names);
}
void TStoreViewControl::SetXScale(float scale)
{
    StoreAndInvalidate(FXScale, scale);
}
void TStoreViewControl::SetYScale(float scale)
{
    StoreAndInvalidate(FYScale, scale);
}
void TStoreViewControl::SetXOffset(float offset)
{
    StoreAndInvalidate(FXOffset, offset);
}
void TStoreViewControl::SetYOffset(float offset)
{
    StoreAndInvalidate(FYOffset, offset);
}

void TStoreViewControl::ApplyZoom(float xScale, float yScale, float xOffset, float yOffset)
{
    // `|=` does not short-circuit, so all four values are stored, and a single Invalidate follows
    // only if any of them changed.
    bool changed = TLayerControl::Store(FXScale, xScale);
    changed |= TLayerControl::Store(FYScale, yScale);
    changed |= TLayerControl::Store(FXOffset, xOffset);
    changed |= TLayerControl::Store(FYOffset, yOffset);
    if (changed) Invalidate();
}

int TStoreViewControl::DrawCallback(void* context, AbstractStruct* entry, float x, float y, float xScale,
    float yScale, const char* tag, void* user)
{
    // `user` is the `this` that PaintWindow hands to StoreDraw.
    auto* view = static_cast<TStoreViewControl*>(user);
    int drawn = 0;
    // The result is whatever a listener left in `drawn`, and 0 if no listener set it.
    emit view->entryDrawing(context, entry, x, y, xScale, yScale, tag, drawn);
    return drawn;
}

void TStoreViewControl::PaintWindow(QPainter* painter)
{
    PaintBackground(painter, FBorderColor);
    // FStore is a QPointer, so it is null once the component is destroyed; then only the
    // background is painted.
    StoreStruct* store = FStore ? FStore->StoreData() : nullptr;
    if (!store) return;
    // `texts` owns the UTF-8 buffers and must outlive the StoreDraw call, because `names` points
    // into them.
    std::vector<QByteArray> texts;
    texts.reserve(static_cast<std::size_t>(FStrings.size()));
    for (const QString& name : FStrings)
        texts.push_back(name.toUtf8());
    std::vector<const char*> names;
    names.reserve(texts.size() + 1);
    for (const QByteArray& text : texts)
        names.push_back(text.constData());
    // Terminates the list, e.g. {"a", "b"} becomes {"a", "b", nullptr}.
    names.push_back(nullptr);
    painter->setFont(font());
    StoreDraw(painter, store, names.data(), FXOffset, FYOffset, FXScale, FYScale, &DrawCallback, this);
}
