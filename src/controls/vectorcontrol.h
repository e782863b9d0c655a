// TVectorControl: one VectorStruct drawn as a graph that fills the control.
// Transparent controls stack: each draws only its curve over the layers below.
#pragma once

#include <QColor>

#include "controls/layercontrol.h"
#include "imaging/pixowners.h"

class TVectorControl : public TLayerControl {
    Q_OBJECT
    Q_PROPERTY(bool AllocVector READ AllocVector WRITE SetAllocVector)
    Q_PROPERTY(int AllocSize READ AllocSize WRITE SetAllocSize)
    Q_PROPERTY(bool Vertical READ Vertical WRITE SetVertical)
    Q_PROPERTY(QColor VectorColor READ VectorColor WRITE SetVectorColor)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(float Min READ Min WRITE SetMin)
    Q_PROPERTY(bool AutoMin READ AutoMin WRITE SetAutoMin)
    Q_PROPERTY(float Max READ Max WRITE SetMax)
    Q_PROPERTY(bool AutoMax READ AutoMax WRITE SetAutoMax)
    Q_PROPERTY(bool TopDown READ TopDown WRITE SetTopDown)
    Q_PROPERTY(bool Reversed READ Reversed WRITE SetReversed)

public:
    explicit TVectorControl(QWidget* parent = nullptr);

    bool AllocVector() const { return FAllocVector; }
    int AllocSize() const { return FAllocSize; }
    bool Vertical() const { return FVertical; }
    QColor VectorColor() const { return FVectorColor; }
    QColor Color() const { return FColor; }
    float Min() const { return FMin; }
    bool AutoMin() const { return FAutoMin; }
    float Max() const { return FMax; }
    bool AutoMax() const { return FAutoMax; }
    bool TopDown() const { return FTopDown; }
    bool Reversed() const { return FReversed; }

    // The control's own record (null while AllocVector is off). Callers may
    // refill it in place and then call Invalidate.
    VectorStruct* Vector() const { return FVector.get(); }

    void SetAllocVector(bool on);
    void SetAllocSize(int size);
    void SetVertical(bool on);
    void SetVectorColor(const QColor& color);
    void SetColor(const QColor& color);
    void SetMin(float value);
    void SetAutoMin(bool on);
    void SetMax(float value);
    void SetAutoMax(bool on);
    void SetTopDown(bool on);
    void SetReversed(bool on);

    // Draws only the values [start, start + count) across the control, so a
    // long vector can be looked at in part; a count of 0 draws them all.
    void SetDisplayWindow(int start, int count);
    int DisplayStart() const { return FDisplayStart; }
    int DisplayCount() const { return FDisplayCount; }

    void PaintWindow(QPainter* painter) override;

private:
    VectorOwner FVector;
    bool FAllocVector = false;
    int FAllocSize = 256;
    bool FVertical = false;
    QColor FVectorColor = QColor(0, 0, 0);
    QColor FColor = QColor(255, 255, 255);
    float FMin = 0;
    bool FAutoMin = false;
    float FMax = 255;
    bool FAutoMax = false;
    bool FTopDown = false;
    bool FReversed = false;
    int FDisplayStart = 0;
    int FDisplayCount = 0;
    VectorStruct FShown; // the values of the display window, while one is set
};
