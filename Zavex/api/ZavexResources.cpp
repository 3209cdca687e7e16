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
// Written by ZavexMaterialInit and reset by ZavexMaterialUninitialize; the other material
// functions do not go through it.
ZObjectManager* g_materialManager = nullptr;
} // namespace

// When there is no manager instance nothing is registered and the status is still 0; only an
// exception gives E_FAIL.
long ZavexTextureInit()
try {
    g_textureManager = ZTextureManager::GetInstancePtr();
    if (g_textureManager)
        ZClassFarm::GetInstance().RegisterManager(g_textureManager);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// The two numbers are ignored. The object is returned as the farm gave it, without the type check
// that ZavexMaterialLoad makes.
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

// Returns null when nothing was found, when the object is not a material, or on an exception. A
// material that is returned has not been released here, so the caller takes over that reference.
ZMaterial* ZavexMaterialLoad(const char* name)
try {
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZCLSID_MATERIAL, name);
    auto* material = dynamic_cast<ZMaterial*>(object);
    // An object of another class would reach nobody once null is returned, so its reference is
    // given back here.
    if (object && !material)
        object->Release();
    return material;
} catch (...) {
    return ZApiFailure(__func__, nullptr);
}

// Unlike the texture and material managers, this one is only registered and no pointer to it is
// kept.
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

// Returns 0 even when there is no driver to end the scene on, so the status tells only whether an
// exception occurred.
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

// A null texture is treated like a missing device: nothing is drawn and the status is 0. The edges
// are passed on as given, neither ordered nor clipped here.
long ZavexDrawSprite(ZTexture* texture, long left, long top, long right, long bottom, ZRect* source, bool flag,
                     float opacity)
try {
    if (texture && Global && Global->RenderDevice)
        Global->RenderDevice->DrawSprite(texture, left, top, right, bottom, source, flag, opacity);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// The rest of the Texture and Material families. The managers are looked up in the class farm each time:
// clearing a level deletes the material manager, so a kept pointer could outlive it.

long ZavexTextureUninitialize()
try {
    if (ZObjectManager* manager = ZClassFarm::GetInstance().GetManager(ZCLSID_TEXTURE)) {
        // The farm lets go of the manager before it is deleted, so that it never holds a pointer
        // to a destroyed one.
        ZClassFarm::GetInstance().ReleaseManager(manager);
        // Only the singleton is destroyed here; a different manager registered for the class is
        // merely released from the farm. The comparison uses the pointer's value and does not
        // touch the object.
        if (manager == ZTextureManager::FindInstance())
            ZTextureManager::DeleteInstance();
    }
    g_textureManager = nullptr;
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

ZTexture* ZavexTextureCreateRenderTarget(long width, long height)
try {
    ZTexture* texture = nullptr;
    // Zero is the only success status. After any other the result is null, whatever the call may
    // have written to texture.
    if (Global && Global->RenderDevice && Global->RenderDevice->CreateRenderTarget(width, height, &texture) != 0)
        texture = nullptr;
    return texture;
} catch (...) {
    return ZApiFailure(__func__, nullptr);
}

// Unlike most functions here, a missing device is reported as E_FAIL and not as 0.
long ZavexTextureFreeMemory()
try {
    return Global && Global->RenderDevice ? Global->RenderDevice->FreeTextureMemory() : E_FAIL;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexTextureAllocatedMemory()
{
    return 0;
}

long ZavexTextureCount()
{
    return 0;
}

long ZavexTextureCreateNormalMap()
{
    return 0;
}

long ZavexTextureFindByID()
{
    return 0;
}

long ZavexTextureFindByName()
{
    return 0;
}

long ZavexRenderToTextureBegin(ZTexture* texture, long flag)
try {
    if (Global && Global->RenderDevice)
        Global->RenderDevice->RenderToTextureBegin(texture, flag);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexRenderToTextureEnd(ZTexture* texture)
try {
    if (Global && Global->RenderDevice)
        Global->RenderDevice->RenderToTextureEnd(texture);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// More than a lookup: it is the same as ZavexMaterialLoad, so a material may be loaded by it and
// the returned reference is the caller's. It needs no handler, because exceptions are caught
// inside that call.
ZMaterial* ZavexMaterialFindByName(const char* name)
{
    return ZavexMaterialLoad(name);
}

long ZavexMaterialUninitialize()
try {
    if (ZObjectManager* manager = ZClassFarm::GetInstance().GetManager(ZCLSID_MATERIAL)) {
        // Same order as for textures: out of the farm first, then deleted if it is the singleton.
        ZClassFarm::GetInstance().ReleaseManager(manager);
        if (manager == ZMaterialManager::FindInstance())
            ZMaterialManager::DeleteInstance();
    }
    g_materialManager = nullptr;
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// Asks the farm to create an object and does not search by name, so an existing material with the
// same name is not looked for. With a null name the material keeps the name it was created with.
ZMaterial* ZavexMaterialCreateInstance(const char* name)
try {
    ZObject* object = ZClassFarm::GetInstance().ForbidenCreateObject(ZCLSID_MATERIAL, 0);
    auto* material = dynamic_cast<ZMaterial*>(object);
    if (!material) {
        // The cast fails both when nothing was created and when the object is of another class;
        // only the second has a reference to give back.
        if (object)
            object->Release();
        return nullptr;
    }
    if (name)
        material->SetName(name);
    return material;
} catch (...) {
    return ZApiFailure(__func__, nullptr);
}

// The manager stays registered, so unlike after ZavexMaterialUninitialize, materials can be
// requested again without a new Init.
long ZavexMaterialUnloadAll()
try {
    if (ZObjectManager* manager = ZClassFarm::GetInstance().GetManager(ZCLSID_MATERIAL))
        manager->UnloadAll();
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// An exception also gives 0, which looks the same as having no materials.
int ZavexMaterialCount()
try {
    return static_cast<int>(ZClassFarm::GetInstance().GetObjectsCount(ZCLSID_MATERIAL));
} catch (...) {
    return ZApiFailure(__func__, 0);
}

long ZavexMaterialFindByID()
{
    return 0;
}

long ZavexMaterialUnload()
{
    return 0;
}
