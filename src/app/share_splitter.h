// A splitter that shares what its size gains (or loses) among its panels by
// fixed weights, whatever their sizes: a panel of weight 0 keeps its size, so
// the space goes where the eye needs it. A panel that may fold (collapsible)
// stays folded until its share reaches its minimum, and folds again when
// the splitter shrinks back. The user's own moves of the handles stay.
#pragma once

#include <QList>
#include <QSplitter>

class TShareSplitter : public QSplitter {
    Q_OBJECT

public:
    TShareSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The weight of the panel at index; 0 (the default) keeps its size.
    void SetWeight(int index, int weight);
    int Weight(int index) const { return weights_.value(index); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int Along(const QSize& size) const;
    int Minimum(int index) const;

    QList<int> weights_;
    QList<int> shares_; // what each panel would have without the minimums
    QList<int> last_; // the panels' sizes after the last resize or move
};
