// TGraphicsListControl: the widget, its list and notify table, painting, and
// the mouse (selection in hit order, grip dragging). Grips and the default
// editors are in graphicslistcontrol_grips.cpp.
#include "controls/graphicslistcontrol.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "imaging/pixpaint.h"

// ---------------------------------------------------------------------------
// Notify objects

TGLCNotifyObject::~TGLCNotifyObject()
{
    // A control must never keep a pointer to a destroyed mirror.
    if (ListControl && ListControl->NotifyObject(ItemIndex) == this)
        ListControl->SetNotifyObject(ItemIndex, nullptr);
}

// First frees this object's slot in the control it was registered to, but only if that slot still
// holds it.
void TGLCNotifyObject::RegisterTo(TGraphicsListControl* control, int index)
{
    if (ListControl && ListControl->NotifyObject(ItemIndex) == this)
        ListControl->SetNotifyObject(ItemIndex, nullptr);
    ListControl = control;
    ItemIndex = index;
    if (control) {
        // The table may reject the index, for example one past AllocSize - 1; ItemIndex keeps the
        // index even then.
        control->SetNotifyObject(index, this);
        // Outside the control's table nothing would tell this object when the
        // control goes away, so it stays unregistered.
        if (control->NotifyObject(index) != this) ListControl = nullptr;
    }
}

void TGLCNotifyObject::StartEdit()
{
    // Does nothing while unregistered or while the control has no list.
    if (ListControl && ListControl->List()) ListControl->StartDefaultEdit(ItemIndex);
}

// ---------------------------------------------------------------------------
// Construction and properties

TGraphicsListControl::TGraphicsListControl(QWidget* parent) : TLayerControl(parent)
{
    resize(256, 256);
    // Starts with a list of AllocSize items (64 by default); the notify table is only made by the
    // first SetNotifyObject.
    SetAllocList(true);
}

TGraphicsListControl::~TGraphicsListControl()
{
    // Mirrors get cbDelete and lose their pointer here, before the control is gone.
    ReleaseNotifyTable();
}

TGLCNotifyObject* TGraphicsListControl::NotifyObject(int index) const
{
    // Before any registration the table is empty, so every index gives null.
    if (index < 0 || static_cast<std::size_t>(index) >= FNotify.size()) return nullptr;
    return FNotify[static_cast<std::size_t>(index)];
}

void TGraphicsListControl::ReleaseNotifyTable()
{
    if (!FHasNotifyTable) return;
    // Detached first: a callback that registers again must not reach a table
    // that is being dropped.
    std::vector<TGLCNotifyObject*> table;
    table.swap(FNotify);
    FHasNotifyTable = false;
    for (TGLCNotifyObject* object : table) {
        if (!object) continue;
        // cbDelete runs while ListControl still points here; the next line clears it for overrides
        // that leave it set.
        object->cbDelete();
        if (object->ListControl == this) object->ListControl = nullptr;
    }
}

void TGraphicsListControl::SetNotifyObject(int index, TGLCNotifyObject* object)
{
    if (!FHasNotifyTable) {
        // Made lazily, one slot per allocated item; a negative AllocSize gives an empty table.
        FNotify.assign(static_cast<std::size_t>(std::max(FAllocSize, 0)), nullptr);
        FHasNotifyTable = true;
    }
    if (index < 0 || index >= FAllocSize || static_cast<std::size_t>(index) >= FNotify.size()) return;
    TGLCNotifyObject*& entry = FNotify[static_cast<std::size_t>(index)];
    // A mirror displaced by another is no longer this control's to notify.
    if (entry && entry != object && entry->ListControl == this) entry->ListControl = nullptr;
    entry = object;
}

void TGraphicsListControl::SetAllocList(bool on)
{
    if (!on && FAllocList) {
        FList.reset();
        Invalidate();
        // Dropping the list ends every registration: each mirror gets cbDelete and the table is
        // gone.
        ReleaseNotifyTable();
    } else if (on && !FAllocList) {
        // The new list starts with AllocSize items.
        FList.reset(new GraphicsListStruct);
        InitListSize(FList.get(), std::max(FAllocSize, 0));
        Invalidate();
        // cbReInsert reaches only mirrors registered while the list was off, because turning it
        // off released the table.
        if (FHasNotifyTable) {
            for (TGLCNotifyObject* object : FNotify)
                if (object) object->cbReInsert();
        }
    }
    FAllocList = on;
}

void TGraphicsListControl::SetAllocSize(int size)
{
    // The table only grows here; shrinking keeps its extra slots, though SetNotifyObject then
    // refuses them.
    if (FHasNotifyTable && size > FAllocSize) FNotify.resize(static_cast<std::size_t>(size), nullptr);
    // With a list allocated, a new size rebuilds it by turning it off and on, so its items are
    // lost and mirrors get cbDelete.
    if (FAllocList && size != FAllocSize) {
        FAllocSize = size;
        SetAllocList(false);
        SetAllocList(true);
    } else {
        FAllocSize = size;
    }
}

void TGraphicsListControl::SetDisplayStart(int start)
{
    StoreAndInvalidate(FDisplayStart, start);
}

void TGraphicsListControl::SetDisplayCount(int count)
{
    StoreAndInvalidate(FDisplayCount, count);
}

void TGraphicsListControl::SetColor(const QColor& color)
{
    StoreAndInvalidate(FColor, color);
}

void TGraphicsListControl::ApplyZoom(float xScale, float yScale, float xOffset, float yOffset)
{
    SetXScale(xScale);
    SetYScale(yScale);
    SetXOffset(xOffset);
    SetYOffset(yOffset);
}

// ---------------------------------------------------------------------------
// Painting

void TGraphicsListControl::PaintWindow(QPainter* painter)
{
    // Layers are background, then the list's items, then, only while editing, the grips and their
    // lines.
    PaintBackground(painter, FColor);
    if (FList)
        DrawList(painter, FList.get(), FXOffset, FYOffset, FXScale, FYScale, FDisplayStart, FDisplayCount);
    if (!FEditing) return;
    // Recomputed each paint so the squares follow any scale or offset stored since the last one;
    // the press hit test relies on the same values.
    UpdateGripScreenPositions();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(QColor(128, 0, 128), 1));
    painter->setBrush(Qt::NoBrush);
    // Runs over the whole grip array; hidden grips left by an earlier editor are skipped.
    for (int i = 0; i < Grips.Count(); ++i) {
        const TGrip& grip = Grips[i];
        if (!grip.Visible) continue;
        const int s = grip.Size;
        // Covers (px - s + 1, py - s + 1) to (px + s, py + s), as the hit test expects.
        painter->drawRect(grip.ScreenX - s + 1, grip.ScreenY - s + 1, 2 * s - 2, 2 * s - 2);
    }
    for (int i = 0; i < GripLines.Count(); ++i) {
        const TGripLine& line = GripLines[i];
        if (!line.Visible) continue;
        // Indexing grows the grip array if a line names a grip past its end.
        const TGrip& from = Grips[line.From];
        const TGrip& to = Grips[line.To];
        // Lines join the grips' list positions, not their offset squares, so a rectangle's outline
        // runs through the corners themselves.
        painter->drawLine(QPointF(from.X * FXScale + FXOffset, from.Y * FYScale + FYOffset),
            QPointF(to.X * FXScale + FXOffset, to.Y * FYScale + FYOffset));
    }
    painter->restore();
}

// ---------------------------------------------------------------------------
// Mouse

void TGraphicsListControl::mousePressEvent(QMouseEvent* event)
{
    // Accepted even when passed to the base handler below, so it never reaches the parent widget.
    event->accept();
    const QPoint p = event->position().toPoint();
    // Only a plain left click with EatMouse is handled here; shifted clicks and other buttons go
    // straight to the base handler.
    if (FEatMouse && event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier)) {
        if (FEditing) {
            UpdateGripScreenPositions();
            // Grips come before items: the first visible, movable grip under the cursor starts a
            // drag and no selection happens.
            for (int i = 0; i < Grips.Count(); ++i) {
                const TGrip& grip = Grips[i];
                if (grip.Visible && grip.Movable && HitsGrip(p.x(), p.y(), grip)) {
                    FDragGrip = i;
                    FDragStart = p;
                    FDragGripX = grip.X;
                    FDragGripY = grip.Y;
                    return;
                }
            }
        }
        const int count = FList ? FList->count() : 0;
        // Items are tested from index 0 up, and the first one hit is selected.
        for (int i = 0; i < count; ++i) {
            if (!ItemHit(nullptr, GetFromList(FList.get(), i), FXOffset, FYOffset, static_cast<float>(p.x()),
                    static_cast<float>(p.y()), FXScale, FYScale))
                continue;
            // The mirror hears first, then signal listeners; AutoEdit then opens the default
            // editor on that item.
            if (TGLCNotifyObject* object = NotifyObject(i)) object->cbSelect();
            emit selected(i);
            if (FAutoEdit) StartDefaultEdit(i);
            return;
        }
        // A click on empty space deselects and ends any editing, then also reaches the base
        // handler.
        emit selected(-1);
        StopEdit();
    }
    TLayerControl::mousePressEvent(event);
}

void TGraphicsListControl::mouseMoveEvent(QMouseEvent* event)
{
    // Only while a grip is being dragged; other moves go to the base handler.
    if (FEatMouse && FDragGrip >= 0) {
        event->accept();
        const QPoint p = event->position().toPoint();
        // The new list position is the grip's start position plus the mouse travel divided by the
        // scale: at XScale 2, 10 pixels to the right add 5 to X.
        TGrip& grip = Grips[FDragGrip];
        // A zero scale maps every list point to one place: the grip stays.
        if (FXScale != 0) grip.X = static_cast<float>(p.x() - FDragStart.x()) / FXScale + FDragGripX;
        if (FYScale != 0) grip.Y = static_cast<float>(p.y() - FDragStart.y()) / FYScale + FDragGripY;
        // A default editor keeps its companion grips in step; without one, listeners of gripMoved
        // must do that themselves.
        if (FEditKind != EditNone)
            StdEditGripMove(FDragGrip);
        else
            emit gripMoved(FDragGrip);
        DrawGrips();
        return;
    }
    TLayerControl::mouseMoveEvent(event);
}

void TGraphicsListControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (FEatMouse && event->button() == Qt::LeftButton && FDragGrip >= 0) {
        event->accept();
        // The drag ends before anything is emitted, so handlers already see DraggedGrip as -1.
        const int grip = FDragGrip;
        FDragGrip = -1;
        // The edited item takes the grips' geometry, is repainted, and only then are listeners and
        // the mirror told.
        if (FEditKind != EditNone && FEditedItem >= 0) {
            const int item = FEditedItem;
            UpdateDefaultEdit(item);
            Invalidate();
            emit changed(item);
            if (TGLCNotifyObject* object = NotifyObject(item)) object->cbChange();
        } else if (FEditKind == EditNone) {
            emit moveFinished(grip);
        }
        return;
    }
    TLayerControl::mouseReleaseEvent(event);
}

void TGraphicsListControl::wheelEvent(QWheelEvent* event)
{
    // Wheel input stays here rather than scrolling whatever holds the control;
    // a zoom panel sees it earlier, through its application-wide filter.
    event->accept();
}
