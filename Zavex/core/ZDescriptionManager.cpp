/*
 * Keeps a list of shared description objects in step with their reference counts: a reference is
 * taken once the list has accepted an entry and given back once the entry is gone. Lists are
 * allocated without exceptions, so m_List may be null, and the methods treat that as an empty
 * manager.
 */
#include "core/ZDescriptionManager.h"

#include "core/DescriptionList.h"
#include "core/ZClassFarm.h"
#include "core/ZObject.h"

#include <new>
#include <vector>

ZDescriptionManager::ZDescriptionManager()
    : m_List(new (std::nothrow) DescriptionList())
{}

ZDescriptionManager::ZDescriptionManager(const ZDescriptionManager& other)
    : ZDescriptionManager()
{
    Copy(other);
}

ZDescriptionManager& ZDescriptionManager::operator=(const ZDescriptionManager& other)
{
    // Without this test, self-assignment would destroy the list it is about to copy.
    if (&other != this) {
        DestroyManager();
        m_List = new (std::nothrow) DescriptionList();
        Copy(other);
    }
    return *this;
}

ZDescriptionManager::~ZDescriptionManager()
{
    DestroyManager();
}

void ZDescriptionManager::Copy(const ZDescriptionManager& other)
{
    if (!other.m_List)
        return;
    // Adding puts each description at the head: add from the tail to keep the other's order.
    std::vector<ZObject*> descriptions;
    // The iteration position is kept in the list object, so a local copy is walked and the other
    // manager's list is left undisturbed.
    DescriptionList walk(*other.m_List);
    for (DescriptionListElement* e = walk.GetFirst(); e; e = walk.GetNext())
        descriptions.push_back(e->Description);
    for (auto it = descriptions.rbegin(); it != descriptions.rend(); ++it)
        AddDescription(*it);
}

void ZDescriptionManager::AddDescription(ZObject* d)
{
    // A refused duplicate must not gain a reference, as nothing would give it back.
    if (m_List && m_List->AddElement(d))
        d->AddRef();
}

void ZDescriptionManager::RemoveDescription(ZObject* d)
{
    if (d && m_List && m_List->RemoveElement(d))
        d->Release();
}

ZObject* ZDescriptionManager::GetDescription(const char* name, ZTCLSID classId)
{
    if (!m_List || !name)
        return nullptr;
    if (ZObject* listed = m_List->GetElement(name, classId))
        return listed;
    ZObject* loaded = ZClassFarm::GetInstance().LoadObject(classId, name);
    if (!loaded)
        return nullptr;
    // The load's reference becomes the manager's. A file that made a description of another, listed name
    // leaves that one listed.
    if (m_List->AddElement(loaded))
        return loaded;
    // The lookup uses the loaded object's own name and class, so it has to come before Release,
    // which may destroy that object.
    ZObject* listed = m_List->GetElement(loaded->GetName(), loaded->GetClassID());
    loaded->Release();
    return listed;
}

DescriptionList* ZDescriptionManager::GetDescriptionsByType(ZTCLSID classId) const
{
    auto* list = new (std::nothrow) DescriptionList();
    if (!list)
        return nullptr;
    list->SetOwnsElements(true);
    if (!m_List)
        return list;
    DescriptionList walk(*m_List);
    for (DescriptionListElement* e = walk.GetFirst(); e; e = walk.GetNext()) {
        if (e->Description && e->Description->GetClassID() == classId)
            list->AddElement(e->Description);
    }
    return list;
}

// Afterwards the manager has no list, and adding does nothing until an assignment creates a new
// one.
void ZDescriptionManager::DestroyManager()
{
    if (!m_List)
        return;
    DescriptionList* list = m_List;
    m_List = nullptr;
    // The pointers are saved first because deleting the list frees its element records; releasing
    // last means the list never holds an object that is already gone.
    std::vector<ZObject*> descriptions;
    for (DescriptionListElement* e = list->GetFirst(); e; e = list->GetNext())
        descriptions.push_back(e->Description);
    list->SetOwnsElements(true);
    delete list;
    for (ZObject* d : descriptions)
        d->Release();
}
