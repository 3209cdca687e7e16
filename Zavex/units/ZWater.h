#pragma once
// ZWater (entity sub-type 142 until initialised, then 141): a rectangular water surface placed by the map
// script. It runs a height-field wave simulation on a 2^p x 2^p grid (heights and velocities, neighbours
// wrapping through power-of-two masks), is disturbed by random drops at creation and by impacts (messages 25
// and 26), and is drawn in the opaque pass as one indexed triangle strip that spirals from the rim inwards,
// through its own effect "Water.fx" (shader folder, no version suffix) with fixed-function light and
// material. Each vertex carries a Fresnel-like alpha and texture coordinates bent by refraction, both from a
// 256-entry table shared by every surface (refractive index 1.333).
//
// Vertex (36 bytes, FVF 0x152): position, normal, diffuse colour (alpha only), texture coordinate.
//
// Safe forms: grid powers outside 2..10, sizes that are not positive and finite and non-finite positions are
// refused (E_INVALIDARG, logged) and leave the water inert; update
// and drawing do nothing without cells, buffers or an effect; a failed effect is logged ("SHADER ERROR: %s")
// and shown in the "Fx Compile Error" message box, which goes to the error log and standard error; texture
// names that leave the texture folder are refused. A failed draw still ends the effect and switches the
// fixed-function light off. The view vector of the Fresnel term and the refraction is taken from the world
// position of each vertex. Push writes only tiles inside the obstacle map, with the map's own owner word.
// Main thread only.
#include "ZExport.h"
#include "D3D9Types.h"
#include "core/ZColorRGB.h"
#include "core/ZMatrix4.h"
#include "core/ZVector3.h"
#include "units/ZGeneralEntity.h"

#include <cstdint>

class ID3DXEffect;
class IDirect3DDevice9;
class IDirect3DIndexBuffer9;
class IDirect3DTexture9;
class IDirect3DVertexBuffer9;

struct ZWATERVERTEX
{
    ZVector3 Position;
    ZVector3 Normal;
    uint32_t Diffuse;
    float U;
    float V;
};
static_assert(sizeof(ZWATERVERTEX) == 36);

// One entry of the shared refraction table.
struct ZWATERREFRACTION
{
    float Offset;
    float Scale;
    uint32_t Color;
};

class ZAVEX_API ZWater : public ZGeneralEntity
{
public:
    static constexpr DWORD VertexFVF = 0x152;
    static constexpr int MinGridPower = 2;
    static constexpr int MaxGridPower = 10;
    static constexpr int RefractionEntries = 256;
    static constexpr float RefractiveIndex = 1.333f;
    static constexpr const char* EffectFile = "Water.fx";
    static constexpr const char* ErrorCaption = "Fx Compile Error";

    // Identity world matrix, everything empty, Rasterization 0, the water flag set.
    ZWater();
    ZWater(const ZWater&) = delete;
    ZWater& operator=(const ZWater&) = delete;
    using ZGeneralEntity::operator=;
    // Releases the effect, the textures and the buffers, frees the cells.
    /* 0 */ ~ZWater() override;

    using ZGeneralEntity::Update;
    // The wave step (slot 44); returns 0.
    /* 3 */ uint32_t Update(float dt, ZMatrix4* parent) override;
    // Draws the surface outside the shadow pass and outside the alpha-blended pass; returns 0.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    // 20 restores Health to 100; 25 and 26 are impacts of strength 5 and 1 at the order record's position.
    // False for a null packet, else true.
    /* 7 */ bool HandleMessage(ZMessagePacket* packet) override;
    // The node's own bounding volume (the surface's box), not a state entity's.
    /* 25 */ ZBoundVolume* GetBoundingVolume() override;
    /* 37 */ float GetWidth() override { return m_Width; }
    /* 38 */ float GetLength() override { return m_Length; }
    // Water has no health of its own to set.
    /* 40 */ void SetHealth(long health) override;
    // The wave step seen from the engine's current camera; 0 or the failing lock result.
    /* 44 */ virtual long UpdateSurface(float dt, ZMatrix4* matrix);

    // Sets the surface up (see the banner); 0, E_OUTOFMEMORY without cells, E_INVALIDARG for a grid power
    // outside 2..10 or an unusable size or position. Texture and effect failures are reported and leave those
    // parts null.
    long Initialize(float width, float length, float depth, ZVector3 position, const char* diffuseTexture,
                    const char* environmentTexture, int gridPower, const ZColorRGB& specular, float specularPower,
                    float velocityKeepRate, float springRate, int technique, float blendFactor);
    // Effect parameters and technique, then the buffers when missing; 0 or the first failing result.
    long OnResetDevice();
    // A random ripple (two ZRand draws, wrapped). Returns 0.
    long Drop();
    // An impact at a world position, on the nearest cell one step inside the rim. Returns 0.
    long Drop(const ZVector3& position, float strength);
    // The wave step seen from eye (world position); 0 or the failing lock result.
    long StepSurface(float dt, const ZVector3& eye);
    // Draws the surface; 0 or the first failing result.
    long DrawSurface();
    // Records the water on the ground obstacle map over the tiles it covers that lie below its surface.
    void Push();

    // State views.
    int GetSizeX() const { return m_SizeX; }
    int GetSizeY() const { return m_SizeY; }
    int GetCellCount() const { return m_CellCount; }
    int GetIndexCount() const { return m_IndexCount; }
    float GetMeanHeight() const { return m_MeanHeight; }
    float GetHeight(int x, int y) const { return m_Cells[2 * Index(x, y)]; }
    float GetVelocity(int x, int y) const { return m_Cells[2 * Index(x, y) + 1]; }
    void SetCell(int x, int y, float height, float velocity)
    {
        m_Cells[2 * Index(x, y)] = height;
        m_Cells[2 * Index(x, y) + 1] = velocity;
    }
    bool HasCells() const { return m_Cells != nullptr; }
    const ZVector3& GetWaterPosition() const { return m_WaterPosition; }
    ID3DXEffect* GetEffect() const { return m_Effect; }                        // borrowed
    IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_VertexBuffer; } // borrowed
    IDirect3DIndexBuffer9* GetIndexBuffer() const { return m_IndexBuffer; }    // borrowed
    IDirect3DTexture9* GetDiffuseTexture() const { return m_DiffuseTexture; }  // borrowed
    IDirect3DTexture9* GetEnvironmentTexture() const { return m_EnvironmentTexture; }
    const D3DMATERIAL9& GetMaterial() const { return m_Material; }
    const D3DLIGHT9& GetLight() const { return m_Light; }
    // The shared table (null before the first surface was initialised).
    static const ZWATERREFRACTION* GetRefractionTable();

private:
    int Index(int x, int y) const { return (y << m_ShiftX) | x; }
    int IndexWrap(int x, int y) const { return (x & m_MaskX) | ((y & m_MaskY) << m_ShiftX); }
    // Loads "<texture folder><name>"; null for a missing, refused or unreadable file.
    IDirect3DTexture9* LoadTexture(const char* name) const;
    void CreateEffect();
    long FillIndexBuffer();

    float m_Width;
    float m_Length;
    float m_InvWidth;
    float m_InvLength;
    float m_Depth;
    float m_DepthSquared;
    int m_ShiftX;
    int m_ShiftY;
    int m_SizeX;
    int m_SizeY;
    int m_CellCount;
    int m_MaskX;
    int m_MaskY;
    int m_IndexCount;
    float* m_Cells; // CellCount pairs (height, velocity); owned
    float m_MeanHeight;
    const ZWATERREFRACTION* m_RefractionTable; // shared, never freed
    IDirect3DDevice9* m_Device;                // borrowed
    IDirect3DIndexBuffer9* m_IndexBuffer;
    IDirect3DVertexBuffer9* m_VertexBuffer;
    ID3DXEffect* m_Effect;
    IDirect3DTexture9* m_DiffuseTexture;
    IDirect3DTexture9* m_EnvironmentTexture;
    float m_VelocityKeepRate;
    float m_SpringRate;
    int m_TechniqueIndex;
    float m_BlendFactor;
    D3DMATERIAL9 m_Material;
    D3DLIGHT9 m_Light;
    ZMatrix4 m_WorldMatrix;
    ZVector3 m_WaterPosition;
};
