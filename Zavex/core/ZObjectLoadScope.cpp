/*
 * Keeps a chain of open scopes that records new objects in the innermost one and later releases
 * those nobody claimed. Scopes must close in reverse order of opening, because each destructor
 * restores the outer scope it saved.
 */
#include "core/ZObjectLoadScope.h"

#include "core/ZClassFarm.h"
#include "core/ZObject.h"
#include "core/ZObjectManager.h"

#include <algorithm>

namespace {
ZObjectLoadScope* g_Innermost = nullptr;
}

ZObjectLoadScope::ZObjectLoadScope()
    : m_Outer(g_Innermost)
{
    g_Innermost = this;
}

ZObjectLoadScope::~ZObjectLoadScope()
{
    g_Innermost = m_Outer;
    ReleaseUnclaimed(nullptr);
}

void ZObjectLoadScope::NoteCreated(ZObject* object)
{
    if (object && g_Innermost)
        g_Innermost->m_Created.push_back(object);
}

bool ZObjectLoadScope::Made(const ZObject* object) const
{
    return object && std::find(m_Created.begin(), m_Created.end(), object) != m_Created.end();
}

void ZObjectLoadScope::ReleaseUnclaimed(const ZObject* returned)
{
    std::vector<ZObject*> created;
    // The list is emptied before any release, so code re-entered from a destructor cannot release
    // an entry twice.
    created.swap(m_Created);
    for (ZObject* object : created) {
        if (object == returned)
            continue;
        const ZObjectManager* owner = ZClassFarm::GetInstance().GetManager(object->GetClassID());
        if (!owner || !owner->HoldsObject(object))
            object->Release();
    }
}
