// TStoreComponent: a non-visual component that owns one Pixcore store, for
// store views and entry panels to share.
#pragma once

#include <QObject>
#include <QString>

#include "imaging/pix_store.h"

class TStoreComponent : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString StoreName READ StoreName WRITE SetStoreName)
    Q_PROPERTY(bool AllocStore READ AllocStore WRITE SetAllocStore)

public:
    explicit TStoreComponent(QObject* parent = nullptr);

    QString StoreName() const { return FStoreName; }
    bool AllocStore() const { return FAllocStore; }
    // The store, null while AllocStore is off.
    StoreStruct* StoreData() const { return FStoreData.get(); }

    // Renames the store too.
    void SetStoreName(const QString& name);
    // On: a new, empty store under StoreName; off: the store is deleted.
    void SetAllocStore(bool on);

private:
    QString FStoreName;
    bool FAllocStore = false;
    StoreOwner FStoreData;
};
