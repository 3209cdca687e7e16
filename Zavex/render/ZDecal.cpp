/*
 * Builds small vertex grids that follow the terrain and draws them as alpha-blended textures over
 * the ground. The constructors go through Construct1 or Construct3, which fetch the effect, choose
 * a tile rectangle, allocate the grid and fill it from the terrain; refused input leaves a
 * triangle count of zero, which Render skips. Render either hands the grid to the scene batch or
 * copies it into the manager's shared vertex buffer and draws at once, while ZDecalBatch::Flush
 * draws the gathered grids with the same effect values. Both paths send the frame-wide values only
 * while the shader's first-render flag is set.
 */
#include "render/ZDecal.h"

#include "IDirect3DDevice9.h"
#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DVertexBuffer9.h"
#include "core/ZClassFarm.h"
#include "core/ZGlobal.h"
#include "core/ZVector3.h"
#include "render/IMapGround.h"
#include "render/ZDecalBatch.h"
#include "render/ZDecalManager.h"
#include "render/ZDecalStates.h"
#include "render/ZMesh.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZShader.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "render/ZTexture.h"
#include "core/ZClassIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {
constexpr const char* DecalShaderName = "Decal";
// The stream is read as position, normal and one texture coordinate pair, 12 + 12 + 8 bytes, so
// ZVERTEXDECAL has to keep its fields in that order.
constexpr DWORD DecalFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1; // 0x112

ZMap* SceneMap()
{
    return ZGetSceneMap();
}

// The fog-of-war texture of the scene's map: that of its minimap.
void* FogOfWarNative()
{
    const ZMap* map = SceneMap();
    ZTexture* fog = map ? ZGetMapGround().GetFogTexture(*map) : nullptr;
    return fog ? fog->GetCustomData() : nullptr;
}

void SetBlendStates(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void SetSamplerStates(IDirect3DDevice9* device)
{
    // Grid points outside the decal's area have coordinates below 0 or above 1; border addressing
    // with colour 0 makes those samples fully transparent instead of repeating the texture on the
    // margin tiles.
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER);
    device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0);
    device->SetSamplerState(2, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
}

void RestoreSamplerStates(IDirect3DDevice9* device)
{
    const auto mode = static_cast<DWORD>(ZRenderDriver::TextureAddresMode);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, mode);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, mode);
    device->SetSamplerState(2, D3DSAMP_ADDRESSV, mode);
    device->SetSamplerState(2, D3DSAMP_ADDRESSU, mode);
}

bool Finite(const ZVector2& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}
} // namespace

ZDecal::ZDecal(float x, float z, float radius, ZTexture* texture, float keep, float scale, bool techniqueFlag,
               float opacity)
    : m_Radius(0.0f)
    , m_Scale(1.0f)
    , m_X(0.0f)
    , m_Z(0.0f)
    , m_Kind(0)
    , m_Vertices(nullptr)
    , m_Texture(nullptr)
    , m_VertexCount(0)
    , m_TriangleCount(0)
    , m_TechniqueFlag(false)
    , m_Keep(0.0f)
    , m_Blink(1.0f)
    , m_Shader(nullptr)
{
    Construct1(x, z, radius, texture, keep, scale, techniqueFlag, opacity);
    // Construct1 only stores the pointer, so the reference that the destructor releases is taken
    // here, once. A rebuild through UpdateRadiusAndOpacity keeps that same reference and must not
    // add another.
    if (m_Texture)
        m_Texture->AddRef();
}

ZDecal::ZDecal(float x1, float z1, float x2, float z2, float width, ZTexture* texture)
    : m_Radius(0.0f)
    , m_Scale(1.0f)
    , m_X(x1)
    , m_Z(z1)
    , m_Kind(1)
    , m_Vertices(nullptr)
    , m_Texture(nullptr)
    , m_VertexCount(0)
    , m_TriangleCount(0)
    , m_TechniqueFlag(true)
    , m_Keep(0.0f)
    , m_Blink(1.0f)
    , m_Shader(nullptr)
{
    const ZVector3 a(x1, 0.0f, z1);
    const ZVector3 b(x2, 0.0f, z2);
    // Crossing with the up axis turns the strip's direction by 90 degrees in the ground plane.
    // From (0, 0) to (10, 0) with width 2, side ends up as (0, 0, -2), so c0 is (0, -2), c1 (0,
    // 2), c2 (10, -2) and c3 (10, 2). The texture's u then runs across the strip and v along its
    // length.
    ZVector3 side = (a - b).Cross(ZVector3(0.0f, 1.0f, 0.0f));
    side.Normalize();
    side *= width;
    const ZVector2 c0(x1 + side.x, z1 + side.z);
    const ZVector2 c1(x1 - side.x, z1 - side.z);
    const ZVector2 c2(x2 + side.x, z2 + side.z);
    const ZVector2 c3(x2 - side.x, z2 - side.z);
    Construct3(c0, c1, c2, c3, texture);
    if (m_Texture)
        m_Texture->AddRef();
}

ZDecal::ZDecal(const ZVector2& c0, const ZVector2& c1, const ZVector2& c2, const ZVector2& c3, ZTexture* texture)
    : m_Radius(0.0f)
    , m_Scale(1.0f)
    , m_X(0.0f)
    , m_Z(0.0f)
    , m_Kind(1)
    , m_Vertices(nullptr)
    , m_Texture(nullptr)
    , m_VertexCount(0)
    , m_TriangleCount(0)
    , m_TechniqueFlag(true)
    , m_Keep(0.0f)
    , m_Blink(1.0f)
    , m_Shader(nullptr)
{
    Construct3(c0, c1, c2, c3, texture);
    if (m_Texture)
        m_Texture->AddRef();
}

ZDecal::~ZDecal()
{
    FreeGrid();
    if (m_Texture) {
        ZTexture* texture = m_Texture;
        m_Texture = nullptr;
        texture->Release();
    }
}

// The shader goes along with the grid because Construct1 fetches it again on a rebuild; the zeroed
// counts make Render skip the decal in between.
void ZDecal::FreeGrid()
{
    if (m_Shader) {
        ZShader* shader = m_Shader;
        m_Shader = nullptr;
        shader->Release();
    }
    delete[] m_Vertices;
    m_Vertices = nullptr;
    m_VertexCount = 0;
    m_TriangleCount = 0;
}

void ZDecal::FetchShader()
{
    if (m_Shader)
        return;
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZCLSID_SHADER, DecalShaderName);
    m_Shader = dynamic_cast<ZShader*>(object);
    // An object of another type is released at once, since the decal keeps no pointer to it;
    // m_Shader stays null and Render then draws nothing.
    if (object && !m_Shader)
        object->Release();
}

bool ZDecal::AllocateGrid(int32_t verticesPerRow, int32_t rows)
{
    if (verticesPerRow <= 0 || rows <= 0 || verticesPerRow > MaxGridSide + 1 || rows > MaxGridSide + 1)
        return false;
    const size_t count = static_cast<size_t>(verticesPerRow) * static_cast<size_t>(rows);
    // Overwrites m_Vertices without freeing it, so an earlier grid must have gone through FreeGrid
    // first. The nothrow form turns a failed allocation into an empty decal rather than an
    // exception.
    m_Vertices = new (std::nothrow) ZVERTEXDECAL[count]();
    if (!m_Vertices)
        return false;
    m_VertexCount = static_cast<unsigned long>(count);
    return true;
}

void ZDecal::SetGridVertex(ZVERTEXDECAL& vertex, int32_t i, int32_t j, float u, float v) const
{
    const ZMap* map = SceneMap();
    const IMapGround& ground = ZGetMapGround();
    bool onGround = false;
    // std::clamp needs a lower bound that is not above the upper one, so a map without width or
    // height is ruled out first. On a map 256 wide, i = -3 reads column 0.
    if (map && ground.GetMapWidth(*map) > 0 && ground.GetMapHeight(*map) > 0) {
        const long cx = std::clamp<long>(i, 0, static_cast<long>(ground.GetMapWidth(*map)) - 1);
        const long cz = std::clamp<long>(j, 0, static_cast<long>(ground.GetMapHeight(*map)) - 1);
        onGround = ground.GetTileVertex(*map, cx, cz, vertex.position, vertex.normal);
    }
    if (!onGround) {
        vertex.position = ZVector3(0.0f, 0.0f, 0.0f);
        vertex.normal = ZVector3(0.0f, 1.0f, 0.0f);
    }
    // A point beyond the terrain keeps its own place on the grid.
    vertex.position.x = static_cast<float>(i);
    vertex.position.z = static_cast<float>(j);
    vertex.position.y += Lift;
    vertex.uv = ZVector2(u, v);
}

void ZDecal::Construct1(float x, float z, float radius, ZTexture* texture, float keep, float scale, bool techniqueFlag,
                        float opacity)
{
    m_Kind = 0;
    m_Radius = radius;
    m_Scale = scale;
    m_X = x;
    m_Z = z;
    m_Keep = keep;
    m_TechniqueFlag = techniqueFlag;
    FetchShader();
    m_Radius = radius * scale;
    m_Texture = texture;
    m_Color = ZVector4(1.0f, 1.0f, 1.0f, opacity);
    m_VertexCount = 0;
    m_TriangleCount = 0;

    const float extent = m_Radius + 1.0f + 0.5f;
    // These limits come before the casts: NaN and infinity are refused, and centres within a
    // million tiles and extents under 512 keep the tile rectangle well inside int32_t. A refused
    // decal gets an empty rectangle and no vertices.
    if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(extent) || extent < 0.0f ||
        extent >= static_cast<float>(MaxGridSide / 2) || std::fabs(x) > 1.0e6f || std::fabs(z) > 1.0e6f) {
        m_TileRect = ZRect();
        return;
    }
    const auto n = static_cast<int32_t>(extent);
    const auto tx = static_cast<int32_t>(x);
    const auto tz = static_cast<int32_t>(z);
    // The casts truncate toward zero, so a centre at -3.7 gives tile -3. The maxima are exclusive:
    // radius 3 has extent 4.5 and n = 4, so a centre at 10 covers points 6 to 14, 9 a side.
    m_TileRect = ZRect(tx - n, tz - n, tx + n + 1, tz + n + 1);
    const int32_t side = 2 * n + 1;
    if (!AllocateGrid(side, side))
        return;
    // There are (2n)^2 cells of two triangles each, 128 in total for n = 4. The count is set only
    // after the allocation succeeded, so a non-zero count implies vertices.
    m_TriangleCount = static_cast<unsigned long>(8 * n * n);

    // u at grid x i is 0.5 - (x - i) * 0.5 / radius, v likewise along z.
    const float step = 0.5f / m_Radius;
    for (int32_t j = m_TileRect.MinY; j < m_TileRect.MinY + side; ++j) {
        const float v = 0.5f - (z - static_cast<float>(j)) * step;
        for (int32_t i = m_TileRect.MinX; i < m_TileRect.MinX + side; ++i) {
            // For x = 10 and radius 3 the step is 1/6: grid point 7 gets u = 0, point 10 gets 0.5
            // and point 13 gets 1, while margin point 6 falls to about -0.17.
            const float u = 0.5f - (x - static_cast<float>(i)) * step;
            const size_t index = static_cast<size_t>(j - m_TileRect.MinY) * static_cast<size_t>(side) +
                                 static_cast<size_t>(i - m_TileRect.MinX);
            SetGridVertex(m_Vertices[index], i, j, u, v);
        }
    }
}

void ZDecal::Construct3(const ZVector2& c0, const ZVector2& c1, const ZVector2& c2, const ZVector2& c3,
                        ZTexture* texture)
{
    m_Kind = 1;
    m_TechniqueFlag = true;
    m_Color = ZVector4(1.0f, 1.0f, 1.0f, 1.0f);
    FetchShader();
    m_Texture = texture;
    m_VertexCount = 0;
    m_TriangleCount = 0;
    m_TileRect = ZRect();

    if (!Finite(c0) || !Finite(c1) || !Finite(c2) || !Finite(c3))
        return;
    const float minX = std::min({c0.x, c1.x, c2.x, c3.x});
    const float maxX = std::max({c0.x, c1.x, c2.x, c3.x});
    const float minZ = std::min({c0.y, c1.y, c2.y, c3.y});
    const float maxZ = std::max({c0.y, c1.y, c2.y, c3.y});
    if (std::fabs(minX) > 1.0e6f || std::fabs(maxX) > 1.0e6f || std::fabs(minZ) > 1.0e6f || std::fabs(maxZ) > 1.0e6f)
        return;
    // This box includes both ends, unlike the centred decal's: x from 2.3 to 5.1 gives 2 to 6,
    // which is four cells and five vertices per row.
    m_TileRect = ZRect(static_cast<int32_t>(std::floor(minX)), static_cast<int32_t>(std::floor(minZ)),
                       static_cast<int32_t>(std::ceil(maxX)), static_cast<int32_t>(std::ceil(maxZ)));
    const int32_t w = m_TileRect.MaxX - m_TileRect.MinX;
    const int32_t h = m_TileRect.MaxY - m_TileRect.MinY;
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f, e = 0.0f, f = 0.0f;
    // Only three corners define the mapping. c3 merely widens the box, and it lands on (1, 1) only
    // if the four corners form a parallelogram.
    const bool mapped = GetTransformationMatrix(c0, c1, c2, a, b, c, d, e, f);
    if (!AllocateGrid(w + 1, h + 1))
        return;
    // Corners on one line give no texture mapping: the grid stays, but nothing is drawn.
    if (mapped)
        m_TriangleCount = static_cast<unsigned long>(2 * w * h);
    for (int32_t j = m_TileRect.MinY; j <= m_TileRect.MaxY; ++j) {
        for (int32_t i = m_TileRect.MinX; i <= m_TileRect.MaxX; ++i) {
            const float fi = static_cast<float>(i);
            const float fj = static_cast<float>(j);
            const size_t index = static_cast<size_t>(j - m_TileRect.MinY) * static_cast<size_t>(w + 1) +
                                 static_cast<size_t>(i - m_TileRect.MinX);
            SetGridVertex(m_Vertices[index], i, j, a * fi + b * fj + c, d * fi + e * fj + f);
        }
    }
}

bool ZDecal::GetTransformationMatrix(const ZVector2& p0, const ZVector2& p1, const ZVector2& p2, float& a, float& b,
                                     float& c, float& d, float& e, float& f)
{
    const float x0 = p0.x, z0 = p0.y, x1 = p1.x, z1 = p1.y, x2 = p2.x, z2 = p2.y;
    // d1 is twice the signed area of the triangle, so it is zero for points on one line. For p0
    // (0, -2), p1 (0, 2) and p2 (10, -2) it is 40, giving u = 0.25 z + 0.5 and v = 0.1 x. v uses
    // the negated d2 because p1 and p2 swap roles.
    const float d1 = x0 * z2 + x2 * z1 + x1 * z0 - x1 * z2 - x2 * z0 - x0 * z1;
    if (d1 == 0.0f || !std::isfinite(d1))
        return false;
    const float d2 = -d1;
    a = (z0 - z2) / d1;
    b = (x2 - x0) / d1;
    c = (x0 * z2 - x2 * z0) / d1;
    d = (z0 - z1) / d2;
    e = (x1 - x0) / d2;
    f = (x0 * z1 - x1 * z0) / d2;
    return true;
}

void ZDecal::UpdateOpacity(float opacity)
{
    m_Color = ZVector4(1.0f, 1.0f, 1.0f, opacity);
}

void ZDecal::UpdateRadiusAndOpacity(float radius, float opacity)
{
    if (radius != m_Radius) {
        // The old grid is freed first because Construct1 allocates a new one. The texture survives
        // FreeGrid, so m_Texture still holds its reference when it is passed back in.
        FreeGrid();
        Construct1(m_X, m_Z, radius, m_Texture, m_Keep, m_Scale, m_TechniqueFlag, opacity);
    } else {
        UpdateOpacity(opacity);
    }
}

namespace {
// A decal effect's values for a draw: those of the frame (once per frame and shader), then the decal's own.
void SetEffectValues(ZRenderDevice* renderDevice, const ZDecalBatch::Look& look)
{
    ZShader* shader = look.Shader;
    renderDevice->SetEffect(shader->GetHandle());
    // The flag is cleared at the end of this block. It has to be raised again before a frame with
    // new matrices or sun values, or the effect goes on using the old ones.
    if (shader->GetFirstRender()) {
        ZRenderDriver* driver = Global && Global->RenderDriver ? Global->RenderDriver : ZMesh::GetRenderDriver();
        if (driver && driver->IsShadowMappingUsable() == 1 && ZRenderDevice::ShadowMap)
            shader->SetValue(ZSH_SHADOWTEXTURE, ZRenderDevice::ShadowMap->GetCustomData(), 0);
        if (void* fog = FogOfWarNative())
            shader->SetValue(ZSH_FOGOFWAR, fog, 0);
        shader->SetValue(ZSH_WORLDVIEWPROJECTION, static_cast<const float*>(ZRenderDriver::ProjectionView),
                         sizeof(ZMatrix4));
        shader->SetValue(ZSH_SHADOWVIEWPROJECTION, static_cast<const float*>(ZRenderDriver::ShadowProjectionView),
                         sizeof(ZMatrix4));
        shader->SetValue(ZSH_TEXTUREMATRIX, static_cast<const float*>(ZRenderDriver::ShadowBiasProjectionView),
                         sizeof(ZMatrix4));
        if (ZSun* sun = ZSunMorpher::GetSun()) {
            shader->SetValue(ZSH_LIGHTDIRECTION, sun->GetDirectionPtr(), sizeof(ZVector3));
            shader->SetValue(ZSH_AMBIENT, sun->GetAmbientPtr(), sizeof(ZColorRGB));
            shader->SetValue(ZSH_SUNCOLOR, sun->GetDiffusePtr(), sizeof(ZColorRGB));
        }
        const float zBias[4] = {0.0f, 0.0f, 0.0f, ZRenderDriver::ZBias};
        shader->SetValue(ZSH_ZBIAS, zBias, sizeof zBias);
        shader->SetFirstRender(false);
    }
    if (look.Texture)
        shader->SetValue(ZSH_DIFFUSETEXTURE, look.Texture->GetCustomData(), 0);
    // Colour and blink go out on every call because the decals share one effect and would
    // otherwise inherit the values of the one drawn before.
    shader->SetValue(ZSH_DECALCOLOR, &look.Colour, sizeof(ZVector4));
    const float blink[4] = {look.Blink, look.Blink, look.Blink, look.Blink};
    shader->SetValue(ZSH_BLINKFACTOR, blink, sizeof blink);
}

void SetFreeDecalStates(IDirect3DDevice9* device)
{
    SetBlendStates(device);
    SetSamplerStates(device);
    // LESSEQUAL lets through pixels at the very depth of the terrain, which the LESS set on
    // restore would reject.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

void RestoreFreeDecalStates(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    RestoreSamplerStates(device);
}
} // namespace

void ZDecal::Render(bool setStates)
{
    if (!ZRenderDriver::RenderAlphaBlended || m_TriangleCount == 0 || !m_Vertices)
        return;
    ZDecalManager* manager = ZDecalManager::GetInstancePtr();
    ZRenderDevice* renderDevice = ZRenderDriver::RenderDevice;
    auto* device = static_cast<IDirect3DDevice9*>(ZRenderDevice::Device);
    if (!manager || !renderDevice || !device || !m_Shader || !m_Shader->GetHandle())
        return;
    const int32_t width = m_TileRect.MaxX - m_TileRect.MinX;
    const int32_t height = m_TileRect.MaxY - m_TileRect.MinY;
    // The two rectangles count differently: for kind 0 the width is 2n + 1 vertices, so 9 gives n
    // = 4, while for kind 1 width and height are already cells.
    void* indices = m_Kind == 0 ? manager->GetSquareIndexBuffer(static_cast<unsigned long>((width - 1) / 2))
                                : manager->GetRectangleIndexBuffer(static_cast<unsigned long>(width),
                                                                   static_cast<unsigned long>(height));
    void* vertices = manager->GetVertexBuffer();
    if (!indices || !vertices || m_VertexCount > static_cast<unsigned long>(ZDecalManager::VertexCapacity))
        return;

    const ZDecalBatch::Look look{m_Shader, m_Texture, m_Color, m_Blink, m_TechniqueFlag};
    if (setStates) {
        // The grid of the manager's index buffer: a square of 2n cells a side, or w x h cells.
        const auto columns = static_cast<uint32_t>(m_Kind == 0 ? width - 1 : width);
        const auto rows = static_cast<uint32_t>(m_Kind == 0 ? width - 1 : height);
        const auto stride = static_cast<uint32_t>(m_Kind == 0 ? width : width + 1);
        // Add accepts a decal only while a Gather is alive; the grid is then drawn by a later
        // Flush, which sets the states itself. On false the decal is drawn right here.
        if (ZDecalBatch::SceneDecals().Add(*this, look, columns, rows, stride))
            return;
    }
    void* effect = m_Shader->GetHandle();
    SetEffectValues(renderDevice, look);

    // The vertex buffer is shared, so the grid is copied in anew before each draw. A failed lock
    // returns before the blending, sampler and depth states have changed, so nothing needs
    // restoring.
    void* memory = renderDevice->LockVertexBuffer(vertices, 1);
    if (!memory)
        return;
    std::memcpy(memory, m_Vertices, static_cast<size_t>(m_VertexCount) * sizeof(ZVERTEXDECAL));
    renderDevice->UnlockVertexBuffer(vertices);

    if (setStates)
        SetFreeDecalStates(device);
    renderDevice->SetTechnique(effect, m_Shader->GetTechnique(m_TechniqueFlag ? 0 : 1));
    const long passes = renderDevice->BeginEffect(effect);
    for (long pass = 0; pass < passes; ++pass) {
        renderDevice->BeginPass(effect, pass);
        device->SetVertexDeclaration(nullptr);
        device->SetFVF(DecalFVF);
        device->SetStreamSource(0, static_cast<IDirect3DVertexBuffer9*>(vertices), 0, sizeof(ZVERTEXDECAL));
        device->SetIndices(static_cast<IDirect3DIndexBuffer9*>(indices));
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(m_VertexCount), 0,
                                     static_cast<UINT>(m_TriangleCount));
    }
    renderDevice->EndEffect(effect);
    if (setStates)
        RestoreFreeDecalStates(device);
}

// The batch's draw lives beside the decal's own: the same effect values and states, the vertices and
// indices from memory.
void ZDecalBatch::Flush()
{
    const size_t vertexCount = m_Vertices.size();
    const size_t triangles = m_Indices.size() / 3;
    ZRenderDevice* renderDevice = ZRenderDriver::RenderDevice;
    auto* device = static_cast<IDirect3DDevice9*>(ZRenderDevice::Device);
    // A batch that cannot be drawn is skipped but still emptied below, so its grids do not pile up
    // into the next one.
    if (vertexCount > 0 && triangles > 0 && renderDevice && device && m_Look.Shader && m_Look.Shader->GetHandle()) {
        void* effect = m_Look.Shader->GetHandle();
        SetEffectValues(renderDevice, m_Look);
        SetFreeDecalStates(device);
        renderDevice->SetTechnique(effect, m_Look.Shader->GetTechnique(m_Look.TechniqueFlag ? 0 : 1));
        const long passes = renderDevice->BeginEffect(effect);
        for (long pass = 0; pass < passes; ++pass) {
            renderDevice->BeginPass(effect, pass);
            device->SetVertexDeclaration(nullptr);
            device->SetFVF(DecalFVF);
            // This draw reads both arrays from memory, so the manager's buffers are not involved.
            // It also unbinds stream 0 and the index buffer, which Render binds again in each
            // pass.
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertexCount),
                                           static_cast<UINT>(triangles), m_Indices.data(), D3DFMT_INDEX16,
                                           m_Vertices.data(), sizeof(ZVERTEXDECAL));
        }
        renderDevice->EndEffect(effect);
        RestoreFreeDecalStates(device);
    }
    m_Vertices.clear();
    m_Indices.clear();
    m_Decals = 0;
    m_Look = Look();
}

// States shared with the decal manager's pass.
namespace ZDecalStates {
// Pair this with End around a run of decals rendered with setStates false, so that the states are
// set once rather than for each decal.
void Begin(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    SetBlendStates(device);
    SetSamplerStates(device);
}

void End(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // Begin does not touch the alpha test; End switches it off in any case.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    RestoreSamplerStates(device);
}
} // namespace ZDecalStates
