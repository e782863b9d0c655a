/*
 * Repaints the area a widget covers on its parent, and the overlapping parts of its visible
 * sibling widgets, so whatever lies under or over it redraws.
 */
#include "controls/overlay.h"

#include <QWidget>

void InvalidateOthers(QWidget* control)
{
    if (!control || control->isHidden()) return;
    QWidget* parent = control->parentWidget();
    if (!parent || control->isWindow()) return;
    const QRect bounds = control->geometry();
    parent->update(bounds);
    const QObjectList& siblings = parent->children();
    for (QObject* object : siblings) {
        auto* sibling = qobject_cast<QWidget*>(object);
        if (!sibling || sibling == control || sibling->isHidden() || sibling->isWindow()) continue;
        const QRect common = sibling->geometry() & bounds;
        // The overlap is in the parent's coordinates and is moved into the sibling's own before
        // the update.
        if (!common.isEmpty()) sibling->update(common.translated(-sibling->pos()));
    }
}
