/*
 * Turns the engine's render-device calls into Direct3D 9 calls on a recording device, so a test
 * can check both the logged call and what reached the raw device. Most methods write their log
 * line before they look at their arguments, so rejected calls appear in the log too. Buffers,
 * effects, transforms and primitive draws go on to m_raw, while sprites, quads and most texture
 * calls end at the log or at a hook that the test sets. The camera path also fills the static
 * matrices of ZRenderDriver, which other engine code shares. The constructor publishes the raw
 * device in a static and the destructor withdraws it.
 */
#include "RecordingRenderDevice.h"

#include "ID3DXEffect.h"
#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DVertexBuffer9.h"
#include "ZD3DRecordingDevice.h"
#include "ZWinTypes.h"
#include "core/ZLine3.h"
#include "core/ZRect.h"
#include "render/ZRenderDriver.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Bytes of a vertex in the engine's own format bits: position and normal-like bits 12, one or two
// coordinate bits 8, then 16, 24 ... 56 for the texture-coordinate set bits.
unsigned long EngineVertexSize(unsigned long format)
{
    static const struct
    {
        unsigned long bit;
        unsigned long bytes;
    } table[] = {{0x1, 12},   {0x2, 12},   {0x4, 12},   {0x8, 12},   {0x10, 12},  {0x20, 8},   {0x40, 8},
                 {0x80, 16},  {0x100, 24}, {0x200, 32}, {0x400, 40}, {0x800, 48}, {0x1000, 56}};
    // Sums the rows whose bit is set: format 0x23 has bits 0x1, 0x2 and 0x20, so it gives 12 + 12
    // + 8 = 32 bytes. Bits outside the table add nothing, and a format with no known bit gives 0,
    // which CreateVertexBuffer rejects.
    unsigned long size = 0;
    for (const auto& row : table)
        size += (format & row.bit) ? row.bytes : 0;
    return size;
}

// Views the engine matrix as a Direct3D one without copying or transposing, so the raw device sees
// the sixteen floats in the engine's own order. The result points into the argument and lives no
// longer than it.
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
    // The offsets sit in the w column, so the matrix works before the perspective divide: x
    // becomes 0.5x + 0.5w. With w = 1, x = -1 gives 0 and x = 1 gives 1, while y = 1 gives 0, the
    // top row. Depth passes through unchanged.
    return ZMatrix4(0.5f, 0.0f, 0.0f, 0.5f,
                    0.0f, -0.5f, 0.0f, 0.5f,
                    0.0f, 0.0f, 1.0f, 0.0f,
                    0.0f, 0.0f, 0.0f, 1.0f);
}
} // namespace

// Takes over the reference that Create returns and keeps it until the destructor. The viewport
// starts as the full size of the device.
RecordingRenderDevice::RecordingRenderDevice(long width, long height, RecordingRenderLogPtr log)
    : m_raw(ZD3DRecordingDevice::Create(static_cast<UINT>(width), static_cast<UINT>(height))), m_log(std::move(log)),
      m_viewport{0, 0, width, height}
{
    ZRenderDevice::Device = static_cast<IDirect3DDevice9*>(m_raw);
}

RecordingRenderDevice::~RecordingRenderDevice()
{
    // The statics are cleared only while they still name this device, so destroying an old device
    // does not unhook a newer one. This comes before the Release, so that no static is left
    // pointing at a freed object.
    if (ZRenderDriver::RenderDevice == this)
        ZRenderDriver::RenderDevice = nullptr;
    if (ZRenderDevice::Device == static_cast<IDirect3DDevice9*>(m_raw))
        ZRenderDevice::Device = nullptr;
    m_raw->Release();
}

long RecordingRenderDevice::LoadTexture(ZFile* file, ZTexture** texture)
{
    m_log->Add("LoadTexture");
    if (!texture)
        return E_FAIL;
    *texture = nullptr;
    // Without a hook the load fails and the caller's pointer is already null, so textures exist
    // only where a test provides them.
    return LoadTextureHook ? LoadTextureHook(file, texture) : E_FAIL;
}

long RecordingRenderDevice::CreateTexture(long width, long height, ZTexture** texture, long flag)
{
    m_log->Add("CreateTexture(%ld,%ld,%ld)", width, height, flag);
    if (!texture)
        return E_FAIL;
    *texture = nullptr;
    // The hook does not receive the flag; a test can see that only in the log line.
    return CreateTextureHook ? CreateTextureHook(width, height, texture) : E_FAIL;
}

// The pixels are not looked at; a test can tell only that an update took place and with which
// flag.
long RecordingRenderDevice::UpdateTexture(const void* /*pixels*/, ZTexture* /*texture*/, long flag)
{
    m_log->Add("UpdateTexture(%ld)", flag);
    return 0;
}

// Fails on every call and nulls the output, so callers take their path for a missing render
// target.
long RecordingRenderDevice::CreateRenderTarget(long width, long height, ZTexture** texture)
{
    m_log->Add("CreateRenderTarget(%ld,%ld)", width, height);
    if (texture)
        *texture = nullptr;
    return E_FAIL;
}

// Leaves the texture object untouched, so its lifetime stays with whoever made it.
long RecordingRenderDevice::ReleaseTexture(ZTexture* /*texture*/)
{
    m_log->Add("ReleaseTexture");
    return 0;
}

long RecordingRenderDevice::FreeTextureMemory()
{
    m_log->Add("FreeTextureMemory");
    return 0;
}

long RecordingRenderDevice::RenderToTextureBegin(ZTexture* /*texture*/, long flag)
{
    m_log->Add("RenderToTextureBegin(%ld)", flag);
    return 0;
}

long RecordingRenderDevice::RenderToTextureEnd(ZTexture* /*texture*/)
{
    m_log->Add("RenderToTextureEnd");
    return 0;
}

// Answers from the cached rectangle and writes no log line, so reading the viewport does not
// disturb an expected call list.
long RecordingRenderDevice::GetViewport(long& x, long& y, long& width, long& height)
{
    x = m_viewport[0];
    y = m_viewport[1];
    width = m_viewport[2];
    height = m_viewport[3];
    return 0;
}

long RecordingRenderDevice::SetViewport(long x, long y, long width, long height)
{
    m_log->Add("SetViewport(%ld,%ld,%ld,%ld)", x, y, width, height);
    // A rejected rectangle returns before the cache is written, so GetViewport keeps reporting the
    // last accepted one. The check also keeps negative values out of the unsigned casts below.
    if (x < 0 || y < 0 || width <= 0 || height <= 0)
        return E_FAIL;
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
    const D3DVIEWPORT9 viewport{static_cast<DWORD>(x), static_cast<DWORD>(y), static_cast<DWORD>(width),
                                static_cast<DWORD>(height), 0.0f, 1.0f};
    return m_raw->SetViewport(&viewport);
}

long RecordingRenderDevice::SetTransform(long kind, ZMatrix4* matrix)
{
    m_log->Add("SetTransform(%ld)", kind);
    // Kind 1, the world matrix, is the only one taken here; view and projection arrive through
    // SetViewProjection.
    if (kind != 1 || !matrix)
        return E_FAIL;
    return m_raw->SetTransform(D3DTS_WORLD, AsD3D(matrix));
}

long RecordingRenderDevice::SetActiveViewport(ZViewport* /*viewport*/)
{
    m_log->Add("SetActiveViewport");
    return 0;
}

long RecordingRenderDevice::SetCamera(ZCamera* camera, bool shadowPass)
{
    m_log->Add("SetCamera(%d)", shadowPass ? 1 : 0);
    ZMatrix4 view;
    ZMatrix4 projection;
    // The camera is not read here: the CameraMatrices callback works out both matrices. When it is
    // unset or returns false, the previous matrices stay in force and the call still succeeds.
    if (CameraMatrices && CameraMatrices(camera, shadowPass, view, projection))
        SetViewProjection(view, projection, shadowPass);
    return 0;
}

// Stores the matrices and their products for the chosen pass. Products are written projection *
// view, so the view is applied first to a column vector.
void RecordingRenderDevice::SetViewProjection(const ZMatrix4& view, const ZMatrix4& projection, bool shadowPass)
{
    // The shadow pass fills only the Shadow statics and returns, which leaves the main view and
    // the raw device's transforms as they were.
    if (shadowPass) {
        ZRenderDriver::ShadowViewMatrix = view;
        ZRenderDriver::ShadowProjectionMatrix = projection;
        ZRenderDriver::ShadowProjectionView = projection * view;
        ZRenderDriver::ShadowBiasMat = ShadowBias();
        // Built last because it needs the two statics assigned just above: a point goes through
        // view, projection and then the bias into texture space.
        ZRenderDriver::ShadowBiasProjectionView = ZRenderDriver::ShadowBiasMat * ZRenderDriver::ShadowProjectionView;
        return;
    }
    ZRenderDriver::ViewMatrix = view;
    ZRenderDriver::ProjectionMatrix = projection;
    ZRenderDriver::ProjectionView = projection * view;
    ZRenderDriver::ViewIT = view.Inverted();
    m_raw->SetTransform(D3DTS_VIEW, AsD3D(&view));
    m_raw->SetTransform(D3DTS_PROJECTION, AsD3D(&projection));
}

long RecordingRenderDevice::CreateVertexBuffer(unsigned long vertexFormat, long vertexCount, long dynamic,
                                               void** buffer)
{
    m_log->Add("CreateVertexBuffer(0x%lx,%ld,%ld)", vertexFormat, vertexCount, dynamic);
    if (!buffer)
        return E_FAIL;
    *buffer = nullptr;
    const unsigned long size = EngineVertexSize(vertexFormat);
    // The product is taken in 64 bits so that a large count cannot wrap round and pass the limit.
    // For example, 100 vertices of format 0x23 need 100 * 32 = 3200 bytes.
    if (vertexCount <= 0 || size == 0 || static_cast<uint64_t>(vertexCount) * size > 0x7FFFFFFFu)
        return E_FAIL;
    IDirect3DVertexBuffer9* made = nullptr;
    const DWORD usage = D3DUSAGE_WRITEONLY | (dynamic ? D3DUSAGE_DYNAMIC : 0);
    // The format argument is 0 because vertexFormat holds the engine's own bits, not Direct3D FVF
    // codes; here it serves only to work out the size.
    const long result = m_raw->CreateVertexBuffer(static_cast<UINT>(vertexCount * size), usage, 0, D3DPOOL_DEFAULT,
                                                  &made, nullptr);
    if (FAILED(result))
        return result;
    *buffer = made;
    return 0;
}

void* RecordingRenderDevice::LockVertexBuffer(void* buffer, long flag)
{
    m_log->Add("LockVertexBuffer(%ld)", flag);
    void* memory = nullptr;
    // Offset 0 and size 0 lock the whole buffer. Flag 1 discards the old contents, which Direct3D
    // allows only for dynamic buffers, so it belongs with a buffer created with a nonzero dynamic
    // argument.
    if (!buffer || FAILED(static_cast<IDirect3DVertexBuffer9*>(buffer)->Lock(0, 0, &memory, flag == 1 ? D3DLOCK_DISCARD : 0)))
        return nullptr;
    return memory;
}

long RecordingRenderDevice::UnlockVertexBuffer(void* buffer)
{
    m_log->Add("UnlockVertexBuffer");
    return buffer ? static_cast<IDirect3DVertexBuffer9*>(buffer)->Unlock() : E_FAIL;
}

// Gives back the reference that CreateVertexBuffer handed out; the caller must not use the pointer
// afterwards.
long RecordingRenderDevice::ReleaseVertexBuffer(void* buffer)
{
    m_log->Add("ReleaseVertexBuffer");
    if (!buffer)
        return E_FAIL;
    static_cast<IDirect3DVertexBuffer9*>(buffer)->Release();
    return 0;
}

long RecordingRenderDevice::CreateIndexBuffer(long indexCount, long format, long dynamic, void** buffer)
{
    m_log->Add("CreateIndexBuffer(%ld,%ld,%ld)", indexCount, format, dynamic);
    if (!buffer)
        return E_FAIL;
    *buffer = nullptr;
    // Only format 1, 16-bit indices, is supported. The count limit keeps the byte size within a
    // positive 32-bit value: 0x3FFFFFFF * 2 = 0x7FFFFFFE.
    if (indexCount <= 0 || indexCount > 0x3FFFFFFF || format != 1)
        return E_FAIL;
    IDirect3DIndexBuffer9* made = nullptr;
    const DWORD usage = D3DUSAGE_WRITEONLY | (dynamic ? D3DUSAGE_DYNAMIC : 0);
    const long result =
        m_raw->CreateIndexBuffer(static_cast<UINT>(indexCount * 2), usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &made, nullptr);
    if (FAILED(result))
        return result;
    *buffer = made;
    return 0;
}

void* RecordingRenderDevice::LockIndexBuffer(void* buffer, long flag)
{
    m_log->Add("LockIndexBuffer(%ld)", flag);
    void* memory = nullptr;
    // Follows the same rule as vertex buffers: the whole range is locked, and flag 1 asks for a
    // discard.
    if (!buffer || FAILED(static_cast<IDirect3DIndexBuffer9*>(buffer)->Lock(0, 0, &memory, flag == 1 ? D3DLOCK_DISCARD : 0)))
        return nullptr;
    return memory;
}

long RecordingRenderDevice::UnlockIndexBuffer(void* buffer)
{
    m_log->Add("UnlockIndexBuffer");
    return buffer ? static_cast<IDirect3DIndexBuffer9*>(buffer)->Unlock() : E_FAIL;
}

long RecordingRenderDevice::ReleaseIndexBuffer(void* buffer)
{
    m_log->Add("ReleaseIndexBuffer");
    if (!buffer)
        return E_FAIL;
    static_cast<IDirect3DIndexBuffer9*>(buffer)->Release();
    return 0;
}

long RecordingRenderDevice::CreateEffect(const void* source, long length, void** effect)
{
    m_log->Add("CreateEffect(%ld)", length);
    if (!effect)
        return E_FAIL;
    *effect = nullptr;
    if (!source || length <= 0)
        return E_FAIL;
    ID3DXEffect* made = nullptr;
    // No macros, include handler, flags or effect pool are passed, so the source must stand by
    // itself. Compiler messages are not requested either; a failure shows only in the returned
    // code.
    const long result = D3DXCreateEffect(m_raw, source, static_cast<UINT>(length), nullptr, nullptr, 0, nullptr, &made,
                                         nullptr);
    *effect = made;
    return result;
}

long RecordingRenderDevice::ReleaseEffect(void* effect)
{
    m_log->Add("ReleaseEffect");
    if (!effect)
        return E_FAIL;
    // SetEffect keeps a bare pointer, so it has to be forgotten here or it would outlive the
    // effect.
    if (m_currentEffect == effect)
        m_currentEffect = nullptr;
    AsEffect(effect)->Release();
    return 0;
}

long RecordingRenderDevice::SetTechnique(void* effect, void* technique)
{
    // The handle is printed as text, so a technique that is not null must point to a
    // null-terminated string.
    m_log->Add("SetTechnique(%s)", technique ? static_cast<const char*>(technique) : "null");
    return effect ? AsEffect(effect)->SetTechnique(static_cast<D3DXHANDLE>(technique)) : E_FAIL;
}

// Logs after the call, unlike its neighbours, because the line carries the number of passes. A
// null or failing effect reports 0, so a caller looping over the passes draws nothing.
long RecordingRenderDevice::BeginEffect(void* effect)
{
    UINT passes = 0;
    if (!effect || FAILED(AsEffect(effect)->Begin(&passes, 0)))
        passes = 0;
    m_log->Add("BeginEffect=%u", passes);
    return static_cast<long>(passes);
}

long RecordingRenderDevice::BeginPass(void* effect, long pass)
{
    m_log->Add("BeginPass(%ld)", pass);
    // The sign is checked before the cast, since -1 would otherwise become a huge pass number.
    return effect && pass >= 0 ? AsEffect(effect)->BeginPass(static_cast<UINT>(pass)) : E_FAIL;
}

long RecordingRenderDevice::EndEffect(void* effect)
{
    m_log->Add("EndEffect");
    return effect ? AsEffect(effect)->End() : E_FAIL;
}

void* RecordingRenderDevice::GetTechniqueByName(void* effect, const char* name)
{
    if (!effect || !name)
        return nullptr;
    // The cast only fits the handle to the untyped return value, which is meant to go back into
    // SetTechnique; do not write through it. The lookup is not logged.
    return const_cast<char*>(AsEffect(effect)->GetTechniqueByName(name));
}

long RecordingRenderDevice::SetEffect(void* effect)
{
    m_log->Add("SetEffect");
    // Takes no reference, so the effect must be kept alive by its owner.
    m_currentEffect = effect;
    return 0;
}

long RecordingRenderDevice::DrawLines(const ZLine3* lines, const ZMatrix4* world, uint32_t colour, long count)
{
    m_log->Add("DrawLines(%ld,0x%08X)", count, colour);
    if (!lines || count <= 0)
        return E_FAIL;
    // The field order must match the FVF set below: three position floats, then the diffuse
    // colour, 16 bytes in all.
    struct LineVertex
    {
        float x, y, z;
        D3DCOLOR colour;
    };
    std::vector<LineVertex> vertices;
    // Each line yields two vertices of the same colour, so 3 lines make 6 vertices, while the draw
    // call is still given the line count 3.
    for (long i = 0; i < count; ++i) {
        vertices.push_back(LineVertex{lines[i].p1.x, lines[i].p1.y, lines[i].p1.z, colour});
        vertices.push_back(LineVertex{lines[i].p2.x, lines[i].p2.y, lines[i].p2.z, colour});
    }
    // A null world matrix leaves the last one set in place, and the lines are drawn with that.
    if (world)
        m_raw->SetTransform(D3DTS_WORLD, AsD3D(world));
    m_raw->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    return m_raw->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<UINT>(count), vertices.data(), sizeof(LineVertex));
}

// Records the target and source rectangles, filter and opacity, but draws nothing on the raw
// device. A null source is logged as src=null, which keeps it distinct from an empty rectangle.
long RecordingRenderDevice::DrawSprite(ZTexture* /*texture*/, long left, long top, long right, long bottom,
                                       ZRect* source, bool filter, float opacity)
{
    if (source)
        m_log->Add("DrawSprite(%ld,%ld,%ld,%ld,src=%d,%d,%d,%d,%d,%g)", left, top, right, bottom, source->MinX,
                   source->MinY, source->MaxX, source->MaxY, filter ? 1 : 0, opacity);
    else
        m_log->Add("DrawSprite(%ld,%ld,%ld,%ld,src=null,%d,%g)", left, top, right, bottom, filter ? 1 : 0, opacity);
    return 0;
}

long RecordingRenderDevice::DrawQuad(ZTexture* /*texture*/, const float* vertices)
{
    m_log->Add("DrawQuad");
    return vertices ? 0 : E_FAIL;
}

// The primitive type is cast straight to the Direct3D enumeration, so callers must pass its
// values, such as 4 for a triangle list. vertexFormat goes only into the log.
long RecordingRenderDevice::DrawPrimitive(long primitiveType, void* vertexBuffer, long stride, long startVertex,
                                          long primitiveCount, unsigned long vertexFormat)
{
    m_log->Add("DrawPrimitive(%ld,%ld,%ld,%ld,0x%lx)", primitiveType, stride, startVertex, primitiveCount, vertexFormat);
    if (!vertexBuffer || stride <= 0 || startVertex < 0 || primitiveCount <= 0)
        return E_FAIL;
    m_raw->SetStreamSource(0, static_cast<IDirect3DVertexBuffer9*>(vertexBuffer), 0, static_cast<UINT>(stride));
    return m_raw->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(primitiveType), static_cast<UINT>(startVertex),
                                static_cast<UINT>(primitiveCount));
}

long RecordingRenderDevice::DrawIndexedPrimitive(long primitiveType, void* vertexBuffer, long stride,
                                                 void* indexBuffer, long baseVertex, long minIndex, long startIndex,
                                                 long vertexCount, long primitiveCount, unsigned long vertexFormat)
{
    m_log->Add("DrawIndexedPrimitive(%ld,%ld,%ld,%ld,%ld,%ld,%ld,0x%lx)", primitiveType, stride, baseVertex, minIndex,
               startIndex, vertexCount, primitiveCount, vertexFormat);
    // baseVertex is left unchecked because Direct3D takes it as a signed offset added to each
    // index, so it may be negative.
    if (!vertexBuffer || !indexBuffer || stride <= 0 || minIndex < 0 || startIndex < 0 || vertexCount <= 0 ||
        primitiveCount <= 0)
        return E_FAIL;
    m_raw->SetStreamSource(0, static_cast<IDirect3DVertexBuffer9*>(vertexBuffer), 0, static_cast<UINT>(stride));
    m_raw->SetIndices(static_cast<IDirect3DIndexBuffer9*>(indexBuffer));
    // Direct3D expects the vertex count before the start index, the reverse of this method's own
    // parameters.
    return m_raw->DrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(primitiveType), static_cast<int32_t>(baseVertex),
                                       static_cast<UINT>(minIndex), static_cast<UINT>(vertexCount),
                                       static_cast<UINT>(startIndex), static_cast<UINT>(primitiveCount));
}

long RecordingRenderDevice::DrawUserPrimitive(long primitiveType, long primitiveCount, const void* vertices,
                                              long stride, unsigned long vertexFormat)
{
    m_log->Add("DrawUserPrimitive(%ld,%ld,%ld,0x%lx)", primitiveType, primitiveCount, stride, vertexFormat);
    if (!vertices || stride <= 0 || primitiveCount <= 0)
        return E_FAIL;
    // The vertices come from the caller's memory instead of a buffer. Direct3D clears stream 0
    // after such a draw, which is one reason the buffer draws above bind their stream on every
    // call.
    return m_raw->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(primitiveType), static_cast<UINT>(primitiveCount),
                                  vertices, static_cast<UINT>(stride));
}

long RecordingRenderDevice::DrawIndexedPrimitiveUP(long primitiveType, long vertexCount, long primitiveCount,
                                                   const void* vertices, long stride, const void* indices,
                                                   long indexSize, unsigned long vertexFormat)
{
    m_log->Add("DrawIndexedPrimitiveUP(%ld,%ld,%ld,%ld,%ld,0x%lx)", primitiveType, vertexCount, primitiveCount, stride,
               indexSize, vertexFormat);
    // indexSize is in bytes: 2 selects 16-bit indices and 4 selects 32-bit ones.
    if (!vertices || !indices || stride <= 0 || vertexCount <= 0 || primitiveCount <= 0 ||
        (indexSize != 2 && indexSize != 4))
        return E_FAIL;
    // The 0 is the lowest vertex index, so the indices must lie between 0 and vertexCount - 1.
    return m_raw->DrawIndexedPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(primitiveType), 0,
                                         static_cast<UINT>(vertexCount), static_cast<UINT>(primitiveCount), indices,
                                         indexSize == 4 ? D3DFMT_INDEX32 : D3DFMT_INDEX16, vertices,
                                         static_cast<UINT>(stride));
}
