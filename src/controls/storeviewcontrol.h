// TStoreViewControl: a layer that draws chosen entries of a store, in order,
// scaled and offset like the other layers (StoreDraw); the application draws
// entries of its own through entryDrawing.
#pragma once

#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include "controls/layercontrol.h"
#include "controls/storecomponent.h"

struct AbstractStruct;

class TStoreViewControl : public TLayerControl {
    Q_OBJECT
    Q_PROPERTY(TStoreComponent* Store READ Store WRITE SetStore)
    Q_PROPERTY(QStringList Strings READ Strings WRITE SetStrings)
    Q_PROPERTY(float XScale READ XScale WRITE SetXScale)
    Q_PROPERTY(float YScale READ YScale WRITE SetYScale)
    Q_PROPERTY(float XOffset READ XOffset WRITE SetXOffset)
    Q_PROPERTY(float YOffset READ YOffset WRITE SetYOffset)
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
    // The background from the next paint on; no repaint of its own.
    void SetBorderColor(const QColor& color) { FBorderColor = color; }
    void SetXSize(int size) { FXSize = size; }
    void SetYSize(int size) { FYSize = size; }

    // Scales and offsets together, one repaint.
    void ApplyZoom(float xScale, float yScale, float xOffset, float yOffset) override;
    void PaintWindow(QPainter* painter) override;

signals:
    // Before an entry is drawn: `context` is the QPainter, (x, y) the entry's
    // device origin, the scales its units' device sizes. A listener that draws
    // the entry itself sets `drawn` non-zero (it comes in as 0).
    void entryDrawing(void* context, AbstractStruct* entry, float x, float y, float xScale, float yScale,
        const char* tag, int& drawn);

private:
    static int DrawCallback(void* context, AbstractStruct* entry, float x, float y, float xScale,
        float yScale, const char* tag, void* user);

    QPointer<TStoreComponent> FStore;
    QMetaObject::Connection FStoreGone;
    QStringList FStrings;
    float FXScale = 1;
    float FYScale = 1;
    float FXOffset = 0;
    float FYOffset = 0;
    QColor FBorderColor = QColor(0, 0, 0);
    int FXSize = 256;
    int FYSize = 256;
};
