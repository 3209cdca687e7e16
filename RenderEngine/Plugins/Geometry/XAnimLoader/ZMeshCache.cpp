#include "ZMeshCache.h"

#include "XFileReader.h"
#include "core/ZClassFarm.h"
#include "render/ZTexture.h"

#include <cassert>

ZMeshCache::~ZMeshCache()
{
    // The module is never unloaded; a cache destroyed with entries (tests) still gives its textures back.
    for (auto& [name, entry] : m_Entries)
        ReleaseTextures(*entry);
}

ZMeshCache& ZMeshCache::Module()
{
    // Never destroyed: the module is never unloaded, and at exit the texture managers may be gone.
    static ZMeshCache* cache = new ZMeshCache();
    return *cache;
}

std::string ZMeshCache::TextureName(const std::string& file)
{
    const size_t slash = file.find_last_of("/\\");
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.erase(dot);
    return "Anim\\" + base + ".DDS";
}

ZMESHCACHEENTRY* ZMeshCache::Acquire(const std::string& name, const void* data, size_t length, std::string& error)
{
    const auto found = m_Entries.find(name);
    if (found != m_Entries.end()) {
        ++found->second->RefCount;
        return found->second.get();
    }
    auto entry = std::make_unique<ZMESHCACHEENTRY>();
    if (!XFileReader::Read(data, length, entry->Model, error))
        return nullptr;
    entry->Name = name;
    entry->RefCount = 1;
    for (const XMeshContainer& container : entry->Model.Containers)
        if (container.IsSkinned())
            entry->BoneCount = static_cast<int32_t>(container.BoneNames.size());
    for (XMeshContainer& container : entry->Model.Containers)
        for (XSubset& subset : container.Subsets) {
            if (subset.TextureFile.empty())
                continue;
            const std::string texture = TextureName(subset.TextureFile);
            ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZTexture::ClassID, texture.c_str());
            subset.Texture = dynamic_cast<ZTexture*>(object);
            if (object && !subset.Texture)
                object->Release();
        }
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
    ReleaseTextures(*entry);
    m_Entries.erase(found);
}

const ZMESHCACHEENTRY* ZMeshCache::Find(const std::string& name) const
{
    const auto found = m_Entries.find(name);
    return found == m_Entries.end() ? nullptr : found->second.get();
}

void ZMeshCache::ReleaseTextures(ZMESHCACHEENTRY& entry)
{
    for (XMeshContainer& container : entry.Model.Containers)
        for (XSubset& subset : container.Subsets)
            if (subset.Texture) {
                subset.Texture->Release();
                subset.Texture = nullptr;
            }
}
