/*
 * Builds the manager of GUI sheets from the object manager table's row for class id 29.
 */
#include "gui/ZGUIManager.h"

#include "core/ZObjectManagerTable.h"
#include "gui/ZGUI.h"

template <> ZAVEX_API ZGUIManager* ZSingleton<ZGUIManager>::Instance = nullptr;

ZGUIManager::ZGUIManager()
    : ZTypedObjectManager<ZGUI>(*ZFindObjectManagerRow(29))
{}

ZGUIManager::~ZGUIManager() = default;
