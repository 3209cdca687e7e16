/*
 * Turns shader names into effect files, loads and uploads them, and raises the first-render flag
 * on the shaders it knows. The sweep covers two lists: the manager's own m_Objects and a
 * program-wide list of shaders that were let go while something else still held a reference.
 * RemoveAllObjects moves the survivors from the first list to the second, and a shader's
 * destructor takes it out again through ForgetShader. The second list holds no references of its
 * own, so its pointers stay valid only because of that destructor call.
 */
#include "render/ZShaderManager.h"
#include "render/IGameHost.h"

#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "core/ZObjectManagerTable.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZResourceLog.h"

#include <algorithm>
#include <cstring>
#include <new>

template <> ZAVEX_API ZShaderManager* ZSingleton<ZShaderManager>::Instance = nullptr;

namespace {
// The fallback row serves when the table has no row for this class. It is static because a
// reference to it is returned.
const ZObjectManagerRow& ShaderRow()
{
    static const ZObjectManagerRow fallback{ZShader::ClassID, "fx", ZFSP_SHADERS, false, ZMS_ENGINE, nullptr};
    const ZObjectManagerRow* row = ZFindObjectManagerRow(ZShader::ClassID);
    return row ? *row : fallback;
}

// Shaders the manager let go while engine objects still used them. Never freed, so a shader destroyed
// during program exit still finds the list.
std::vector<ZShader*>& ReleasedShaders()
{
    static auto* shaders = new std::vector<ZShader*>();
    return *shaders;
}
} // namespace

void ZTypedObjectManager<ZShader>::SetFirstRenderAll()
{
    for (ZObject* object : m_Objects) {
        if (auto* shader = dynamic_cast<ZShader*>(object))
            shader->SetFirstRender(true);
    }
    for (ZShader* shader : ReleasedShaders())
        shader->SetFirstRender(true);
}

bool ZTypedObjectManager<ZShader>::RemoveAllShaders()
{
    RemoveAllObjects();
    // Only this path resets the sprite shader; RemoveAllObjects by itself, as the destructor calls
    // it, does not touch the device.
    if (ZRenderDevice* device = ZRenderDriver::RenderDevice)
        device->ResetSpriteShader();
    return true;
}

long ZTypedObjectManager<ZShader>::RemoveAllObjects()
{
    // A shader's destructor may reach this manager again: empty the array before releasing.
    std::vector<ZObject*> objects;
    objects.swap(m_Objects);
    // The swap left the array without its storage, so the starting capacity is reserved again.
    m_Objects.reserve(InitialCapacity);
    std::vector<ZShader*>& released = ReleasedShaders();
    for (ZObject* object : objects) {
        // The cast comes before Release, since the object may be gone afterwards. Only a shader
        // with references left is kept, and the search stops it from being listed twice.
        auto* shader = dynamic_cast<ZShader*>(object);
        if (object->Release() > 0 && shader && std::find(released.begin(), released.end(), shader) == released.end())
            released.push_back(shader);
    }
    return 1;
}

void ZTypedObjectManager<ZShader>::ForgetShader(const ZShader* shader)
{
    std::vector<ZShader*>& released = ReleasedShaders();
    released.erase(std::remove(released.begin(), released.end(), shader), released.end());
}

const std::vector<ZShader*>& ZTypedObjectManager<ZShader>::GetReleasedShaders()
{
    return ReleasedShaders();
}

std::string ZTypedObjectManager<ZShader>::EffectFileName(const char* name)
{
    return EffectFileName(name, ZRenderDriver::ShaderVersion, ZGetGameHost().GetShadowMapFiltering());
}

std::string ZTypedObjectManager<ZShader>::EffectFileName(const char* name, const char* version, bool filtering)
{
    if (!version)
        version = "";
    // For the name "Unit" with filtering on, version "20" gives "Unit20sf.fx" and version "11"
    // gives "Unit11.fx"; a null version gives "Unit.fx".
    std::string fileName = std::string(name ? name : "") + version;
    if (filtering && std::strcmp(version, "20") == 0)
        fileName += "sf";
    return fileName + ".fx";
}

ZObject* ZTypedObjectManager<ZShader>::CreateObject(unsigned long)
{
    return ZCreateManagedObject<ZShader>(m_ClassID);
}

ZObject* ZTypedObjectManager<ZShader>::CloneObject(ZObject* source, const char*)
{
    return ZShareManagedObject(source, m_ClassID);
}

ZObject* ZTypedObjectManager<ZShader>::LoadObject(const char* name)
{
    if (!name || !*name)
        return nullptr;
    // Built before the name check because the error message reports it.
    const std::string fileName = EffectFileName(name);
    if (!IsSafeObjectName(name)) {
        ZLog::ReportError("Can't find shader %s", fileName.c_str());
        return nullptr;
    }
    ZFileSystem* fs = ZFileSystem::GetInstancePtr();
    ZFile* file = fs ? fs->Create() : nullptr;
    if (!file)
        return nullptr;
    // The file is only named here, which must happen before its length is asked; LoadFromFile
    // opens and closes it.
    file->SetPathFilter(m_PathKind);
    file->SetName(fileName.c_str());

    ZShader* shader = nullptr;
    if (file->Length() == 0) {
        ZLog::ReportError("Can't find shader %s", fileName.c_str());
    } else {
        shader = new (std::nothrow) ZShader();
        if (shader) {
            shader->LoadFromFile(file);
            shader->SetName(name);
            if (shader->Upload() != 0)
                ZLog::ReportError("Can't upload shader %s", fileName.c_str());
            else
                ZResourceLogInfo("Loaded shader : %s", fileName.c_str());
        }
    }
    // Reached whether or not a shader was made. The shader holds its own copy of the text, so it
    // can outlive the file.
    fs->Destroy(file);
    return shader;
}

ZShaderManager::ZShaderManager()
    : ZTypedObjectManager<ZShader>(ShaderRow())
{}

ZShaderManager::~ZShaderManager()
{
    // The base destructor's RemoveAllObjects is not virtual there: let the shaders go here, so those still
    // used stay in the first-render sweep.
    ZTypedObjectManager<ZShader>::RemoveAllObjects();
}
