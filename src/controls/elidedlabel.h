// A one-line label whose text, when it does not fit, ends in an ellipsis
// rather than being cut off; the tool tip holds it whole.
#pragma once

#include <QLabel>
#include <QString>

class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(QWidget* parent = nullptr);
    // The whole text, and the tool tip (none: the whole text).
    void SetFullText(const QString& text, const QString& tip = QString());
    const QString& FullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();
    QString full_;
};
