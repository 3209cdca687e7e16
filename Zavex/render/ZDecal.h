#pragma once
// ZDecal: a texture laid on the terrain (crater, scorch, track, selection circle, mine marker). A decal is no
// scene node and has no mesh: it copies the terrain vertices under its area into a grid of its own, lifts
// them by 0.023, maps its texture onto the area and draws the grid with the shared effect "Decal" in the
// alpha-blended pass, through the decal manager's shared vertex buffer and its index buffer for the grid's
// size.
//
// Two shapes:
//   kind 0, centred square (Construct1): n = trunc(radius * scale + 1.5); (2n + 1)^2 vertices, 8 n^2
//     triangles, tile rectangle (tx - n, tz - n, tx + n + 1, tz + n + 1) around the truncated centre; the
//     texture spans centre +- radius * scale.
//   kind 1, quadrilateral (Construct3, also the strip): the integer box around the four corners (floor of the
//     minima, ceiling of the maxima), (w + 1) x (h + 1) vertices and 2 w h triangles; the affine mapping sends
//     corner 0 to (0, 0), corner 1 to (1, 0) and corner 2 to (0, 1).
// Grid point (i, j) is vertex (j - min z) * (vertices per row) + (i - min x).
//
// Safe forms: a grid point beyond the terrain takes the nearest terrain vertex's height and normal at its own
// (i, j); without a terrain the grid lies flat at height 0.023 facing up. Corners on one line (no texture
// mapping), non-finite input or a grid wider than the largest map leave the decal empty (no triangles), so it
// is never drawn. Main thread only.
#include "ZExport.h"
#include "core/ZRect.h"
#include "core/ZVector2.h"
#include "core/ZVector4.h"
#include "render/ZVERTEXDECAL.h"

#include <cstdint>

class ZShader;
class ZTexture;

class ZAVEX_API ZDecal
{
public:
    static constexpr float Lift = 0.023f;
    // Grid sides beyond this many tiles are refused (twice the largest map).
    static constexpr int32_t MaxGridSide = 1024;

    // Centred decal: blink 1, then Construct1 with the same arguments; takes a reference on the texture.
    ZDecal(float x, float z, float radius, ZTexture* texture, float keep, float scale, bool techniqueFlag,
           float opacity);
    // Strip from (x1, z1) to (x2, z2), 2 * width wide; x and z become x1 and z1.
    ZDecal(float x1, float z1, float x2, float z2, float width, ZTexture* texture);
    // Quadrilateral over the four corners (x, z).
    ZDecal(const ZVector2& c0, const ZVector2& c1, const ZVector2& c2, const ZVector2& c3, ZTexture* texture);
    // The vertex array, the texture reference and the shader reference are owned: a copy could only share them.
    ZDecal(const ZDecal&) = delete;
    ZDecal& operator=(const ZDecal&) = delete;
    // Releases the shader and the texture, frees the vertices.
    virtual ~ZDecal();

    // Build the grid (see the banner). Construct1 stores the texture without a reference of its own.
    void Construct1(float x, float z, float radius, ZTexture* texture, float keep, float scale, bool techniqueFlag,
                    float opacity);
    void Construct3(const ZVector2& c0, const ZVector2& c1, const ZVector2& c2, const ZVector2& c3, ZTexture* texture);

    // Draws the decal in the alpha-blended pass; setStates sets and restores the blending, sampler and depth
    // states itself (free decals), otherwise RenderAllDecals has set them.
    void Render(bool setStates);

    // Colour (1, 1, 1, opacity).
    void UpdateOpacity(float opacity);
    // A radius other than the stored (scaled) one rebuilds the centred grid; otherwise only the opacity.
    void UpdateRadiusAndOpacity(float radius, float opacity);
    // The affine texture mapping u = a x + b z + c, v = d x + e z + f that sends p0 to (0, 0), p1 to (1, 0) and
    // p2 to (0, 1). False (outputs untouched) when the three points lie on one line.
    static bool GetTransformationMatrix(const ZVector2& p0, const ZVector2& p1, const ZVector2& p2, float& a, float& b,
                                        float& c, float& d, float& e, float& f);

    float GetX() const { return m_X; }
    float GetZ() const { return m_Z; }
    ZVector4& GetColor() { return m_Color; }
    void SetColor(const ZVector4& color) { m_Color = color; }
    void SetBlink(float blink) { m_Blink = blink; }

    float GetRadius() const { return m_Radius; }
    float GetScale() const { return m_Scale; }
    float GetKeep() const { return m_Keep; }
    float GetBlink() const { return m_Blink; }
    const ZRect& GetTileRect() const { return m_TileRect; }
    uint8_t GetKind() const { return m_Kind; }
    bool GetTechniqueFlag() const { return m_TechniqueFlag; }
    const ZVERTEXDECAL* GetVertices() const { return m_Vertices; }
    unsigned long GetVertexCount() const { return m_VertexCount; }
    unsigned long GetTriangleCount() const { return m_TriangleCount; }
    ZTexture* GetTexture() const { return m_Texture; } // borrowed
    ZShader* GetShader() const { return m_Shader; }    // borrowed

private:
    // Frees the grid, releases the shader (the texture stays).
    void FreeGrid();
    void FetchShader();
    // Allocates the zeroed vertex array of the tile rectangle; false (empty decal) when it is too large.
    bool AllocateGrid(int32_t verticesPerRow, int32_t rows);
    // Terrain vertex under grid point (i, j), lifted, with the given texture coordinate.
    void SetGridVertex(ZVERTEXDECAL& vertex, int32_t i, int32_t j, float u, float v) const;

    float m_Radius;
    float m_Scale;
    float m_X;
    float m_Z;
    ZRect m_TileRect;
    uint8_t m_Kind;
    ZVERTEXDECAL* m_Vertices; // owned
    ZTexture* m_Texture;      // one reference
    unsigned long m_VertexCount;
    unsigned long m_TriangleCount;
    bool m_TechniqueFlag;
    float m_Keep;
    ZVector4 m_Color;
    float m_Blink;
    ZShader* m_Shader; // one reference
};
