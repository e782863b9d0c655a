/*
 * Creates the named store when AllocStore comes on, deletes it when it goes off, and renames any
 * live store with StoreName.
 */
#include "controls/storecomponent.h"

TStoreComponent::TStoreComponent(QObject* parent) : QObject(parent)
{
    // FAllocStore starts false, so this call goes through and a store exists from construction.
    SetAllocStore(true);
}

void TStoreComponent::SetStoreName(const QString& name)
{
    if (name == FStoreName) return;
    FStoreName = name;
    if (FStoreData) RenameStore(FStoreData.get(), name.toUtf8().constData());
}

void TStoreComponent::SetAllocStore(bool on)
{
    if (on == FAllocStore) return;
    FAllocStore = on;
    FStoreData.reset(on ? NewStore(FStoreName.toUtf8().constData()) : nullptr);
}
