/*
 * Runs copies of particle systems from a list that holds one reference to each. Fire clones a
 * template, starts the clone and appends it; Update advances the clones and releases those that
 * report they have stopped. Render sets the fixed device states and the shared billboard corners,
 * lets the effects in view render, and only then draws the particle queue.
 */
#include "render/ZEffectManager.h"

#include "D3D9Types.h"
#include "D3DX9Math.h"
#include "IDirect3DDevice9.h"
#include "core/ZClassFarm.h"
#include "core/ZFloatToInt.h"
#include "core/ZMatrix4.h"
#include "core/ZRect.h"
#include "render/ZParticleEmiter.h"
#include "render/ZParticleQueue.h"
#include "render/ZParticleSystem.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZViewFrustum.h"

template <> ZAVEX_API ZEffectManager* ZSingleton<ZEffectManager>::Instance = nullptr;

ZEffectManager::ZEffectManager() = default;

ZEffectManager::~ZEffectManager()
{
    std::vector<ZParticleSystem*> effects;
    effects.swap(m_Effects);
    for (ZParticleSystem* effect : effects)
        effect->Release();
}

ZParticleSystem* ZEffectManager::GetEffect(long index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Effects.size())
        return nullptr;
    return m_Effects[static_cast<size_t>(index)];
}

void ZEffectManager::Fire(ZParticleSystem* system, ZVector3& position)
{
    if (!system)
        return;
    // The clone arrives with a reference that passes to m_Effects. A clone that is not a particle
    // system gives its reference back below, otherwise it would leak.
    ZObject* clone = ZClassFarm::GetInstance().CloneObject(system, nullptr);
    auto* effect = dynamic_cast<ZParticleSystem*>(clone);
    if (!effect) {
        if (clone)
            clone->Release();
        return;
    }
    effect->SetPosition(position);
    effect->Play(true);
    effect->Updatable();
    m_Effects.push_back(effect);
}

void ZEffectManager::Update(float dt)
{
    size_t i = 0;
    while (i < m_Effects.size()) {
        ZParticleSystem* effect = m_Effects[i];
        effect->Update(dt, nullptr);
        // After an erase the next effect has moved into slot i, so i advances only when nothing
        // was removed. The entry leaves the list before its reference is released.
        if (effect->GetState() == ZPS_STOPPED) {
            m_Effects.erase(m_Effects.begin() + static_cast<std::ptrdiff_t>(i));
            effect->Release();
        } else {
            ++i;
        }
    }
}

void ZEffectManager::Render(ZRenderDevice* device)
{
    auto* raw = static_cast<IDirect3DDevice9*>(ZRenderDevice::Device);
    if (!raw)
        return;
    raw->SetRenderState(D3DRS_LIGHTING, 0);
    raw->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    raw->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    raw->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    raw->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // Particles are still tested against the scene's depth but do not write their own, so a
    // blended particle cannot hide one drawn after it. Writing is switched on again at the end,
    // since later drawing would otherwise leave no depth.
    raw->SetRenderState(D3DRS_ZWRITEENABLE, 0);

    raw->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    raw->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    raw->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    raw->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    raw->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    raw->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    raw->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    raw->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

    raw->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    raw->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    raw->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);

    const D3DXMATRIX identity;
    raw->SetTransform(D3DTS_WORLD, &identity);

    // The corners of a 2 x 2 square are turned by ViewIT once a frame and left in a static of
    // ZParticleEmiter, so they must be set before effects render.
    const ZVector3 corners[4] = {ZVector3(1, 1, 0), ZVector3(-1, 1, 0), ZVector3(1, -1, 0), ZVector3(-1, -1, 0)};
    for (int k = 0; k < 4; ++k)
        ZParticleEmiter::BillboardCorners[k] = ZRenderDriver::ViewIT * corners[k];

    const ZVector3& min = ZViewFrustum::LastMin;
    const ZVector3& max = ZViewFrustum::LastMax;
    // The view rectangle lies in the ground plane: world x and z are used and height is ignored.
    const ZRect view(FloatToInt(min.x), FloatToInt(min.z), FloatToInt(max.x), FloatToInt(max.z));
    for (size_t i = 0; i < m_Effects.size(); ++i) {
        ZParticleSystem* effect = m_Effects[i];
        const ZVector3& position = effect->GetPosition();
        // Only the effect's position is tested, not how far its particles have spread.
        if (view.IsInside(RoundToInt(position.x), RoundToInt(position.z)))
            effect->Render(device, nullptr);
    }
    ZParticleQueue::GetInstance().Render(device);

    raw->SetRenderState(D3DRS_ZWRITEENABLE, 1);
}
