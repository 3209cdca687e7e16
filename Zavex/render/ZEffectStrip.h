#pragma once
// ZEffectStrip: the common machinery of the scene effects drawn straight on the raw device (IDirect3DDevice9)
// (tracers, rain, the range ring). Each turns line segments into textured strips that face the eye: one
// dynamic vertex buffer (ZVERTEXSTRIP, format 0x142) and one dynamic 16-bit index buffer, both in the
// default pool, and one texture obtained by name, all owned for the strip's life.
//
// A frame's drawing: Begin locks the byte ranges the effect refills (with discard), AddQuad writes the k-th
// quad at vertex 4k and index 6k, End unlocks, sets the fixed device states and draws every quad written,
// then sets culling back to clockwise. No other state is restored.
//
// Quad of a segment from a (tail, colour ct) to b (head, colour ch) with half-width w, seen from eye:
// view = normalise((a + b) / 2 - eye), along = normalise(b - a), side = normalise(view x along) * w;
// vertices a + side (0, 0), b + side (1, 0), a - side (0, 1), b - side (1, 1); indices n, n+2, n+1, n+2, n+3,
// n+1. The half-width is factor * texture height / texture width.
//
// A strip whose texture is missing (or has no size), or whose buffers could not be made, draws nothing:
// Begin refuses and End draws nothing. Main thread only.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "render/ZVERTEXSTRIP.h"

#include <cstdint>

class IDirect3DDevice9;
class IDirect3DIndexBuffer9;
class IDirect3DVertexBuffer9;
class ZTexture;

// Device-state variant of a strip effect.
enum ZSTRIPSTYLE : int32_t
{
    ZSS_STREAK = 0, // tracers, rain: counter-clockwise culling
    ZSS_RING = 1,   // range ring: solid fill, no culling
};

class ZAVEX_API ZEffectStrip
{
public:
    static constexpr uint32_t VertexStride = sizeof(ZVERTEXSTRIP);   // 24
    static constexpr uint32_t QuadVertexBytes = 4 * VertexStride;    // 96
    static constexpr uint32_t QuadIndexBytes = 6 * sizeof(uint16_t); // 12

    // Creates the two buffers of the given byte lengths on the raw device (ZRenderDevice::Device) and gets
    // the texture with ZavexTextureLoad(textureName). Whatever cannot be had stays null.
    ZEffectStrip(uint32_t vertexBytes, uint32_t indexBytes, const char* textureName);
    // Releases both buffers and the texture.
    ~ZEffectStrip();
    ZEffectStrip(const ZEffectStrip&) = delete;
    ZEffectStrip& operator=(const ZEffectStrip&) = delete;

    ZTexture* GetTexture() const { return m_Texture; } // borrowed; null when it did not load
    IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_VertexBuffer; }
    IDirect3DIndexBuffer9* GetIndexBuffer() const { return m_IndexBuffer; }
    // True when the buffers exist and the texture has a size.
    bool CanDraw() const;
    // factor * texture height / texture width; 0 when the strip cannot draw.
    float HalfWidth(float factor) const;

    // Locks vertexBytes and indexBytes (clamped to the buffers) from offset 0 with discard and starts a new
    // list of quads. False, with nothing locked, when the strip cannot draw or a lock fails.
    bool Begin(uint32_t vertexBytes, uint32_t indexBytes);
    // Writes the next quad. False when no refill is open or the locked ranges are full.
    bool AddQuad(const ZVector3& eye, const ZVector3& a, const ZVector3& b, float halfWidth, uint32_t tailColour,
                 uint32_t headColour);
    // Quads written since Begin.
    uint32_t GetQuadCount() const { return m_Quads; }
    // Unlocks, sets the device states of style and draws the quads written (nothing when there are none);
    // returns the number of quads drawn.
    uint32_t End(ZSTRIPSTYLE style);

    // The four vertices of one segment's quad.
    static void MakeQuad(const ZVector3& eye, const ZVector3& a, const ZVector3& b, float halfWidth,
                         uint32_t tailColour, uint32_t headColour, ZVERTEXSTRIP out[4]);
    // The six indices of the quad whose first vertex is first.
    static void MakeIndices(uint16_t first, uint16_t out[6]);
    // The fixed state block of the strips: texture on stage 0, depth, culling, blending, the stage
    // operations, identity world, fixed-function pipeline, format 0x142 and the two buffers.
    static void SetDeviceStates(IDirect3DDevice9* device, void* nativeTexture, ZSTRIPSTYLE style,
                                IDirect3DVertexBuffer9* vertexBuffer, IDirect3DIndexBuffer9* indexBuffer);

private:
    void Unlock();

    IDirect3DDevice9* m_Device;
    IDirect3DVertexBuffer9* m_VertexBuffer;
    IDirect3DIndexBuffer9* m_IndexBuffer;
    ZTexture* m_Texture;
    ZVERTEXSTRIP* m_Vertices;
    uint16_t* m_Indices;
    uint32_t m_QuadCapacity;
    uint32_t m_Quads;
};
