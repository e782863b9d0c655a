#include "app/spin_box_letters.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

TSpinBoxLetters::TSpinBoxLetters(QWidget* window) : QObject(window), window_(window)
{
    qApp->installEventFilter(this);
}

bool TSpinBoxLetters::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride) return false;
    // The box has the focus and hands keys to its edit.
    const auto* box = qobject_cast<const QAbstractSpinBox*>(watched);
    if (const auto* edit = qobject_cast<const QLineEdit*>(watched))
        box = qobject_cast<const QAbstractSpinBox*>(edit->parentWidget());
    if (!box || box->window() != window_) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers taken = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QString text = key->text();
    // Left unaccepted, the override lets the window's shortcut have the key.
    if (taken == Qt::NoModifier && text.size() == 1 && text.front().isLetter()) {
        event->ignore();
        return true;
    }
    return false;
}
