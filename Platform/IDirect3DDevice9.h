#pragma once
// IDirect3DDevice9: the raw Direct3D 9 shaped device that the render plug-in publishes and that engine code
// draws on directly (scene effects, particles, decals, terrain states, water, HUD, movies). Only the calls
// the engine makes, under their Direct3D names; every call returns D3D_OK or a negative status.
//
// Implementations: ZD3DRecordingDevice (keeps all state, snapshots it at each draw; tests and headless
// runs) and the render plug-in's OpenGL device (draws into a window). Buffers, textures and declarations are the
// memory-backed objects of this folder, so they work with any implementation and are given back with their Release.
#include "D3D9Types.h"
#include "ZD3DResource.h"
#include "ZExport.h"

class IDirect3DBaseTexture9;
class IDirect3DIndexBuffer9;
class IDirect3DTexture9;
class IDirect3DVertexBuffer9;
class IDirect3DVertexDeclaration9;
// Programmable shaders are never made here; the engine only switches them off with null.
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;

class ZAVEX_API IDirect3DDevice9 : public ZD3DResource
{
public:
    // States.
    /* 1 */ virtual long SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    /* 2 */ virtual long SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    /* 3 */ virtual long SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    /* 4 */ virtual long SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    /* 5 */ virtual long SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) = 0;
    /* 6 */ virtual long SetMaterial(const D3DMATERIAL9* material) = 0;
    /* 7 */ virtual long SetLight(DWORD index, const D3DLIGHT9* light) = 0;
    /* 8 */ virtual long LightEnable(DWORD index, BOOL enable) = 0;
    /* 9 */ virtual long SetViewport(const D3DVIEWPORT9* viewport) = 0;
    /* 10 */ virtual long GetViewport(D3DVIEWPORT9* viewport) = 0;

    // Vertex input.
    /* 11 */ virtual long SetFVF(DWORD fvf) = 0;
    /* 12 */ virtual long CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                  IDirect3DVertexDeclaration9** declaration) = 0;
    /* 13 */ virtual long SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    /* 14 */ virtual long SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    /* 15 */ virtual long SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    /* 16 */ virtual long SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) = 0;
    /* 17 */ virtual long SetIndices(IDirect3DIndexBuffer9* indices) = 0;

    // Drawing.
    /* 18 */ virtual long DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    /* 19 */ virtual long DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, UINT minIndex,
                                               UINT vertexCount, UINT startIndex, UINT primitiveCount) = 0;
    /* 20 */ virtual long DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                          UINT stride) = 0;
    /* 21 */ virtual long DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                                 UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                                 const void* vertices, UINT stride) = 0;

    // Resources; each out object holds one reference for the caller. The shared handle must be null.
    /* 22 */ virtual long CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, void** sharedHandle) = 0;
    /* 23 */ virtual long CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer9** buffer, void** sharedHandle) = 0;
    /* 24 */ virtual long CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DTexture9** texture, void** sharedHandle) = 0;

    // The value a render state holds now (D3DERR_INVALIDCALL for an unknown state or a null out).
    /* 25 */ virtual long GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;

    // Vertices a draw of primitiveCount primitives of this type reads (0 for an unknown type).
    static UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount);

protected:
    IDirect3DDevice9() = default;
    ~IDirect3DDevice9() override;
};
