// The Texture, Material and Render families of the flat API and the player manager's registration.
// Textures and materials are found or loaded through the class farm; the Init functions register their
// class's object manager with it and keep it.
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"

#include "core/ZClassFarm.h"
#include "core/ZGlobal.h"
#include "units/ZPlayerManager.h"
#include "render/ZMaterial.h"
#include "render/ZMaterialManager.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZRenderWindow.h"
#include "render/ZTextureManager.h"
#include "core/ZClassIds.h"

namespace {

// The managers the Init functions registered (borrowed: the managers are singletons).
ZObjectManager* g_textureManager = nullptr;
ZObjectManager* g_materialManager = nullptr;
} // namespace

long ZavexTextureInit()
try {
    g_textureManager = ZTextureManager::GetInstancePtr();
    if (g_textureManager)
        ZClassFarm::GetInstance().RegisterManager(g_textureManager);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

ZObject* ZavexTextureLoad(const char* name, unsigned long, unsigned long)
try {
    return ZClassFarm::GetInstance().GetObjectA(ZCLSID_TEXTURE, name);
} catch (...) {
    return ZApiFailure(__func__, nullptr);
}

long ZavexMaterialInit()
try {
    g_materialManager = ZMaterialManager::GetInstancePtr();
    if (g_materialManager)
        ZClassFarm::GetInstance().RegisterManager(g_materialManager);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

ZMaterial* ZavexMaterialLoad(const char* name)
try {
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZCLSID_MATERIAL, name);
    auto* material = dynamic_cast<ZMaterial*>(object);
    if (object && !material)
        object->Release();
    return material;
} catch (...) {
    return ZApiFailure(__func__, nullptr);
}

long ZavexGamePlayerInit()
try {
    if (ZPlayerManager* manager = ZPlayerManager::GetInstancePtr())
        ZClassFarm::GetInstance().RegisterManager(manager);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// Render family: the render driver, device and window of the engine-wide record; nothing is drawn
// while the record or the object a function needs is missing.

long ZavexRenderBegin()
try {
    if (Global && Global->RenderDriver)
        Global->RenderDriver->BeginScene(nullptr);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexRenderEnd()
try {
    if (Global && Global->RenderDriver)
        Global->RenderDriver->EndScene();
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexRenderClear(bool clear)
try {
    if (Global && Global->RenderDriver)
        Global->RenderDriver->Clear(clear);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexRenderBlit()
try {
    if (Global && Global->ActiveWindow)
        Global->ActiveWindow->Present(Global->RenderDevice);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexDrawSprite(ZTexture* texture, long left, long top, long right, long bottom, ZRect* source, bool flag,
                     float opacity)
try {
    if (texture && Global && Global->RenderDevice)
        Global->RenderDevice->DrawSprite(texture, left, top, right, bottom, source, flag, opacity);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}
