#pragma once
// ZTerrainRender: the terrain's render buffers and its frame pass, kept per map (ZMap's drawing steps reach
// it through Of/Attach/Detach).
//
// Blocks: block (bx, by) covers tiles x = bx * 64 .. bx * 64 + 63 and y = by * 64 .. by * 64 + 63; a map has
// (width >> 6) x (height >> 6) whole blocks, at most 8 x 8, and the tables are sized for exactly that.
//   block vertex buffer  65 x 65 = 4225 vertices, format 0x45 (ZVERTEXMAP); local vertex k = xl * 65 + yl is a
//                        copy of map vertex (bx * 64 + xl, by * 64 + yl), each coordinate clamped to the map
//   index list/buffer    per (texture index, block): six 16-bit indices per tile of that texture, the
//                        triangles (x, y), (x + 1, y), (x, y + 1) and (x, y + 1), (x + 1, y), (x + 1, y + 1);
//                        a buffer only for a loaded texture with a non-empty list
//   blend layer          per texture: one buffer of ZVERTEXBLEND (format 0x85) over all blocks (bx outer, by
//                        inner), with a vertex range per block
// The last row and column of the map have no tile of their own, and the blend layer leaves out the two
// outer rows and columns on each side; on a 512 x 512 map these are rows and columns 511, and 0, 1, 510, 511.
//
// Blend rule for a tile of texture index C with neighbours N[0..7] at (x+1, y+1), (x, y+1), (x-1, y+1),
// (x+1, y), (x-1, y), (x+1, y-1), (x, y-1), (x-1, y-1) (mask bit 1 << k): each distinct higher index N[k] > C
// gives one quad in N[k]'s layer whose mask holds the bits of every neighbour with that index; its atlas cell
// is U = (mask & 15) / 16, V = 1 - (mask >> 4) / 16, the cell spanning U..U + 1/16 and V - 1/16..V.
//
// Buffers are made on the render device given to the build and given back to it by Release (the engine's
// device outlives its maps). Main thread only.
#include "ZExport.h"
#include "world/ZMAPTILE.h"
#include "world/ZVERTEXBLEND.h"
#include "world/ZVERTEXMAP.h"

#include <cstdint>
#include <functional>
#include <vector>

class ZMap;
class ZMiniMap;
class ZRenderDevice;
class ZShader;
class ZTexture;

class ZAVEX_API ZTerrainRender
{
public:
    static constexpr int BlockTiles = 64;
    static constexpr int BlockSide = 65;
    static constexpr long BlockVertices = BlockSide * BlockSide; // 4225
    static constexpr int MaxBlocks = 8;
    static constexpr int MaxTextures = 128;
    static constexpr unsigned long MapVertexFormat = 0x45;
    static constexpr unsigned long BlendVertexFormat = 0x85;
    static constexpr long TriangleList = 4;

    // (start, end) positions; start -1 when there is nothing.
    struct Range
    {
        int32_t Start = -1;
        int32_t End = -1;
    };
    // One blend quad of a tile: the layer (texture index) and the neighbour mask.
    struct BlendQuad
    {
        int Texture;
        uint8_t Mask;
    };
    // The terrain to build from: the map's tiles and vertices (width * height, row by row) and the loaded
    // terrain textures by index (MaxTextures entries; null for none).
    struct Source
    {
        const ZMAPTILE* Tiles;
        const ZVERTEXMAP* Vertices;
        uint32_t Width;
        uint32_t Height;
        ZTexture* const* Textures;
    };
    // Loading-screen progress (first, second).
    using Progress = std::function<void(long, long)>;

    ZTerrainRender();
    ZTerrainRender(const ZTerrainRender&) = delete;
    ZTerrainRender& operator=(const ZTerrainRender&) = delete;
    // Release.
    ~ZTerrainRender();

    // The drawing state of a map: null before its first build (Of); made on demand (Attach); deleted with its
    // buffers given back (Detach).
    static ZTerrainRender* Of(const ZMap* map);
    static ZTerrainRender& Attach(const ZMap* map);
    static void Detach(const ZMap* map);

    // Index lists, block vertex buffers and index buffers, replacing any earlier build. A null device builds
    // the lists only.
    void BuildBase(ZRenderDevice* device, const Source& source, const Progress& progress);
    // The blend layer, replacing any earlier one (on the device of BuildBase when device is null).
    void BuildBlend(ZRenderDevice* device, const Source& source, const Progress& progress);
    // Gives every buffer back to the device it was made on and empties the lists and ranges.
    void Release();

    // The frame pass (see ZMap::Render): nothing while the shadow map is drawn (returns 1); every fourth call
    // the minimap is refreshed and uploaded; then the base layer (technique 0) and the blend layer
    // (technique 1) of the blocks inside ZMap::FrustumMin/Max with the device states around them. Counts the
    // call in frameCounter. Returns 0.
    long Render(ZRenderDevice* device, ZShader* shader, ZMiniMap* miniMap, uint32_t& frameCounter,
                ZTexture* const* textures, ZTexture* const* alphaTextures) const;

    // The blocks along one axis inside the cull's range [low, high] (world units), clamped to the built
    // blocks: [first, last], last < first when none. Any float is accepted, the cull's "no ground hit"
    // bounds (+-3.4e38) and NaN included.
    static void VisibleBlocks(float low, float high, int blocks, int& first, int& last);

    // The blend quads of a tile of index centre with the given neighbour indices; their number (0 to 8).
    static int BlendMasks(int centre, const int neighbours[8], BlendQuad out[8]);

    // Built state.
    int GetBlocksX() const { return m_BlocksX; }
    int GetBlocksY() const { return m_BlocksY; }
    Range GetIndexRange(int texture, int bx, int by) const;
    const std::vector<uint16_t>& GetIndexList(int texture, int bx, int by) const;
    void* GetIndexBuffer(int texture, int bx, int by) const;
    void* GetVertexBuffer(int bx, int by) const;
    Range GetBlendRange(int texture, int bx, int by) const;
    void* GetBlendBuffer(int texture) const;
    long GetBlendCount(int texture) const;

private:
    static bool InTables(int texture, int bx, int by);
    static size_t Slot(int texture, int bx, int by)
    {
        return (static_cast<size_t>(texture) * MaxBlocks + static_cast<size_t>(bx)) * MaxBlocks +
               static_cast<size_t>(by);
    }
    static size_t BlockSlot(int bx, int by) { return static_cast<size_t>(bx) * MaxBlocks + static_cast<size_t>(by); }
    void ReleaseBlend();

    ZRenderDevice* m_Device; // the device the buffers were made on; borrowed
    int m_BlocksX;
    int m_BlocksY;
    std::vector<std::vector<uint16_t>> m_IndexLists; // [texture][bx][by]
    std::vector<Range> m_IndexRanges;                // [texture][bx][by]
    std::vector<void*> m_IndexBuffers;               // [texture][bx][by]
    std::vector<void*> m_VertexBuffers;              // [bx][by]
    std::vector<Range> m_BlendRanges;                // [texture][bx][by]
    std::vector<void*> m_BlendBuffers;               // [texture]
    std::vector<long> m_BlendCounts;                 // [texture]
};
