/*
 * Holds the shared render statics, the device's deletion and its lazily filled sprite shader.
 * GetSpriteShader caches a borrowed pointer in m_SpriteShader, which the destructor later tests.
 * The static Release guards against null and then goes through the virtual one, so a plug-in's
 * override still decides how its device goes away.
 */
#include "render/ZRenderDevice.h"

#include "ZWinTypes.h"
#include "core/ZClassFarm.h"
#include "core/ZObject.h"
#include "core/ZClassIds.h"

namespace {} // namespace

void* ZRenderDevice::Device = nullptr;
ZMatrix4 ZRenderDevice::TextureMatrix;
ZTexture* ZRenderDevice::ShadowMap = nullptr;
ZTexture* ZRenderDevice::Clouds = nullptr;
int32_t ZRenderDevice::ShadowMappingInProgress = 0;

ZRenderDevice::~ZRenderDevice()
{
    // The qualified call binds to the base body, so no override runs on this borrowed shader.
    if (m_SpriteShader)
        ZRenderDevice::ReleaseEffect(m_SpriteShader);
}

void ZRenderDevice::Release()
{
    delete this;
}

void ZRenderDevice::Release(ZRenderDevice* device)
{
    if (device)
        device->Release();
}

long ZRenderDevice::ReleaseEffect(void* /*effect*/)
{
    return E_FAIL;
}

ZShader* ZRenderDevice::GetSpriteShader()
{
    // A failed lookup leaves the field null, so the next call searches again.
    if (!m_SpriteShader) {
        ZObject* shader = ZClassFarm::GetInstance().GetObjectA(ZCLSID_SHADER, "Sprite");
        if (shader) {
            // The shader manager keeps the shader; the device only borrows it. A shader's one base is
            // ZObject, so the two pointers are the same address.
            shader->Release();
            m_SpriteShader = reinterpret_cast<ZShader*>(shader);
        }
    }
    return m_SpriteShader;
}

void ZRenderDevice::Reserved7() {}
void ZRenderDevice::Reserved14() {}
void ZRenderDevice::Reserved17() {}
void ZRenderDevice::Reserved18() {}
void ZRenderDevice::Reserved19() {}
void ZRenderDevice::Reserved20() {}
void ZRenderDevice::Reserved37() {}
void ZRenderDevice::Reserved38() {}
void ZRenderDevice::Reserved39() {}
void ZRenderDevice::Reserved42() {}
