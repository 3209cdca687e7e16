#pragma once
// The shader manager (class id 18, "fx", search-path kind 17). Shaders are found or loaded by name through
// ZClassFarm::GetObjectA(18, name); cloning gives the same shader with one more reference, so every user of
// a name shares one shader. The shader named N is read from "N<v>.fx" (v = ZRenderDriver::ShaderVersion),
// or from "N20sf.fx" when v is exactly "20" and shadow-map filtering is on (ZavexGetShadowMapFiltering).
//
// First-render sweep: SetFirstRenderAll sets the first-render flag of every shader the manager holds, and
// of every shader it let go (RemoveAllShaders, level clearing) that an engine object still uses, so those
// keep getting their per-pass constants. A shader that a plug-in constructs for itself is never swept.
//
// ZTypedObjectManager<ZShader> is specialised here: code that names it includes this header.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"
#include "render/ZShader.h"

#include <string>
#include <vector>

template <> class ZAVEX_API ZTypedObjectManager<ZShader> : public ZObjectManager
{
public:
    using ZObjectManager::ZObjectManager;

    // Sets first render on every shader of the manager (and on the shaders it let go that are still used).
    void SetFirstRenderAll();
    // Releases every shader of the manager once, empties it and has the render device forget its sprite
    // shader. True.
    bool RemoveAllShaders();
    // The effect file name of the shader named name under the current version and filtering switch.
    static std::string EffectFileName(const char* name);
    // "<name><version>sf.fx" when filtering is on and version is exactly "20", else "<name><version>.fx".
    static std::string EffectFileName(const char* name, const char* version, bool filtering);

    // Releases every shader held; those still used elsewhere stay in the first-render sweep. Returns 1.
    /* 2 */ long RemoveAllObjects() override;
    // A new shader with one reference for the caller.
    /* 3 */ ZObject* CreateObject(unsigned long param) override;
    // The same shader with one more reference (null for null or a non-shader).
    /* 5 */ ZObject* CloneObject(ZObject* source, const char* name) override;
    // The shader factory: reads the effect file, names the shader name and uploads it. Null when the file is
    // missing or empty ("Can't find shader %s" to the error log).
    /* 6 */ ZObject* LoadObject(const char* name) override;

    // Called by a shader being destroyed: it leaves the sweep of let-go shaders.
    static void ForgetShader(const ZShader* shader);
    // Shaders let go but still used (borrowed), for diagnostics and tests.
    static const std::vector<ZShader*>& GetReleasedShaders();
};

class ZAVEX_API ZShaderManager final : public ZTypedObjectManager<ZShader>, public ZSingleton<ZShaderManager>
{
public:
    // The manager of table row 18.
    ZShaderManager();
    ~ZShaderManager() override;
};

template <> ZAVEX_API ZShaderManager* ZSingleton<ZShaderManager>::Instance;
