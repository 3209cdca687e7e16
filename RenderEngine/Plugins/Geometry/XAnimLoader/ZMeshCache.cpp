#include "ZMeshCache.h"

#include "ZAllocateHierarchy_XAnimLoader.h"

#include <cassert>

ZMeshCache::~ZMeshCache()
{
    // The module is never unloaded; a cache destroyed with entries (tests) still gives its textures back.
    for (auto& [name, entry] : m_Entries)
        ZAllocateHierarchy_XAnimLoader(*entry).DestroyHierarchy();
}

ZMeshCache& ZMeshCache::Module()
{
    // Never destroyed: the module is never unloaded, and at exit the texture managers may be gone.
    static ZMeshCache* cache = new ZMeshCache();
    return *cache;
}

ZMESHCACHEENTRY* ZMeshCache::Acquire(const std::string& name, const void* data, size_t length, std::string& error)
{
    const auto found = m_Entries.find(name);
    if (found != m_Entries.end()) {
        ++found->second->RefCount;
        return found->second.get();
    }
    auto entry = std::make_unique<ZMESHCACHEENTRY>();
    if (!ZAllocateHierarchy_XAnimLoader(*entry).CreateHierarchy(data, length, error))
        return nullptr;
    entry->Name = name;
    entry->RefCount = 1;
    entry->Master = std::make_unique<XAnimationController>(entry->Model);
    ZMESHCACHEENTRY* made = entry.get();
    m_Entries.emplace(name, std::move(entry));
    return made;
}

void ZMeshCache::Release(ZMESHCACHEENTRY* entry)
{
    if (!entry)
        return;
    assert(entry->RefCount > 0);
    if (--entry->RefCount > 0)
        return;
    const auto found = m_Entries.find(entry->Name);
    if (found == m_Entries.end() || found->second.get() != entry)
        return;
    ZAllocateHierarchy_XAnimLoader(*entry).DestroyHierarchy();
    m_Entries.erase(found);
}

const ZMESHCACHEENTRY* ZMeshCache::Find(const std::string& name) const
{
    const auto found = m_Entries.find(name);
    return found == m_Entries.end() ? nullptr : found->second.get();
}
