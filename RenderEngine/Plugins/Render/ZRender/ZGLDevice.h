#pragma once
// ZGLDevice: the IDirect3DDevice9 that draws, over OpenGL 3.3 core (libepoxy) in the context of a ZSDLWindow.
// It keeps the same device state as the recording device (ZD3DDeviceState, the same start values) and turns
// it into GL at each draw, sending only what changed since the last draw (a cache of the GL state it set).
//
// - Buffers, textures and declarations stay the memory-backed objects of Platform/; the device keeps a GL
//   copy of each, made on first use and made again only when the object was locked since (buffers: lock
//   count; textures: content version). Copies are dropped when their object goes (resource observer).
// - Draws from memory (the UP draws) stream their vertices and indices through GL buffers kept for the
//   device's life: each draw's data is written behind the previous one's, unsynchronised; when a buffer is
//   full the next of three takes over (a fence tells when the GL is done with one), so no draw re-specifies
//   a buffer and storage is made only to grow.
// - Vertex input: one vertex-array object per declaration or flexible vertex format; attribute locations
//   0 position, 1 normal, 2 colour (D3DCOLOR as BGRA bytes), 3..6 texture coordinates 0..3, 7 blend
//   weights, 8 blend indices. XYZRHW positions are window pixels.
// - Textures: DXT1/3/5 as S3TC uploads, the 32- and 16-bit colour formats as they are; all mip levels
//   once. A render-target texture (the shadow map) is a 32-bit float texture with a depth buffer.
// - Programs: while an effect pass is open (ID3DXEffect::GetActivePassEffect) a draw uses that pass's GLSL
//   programs, linked once per pair and found by the effect's serial and pass; effect values become
//   uniforms, texture parameters go to the samplers that name them with the sampler's filters. A pass
//   that names no vertex program, and any draw outside a pass,
//   uses a built-in program that does the fixed-function work the engine uses: world/view/projection transforms or
//   pre-transformed vertices, one directional light on the material, the colour and alpha operations of
//   stages 0 and 1 (select, modulate 1/2/4x, add, add signed, subtract, the blends by diffuse, texture,
//   factor and current alpha) on diffuse, current, texture and texture factor, and the alpha test. The
//   stages are the device's, or, while a pass without programs is open, as that pass sets them
//   (ColorOp[n] ... AlphaArg2[n], Texture[n] from its texture parameters, TextureFactor from a float4
//   parameter) for its draws only. Stages above 1 are not emulated.
// - Render targets: the device draws into an off-screen target the size of the window and Present copies
//   it to the window, so ReadPixels gives the last frame at any time; SetRenderTarget switches to a
//   render-target texture and back (null).
//
// All calls come from the thread that owns the GL context. The device holds no references on what is
// bound, like the recording device.
#include "D3D9Types.h"
#include "IDirect3DDevice9.h"
#include "ZD3DRecordingDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IDirect3DTexture9;
class ZSDLWindow;

class ZGLDevice : public IDirect3DDevice9
{
public:
    // A device on the window's context (made current here); null with the reason in error when GL cannot
    // give what the device needs. The caller owns the reference; the window must outlive the device.
    static ZGLDevice* Create(ZSDLWindow* window, std::string* error);

    long SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    long SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    long SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    long SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    long SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) override;
    long SetMaterial(const D3DMATERIAL9* material) override;
    long SetLight(DWORD index, const D3DLIGHT9* light) override;
    long LightEnable(DWORD index, BOOL enable) override;
    long SetViewport(const D3DVIEWPORT9* viewport) override;
    long GetViewport(D3DVIEWPORT9* viewport) override;

    long SetFVF(DWORD fvf) override;
    long CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration) override;
    long SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    long SetVertexShader(IDirect3DVertexShader9* shader) override;
    long SetPixelShader(IDirect3DPixelShader9* shader) override;
    long SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    long SetIndices(IDirect3DIndexBuffer9* indices) override;

    long DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    long DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, UINT minIndex, UINT vertexCount,
                              UINT startIndex, UINT primitiveCount) override;
    long DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
    long DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                const void* indices, D3DFORMAT indexFormat, const void* vertices, UINT stride) override;

    long CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                            void** sharedHandle) override;
    long CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                           void** sharedHandle) override;
    long CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                       IDirect3DTexture9** texture, void** sharedHandle) override;
    long GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;

    // Clears the current target: colour (ARGB), depth to 1 and stencil to 0; with wholeTarget false only
    // inside the viewport.
    void Clear(bool colour, bool depth, D3DCOLOR colourValue, bool wholeTarget);
    // Draws into a render-target texture (made with D3DUSAGE_RENDERTARGET) from now on, or, with null, into
    // the frame again. The viewport becomes the whole target. False for a texture that is no render target.
    bool SetRenderTarget(IDirect3DTexture9* target);
    // Copies the frame to the window and shows it.
    void Present();
    // Waits until the GL has done everything sent so far.
    void Finish();
    // The frame's size; it follows the window's size at the next Present.
    UINT GetWidth() const;
    UINT GetHeight() const;
    // The last frame drawn, top row first, 4 bytes per pixel (red, green, blue, alpha).
    std::vector<uint8_t> ReadPixels(UINT& width, UINT& height);
    // GL calls sent so far (state changes, uploads, draws), for tests of the state cache.
    uint64_t GetGLCallCount() const;
    // Draw calls that reached OpenGL so far.
    uint64_t GetDrawCount() const;
    const ZD3DDeviceState& GetState() const;

private:
    struct Impl;

    ZGLDevice();
    ~ZGLDevice() override;

    std::unique_ptr<Impl> m_Impl;
};
