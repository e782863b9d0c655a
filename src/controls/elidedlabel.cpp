/*
 * Keeps the whole text apart from the shown text; setting new text or resizing re-elides it to the
 * current width.
 */
#include "controls/elidedlabel.h"

#include <algorithm>

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent)
{
    // Its width comes from its place, never from its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TElidedLabel::SetFullText(const QString& text, const QString& tip)
{
    full_ = text;
    setToolTip(tip.isEmpty() ? text : tip);
    Elide();
}

void TElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void TElidedLabel::Elide()
{
    // A width under 40 pixels counts as 40, so a squeezed label still shows a few characters.
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(width(), 40)));
}
