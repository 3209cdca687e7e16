#pragma once
// ZDecalBatch: the free decals (ZDecal::Render(true): the units' selection rings) of a scene pass drawn
// together. While a gathering lives, such a decal is kept (its vertices copied, its grid's triangles added
// with the indices moved past the vertices gathered before it) instead of drawn; the end of the gathering
// draws the decals that look alike (the same shader, texture, colour, blink and technique) in one draw from
// memory, in the order they were added: a decal that looks otherwise than the ones before it first has those
// drawn. A draw is ended before its vertices would pass 16-bit indices. Outside a gathering nothing is kept
// and the decal draws itself at once.
//
// A gathered draw has the states and effect values a free decal's own draw has (and leaves the same states
// behind); only the vertices come from memory instead of the decal manager's vertex buffer. A decal that
// could not draw itself (no grid, no index buffer of its size, more vertices than the manager's buffer, no
// effect) is not gathered. Main thread only.
#include "ZExport.h"
#include "core/ZVector4.h"
#include "render/ZVERTEXDECAL.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ZDecal;
class ZShader;
class ZTexture;

class ZAVEX_API ZDecalBatch
{
public:
    // The scene pass's gathering: from its making to its end the free decals drawn are kept, then drawn.
    class Gather
    {
    public:
        explicit Gather(ZDecalBatch& batch);
        ~Gather();
        Gather(const Gather&) = delete;
        Gather& operator=(const Gather&) = delete;

    private:
        ZDecalBatch& m_Batch;
        bool m_Outer;
    };

    // What the decals of one draw share.
    struct Look
    {
        ZShader* Shader = nullptr;   // borrowed
        ZTexture* Texture = nullptr; // borrowed
        ZVector4 Colour;
        float Blink = 1.0f;
        bool TechniqueFlag = false;
        bool operator==(const Look& other) const;
    };

    // The batch of the scene pass's free decals.
    static ZDecalBatch& SceneDecals();

    bool IsGathering() const { return m_Gathering; }
    // Keeps the decal for the gathering's draw: true. False (nothing kept) outside a gathering.
    bool Add(const ZDecal& decal, const Look& look, uint32_t columns, uint32_t rows, uint32_t stride);
    // Draws what was gathered and empties the batch.
    void Flush();
    size_t GetDecalCount() const { return m_Decals; }

    // The triangles of a grid of columns x rows cells, stride vertices a row, its first vertex at base: six
    // indices a cell (i, j, i + 1, i + 1, j, j + 1 with i = base + stride * row + column, j = i + stride),
    // written to out.
    static void GridIndices(uint32_t columns, uint32_t rows, uint32_t stride, uint32_t base, uint16_t* out);

private:
    bool m_Gathering = false;
    Look m_Look;
    size_t m_Decals = 0;
    std::vector<ZVERTEXDECAL> m_Vertices;
    std::vector<uint16_t> m_Indices;
};
