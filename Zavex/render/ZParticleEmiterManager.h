#pragma once
// The particle emitter manager (class id 21, "zpe", search-path kind 19): the class farm's generic manager
// of ZParticleEmiter. Emitters load from their object files like any object; a copy takes the source's
// property values through the emitter's assignment and the name of the emitter it copies.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"
#include "render/ZParticleEmiter.h"

class ZAVEX_API ZParticleEmiterManager final : public ZTypedObjectManager<ZParticleEmiter>,
                                               public ZSingleton<ZParticleEmiterManager>
{
public:
    // The manager of table row 21.
    ZParticleEmiterManager();
    ~ZParticleEmiterManager() override;
};

template <> ZAVEX_API ZParticleEmiterManager* ZSingleton<ZParticleEmiterManager>::Instance;
