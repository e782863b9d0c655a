#include "app/share_splitter.h"

#include <QResizeEvent>
#include <algorithm>
#include <numeric>

TShareSplitter::TShareSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    connect(this, &QSplitter::splitterMoved, this, [this] {
        shares_ = sizes();
        last_ = sizes();
    });
}

void TShareSplitter::SetWeight(int index, int weight)
{
    if (weights_.size() <= index) weights_.resize(index + 1, 0);
    weights_[index] = weight;
    // Panels of weight 0 do not stretch in the splitter's own first layout.
    setStretchFactor(index, weight);
}

int TShareSplitter::Along(const QSize& size) const
{
    return orientation() == Qt::Horizontal ? size.width() : size.height();
}

int TShareSplitter::Minimum(int index) const
{
    const QWidget* w = widget(index);
    const int set = Along(w->minimumSize());
    return set > 0 ? set : std::max(Along(w->minimumSizeHint()), 0);
}

void TShareSplitter::resizeEvent(QResizeEvent* event)
{
    const QList<int> before = sizes();
    QSplitter::resizeEvent(event);
    if (last_.size() != count()) {
        // The first layout, or a panel added since: as the splitter lays it out.
        shares_ = last_ = sizes();
        return;
    }
    // Sizes set since the last resize (by the user, restored, or by code)
    // are the new shares.
    if (before != last_ || shares_.size() != count()) shares_ = before;
    const int delta = Along(event->size()) - Along(event->oldSize());
    const bool known = event->oldSize().isValid() && delta != 0;
    if (known) {
        QList<int> weights = weights_;
        weights.resize(count(), 0);
        const int total = std::accumulate(weights.begin(), weights.end(), 0);
        if (total > 0) {
            int given = 0, last = -1, widest = -1;
            for (int i = 0; i < count(); ++i) {
                if (weights[i] == 0) continue;
                const int share = delta * weights[i] / total;
                shares_[i] += share;
                given += share;
                last = i;
                if (widest < 0 || weights[i] > weights[widest]) widest = i;
            }
            shares_[last] += delta - given;
            // A share is kept whatever it comes to, so that growing and
            // shrinking back give the same sizes; a panel gets it once it
            // reaches the panel's minimum. Below that a panel that may fold
            // folds, and what that gives or takes goes to the panel of the
            // greatest weight.
            QList<int> shown = shares_;
            int spare = 0;
            for (int i = 0; i < count(); ++i) {
                const int minimum = Minimum(i);
                if (shown[i] >= minimum) continue;
                const int size = isCollapsible(i) && weights[i] > 0 ? 0 : minimum;
                spare += shown[i] - size;
                shown[i] = size;
            }
            shown[widest] += spare;
            setSizes(shown);
        }
    }
    last_ = sizes();
}
