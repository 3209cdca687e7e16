/*
 * Turns the engine's render calls into IDirect3DDevice9 calls on one raw device, which is either a
 * recording device without a window or a ZGLDevice that draws. Most calls add their line to the
 * shared log before they check their arguments, so refused calls are logged too. Textures travel
 * as ZTexture objects with the native texture as custom data; buffers and effects travel as
 * untyped pointers to the native interfaces. Camera and shadow matrices go to the statics of
 * ZRenderDriver, while the raw device and the shadow map are published in ZRenderDevice, where
 * each newly constructed device replaces the previous one.
 */
#include "ZRenderPluginDevice.h"

#include "D3DX9Texture.h"
#include "ID3DXEffect.h"
#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DTexture9.h"
#include "IDirect3DVertexBuffer9.h"
#include "ZD3DRecordingDevice.h"
#include "ZGLDevice.h"
#include "ZWinTypes.h"
#include "core/ZFile.h"
#include "core/ZLine3.h"
#include "core/ZRect.h"
#include "render/ZCamera.h"
#include "render/ZRenderDriver.h"
#include "render/ZTexture.h"
#include "render/ZVertexUtil.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {
constexpr float DegreesPerRadian = 57.29577951308232f;

// Hands over the matrix's floats in place, without copy or transpose, so the raw device reads
// ZMatrix4's own element order and the pointer is good only while the matrix lives. The assertion
// checks the size, not the order.
const D3DMATRIX* AsD3D(const ZMatrix4* matrix)
{
    static_assert(sizeof(ZMatrix4) == sizeof(D3DMATRIX));
    return reinterpret_cast<const D3DMATRIX*>(static_cast<const float*>(*matrix));
}

ID3DXEffect* AsEffect(void* effect)
{
    return static_cast<ID3DXEffect*>(effect);
}

// Clip space to shadow-map texture space: x and y from -1..1 to 0..1, y downwards.
ZMatrix4 ShadowBias()
{
    // With x = -1 the first row gives -0.5 + 0.5 = 0, with x = 1 it gives 1; y = 1 gives 0 (the
    // top) and y = -1 gives 1. The offsets stand in the w column, so they are scaled by w and
    // still hold after the divide.
    return ZMatrix4(0.5f, 0.0f, 0.0f, 0.5f, 0.0f, -0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}
} // namespace

ZRenderPluginDevice::ZRenderPluginDevice(long width, long height, ZRenderCallLogPtr log)
    : m_Log(std::move(log))
    , m_Viewport{0, 0, width, height}
{
    // The device is at least 1 by 1, but m_Viewport keeps the sizes as given: 0 by 0 makes a 1 by
    // 1 device with a 0 by 0 viewport.
    m_Recording = ZD3DRecordingDevice::Create(static_cast<UINT>(width > 0 ? width : 1),
                                              static_cast<UINT>(height > 0 ? height : 1));
    m_Raw = m_Recording;
    ZRenderDevice::Device = m_Raw;
}

// Takes over the caller's reference on gl: none is added here, and the destructor releases it
// through m_Raw. gl must not be null, since its size is read for the first viewport.
ZRenderPluginDevice::ZRenderPluginDevice(ZGLDevice* gl, ZRenderCallLogPtr log)
    : m_Raw(gl)
    , m_GL(gl)
    , m_Log(std::move(log))
    , m_Viewport{0, 0, static_cast<long>(gl->GetWidth()), static_cast<long>(gl->GetHeight())}
{
    ZRenderDevice::Device = m_Raw;
}

void ZRenderPluginDevice::SetEngineVertexFormat(unsigned long vertexFormat)
{
    // Read as D3D bits, 0x45 and 0x85 would both mean pre-transformed positions (0x004), so they
    // are translated to position, normal and one or two texture coordinate sets; 2u << 8 is the
    // D3D field that counts the sets. Other values pass unchanged, and 0 leaves the format set
    // before in force.
    if (vertexFormat == 0x45)
        m_Raw->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    else if (vertexFormat == 0x85)
        m_Raw->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | (2u << 8));
    else if (vertexFormat != 0)
        m_Raw->SetFVF(static_cast<DWORD>(vertexFormat));
}

ZRenderPluginDevice::~ZRenderPluginDevice()
{
    // The shadow map goes first, while the raw device still exists. The two published pointers are
    // cleared only if they are still this object's, so destroying an old device doesn't unpublish
    // a newer one. The release of m_Raw comes last.
    DropShadowMap();
    if (ZRenderDriver::RenderDevice == this)
        ZRenderDriver::RenderDevice = nullptr;
    if (ZRenderDevice::Device == m_Raw)
        ZRenderDevice::Device = nullptr;
    m_Raw->Release();
}

ZTexture* ZRenderPluginDevice::MakeTexture(const char* name, IDirect3DTexture9* native)
{
    auto* texture = new ZTexture(name);
    // The size is read from the native texture, not from the request or the image file, because
    // DrawSprite divides source pixels by it to get texture coordinates.
    texture->SetWidth(native->GetWidth());
    texture->SetHeight(native->GetHeight());
    // The ZTexture takes over the native reference; ReleaseTexture gives it back. The void* holds
    // an IDirect3DBaseTexture9 pointer, so readers must cast to that type first and only then to
    // IDirect3DTexture9.
    texture->SetCustomData(static_cast<IDirect3DBaseTexture9*>(native));
    if (native->GetFormat() == D3DFMT_A8R8G8B8 || native->GetFormat() == D3DFMT_A4R4G4B4)
        texture->SetFlag(ZTexture::FlagAlpha);
    return texture;
}

long ZRenderPluginDevice::LoadTexture(ZFile* file, ZTexture** texture)
{
    ZRenderLogCall(m_Log, "LoadTexture");
    if (!texture)
        return E_FAIL;
    *texture = nullptr;
    // A hook replaces the whole load: the file isn't opened here, and the out pointer is already
    // null when the hook runs.
    if (LoadTextureHook)
        return LoadTextureHook(file, texture);
    if (!file || !file->Open(ZFM_READ))
        return E_FAIL;
    // The length is found by seeking to the largest offset and reading the position back, which
    // relies on Seek stopping at the file's end. The position then returns to the start.
    file->Seek(ZFile::MaxLength, ZFS_SET);
    const long length = file->Tell();
    file->Seek(0, ZFS_SET);
    IDirect3DTexture9* native = nullptr;
    D3DXIMAGE_INFO info{};
    const long result = D3DXCreateTextureFromFileInMemoryEx(
        m_Raw, file->GetDataPtr(), static_cast<UINT>(length), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &native);
    // Closed before the result is looked at, so the failure path leaves no open file either. The
    // data pointer isn't used after this.
    file->Close();
    // A success code without a texture is turned into E_FAIL, so a caller that sees success can
    // count on a texture.
    if (FAILED(result) || !native)
        return FAILED(result) ? result : E_FAIL;
    *texture = MakeTexture(file->GetName(), native);
    return 0;
}

long ZRenderPluginDevice::CreateTexture(long width, long height, ZTexture** texture, long flag)
{
    ZRenderLogCall(m_Log, "CreateTexture(%ld,%ld,%ld)", width, height, flag);
    if (!texture)
        return E_FAIL;
    *texture = nullptr;
    // The hook isn't given flag, so it can't tell a 16-bit request from a 32-bit one.
    if (CreateTextureHook)
        return CreateTextureHook(width, height, texture);
    if (width <= 0 || height <= 0)
        return E_FAIL;
    IDirect3DTexture9* native = nullptr;
    // Flag 1: the engine's 16-bit images (minimap, fog of war, HUD pictures), four bits per channel.
    const D3DFORMAT format = flag == 1 ? D3DFMT_A4R4G4B4 : D3DFMT_A8R8G8B8;
    // One mip level is made, the same level 0 that UpdateTexture fills.
    const long result = IDirect3DTexture9::Create(static_cast<UINT>(width), static_cast<UINT>(height), 1, 0, format,
                                                  D3DPOOL_MANAGED, &native);
    if (FAILED(result) || !native)
        return FAILED(result) ? result : E_FAIL;
    *texture = MakeTexture(nullptr, native);
    return 0;
}

long ZRenderPluginDevice::UpdateTexture(const void* pixels, ZTexture* texture, long flag)
{
    ZRenderLogCall(m_Log, "UpdateTexture(%ld)", flag);
    auto* native = texture
                       ? static_cast<IDirect3DTexture9*>(static_cast<IDirect3DBaseTexture9*>(texture->GetCustomData()))
                       : nullptr;
    if (!pixels || !native)
        return E_FAIL;
    // The pixels are rows of the texture's own format and width, packed, top row first.
    D3DLOCKED_RECT locked{};
    if (FAILED(native->LockRect(0, &locked, nullptr, 0)))
        return E_FAIL;
    // Copies the level as one block, so pixels must hold GetLevelSize(0) bytes: 64 by 64 takes
    // 8192 bytes at four bits per channel and 16384 at eight. flag has no part in this. The lock
    // around the copy is also what lets ZGLDevice notice that its GL copy is out of date.
    std::memcpy(locked.pBits, pixels, native->GetLevelSize(0));
    native->UnlockRect(0);
    return 0;
}

long ZRenderPluginDevice::CreateRenderTarget(long width, long height, ZTexture** texture)
{
    ZRenderLogCall(m_Log, "CreateRenderTarget(%ld,%ld)", width, height);
    // Each request is refused, with the out pointer cleared. The render target this class does
    // make comes from CreateShadowMap.
    if (texture)
        *texture = nullptr;
    return E_FAIL;
}

long ZRenderPluginDevice::ReleaseTexture(ZTexture* texture)
{
    ZRenderLogCall(m_Log, "ReleaseTexture");
    if (!texture)
        return E_FAIL;
    if (void* native = texture->GetCustomData()) {
        // Cleared before the release, so a second call finds null and returns 0 without releasing
        // twice. Only the native texture goes; the ZTexture object and its own reference count
        // stay as they are.
        texture->SetCustomData(nullptr);
        static_cast<IDirect3DBaseTexture9*>(native)->Release();
    }
    return 0;
}

long ZRenderPluginDevice::FreeTextureMemory()
{
    ZRenderLogCall(m_Log, "FreeTextureMemory");
    return 0;
}

long ZRenderPluginDevice::RenderToTextureBegin(ZTexture* /*texture*/, long flag)
{
    ZRenderLogCall(m_Log, "RenderToTextureBegin(%ld)", flag);
    return 0;
}

long ZRenderPluginDevice::RenderToTextureEnd(ZTexture* /*texture*/)
{
    ZRenderLogCall(m_Log, "RenderToTextureEnd");
    return 0;
}

long ZRenderPluginDevice::GetViewport(long& x, long& y, long& width, long& height)
{
    x = m_Viewport[0];
    y = m_Viewport[1];
    width = m_Viewport[2];
    height = m_Viewport[3];
    return 0;
}

long ZRenderPluginDevice::SetViewport(long x, long y, long width, long height)
{
    ZRenderLogCall(m_Log, "SetViewport(%ld,%ld,%ld,%ld)", x, y, width, height);
    // A refused rectangle changes nothing, so GetViewport keeps giving the last accepted one. The
    // signs are checked before the casts to DWORD, where -1 would become 4294967295.
    if (x < 0 || y < 0 || width <= 0 || height <= 0)
        return E_FAIL;
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    const D3DVIEWPORT9 viewport{static_cast<DWORD>(x),
                                static_cast<DWORD>(y),
                                static_cast<DWORD>(width),
                                static_cast<DWORD>(height),
                                0.0f,
                                1.0f};
    return m_Raw->SetViewport(&viewport);
}

long ZRenderPluginDevice::SetTransform(long kind, ZMatrix4* matrix)
{
    ZRenderLogCall(m_Log, "SetTransform(%ld)", kind);
    // Only the world matrix (kind 1) is taken here; view and projection reach the raw device
    // through SetViewProjection.
    if (kind != 1 || !matrix)
        return E_FAIL;
    return m_Raw->SetTransform(D3DTS_WORLD, AsD3D(matrix));
}

long ZRenderPluginDevice::SetActiveViewport(ZViewport* /*viewport*/)
{
    ZRenderLogCall(m_Log, "SetActiveViewport");
    return 0;
}

// Builds a right-handed view whose camera looks along its negative z axis, and a projection to go
// with it. On false either matrix may be unset or half done, so the caller must use neither.
bool ZRenderPluginDevice::CameraViewProjection(ZCamera& camera, ZMatrix4& view, ZMatrix4& projection)
{
    const ZVector3 eye = camera.GetPosition();
    ZVector3 back = eye - camera.GetLookAt();
    const float distance = back.Length();
    // A local copy, since it may be replaced below: a perspective camera with near 0 and far 5000
    // gets near 5, while the camera object keeps its 0.
    float nearClip = camera.GetClipNear();
    const float farClip = camera.GetClipFar();
    const float aspect = camera.GetAspect();
    // A near clip of 0 (the frame's shadow camera): a perspective gets one a thousandth of the far clip,
    // since its depth needs a plane in front of the eye; an orthographic view keeps 0.
    if (nearClip == 0.0f && farClip > 0.0f && camera.PerspectiveProjection())
        nearClip = farClip * 0.001f;
    // The tests are written as negations so that a NaN fails them too. An eye that sits on its
    // look-at point has distance 0 and is refused here, before the division by distance.
    if (!(distance > 0.0f) || !(aspect > 0.0f) || !(nearClip >= 0.0f) || !(farClip > nearClip))
        return false;
    back = back * (1.0f / distance);
    // With the eye at (0,0,10) looking at the origin, back is (0,0,1), right becomes (1,0,0) and
    // up (0,1,0). Looking straight down, back is (0,1,0) and this product vanishes; the substitute
    // axis then gives right (1,0,0) and up (0,0,-1), so -z is at the top of the picture.
    ZVector3 right = ZVector3(0, 1, 0).Cross(back);
    if (right.LengthSquared() < 1e-12f)
        right = ZVector3(0, 0, -1).Cross(back); // looking straight up or down
    // The cross product's length is the sine of the angle between the two axes, hence the
    // normalising. up needs none, being the product of two perpendicular unit vectors.
    right.Normalize();
    ZVector3 up = back.Cross(right);
    const float roll = camera.GetRoll();
    if (roll != 0.0f) {
        const float c = std::cos(roll);
        const float s = std::sin(roll);
        // Kept in a temporary because the new up still needs the old right. Roll is in radians; a
        // quarter turn makes right the old up, and up the negative of the old right.
        const ZVector3 turnedRight = right * c + up * s;
        up = up * c - right * s;
        right = turnedRight;
    }
    // The columns are right, up, back and the eye position, which takes camera space to world
    // space; the view matrix is the inverse.
    const ZMatrix4 cameraToWorld(right.x, up.x, back.x, eye.x, right.y, up.y, back.y, eye.y, right.z, up.z, back.z,
                                 eye.z, 0.0f, 0.0f, 0.0f, 1.0f);
    view = cameraToWorld.Inverted();
    const float fov = camera.GetFOV();
    if (camera.PerspectiveProjection()) {
        // The camera's field of view is in radians and SetPerspective takes degrees: 0.7854
        // becomes 45. The tangent in the other branch needs the radians.
        projection.SetPerspective(fov * DegreesPerRadian, aspect, nearClip, farClip);
    } else {
        // Half the height that the field of view covers at the look-at distance, so both
        // projections frame the look-at point alike. Distance 100 and a field of view of 1.5708
        // give 100 * tan(0.7854) = 100, and with aspect 1.5 a half width of 150.
        const float halfHeight = distance * std::tan(fov * 0.5f);
        const float halfWidth = halfHeight * aspect;
        // A field of view of 0 ends here, when view has already been written.
        if (!(halfHeight > 0.0f))
            return false;
        projection.SetOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, nearClip, farClip);
    }
    return true;
}

long ZRenderPluginDevice::SetCamera(ZCamera* camera, bool shadowPass)
{
    ZRenderLogCall(m_Log, "SetCamera(%d)", shadowPass ? 1 : 0);
    ZMatrix4 view;
    ZMatrix4 projection;
    // A CameraMatrices hook takes the place of the calculation and is called even with a null
    // camera; without a hook a null camera fails. On failure the published matrices and the raw
    // device keep their previous values.
    const bool made = CameraMatrices ? CameraMatrices(camera, shadowPass, view, projection)
                                     : camera && CameraViewProjection(*camera, view, projection);
    if (!made)
        return E_FAIL;
    SetViewProjection(view, projection, shadowPass);
    return 0;
}

void ZRenderPluginDevice::SetViewProjection(const ZMatrix4& view, const ZMatrix4& projection, bool shadowPass)
{
    // The shadow pass writes the shadow statics and returns, so the raw device keeps the main
    // camera's view and projection.
    if (shadowPass) {
        ZRenderDriver::ShadowViewMatrix = view;
        ZRenderDriver::ShadowProjectionMatrix = projection;
        // The right-hand factor applies first: world to shadow camera, then to clip space. The
        // bias goes on the left for the same reason, which makes the last matrix lead from world
        // space straight to shadow-map coordinates.
        ZRenderDriver::ShadowProjectionView = projection * view;
        ZRenderDriver::ShadowBiasMat = ShadowBias();
        ZRenderDriver::ShadowBiasProjectionView = ZRenderDriver::ShadowBiasMat * ZRenderDriver::ShadowProjectionView;
        return;
    }
    ZRenderDriver::ViewMatrix = view;
    ZRenderDriver::ProjectionMatrix = projection;
    ZRenderDriver::ProjectionView = projection * view;
    // This is the plain inverse of the view, camera space to world space; no transpose is taken
    // here.
    ZRenderDriver::ViewIT = view.Inverted();
    m_Raw->SetTransform(D3DTS_VIEW, AsD3D(&view));
    m_Raw->SetTransform(D3DTS_PROJECTION, AsD3D(&projection));
}

bool ZRenderPluginDevice::CreateShadowMap(unsigned long size)
{
    if (size == 0 || size > MaxShadowMapSize)
        return false;
    IDirect3DTexture9* native = nullptr;
    if (FAILED(m_Raw->CreateTexture(static_cast<UINT>(size), static_cast<UINT>(size), 1, D3DUSAGE_RENDERTARGET,
                                    D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &native, nullptr)) ||
        !native)
        return false;
    // The old map is dropped only once the new texture exists, so a refused size or a failed
    // creation leaves the old map in use.
    DropShadowMap();
    m_ShadowMap = MakeTexture("ShadowMap", native);
    ZRenderDevice::ShadowMap = m_ShadowMap;
    return true;
}

// Adds no reference: the pointer is good until CreateShadowMap succeeds again or DropShadowMap
// runs. Null when there is no map.
IDirect3DTexture9* ZRenderPluginDevice::GetShadowTarget() const
{
    return m_ShadowMap
               ? static_cast<IDirect3DTexture9*>(static_cast<IDirect3DBaseTexture9*>(m_ShadowMap->GetCustomData()))
               : nullptr;
}

void ZRenderPluginDevice::DropShadowMap()
{
    if (!m_ShadowMap)
        return;
    // Unpublished before anything is released, so the static doesn't point at a dead texture; a
    // map published by another device is left alone.
    if (ZRenderDevice::ShadowMap == m_ShadowMap)
        ZRenderDevice::ShadowMap = nullptr;
    // Give the native texture back here: the texture's own destructor would ask whatever device is published.
    ReleaseTexture(m_ShadowMap);
    m_ShadowMap->Release();
    m_ShadowMap = nullptr;
}

long ZRenderPluginDevice::CreateVertexBuffer(unsigned long vertexFormat, long vertexCount, long dynamic, void** buffer)
{
    ZRenderLogCall(m_Log, "CreateVertexBuffer(0x%lx,%ld,%ld)", vertexFormat, vertexCount, dynamic);
    if (!buffer)
        return E_FAIL;
    *buffer = nullptr;
    // A vertex size of 0 marks a format that can't be stored and is refused below. The product is
    // formed in 64 bits before the limit test: 100,000,000 vertices of 32 bytes are 3,200,000,000
    // bytes, more than the 2,147,483,647 allowed.
    const unsigned long size = ZVertexUtil::SizeFromFVF(vertexFormat);
    if (vertexCount <= 0 || size == 0 || static_cast<uint64_t>(vertexCount) * size > 0x7FFFFFFFu)
        return E_FAIL;
    IDirect3DVertexBuffer9* made = nullptr;
    const DWORD usage = D3DUSAGE_WRITEONLY | (dynamic ? D3DUSAGE_DYNAMIC : 0);
    // The buffer is made with format 0, so the vertex format comes with each draw, through
    // SetEngineVertexFormat.
    const long result =
        m_Raw->CreateVertexBuffer(static_cast<UINT>(vertexCount * size), usage, 0, D3DPOOL_DEFAULT, &made, nullptr);
    if (FAILED(result))
        return result;
    *buffer = made;
    return 0;
}

void* ZRenderPluginDevice::LockVertexBuffer(void* buffer, long flag)
{
    ZRenderLogCall(m_Log, "LockVertexBuffer(%ld)", flag);
    void* memory = nullptr;
    // Offset and size 0 lock the whole buffer. Flag 1 discards the old contents, so the caller
    // must then write everything a later draw reads; other flags lock without discarding. Null
    // stands for failure.
    if (!buffer ||
        FAILED(static_cast<IDirect3DVertexBuffer9*>(buffer)->Lock(0, 0, &memory, flag == 1 ? D3DLOCK_DISCARD : 0)))
        return nullptr;
    return memory;
}

long ZRenderPluginDevice::UnlockVertexBuffer(void* buffer)
{
    ZRenderLogCall(m_Log, "UnlockVertexBuffer");
    return buffer ? static_cast<IDirect3DVertexBuffer9*>(buffer)->Unlock() : E_FAIL;
}

long ZRenderPluginDevice::ReleaseVertexBuffer(void* buffer)
{
    ZRenderLogCall(m_Log, "ReleaseVertexBuffer");
    if (!buffer)
        return E_FAIL;
    static_cast<IDirect3DVertexBuffer9*>(buffer)->Release();
    return 0;
}

long ZRenderPluginDevice::CreateIndexBuffer(long indexCount, long format, long dynamic, void** buffer)
{
    ZRenderLogCall(m_Log, "CreateIndexBuffer(%ld,%ld,%ld)", indexCount, format, dynamic);
    if (!buffer)
        return E_FAIL;
    *buffer = nullptr;
    // Only format 1, 16-bit indices, is taken. The upper limit keeps the byte size in a signed
    // 32-bit range: 0x3FFFFFFF * 2 = 0x7FFFFFFE.
    if (indexCount <= 0 || indexCount > 0x3FFFFFFF || format != 1)
        return E_FAIL;
    IDirect3DIndexBuffer9* made = nullptr;
    const DWORD usage = D3DUSAGE_WRITEONLY | (dynamic ? D3DUSAGE_DYNAMIC : 0);
    const long result = m_Raw->CreateIndexBuffer(static_cast<UINT>(indexCount * 2), usage, D3DFMT_INDEX16,
                                                 D3DPOOL_DEFAULT, &made, nullptr);
    if (FAILED(result))
        return result;
    *buffer = made;
    return 0;
}

void* ZRenderPluginDevice::LockIndexBuffer(void* buffer, long flag)
{
    ZRenderLogCall(m_Log, "LockIndexBuffer(%ld)", flag);
    void* memory = nullptr;
    // Flag 1 means discard here as well, under the same duty to rewrite the indices.
    if (!buffer ||
        FAILED(static_cast<IDirect3DIndexBuffer9*>(buffer)->Lock(0, 0, &memory, flag == 1 ? D3DLOCK_DISCARD : 0)))
        return nullptr;
    return memory;
}

long ZRenderPluginDevice::UnlockIndexBuffer(void* buffer)
{
    ZRenderLogCall(m_Log, "UnlockIndexBuffer");
    return buffer ? static_cast<IDirect3DIndexBuffer9*>(buffer)->Unlock() : E_FAIL;
}

long ZRenderPluginDevice::ReleaseIndexBuffer(void* buffer)
{
    ZRenderLogCall(m_Log, "ReleaseIndexBuffer");
    if (!buffer)
        return E_FAIL;
    static_cast<IDirect3DIndexBuffer9*>(buffer)->Release();
    return 0;
}

long ZRenderPluginDevice::CreateEffect(const void* source, long length, void** effect)
{
    ZRenderLogCall(m_Log, "CreateEffect(%ld)", length);
    if (!effect)
        return E_FAIL;
    *effect = nullptr;
    if (!source || length <= 0)
        return E_FAIL;
    ID3DXEffect* made = nullptr;
    // No error buffer is asked for, so the caller learns of a failed compile through the result
    // code alone.
    const long result =
        D3DXCreateEffect(m_Raw, source, static_cast<UINT>(length), nullptr, nullptr, 0, nullptr, &made, nullptr);
    *effect = made;
    return result;
}

long ZRenderPluginDevice::ReleaseEffect(void* effect)
{
    ZRenderLogCall(m_Log, "ReleaseEffect");
    if (!effect)
        return E_FAIL;
    // m_CurrentEffect holds no reference, so it must be forgotten before the release or it could
    // point at a destroyed effect.
    if (m_CurrentEffect == effect)
        m_CurrentEffect = nullptr;
    AsEffect(effect)->Release();
    return 0;
}

long ZRenderPluginDevice::SetTechnique(void* effect, void* technique)
{
    // The handle is printed as text, so technique must point to a terminated string, not to some
    // other kind of handle.
    ZRenderLogCall(m_Log, "SetTechnique(%s)", technique ? static_cast<const char*>(technique) : "null");
    return effect ? AsEffect(effect)->SetTechnique(static_cast<D3DXHANDLE>(technique)) : E_FAIL;
}

long ZRenderPluginDevice::BeginEffect(void* effect)
{
    UINT passes = 0;
    // A null effect or a failed Begin comes back as 0 passes, so a caller looping over the passes
    // draws nothing. The log line follows the call because it carries the count, as in
    // "BeginEffect=2".
    if (!effect || FAILED(AsEffect(effect)->Begin(&passes, 0)))
        passes = 0;
    ZRenderLogCall(m_Log, "BeginEffect=%u", passes);
    return static_cast<long>(passes);
}

long ZRenderPluginDevice::BeginPass(void* effect, long pass)
{
    ZRenderLogCall(m_Log, "BeginPass(%ld)", pass);
    // A negative pass is refused before the cast, where -1 would become 4294967295.
    return effect && pass >= 0 ? AsEffect(effect)->BeginPass(static_cast<UINT>(pass)) : E_FAIL;
}

long ZRenderPluginDevice::EndEffect(void* effect)
{
    ZRenderLogCall(m_Log, "EndEffect");
    return effect ? AsEffect(effect)->End() : E_FAIL;
}

void* ZRenderPluginDevice::GetTechniqueByName(void* effect, const char* name)
{
    if (!effect || !name)
        return nullptr;
    // The const goes only because the interface carries handles as void*; the text must not be
    // written to. The result is what SetTechnique expects back.
    return const_cast<char*>(AsEffect(effect)->GetTechniqueByName(name));
}

long ZRenderPluginDevice::SetEffect(void* effect)
{
    ZRenderLogCall(m_Log, "SetEffect");
    // Just remembered, without a reference and without any call on the raw device.
    m_CurrentEffect = effect;
    return 0;
}

long ZRenderPluginDevice::DrawLines(const ZLine3* lines, const ZMatrix4* world, uint32_t colour, long count)
{
    ZRenderLogCall(m_Log, "DrawLines(%ld,0x%08X)", count, colour);
    if (!lines || count <= 0)
        return E_FAIL;
    // The layout must match the vertex format set below: three floats of position and then the
    // colour, 16 bytes in all.
    struct LineVertex
    {
        float x, y, z;
        D3DCOLOR colour;
    };
    std::vector<LineVertex> vertices;
    vertices.reserve(static_cast<size_t>(count) * 2);
    for (long i = 0; i < count; ++i) {
        vertices.push_back(LineVertex{lines[i].p1.x, lines[i].p1.y, lines[i].p1.z, colour});
        vertices.push_back(LineVertex{lines[i].p2.x, lines[i].p2.y, lines[i].p2.z, colour});
    }
    // Without a matrix the lines use the world transform already set. One that is given stays set
    // after the draw.
    if (world)
        m_Raw->SetTransform(D3DTS_WORLD, AsD3D(world));
    m_Raw->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    return m_Raw->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<UINT>(count), vertices.data(), sizeof(LineVertex));
}

long ZRenderPluginDevice::DrawSprite(ZTexture* texture, long left, long top, long right, long bottom, ZRect* source,
                                     bool filter, float opacity)
{
    if (source)
        ZRenderLogCall(m_Log, "DrawSprite(%ld,%ld,%ld,%ld,src=%d,%d,%d,%d,%d,%g)", left, top, right, bottom,
                       source->MinX, source->MinY, source->MaxX, source->MaxY, filter ? 1 : 0, opacity);
    else
        ZRenderLogCall(m_Log, "DrawSprite(%ld,%ld,%ld,%ld,src=null,%d,%g)", left, top, right, bottom, filter ? 1 : 0,
                       opacity);
    if (!m_GL)
        return 0; // headless: the call list is the record
    // A screen rectangle of window pixels, textured and faded by opacity, on the raw device's fixed-function
    // path; the states it changes are put back afterwards.
    auto* native = texture ? static_cast<IDirect3DBaseTexture9*>(texture->GetCustomData()) : nullptr;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    // Source pixels become fractions of the texture: MinX 64 and MaxX 128 on a width of 256 give u
    // from 0.25 to 0.5. Without a source, a texture or a usable size the whole 0..1 range stays.
    if (source && texture && texture->GetWidth() > 0 && texture->GetHeight() > 0) {
        const float w = static_cast<float>(texture->GetWidth());
        const float h = static_cast<float>(texture->GetHeight());
        u0 = static_cast<float>(source->MinX) / w;
        v0 = static_cast<float>(source->MinY) / h;
        u1 = static_cast<float>(source->MaxX) / w;
        v1 = static_cast<float>(source->MaxY) / h;
    }
    const float alpha = opacity < 0.0f ? 0.0f : opacity > 1.0f ? 1.0f : opacity;
    // Adding 0.5 rounds to the nearest step: opacity 0.5 gives 128. The colour is white, so
    // modulating changes the texture's alpha and not its colours.
    const D3DCOLOR colour = D3DCOLOR_ARGB(static_cast<uint32_t>(alpha * 255.0f + 0.5f), 255, 255, 255);
    const float l = static_cast<float>(left), t = static_cast<float>(top);
    const float r = static_cast<float>(right), b = static_cast<float>(bottom);
    // Strip order: bottom left, top left, bottom right, top right, so the two triangles share the
    // edge from top left to bottom right. The 1.0f after z is the reciprocal w that a
    // pre-transformed vertex carries.
    const ScreenVertex quad[4] = {
        {l, b, 0.0f, 1.0f, colour, u0, v1},
        {l, t, 0.0f, 1.0f, colour, u0, v0},
        {r, b, 0.0f, 1.0f, colour, u1, v1},
        {r, t, 0.0f, 1.0f, colour, u1, v0},
    };
    return DrawScreenQuad(native, filter, quad);
}

long ZRenderPluginDevice::DrawScreenQuad(IDirect3DBaseTexture9* native, bool filter, const ScreenVertex* quad)
{
    // The render states in this list are the ones saved and restored. Stage 0, its sampler, the
    // null shaders and the vertex format stay as set here, so a later draw must set its own. A
    // state added below needs an entry here if it is to be put back.
    const D3DRENDERSTATETYPE saved[] = {D3DRS_ZENABLE,  D3DRS_CULLMODE,  D3DRS_ALPHABLENDENABLE,
                                        D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_ALPHATESTENABLE};
    DWORD values[std::size(saved)] = {};
    for (size_t i = 0; i < std::size(saved); ++i)
        m_Raw->GetRenderState(saved[i], &values[i]);
    m_Raw->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    m_Raw->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Raw->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    m_Raw->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // Ordinary transparency: with alpha 0.25 a pixel becomes a quarter of the quad and three
    // quarters of what was there.
    m_Raw->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_Raw->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_Raw->SetTexture(0, native);
    const DWORD textureFilter = filter ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    m_Raw->SetSamplerState(0, D3DSAMP_MINFILTER, textureFilter);
    m_Raw->SetSamplerState(0, D3DSAMP_MAGFILTER, textureFilter);
    // No mip filter: even a strongly shrunken picture is sampled from level 0.
    m_Raw->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    // With a texture, colour and alpha are texture times vertex colour. Without one, both come
    // from the vertex colour alone, which gives a plain rectangle.
    m_Raw->SetTextureStageState(0, D3DTSS_COLOROP, native ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
    m_Raw->SetTextureStageState(0, D3DTSS_COLORARG1, native ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
    m_Raw->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_Raw->SetTextureStageState(0, D3DTSS_ALPHAOP, native ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
    m_Raw->SetTextureStageState(0, D3DTSS_ALPHAARG1, native ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
    m_Raw->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // Null shaders select the fixed-function path, which the stage settings above and the
    // pre-transformed format below depend on.
    m_Raw->SetVertexShader(nullptr);
    m_Raw->SetPixelShader(nullptr);
    m_Raw->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    const long result = m_Raw->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    // The device holds no reference on what is bound, so the texture is unbound here and may be
    // released once the sprite is drawn.
    m_Raw->SetTexture(0, nullptr);
    for (size_t i = 0; i < std::size(saved); ++i)
        m_Raw->SetRenderState(saved[i], values[i]);
    return result;
}

long ZRenderPluginDevice::DrawQuad(ZTexture* texture, const float* vertices)
{
    ZRenderLogCall(m_Log, "DrawQuad");
    if (!vertices)
        return E_FAIL;
    if (!m_GL)
        return 0; // headless: the call list is the record
    // The four vertices as a strip, in the texture's own colours (the compass's needle).
    ScreenVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        // Six floats per vertex: x, y, z, reciprocal w, u, v. The caller supplies 24 in strip
        // order; vertex 2 starts at float 12.
        const float* v = vertices + 6 * i;
        quad[i] = ScreenVertex{v[0], v[1], v[2], v[3], D3DCOLOR_ARGB(255, 255, 255, 255), v[4], v[5]};
    }
    auto* native = texture ? static_cast<IDirect3DBaseTexture9*>(texture->GetCustomData()) : nullptr;
    return DrawScreenQuad(native, true, quad);
}

long ZRenderPluginDevice::DrawPrimitive(long primitiveType, void* vertexBuffer, long stride, long startVertex,
                                        long primitiveCount, unsigned long vertexFormat)
{
    ZRenderLogCall(m_Log, "DrawPrimitive(%ld,%ld,%ld,%ld,0x%lx)", primitiveType, stride, startVertex, primitiveCount,
                   vertexFormat);
    // The signs matter because the values are cast to UINT below. primitiveType passes unmapped,
    // so it must use the D3D numbers, such as 4 for a triangle list.
    if (!vertexBuffer || stride <= 0 || startVertex < 0 || primitiveCount <= 0)
        return E_FAIL;
    SetEngineVertexFormat(vertexFormat);
    m_Raw->SetStreamSource(0, static_cast<IDirect3DVertexBuffer9*>(vertexBuffer), 0, static_cast<UINT>(stride));
    return m_Raw->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(primitiveType), static_cast<UINT>(startVertex),
                                static_cast<UINT>(primitiveCount));
}

long ZRenderPluginDevice::DrawIndexedPrimitive(long primitiveType, void* vertexBuffer, long stride, void* indexBuffer,
                                               long baseVertex, long minIndex, long startIndex, long vertexCount,
                                               long primitiveCount, unsigned long vertexFormat)
{
    ZRenderLogCall(m_Log, "DrawIndexedPrimitive(%ld,%ld,%ld,%ld,%ld,%ld,%ld,0x%lx)", primitiveType, stride, baseVertex,
                   minIndex, startIndex, vertexCount, primitiveCount, vertexFormat);
    // baseVertex is left out of the test because it stays signed on its way to the device, which
    // adds it to each index; it may be negative.
    if (!vertexBuffer || !indexBuffer || stride <= 0 || minIndex < 0 || startIndex < 0 || vertexCount <= 0 ||
        primitiveCount <= 0)
        return E_FAIL;
    m_Raw->SetStreamSource(0, static_cast<IDirect3DVertexBuffer9*>(vertexBuffer), 0, static_cast<UINT>(stride));
    m_Raw->SetIndices(static_cast<IDirect3DIndexBuffer9*>(indexBuffer));
    SetEngineVertexFormat(vertexFormat);
    return m_Raw->DrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(primitiveType), static_cast<int32_t>(baseVertex),
                                       static_cast<UINT>(minIndex), static_cast<UINT>(vertexCount),
                                       static_cast<UINT>(startIndex), static_cast<UINT>(primitiveCount));
}

long ZRenderPluginDevice::DrawUserPrimitive(long primitiveType, long primitiveCount, const void* vertices, long stride,
                                            unsigned long vertexFormat)
{
    ZRenderLogCall(m_Log, "DrawUserPrimitive(%ld,%ld,%ld,0x%lx)", primitiveType, primitiveCount, stride, vertexFormat);
    if (!vertices || stride <= 0 || primitiveCount <= 0)
        return E_FAIL;
    SetEngineVertexFormat(vertexFormat);
    // The vertices are read from the caller's memory during this call, so no buffer has to be made
    // or kept for them.
    return m_Raw->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(primitiveType), static_cast<UINT>(primitiveCount),
                                  vertices, static_cast<UINT>(stride));
}

long ZRenderPluginDevice::DrawIndexedPrimitiveUP(long primitiveType, long vertexCount, long primitiveCount,
                                                 const void* vertices, long stride, const void* indices, long indexSize,
                                                 unsigned long vertexFormat)
{
    ZRenderLogCall(m_Log, "DrawIndexedPrimitiveUP(%ld,%ld,%ld,%ld,%ld,0x%lx)", primitiveType, vertexCount,
                   primitiveCount, stride, indexSize, vertexFormat);
    if (!vertices || !indices || stride <= 0 || vertexCount <= 0 || primitiveCount <= 0 ||
        (indexSize != 2 && indexSize != 4))
        return E_FAIL;
    SetEngineVertexFormat(vertexFormat);
    // The minimum index is passed as 0, so vertexCount must count from the start of the array and
    // not from the lowest index used. indexSize is in bytes, and the test above leaves just 2 and
    // 4.
    return m_Raw->DrawIndexedPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(primitiveType), 0,
                                         static_cast<UINT>(vertexCount), static_cast<UINT>(primitiveCount), indices,
                                         indexSize == 4 ? D3DFMT_INDEX32 : D3DFMT_INDEX16, vertices,
                                         static_cast<UINT>(stride));
}
