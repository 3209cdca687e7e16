/*
 * Builds the trigger action manager on the object manager table's row for class id 27, which must
 * exist.
 */
#include "units/ZTriggerActionManager.h"

#include "core/ZObjectManagerTable.h"
#include "units/ZTriggerAction.h"

template <> ZAVEX_API ZTriggerActionManager* ZSingleton<ZTriggerActionManager>::Instance = nullptr;

ZTriggerActionManager::ZTriggerActionManager()
    : ZTypedObjectManager<ZTriggerAction>(*ZFindObjectManagerRow(27))
{}

ZTriggerActionManager::~ZTriggerActionManager() = default;
