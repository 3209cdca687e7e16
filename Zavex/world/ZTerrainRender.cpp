/*
 * Cuts a map's ground into square blocks, keeps their device buffers and draws the blocks in view
 * in two layers. BuildBase sorts each block's tiles by texture into index lists over one vertex
 * buffer per block. BuildBlend then adds masked quads where a neighbouring tile has a higher
 * texture index, using the block counts BuildBase left. Render reads these tables within the view
 * bounds held by ZMap. A null buffer or a Range with Start -1 marks an empty slot, which Render
 * skips, so a failed buffer costs only its own piece of ground.
 */
#include "world/ZTerrainRender.h"
#include "render/IGameHost.h"

#include "IDirect3DDevice9.h"
#include "core/ZColorRGB.h"
#include "core/ZGlobal.h"
#include "core/ZVector3.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZShader.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "render/ZTexture.h"
#include "world/ZMap.h"
#include "world/ZMiniMap.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {
// One cell of the mask texture is 1/16 of its side, so 16 x 16 cells give one for each of the 256
// values of an 8-bit neighbour mask.
constexpr float MaskCell = 0.0625f;
constexpr uint32_t MiniMapPeriod = 4;

// Owns the renderers. The map pointer serves only as a key and is not followed, so Detach must run
// before another map can take the same address, or that map would inherit the old renderer.
std::map<const ZMap*, std::unique_ptr<ZTerrainRender>>& Registry()
{
    static std::map<const ZMap*, std::unique_ptr<ZTerrainRender>> registry;
    return registry;
}

void* Native(const ZTexture* texture)
{
    return texture ? texture->GetCustomData() : nullptr;
}

// The block of a coordinate, truncated toward zero as a cast would, but kept to [-1, MaxBlocks] in floating
// point first: the cull leaves its +-3.4e38 start values (or NaN) when no ray met the ground, and those
// fit no int.
int BlockOf(float coordinate)
{
    // The factor is 1/64, as a block is 64 world units wide: coordinate 100 gives 1.56 and ends as
    // block 1.
    const float block = coordinate * 0.015625f;
    // The negated test also catches NaN, for which every > comparison is false.
    if (!(block > -1.0f))
        return -1;
    if (block >= static_cast<float>(ZTerrainRender::MaxBlocks))
        return ZTerrainRender::MaxBlocks;
    return static_cast<int>(block);
}
} // namespace

// Both ends are inclusive. With 8 blocks, low = 100 and high = 300 give blocks 1 to 4. When no ray
// met the ground, a low of +3.4e38 becomes MaxBlocks and a high of -3.4e38 becomes -1, so first
// exceeds last and the loops in Render do nothing.
void ZTerrainRender::VisibleBlocks(float low, float high, int blocks, int& first, int& last)
{
    first = std::max(BlockOf(low), 0);
    last = std::min(BlockOf(high), std::min(blocks, MaxBlocks) - 1);
}

// The tables get their full size once and are indexed through Slot and BlockSlot, so building and
// releasing only change entries. No device buffer exists before a build.
ZTerrainRender::ZTerrainRender()
    : m_Device(nullptr)
    , m_BlocksX(0)
    , m_BlocksY(0)
    , m_IndexLists(static_cast<size_t>(MaxTextures) * MaxBlocks * MaxBlocks)
    , m_IndexRanges(static_cast<size_t>(MaxTextures) * MaxBlocks * MaxBlocks)
    , m_IndexBuffers(static_cast<size_t>(MaxTextures) * MaxBlocks * MaxBlocks, nullptr)
    , m_VertexBuffers(static_cast<size_t>(MaxBlocks) * MaxBlocks, nullptr)
    , m_BlendRanges(static_cast<size_t>(MaxTextures) * MaxBlocks * MaxBlocks)
    , m_BlendBuffers(MaxTextures, nullptr)
    , m_BlendCounts(MaxTextures, 0)
{}

// Release works through m_Device, so that device must still exist when a renderer that holds
// buffers is destroyed.
ZTerrainRender::~ZTerrainRender()
{
    Release();
}

// Lookup only: a map without a renderer gives null and no entry is added.
ZTerrainRender* ZTerrainRender::Of(const ZMap* map)
{
    auto found = Registry().find(map);
    return found == Registry().end() ? nullptr : found->second.get();
}

ZTerrainRender& ZTerrainRender::Attach(const ZMap* map)
{
    // operator[] adds a null slot for a new map, which is filled below; a second Attach returns
    // the existing renderer with its buffers. The returned reference stays good until Detach,
    // because the registry holds the object through a pointer and later insertions do not move it.
    std::unique_ptr<ZTerrainRender>& slot = Registry()[map];
    if (!slot)
        slot = std::make_unique<ZTerrainRender>();
    return *slot;
}

void ZTerrainRender::Detach(const ZMap* map)
{
    Registry().erase(map);
}

// Range check for the getters. A table that lacks the texture or the block dimension passes 0 for
// the missing part.
bool ZTerrainRender::InTables(int texture, int bx, int by)
{
    return texture >= 0 && texture < MaxTextures && bx >= 0 && bx < MaxBlocks && by >= 0 && by < MaxBlocks;
}

ZTerrainRender::Range ZTerrainRender::GetIndexRange(int texture, int bx, int by) const
{
    return InTables(texture, bx, by) ? m_IndexRanges[Slot(texture, bx, by)] : Range();
}

const std::vector<uint16_t>& ZTerrainRender::GetIndexList(int texture, int bx, int by) const
{
    // Static because the caller receives a reference, which must outlive this call.
    static const std::vector<uint16_t> empty;
    return InTables(texture, bx, by) ? m_IndexLists[Slot(texture, bx, by)] : empty;
}

void* ZTerrainRender::GetIndexBuffer(int texture, int bx, int by) const
{
    return InTables(texture, bx, by) ? m_IndexBuffers[Slot(texture, bx, by)] : nullptr;
}

void* ZTerrainRender::GetVertexBuffer(int bx, int by) const
{
    return InTables(0, bx, by) ? m_VertexBuffers[BlockSlot(bx, by)] : nullptr;
}

ZTerrainRender::Range ZTerrainRender::GetBlendRange(int texture, int bx, int by) const
{
    return InTables(texture, bx, by) ? m_BlendRanges[Slot(texture, bx, by)] : Range();
}

void* ZTerrainRender::GetBlendBuffer(int texture) const
{
    return InTables(texture, 0, 0) ? m_BlendBuffers[static_cast<size_t>(texture)] : nullptr;
}

long ZTerrainRender::GetBlendCount(int texture) const
{
    return InTables(texture, 0, 0) ? m_BlendCounts[static_cast<size_t>(texture)] : 0;
}

// Leaves the base layer alone, so BuildBlend can be repeated by itself. Buffers, counts and ranges
// are reset together, because a range is an offset into its texture's buffer and means nothing
// without it.
void ZTerrainRender::ReleaseBlend()
{
    for (int t = 0; t < MaxTextures; ++t) {
        void*& buffer = m_BlendBuffers[static_cast<size_t>(t)];
        if (buffer && m_Device)
            m_Device->ReleaseVertexBuffer(buffer);
        buffer = nullptr;
        m_BlendCounts[static_cast<size_t>(t)] = 0;
    }
    std::fill(m_BlendRanges.begin(), m_BlendRanges.end(), Range());
}

void ZTerrainRender::Release()
{
    ReleaseBlend();
    for (void*& buffer : m_IndexBuffers) {
        if (buffer && m_Device)
            m_Device->ReleaseIndexBuffer(buffer);
        buffer = nullptr;
    }
    for (void*& buffer : m_VertexBuffers) {
        if (buffer && m_Device)
            m_Device->ReleaseVertexBuffer(buffer);
        buffer = nullptr;
    }
    // Swapping with a temporary gives the memory back; clear() would keep each list's capacity.
    for (std::vector<uint16_t>& list : m_IndexLists)
        std::vector<uint16_t>().swap(list);
    std::fill(m_IndexRanges.begin(), m_IndexRanges.end(), Range());
    m_BlocksX = 0;
    m_BlocksY = 0;
    // Comes last, since ReleaseBlend and the loops above need the device to free the buffers.
    m_Device = nullptr;
}

// Drops the blend layer too, so BuildBlend has to run again afterwards. With a null device the
// index lists and ranges are still built and only the buffers stay null. The source arrays are
// read during the call and not kept.
void ZTerrainRender::BuildBase(ZRenderDevice* device, const Source& source, const Progress& progress)
{
    Release();
    if (!source.Tiles || !source.Vertices || source.Width == 0 || source.Height == 0)
        return;
    m_Device = device;
    // Only whole blocks count: a width of 512 gives 8, a width of 200 gives 3 and leaves its last
    // 8 columns without a block, and a width below 64 gives none.
    m_BlocksX = std::min(static_cast<int>(source.Width >> 6), static_cast<int>(MaxBlocks));
    m_BlocksY = std::min(static_cast<int>(source.Height >> 6), static_cast<int>(MaxBlocks));
    const uint32_t lastX = source.Width - 1;
    const uint32_t lastY = source.Height - 1;
    auto show = [&progress](long first, long second) {
        if (progress)
            progress(first, second);
    };

    // 1. Index lists; the last row and column of the map have no tile.
    for (int bx = 0; bx < m_BlocksX; ++bx) {
        for (int by = 0; by < m_BlocksY; ++by) {
            for (uint32_t xl = 0; xl < BlockTiles; ++xl) {
                for (uint32_t yl = 0; yl < BlockTiles; ++yl) {
                    const uint32_t x = static_cast<uint32_t>(bx) * BlockTiles + xl;
                    const uint32_t y = static_cast<uint32_t>(by) * BlockTiles + yl;
                    // Tile (x, y) needs the vertices at x + 1 and y + 1. Leaving the yl loop suits
                    // both tests: y only grows inside it, and x is fixed, so a column past the
                    // edge stops at its first step.
                    if (y >= lastY || x >= lastX)
                        break;
                    const int t = source.Tiles[static_cast<size_t>(y) * source.Width + x].GetTextureIndex();
                    const size_t slot = Slot(t, bx, by);
                    std::vector<uint16_t>& list = m_IndexLists[slot];
                    Range& range = m_IndexRanges[slot];
                    // The list is still empty at the slot's first tile, so Start becomes 0 and End
                    // follows the list as it grows. A texture that does not occur in the block
                    // keeps -1.
                    if (range.Start == -1)
                        range.Start = static_cast<int32_t>(list.size());
                    // Vertex number inside the block, with yl running fastest; the vertex buffers
                    // in step 2 are filled in the same order. The six indices form the triangles
                    // (x, y), (x + 1, y), (x, y + 1) and (x, y + 1), (x + 1, y), (x + 1, y + 1).
                    const uint16_t v = static_cast<uint16_t>(xl * BlockSide + yl);
                    const uint16_t quad[6] = {v,
                                              static_cast<uint16_t>(v + BlockSide),
                                              static_cast<uint16_t>(v + 1),
                                              static_cast<uint16_t>(v + 1),
                                              static_cast<uint16_t>(v + BlockSide),
                                              static_cast<uint16_t>(v + BlockSide + 1)};
                    list.insert(list.end(), quad, quad + 6);
                    range.End = static_cast<int32_t>(list.size());
                }
            }
        }
        // Column 4 reports 4 * 20 / 32 = 2; the call after the loop then reports 20 however few
        // columns the map has.
        show(100, bx * 20 / 32);
    }
    show(100, 20);

    // 2. Block vertex buffers.
    for (int bx = 0; bx < m_BlocksX; ++bx) {
        // Without a device the inner loop does not run, but progress is still reported.
        for (int by = 0; by < m_BlocksY && device; ++by) {
            void* buffer = nullptr;
            if (device->CreateVertexBuffer(MapVertexFormat, BlockVertices, 0, &buffer) != 0 || !buffer)
                continue;
            auto* memory = static_cast<ZVERTEXMAP*>(device->LockVertexBuffer(buffer, 0));
            // A buffer that cannot be locked is given back and its slot stays null, so Render
            // leaves the block out.
            if (!memory) {
                device->ReleaseVertexBuffer(buffer);
                continue;
            }
            for (uint32_t xl = 0; xl < BlockSide; ++xl) {
                for (uint32_t yl = 0; yl < BlockSide; ++yl) {
                    // Neighbouring blocks both store their shared border vertices, so they meet
                    // without a gap. The last block of a 512-wide map reaches column 7 * 64 + 64 =
                    // 512, which the clamp turns into 511; no index uses that copy, because step 1
                    // left out tile column 511.
                    const uint32_t x = std::min(static_cast<uint32_t>(bx) * BlockTiles + xl, lastX);
                    const uint32_t y = std::min(static_cast<uint32_t>(by) * BlockTiles + yl, lastY);
                    // The source is stored row by row and the block column by column, so x and y
                    // swap roles here.
                    memory[xl * BlockSide + yl] = source.Vertices[static_cast<size_t>(y) * source.Width + x];
                }
            }
            device->UnlockVertexBuffer(buffer);
            m_VertexBuffers[BlockSlot(bx, by)] = buffer;
        }
        show(100, bx * 20 / 32 + 20);
    }
    show(100, 40);

    // 3. Index buffers of the loaded textures.
    for (int bx = 0; bx < m_BlocksX; ++bx) {
        for (int by = 0; by < m_BlocksY && device; ++by) {
            for (int t = 0; t < MaxTextures; ++t) {
                const std::vector<uint16_t>& list = m_IndexLists[Slot(t, bx, by)];
                // A texture that is not loaded now gets no buffer, and loading it later does not
                // make it appear until the base is built again.
                if (!source.Textures || !source.Textures[t] || list.empty())
                    continue;
                void* buffer = nullptr;
                if (device->CreateIndexBuffer(static_cast<long>(list.size()), 1, 0, &buffer) != 0 || !buffer)
                    continue;
                void* memory = device->LockIndexBuffer(buffer, 0);
                if (!memory) {
                    device->ReleaseIndexBuffer(buffer);
                    continue;
                }
                std::memcpy(memory, list.data(), list.size() * sizeof(uint16_t));
                device->UnlockIndexBuffer(buffer);
                m_IndexBuffers[Slot(t, bx, by)] = buffer;
            }
        }
        show(100, bx * 20 / 32 + 40);
    }
    show(100, 60);
}

// Gives one quad per distinct higher neighbour texture, with a bit set for each neighbour that has
// it. For centre 3 and neighbours 5, 5, 2, 3, 7, 3, 3, 5 the result is texture 5 with mask 1 + 2 +
// 128 = 131 and texture 7 with mask 16. Quads come in order of first appearance, and eight entries
// are enough because each quad uses up at least one neighbour.
int ZTerrainRender::BlendMasks(int centre, const int neighbours[8], BlendQuad out[8])
{
    int count = 0;
    unsigned used = 0;
    for (int k = 0; k < 8; ++k) {
        // Skips neighbours already gathered under an earlier k. Comparing in one direction only
        // means that, of two touching tiles, just the one with the lower index receives the quad.
        if ((used & (1u << k)) || neighbours[k] <= centre)
            continue;
        unsigned mask = 1u << k;
        for (int m = k + 1; m < 8; ++m)
            if (neighbours[m] == neighbours[k])
                mask |= 1u << m;
        used |= mask;
        out[count++] = BlendQuad{neighbours[k], static_cast<uint8_t>(mask)};
    }
    return count;
}

// Run it after BuildBase: with no block counts the loops find nothing to do. Quads are first
// collected per texture and block, then joined into one vertex buffer per texture.
void ZTerrainRender::BuildBlend(ZRenderDevice* device, const Source& source, const Progress& progress)
{
    ReleaseBlend();
    // The stored device stands in for a null argument, and a passed device is kept when none is
    // stored, because ReleaseBlend can free the new buffers only through m_Device.
    if (!device)
        device = m_Device;
    if (!m_Device)
        m_Device = device;
    // Five is the smallest size that leaves a tile: width 5 gives lastX = 2, so only column 2
    // passes. The test also keeps the unsigned subtractions below from wrapping.
    if (!source.Tiles || !source.Vertices || source.Width < 5 || source.Height < 5)
        return;
    auto show = [&progress](long first, long second) {
        if (progress)
            progress(first, second);
    };
    // Neighbours reach one tile out and the quads one vertex on, so the two outer rows and columns on each
    // side are left out: 2 .. width - 3 (509 on a 512-wide map).
    const uint32_t lastX = source.Width - 3;
    const uint32_t lastY = source.Height - 3;
    auto texture = [&source](uint32_t x, uint32_t y) {
        return static_cast<int>(source.Tiles[static_cast<size_t>(y) * source.Width + x].GetTextureIndex());
    };
    auto vertex = [&source](uint32_t x, uint32_t y) -> const ZVERTEXMAP& {
        return source.Vertices[static_cast<size_t>(y) * source.Width + x];
    };

    // Vertices are grouped by the quad's texture, not the tile's own, so one tile can add to
    // several lists.
    std::vector<std::vector<ZVERTEXBLEND>> lists(static_cast<size_t>(MaxTextures) * MaxBlocks * MaxBlocks);
    for (int bx = 0; bx < m_BlocksX; ++bx) {
        for (int by = 0; by < m_BlocksY; ++by) {
            for (uint32_t xl = 0; xl < BlockTiles; ++xl) {
                for (uint32_t yl = 0; yl < BlockTiles; ++yl) {
                    const uint32_t x = static_cast<uint32_t>(bx) * BlockTiles + xl;
                    const uint32_t y = static_cast<uint32_t>(by) * BlockTiles + yl;
                    if (x < 2 || y < 2 || x > lastX || y > lastY)
                        continue;
                    // This order gives the mask bits their meaning: bit 0 is the neighbour at (+1,
                    // +1), bit 3 at (+1, 0) and bit 7 at (-1, -1). The cells of the mask textures
                    // are chosen by these bits, so a new order would need textures laid out to
                    // match.
                    const int neighbours[8] = {texture(x + 1, y + 1), texture(x, y + 1),    texture(x - 1, y + 1),
                                               texture(x + 1, y),     texture(x - 1, y),    texture(x + 1, y - 1),
                                               texture(x, y - 1),     texture(x - 1, y - 1)};
                    BlendQuad quads[8];
                    const int count = BlendMasks(texture(x, y), neighbours, quads);
                    for (int q = 0; q < count; ++q) {
                        // The low four bits pick the column and the high four the row, counted
                        // from v = 1 downwards. Mask 131 is 8 * 16 + 3, so u = 3 / 16 = 0.1875 and
                        // v = 1 - 8 / 16 = 0.5.
                        const float u = static_cast<float>(quads[q].Mask & 15) * MaskCell;
                        const float v = 1.0f - static_cast<float>(quads[q].Mask >> 4) * MaskCell;
                        // Same corners, diagonal and winding as the base quad, so both layers have
                        // equal depth and the same side is culled.
                        const ZVERTEXMAP* corners[6] = {&vertex(x, y),     &vertex(x + 1, y),     &vertex(x, y + 1),
                                                        &vertex(x + 1, y), &vertex(x + 1, y + 1), &vertex(x, y + 1)};
                        // The cell is mirrored in x: u falls as x grows, and v falls as y grows.
                        // Vertex (x, y) takes (u + MaskCell, v) and vertex (x + 1, y + 1) takes
                        // (u, v - MaskCell).
                        const ZVector2 masks[6] = {ZVector2(u + MaskCell, v),
                                                   ZVector2(u, v),
                                                   ZVector2(u + MaskCell, v - MaskCell),
                                                   ZVector2(u, v),
                                                   ZVector2(u, v - MaskCell),
                                                   ZVector2(u + MaskCell, v - MaskCell)};
                        std::vector<ZVERTEXBLEND>& list = lists[Slot(quads[q].Texture, bx, by)];
                        for (int i = 0; i < 6; ++i)
                            list.push_back(
                                ZVERTEXBLEND{corners[i]->position, corners[i]->normal, corners[i]->uv, masks[i]});
                    }
                }
            }
        }
        show(100, bx * 20 / 32 + 60);
    }
    show(100, 80);

    for (int t = 0; t < MaxTextures; ++t) {
        if (!source.Textures || !source.Textures[t])
            continue;
        size_t total = 0;
        for (int bx = 0; bx < m_BlocksX; ++bx)
            for (int by = 0; by < m_BlocksY; ++by)
                total += lists[Slot(t, bx, by)].size();
        void* buffer = nullptr;
        if (total != 0 && device &&
            device->CreateVertexBuffer(BlendVertexFormat, static_cast<long>(total), 0, &buffer) == 0 && buffer) {
            auto* memory = static_cast<ZVERTEXBLEND*>(device->LockVertexBuffer(buffer, 0));
            if (memory) {
                // Running vertex offset within this texture's buffer. Two blocks with 12 and 6
                // vertices get the ranges 0 to 12 and 12 to 18, End being one past the last.
                int32_t at = 0;
                for (int bx = 0; bx < m_BlocksX; ++bx) {
                    for (int by = 0; by < m_BlocksY; ++by) {
                        const std::vector<ZVERTEXBLEND>& list = lists[Slot(t, bx, by)];
                        if (list.empty())
                            continue;
                        std::copy(list.begin(), list.end(), memory + at);
                        m_BlendRanges[Slot(t, bx, by)] = Range{at, at + static_cast<int32_t>(list.size())};
                        at += static_cast<int32_t>(list.size());
                    }
                }
                device->UnlockVertexBuffer(buffer);
                // Stored only after a successful lock and copy; on failure the count stays 0 and
                // the ranges stay at -1, so Render passes over the texture.
                m_BlendBuffers[static_cast<size_t>(t)] = buffer;
                m_BlendCounts[static_cast<size_t>(t)] = static_cast<long>(total);
            } else {
                device->ReleaseVertexBuffer(buffer);
            }
        }
        show(100, t * 20 / 128 + 80);
    }
}

// Returns 1 when skipped during the shadow map pass and 0 otherwise, even when a missing device or
// effect means nothing was drawn.
long ZTerrainRender::Render(ZRenderDevice* device, ZShader* shader, ZMiniMap* miniMap, uint32_t& frameCounter,
                            ZTexture* const* textures, ZTexture* const* alphaTextures) const
{
    if (ZRenderDevice::ShadowMappingInProgress == 1)
        return 1;
    if (!device)
        return 0;

    // Refreshes the mini map on counts 0, 4, 8 and so on. Shadow passes have already returned, so
    // they do not advance the counter.
    if (frameCounter % MiniMapPeriod == 0 && miniMap) {
        miniMap->UpdateMiniMap();
        if (miniMap->GetSmallTexture())
            device->UpdateTexture(miniMap->GetSmallImage(), miniMap->GetSmallTexture(), 1);
        if (miniMap->GetFogTexture())
            device->UpdateTexture(miniMap->GetFogImage(), miniMap->GetFogTexture(), 1);
    }
    // Counted before the effect is checked, so the mini map keeps updating while the shader is
    // missing.
    ++frameCounter;
    ZMiniMap::ViewTexture = miniMap ? miniMap->GetSmallTexture() : nullptr;

    void* effect = shader ? shader->GetHandle() : nullptr;
    if (!effect)
        return 0;
    device->SetEffect(effect);
    // Sizes are in bytes: 64 for the 16 floats of a matrix, 12 for three floats, 16 for four.
    // Textures are passed as a handle with size 0.
    shader->SetValue(ZSH_WORLDVIEWPROJECTION, static_cast<const float*>(ZRenderDriver::ProjectionView), 64);
    shader->SetValue(ZSH_SHADOWVIEWPROJECTION, static_cast<const float*>(ZRenderDriver::ShadowProjectionView), 64);
    shader->SetValue(ZSH_TEXTUREMATRIX, static_cast<const float*>(ZRenderDriver::ShadowBiasProjectionView), 64);
    if (ZSun* sun = ZSunMorpher::GetSun()) {
        shader->SetValue(ZSH_LIGHTDIRECTION, static_cast<const float*>(*sun->GetDirectionPtr()), 12);
        shader->SetValue(ZSH_AMBIENT, static_cast<const float*>(*sun->GetAmbientPtr()), 12);
        shader->SetValue(ZSH_SUNCOLOR, static_cast<const float*>(*sun->GetDiffusePtr()), 12);
    }
    const float zBias[4] = {0.0f, 0.0f, 0.0f, ZRenderDriver::ZBias};
    shader->SetValue(ZSH_ZBIAS, zBias, 16);
    if (void* fog = Native(miniMap ? miniMap->GetFogTexture() : nullptr))
        shader->SetValue(ZSH_FOGOFWAR, fog, 0);
    ZRenderDriver* driver = Global ? Global->RenderDriver : nullptr;
    if (driver && driver->IsShadowMappingUsable() == 1)
        if (void* shadow = Native(ZRenderDevice::ShadowMap))
            shader->SetValue(ZSH_SHADOWTEXTURE, shadow, 0);
    // Without a configured shadow map there is no texel size to give.
    const unsigned long shadowSize = ZGetGameHost().GetShadowMapSize();
    // A 1024-wide shadow map gives 1 / 1024, about 0.00098.
    const float texel = shadowSize ? 1.0f / static_cast<float>(shadowSize) : 0.0f;
    const float shadowOffset[4] = {texel, texel, texel, texel};
    shader->SetValue(ZSH_SHADOWOFFSET, shadowOffset, 16);

    int x0 = 0;
    int x1 = -1;
    int y0 = 0;
    int y1 = -1;
    VisibleBlocks(ZMap::FrustumMin.x, ZMap::FrustumMax.x, m_BlocksX, x0, x1);
    // The map's y axis is world z, hence the z bounds here.
    VisibleBlocks(ZMap::FrustumMin.z, ZMap::FrustumMax.z, m_BlocksY, y0, y1);
    auto* raw = static_cast<IDirect3DDevice9*>(ZRenderDevice::Device);

    // Base layer.
    device->SetTechnique(effect, shader->GetTechnique(0));
    long passes = device->BeginEffect(effect);
    // A null raw device only skips the direct state changes; the drawing calls go through the
    // wrapper.
    if (raw) {
        raw->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        raw->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        raw->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    }
    for (long pass = 0; pass < passes; ++pass) {
        device->BeginPass(effect, pass);
        for (int t = 0; t < MaxTextures; ++t) {
            if (!textures || !textures[t])
                continue;
            shader->SetValue(ZSH_DIFFUSETEXTURE, Native(textures[t]), 0);
            for (int bx = x0; bx <= x1; ++bx) {
                for (int by = y0; by <= y1; ++by) {
                    void* indices = m_IndexBuffers[Slot(t, bx, by)];
                    void* vertices = m_VertexBuffers[BlockSlot(bx, by)];
                    const Range& range = m_IndexRanges[Slot(t, bx, by)];
                    if (!indices || !vertices || range.Start == -1)
                        continue;
                    // The range counts indices, three to a triangle: 10 tiles of this texture make
                    // 60 indices and 20 triangles.
                    device->DrawIndexedPrimitive(TriangleList, vertices, sizeof(ZVERTEXMAP), indices, 0, 0, range.Start,
                                                 BlockVertices, (range.End - range.Start) / 3, MapVertexFormat);
                }
            }
        }
    }
    device->EndEffect(effect);

    if (raw) {
        for (DWORD sampler = 0; sampler < 4; ++sampler) {
            raw->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
            raw->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        }
        // Blend quads lie exactly on the base triangles, so equal depth has to pass; D3DCMP_LESS
        // would reject them wherever the base layer wrote its depth.
        raw->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        raw->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        raw->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        raw->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }

    // Blend layer.
    device->SetTechnique(effect, shader->GetTechnique(1));
    passes = device->BeginEffect(effect);
    for (long pass = 0; pass < passes; ++pass) {
        device->BeginPass(effect, pass);
        // Rising order matters: where a tile has quads for textures 5 and 7, 7 is laid over 5, the
        // same ranking BlendMasks uses.
        for (int t = 0; t < MaxTextures; ++t) {
            void* buffer = m_BlendBuffers[static_cast<size_t>(t)];
            if (!textures || !textures[t] || m_BlendCounts[static_cast<size_t>(t)] == 0 || !buffer)
                continue;
            for (int bx = x0; bx <= x1; ++bx) {
                for (int by = y0; by <= y1; ++by) {
                    const Range& range = m_BlendRanges[Slot(t, bx, by)];
                    if (range.Start == -1)
                        continue;
                    shader->SetValue(ZSH_DIFFUSETEXTURE, Native(textures[t]), 0);
                    // Eight ground textures share one mask texture: t = 13 uses entry 1.
                    shader->SetValue(ZSH_ALPHATEXTURE, Native(alphaTextures ? alphaTextures[t >> 3] : nullptr), 0);
                    device->DrawPrimitive(TriangleList, buffer, sizeof(ZVERTEXBLEND), range.Start,
                                          (range.End - range.Start) / 3, BlendVertexFormat);
                }
            }
        }
    }
    device->EndEffect(effect);

    if (raw) {
        // These are fixed values, not the states found on entry. Alpha blending is not switched
        // off again, so later drawing that needs it off must set it.
        const DWORD mode = static_cast<DWORD>(ZRenderDriver::TextureAddresMode);
        for (DWORD sampler = 0; sampler < 4; ++sampler) {
            raw->SetSamplerState(sampler, D3DSAMP_ADDRESSU, mode);
            raw->SetSamplerState(sampler, D3DSAMP_ADDRESSV, mode);
        }
        raw->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        raw->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    }
    return 0;
}
