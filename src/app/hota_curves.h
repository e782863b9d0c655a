// The curves of HOTA, DetA, AssA, DetRe, DetPr, AssRe, AssPr and LocA over
// the 19 thresholds alpha = 0.05 ... 0.95, with each curve's mean in the
// legend, as the reference evaluator plots them: detection in one hue,
// association in another, recall dashed and precision dotted. Kept to one
// drawing function, so that it can make way for a shared plotting library.
#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

#include "metrics/orvo_metrics_hota.h"

class QPainter;

void PaintHotaCurves(QPainter& painter, const QRectF& area, const orvoHotaResult& hota, const QString& title);

// The curves as a control; empty (with a note) until a result is given.
class THotaCurvesView : public QWidget {
    Q_OBJECT

public:
    explicit THotaCurvesView(QWidget* parent = nullptr);

    void SetResult(const orvoHotaResult& hota, const QString& title);
    void Clear();
    bool HasResult() const { return has_result_; }
    const orvoHotaResult& Result() const { return hota_; }
    QString Title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    orvoHotaResult hota_{};
    QString title_;
    bool has_result_ = false;
};
