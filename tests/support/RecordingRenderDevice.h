#pragma once
// RecordingRenderDevice: a headless ZRenderDevice over a ZD3DRecordingDevice (the raw device it publishes).
// Every operation is logged; buffers are the raw device's buffers (their handles are IDirect3DVertexBuffer9
// and IDirect3DIndexBuffer9 pointers), effects are ID3DXEffect objects, and the draw operations draw on the
// raw device, so their geometry and state appear among its draw snapshots.
//
// Textures need the engine's texture class: until a test installs LoadTextureHook / CreateTextureHook,
// LoadTexture, CreateTexture and CreateRenderTarget log the call, leave the texture null and return E_FAIL.
// SetCamera asks CameraMatrices (when installed) for the camera's view and projection and publishes them
// with SetViewProjection; tests may also call SetViewProjection directly.
#include "RecordingRenderLog.h"
#include "render/ZRenderDevice.h"

#include <functional>

class ID3DXEffect;
class ZD3DRecordingDevice;

class RecordingRenderDevice : public ZRenderDevice
{
public:
    RecordingRenderDevice(long width, long height, RecordingRenderLogPtr log);
    // Releases the raw device; clears the statics that still point at this device.
    ~RecordingRenderDevice() override;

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

    // Publishes a camera: the view and projection (ShadowViewMatrix, ShadowProjectionMatrix when
    // shadowPass) with the derived statics (ProjectionView, ViewIT, ShadowProjectionView,
    // ShadowBiasProjectionView), and for the scene camera the raw device's view and projection.
    void SetViewProjection(const ZMatrix4& view, const ZMatrix4& projection, bool shadowPass = false);

    ZD3DRecordingDevice* GetRawDevice() const { return m_raw; }
    void* GetCurrentEffect() const { return m_currentEffect; }

    std::function<long(ZFile*, ZTexture**)> LoadTextureHook;
    std::function<long(long, long, ZTexture**)> CreateTextureHook;
    std::function<bool(ZCamera*, bool, ZMatrix4& view, ZMatrix4& projection)> CameraMatrices;

private:
    ZD3DRecordingDevice* m_raw;
    RecordingRenderLogPtr m_log;
    long m_viewport[4];
    void* m_currentEffect = nullptr;
};
