#pragma once
// ZMeshCache: the plug-in's table of loaded ".x" files, one entry per file name (exact, case-sensitive),
// shared by every mesh object made from that file. The first Acquire of a name fills an entry from the bytes
// (ZAllocateHierarchy_XAnimLoader: the model and its textures) and makes the master controller; later ones
// only count. The entry is freed, its textures
// released, when its last user calls Release. Entries are not limited in number or name length.
//
// Module-wide (Module()), main thread only.
#include "ZMESHCACHEENTRY.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

class ZMeshCache
{
public:
    ZMeshCache() = default;
    ~ZMeshCache();
    ZMeshCache(const ZMeshCache&) = delete;
    ZMeshCache& operator=(const ZMeshCache&) = delete;

    // The entry of name with one more user: found, or read from the bytes. Null with the reason when the
    // bytes are not a readable model. Borrowed; give it back with Release.
    ZMESHCACHEENTRY* Acquire(const std::string& name, const void* data, size_t length, std::string& error);
    // One user less; the last frees the entry.
    void Release(ZMESHCACHEENTRY* entry);
    // The entry of name, or null. Borrowed.
    const ZMESHCACHEENTRY* Find(const std::string& name) const;
    size_t Count() const { return m_Entries.size(); }

    // The module's cache.
    static ZMeshCache& Module();

private:
    std::map<std::string, std::unique_ptr<ZMESHCACHEENTRY>> m_Entries;
};
