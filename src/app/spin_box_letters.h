// Letters typed into a number box of the window go to the window's letter
// keys (N and P for the events, F to follow a track ...): a spin box can take
// no letter, so without this the key would do nothing, and nothing would say
// why. Text edits keep their letters.
#pragma once

#include <QObject>

class TSpinBoxLetters : public QObject {
public:
    // Watches the application's key overrides for the spin boxes of `window`,
    // which owns the filter.
    explicit TSpinBoxLetters(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};
