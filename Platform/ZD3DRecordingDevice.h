#pragma once
// ZD3DRecordingDevice: the headless IDirect3DDevice9. It keeps the whole device state (render, sampler and
// texture-stage states, transforms, material, lights, viewport, streams, indices, declaration, vertex
// format, shaders, textures), appends every call to a call list and, at each draw, a snapshot of the state
// with the vertex and index bytes that the draw reads. Nothing is rasterised.
//
// Start values, as every drawer of the engine expects them: depth test and depth writes on with less-or-equal, solid
// fill, counter-clockwise culling, no blending (one, zero, add), no alpha test, lighting on; samplers wrap with point
// filtering and no mip filter; stage 0 modulates texture by current colour and selects texture alpha, later stages are
// disabled, each stage reads the texture coordinates of its own index; identity transforms; the viewport is the whole
// back buffer with depth 0 to 1.
//
// The device holds no references on what is bound: the caller keeps bound buffers, textures and
// declarations alive while it draws with them. A draw is refused (D3DERR_INVALIDCALL, recorded in the call
// list but not among the draws) when it would read outside a bound buffer, when a buffer it reads is
// locked, or when stream 0 or the index buffer it needs is missing. Calls are serialised by one mutex.
#include "D3D9Types.h"
#include "IDirect3DDevice9.h"
#include "ZExport.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

constexpr UINT ZD3D_MAX_SAMPLERS = 16;
constexpr UINT ZD3D_MAX_STAGES = 8;
constexpr UINT ZD3D_MAX_STREAMS = 4;
constexpr UINT ZD3D_MAX_LIGHTS = 8;

struct ZD3DStreamSource
{
    IDirect3DVertexBuffer9* Buffer;
    UINT Offset;
    UINT Stride;
};

// Everything the device keeps; object pointers are borrowed and are for identity only.
struct ZAVEX_API ZD3DDeviceState
{
    DWORD RenderStates[ZD3D_RENDERSTATE_LIMIT];
    DWORD SamplerStates[ZD3D_MAX_SAMPLERS][ZD3D_SAMPLERSTATE_LIMIT];
    DWORD StageStates[ZD3D_MAX_STAGES][ZD3D_STAGESTATE_LIMIT];
    D3DMATRIX Transforms[ZD3D_TRANSFORM_LIMIT];
    IDirect3DBaseTexture9* Textures[ZD3D_MAX_SAMPLERS];
    ZD3DStreamSource Streams[ZD3D_MAX_STREAMS];
    IDirect3DIndexBuffer9* Indices;
    IDirect3DVertexDeclaration9* Declaration;
    DWORD FVF;
    IDirect3DVertexShader9* VertexShader;
    IDirect3DPixelShader9* PixelShader;
    D3DMATERIAL9 Material;
    D3DLIGHT9 Lights[ZD3D_MAX_LIGHTS];
    BOOL LightEnabled[ZD3D_MAX_LIGHTS];
    D3DVIEWPORT9 Viewport;

    // The start values described above, for a back buffer of the given size.
    static ZD3DDeviceState Initial(UINT width, UINT height);

    DWORD RenderState(D3DRENDERSTATETYPE state) const { return RenderStates[state]; }
    DWORD SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const { return SamplerStates[sampler][type]; }
    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const { return StageStates[stage][type]; }
    const D3DMATRIX& Transform(D3DTRANSFORMSTATETYPE type) const { return Transforms[type]; }
};

enum class ZD3DCallKind : uint32_t
{
    RenderState,  // A state, B value
    SamplerState, // A sampler, B type, C value
    StageState,   // A stage, B type, C value
    Texture,      // A stage, Object texture
    Transform,    // A type
    Material,
    Light,                   // A index
    LightEnable,             // A index, B enable
    Viewport,                // A x, B y, C width, D height
    FVF,                     // A vertex format
    VertexDeclaration,       // Object declaration
    VertexShader,            // Object shader
    PixelShader,             // Object shader
    StreamSource,            // A stream, B offset, C stride, Object buffer
    Indices,                 // Object index buffer
    DrawPrimitive,           // A type, B start vertex, C primitive count
    DrawIndexedPrimitive,    // A type, B start index, C primitive count, D vertex count
    DrawPrimitiveUP,         // A type, B primitive count, C stride
    DrawIndexedPrimitiveUP,  // A type, B primitive count, C stride, D vertex count
    CreateVertexBuffer,      // A length, B usage, C vertex format, D pool, Object new buffer
    CreateIndexBuffer,       // A length, B usage, C format, D pool, Object new buffer
    CreateTexture,           // A width, B height, C levels, D format, Object new texture
    CreateVertexDeclaration, // A element count, Object new declaration
};

struct ZD3DCall
{
    ZD3DCallKind Kind;
    DWORD A;
    DWORD B;
    DWORD C;
    DWORD D;
    const void* Object;
    long Result;
    // For an accepted draw, its position in the draw list; otherwise -1.
    int64_t Draw;
};

struct ZAVEX_API ZD3DDrawCall
{
    ZD3DCallKind Kind;
    D3DPRIMITIVETYPE Type;
    int32_t BaseVertex;
    UINT MinIndex;
    UINT VertexCount; // vertices captured in Vertices
    UINT StartIndex;  // start index (indexed draws) or start vertex (DrawPrimitive)
    UINT PrimitiveCount;
    UINT Stride;    // stride of the captured vertices
    UINT IndexSize; // 2 or 4 for indexed draws, else 0
    ZD3DDeviceState State;
    // Vertex bytes the draw reads from stream 0 (or from the caller's memory for the UP draws), starting
    // at vertex BaseVertex + MinIndex of indexed draws and at the start vertex otherwise.
    std::vector<uint8_t> Vertices;
    // Index bytes the draw reads, from its start index.
    std::vector<uint8_t> Indices;

    // Reads vertex i of the captured bytes as T (T no larger than the stride); i must be in range.
    template <class T> T Vertex(UINT i, UINT byteOffset = 0) const
    {
        T value;
        const uint8_t* at = Vertices.data() + static_cast<size_t>(i) * Stride + byteOffset;
        std::memcpy(&value, at, sizeof(T));
        return value;
    }
    // Index i of the captured indices, widened.
    uint32_t Index(UINT i) const;
};

class ZAVEX_API ZD3DRecordingDevice : public IDirect3DDevice9
{
public:
    // A device with a back buffer of width by height; the caller owns the reference (Release).
    static ZD3DRecordingDevice* Create(UINT width, UINT height);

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

    // Records: copies, so they stay valid while the device goes on.
    ZD3DDeviceState GetState() const;
    std::vector<ZD3DCall> GetCalls() const;
    std::vector<ZD3DDrawCall> GetDraws() const;
    size_t GetDrawCount() const;
    // Forgets the call and draw lists; the state stays.
    void ClearRecords();
    // With recording off (for long headless runs) the state is still kept but no call or draw is listed.
    void SetRecording(bool enabled);

private:
    ZD3DRecordingDevice(UINT width, UINT height);
    ~ZD3DRecordingDevice() override;

    long Record(ZD3DCallKind kind, DWORD a, DWORD b, DWORD c, DWORD d, const void* object, long result,
                int64_t draw = -1);
    // Appends an accepted draw and its call; the caller holds the mutex.
    long AddDraw(ZD3DDrawCall&& draw, DWORD a, DWORD b, DWORD c, DWORD d);

    mutable std::mutex m_Guard;
    ZD3DDeviceState m_State;
    std::vector<ZD3DCall> m_Calls;
    std::vector<ZD3DDrawCall> m_Draws;
    bool m_Recording = true;
};
