/*
 * Routes each request by class id: FindObjectManager looks the manager up in the map, the manager
 * does the work, and the farm then stamps a fresh object id on the result where the manager's id
 * flag asks for it. Managers enter the map through RegisterManager, either directly or from the
 * table rows of a start-up stage. Destroy empties the map and deletes what was registered. The id
 * counter belongs to the farm, while the source of the active player is shared at file level and
 * can be installed before a farm exists.
 */
#include "core/ZClassFarm.h"

#include "core/ZObject.h"
#include "core/ZObjectManager.h"
#include "core/ZObjectID.h"

template <> ZAVEX_API ZClassFarm* ZSingleton<ZClassFarm>::Instance = nullptr;

ZClassFarm::ZClassFarm()
    : m_IdCounter(0)
{
    Init();
}

ZClassFarm::~ZClassFarm()
{
    Destroy();
}

int ZClassFarm::Init()
{
    // Any manager still in the map is dropped without being deleted, and ids start again from
    // counter 1, so calling this on a farm in use can repeat ids already given out.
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

ZObjectManager* ZClassFarm::GetManager(ZTCLSID classId) const
{
    return FindObjectManager(classId);
}

ZObjectManager* ZClassFarm::RegisterManagerOf(ZTCLSID classId)
{
    const ZObjectManagerRow* row = ZFindObjectManagerRow(classId);
    ZObjectManager* manager = row && row->Manager ? row->Manager() : nullptr;
    if (!manager)
        return nullptr;
    RegisterManager(manager);
    // RegisterManager reports nothing, so the lookup confirms the entry. It differs when UnloadAll
    // gave 0 and the manager was not entered, or when the manager's own class id is not the one
    // asked for.
    return FindObjectManager(classId) == manager ? manager : nullptr;
}

// Results are ignored, so a row whose manager is not registered does not stop the rows after it.
void ZClassFarm::RegisterManagers(ZMANAGERSTARTUP startup)
{
    size_t count = 0;
    const ZObjectManagerRow* rows = ZGetObjectManagerTable(&count);
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].Startup == startup)
            RegisterManagerOf(rows[i].ClassID);
    }
}

ZObjectManager* ZClassFarm::FindObjectManager(ZTCLSID classId) const
{
    const auto it = m_Managers.find(classId);
    return it == m_Managers.end() ? nullptr : it->second;
}

const char* ZClassFarm::GetObjectFileExtension(ZTCLSID classId) const
{
    ZObjectManager* manager = FindObjectManager(classId);
    return manager ? manager->GetFileExtension() : nullptr;
}

ZObject* ZClassFarm::GetObjectA(ZTCLSID classId, const char* name)
{
    if (!name || !*name)
        return nullptr;
    ZObjectManager* manager = FindObjectManager(classId);
    return manager ? manager->GetObject(name) : nullptr;
}

ZObject* ZClassFarm::ForbidenCreateObject(ZTCLSID classId, unsigned long param)
{
    ZObjectManager* manager = FindObjectManager(classId);
    ZObject* object = manager ? manager->CreateObject(param) : nullptr;
    // A missing manager also ends here, since object is then null, which makes the use of manager
    // below valid.
    if (!object)
        return nullptr;
    if (manager->m_IdFlag)
        object->SetObjID(CreateObjID(classId));
    object->SetClassID(classId);
    return object;
}

bool ZClassFarm::ForbidenAddObject(ZObject* obj)
{
    if (!obj)
        return false;
    const ZTCLSID classId = obj->GetClassID();
    ZObjectManager* manager = FindObjectManager(classId);
    if (!manager)
        return false;
    // A refused object still gets its new id and class id below; only the result tells the caller
    // whether the reference was taken over.
    const bool held = manager->AddObject(obj);
    if (manager->m_IdFlag)
        obj->SetObjID(CreateObjID(classId));
    obj->SetClassID(classId);
    return held;
}

ZObject* ZClassFarm::LoadObject(ZTCLSID classId, const char* name)
{
    ZObjectManager* manager = FindObjectManager(classId);
    ZObject* object = manager ? manager->LoadObject(name) : nullptr;
    if (object && manager->m_IdFlag)
        object->SetObjID(CreateObjID(classId));
    return object;
}

ZObject* ZClassFarm::CloneObject(ZTCLSID classId, const char* name, const char*)
{
    ZObjectManager* manager = FindObjectManager(classId);
    // FindObject is used rather than GetObject so that only a held object can serve as the source.
    ZObject* source = manager ? manager->FindObject(name) : nullptr;
    ZObject* copy = source ? manager->CloneObject(source, nullptr) : nullptr;
    if (copy && manager->m_IdFlag)
        copy->SetObjID(CreateObjID(classId));
    return copy;
}

ZObject* ZClassFarm::CloneObject(ZObject* obj, const char* newName)
{
    if (!obj)
        return nullptr;
    const ZTCLSID classId = obj->GetClassID();
    ZObjectManager* manager = FindObjectManager(classId);
    ZObject* copy = manager ? manager->CloneObject(obj, newName) : nullptr;
    if (copy && manager->m_IdFlag)
        copy->SetObjID(CreateObjID(classId));
    return copy;
}

long ZClassFarm::GetObjectsCount(ZTCLSID classId) const
{
    ZObjectManager* manager = FindObjectManager(classId);
    return manager ? static_cast<long>(manager->GetObjectCount()) : 0;
}

bool ZClassFarm::SaveObject(ZTCLSID classId, const char* name)
{
    ZObjectManager* manager = FindObjectManager(classId);
    return manager && manager->SaveObject(name);
}

bool ZClassFarm::SaveObject(ZObject* obj)
{
    if (!obj)
        return false;
    ZObjectManager* manager = FindObjectManager(obj->GetClassID());
    return manager && manager->Save(obj, nullptr);
}

bool ZClassFarm::GetInfo(ZTCLSID classId, int index, int* value, char** text)
{
    ZObjectManager* manager = FindObjectManager(classId);
    return manager && manager->GetInfo(index, value, text);
}

void ZClassFarm::RemoveAllManagerObjects()
{
    for (auto& entry : m_Managers)
        entry.second->RemoveAllObjects();
}

int ZClassFarm::Destroy()
{
    // Takes the first entry afresh on each pass, as the map shrinks. A second call finds it empty
    // and does nothing, so the destructor may follow an explicit Destroy.
    while (!m_Managers.empty()) {
        const auto first = m_Managers.begin();
        ZObjectManager* manager = first->second;
        manager->RemoveAllObjects();
        // The entry goes before the delete: a dying manager calls ForgetManager, which then finds
        // nothing to erase, and first is not left to be erased twice.
        m_Managers.erase(first);
        delete manager;
    }
    return 1;
}

void ZClassFarm::ForgetManager(ZObjectManager* m)
{
    ZClassFarm* farm = Instance;
    if (!farm || !m)
        return;
    const auto it = farm->m_Managers.find(m->m_ClassID);
    // The pointer is compared because another manager may have replaced m under the same class id;
    // that one must stay registered.
    if (it != farm->m_Managers.end() && it->second == m)
        farm->m_Managers.erase(it);
}

namespace {
ZClassFarm::ActivePlayerSource s_activePlayerSource = nullptr;
} // namespace

void ZClassFarm::SetActivePlayerSource(ActivePlayerSource source)
{
    s_activePlayerSource = source;
}

uint32_t ZClassFarm::CreateObjID(ZTCLSID classId)
{
    // Incremented before use, so the first id carries 1. With player 2 and class 22, the header's
    // bit layout gives 4096 + 1024 + 22 = 5142. Only 20 bits of the counter fit, so that part of
    // the id repeats after 1048576 ids.
    ++m_IdCounter;
    unsigned long player = 0;
    // player is cleared again on failure because the source may have written to it before
    // returning false.
    if (!s_activePlayerSource || !s_activePlayerSource(&player))
        player = 0;
    return ZObjectID::Make(m_IdCounter, static_cast<uint32_t>(player), classId);
}
