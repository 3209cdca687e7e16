/*
 * Builds eye-facing quads in two locked device buffers and draws them in one call. Begin maps both
 * buffers and works out how many quads fit, AddQuad fills the next slot in each through MakeQuad
 * and MakeIndices, and End unmaps them, sets the states and draws. The mapped pointers show
 * whether a refill is open: both are set or both are null. Failures in the constructor surface
 * later through CanDraw, which Begin consults.
 */
#include "render/ZEffectStrip.h"
#include "core/ZClassFarm.h"

#include "D3DX9Math.h"
#include "IDirect3DDevice9.h"
#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DVertexBuffer9.h"
#include "render/ZRenderDevice.h"
#include "render/ZTexture.h"

#include <algorithm>

namespace {
// Quads whose first vertex still fits a 16-bit index.
constexpr uint32_t MaxIndexedQuads = 0x10000 / 4;

D3DXVECTOR3 ToD3DX(const ZVector3& v)
{
    return D3DXVECTOR3(v.x, v.y, v.z);
}

ZVector3 Normalised(const ZVector3& v)
{
    D3DXVECTOR3 in = ToD3DX(v);
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &in);
    return ZVector3(out.x, out.y, out.z);
}

ZVERTEXSTRIP Vertex(const ZVector3& p, uint32_t colour, float u, float v)
{
    return ZVERTEXSTRIP{p.x, p.y, p.z, colour, u, v};
}

uint32_t BufferSize(IDirect3DVertexBuffer9* buffer)
{
    return buffer ? buffer->GetSize() : 0;
}

uint32_t BufferSize(IDirect3DIndexBuffer9* buffer)
{
    return buffer ? buffer->GetSize() : 0;
}
} // namespace

ZEffectStrip::ZEffectStrip(uint32_t vertexBytes, uint32_t indexBytes, const char* textureName)
    : m_Device(static_cast<IDirect3DDevice9*>(ZRenderDevice::Device))
    , m_VertexBuffer(nullptr)
    , m_IndexBuffer(nullptr)
    , m_Texture(nullptr)
    , m_Vertices(nullptr)
    , m_Indices(nullptr)
    , m_QuadCapacity(0)
    , m_Quads(0)
{
    if (m_Device) {
        // Dynamic usage is what permits the discard locks in Begin. A failed creation leaves null,
        // so the destructor and CanDraw need only test the pointer.
        if (m_Device->CreateVertexBuffer(vertexBytes, D3DUSAGE_DYNAMIC, ZVERTEXSTRIP_FVF, D3DPOOL_DEFAULT,
                                         &m_VertexBuffer, nullptr) < 0)
            m_VertexBuffer = nullptr;
        if (m_Device->CreateIndexBuffer(indexBytes, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_IndexBuffer,
                                        nullptr) < 0)
            m_IndexBuffer = nullptr;
    }
    if (textureName) {
        ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZTexture::ClassID, textureName);
        // The class is checked before the cast; an object of another class is released at once
        // because the strip will not keep it.
        if (object && object->GetClassID() == ZTexture::ClassID)
            m_Texture = static_cast<ZTexture*>(object);
        else if (object)
            object->Release();
    }
}

ZEffectStrip::~ZEffectStrip()
{
    // Covers a strip destroyed between Begin and End, whose buffers would otherwise be released
    // while still mapped.
    Unlock();
    if (m_VertexBuffer)
        m_VertexBuffer->Release();
    if (m_IndexBuffer)
        m_IndexBuffer->Release();
    if (m_Texture)
        m_Texture->Release();
}

bool ZEffectStrip::CanDraw() const
{
    return m_Device && m_VertexBuffer && m_IndexBuffer && m_Texture && m_Texture->GetWidth() > 0 &&
           m_Texture->GetHeight() > 0;
}

float ZEffectStrip::HalfWidth(float factor) const
{
    if (!CanDraw())
        return 0.0f;
    // CanDraw has already ruled out a zero width, so the division is defined. A texture 64 wide
    // and 16 high with factor 0.5 gives 0.125.
    return factor * static_cast<float>(m_Texture->GetHeight()) / static_cast<float>(m_Texture->GetWidth());
}

bool ZEffectStrip::Begin(uint32_t vertexBytes, uint32_t indexBytes)
{
    // A refill left open by a Begin without its End is closed here and its quads are dropped. The
    // counters are cleared before any return, so a refused Begin leaves no quads from the frame
    // before.
    Unlock();
    m_Quads = 0;
    m_QuadCapacity = 0;
    if (!CanDraw())
        return false;
    vertexBytes = std::min(vertexBytes, BufferSize(m_VertexBuffer));
    indexBytes = std::min(indexBytes, BufferSize(m_IndexBuffer));
    // Direct3D takes a lock size of 0 to mean the whole buffer, so an empty request is refused
    // before it reaches Lock.
    if (vertexBytes == 0 || indexBytes == 0)
        return false;
    void* vertices = nullptr;
    void* indices = nullptr;
    if (m_VertexBuffer->Lock(0, vertexBytes, &vertices, D3DLOCK_DISCARD) < 0)
        return false;
    // Both buffers are mapped or neither is: when the second lock fails the first is undone, and
    // the member pointers are set only after both succeed.
    if (m_IndexBuffer->Lock(0, indexBytes, &indices, D3DLOCK_DISCARD) < 0) {
        m_VertexBuffer->Unlock();
        return false;
    }
    m_Vertices = static_cast<ZVERTEXSTRIP*>(vertices);
    m_Indices = static_cast<uint16_t*>(indices);
    // The tightest of three limits counts: 1000 vertex bytes hold 10 quads and 100 index bytes
    // hold 8, so the capacity is 8. The third limit, 16384 quads, puts the last vertex at 65535,
    // the highest a 16-bit index can name.
    m_QuadCapacity = std::min({vertexBytes / QuadVertexBytes, indexBytes / QuadIndexBytes, MaxIndexedQuads});
    return true;
}

bool ZEffectStrip::AddQuad(const ZVector3& eye, const ZVector3& a, const ZVector3& b, float halfWidth,
                           uint32_t tailColour, uint32_t headColour)
{
    if (!m_Vertices || m_Quads >= m_QuadCapacity)
        return false;
    MakeQuad(eye, a, b, halfWidth, tailColour, headColour, m_Vertices + 4 * m_Quads);
    // With two quads already written, the next takes vertices 8 to 11 and indices 12 to 17. The
    // cast loses nothing because the capacity keeps 4 * m_Quads below 65536.
    MakeIndices(static_cast<uint16_t>(4 * m_Quads), m_Indices + 6 * m_Quads);
    ++m_Quads;
    return true;
}

uint32_t ZEffectStrip::End(ZSTRIPSTYLE style)
{
    // Read before Unlock clears the pointer. The buffers must be unmapped before the draw, and a
    // second End without a new Begin finds nothing open and returns 0.
    const bool open = m_Vertices != nullptr;
    Unlock();
    const uint32_t quads = m_Quads;
    m_Quads = 0;
    if (!open || quads == 0)
        return 0;
    SetDeviceStates(m_Device, m_Texture->GetCustomData(), style, m_VertexBuffer, m_IndexBuffer);
    // Four vertices and two triangles a quad: 3 quads draw 12 vertices as 6 triangles.
    m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * quads, 0, 2 * quads);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    return quads;
}

// Can be called repeatedly, since clearing the pointers makes a second call do nothing.
void ZEffectStrip::Unlock()
{
    if (m_Vertices)
        m_VertexBuffer->Unlock();
    if (m_Indices)
        m_IndexBuffer->Unlock();
    m_Vertices = nullptr;
    m_Indices = nullptr;
}

// Widens the segment at right angles to both its own direction and the line of sight. With the eye
// at the origin, a = (-1, 0, 10), b = (1, 0, 10) and half-width 0.5, view is (0, 0, 1), along is
// (1, 0, 0) and side is (0, 0.5, 0), so the quad spans y from -0.5 to 0.5.
void ZEffectStrip::MakeQuad(const ZVector3& eye, const ZVector3& a, const ZVector3& b, float halfWidth,
                            uint32_t tailColour, uint32_t headColour, ZVERTEXSTRIP out[4])
{
    const ZVector3 mid = (a + b) * 0.5f;
    const ZVector3 view = Normalised(mid - eye);
    const ZVector3 along = Normalised(b - a);
    const ZVector3 cross(view.y * along.z - view.z * along.y, view.z * along.x - view.x * along.z,
                         view.x * along.y - view.y * along.x);
    // The cross product shortens as the segment turns towards the line of sight; normalising it
    // first keeps the strip's width constant.
    const ZVector3 side = Normalised(cross) * halfWidth;
    out[0] = Vertex(a + side, tailColour, 0.0f, 0.0f);
    out[1] = Vertex(b + side, headColour, 1.0f, 0.0f);
    out[2] = Vertex(a - side, tailColour, 0.0f, 1.0f);
    out[3] = Vertex(b - side, headColour, 1.0f, 1.0f);
}

// The two triangles share the edge between the second and third vertices and wind the same way, so
// culling treats them alike. For first = 4 the indices are 4, 6, 5 and 6, 7, 5.
void ZEffectStrip::MakeIndices(uint16_t first, uint16_t out[6])
{
    out[0] = first;
    out[1] = static_cast<uint16_t>(first + 2);
    out[2] = static_cast<uint16_t>(first + 1);
    out[3] = static_cast<uint16_t>(first + 2);
    out[4] = static_cast<uint16_t>(first + 3);
    out[5] = static_cast<uint16_t>(first + 1);
}

void ZEffectStrip::SetDeviceStates(IDirect3DDevice9* device, void* nativeTexture, ZSTRIPSTYLE style,
                                   IDirect3DVertexBuffer9* vertexBuffer, IDirect3DIndexBuffer9* indexBuffer)
{
    if (!device)
        return;
    device->SetTexture(0, static_cast<IDirect3DBaseTexture9*>(nativeTexture));

    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // Only the ring sets the fill mode; a streak is drawn with whatever mode the device already
    // has.
    if (style == ZSS_RING)
        device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_CULLMODE, style == ZSS_RING ? D3DCULL_NONE : D3DCULL_CCW);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    // Vertex colour and alpha multiply the texture's, so differing tail and head colours give a
    // gradient along the strip.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);

    const D3DXMATRIX identity;
    device->SetTransform(D3DTS_WORLD, &identity);

    // Null shaders select the fixed-function pipeline, without which the stage operations and the
    // world transform set above would have no effect.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(ZVERTEXSTRIP_FVF);
    device->SetStreamSource(0, vertexBuffer, 0, VertexStride);
    device->SetIndices(indexBuffer);
}
