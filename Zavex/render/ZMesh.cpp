#include "render/ZMesh.h"
#include "render/IGameHost.h"
#include "render/IMapGround.h"

#include "D3DX9Math.h"
#include "ZWinTypes.h"
#include "core/ZBoundAABB.h"
#include "core/ZGlobal.h"
#include "render/ZMaterial.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZShader.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "render/ZTexture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <unordered_map>

bool ZMesh::RenderBurned = false;
ZTexture* ZMesh::BurnedTexture = nullptr;
float ZMesh::BurnLevel = 0.5f;
float ZMesh::BlinkFactor = 0.0f;

namespace {
constexpr unsigned long PositionBytes = 12;
constexpr unsigned long MaxStride = 65536;
constexpr long TriangleList = 4;
constexpr long IndexFormat16 = 1;
constexpr long IndexBytes16 = 2;

static_assert(sizeof(ZVERTEXSTD) == 32, "mesh vertices are the 32 bytes of vertex format 0x45");

ZVector3 ReadVector(const void* data, size_t offset)
{
    float xyz[3];
    std::memcpy(xyz, static_cast<const unsigned char*>(data) + offset, sizeof xyz);
    return ZVector3(xyz[0], xyz[1], xyz[2]);
}

void ReleaseMaterial(ZMaterial*& material)
{
    if (material) {
        ZMaterial* released = material;
        material = nullptr;
        released->Release();
    }
}

// The fog-of-war texture of the scene's map; null without a map or a minimap.
ZTexture* FogOfWarTexture()
{
    const ZMap* map = ZGetSceneMap();
    return map ? ZGetMapGround().GetFogTexture(*map) : nullptr;
}

void* NativeTexture(const ZTexture* texture)
{
    return texture ? texture->GetCustomData() : nullptr;
}

// Hash of a vertex's 32 bytes, for welding.
struct VertexBytesHash
{
    size_t operator()(const std::array<unsigned char, sizeof(ZVERTEXSTD)>& bytes) const
    {
        uint64_t hash = 1469598103934665603ull;
        for (unsigned char b : bytes)
            hash = (hash ^ b) * 1099511628211ull;
        return static_cast<size_t>(hash);
    }
};
} // namespace

ZMesh::ZMesh()
    : m_Vertices(nullptr)
    , m_VertexCount(0)
    , m_VertexBuffer(nullptr)
    , m_Indices(nullptr)
    , m_IndexCount(0)
    , m_IndexBuffer(nullptr)
    , m_TriangleCount(0)
    , m_Uploaded(false)
    , m_Material(nullptr)
    , m_IndexLimit(0)
{
    m_ClassID = ClassID;
}

ZMesh::ZMesh(const ZMesh& other)
    : ZGeometryObject(other)
    , m_Vertices(nullptr)
    , m_VertexCount(0)
    , m_VertexBuffer(nullptr)
    , m_Indices(nullptr)
    , m_IndexCount(0)
    , m_IndexBuffer(nullptr)
    , m_TriangleCount(0)
    , m_Uploaded(false)
    , m_Material(other.m_Material)
    , m_IndexLimit(0)
{
    if (m_Material)
        m_Material->AddRef();
    CopyArrays(other);
}

ZMesh& ZMesh::operator=(const ZMesh& other)
{
    if (&other == this)
        return *this;
    ReleaseBuffers();
    FreeArrays();
    CopyArrays(other);
    if (other.m_Material)
        other.m_Material->AddRef();
    ReleaseMaterial(m_Material);
    m_Material = other.m_Material;
    auto* box = dynamic_cast<ZBoundAABB*>(const_cast<ZMesh&>(other).GetBoundingVolume());
    SetBoundVolume(box ? new ZBoundAABB(*box) : nullptr);
    return *this;
}

ZMesh::~ZMesh()
{
    FreeArrays();
    ReleaseBuffers();
    ReleaseMaterial(m_Material);
    // The bounding box belongs to the node part, which deletes it.
}

void ZMesh::CopyArrays(const ZMesh& other)
{
    if (other.m_Vertices && other.m_VertexCount > 0) {
        m_Vertices = new ZVERTEXSTD[other.m_VertexCount];
        std::copy(other.m_Vertices, other.m_Vertices + other.m_VertexCount, m_Vertices);
        m_VertexCount = other.m_VertexCount;
    }
    if (other.m_Indices && other.m_IndexCount > 0) {
        m_Indices = new uint16_t[other.m_IndexCount];
        std::copy(other.m_Indices, other.m_Indices + other.m_IndexCount, m_Indices);
        m_IndexCount = other.m_IndexCount;
        m_TriangleCount = other.m_TriangleCount;
    }
    m_IndexLimit = other.m_IndexLimit;
}

void ZMesh::FreeArrays()
{
    delete[] m_Indices;
    m_Indices = nullptr;
    m_IndexCount = 0;
    m_TriangleCount = 0;
    delete[] m_Vertices;
    m_Vertices = nullptr;
    m_VertexCount = 0;
    m_IndexLimit = 0;
}

void ZMesh::ReleaseBuffers()
{
    ZRenderDevice* device = ZRenderDriver::RenderDevice;
    if (m_IndexBuffer && device)
        device->ReleaseIndexBuffer(m_IndexBuffer);
    if (m_VertexBuffer && device)
        device->ReleaseVertexBuffer(m_VertexBuffer);
    m_IndexBuffer = nullptr;
    m_VertexBuffer = nullptr;
    m_Uploaded = false;
}

void ZMesh::UpdateIndexLimit()
{
    uint32_t limit = 0;
    for (uint32_t i = 0; i < m_IndexCount; ++i)
        limit = std::max(limit, static_cast<uint32_t>(m_Indices[i]) + 1);
    m_IndexLimit = limit;
}

ZRenderDriver* ZMesh::GetRenderDriver()
{
    return Global ? Global->RenderDriver : nullptr;
}

// ---- Building --------------------------------------------------------------------------------------------

long ZMesh::AddVertices(const float* data, unsigned long count, unsigned long stride, ZVECTORSWIZZLE)
{
    if (stride == 0)
        stride = PositionBytes;
    if (stride < PositionBytes || stride > MaxStride)
        return E_FAIL;
    if (count == 0)
        return 0;
    if (!data || count > MaxVertices - m_VertexCount)
        return E_FAIL;
    const uint32_t total = m_VertexCount + static_cast<uint32_t>(count);
    ZVERTEXSTD* vertices = new (std::nothrow) ZVERTEXSTD[total];
    if (!vertices)
        return E_FAIL;
    if (m_Vertices)
        std::copy(m_Vertices, m_Vertices + m_VertexCount, vertices);
    for (unsigned long i = 0; i < count; ++i) {
        ZVector3 position = ReadVector(data, i * stride);
        vertices[m_VertexCount + i].position = position;
        if (!GetBoundingVolume())
            SetBoundVolume(new ZBoundAABB(position, position));
        GetBoundingVolume()->AddPoint(position);
    }
    delete[] m_Vertices;
    m_Vertices = vertices;
    m_VertexCount = total;
    return 0;
}

long ZMesh::SetNormals(const float* data, unsigned long count, unsigned long stride, ZVECTORSWIZZLE)
{
    if (!m_Vertices || m_VertexCount == 0)
        return E_FAIL;
    if (stride == 0)
        stride = PositionBytes;
    if (stride < PositionBytes || stride > MaxStride || count > m_VertexCount || (count > 0 && !data))
        return E_FAIL;
    for (unsigned long i = 0; i < count; ++i)
        m_Vertices[i].normal = ReadVector(data, i * stride);
    return 0;
}

long ZMesh::SetUV(const float* uv, unsigned long start, unsigned long count)
{
    if (start > m_VertexCount || count > m_VertexCount - start)
        return E_FAIL;
    if (count == 0)
        return 0;
    if (!uv)
        return E_FAIL;
    for (unsigned long i = 0; i < count; ++i)
        m_Vertices[start + i].uv = ZVector2(uv[2 * i], uv[2 * i + 1]);
    return 0;
}

long ZMesh::AddTriangles(const void* data, unsigned long count, ZIDXSIZE size, unsigned long stride, bool flip)
{
    if (size != ZIDXSIZE_16 && size != ZIDXSIZE_32)
        return E_FAIL;
    const unsigned long indexBytes = size == ZIDXSIZE_16 ? 2 : 4;
    if (stride == 0)
        stride = 3 * indexBytes;
    if (stride > MaxStride)
        return E_FAIL;
    if (count == 0)
        return 0;
    if (!data || count > MaxTriangles - m_TriangleCount)
        return E_FAIL;
    const uint32_t added = 3 * static_cast<uint32_t>(count);
    uint16_t* indices = new (std::nothrow) uint16_t[m_IndexCount + added];
    if (!indices)
        return E_FAIL;
    if (m_Indices)
        std::copy(m_Indices, m_Indices + m_IndexCount, indices);
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint32_t limit = m_IndexLimit;
    for (unsigned long t = 0; t < count; ++t) {
        uint16_t corner[3];
        for (int k = 0; k < 3; ++k) {
            const unsigned char* at = bytes + t * stride + static_cast<unsigned long>(k) * indexBytes;
            if (size == ZIDXSIZE_16) {
                std::memcpy(&corner[k], at, sizeof(uint16_t));
            } else {
                uint32_t wide;
                std::memcpy(&wide, at, sizeof wide);
                corner[k] = static_cast<uint16_t>(wide & 0xFFFFu);
            }
            limit = std::max(limit, static_cast<uint32_t>(corner[k]) + 1);
        }
        uint16_t* out = indices + m_IndexCount + 3 * t;
        out[0] = flip ? corner[2] : corner[0];
        out[1] = corner[1];
        out[2] = flip ? corner[0] : corner[2];
    }
    delete[] m_Indices;
    m_Indices = indices;
    m_IndexCount += added;
    m_TriangleCount += static_cast<uint32_t>(count);
    m_IndexLimit = limit;
    return 0;
}

long ZMesh::CalculateNormals(int, float)
{
    if (!m_Vertices || m_VertexCount == 0 || !IndicesInRange())
        return E_FAIL;
    for (uint32_t i = 0; i < m_VertexCount; ++i)
        m_Vertices[i].normal = ZVector3();
    for (uint32_t t = 0; t < m_TriangleCount; ++t) {
        const uint16_t a = m_Indices[3 * t];
        const uint16_t b = m_Indices[3 * t + 1];
        const uint16_t c = m_Indices[3 * t + 2];
        const ZVector3& p0 = m_Vertices[a].position;
        const ZVector3& p1 = m_Vertices[b].position;
        const ZVector3& p2 = m_Vertices[c].position;
        ZVector3 n = (p1 - p2).Cross(p0 - p1);
        n.Normalize();
        m_Vertices[a].normal += n;
        m_Vertices[b].normal += n;
        m_Vertices[c].normal += n;
    }
    for (uint32_t i = 0; i < m_VertexCount; ++i)
        m_Vertices[i].normal.Normalize();
    return 0;
}

long ZMesh::Weld()
{
    if (!m_Vertices || m_VertexCount == 0)
        return 0;
    if (!IndicesInRange())
        return E_FAIL;
    using Bytes = std::array<unsigned char, sizeof(ZVERTEXSTD)>;
    // The first occurrence of each distinct vertex keeps its place among the distinct ones: the same
    // numbering as matching every later vertex against each earlier unmatched one, without the quadratic cost.
    std::unordered_map<Bytes, uint32_t, VertexBytesHash> numbers;
    numbers.reserve(m_VertexCount);
    std::vector<uint32_t> renumber(m_VertexCount);
    std::vector<uint32_t> firsts;
    for (uint32_t i = 0; i < m_VertexCount; ++i) {
        Bytes key;
        std::memcpy(key.data(), &m_Vertices[i], sizeof key);
        const auto [entry, added] = numbers.emplace(key, static_cast<uint32_t>(firsts.size()));
        if (added)
            firsts.push_back(i);
        renumber[i] = entry->second;
    }
    if (firsts.size() == m_VertexCount)
        return 0;
    ZVERTEXSTD* welded = new (std::nothrow) ZVERTEXSTD[firsts.size()];
    if (!welded)
        return E_FAIL;
    for (size_t k = 0; k < firsts.size(); ++k)
        welded[k] = m_Vertices[firsts[k]];
    for (uint32_t i = 0; i < m_IndexCount; ++i)
        m_Indices[i] = static_cast<uint16_t>(renumber[m_Indices[i]]);
    delete[] m_Vertices;
    m_Vertices = welded;
    m_VertexCount = static_cast<uint32_t>(firsts.size());
    UpdateIndexLimit();
    return 0;
}

long ZMesh::Stripify()
{
    return 0;
}

long ZMesh::Upload()
{
    ZRenderDevice* device = ZRenderDriver::RenderDevice;
    if (!device || !m_Vertices || !m_Indices || m_VertexCount == 0 || m_IndexCount == 0 || !IndicesInRange())
        return E_FAIL;
    ReleaseBuffers();

    if (device->CreateVertexBuffer(VertexFormat, static_cast<long>(m_VertexCount), 0, &m_VertexBuffer) != 0 ||
        !m_VertexBuffer) {
        m_VertexBuffer = nullptr;
        return E_FAIL;
    }
    void* vertices = device->LockVertexBuffer(m_VertexBuffer, 0);
    if (!vertices) {
        ReleaseBuffers();
        return E_FAIL;
    }
    std::memcpy(vertices, m_Vertices, static_cast<size_t>(m_VertexCount) * sizeof(ZVERTEXSTD));
    device->UnlockVertexBuffer(m_VertexBuffer);

    if (device->CreateIndexBuffer(static_cast<long>(m_IndexCount), IndexFormat16, 0, &m_IndexBuffer) != 0 ||
        !m_IndexBuffer) {
        m_IndexBuffer = nullptr;
        ReleaseBuffers();
        return E_FAIL;
    }
    void* indices = device->LockIndexBuffer(m_IndexBuffer, 0);
    if (!indices) {
        ReleaseBuffers();
        return E_FAIL;
    }
    std::memcpy(indices, m_Indices, static_cast<size_t>(m_IndexCount) * sizeof(uint16_t));
    device->UnlockIndexBuffer(m_IndexBuffer);
    m_Uploaded = true;
    return 0;
}

long ZMesh::SetMaterial(ZMaterial* material)
{
    if (material == m_Material)
        return 0;
    ReleaseMaterial(m_Material);
    m_Material = material;
    return 0;
}

long ZMesh::TranslateAbsolute(float x, float y, float z)
{
    const ZVector3 offset(x, y, z);
    for (uint32_t i = 0; i < m_VertexCount; ++i)
        m_Vertices[i].position += offset;
    return 0;
}

int ZMesh::GetAnimIndex(const char*)
{
    return -1;
}

long ZMesh::TransAnimate(int)
{
    return 0;
}

// ---- Queries and drawing ---------------------------------------------------------------------------------

uint32_t ZMesh::GetPolygonCount() const
{
    return m_TriangleCount;
}

long ZMesh::Render(ZRenderDevice* device, ZMatrix4* parent)
{
    if (!m_Material)
        return E_FAIL;
    ZShader* shader = m_Material->GetShader();
    void* effect = shader ? shader->GetHandle() : nullptr;
    if (!device || !effect || !IndicesInRange())
        return E_FAIL;
    if (m_TriangleCount == 0 || m_VertexCount == 0)
        return 0;
    device->SetEffect(effect);

    // The pass: a textured mesh is drawn in the pass that matches its texture's alpha flag; an untextured
    // one counts as alpha and is drawn in both, keeping the diffuse texture the shader's previous user set.
    ZTexture* diffuse = m_Material->GetTexture(ZTT_DIFFUSE);
    const bool alpha = diffuse ? diffuse->CheckFlag(ZTexture::FlagAlpha) : true;
    if (diffuse) {
        if (alpha != ZRenderDriver::RenderAlphaBlended)
            return 0;
        shader->SetValue(ZSH_DIFFUSETEXTURE, diffuse->GetCustomData(), 0);
    }

    ZSun* sun = ZSunMorpher::GetSun();
    const bool firstRender = shader->GetFirstRender();
    if (firstRender && ZRenderDevice::ShadowMappingInProgress == 0) {
        ZRenderDriver* driver = GetRenderDriver();
        if (driver && driver->IsShadowMappingUsable() == 1 && ZRenderDevice::ShadowMap)
            shader->SetValue(ZSH_SHADOWTEXTURE, ZRenderDevice::ShadowMap->GetCustomData(), 0);
        if (sun)
            shader->SetValue(ZSH_CLOUDUVSHIFT, sun->GetCloudsUVShiftPtr(), sizeof(ZVector4));
    }

    int technique = alpha ? 2 : 0;
    if (RenderBurned) {
        technique = 4;
        if (BurnedTexture)
            shader->SetValue(ZSH_BURNEDTEXTURE, BurnedTexture->GetCustomData(), 0);
        const float burn[4] = {BurnLevel, BurnLevel, BurnLevel, BurnLevel};
        shader->SetValue(ZSH_BURNFACTOR, burn, sizeof burn);
    }
    if (ZRenderDevice::ShadowMappingInProgress == 1)
        ++technique;
    device->SetTechnique(effect, shader->GetTechnique(static_cast<unsigned long>(technique)));

    const ZMatrix4 world = parent ? *parent * m_Transformation : m_Transformation;
    const float blink[4] = {BlinkFactor, BlinkFactor, BlinkFactor, BlinkFactor};
    shader->SetValue(ZSH_BLINKFACTOR, blink, sizeof blink);
    const ZMatrix4 worldViewProjection = ZRenderDriver::ProjectionView * world;
    const ZMatrix4 shadowViewProjection = ZRenderDriver::ShadowProjectionView * world;
    const ZMatrix4 textureMatrix = ZRenderDriver::ShadowBiasProjectionView * world;
    shader->SetValue(ZSH_WORLDVIEWPROJECTION, static_cast<const float*>(worldViewProjection), sizeof(ZMatrix4));
    shader->SetValue(ZSH_SHADOWVIEWPROJECTION, static_cast<const float*>(shadowViewProjection), sizeof(ZMatrix4));
    shader->SetValue(ZSH_TEXTUREMATRIX, static_cast<const float*>(textureMatrix), sizeof(ZMatrix4));
    if (sun) {
        const ZVector3 light = world.InverseRotateVector(*sun->GetDirectionPtr());
        shader->SetValue(ZSH_LIGHTDIRECTION, static_cast<const float*>(light), sizeof(ZVector3));
    }

    if (firstRender) {
        if (sun) {
            shader->SetValue(ZSH_AMBIENT, sun->GetAmbientPtr(), sizeof(ZColorRGB));
            shader->SetValue(ZSH_SUNCOLOR, sun->GetDiffusePtr(), sizeof(ZColorRGB));
        }
        const float zBias[4] = {0.0f, 0.0f, 0.0f, ZRenderDriver::ZBias};
        shader->SetValue(ZSH_ZBIAS, zBias, sizeof zBias);
        if (void* fog = NativeTexture(FogOfWarTexture()))
            shader->SetValue(ZSH_FOGOFWAR, fog, 0);
        // Without a configured shadow map there is no texel size to give.
        const unsigned long mapSize = ZGetGameHost().GetShadowMapSize();
        const float texel = mapSize ? 1.0f / static_cast<float>(mapSize) : 0.0f;
        const float shadowOffset[4] = {texel, texel, texel, texel};
        shader->SetValue(ZSH_SHADOWOFFSET, shadowOffset, sizeof shadowOffset);
        shader->SetFirstRender(false);
    }
    shader->SetValue(ZSH_WORLDMATRIX, static_cast<const float*>(world), sizeof(ZMatrix4));

    const long passes = device->BeginEffect(effect);
    for (long pass = 0; pass < passes; ++pass) {
        device->BeginPass(effect, pass);
        if (m_Uploaded) {
            device->DrawIndexedPrimitive(TriangleList, m_VertexBuffer, sizeof(ZVERTEXSTD), m_IndexBuffer, 0, 0, 0,
                                         static_cast<long>(m_VertexCount), static_cast<long>(m_TriangleCount),
                                         VertexFormat);
        } else {
            device->DrawIndexedPrimitiveUP(TriangleList, static_cast<long>(m_VertexCount),
                                           static_cast<long>(m_TriangleCount), m_Vertices, sizeof(ZVERTEXSTD),
                                           m_Indices, IndexBytes16, VertexFormat);
        }
    }
    device->EndEffect(effect);
    return 0;
}

bool ZMesh::IntersectRay(const ZVector3& origin, const ZVector3& direction, ZVector3& hit, float& distance)
{
    ZBoundVolume* box = GetBoundingVolume();
    if (!box || !m_Vertices || !IndicesInRange())
        return false;
    ZVector3 rayOrigin = origin;
    ZVector3 rayDirection = direction;
    ZVector3 boxHit;
    if (!box->Intersect(rayOrigin, rayDirection, boxHit))
        return false;
    const D3DXVECTOR3 from(origin.x, origin.y, origin.z);
    const D3DXVECTOR3 along(direction.x, direction.y, direction.z);
    for (uint32_t t = 0; t < m_TriangleCount; ++t) {
        const ZVector3& p0 = m_Vertices[m_Indices[3 * t]].position;
        const ZVector3& p1 = m_Vertices[m_Indices[3 * t + 1]].position;
        const ZVector3& p2 = m_Vertices[m_Indices[3 * t + 2]].position;
        const D3DXVECTOR3 a(p0.x, p0.y, p0.z);
        const D3DXVECTOR3 b(p1.x, p1.y, p1.z);
        const D3DXVECTOR3 c(p2.x, p2.y, p2.z);
        float u = 0.0f;
        float v = 0.0f;
        float d = 0.0f;
        if (D3DXIntersectTri(&a, &b, &c, &from, &along, &u, &v, &d)) {
            hit = p0 + (p1 - p0) * u + (p2 - p0) * v;
            distance = d;
            return true;
        }
    }
    return false;
}
