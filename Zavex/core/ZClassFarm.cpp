#include "core/ZClassFarm.h"

#include "core/ZObject.h"
#include "core/ZObjectManager.h"

template<> ZAVEX_API ZClassFarm* ZSingleton<ZClassFarm>::Instance = nullptr;

ZClassFarm::ZClassFarm() : m_IdCounter(0)
{
    Init();
}

ZClassFarm::~ZClassFarm() = default;

int ZClassFarm::Init()
{
    m_IdCounter = 0;
    m_Managers.clear();
    return 1;
}

void ZClassFarm::RegisterManager(ZObjectManager* m)
{
    if (m && m->UnloadAll() != 0)
        m_Managers[m->m_ClassID] = m;
}

void ZClassFarm::ReleaseManager(ZTCLSID classId)
{
    m_Managers.erase(classId);
}

void ZClassFarm::ReleaseManager(ZObjectManager* m)
{
    if (m)
        ReleaseManager(m->m_ClassID);
}

ZObjectManager* ZClassFarm::GetManager(ZTCLSID classId)
{
    return FindObjectManager(classId);
}

ZObjectManager* ZClassFarm::FindObjectManager(ZTCLSID classId)
{
    const auto it = m_Managers.find(classId);
    return it == m_Managers.end() ? nullptr : it->second;
}

ZObject* ZClassFarm::GetObjectA(ZTCLSID classId, const char* name)
{
    if (!name || !*name)
        return nullptr;
    ZObjectManager* manager = FindObjectManager(classId);
    return manager ? manager->GetObject(name) : nullptr;
}

ZObject* ZClassFarm::CloneObject(ZObject* obj, const char* newName)
{
    if (!obj)
        return nullptr;
    ZObjectManager* manager = FindObjectManager(obj->GetClassID());
    return manager ? manager->CloneObject(obj, newName) : nullptr;
}
