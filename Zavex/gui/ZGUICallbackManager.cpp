/*
 * Looks callbacks up among the objects the base manager already holds and adds a reference to a
 * hit, which the caller must release; an unknown name gives null.
 */
#include "gui/ZGUICallbackManager.h"

#include "core/ZObjectManagerTable.h"
#include "gui/ZGUICallback.h"

template <> ZAVEX_API ZGUICallbackManager* ZSingleton<ZGUICallbackManager>::Instance = nullptr;

ZGUICallbackManager::ZGUICallbackManager()
    : ZTypedObjectManager<ZGUICallback>(*ZFindObjectManagerRow(30))
{}

ZGUICallbackManager::~ZGUICallbackManager() = default;

ZObject* ZGUICallbackManager::GetObject(const char* name)
{
    ZObject* object = FindObject(name);
    if (object)
        object->AddRef();
    return object;
}

ZObject* ZGUICallbackManager::LoadObject(const char*)
{
    return nullptr;
}
