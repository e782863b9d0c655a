// TBoxOverlay: boxes drawn over a picture in looks that say what each box is
// (solid, dashed, hatched, thin, dotted), with labels and a legend, zoomed
// with the picture by a zoom panel. A click (a press and release that did not
// drag) reports the box under the mouse; everything else goes on to the zoom
// panel, so the picture pans and zooms as under any other layer. The same
// drawing serves pictures written to files.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <vector>

#include "controls/layercontrol.h"

enum class TBoxLook : uint8_t {
    Solid,
    Dashed,
    Hatched, // a grey pattern inside a thin outline
    Thin, // one screen pixel
    Dotted,
};

struct TOverlayBox {
    QRectF rect; // in picture coordinates: left, top, right, bottom
    QColor color;
    TBoxLook look = TBoxLook::Solid;
    int width = 2; // screen pixels, whatever the zoom
    QString label; // at the top-left corner; shown while labels are on
    QString mark; // always shown, on a background of mark_color
    QColor mark_color;
    bool label_below = false; // label and mark under the bottom-left corner, not over the top-left
    bool selected = false; // outlined in black and white around the box
};

struct TLegendEntry {
    QColor color;
    TBoxLook look = TBoxLook::Solid;
    int width = 2;
    QString text;
};

class TBoxOverlay : public TLayerControl {
    Q_OBJECT

public:
    explicit TBoxOverlay(QWidget* parent = nullptr);

    void SetBoxes(std::vector<TOverlayBox> boxes);
    const std::vector<TOverlayBox>& Boxes() const { return boxes_; }
    void SetLegend(std::vector<TLegendEntry> legend);
    const std::vector<TLegendEntry>& Legend() const { return legend_; }
    void SetLabelsVisible(bool on);
    bool LabelsVisible() const { return labels_; }
    void SetLegendVisible(bool on);
    bool LegendVisible() const { return legend_visible_; }

    void ApplyZoom(float xScale, float yScale, float xOffset, float yOffset) override;
    // Picture coordinates to the control's pixels.
    QTransform PictureToScreen() const;
    // The box under a point of the control: the smallest that holds it, so
    // that a box inside another can be picked; -1 for none.
    int BoxAt(QPoint point) const;

    void PaintWindow(QPainter* painter) override;
    // Draws boxes through `to_device` (picture to device coordinates) and,
    // when given entries, the legend in the corner of `area` that hides the
    // least of the boxes (the top-left one when they leave every corner free).
    static void PaintBoxes(
        QPainter& painter, const QTransform& to_device, const std::vector<TOverlayBox>& boxes, bool labels);
    static void PaintLegend(QPainter& painter, const QRectF& area, const std::vector<TLegendEntry>& legend,
        const QTransform& to_device = {}, const std::vector<TOverlayBox>& boxes = {});

signals:
    // A click on the picture: the index of the box under it, or -1.
    void boxClicked(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<TOverlayBox> boxes_;
    std::vector<TLegendEntry> legend_;
    bool labels_ = true;
    bool legend_visible_ = true;
    float x_scale_ = 1, y_scale_ = 1, x_offset_ = 0, y_offset_ = 0;
    QPoint press_;
    bool pressed_ = false;
    bool dragged_ = false;
};
