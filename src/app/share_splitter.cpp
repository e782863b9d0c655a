#include "app/share_splitter.h"

#include <QResizeEvent>
#include <algorithm>
#include <numeric>

TShareSplitter::TShareSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    connect(this, &QSplitter::splitterMoved, this, [this] { last_ = sizes(); });
}

void TShareSplitter::SetWeight(int index, int weight)
{
    if (weights_.size() <= index) weights_.resize(index + 1, 0);
    weights_[index] = weight;
    // Panels of weight 0 do not stretch in the splitter's own first layout.
    setStretchFactor(index, weight);
}

void TShareSplitter::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    const auto along = [this](const QSize& size) {
        return orientation() == Qt::Horizontal ? size.width() : size.height();
    };
    const int delta = along(event->size()) - along(event->oldSize());
    QList<int> shares = last_;
    const bool known = event->oldSize().isValid() && shares.size() == count() && delta != 0;
    if (known) {
        QList<int> weights = weights_;
        weights.resize(count(), 0);
        const int total = std::accumulate(weights.begin(), weights.end(), 0);
        if (total > 0) {
            int given = 0, last = -1;
            for (int i = 0; i < count(); ++i) {
                if (weights[i] == 0) continue;
                const int share = delta * weights[i] / total;
                shares[i] += share;
                given += share;
                last = i;
            }
            shares[last] += delta - given;
            // The splitter keeps every panel within its own minimum.
            setSizes(shares);
        }
    }
    last_ = sizes();
}
