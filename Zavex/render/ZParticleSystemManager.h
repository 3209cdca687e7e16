#pragma once
// The particle system manager (class id 20, "zps", search-path kind 18) and its factory.
//
// The factory runs "<name>.zps" and takes the particle system the file leaves in the global "Loading_RetVal".
// It keeps the loader's rules that protect the engine from its data: the global is cleared before the file
// runs (a file that sets nothing yields nothing, never an object an earlier load left there), only a particle
// system is accepted, a name that could leave the search folders or does not fit an object name is refused,
// and a file that asks for its own system while it runs gets nothing from that inner request. Unlike other
// objects, a system whose name differs from its file's name is taken without a warning. "Loaded particle
// system : %s" goes to the engine log, "Can't load particle system : %s" to the error log.
//
// Copies (CloneObject) take the template's property values through the system's assignment: their own copies
// of the template's emitters and sounds, and the template's name.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"
#include "render/ZParticleSystem.h"

#include <string>
#include <vector>

class ZAVEX_API ZParticleSystemManager final : public ZTypedObjectManager<ZParticleSystem>,
                                               public ZSingleton<ZParticleSystemManager>
{
public:
    // The manager of table row 20.
    ZParticleSystemManager();
    ~ZParticleSystemManager() override;

    // The particle system factory (see the banner), with one reference for the caller; null when the file is
    // missing, fails or leaves no particle system.
    /* 6 */ ZObject* LoadObject(const char* name) override;

private:
    // Lower-case names whose files are running now.
    std::vector<std::string> m_LoadingNames;
};

template <> ZAVEX_API ZParticleSystemManager* ZSingleton<ZParticleSystemManager>::Instance;
