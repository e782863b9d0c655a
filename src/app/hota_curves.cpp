#include "app/hota_curves.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/view_colours.h"

namespace {

struct CurveLook {
    const char* name;
    orvoHotaCurve orvoHotaResult::*values;
    uint32_t rgb;
    Qt::PenStyle style;
};

const CurveLook kCurves[] = {
    {"HOTA", &orvoHotaResult::hota, ViewColours::kVermilion, Qt::SolidLine},
    {"DetA", &orvoHotaResult::deta, ViewColours::kBlue, Qt::SolidLine},
    {"AssA", &orvoHotaResult::assa, ViewColours::kBluishGreen, Qt::SolidLine},
    {"DetRe", &orvoHotaResult::detre, ViewColours::kBlue, Qt::DashLine},
    {"DetPr", &orvoHotaResult::detpr, ViewColours::kBlue, Qt::DotLine},
    {"AssRe", &orvoHotaResult::assre, ViewColours::kBluishGreen, Qt::DashLine},
    {"AssPr", &orvoHotaResult::asspr, ViewColours::kBluishGreen, Qt::DotLine},
    {"LocA", &orvoHotaResult::loca, ViewColours::kReddishPurple, Qt::SolidLine},
};

QColor Rgb(uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u));
}

} // namespace

void PaintHotaCurves(QPainter& painter, const QRectF& area, const orvoHotaResult& hota, const QString& title)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(area, Qt::white);
    QFont font = painter.font();
    font.setPixelSize(std::clamp(static_cast<int>(area.height() / 26), 9, 16));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double line = metrics.height();
    const QRectF plot = area.adjusted(
        metrics.horizontalAdvance(QStringLiteral("0.0")) + line * 1.6, line * 1.8, -line * 0.8, -line * 2.6);
    if (plot.width() <= 10 || plot.height() <= 10) {
        painter.restore();
        return;
    }
    const auto to = [&](double alpha, double score) {
        return QPointF(
            plot.left() + alpha * plot.width(), plot.bottom() - std::clamp(score, 0.0, 1.0) * plot.height());
    };
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), line * 1.6), Qt::AlignCenter, title);
    // Grid and ticks every 0.2 on both axes.
    for (int k = 0; k <= 5; ++k) {
        const double v = k * 0.2;
        painter.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 0));
        painter.drawLine(to(v, 0), to(v, 1));
        painter.drawLine(to(0, v), to(1, v));
        painter.setPen(Qt::black);
        const QString text = QString::number(v, 'f', 1);
        painter.drawText(
            QRectF(to(v, 0).x() - 30, plot.bottom() + 2, 60, line), Qt::AlignHCenter | Qt::AlignTop, text);
        painter.drawText(QRectF(area.left(), to(0, v).y() - line / 2, plot.left() - area.left() - 4, line),
            Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter.drawRect(plot);
    painter.drawText(QRectF(plot.left(), plot.bottom() + line, plot.width(), line * 1.4), Qt::AlignCenter,
        QStringLiteral("alpha"));
    painter.save();
    painter.translate(area.left() + line * 0.7, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, -line * 0.7, plot.height(), line * 1.4), Qt::AlignCenter,
        QStringLiteral("score"));
    painter.restore();

    painter.setClipRect(plot.adjusted(-2, -2, 2, 2));
    for (const CurveLook& look : kCurves) {
        const orvoHotaCurve& values = hota.*look.values;
        QPainterPath path;
        for (int a = 0; a < kHotaAlphas; ++a) {
            const QPointF p = to(orvo_hota_alpha(a), values[static_cast<size_t>(a)]);
            if (a == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        QPen pen(Rgb(look.rgb), std::max(1.5, line / 8));
        pen.setStyle(look.style);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.setClipping(false);

    // The legend in the lower left corner, each name with its mean.
    double width = 0;
    QStringList names;
    for (const CurveLook& look : kCurves) {
        names << QStringLiteral("%1 (%2)")
                     .arg(QLatin1String(look.name))
                     .arg(orvo_hota_mean(hota.*look.values) * 100, 0, 'f', 2);
        width = std::max(width, metrics.horizontalAdvance(names.back()));
    }
    const double swatch = line * 2;
    const QRectF legend(plot.left() + line * 0.5, plot.bottom() - line * 0.5 - line * 8.4,
        swatch + line * 0.9 + width, line * 8.2);
    painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRect(legend);
    for (int i = 0; i < static_cast<int>(std::size(kCurves)); ++i) {
        const double y = legend.top() + line * (0.6 + i);
        QPen pen(Rgb(kCurves[i].rgb), std::max(1.5, line / 8));
        pen.setStyle(kCurves[i].style);
        painter.setPen(pen);
        painter.drawLine(
            QPointF(legend.left() + line * 0.3, y), QPointF(legend.left() + line * 0.3 + swatch, y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(legend.left() + line * 0.6 + swatch, y - line / 2, width + 4, line),
            Qt::AlignLeft | Qt::AlignVCenter, names[i]);
    }
    painter.restore();
}

THotaCurvesView::THotaCurvesView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hota_curves"));
}

void THotaCurvesView::SetResult(const orvoHotaResult& hota, const QString& title)
{
    hota_ = hota;
    title_ = title;
    has_result_ = true;
    update();
}

void THotaCurvesView::Clear()
{
    has_result_ = false;
    update();
}

void THotaCurvesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (has_result_) {
        PaintHotaCurves(painter, QRectF(rect()), hota_, title_);
        return;
    }
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
        QStringLiteral("The HOTA curves over the thresholds show here with the values."));
}
