// TStoreEntryControl: the base of panels that show and edit one entry of a
// store. It holds a reference to the entry's value, checks its kind, creates
// a default value for a missing entry, and gives its subclasses named labels
// and edits. TColoredStoreEntryControl adds a colour and a label shown in it.
#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include "controls/storecomponent.h"

class QLineEdit;

class TStoreEntryControl : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString EntryName READ EntryName WRITE SetEntryName)
    Q_PROPERTY(TStoreComponent* Store READ Store WRITE SetStore)
    Q_PROPERTY(QLabel* zlabName READ zlabName WRITE SetzlabName)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(bool Locked MEMBER FLocked)
    Q_PROPERTY(bool zzAutoPosition READ zzAutoPosition WRITE SetzzAutoPosition)
    Q_PROPERTY(int zzLabelOffset READ zzLabelOffset WRITE SetzzLabelOffset)
    Q_PROPERTY(int zzVerticalGap READ zzVerticalGap WRITE SetzzVerticalGap)
    Q_PROPERTY(int zzHorizontalGap READ zzHorizontalGap WRITE SetzzHorizontalGap)
    Q_PROPERTY(QString Name READ objectName WRITE SetName)

public:
    enum TChangeNotificationReason { ChangedValue, ChangedColor };
    Q_ENUM(TChangeNotificationReason)

    explicit TStoreEntryControl(QWidget* parent = nullptr);

    QString EntryName() const { return FEntryName; }
    TStoreComponent* Store() const { return FStore; }
    // Null once the label is no longer a child of the panel.
    QLabel* zlabName() const;
    QColor BackColor() const { return FBackColor; }
    bool Locked() const { return FLocked; }
    bool zzAutoPosition() const { return FAutoPosition; }
    int zzLabelOffset() const { return FLabelOffset; }
    int zzVerticalGap() const { return FVerticalGap; }
    int zzHorizontalGap() const { return FHorizontalGap; }

    // Both read the entry again (StoreEntryChanged); SetStore even when the
    // component is the bound one already.
    void SetEntryName(const QString& name);
    void SetStore(TStoreComponent* store);
    void SetzlabName(QLabel* label);
    void SetBackColor(const QColor& color);
    void SetzzAutoPosition(bool on);
    void SetzzLabelOffset(int offset);
    void SetzzVerticalGap(int gap);
    void SetzzHorizontalGap(int gap);
    // Renames the panel and every child named after it ("a_lab" -> "x_lab").
    void SetName(const QString& name);

    // The value held (null: none); valid until the next SetAbstract.
    AbstractStruct* Abstract() const { return FAbstract.get(); }
    // Takes over `reference`: the held one is released and `reference` held
    // if CheckAbstractType accepts it, else released at once (the store keeps
    // its own reference) and entryIsOfBadType told.
    void SetAbstract(AbstractStruct* reference);

    // A label or edit on the panel named Name + "_" + suffix.
    QLabel* CreateLabel(const QString& suffix, const QString& caption);
    QLineEdit* CreateEdit(const QString& suffix, const QString& text);
    bool IsMyControl(const QWidget* control) const;

    // The panel's controls exist already: CreateControls is not run.
    void Loaded() { FControlsPending = false; }
    // Places the controls (when zzAutoPosition is on).
    void Resize();

signals:
    // For subclasses to tell; the base never does.
    void changed(TStoreEntryControl::TChangeNotificationReason reason);
    void entryIsOfBadType();
    // The entry is missing; a listener creates it instead of
    // CreateDefaultAbstract.
    void entryMissing();

protected:
    virtual void PositionControls() { }
    virtual void CreateControls() { }
    // Reads the entry: the stored value, else a default for a missing entry.
    virtual void StoreEntryChanged();
    virtual void AbstractChanged() { }
    // A new value (the caller's reference) for a missing entry, or null.
    virtual AbstractStruct* CreateDefaultAbstract() { return nullptr; }
    virtual bool CheckAbstractType(const AbstractStruct*) { return true; }

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString FEntryName;
    QPointer<TStoreComponent> FStore;
    QMetaObject::Connection FStoreGone;
    QPointer<QLabel> FNameLabel;
    QColor FBackColor;
    bool FLocked = false;
    bool FAutoPosition = true;
    int FLabelOffset = 2;
    int FVerticalGap = 4;
    int FHorizontalGap = 5;
    bool FControlsPending = true;
    AbstractOwner FAbstract;
};

class TColoredStoreEntryControl : public TStoreEntryControl {
    Q_OBJECT
    Q_PROPERTY(QLabel* zlabColor READ zlabColor WRITE SetzlabColor)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    explicit TColoredStoreEntryControl(QWidget* parent = nullptr);

    QLabel* zlabColor() const;
    QColor Color() const { return FColor; }
    void SetzlabColor(QLabel* label);
    // The colour label's text takes the colour.
    void SetColor(const QColor& color);

protected:
    virtual void ColorChanged() { }

private:
    QPointer<QLabel> FColorLabel;
    QColor FColor = QColor(0, 0, 0);
};
