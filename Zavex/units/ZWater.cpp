/*
 * Simulates a rectangular sheet of water as a grid of height and velocity pairs and draws it as
 * one triangle strip through an effect. Initialize has to run first: it makes the cells, textures,
 * effect and buffers, without which simulation and drawing return early. Drops change velocities
 * only; Update then lets StepSurface move the heights and write finished vertices, refracted for
 * the current eye, and Render draws what was last written. Impact messages end up as drops. Push
 * stands apart from the simulation and enters the water in the map of ground tiles.
 */
#include "units/ZWater.h"

#include "D3DX9Math.h"
#include "D3DX9Texture.h"
#include "ID3DXBuffer.h"
#include "ID3DXEffect.h"
#include "IDirect3DDevice9.h"
#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DTexture9.h"
#include "IDirect3DVertexBuffer9.h"
#include "ZRand.h"
#include "ZWinTypes.h"
#include "core/ZBoundAABB.h"
#include "core/ZFileSystem.h"
#include "core/ZFloatToInt.h"
#include "core/ZGlobal.h"
#include "core/ZLog.h"
#include "core/ZMessagePacket.h"
#include "render/ZCamera.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/IMapGround.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "units/ZEUnitCommandData.h"
#include "world/ZDynamicMap.h"
#include "world/ZMap.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {
constexpr uint32_t MessageRepair = 20;
constexpr uint32_t MessageHeavyImpact = 25;
constexpr uint32_t MessageLightImpact = 26;
constexpr float HeavyImpact = 5.0f;
constexpr float LightImpact = 1.0f;
// Without the engine's current camera the surface is seen from straight above its centre.
constexpr float FallbackEyeHeight = 100.0f;

ZWATERREFRACTION g_RefractionTable[ZWater::RefractionEntries];
bool g_RefractionFilled = false;

// Entry i belongs to the cosine i / 256 between view direction and normal. With s as the sine
// outside and t inside the water, Offset and Scale follow from Snell's law; StepSurface puts them
// into (normal * Offset + e) * Scale and gets the refracted ray without trigonometry per vertex.
void FillRefractionTable()
{
    for (int i = 0; i < ZWater::RefractionEntries; ++i) {
        // Dividing by 256 and not 255 keeps the cosine below 1; at 1 both s and t would be 0 and s
        // / t undefined.
        const double a = static_cast<double>(i) / 256.0;
        const double s = std::sin(std::acos(a));
        const double t = s / static_cast<double>(ZWater::RefractiveIndex);
        ZWATERREFRACTION& entry = g_RefractionTable[i];
        entry.Offset = static_cast<float>((s / t) * std::cos(std::asin(t)) - a);
        entry.Scale = static_cast<float>(-t / s);
        // The cube of at most 255 fits in 24 bits, so the shift brings its top byte into the
        // alpha. Entry 0 gets alpha 253, entry 127 gets 32 and entry 255 gets 0: alpha falls off
        // quickly from a glancing view to a steep one.
        const uint32_t inverse = static_cast<uint32_t>(255 - i);
        entry.Color = ((inverse * inverse * inverse) << 8) & 0xFF000000u;
    }
    g_RefractionFilled = true;
}

// The message box of the platform: the error log and standard error.
void ShowMessageBox(const char* text, const char* caption)
{
    ZLog::ReportError("%s: %s", caption, text);
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

// A name that stays inside the folder it is joined to: relative, no drive, no parent step.
bool IsFolderRelative(const char* name)
{
    if (!name || !*name || name[0] == '\\' || name[0] == '/' || std::strchr(name, ':'))
        return false;
    const std::string text(name);
    // Whole parts between separators are compared, so a/../b is refused while a..b passes. After a
    // trailing separator start equals the length, which substr accepts and answers with an empty
    // part.
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find_first_of("\\/", start);
        const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

std::string FolderOfKind(ZTFILESYSPATH kind)
{
    const ZTPath* path = ZFileSystem::GetInstance().GetPath(kind);
    return path ? path->GetPath() : "";
}

template <class T> void ReleaseNative(T*& object)
{
    if (object) {
        T* released = object;
        object = nullptr;
        released->Release();
    }
}

D3DXVECTOR3 ToD3DX(const ZVector3& v)
{
    return D3DXVECTOR3(v.x, v.y, v.z);
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

ZWater::ZWater()
    : m_Width(0.0f)
    , m_Length(0.0f)
    , m_InvWidth(1.0f)
    , m_InvLength(1.0f)
    , m_Depth(0.0f)
    , m_DepthSquared(0.0f)
    , m_ShiftX(0)
    , m_ShiftY(0)
    , m_SizeX(0)
    , m_SizeY(0)
    , m_CellCount(0)
    , m_MaskX(0)
    , m_MaskY(0)
    , m_IndexCount(0)
    , m_Cells(nullptr)
    , m_MeanHeight(0.0f)
    , m_RefractionTable(nullptr)
    , m_Device(nullptr)
    , m_IndexBuffer(nullptr)
    , m_VertexBuffer(nullptr)
    , m_Effect(nullptr)
    , m_DiffuseTexture(nullptr)
    , m_EnvironmentTexture(nullptr)
    , m_VelocityKeepRate(0.0f)
    , m_SpringRate(0.0f)
    , m_TechniqueIndex(0)
    , m_BlendFactor(0.0f)
    , m_Material{}
    , m_Light{}
{
    Rasterization = 0;
    m_IsWater = true;
}

ZWater::~ZWater()
{
    ReleaseNative(m_Effect);
    ReleaseNative(m_EnvironmentTexture);
    ReleaseNative(m_DiffuseTexture);
    ReleaseNative(m_IndexBuffer);
    ReleaseNative(m_VertexBuffer);
    delete[] m_Cells;
    m_Cells = nullptr;
}

const ZWATERREFRACTION* ZWater::GetRefractionTable()
{
    return g_RefractionFilled ? g_RefractionTable : nullptr;
}

// Tests grid and size before it changes a member, then sets the values, makes what does not exist
// yet and adds some drops. A further call with the same grid power updates size and rates but
// keeps the cells, textures, effect and buffers already made.
long ZWater::Initialize(float width, float length, float depth, ZVector3 position, const char* diffuseTexture,
                        const char* environmentTexture, int gridPower, const ZColorRGB& specular, float specularPower,
                        float velocityKeepRate, float springRate, int technique, float blendFactor)
{
    if (gridPower < MinGridPower || gridPower > MaxGridPower) {
        ZLog::ReportError("Water %s: grid power %d outside %d to %d", GetName(), gridPower, MinGridPower, MaxGridPower);
        return E_INVALIDARG;
    }
    // Written as !(x > 0) so that NaN is refused as well; the inverse sizes below divide by these
    // values.
    if (!(width > 0.0f) || !(length > 0.0f) || !std::isfinite(width) || !std::isfinite(length) ||
        !std::isfinite(depth) || !std::isfinite(position.x) || !std::isfinite(position.y) ||
        !std::isfinite(position.z)) {
        ZLog::ReportError("Water %s: unusable size %g x %g or position", GetName(), static_cast<double>(width),
                          static_cast<double>(length));
        return E_INVALIDARG;
    }
    // A second call keeps the grid, buffers and effect it made first.
    if (m_Cells && gridPower != m_ShiftX)
        return E_INVALIDARG;

    m_BlendFactor = blendFactor;
    m_TechniqueIndex = technique;
    m_VelocityKeepRate = velocityKeepRate;
    m_SpringRate = springRate;
    // The power is the shift for both sides, so the grid is square with a power of two per side: 5
    // gives 32 by 32, hence 1024 cells, 2048 indices and masks of 31.
    m_ShiftX = gridPower;
    m_ShiftY = gridPower;
    m_SizeX = 1 << m_ShiftX;
    m_SizeY = 1 << m_ShiftY;
    m_CellCount = m_SizeX * m_SizeY;
    m_MaskX = m_SizeX - 1;
    m_MaskY = m_SizeY - 1;
    m_Depth = depth;
    m_DepthSquared = depth * depth;
    HitPoints = 100;
    SetPosition(position);

    m_Material = D3DMATERIAL9{};
    m_Material.Diffuse.a = 1.0f;
    m_Material.Specular = D3DCOLORVALUE{specular.r, specular.g, specular.b, 0.0f};
    m_Material.Power = specularPower;
    m_Light = D3DLIGHT9{};
    m_Light.Type = D3DLIGHT_DIRECTIONAL;
    m_Light.Diffuse.a = 1.0f;
    m_Light.Specular = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    SetBoundVolume(
        new ZBoundAABB(ZVector3(-width / 2.0f, 0.0f, -length / 2.0f), ZVector3(width / 2.0f, 0.0f, length / 2.0f)));
    m_WaterPosition = position;
    m_Device = static_cast<IDirect3DDevice9*>(ZRenderDevice::Device);
    m_Width = width;
    m_Length = length;
    m_InvWidth = 1.0f / width;
    m_InvLength = 1.0f / length;
    m_IndexCount = 2 * m_CellCount;

    if (!m_RefractionTable) {
        FillRefractionTable();
        m_RefractionTable = g_RefractionTable;
    }
    if (!m_Cells) {
        // Two floats per cell, height then velocity; the trailing parentheses zero them, so the
        // surface starts flat and at rest.
        m_Cells = new (std::nothrow) float[2 * static_cast<size_t>(m_CellCount)]();
        if (!m_Cells)
            return E_OUTOFMEMORY;
    }

    if (!m_DiffuseTexture)
        m_DiffuseTexture = LoadTexture(diffuseTexture);
    if (!m_EnvironmentTexture && environmentTexture && *environmentTexture)
        m_EnvironmentTexture = LoadTexture(environmentTexture);
    if (!m_Effect)
        CreateEffect();
    // Comes after textures and effect, because it hands the former to the latter before it makes
    // the buffers.
    OnResetDevice();
    for (int i = 0; i < m_SizeX / 4; ++i)
        Drop();
    SetEntityID(ENTID_GENERAL);
    return 0;
}

// Gives back a reference the caller has to release, or null for an empty name, a refused one or a
// failed load. The managed pool lets Direct3D restore the texture itself after a device reset.
IDirect3DTexture9* ZWater::LoadTexture(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    if (!IsFolderRelative(name)) {
        ZLog::ReportError("Water %s: texture name %s leaves the texture folder", GetName(), name);
        return nullptr;
    }
    const std::string file = FolderOfKind(ZFSP_TEXTURES) + name;
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileExA(m_Device, file.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                            D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                            nullptr, &texture)))
        return nullptr;
    return texture;
}

void ZWater::CreateEffect()
{
    const std::string file = FolderOfKind(ZFSP_SHADERS) + EffectFile;
    ID3DXBuffer* errors = nullptr;
    const long result =
        D3DXCreateEffectFromFileA(m_Device, file.c_str(), nullptr, nullptr, 0, nullptr, &m_Effect, &errors);
    if (FAILED(result) || !m_Effect) {
        m_Effect = nullptr;
        std::string text;
        // strnlen stops at the buffer size, so a text without a terminator is not read past its
        // end.
        if (errors && errors->GetBufferPointer() && errors->GetBufferSize() > 0)
            text.assign(static_cast<const char*>(errors->GetBufferPointer()),
                        strnlen(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize()));
        if (text.empty())
            text = "the effect " + file + " could not be created";
        ZLog::ReportError("SHADER ERROR: %s", text.c_str());
        ShowMessageBox(text.c_str(), ErrorCaption);
    }
    ReleaseNative(errors);
}

// Gives the effect its parameters, then makes the buffers that do not exist yet; a call with both
// in place only refreshes the effect.
long ZWater::OnResetDevice()
{
    if (m_Effect) {
        m_Effect->OnResetDevice();
        m_Effect->SetTexture("DiffuseTex", m_DiffuseTexture);
        m_Effect->SetTexture("EnvironmentTex", m_EnvironmentTexture);
        const D3DXVECTOR4 blend{m_BlendFactor, m_BlendFactor, m_BlendFactor, m_BlendFactor};
        m_Effect->SetVector("BlendFactor", &blend);
        m_Effect->SetTechnique(m_Effect->GetTechnique(static_cast<UINT>(m_TechniqueIndex)));
    }
    if (!m_Device || m_CellCount <= 0)
        return E_FAIL;
    if (!m_IndexBuffer) {
        long result =
            m_Device->CreateIndexBuffer(static_cast<UINT>(m_IndexCount) * 4, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                        D3DFMT_INDEX32, D3DPOOL_DEFAULT, &m_IndexBuffer, nullptr);
        if (FAILED(result)) {
            m_IndexBuffer = nullptr;
            return result;
        }
        result = FillIndexBuffer();
        if (FAILED(result))
            return result;
    }
    if (!m_VertexBuffer) {
        const long result = m_Device->CreateVertexBuffer(static_cast<UINT>(m_CellCount) * sizeof(ZWATERVERTEX),
                                                         D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, VertexFVF,
                                                         D3DPOOL_DEFAULT, &m_VertexBuffer, nullptr);
        if (FAILED(result)) {
            m_VertexBuffer = nullptr;
            return result;
        }
    }
    return 0;
}

// Covers the grid with a single strip that winds inwards, each step giving a cell of the ring and
// a neighbour towards the inside. For a 4 by 4 grid the outer ring emits 0 4, 1 5, 2 6, 3 7, then
// 7 6, 11 10, 15 14, then 14 10, 13 9, 12 8, then 8 9, 4 5; the inner ring goes on with 5 9.
long ZWater::FillIndexBuffer()
{
    void* memory = nullptr;
    const long result = m_IndexBuffer->Lock(0, 0, &memory, D3DLOCK_DISCARD);
    if (FAILED(result))
        return result;
    auto* out = static_cast<uint32_t*>(memory);
    const int64_t w = m_SizeX;
    const auto limit = static_cast<size_t>(m_IndexCount);
    size_t written = 0;
    int64_t x = 0;
    int64_t y = 0;
    auto emit = [&](int64_t a, int64_t b) {
        for (int64_t index : {a, b}) {
            if (written < limit)
                out[written++] = index >= 0 && index < m_CellCount ? static_cast<uint32_t>(index) : 0u;
        }
    };
    // From the rim inwards, one ring per turn: along the first row, down the last column, back along the last
    // row and up the first column.
    for (int64_t n = w; n > 0; n -= 2) {
        for (int64_t k = 0; k < n; ++k, ++x)
            emit(y * w + x, y * w + x + w);
        // The loop leaves x one step too far; it is taken back and y moves on to the next side.
        // The other corners work the same way.
        --x;
        ++y;
        for (int64_t k = 0; k < n - 1; ++k, ++y)
            emit(y * w + x, y * w + x - 1);
        --y;
        --x;
        for (int64_t k = 0; k < n - 1; ++k, --x)
            emit(y * w + x, y * w + x - w);
        ++x;
        --y;
        for (int64_t k = 0; k < n - 2; ++k, --y)
            emit(y * w + x, y * w + x + 1);
        ++y;
        ++x;
    }
    // A ring of side n has 4n - 4 cells, and for an even side the rings add up to the whole grid
    // (12 + 4 = 16 for side 4), so nothing is left to fill then.
    while (written < limit)
        out[written++] = 0;
    return m_IndexBuffer->Unlock();
}

// The nine amounts add up to 1 and are taken from velocities, so the heights follow only at the
// next step. The coordinates are raw random numbers that IndexWrap has to bring into the grid.
long ZWater::Drop()
{
    if (!m_Cells)
        return 0;
    const int x = ZRand();
    const int y = ZRand();
    m_Cells[2 * IndexWrap(x, y) + 1] -= 0.25f;
    m_Cells[2 * IndexWrap(x - 1, y) + 1] -= 0.125f;
    m_Cells[2 * IndexWrap(x + 1, y) + 1] -= 0.125f;
    m_Cells[2 * IndexWrap(x, y - 1) + 1] -= 0.125f;
    m_Cells[2 * IndexWrap(x, y + 1) + 1] -= 0.125f;
    m_Cells[2 * IndexWrap(x - 1, y - 1) + 1] -= 0.0625f;
    m_Cells[2 * IndexWrap(x + 1, y - 1) + 1] -= 0.0625f;
    m_Cells[2 * IndexWrap(x - 1, y + 1) + 1] -= 0.0625f;
    m_Cells[2 * IndexWrap(x + 1, y + 1) + 1] -= 0.0625f;
    return 0;
}

long ZWater::Drop(const ZVector3& position, float strength)
{
    if (!m_Cells || !std::isfinite(position.x) || !std::isfinite(position.z) || !std::isfinite(strength))
        return 0;
    auto gridCoordinate = [](int size, float extent, float centre, float at) {
        // Counts cells back from the far edge. With 64 cells over 128 units centred on 0, a
        // position of 32 gives 16, and 64 - 16 is cell 48.
        const float cell = static_cast<float>(size) * ((extent * 0.5f + centre) - at) / extent;
        // Far outside the surface the nearest cell inside the rim is taken without any conversion overflow.
        const float limited = std::isfinite(cell) ? std::fmax(-1.0e6f, std::fmin(1.0e6f, cell)) : 0.0f;
        int g = size - RoundToInt(limited);
        // Staying one cell inside the rim keeps the 3 by 3 patch within the grid, so the code
        // below can use Index without wrapping.
        if (g < 1)
            g = 1;
        if (g > size - 2)
            g = size - 2;
        return g;
    };
    const int gx = gridCoordinate(m_SizeX, m_Width, m_WaterPosition.x, position.x);
    const int gz = gridCoordinate(m_SizeY, m_Length, m_WaterPosition.z, position.z);
    const float push = strength * 0.25f;
    // Limits how fast a cell can sink. From rest a heavy impact pushes 1.25 and passes; a second
    // one before the next step would reach -2.5 and is dropped whole, neighbours included.
    if (m_Cells[2 * Index(gx, gz) + 1] - push < -1.7f)
        return 0;
    m_Cells[2 * Index(gx, gz) + 1] -= push;
    for (const auto& [dx, dz] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
        m_Cells[2 * Index(gx + dx, gz + dz) + 1] -= strength * 0.125f;
    for (const auto& [dx, dz] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{1, 1}})
        m_Cells[2 * Index(gx + dx, gz + dz) + 1] -= strength * 0.0625f;
    return 0;
}

uint32_t ZWater::Update(float dt, ZMatrix4*)
{
    UpdateSurface(dt, nullptr);
    return 0;
}

long ZWater::UpdateSurface(float dt, ZMatrix4*)
{
    ZVector3 eye = m_WaterPosition + ZVector3(0.0f, FallbackEyeHeight, 0.0f);
    if (Global && Global->ActiveCamera)
        eye = Global->ActiveCamera->GetPosition();
    return StepSurface(dt, eye);
}

// Runs in two passes: the first changes velocities while the inner heights stay as they were, the
// second moves the heights and writes the vertices. The eye affects only the look, not the motion.
long ZWater::StepSurface(float dt, const ZVector3& eye)
{
    if (!m_Cells || !m_VertexBuffer || !m_RefractionTable)
        return 0;
    const int w = m_SizeX;
    const int h = m_SizeY;
    // Capped below 1 so that movement faster than 0.01 loses speed at each step. With a rate of
    // 20, a step of 0.02 keeps 0.4 of the velocity; a step of 0.1 would give 2 and is cut to 0.99.
    float keep = dt * m_VelocityKeepRate;
    if (keep > 0.99f)
        keep = 0.99f;
    float spring = dt * m_SpringRate;
    if (spring < 0.01f)
        spring = 0.01f;
    m_MeanHeight = 0.0f;

    auto height = [this](int x, int y) { return m_Cells[2 * IndexWrap(x, y)]; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float* cell = &m_Cells[2 * Index(x, y)];
            float target = 0.0f;
            if (x == 0 || x == w - 1 || y == 0 || y == h - 1) {
                cell[0] = 0.0f;
                cell[1] = 0.0f;
            } else {
                // A weighted mean of the eight neighbours: four corners at 1/12 and four sides at
                // 1/6 add up to 1. With all neighbours at 3 the target is 3, and a cell at 3 feels
                // no pull.
                target = (height(x - 1, y - 1) + height(x + 1, y - 1) + height(x - 1, y + 1) + height(x + 1, y + 1)) /
                             12.0f +
                         (height(x - 1, y) + height(x + 1, y) + height(x, y - 1) + height(x, y + 1)) / 6.0f;
            }
            if (std::fabs(cell[1]) > 0.01f)
                cell[1] *= keep;
            cell[1] += (target - cell[0]) * spring;
            m_MeanHeight += cell[0] + cell[1];
        }
    }
    m_MeanHeight /= static_cast<float>(m_CellCount);

    void* memory = nullptr;
    const long result = m_VertexBuffer->Lock(0, 0, &memory, D3DLOCK_DISCARD);
    if (FAILED(result))
        return result;
    auto* vertices = static_cast<ZWATERVERTEX*>(memory);
    const float stepX = m_Width / static_cast<float>(w - 1);
    const float stepZ = m_Length / static_cast<float>(h - 1);
    float pz = -m_Length / 2.0f;
    for (int y = 0; y < h; ++y, pz += stepZ) {
        float px = -m_Width / 2.0f;
        for (int x = 0; x < w; ++x, px += stepX) {
            float* cell = &m_Cells[2 * Index(x, y)];
            // Taking off the mean keeps the average height at zero; otherwise drops, which push
            // down, would lower the whole surface over time.
            cell[0] = cell[0] + cell[1] - m_MeanHeight;
            const D3DXVECTOR3 p(px, cell[0], pz);

            // Added up, x is the left column minus the right and z the row before minus the row
            // after, so a level patch gives (0, 1, 0) and a slope tilts the normal towards its low
            // side.
            const float t1 = height(x - 1, y - 1) - height(x + 1, y + 1);
            const float t2 = height(x, y - 1) - height(x, y + 1);
            const float t3 = height(x + 1, y - 1) - height(x - 1, y + 1);
            const float t4 = height(x - 1, y) - height(x + 1, y);
            const D3DXVECTOR3 rawNormal(t1 - t3 + t4, 1.0f, t1 + t2 + t3);
            D3DXVECTOR3 normal;
            D3DXVec3Normalize(&normal, &rawNormal);

            const D3DXVECTOR3 world = p + ToD3DX(m_WaterPosition);
            const D3DXVECTOR3 toEye = ToD3DX(eye) - world;
            D3DXVECTOR3 e;
            D3DXVec3Normalize(&e, &toEye);
            const float cosine = Dot(e, normal);
            // An eye below the surface gives a negative cosine and ends at entry 0, as does a
            // cosine that is not finite.
            const int k = std::isfinite(cosine) ? FloatToInt(255.0f * cosine) : 0;
            const ZWATERREFRACTION& entry = m_RefractionTable[k < 0 ? 0 : (k > 255 ? 255 : k)];

            ZWATERVERTEX& vertex = vertices[Index(x, y)];
            vertex.Position = ZVector3(world.x, world.y, world.z);
            vertex.Normal = ZVector3(normal.x, normal.y, normal.z);
            vertex.Diffuse = entry.Color;

            const D3DXVECTOR3 refracted = (normal * entry.Offset + e) * entry.Scale;
            // q is the vertex seen from the centre of a sphere of radius m_Depth, which lies
            // m_Depth above the rest level.
            const D3DXVECTOR3 q(px, cell[0] - m_Depth, pz);
            const float d = Dot(q, q);
            if (d < m_DepthSquared) {
                // Solves s * s + b * s + d - m_DepthSquared = 0 for the distance to the sphere
                // along the refracted ray, taken as unit length. Inside the sphere the last two
                // terms together are negative, so the root is real and the larger solution, used
                // here, is positive.
                const float b = 2.0f * Dot(refracted, q);
                const float s = (std::sqrt(b * b - (d - m_DepthSquared) * 4.0f) - b) * 0.5f;
                vertex.U = (refracted.x * s + px) * m_InvWidth + 0.5f;
                vertex.V = (refracted.z * s + pz) * m_InvLength + 0.5f;
            } else {
                vertex.U = px * m_InvWidth + 0.5f;
                vertex.V = pz * m_InvLength + 0.5f;
            }
        }
    }
    m_VertexBuffer->Unlock();
    return 0;
}

long ZWater::DrawSurface()
{
    if (!m_Device || !m_Effect || !m_VertexBuffer || !m_IndexBuffer)
        return E_FAIL;
    if (ZSun* sun = ZSunMorpher::GetSun()) {
        const ZColorRGB& diffuse = *sun->GetDiffusePtr();
        m_Light.Diffuse.r = diffuse.r;
        m_Light.Diffuse.g = diffuse.g;
        m_Light.Diffuse.b = diffuse.b;
        // The signs are reversed because Direct3D wants the direction in which the light travels.
        const ZVector3& direction = *sun->GetDirectionPtr();
        m_Light.Direction = D3DVECTOR{-direction.x, -direction.y, -direction.z};
    }
    m_Device->SetMaterial(&m_Material);
    m_Device->SetLight(0, &m_Light);
    m_Device->LightEnable(0, 1);
    m_Device->SetRenderState(D3DRS_LIGHTING, 1);
    m_Device->SetRenderState(D3DRS_SPECULARENABLE, 1);
    const D3DXMATRIX world(static_cast<const float*>(m_WorldMatrix));
    m_Device->SetTransform(D3DTS_WORLD, &world);

    long result = 0;
    UINT passes = 0;
    if (FAILED(m_Effect->Begin(&passes, 0))) {
        passes = 0;
        result = E_FAIL;
    }
    // Each call is made only when the one before it succeeded; the first failure ends the passes
    // and its code is returned.
    for (UINT pass = 0; pass < passes && result == 0; ++pass) {
        m_Effect->BeginPass(pass);
        long step = m_Device->SetFVF(VertexFVF);
        if (SUCCEEDED(step))
            step = m_Device->SetStreamSource(0, m_VertexBuffer, 0, sizeof(ZWATERVERTEX));
        if (SUCCEEDED(step))
            step = m_Device->SetIndices(m_IndexBuffer);
        // A strip of n indices makes n - 2 triangles.
        if (SUCCEEDED(step))
            step = m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, static_cast<UINT>(m_CellCount), 0,
                                                  static_cast<UINT>(m_IndexCount - 2));
        if (FAILED(step))
            result = step;
    }
    // Ended and switched off on failure too: the next drawers expect unlit fixed-function state.
    m_Effect->End();
    m_Device->LightEnable(0, 0);
    m_Device->SetRenderState(D3DRS_LIGHTING, 0);
    m_Device->SetRenderState(D3DRS_SPECULARENABLE, 0);
    return result;
}

// The surface is left out while shadow maps are made and in the alpha-blended pass. The result is
// 0 even when drawing failed.
long ZWater::Render(ZRenderDevice*, ZMatrix4*)
{
    if (ZRenderDevice::ShadowMappingInProgress == 1 || ZRenderDriver::RenderAlphaBlended)
        return 0;
    DrawSurface();
    // Puts the first two texture stages back to no transform and their own coordinate set, in case
    // the effect changed them.
    if (m_Device) {
        m_Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        m_Device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        m_Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        m_Device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    }
    return 0;
}

// A packet of any kind counts as handled, and nothing goes on to the base class.
bool ZWater::HandleMessage(ZMessagePacket* packet)
{
    if (!packet)
        return false;
    switch (packet->Message.Type) {
    case MessageRepair:
        // Written directly, because SetHealth does nothing for water.
        Health = 100;
        break;
    case MessageHeavyImpact:
    case MessageLightImpact: {
        _ZEUnitCommandData order;
        if (packet->GetData(order))
            Drop(order.Position, packet->Message.Type == MessageHeavyImpact ? HeavyImpact : LightImpact);
        break;
    }
    default:
        break;
    }
    return true;
}

ZBoundVolume* ZWater::GetBoundingVolume()
{
    return ZNode::GetBoundingVolume();
}

void ZWater::SetHealth(long) {}

// Enters this object as owner and occupant of the map tiles whose ground lies below the water
// level.
void ZWater::Push()
{
    ZMap* map = ZGetSceneMap();
    if (!map)
        return;
    // The entity's obstacle map is the ground map of the scene's terrain; asked of the map directly when the
    // entity does not reach it.
    ZDynamicMap* ground = GetDynamicMap();
    if (!ground)
        ground = map->GetDynamicMap();
    if (!ground)
        return;
    const uint32_t word = ZDynamicMapTile::OwnerOf(GetObjID());
    const ZVector3& position = GetPosition();
    const float left = position.x - m_Width / 2.0f;
    const float top = position.z - m_Length / 2.0f;
    // Converting a float beyond the range of long is undefined, so far-off or non-finite corners
    // are turned away first.
    if (!std::isfinite(left) || !std::isfinite(top) || std::fabs(left) > 1.0e6f || std::fabs(top) > 1.0e6f)
        return;
    const auto x0 = static_cast<long>(left);
    const auto z0 = static_cast<long>(top);
    // A width of 10.5 covers 11 columns, i from 0 to 10; the second limit ends the loop for very
    // large waters.
    for (long i = 0; static_cast<float>(i) < m_Width && i <= ZDynamicMap::MaxSide; ++i) {
        for (long j = 0; static_cast<float>(j) < m_Length && j <= ZDynamicMap::MaxSide; ++j) {
            const long x = x0 + i;
            const long z = z0 + j;
            if (x < 0 || z < 0 || x >= ground->GetWidth() || z >= ground->GetHeight())
                continue;
            // Ground exactly at the water level counts as dry.
            if (map->GetHeight(static_cast<float>(x), static_cast<float>(z)) < position.y) {
                ZDynamicMapTile& tile = ground->GetTile(x, z);
                tile.SetWord(word);
                tile.SetOccupant(this);
            }
        }
    }
}
