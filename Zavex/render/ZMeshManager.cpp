/*
 * Finds, loads and shares meshes by name, leaving the reading of mesh files to the geometry-import
 * plug-ins. A request for a DirectX mesh goes straight to LoadObject, while other names pass
 * through the base manager's GetObject. LoadObject turns the name into a file name, picks the
 * search path and offers one leased file object to the importers in index order until one yields a
 * mesh. The scene source is state shared by the whole file and is asked again at each import.
 */
#include "render/ZMeshManager.h"
#include "render/IGameHost.h"

#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZGeometryIO.h"
#include "core/ZLog.h"
#include "core/ZObjectManagerTable.h"
#include "core/ZPluginManager.h"
#include "render/ZRenderDriver.h"
#include "render/ZResourceLog.h"

#include <cstring>

template <> ZAVEX_API ZMeshManager* ZSingleton<ZMeshManager>::Instance = nullptr;

namespace {
ZSceneManager* (*s_sceneSource)() = nullptr;

// The fallback row serves when the object manager table has no entry for the mesh class id, so the
// constructor gets a valid row either way.
const ZObjectManagerRow& MeshRow()
{
    static const ZObjectManagerRow fallback{ZMesh::ClassID, "mvo", ZFSP_MESHES, false, ZMS_ENGINE, nullptr};
    const ZObjectManagerRow* row = ZFindObjectManagerRow(ZMesh::ClassID);
    return row ? *row : fallback;
}

// Gives the file object back to the file system on every path out of the factory.
class FileLease
{
public:
    FileLease()
        : m_File(ZFileSystem::GetInstance().Create())
    {}
    ~FileLease()
    {
        if (m_File)
            ZFileSystem::GetInstance().Destroy(m_File);
    }
    FileLease(const FileLease&) = delete;
    FileLease& operator=(const FileLease&) = delete;

    ZFile* Get() const { return m_File; }

private:
    ZFile* m_File;
};

// Asks importer index of type 0 for the file; the mesh it made, or null.
ZMesh* TryImporter(const ZPluginManager& plugins, unsigned long index, ZFile* file, const std::string& fileName)
{
    auto* importer = static_cast<ZGeometryIO*>(plugins.CreateInstanceIndexed(index, ZPLUGIN_GEOMETRY_IO));
    if (!importer)
        return nullptr;
    ZObject* object = nullptr;
    // Only a Detect result of exactly 1 leads to Load, and Load reports success with 0.
    if (importer->Detect(fileName.c_str()) == 1 &&
        importer->Load(s_sceneSource ? s_sceneSource() : nullptr, file, ZRenderDriver::RenderDevice, &object) != 0)
        object = nullptr; // a failed load hands nothing over
    delete importer;
    // The same file object goes to the next importer, so it must not stay open from this attempt.
    if (file->IsOpen())
        file->Close();
    ZMesh* mesh = dynamic_cast<ZMesh*>(object);
    if (object && !mesh) {
        ZLog::ReportError("Geometry importer %lu made no mesh of %s", index, fileName.c_str());
        object->Release();
    }
    return mesh;
}
} // namespace

void ZTypedObjectManager<ZMesh>::SetSceneSource(ZSceneManager* (*source)())
{
    s_sceneSource = source;
}

bool ZTypedObjectManager<ZMesh>::IsXMeshName(const char* name)
{
    // The match may lie anywhere in the name, not just at its end: "tank.x" and "tank.xtra.mvo"
    // both count.
    return name && (std::strstr(name, ".x") || std::strstr(name, ".X"));
}

std::string ZTypedObjectManager<ZMesh>::MeshFileName(const char* name)
{
    if (!name)
        return std::string();
    // "rock" becomes "rock.mvo", while "rock.mvo" and "rock.x" stay as they are.
    if (IsXMeshName(name) || std::strstr(name, ".mvo") || std::strstr(name, ".MVO"))
        return name;
    return std::string(name) + ".mvo";
}

ZObject* ZTypedObjectManager<ZMesh>::CreateObject(unsigned long)
{
    return ZCreateManagedObject<ZMesh>(m_ClassID);
}

ZObject* ZTypedObjectManager<ZMesh>::GetObject(const char* name)
{
    if (!name || !*name)
        return nullptr;
    // Each DirectX mesh is an object of its own (the plug-in shares the frame data behind them).
    if (IsXMeshName(name))
        return LoadObject(name);
    return ZObjectManager::GetObject(name);
}

ZObject* ZTypedObjectManager<ZMesh>::CloneObject(ZObject* source, const char*)
{
    if (!source || !dynamic_cast<ZMesh*>(source))
        return nullptr;
    // A clone is the same mesh with one more reference, so a change made through one holder shows
    // for all.
    source->AddRef();
    return source;
}

ZObject* ZTypedObjectManager<ZMesh>::LoadObject(const char* name)
{
    if (!name || !*name)
        return nullptr;
    const std::string fileName = MeshFileName(name);
    if (!IsSafeObjectName(name) || fileName.size() >= ZTPath::MaxPath) {
        // The name may be overlong here, so the message prints at most 300 characters of it.
        ZLog::ReportError("Can't load mesh : %.300s", fileName.c_str());
        return nullptr;
    }
    const ZTFILESYSPATH kind = IsXMeshName(name) ? ZFSP_XMESHES : m_PathKind;

    ZMesh* mesh = nullptr;
    {
        // The lease ends with this block, also on the early return below.
        FileLease lease;
        ZFile* file = lease.Get();
        if (file) {
            file->SetPathFilter(kind);
            file->SetName(fileName.c_str());
            ZPluginManager* plugins = ZGetGameHost().GetPluginManager();
            const unsigned long importers = plugins ? plugins->TypeCount(ZPLUGIN_GEOMETRY_IO) : 0;
            if (importers == 0)
                return nullptr;
            for (unsigned long i = 0; i < importers && !mesh; ++i)
                mesh = TryImporter(*plugins, i, file, fileName);
        }
    }
    if (!mesh) {
        ZLog::ReportError("Can't load mesh : %s", fileName.c_str());
        return nullptr;
    }
    ZResourceLogInfo("Loaded mesh : %s", fileName.c_str());
    // The mesh keeps the requested name, without an added extension: "rock", not "rock.mvo".
    mesh->SetName(name);
    return mesh;
}

bool ZTypedObjectManager<ZMesh>::Save(ZObject*, const char*)
{
    return false;
}

ZMeshManager::ZMeshManager()
    : ZTypedObjectManager<ZMesh>(MeshRow())
{}

ZMeshManager::~ZMeshManager() = default;
