#include "controls/storecomponent.h"

#include "imaging/pixstore.h"

TStoreComponent::TStoreComponent(QObject* parent) : QObject(parent)
{
    SetAllocStore(true);
}

TStoreComponent::~TStoreComponent()
{
    DeleteStore(FStoreData);
}

void TStoreComponent::SetStoreName(const QString& name)
{
    if (name == FStoreName) return;
    FStoreName = name;
    if (FStoreData) RenameStore(FStoreData, name.toUtf8().constData());
}

void TStoreComponent::SetAllocStore(bool on)
{
    if (on == FAllocStore) return;
    FAllocStore = on;
    if (on) {
        FStoreData = NewStore(FStoreName.toUtf8().constData());
    } else {
        DeleteStore(FStoreData);
        FStoreData = nullptr;
    }
}
