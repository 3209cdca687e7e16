#include "render/ZTextureManager.h"

#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "core/ZObjectManagerTable.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZResourceLog.h"

#include <cstring>

template <> ZAVEX_API ZTextureManager* ZSingleton<ZTextureManager>::Instance = nullptr;

char ZTypedObjectManager<ZTexture>::DetailSuffix[3] = "";
int ZTypedObjectManager<ZTexture>::DetailShift = 0;

namespace {
struct DetailRow
{
    const char* Suffix;
    int Shift;
};

constexpr DetailRow DetailTable[] = {
    {"ul", 0}, // ZTD_ULTRA
    {"hi", 0}, // ZTD_HIGH
    {"me", 1}, // ZTD_MEDIUM
    {"lo", 2}, // ZTD_LOW
};

constexpr size_t ExtensionLength = 4; // ".dds"

const ZObjectManagerRow& TextureRow()
{
    static const ZObjectManagerRow fallback{ZTexture::ClassID, "dds", ZFSP_TEXTURES, false, ZMS_ENGINE, nullptr};
    const ZObjectManagerRow* row = ZFindObjectManagerRow(ZTexture::ClassID);
    return row ? *row : fallback;
}
} // namespace

bool ZTypedObjectManager<ZTexture>::SetDetailLevel(unsigned long level)
{
    if (level < std::size(DetailTable)) {
        std::strncpy(DetailSuffix, DetailTable[level].Suffix, sizeof(DetailSuffix) - 1);
        DetailSuffix[sizeof(DetailSuffix) - 1] = 0;
        DetailShift = DetailTable[level].Shift;
    }
    return true;
}

std::string ZTypedObjectManager<ZTexture>::DetailFileName(const char* name)
{
    const size_t length = name ? std::strlen(name) : 0;
    if (length < ExtensionLength)
        return std::string();
    return std::string(name, length - ExtensionLength) + DetailSuffix + ".dds";
}

ZObject* ZTypedObjectManager<ZTexture>::CreateObject(unsigned long)
{
    return ZCreateManagedObject<ZTexture>(m_ClassID);
}

ZObject* ZTypedObjectManager<ZTexture>::CloneObject(ZObject* source, const char*)
{
    return ZShareManagedObject(source, m_ClassID);
}

ZObject* ZTypedObjectManager<ZTexture>::LoadObject(const char* name)
{
    if (!name || !*name)
        return nullptr;
    if (!IsSafeObjectName(name)) {
        ZLog::ReportError("Can't find texture %s%s ", "", name);
        return nullptr;
    }
    ZFileSystem* fs = ZFileSystem::GetInstancePtr();
    ZFile* file = fs ? fs->Create() : nullptr;
    if (!file)
        return nullptr;
    file->SetPathFilter(m_PathKind);
    file->SetPath(m_PathKind);

    // The detail variant is preferred; the requested name is the fallback.
    const std::string variant = DetailFileName(name);
    file->SetName(!variant.empty() && file->Exists(variant.c_str()) ? variant.c_str() : name);

    ZTexture* texture = nullptr;
    if (ZRenderDevice* device = ZRenderDriver::RenderDevice)
        device->LoadTexture(file, &texture);

    if (texture) {
        texture->SetName(name);
        ZResourceLogInfo("Loaded texture: %s%s", file->GetPath(), name);
    } else {
        ZLog::ReportError("Can't find texture %s%s ", file->GetPath(), name);
    }
    fs->Destroy(file);
    return texture;
}

ZTextureManager::ZTextureManager()
    : ZTypedObjectManager<ZTexture>(TextureRow())
{
    DetailSuffix[0] = 0;
}

ZTextureManager::~ZTextureManager() = default;
