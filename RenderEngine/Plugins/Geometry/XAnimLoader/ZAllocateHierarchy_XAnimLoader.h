#pragma once
// ZAllocateHierarchy_XAnimLoader: fills one mesh-cache entry (ZMESHCACHEENTRY) from a file's bytes. It reads
// the frame hierarchy with its mesh containers (the reader adds normals where the file has none), notes the
// bone count of the skinned container and loads every subset's texture through the class farm ("Anim\" +
// the texture file's base name with ".DDS" for its extension); DestroyHierarchy gives the textures back.
// Main thread only, as the cache.
#include "ZMESHCACHEENTRY.h"

#include <cstddef>
#include <string>

class ZAllocateHierarchy_XAnimLoader
{
public:
    explicit ZAllocateHierarchy_XAnimLoader(ZMESHCACHEENTRY& entry)
        : m_Entry(entry)
    {}

    // Reads the model into the entry and loads its textures; false with the reason when the bytes are not
    // a readable model (the entry then holds no textures).
    bool CreateHierarchy(const void* data, size_t length, std::string& error);
    // Gives every texture of the entry back to the class farm.
    void DestroyHierarchy();

    // The texture an ".x" material's file name stands for: "Anim\" + base name + ".DDS".
    static std::string TextureName(const std::string& file);

private:
    void CreateMeshContainer(XMeshContainer& container);

    ZMESHCACHEENTRY& m_Entry;
};
