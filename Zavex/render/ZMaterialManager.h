#pragma once
// The material manager (class id 17, "mat", search-path kind 16). Materials are found or loaded by name
// through ZClassFarm::GetObjectA(17, name); cloning gives the same material with one more reference, so
// users of a name share one material and its textures.
//
// A material file is an object file: a Lua script that creates the material, sets its properties by name
// and leaves it in the global "Loading_RetVal". The loader clears that global before the file runs (and
// puts the previous value back afterwards), so a file that sets nothing yields nothing rather than an
// object left there by an earlier load, and it accepts only a material (class id 17). A file that asks for
// its own material again while it runs (for instance as its own description) gets nothing from that inner
// request instead of running again without end.
//
// ZTypedObjectManager<ZMaterial> is specialised here: code that names it includes this header.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"
#include "render/ZMaterial.h"

#include <string>
#include <vector>

template <> class ZAVEX_API ZTypedObjectManager<ZMaterial> : public ZObjectManager
{
public:
    using ZObjectManager::ZObjectManager;

    // A new material with one reference for the caller.
    /* 3 */ ZObject* CreateObject(unsigned long param) override;
    // The same material with one more reference (null for null or a non-material).
    /* 5 */ ZObject* CloneObject(ZObject* source, const char* name) override;
    // The material factory: runs "<name>.mat" and takes the material it leaves in "Loading_RetVal", with one
    // reference for the caller. Null, with "Can't load material : %s" in the error log, when the file is
    // missing or fails or leaves no material.
    /* 6 */ ZObject* LoadObject(const char* name) override;

private:
    // Lower-case names whose material files are running now.
    std::vector<std::string> m_LoadingNames;
};

class ZAVEX_API ZMaterialManager final : public ZTypedObjectManager<ZMaterial>, public ZSingleton<ZMaterialManager>
{
public:
    // The manager of table row 17.
    ZMaterialManager();
    ~ZMaterialManager() override;
};

template <> ZAVEX_API ZMaterialManager* ZSingleton<ZMaterialManager>::Instance;
