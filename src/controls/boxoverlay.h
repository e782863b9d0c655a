// TBoxOverlay: boxes drawn over a picture in looks that say what each box is
// (solid, dashed, hatched, thin, dotted), with labels placed where they cover
// neither each other nor other boxes, zoomed with the picture by a zoom
// panel. A click (a press and release that did not drag) reports the box
// under the mouse; everything else goes on to the zoom panel, so the picture
// pans and zooms as under any other layer. The same drawing serves pictures
// written to files.
//
// The legend is never drawn over the picture: TLegendPane holds the view of
// the picture and a TLegendView, which it puts in the margin the fitted
// picture leaves or in a strip beside or under the picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <vector>

#include "controls/layercontrol.h"

class QFontMetricsF;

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
    QString label; // shown while labels are on, and as the box's tool tip
    QString short_label; // shown in place of label at small zoom (empty: label)
    QString mark; // always shown, on a background of mark_color
    QColor mark_color;
    bool label_below = false; // the label tries the corners under the box first
    bool selected = false; // outlined in black and white around the box; its label always shown
    int legend_key = -1; // the legend entry with this key names it; -1: the entry of its colour and look
    // An instance mask drawn under the outline: its pixels, translucent, over
    // mask_rect (picture coordinates). Null: none.
    QImage mask;
    QRectF mask_rect;
};

struct TLegendEntry {
    QColor color;
    TBoxLook look = TBoxLook::Solid;
    int width = 2;
    QString text;
    int key = -1; // matched by TOverlayBox::legend_key
};

// The entries that name at least one of the boxes, in the legend's order.
std::vector<TLegendEntry> LegendOfBoxes(
    const std::vector<TLegendEntry>& legend, const std::vector<TOverlayBox>& boxes);

// A label to place beside its box, in screen coordinates.
// A box's look (its outline, dashes or hatching) drawn into rect; the legend's swatches too.
void PaintBoxLook(QPainter& painter, const QRectF& rect, const QColor& color, TBoxLook look, int width);

struct TLabelItem {
    QRectF box;
    QSizeF size; // empty: the box has no label, but the others keep off it
    bool below = false; // the corners under the box first
    bool always = false; // placed even where every place covers something
};

// Where each item's label goes (an empty rectangle: not shown). Labels are
// placed one by one, those that are always shown first, then those of larger
// boxes; each takes the first place that covers no label placed before it,
// no other box and nothing outside `bounds`: a corner outside its box (above
// or below it, at its left or right edge), a corner inside it, beside it,
// then a little further out. Where no place is free a label that is not
// always shown takes the one that covers the least of the boxes and no
// label, or none.
std::vector<QRectF> PlaceLabels(const std::vector<TLabelItem>& items, const QRectF& bounds);

// A box's label and mark as placed on screen.
struct TPlacedLabel {
    int box = -1; // index among the boxes
    QString text; // the label as shown: full, short, or empty for none
    QRectF label; // empty when no label is shown
    QRectF mark; // empty when the box has no mark
};

class TBoxOverlay : public TLayerControl {
    Q_OBJECT

public:
    explicit TBoxOverlay(QWidget* parent = nullptr);

    void SetBoxes(std::vector<TOverlayBox> boxes);
    const std::vector<TOverlayBox>& Boxes() const { return boxes_; }
    // The legend of the boxes' looks; shown by a TLegendView beside the picture.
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
    // The box whose label or mark lies under a point, else BoxAt.
    int LabelledBoxAt(QPoint point) const;

    void PaintWindow(QPainter* painter) override;
    // Draws boxes through `to_device` (picture to device coordinates) and
    // their labels, kept within `bounds` (empty: the painter's viewport).
    static void PaintBoxes(QPainter& painter, const QTransform& to_device, const std::vector<TOverlayBox>& boxes,
        bool labels, const QRectF& bounds = {});
    // Where PaintBoxes puts the labels and marks, for text of `metrics`.
    // Labels are short when the picture is drawn smaller than kShortLabelScale,
    // none on boxes lower than kMinLabelledHeight unless selected.
    static std::vector<TPlacedLabel> LayOutLabels(const QTransform& to_device,
        const std::vector<TOverlayBox>& boxes, bool labels, const QFontMetricsF& metrics, const QRectF& bounds);
    static constexpr double kShortLabelScale = 0.6;
    static constexpr double kMinLabelledHeight = 16;

signals:
    // A click on the picture: the index of the box under it, or -1.
    void boxClicked(int index);
    // The boxes, the legend or its visibility changed.
    void legendChanged();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static std::vector<TPlacedLabel> Paint(QPainter& painter, const QTransform& to_device,
        const std::vector<TOverlayBox>& boxes, bool labels, const QRectF& bounds);

    std::vector<TOverlayBox> boxes_;
    std::vector<TLegendEntry> legend_;
    std::vector<TPlacedLabel> placed_; // as last painted
    bool labels_ = true;
    bool legend_visible_ = true;
    float x_scale_ = 1, y_scale_ = 1, x_offset_ = 0, y_offset_ = 0;
    QPoint press_;
    bool pressed_ = false;
    bool dragged_ = false;
};
