/*
 * Checks each device call against the stored state, applies it if valid, and logs it. A setter
 * validates its arguments, writes one slot of m_State and returns through Record, so a refused
 * call is logged but leaves the state as it was. A draw works out which bytes it needs, copies
 * them into a ZD3DDrawCall and hands that to AddDraw, which attaches a copy of the state. The
 * public methods take m_Guard themselves, while Record and AddDraw rely on the caller holding it:
 * the mutex is not recursive, so locking again inside them would deadlock.
 */
#include "ZD3DRecordingDevice.h"

#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DTexture9.h"
#include "IDirect3DVertexBuffer9.h"
#include "IDirect3DVertexDeclaration9.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {
constexpr D3DMATRIX Identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The state number is used directly as an array index, so this check must come before any write to
// RenderStates. The upper limit is exclusive because it is also the array's size.
bool ValidRenderState(D3DRENDERSTATETYPE state)
{
    return state >= D3DRS_ZENABLE && state < ZD3D_RENDERSTATE_LIMIT;
}

// Bytes [first, first + count) of a stream, or false when they are not all inside the buffer.
bool StreamRange(const ZD3DStreamSource& stream, uint64_t firstVertex, uint64_t count, const uint8_t*& bytes,
                 size_t& length)
{
    // A missing buffer, a zero stride or a locked buffer is refused before anything is computed;
    // bytes and length are written only on success.
    if (!stream.Buffer || stream.Stride == 0 || stream.Buffer->IsLocked())
        return false;
    // The vertex number is 64 bits wide, so the products are computed in 64 bits and do not wrap
    // as UINT would. With offset 32, stride 16, first vertex 2 and count 3, start is 64 and size
    // is 48, so the buffer must hold at least 112 bytes.
    const uint64_t start = stream.Offset + firstVertex * stream.Stride;
    const uint64_t size = count * stream.Stride;
    if (start + size > stream.Buffer->GetSize())
        return false;
    bytes = stream.Buffer->GetData() + start;
    length = static_cast<size_t>(size);
    return true;
}
} // namespace

// Builds the start state by zeroing everything and then setting the entries whose start value
// matters. Zeroing comes first so that entries not named here, such as bound objects, streams,
// lights and the material, start as null or zero rather than as leftover memory.
ZD3DDeviceState ZD3DDeviceState::Initial(UINT width, UINT height)
{
    ZD3DDeviceState s{};
    s.RenderStates[D3DRS_ZENABLE] = D3DZB_TRUE;
    s.RenderStates[D3DRS_ZWRITEENABLE] = 1;
    s.RenderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    s.RenderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    s.RenderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    s.RenderStates[D3DRS_ALPHATESTENABLE] = 0;
    s.RenderStates[D3DRS_ALPHAREF] = 0;
    s.RenderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    s.RenderStates[D3DRS_ALPHABLENDENABLE] = 0;
    s.RenderStates[D3DRS_SEPARATEALPHABLENDENABLE] = 0;
    s.RenderStates[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    s.RenderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    s.RenderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    s.RenderStates[D3DRS_LIGHTING] = 1;
    s.RenderStates[D3DRS_SPECULARENABLE] = 0;
    for (UINT i = 0; i < ZD3D_MAX_SAMPLERS; ++i) {
        s.SamplerStates[i][D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        s.SamplerStates[i][D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        s.SamplerStates[i][D3DSAMP_BORDERCOLOR] = 0;
        s.SamplerStates[i][D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        s.SamplerStates[i][D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        s.SamplerStates[i][D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    }
    for (UINT i = 0; i < ZD3D_MAX_STAGES; ++i) {
        // Only stage 0 starts active. D3DTOP_DISABLE on stage 1 ends the cascade there, so a
        // caller that wants a second texture must set that stage's operations itself.
        s.StageStates[i][D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s.StageStates[i][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s.StageStates[i][D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s.StageStates[i][D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s.StageStates[i][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s.StageStates[i][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        s.StageStates[i][D3DTSS_TEXCOORDINDEX] = i;
        s.StageStates[i][D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        s.StageStates[i][D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    // The zeroed matrices have to be replaced, since a zero matrix would collapse every position
    // it transforms.
    for (D3DMATRIX& m : s.Transforms)
        m = Identity;
    s.Viewport = D3DVIEWPORT9{0, 0, width, height, 0.0f, 1.0f};
    return s;
}

// Picks the width from IndexSize, so IndexSize and Indices must both be filled before this is
// called; the draw methods rely on that while checking indices. i is not checked here. A 16-bit
// index is unsigned, so 0xFFFF comes back as 65535.
uint32_t ZD3DDrawCall::Index(UINT i) const
{
    if (IndexSize == 4) {
        uint32_t value;
        // memcpy avoids reading an integer through a byte pointer, which would break the aliasing
        // rules.
        std::memcpy(&value, Indices.data() + static_cast<size_t>(i) * 4, 4);
        return value;
    }
    uint16_t value;
    std::memcpy(&value, Indices.data() + static_cast<size_t>(i) * 2, 2);
    return value;
}

// Returns null when the allocation fails instead of throwing. The constructor and destructor are
// private, so this is the way in, and the caller lets go through Release rather than delete.
ZD3DRecordingDevice* ZD3DRecordingDevice::Create(UINT width, UINT height)
{
    return new (std::nothrow) ZD3DRecordingDevice(width, height);
}

ZD3DRecordingDevice::ZD3DRecordingDevice(UINT width, UINT height)
    : m_State(ZD3DDeviceState::Initial(width, height))
{}

ZD3DRecordingDevice::~ZD3DRecordingDevice() = default;

// Hands result back unchanged whether or not the call is logged, which lets callers log and return
// in one statement. The caller must hold m_Guard. draw keeps its default of -1 for everything
// except an accepted draw.
long ZD3DRecordingDevice::Record(ZD3DCallKind kind, DWORD a, DWORD b, DWORD c, DWORD d, const void* object, long result,
                                 int64_t draw)
{
    if (m_Recording)
        m_Calls.push_back(ZD3DCall{kind, a, b, c, d, object, result, draw});
    return result;
}

long ZD3DRecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    if (!ValidRenderState(state))
        return Record(ZD3DCallKind::RenderState, state, value, 0, 0, nullptr, D3DERR_INVALIDCALL);
    m_State.RenderStates[state] = value;
    return Record(ZD3DCallKind::RenderState, state, value, 0, 0, nullptr, D3D_OK);
}

long ZD3DRecordingDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    // Both numbers index the table, so each is bounded by its own dimension; the type has a lower
    // bound as well because its numbering does not start at zero.
    if (sampler >= ZD3D_MAX_SAMPLERS || type < D3DSAMP_ADDRESSU || type >= ZD3D_SAMPLERSTATE_LIMIT)
        return Record(ZD3DCallKind::SamplerState, sampler, type, value, 0, nullptr, D3DERR_INVALIDCALL);
    m_State.SamplerStates[sampler][type] = value;
    return Record(ZD3DCallKind::SamplerState, sampler, type, value, 0, nullptr, D3D_OK);
}

long ZD3DRecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    if (stage >= ZD3D_MAX_STAGES || type < D3DTSS_COLOROP || type >= ZD3D_STAGESTATE_LIMIT)
        return Record(ZD3DCallKind::StageState, stage, type, value, 0, nullptr, D3DERR_INVALIDCALL);
    m_State.StageStates[stage][type] = value;
    return Record(ZD3DCallKind::StageState, stage, type, value, 0, nullptr, D3D_OK);
}

long ZD3DRecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    // The limit is the number of samplers, 16, not the 8 texture stages, so a texture can be bound
    // to slots 8 to 15 that have no stage states.
    if (stage >= ZD3D_MAX_SAMPLERS)
        return Record(ZD3DCallKind::Texture, stage, 0, 0, 0, texture, D3DERR_INVALIDCALL);
    m_State.Textures[stage] = texture;
    return Record(ZD3DCallKind::Texture, stage, 0, 0, 0, texture, D3D_OK);
}

long ZD3DRecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    if (!matrix || type < D3DTS_WORLD || type >= ZD3D_TRANSFORM_LIMIT)
        return Record(ZD3DCallKind::Transform, type, 0, 0, 0, matrix, D3DERR_INVALIDCALL);
    // The matrix is copied, so the caller may reuse its memory at once. The log keeps only the
    // caller's pointer, which may be stale later; read the values from the state or from a draw's
    // snapshot.
    m_State.Transforms[type] = *matrix;
    return Record(ZD3DCallKind::Transform, type, 0, 0, 0, matrix, D3D_OK);
}

long ZD3DRecordingDevice::SetMaterial(const D3DMATERIAL9* material)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    if (!material)
        return Record(ZD3DCallKind::Material, 0, 0, 0, 0, nullptr, D3DERR_INVALIDCALL);
    m_State.Material = *material;
    return Record(ZD3DCallKind::Material, 0, 0, 0, 0, material, D3D_OK);
}

long ZD3DRecordingDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    if (!light || index >= ZD3D_MAX_LIGHTS)
        return Record(ZD3DCallKind::Light, index, 0, 0, 0, light, D3DERR_INVALIDCALL);
    m_State.Lights[index] = *light;
    return Record(ZD3DCallKind::Light, index, 0, 0, 0, light, D3D_OK);
}

// Enabling is independent of SetLight: a light that was never set can be enabled and then has
// all-zero values. The state holds 1 or 0, while the log keeps the value as passed.
long ZD3DRecordingDevice::LightEnable(DWORD index, BOOL enable)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    if (index >= ZD3D_MAX_LIGHTS)
        return Record(ZD3DCallKind::LightEnable, index, enable, 0, 0, nullptr, D3DERR_INVALIDCALL);
    m_State.LightEnabled[index] = enable ? 1 : 0;
    return Record(ZD3DCallKind::LightEnable, index, enable, 0, 0, nullptr, D3D_OK);
}

long ZD3DRecordingDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    if (!viewport)
        return Record(ZD3DCallKind::Viewport, 0, 0, 0, 0, nullptr, D3DERR_INVALIDCALL);
    m_State.Viewport = *viewport;
    return Record(ZD3DCallKind::Viewport, viewport->X, viewport->Y, viewport->Width, viewport->Height, nullptr, D3D_OK);
}

// A read changes nothing and is not logged, so it leaves no entry between the calls around it.
long ZD3DRecordingDevice::GetViewport(D3DVIEWPORT9* viewport)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_State.Viewport;
    return D3D_OK;
}

// The vertex format and the vertex declaration are kept side by side; setting one does not clear
// the other, so a snapshot may show both.
long ZD3DRecordingDevice::SetFVF(DWORD fvf)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    m_State.FVF = fvf;
    return Record(ZD3DCallKind::FVF, fvf, 0, 0, 0, nullptr, D3D_OK);
}

long ZD3DRecordingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                  IDirect3DVertexDeclaration9** declaration)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const long result = IDirect3DVertexDeclaration9::Create(elements, declaration);
    // The new object is looked at only after success, because on failure the out pointer may not
    // lead to a declaration.
    const DWORD count = SUCCEEDED(result) ? static_cast<DWORD>((*declaration)->GetElements().size()) : 0;
    return Record(ZD3DCallKind::CreateVertexDeclaration, count, 0, 0, 0, SUCCEEDED(result) ? *declaration : nullptr,
                  result);
}

long ZD3DRecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    m_State.Declaration = declaration;
    return Record(ZD3DCallKind::VertexDeclaration, 0, 0, 0, 0, declaration, D3D_OK);
}

long ZD3DRecordingDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    m_State.VertexShader = shader;
    return Record(ZD3DCallKind::VertexShader, 0, 0, 0, 0, shader, D3D_OK);
}

long ZD3DRecordingDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    m_State.PixelShader = shader;
    return Record(ZD3DCallKind::PixelShader, 0, 0, 0, 0, shader, D3D_OK);
}

// Only the stream number is checked here. A null buffer, a zero stride or an offset past the end
// is stored as given, and it is the draw that refuses it, since the buffer's lock can change in
// between.
long ZD3DRecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    if (stream >= ZD3D_MAX_STREAMS)
        return Record(ZD3DCallKind::StreamSource, stream, offset, stride, 0, buffer, D3DERR_INVALIDCALL);
    m_State.Streams[stream] = ZD3DStreamSource{buffer, offset, stride};
    return Record(ZD3DCallKind::StreamSource, stream, offset, stride, 0, buffer, D3D_OK);
}

long ZD3DRecordingDevice::SetIndices(IDirect3DIndexBuffer9* indices)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    m_State.Indices = indices;
    return Record(ZD3DCallKind::Indices, 0, 0, 0, 0, indices, D3D_OK);
}

// Takes a draw that has already been validated and filled, except for its State. Validation
// happens before this point, so a draw gets the same result with recording on or off.
long ZD3DRecordingDevice::AddDraw(ZD3DDrawCall&& draw, DWORD a, DWORD b, DWORD c, DWORD d)
{
    const ZD3DCallKind kind = draw.Kind;
    if (!m_Recording)
        return D3D_OK;
    // The whole state is copied for each draw, so later setter calls do not alter what earlier
    // draws show. The copy is skipped when recording is off.
    draw.State = m_State;
    m_Draws.push_back(std::move(draw));
    // The position is taken after the append, so the first draw gets 0. It links the call entry to
    // its snapshot in m_Draws.
    return Record(kind, a, b, c, d, nullptr, D3D_OK, static_cast<int64_t>(m_Draws.size() - 1));
}

long ZD3DRecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    // VertexCountOf turns primitives into vertices; a count of zero is refused below, so an empty
    // draw never reaches the draw list.
    const UINT count = VertexCountOf(type, primitiveCount);
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    if (count == 0 || !StreamRange(m_State.Streams[0], startVertex, count, bytes, length))
        return Record(ZD3DCallKind::DrawPrimitive, type, startVertex, primitiveCount, 0, nullptr, D3DERR_INVALIDCALL);

    ZD3DDrawCall draw{};
    draw.Kind = ZD3DCallKind::DrawPrimitive;
    draw.Type = type;
    draw.VertexCount = count;
    draw.StartIndex = startVertex;
    draw.PrimitiveCount = primitiveCount;
    draw.Stride = m_State.Streams[0].Stride;
    // The bytes are copied now because the buffer may be locked and rewritten before anyone reads
    // the record.
    draw.Vertices.assign(bytes, bytes + length);
    return AddDraw(std::move(draw), type, startVertex, primitiveCount, 0);
}

// Checks in order the bound objects, the index range, every index and finally the vertex range,
// and calls AddDraw only when all of them pass. Each failure goes through refuse, so it is logged
// with the same arguments.
long ZD3DRecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, UINT minIndex,
                                               UINT vertexCount, UINT startIndex, UINT primitiveCount)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const auto refuse = [&] {
        return Record(ZD3DCallKind::DrawIndexedPrimitive, type, startIndex, primitiveCount, vertexCount, nullptr,
                      D3DERR_INVALIDCALL);
    };
    const UINT indexCount = VertexCountOf(type, primitiveCount);
    IDirect3DIndexBuffer9* indexBuffer = m_State.Indices;
    const ZD3DStreamSource& stream = m_State.Streams[0];
    // A negative base vertex is allowed as long as the first vertex is not negative: base -4 with
    // minIndex 4 starts at vertex 0, while base -5 gives -1 and is refused. The sum is made in 64
    // bits to keep its sign.
    if (indexCount == 0 || vertexCount == 0 || !indexBuffer || indexBuffer->IsLocked() || !stream.Buffer ||
        stream.Stride == 0 || static_cast<int64_t>(baseVertex) + minIndex < 0)
        return refuse();
    const UINT indexSize = indexBuffer->GetIndexSize();
    // With startIndex 6, three indices and 2-byte indices, the range starts at byte 12 and is 6
    // bytes long, so the index buffer must hold at least 18 bytes.
    const uint64_t indexStart = static_cast<uint64_t>(startIndex) * indexSize;
    const uint64_t indexBytes = static_cast<uint64_t>(indexCount) * indexSize;
    if (indexStart + indexBytes > indexBuffer->GetSize())
        return refuse();

    // Every index must name a vertex inside the stream's buffer.
    const uint64_t streamVertices =
        stream.Buffer->GetSize() > stream.Offset ? (stream.Buffer->GetSize() - stream.Offset) / stream.Stride : 0;
    // The indices are captured before they are checked, so that draw.Index can read them in either
    // width. A refusal simply drops this local copy.
    ZD3DDrawCall draw{};
    draw.Kind = ZD3DCallKind::DrawIndexedPrimitive;
    draw.IndexSize = indexSize;
    draw.Indices.assign(indexBuffer->GetData() + indexStart, indexBuffer->GetData() + indexStart + indexBytes);
    for (UINT i = 0; i < indexCount; ++i) {
        // The base is added to each index before the test: base -4 and index 6 name vertex 2. For
        // a 90-byte buffer with offset 20 and stride 16, streamVertices is 4, so vertices 0 to 3
        // pass; the partial one at the end does not count.
        const int64_t vertex = static_cast<int64_t>(baseVertex) + draw.Index(i);
        if (vertex < 0 || static_cast<uint64_t>(vertex) >= streamVertices)
            return refuse();
    }
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    // The captured range starts at base plus minIndex, so index n is found in Vertices at position
    // n - minIndex. This call also refuses a locked vertex buffer.
    if (!StreamRange(stream, static_cast<uint64_t>(static_cast<int64_t>(baseVertex) + minIndex), vertexCount, bytes,
                     length))
        return refuse();

    draw.Type = type;
    draw.BaseVertex = baseVertex;
    draw.MinIndex = minIndex;
    draw.VertexCount = vertexCount;
    draw.StartIndex = startIndex;
    draw.PrimitiveCount = primitiveCount;
    draw.Stride = stream.Stride;
    draw.Vertices.assign(bytes, bytes + length);
    return AddDraw(std::move(draw), type, startIndex, primitiveCount, vertexCount);
}

// Reads straight from the caller's memory, whose size cannot be checked here: it must hold count
// times stride bytes. Stream 0 and the bound index buffer are neither read nor changed.
long ZD3DRecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const UINT count = VertexCountOf(type, primitiveCount);
    if (count == 0 || !vertices || stride == 0)
        return Record(ZD3DCallKind::DrawPrimitiveUP, type, primitiveCount, stride, 0, nullptr, D3DERR_INVALIDCALL);

    ZD3DDrawCall draw{};
    draw.Kind = ZD3DCallKind::DrawPrimitiveUP;
    draw.Type = type;
    draw.VertexCount = count;
    draw.PrimitiveCount = primitiveCount;
    draw.Stride = stride;
    const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
    draw.Vertices.assign(bytes, bytes + static_cast<size_t>(count) * stride);
    return AddDraw(std::move(draw), type, primitiveCount, stride, 0);
}

long ZD3DRecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                                 UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                                 const void* vertices, UINT stride)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    const auto refuse = [&] {
        return Record(ZD3DCallKind::DrawIndexedPrimitiveUP, type, primitiveCount, stride, vertexCount, nullptr,
                      D3DERR_INVALIDCALL);
    };
    const UINT indexCount = VertexCountOf(type, primitiveCount);
    // Only the two index formats are accepted, because the format decides how many bytes are read
    // from indices.
    if (indexCount == 0 || vertexCount == 0 || !indices || !vertices || stride == 0 ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return refuse();

    ZD3DDrawCall draw{};
    draw.Kind = ZD3DCallKind::DrawIndexedPrimitiveUP;
    draw.IndexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    const uint8_t* indexBytes = static_cast<const uint8_t*>(indices);
    draw.Indices.assign(indexBytes, indexBytes + static_cast<size_t>(indexCount) * draw.IndexSize);
    // The caller's vertex block holds minIndex + vertexCount vertices; indices must stay inside it.
    for (UINT i = 0; i < indexCount; ++i) {
        const uint32_t index = draw.Index(i);
        // The upper bound is added in 64 bits so that a large minIndex cannot wrap it. With
        // minIndex 2 and vertexCount 4, indices 2 to 5 are accepted.
        if (index < minIndex || index >= static_cast<uint64_t>(minIndex) + vertexCount)
            return refuse();
    }
    draw.Type = type;
    draw.MinIndex = minIndex;
    draw.VertexCount = vertexCount;
    draw.PrimitiveCount = primitiveCount;
    draw.Stride = stride;
    // vertices points at vertex 0, not at minIndex, so the unused start is skipped. With minIndex
    // 2, vertexCount 4 and stride 16, bytes 32 to 95 are captured, and index 2 is captured vertex
    // 0.
    const uint8_t* vertexBytes = static_cast<const uint8_t*>(vertices) + static_cast<size_t>(minIndex) * stride;
    draw.Vertices.assign(vertexBytes, vertexBytes + static_cast<size_t>(vertexCount) * stride);
    return AddDraw(std::move(draw), type, primitiveCount, stride, vertexCount);
}

long ZD3DRecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, void** sharedHandle)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    long result = D3DERR_INVALIDCALL;
    // Shared resources are not supported: a non-null sharedHandle is refused, and the out pointer
    // is cleared so that the caller does not go on with an old value.
    if (sharedHandle == nullptr)
        result = IDirect3DVertexBuffer9::Create(length, usage, fvf, pool, buffer);
    else if (buffer)
        *buffer = nullptr;
    return Record(ZD3DCallKind::CreateVertexBuffer, length, usage, fvf, pool, SUCCEEDED(result) ? *buffer : nullptr,
                  result);
}

long ZD3DRecordingDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer9** buffer, void** sharedHandle)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    long result = D3DERR_INVALIDCALL;
    if (sharedHandle == nullptr)
        result = IDirect3DIndexBuffer9::Create(length, usage, format, pool, buffer);
    else if (buffer)
        *buffer = nullptr;
    // The out pointer is read only after success, since a failed call may have been given a null
    // one.
    return Record(ZD3DCallKind::CreateIndexBuffer, length, usage, format, pool, SUCCEEDED(result) ? *buffer : nullptr,
                  result);
}

long ZD3DRecordingDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DTexture9** texture, void** sharedHandle)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    long result = D3DERR_INVALIDCALL;
    if (sharedHandle == nullptr)
        result = IDirect3DTexture9::Create(width, height, levels, usage, format, pool, texture);
    else if (texture)
        *texture = nullptr;
    // The log entry has four number slots, taken here by the size, levels and format; usage and
    // pool are not recorded.
    return Record(ZD3DCallKind::CreateTexture, width, height, levels, format, SUCCEEDED(result) ? *texture : nullptr,
                  result);
}

ZD3DDeviceState ZD3DRecordingDevice::GetState() const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    return m_State;
}

// Each getter locks separately. If another thread is still drawing, a list from GetCalls and one
// taken later by GetDraws may not match, and a Draw position may be missing from the other list.
std::vector<ZD3DCall> ZD3DRecordingDevice::GetCalls() const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    return m_Calls;
}

std::vector<ZD3DDrawCall> ZD3DRecordingDevice::GetDraws() const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    return m_Draws;
}

// Cheaper than asking GetDraws for its size, which would copy every snapshot with its state and
// bytes.
size_t ZD3DRecordingDevice::GetDrawCount() const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    return m_Draws.size();
}

// Turning recording off keeps what is already listed; calls made until it is turned on again are
// missing from both lists.
void ZD3DRecordingDevice::SetRecording(bool enabled)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    m_Recording = enabled;
}

void ZD3DRecordingDevice::ClearRecords()
{
    std::lock_guard<std::mutex> guard(m_Guard);
    // Both lists are emptied under one lock because calls refer to draws by position. The next
    // accepted draw is numbered 0 again, so positions from copies taken earlier do not apply to
    // the new list.
    m_Calls.clear();
    m_Draws.clear();
}

long ZD3DRecordingDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    // The arguments are checked before locking, as they touch no shared data; like GetViewport,
    // this read is not logged.
    if (!value || state == 0 || state >= ZD3D_RENDERSTATE_LIMIT)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> guard(m_Guard);
    *value = m_State.RenderStates[state];
    return D3D_OK;
}
