// XAnimLoader: the geometry plug-in (type 0) that turns DirectX ".x" files into animated, skinned meshes
// (ZMesh_XAnimLoader). One class: the importer "X File Animation Geometry Import", class id 0xFD000009.
#include "XAnimLoader.h"

#include "ZMeshCache.h"
#include "ZMesh_XAnimLoader.h"

#include "ZWinTypes.h"
#include "core/ZClassFarm.h"
#include "core/ZFile.h"
#include "core/ZFileReadScope.h"
#include "core/ZLog.h"
#include "core/ZPlugin.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZShader.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

namespace {
// Detect reads at most this many characters of a name; strnlen stops there even if no terminator
// has been met.
constexpr size_t MaxNameLength = 259;

// Gives the class farm's reference on the effect back on every path out of Load.
class EffectLease
{
public:
    EffectLease()
    {
        // The cast decides whether the farm's object can be used: one of another class is released
        // on the spot, so m_Shader is either null or a reference the destructor has to give back.
        ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZShader::ClassID, "MultiAnimation");
        m_Shader = dynamic_cast<ZShader*>(object);
        if (object && !m_Shader)
            object->Release();
    }
    ~EffectLease()
    {
        if (m_Shader)
            m_Shader->Release();
    }
    // A copy would make two destructors release the one reference.
    EffectLease(const EffectLease&) = delete;
    EffectLease& operator=(const EffectLease&) = delete;

    // Null both without an effect and for an effect without source; Length is 0 in the same cases,
    // so the two agree.
    const char* Source() const { return m_Shader ? static_cast<const char*>(m_Shader->GetSource()) : nullptr; }
    long Length() const { return m_Shader && m_Shader->GetSource() ? m_Shader->GetSourceLen() : 0; }

private:
    ZShader* m_Shader = nullptr;
};

static_assert(std::is_base_of_v<ZPlugin, ZPlugin_XAnimLoader>);
static_assert(std::is_base_of_v<ZPluginClassDesc, ZPluginClassDesc_XAnimLoader>);
} // namespace

int ZGeometryIO_XAnimLoader::Detect(const char* fileName)
{
    if (!fileName)
        return 0;
    std::string name(fileName, strnlen(fileName, MaxNameLength));
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string extension;
    // Without this test a name of one or no characters would make size - 2 wrap to a huge index.
    if (name.size() > 1) {
        const size_t dot = name.rfind('.', name.size() - 2);
        if (dot != std::string::npos)
            extension = name.substr(dot + 1);
    }
    return extension.empty() || extension == "X" ? 1 : 0;
}

long ZGeometryIO_XAnimLoader::Load(ZSceneManager*, ZFile* file, ZRenderDevice* device, ZObject** object)
{
    // The result is nulled before file is looked at, so a caller who gave a place for it finds
    // null there on the later failures.
    if (!object)
        return E_FAIL;
    *object = nullptr;
    if (!file)
        return E_FAIL;
    // The lease lasts until Load returns, so the shader is still referenced while the mesh is
    // constructed from its source.
    EffectLease effect;
    ZFileReadScope open(file);
    if (!open.IsOpen()) {
        ZLog::ReportError("Can't open mesh file %s", file->GetName());
        return E_FAIL;
    }
    const size_t length = open.Length();
    std::string error;
    ZMeshCache& cache = ZMeshCache::Module();
    ZMESHCACHEENTRY* entry = cache.Acquire(file->GetName(), file->GetDataPtr(), length, error);
    if (!entry) {
        ZLog::ReportError("Bad mesh file %s: %s", file->GetName(), error.c_str());
        return E_FAIL;
    }
    if (!effect.Source())
        ZLog::ReportError("Mesh %s: no effect MultiAnimation, it is not drawn", file->GetName());
    ZMesh_XAnimLoader* mesh = new (std::nothrow) ZMesh_XAnimLoader(
        entry, cache, device ? device : ZRenderDriver::RenderDevice, effect.Source(), effect.Length());
    // When new yields null, no constructor has run to take the entry, so Acquire is paired with
    // Release here.
    if (!mesh) {
        cache.Release(entry);
        return E_FAIL;
    }
    *object = mesh;
    return 0;
}

long ZGeometryIO_XAnimLoader::Save(ZSceneManager*, ZFile*)
{
    return 0;
}

long ZavexPluginFunction(ZPlugin** plugin)
{
    return ZPlugin_XAnimLoader::Create(plugin, XAnimLoaderClassID, XAnimLoaderVersion,
                                       "X File Animation Geometry Import");
}
