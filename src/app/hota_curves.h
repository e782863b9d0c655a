// The curves of HOTA, DetA, AssA, DetRe, DetPr, AssRe, AssPr and LocA over
// the 19 thresholds as a control, drawn by the plots library so that the
// window shows the picture batch's --plot writes.
#pragma once

#include <QString>
#include <QWidget>

#include "plots/orvo_plots.h"

// Empty (with a note) until a result is given.
class THotaCurvesView : public QWidget {
    Q_OBJECT

public:
    explicit THotaCurvesView(QWidget* parent = nullptr);

    void SetResult(const orvoHotaResult& hota, const QString& title);
    void Clear();
    bool HasResult() const { return has_result_; }
    const orvoResultPlot& Plot() const { return plot_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    orvoResultPlot plot_;
    bool has_result_ = false;
};
