/*
 * THotaCurvesView keeps the plot built from the last HOTA result and a flag saying whether to show
 * it. SetResult builds the plot and Clear drops only the flag, so paintEvent either hands the plot
 * to the plots library or draws a white field with a note.
 */
#include "app/hota_curves.h"

#include <QPainter>

THotaCurvesView::THotaCurvesView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hota_curves"));
}

void THotaCurvesView::SetResult(const orvoHotaResult& hota, const QString& title)
{
    plot_ = orvo_result_plot(hota, title);
    has_result_ = true;
    update();
}

void THotaCurvesView::Clear()
{
    // plot_ is kept, so Plot() still returns the last plot after Clear.
    has_result_ = false;
    update();
}

void THotaCurvesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (has_result_) {
        orvo_paint_result_plot(painter, QRectF(rect()), plot_);
        return;
    }
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
        QStringLiteral("The HOTA curves over the thresholds show here with the values."));
}
