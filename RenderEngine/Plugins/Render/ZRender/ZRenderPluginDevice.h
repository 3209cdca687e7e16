#pragma once
// ZRenderPluginDevice: the render plug-in's device, a ZRenderDevice over a raw Direct3D 9 shaped device (the
// one it publishes in ZRenderDevice::Device): the recording device (headless) or the OpenGL device. Buffers are the raw
// device's buffers (their handles are IDirect3DVertexBuffer9 and IDirect3DIndexBuffer9 pointers), effects are
// ID3DXEffect objects, and the draw operations draw on the raw device, so their geometry and state appear among its
// draw snapshots.
//
// SetCamera turns the camera into a view and a projection (CameraViewProjection) and publishes them in the
// driver's matrix statics; the scene camera also goes to the raw device's view and projection transforms,
// which the fixed-function draws use, and to the windows' Project and Unproject.
//
// Textures: LoadTexture reads the image file through the stand-in D3DX (the texture is named after the file,
// sized as the image, with the native IDirect3DTexture9 as custom data and flag 2 when the image has alpha);
// CreateTexture makes an empty A8R8G8B8 texture; ReleaseTexture releases the native texture. A test may
// replace the first two with LoadTextureHook / CreateTextureHook. CreateRenderTarget leaves the texture null
// and returns E_FAIL. The shadow map (CreateShadowMap) is a texture over a native render target that the
// device keeps and publishes in ZRenderDevice::ShadowMap.
#include "ZRenderCallLog.h"
#include "render/ZRenderDevice.h"

#include <cstdint>
#include <functional>

class IDirect3DBaseTexture9;
class IDirect3DDevice9;
class IDirect3DTexture9;
class ZD3DRecordingDevice;
class ZGLDevice;

class ZRenderPluginDevice : public ZRenderDevice
{
public:
    // A back buffer of width x height; log may be null (no call list).
    ZRenderPluginDevice(long width, long height, ZRenderCallLogPtr log);
    // Over an OpenGL device, whose reference it takes over.
    ZRenderPluginDevice(ZGLDevice* gl, ZRenderCallLogPtr log);
    // Releases the raw device and the shadow target; clears the statics that still point at this device.
    ~ZRenderPluginDevice() override;

    long LoadTexture(ZFile* file, ZTexture** texture) override;
    long CreateTexture(long width, long height, ZTexture** texture, long flag) override;
    long UpdateTexture(const void* pixels, ZTexture* texture, long flag) override;
    long CreateRenderTarget(long width, long height, ZTexture** texture) override;
    long ReleaseTexture(ZTexture* texture) override;
    long FreeTextureMemory() override;
    long RenderToTextureBegin(ZTexture* texture, long flag) override;
    long RenderToTextureEnd(ZTexture* texture) override;
    long GetViewport(long& x, long& y, long& width, long& height) override;
    long SetViewport(long x, long y, long width, long height) override;
    long SetTransform(long kind, ZMatrix4* matrix) override;
    long SetActiveViewport(ZViewport* viewport) override;
    long SetCamera(ZCamera* camera, bool shadowPass) override;
    long CreateVertexBuffer(unsigned long vertexFormat, long vertexCount, long dynamic, void** buffer) override;
    void* LockVertexBuffer(void* buffer, long flag) override;
    long UnlockVertexBuffer(void* buffer) override;
    long ReleaseVertexBuffer(void* buffer) override;
    long CreateIndexBuffer(long indexCount, long format, long dynamic, void** buffer) override;
    void* LockIndexBuffer(void* buffer, long flag) override;
    long UnlockIndexBuffer(void* buffer) override;
    long ReleaseIndexBuffer(void* buffer) override;
    long CreateEffect(const void* source, long length, void** effect) override;
    long ReleaseEffect(void* effect) override;
    long SetTechnique(void* effect, void* technique) override;
    long BeginEffect(void* effect) override;
    long BeginPass(void* effect, long pass) override;
    long EndEffect(void* effect) override;
    void* GetTechniqueByName(void* effect, const char* name) override;
    long SetEffect(void* effect) override;
    long DrawLines(const ZLine3* lines, const ZMatrix4* world, uint32_t colour, long count) override;
    long DrawSprite(ZTexture* texture, long left, long top, long right, long bottom, ZRect* source, bool filter,
                    float opacity) override;
    long DrawQuad(ZTexture* texture, const float* vertices) override;
    long DrawPrimitive(long primitiveType, void* vertexBuffer, long stride, long startVertex, long primitiveCount,
                       unsigned long vertexFormat) override;
    long DrawIndexedPrimitive(long primitiveType, void* vertexBuffer, long stride, void* indexBuffer, long baseVertex,
                              long minIndex, long startIndex, long vertexCount, long primitiveCount,
                              unsigned long vertexFormat) override;
    long DrawUserPrimitive(long primitiveType, long primitiveCount, const void* vertices, long stride,
                           unsigned long vertexFormat) override;
    long DrawIndexedPrimitiveUP(long primitiveType, long vertexCount, long primitiveCount, const void* vertices,
                                long stride, const void* indices, long indexSize, unsigned long vertexFormat) override;

    // The view and projection of a camera: a right-handed look-at view from its position to its look-at point
    // (up is +y; a camera looking straight up or down takes -z as up), turned by its roll; a perspective
    // projection from its field of view, aspect and clips, or without perspective an orthographic one whose
    // height is what the field of view covers at the look-at distance. False for a camera whose position
    // equals its look-at point or whose clips or aspect are unusable. A near clip of 0 is usable: a
    // perspective then takes a thousandth of the far clip.
    static bool CameraViewProjection(ZCamera& camera, ZMatrix4& view, ZMatrix4& projection);

    // Publishes a camera: the view and projection (ShadowViewMatrix, ShadowProjectionMatrix when
    // shadowPass) with the derived statics (ProjectionView, ViewIT, ShadowProjectionView, ShadowBiasMat,
    // ShadowBiasProjectionView), and for the scene camera the raw device's view and projection.
    void SetViewProjection(const ZMatrix4& view, const ZMatrix4& projection, bool shadowPass = false);

    static constexpr unsigned long MaxShadowMapSize = 4096;
    // A shadow map of size x size texels (1 to MaxShadowMapSize), replacing an older one, kept by the device
    // and published in ZRenderDevice::ShadowMap; false when it cannot be made.
    bool CreateShadowMap(unsigned long size);
    ZTexture* GetShadowMap() const { return m_ShadowMap; }
    // The shadow map's native render target, or null.
    IDirect3DTexture9* GetShadowTarget() const;

    // The recording device, or null over OpenGL.
    ZD3DRecordingDevice* GetRawDevice() const { return m_Recording; }
    // The OpenGL device, or null when recording.
    ZGLDevice* GetGLDevice() const { return m_GL; }
    IDirect3DDevice9* GetDevice9() const { return m_Raw; }
    void* GetCurrentEffect() const { return m_CurrentEffect; }

    // Seams for tests: texture creation, and a camera's matrices (when set, SetCamera asks it instead of
    // CameraViewProjection; false leaves the statics alone).
    std::function<long(ZFile*, ZTexture**)> LoadTextureHook;
    std::function<long(long, long, ZTexture**)> CreateTextureHook;
    std::function<bool(ZCamera*, bool, ZMatrix4& view, ZMatrix4& projection)> CameraMatrices;

private:
    // A new texture for a native texture (whose reference it takes over).
    static ZTexture* MakeTexture(const char* name, IDirect3DTexture9* native);
    void DropShadowMap();

    // Sets the raw device's vertex format for one of the engine's vertex-format codes (0x45: position,
    // normal, one texture coordinate; 0x85: with a second one); other codes are device formats (D3DFVF_*) already.
    void SetEngineVertexFormat(unsigned long vertexFormat);
    // A screen-space vertex of the sprites and quads: pre-transformed, coloured, one texture coordinate.
    struct ScreenVertex
    {
        float X, Y, Z, Rhw;
        uint32_t Colour;
        float U, V;
    };
    // Draws the four vertices as a triangle strip over everything (no depth test, no culling, alpha
    // blended) with the native texture (none: the vertices' colour); the states it changes are put back.
    long DrawScreenQuad(IDirect3DBaseTexture9* native, bool filter, const ScreenVertex* quad);

    IDirect3DDevice9* m_Raw;
    ZD3DRecordingDevice* m_Recording = nullptr;
    ZGLDevice* m_GL = nullptr;
    ZRenderCallLogPtr m_Log;
    long m_Viewport[4];
    void* m_CurrentEffect = nullptr;
    ZTexture* m_ShadowMap = nullptr; // one reference
};
