/*
 * Fills a cache entry from a file's bytes and manages the texture references its subsets hold.
 * CreateHierarchy reads the model, then fetches textures container by container. Reading replaces
 * the entry's model, so DestroyHierarchy must run before a filled entry is read again, or the
 * references are lost.
 */
#include "ZAllocateHierarchy_XAnimLoader.h"

#include "XFileReader.h"
#include "core/ZClassFarm.h"
#include "render/ZTexture.h"

std::string ZAllocateHierarchy_XAnimLoader::TextureName(const std::string& file)
{
    const size_t slash = file.find_last_of("/\\");
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    // Only the last extension goes: "maps\skin.old.tga" becomes "Anim\skin.old.DDS".
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.erase(dot);
    return "Anim\\" + base + ".DDS";
}

bool ZAllocateHierarchy_XAnimLoader::CreateHierarchy(const void* data, size_t length, std::string& error)
{
    if (!XFileReader::Read(data, length, m_Entry.Model, error))
        return false;
    for (XMeshContainer& container : m_Entry.Model.Containers)
        CreateMeshContainer(container);
    return true;
}

void ZAllocateHierarchy_XAnimLoader::CreateMeshContainer(XMeshContainer& container)
{
    if (container.IsSkinned())
        m_Entry.BoneCount = static_cast<int32_t>(container.BoneNames.size());
    for (XSubset& subset : container.Subsets) {
        if (subset.TextureFile.empty())
            continue;
        const std::string texture = TextureName(subset.TextureFile);
        ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZTexture::ClassID, texture.c_str());
        subset.Texture = dynamic_cast<ZTexture*>(object);
        // An object of another type cannot be kept as a texture, so its reference is returned at
        // once.
        if (object && !subset.Texture)
            object->Release();
    }
}

void ZAllocateHierarchy_XAnimLoader::DestroyHierarchy()
{
    for (XMeshContainer& container : m_Entry.Model.Containers)
        for (XSubset& subset : container.Subsets)
            if (subset.Texture) {
                subset.Texture->Release();
                // Nulling the pointer makes a second call harmless.
                subset.Texture = nullptr;
            }
}
