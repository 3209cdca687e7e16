/*
 * Finds texture files by name and has the render device read them. The static detail suffix and
 * shift are shared by the whole engine; LoadObject uses the suffix to try a detail variant before
 * the plain name. When a file exists but yields no texture, DamageOf examines it again just to
 * word the error.
 */
#include "render/ZTextureManager.h"

#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "core/ZObjectManagerTable.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZResourceLog.h"
#include "ZDDSImage.h"

#include <cstring>
#include <string>

template <> ZAVEX_API ZTextureManager* ZSingleton<ZTextureManager>::Instance = nullptr;

char ZTypedObjectManager<ZTexture>::DetailSuffix[3] = "";
int ZTypedObjectManager<ZTexture>::DetailShift = 0;

namespace {
struct DetailRow
{
    const char* Suffix;
    int Shift;
};

// The row number is the detail level, so the order must match ZTEXTUREDETAIL.
constexpr DetailRow DetailTable[] = {
    {"ul", 0}, // ZTD_ULTRA
    {"hi", 0}, // ZTD_HIGH
    {"me", 1}, // ZTD_MEDIUM
    {"lo", 2}, // ZTD_LOW
};

constexpr size_t ExtensionLength = 4; // ".dds"

const ZObjectManagerRow& TextureRow()
{
    // Static because the function returns a reference; it serves when the manager table has no
    // texture row.
    static const ZObjectManagerRow fallback{ZTexture::ClassID, "dds", ZFSP_TEXTURES, false, ZMS_ENGINE, nullptr};
    const ZObjectManagerRow* row = ZFindObjectManagerRow(ZTexture::ClassID);
    return row ? *row : fallback;
}
} // namespace

bool ZTypedObjectManager<ZTexture>::SetDetailLevel(unsigned long level)
{
    if (level < std::size(DetailTable)) {
        std::strncpy(DetailSuffix, DetailTable[level].Suffix, sizeof(DetailSuffix) - 1);
        // strncpy writes no terminator when the text fills the space it is given, so the last byte
        // is set here.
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
    // At level 2 rock.dds keeps its first four characters and becomes rockme.dds. The extension is
    // cut by length alone, whatever it is.
    return std::string(name, length - ExtensionLength) + DetailSuffix + ".dds";
}

namespace {
// Why a texture file that exists did not load: the picture reader's reason for a DDS file.
std::string DamageOf(ZFile& file)
{
    if (!file.Open(ZFM_READ))
        return "it does not open";
    // The position reached by seeking toward the maximum length serves as the file's length.
    file.Seek(ZFile::MaxLength, ZFS_SET);
    const long length = file.Tell();
    file.Seek(0, ZFS_SET);
    std::string reason = "not a picture the device reads";
    // The length test comes first so that the comparison does not read past a shorter file.
    if (length >= 4 && std::memcmp(file.GetDataPtr(), "DDS ", 4) == 0) {
        ZDDSImage image;
        // A picture that decodes here is sound as far as the reader can tell, which leaves the
        // device as the cause.
        if (!image.Decode(file.GetDataPtr(), static_cast<size_t>(length)))
            reason = image.GetError();
        else
            reason = "the device refused it";
    }
    file.Close();
    return reason;
}
} // namespace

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
    // Checked before a file object is created, so this return has nothing to destroy.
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
    const bool hasVariant = !variant.empty() && file->Exists(variant.c_str());
    const bool exists = hasVariant || file->Exists(name);
    // Set even when neither file exists, because the error message below takes its path from the
    // file object.
    file->SetName(hasVariant ? variant.c_str() : name);

    ZTexture* texture = nullptr;
    ZRenderDevice* device = ZRenderDriver::RenderDevice;
    if (device && exists)
        device->LoadTexture(file, &texture);

    const std::string shown = ZFileSystem::ShownPath((std::string(file->GetPath()) + file->GetName()).c_str());
    if (texture) {
        // The requested name is stored, not the variant's, so a texture keeps one name at every
        // detail level.
        texture->SetName(name);
        ZResourceLogInfo("Loaded texture: %s", shown.c_str());
    } else if (!exists) {
        ZLog::ReportError("Can't find texture %s (no such file)", shown.c_str());
    } else if (device) {
        // DamageOf reopens the file, so this must stay ahead of Destroy. Without a render device
        // an existing file gives null and no message.
        ZLog::ReportError("Can't load texture %s: damaged (%s)", shown.c_str(), DamageOf(*file).c_str());
    }
    fs->Destroy(file);
    return texture;
}

ZTextureManager::ZTextureManager()
    : ZTypedObjectManager<ZTexture>(TextureRow())
{
    // The suffix is static, so a level chosen before the manager is constructed loses it;
    // SetDetailLevel belongs after construction.
    DetailSuffix[0] = 0;
}

ZTextureManager::~ZTextureManager() = default;
