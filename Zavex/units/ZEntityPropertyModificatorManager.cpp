/*
 * Defines the manager's singleton pointer, null at start, and builds the manager from row 32 of
 * the manager table, which must exist.
 */
#include "units/ZEntityPropertyModificatorManager.h"

#include "core/ZObjectManagerTable.h"
#include "units/ZEntityPropertyModificator.h"

template <>
ZAVEX_API ZEntityPropertyModificatorManager* ZSingleton<ZEntityPropertyModificatorManager>::Instance = nullptr;

ZEntityPropertyModificatorManager::ZEntityPropertyModificatorManager()
    : ZTypedObjectManager<ZEntityPropertyModificator>(*ZFindObjectManagerRow(32))
{}

ZEntityPropertyModificatorManager::~ZEntityPropertyModificatorManager() = default;
