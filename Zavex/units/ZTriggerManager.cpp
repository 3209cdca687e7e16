/*
 * Sets up the trigger manager from the table row for class id 16 and answers every object load
 * with null.
 */
#include "units/ZTriggerManager.h"

#include "core/ZObjectManagerTable.h"
#include "units/ZTrigger.h"

template <> ZAVEX_API ZTriggerManager* ZSingleton<ZTriggerManager>::Instance = nullptr;

ZTriggerManager::ZTriggerManager()
    : ZTypedObjectManager<ZTrigger>(*ZFindObjectManagerRow(16))
{}

ZTriggerManager::~ZTriggerManager() = default;

ZObject* ZTriggerManager::LoadObject(const char*)
{
    return nullptr;
}
