/*
 * Builds the trigger function manager on the table row for class id 25; the lookup result is
 * dereferenced at once.
 */
#include "units/ZTriggerFunctionManager.h"

#include "core/ZObjectManagerTable.h"
#include "units/ZTriggerFunction.h"

template <> ZAVEX_API ZTriggerFunctionManager* ZSingleton<ZTriggerFunctionManager>::Instance = nullptr;

ZTriggerFunctionManager::ZTriggerFunctionManager()
    : ZTypedObjectManager<ZTriggerFunction>(*ZFindObjectManagerRow(25))
{}

ZTriggerFunctionManager::~ZTriggerFunctionManager() = default;
