#pragma once
// The mesh manager (class id 15, "mvo", search-path kind 8) and the mesh factory.
//
// The engine reads no mesh file itself. LoadObject hands the file to the geometry-import plug-ins (type 0)
// of the facade's plug-in manager in their registered order: the first importer whose Detect accepts the
// file name and whose Load gives back a mesh wins. Names:
// - a name containing ".x" or ".X" anywhere is a DirectX mesh: the file is the name as given, searched in
//   path kind 7; such meshes are loaded afresh on every request and never held, each its own object;
// - a name containing ".mvo" or ".MVO" is the file name itself; any other name gets ".mvo" appended; both
//   are searched in path kind 8, held by the manager and shared: GetObject gives the held mesh with one
//   more reference.
// The mesh is named as requested ("tank" and "tank.mvo" are two meshes). Cloning gives the same mesh with
// one more reference; meshes are never written as object files.
//
// The importer gets an unopened file object (path filter and name set) that it opens and closes; the file
// object is given back on every path. It also gets the running scene as an opaque pointer, from the source the
// facade installs at start-up (SetSceneSource; null without one). A result that is not a mesh is refused and given
// back. Failures go to the error log ("Can't load mesh : %s"), except when no geometry plug-in is registered at all.
//
// ZTypedObjectManager<ZMesh> is specialised here: code that names it includes this header.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"
#include "render/ZMesh.h"

#include <string>

class ZSceneManager;

template <> class ZAVEX_API ZTypedObjectManager<ZMesh> : public ZObjectManager
{
public:
    using ZObjectManager::ZObjectManager;

    // Where importers get the scene they are handed (borrowed; null: importers get null).
    static void SetSceneSource(ZSceneManager* (*source)());

    // True when name stands for a DirectX mesh (it contains ".x" or ".X").
    static bool IsXMeshName(const char* name);
    // The file a mesh name is read from (see the banner).
    static std::string MeshFileName(const char* name);

    // A new mesh with one reference for the caller.
    /* 3 */ ZObject* CreateObject(unsigned long param) override;
    // DirectX names: a new mesh every time, not held. Other names: the held mesh, or the one loaded and then
    // held; one reference is added for the caller either way. Null when nothing loads.
    /* 4 */ ZObject* GetObject(const char* name) override;
    // The same mesh with one more reference (null for null or a non-mesh).
    /* 5 */ ZObject* CloneObject(ZObject* source, const char* name) override;
    // The mesh factory: a new mesh from the file of that name, named name, with one reference for the
    // caller; not held. Null when no importer loads it.
    /* 6 */ ZObject* LoadObject(const char* name) override;
    // Meshes are never written: nothing is done and false is returned.
    /* 8 */ bool Save(ZObject* object, const char* functionName) override;
};

class ZAVEX_API ZMeshManager final : public ZTypedObjectManager<ZMesh>, public ZSingleton<ZMeshManager>
{
public:
    // The manager of table row 15.
    ZMeshManager();
    ~ZMeshManager() override;
};

template <> ZAVEX_API ZMeshManager* ZSingleton<ZMeshManager>::Instance;
