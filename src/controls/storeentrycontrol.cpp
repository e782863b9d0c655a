/*
 * A frame panel bound to one named entry of a TStoreComponent's store. Changing the store or entry
 * name runs StoreEntryChanged, which recalls the entry and passes it to SetAbstract. SetAbstract
 * keeps it only if CheckAbstractType accepts it. A missing entry is reported through entryMissing
 * when anything listens; otherwise a default is created and stored. Child controls are made once,
 * at the first Polish, and laid out by PositionControls while auto-positioning is on.
 * TColoredStoreEntryControl adds a colour shown in a label's text.
 */
#include "controls/storeentrycontrol.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPalette>
#include <utility>

TStoreEntryControl::TStoreEntryControl(QWidget* parent)
    : QFrame(parent), FBackColor(palette().color(QPalette::Window))
{
}

QLabel* TStoreEntryControl::zlabName() const
{
    // A label that has been deleted, or moved to another parent, no longer counts as the panel's.
    return IsMyControl(FNameLabel) ? FNameLabel.data() : nullptr;
}

void TStoreEntryControl::SetzlabName(QLabel* label)
{
    FNameLabel = label;
}

void TStoreEntryControl::SetEntryName(const QString& name)
{
    if (name == FEntryName) return;
    FEntryName = name;
    if (QLabel* label = zlabName()) label->setText(name);
    StoreEntryChanged();
}

void TStoreEntryControl::SetStore(TStoreComponent* store)
{
    // Drops the watch on the previous store, so its later destruction cannot clear the new one.
    disconnect(FStoreGone);
    FStore = store;
    // A component that goes away leaves the panel without a store.
    if (store) FStoreGone = connect(store, &QObject::destroyed, this, [this] { SetStore(nullptr); });
    StoreEntryChanged();
}

void TStoreEntryControl::SetBackColor(const QColor& color)
{
    if (color == FBackColor) return;
    FBackColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    // Without auto-fill the Window colour would not be painted behind the panel.
    setAutoFillBackground(true);
}

void TStoreEntryControl::SetzzAutoPosition(bool on)
{
    if (on == FAutoPosition) return;
    FAutoPosition = on;
    // Turning it off leaves the controls where they are.
    if (on) PositionControls();
}

namespace {

bool StoreIfChanged(int& field, int value)
{
    // Returns whether the value changed, so the setters skip relayout on an equal value.
    if (field == value) return false;
    field = value;
    return true;
}

} // namespace

void TStoreEntryControl::SetzzLabelOffset(int offset)
{
    if (StoreIfChanged(FLabelOffset, offset) && FAutoPosition) PositionControls();
}

void TStoreEntryControl::SetzzVerticalGap(int gap)
{
    if (StoreIfChanged(FVerticalGap, gap) && FAutoPosition) PositionControls();
}

void TStoreEntryControl::SetzzHorizontalGap(int gap)
{
    if (StoreIfChanged(FHorizontalGap, gap) && FAutoPosition) PositionControls();
}

void TStoreEntryControl::SetName(const QString& name)
{
    const QString prefix = objectName() + QLatin1Char('_');
    for (QObject* child : children()) {
        const QString old = child->objectName();
        // Example: renaming panel edA to edB turns child edA_value into edB_value, keeping the
        // part from the underscore on.
        if (old.startsWith(prefix)) child->setObjectName(name + old.mid(objectName().size()));
    }
    setObjectName(name);
}

void TStoreEntryControl::SetAbstract(AbstractStruct* reference)
{
    if (reference == FAbstract.get()) return;
    FAbstract.reset();
    AbstractOwner taken(reference);
    // A null reference clears the entry and returns before AbstractChanged is called.
    if (!taken) return;
    const bool accepted = CheckAbstractType(taken.get());
    if (accepted) FAbstract = std::move(taken);
    // A refused reference goes here; the value lives on in whatever else holds it.
    taken.reset();
    AbstractChanged();
    // A refusal is signalled after AbstractChanged, when the panel already has no value.
    if (!accepted) emit entryIsOfBadType();
}

void TStoreEntryControl::StoreEntryChanged()
{
    StoreStruct* store = FStore ? FStore->StoreData() : nullptr;
    if (!store || FEntryName.isEmpty()) {
        SetAbstract(nullptr);
        return;
    }
    const QByteArray name = FEntryName.toUtf8();
    AbstractStruct* recalled = RecallFromStore(store, name.constData());
    // Recorded before SetAbstract, since a refused value leaves FAbstract null just as a missing
    // one does.
    const bool found = recalled != nullptr;
    SetAbstract(recalled);
    // A value of the wrong kind is the store's and stays there: only a
    // missing entry gets a default.
    if (FAbstract || found) return;
    // A listener for entryMissing handles the gap itself, and no default is made.
    if (isSignalConnected(QMetaMethod::fromSignal(&TStoreEntryControl::entryMissing))) {
        emit entryMissing();
        return;
    }
    if (AbstractStruct* value = CreateDefaultAbstract()) {
        SetAbstract(NewAbstractReference(value));
        // The default becomes the panel's value and is stored under the same name, so the next
        // recall finds it.
        StoreToStore(store, name.constData(), value);
    }
}

QLabel* TStoreEntryControl::CreateLabel(const QString& suffix, const QString& caption)
{
    auto* label = new QLabel(caption, this);
    label->setObjectName(objectName() + QLatin1Char('_') + suffix);
    // Children added after the panel is shown stay hidden unless shown here.
    if (isVisible()) label->show();
    return label;
}

QLineEdit* TStoreEntryControl::CreateEdit(const QString& suffix, const QString& text)
{
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(objectName() + QLatin1Char('_') + suffix);
    if (isVisible()) edit->show();
    return edit;
}

bool TStoreEntryControl::IsMyControl(const QWidget* control) const
{
    return control && control->parentWidget() == this;
}

void TStoreEntryControl::Resize()
{
    if (FAutoPosition) PositionControls();
}

bool TStoreEntryControl::event(QEvent* event)
{
    // Polished just before it is first shown: the subclass is complete by then.
    if (event->type() == QEvent::Polish && FControlsPending) {
        FControlsPending = false;
        CreateControls();
        Resize();
    }
    return QFrame::event(event);
}

void TStoreEntryControl::resizeEvent(QResizeEvent* event)
{
    // The controls are laid out before the base handles the resize.
    Resize();
    QFrame::resizeEvent(event);
}

// ---------------------------------------------------------------------------

TColoredStoreEntryControl::TColoredStoreEntryControl(QWidget* parent) : TStoreEntryControl(parent) { }

QLabel* TColoredStoreEntryControl::zlabColor() const
{
    return IsMyControl(FColorLabel) ? FColorLabel.data() : nullptr;
}

namespace {

void ShowIn(QLabel* label, const QColor& color)
{
    if (!label) return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

} // namespace

void TColoredStoreEntryControl::SetzlabColor(QLabel* label)
{
    FColorLabel = label;
    // A newly given label takes the current colour at once.
    ShowIn(label, FColor);
}

void TColoredStoreEntryControl::SetColor(const QColor& color)
{
    if (color == FColor) return;
    FColor = color;
    // zlabColor gives null for a label that is not the panel's, and ShowIn then does nothing.
    ShowIn(zlabColor(), color);
    ColorChanged();
}
