#pragma once
// ZEffectManager: fire-and-forget particle effects (explosions, impacts, debris), a lazy singleton. A caller
// hands it a particle system as a template and a world position; the manager plays its own copy there,
// updates it every frame and drops it once it has finished (state 2: every emitter stopped and the last
// particle dead; an effect whose emitters loop runs until the manager goes). At the end of each scene
// render it sets the raw device up for particles, queues its effects that stand in the view rectangle and
// draws the whole particle queue, so every particle of the frame is drawn here.
//
// Ownership: each running effect holds one reference, given back when it is dropped or the manager is
// destroyed. The template is not changed. Main thread only.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZVector3.h"

#include <vector>

class ZParticleSystem;
class ZRenderDevice;

class ZAVEX_API ZEffectManager : public ZSingleton<ZEffectManager>
{
public:
    ZEffectManager();
    ZEffectManager(const ZEffectManager&) = delete;
    ZEffectManager& operator=(const ZEffectManager&) = delete;

    // Releases every running effect.
    /* 0 */ virtual ~ZEffectManager();

    // Plays a copy of system (made by the class farm) at position, with its sound; a template that cannot
    // be copied is ignored.
    void Fire(ZParticleSystem* system, ZVector3& position);
    // Updates every effect and drops those that have finished.
    void Update(float dt);
    // The particle pass of the scene render: device states, billboard corners, the visible effects queued,
    // the particle queue drawn, depth writes on again.
    void Render(ZRenderDevice* device);

    long GetEffectCount() const { return static_cast<long>(m_Effects.size()); }
    ZParticleSystem* GetEffect(long index) const; // borrowed; null outside the list

private:
    std::vector<ZParticleSystem*> m_Effects; // one reference each
};

template <> ZAVEX_API ZEffectManager* ZSingleton<ZEffectManager>::Instance;
