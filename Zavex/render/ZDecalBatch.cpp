/*
 * Collects consecutive decals that look alike into one indexed draw. A Gather object opens the
 * collecting phase and the destructor of the outermost one closes it with a flush; meanwhile Add
 * appends grids, flushing first when the look changes or 16-bit indices would run out.
 */
#include "render/ZDecalBatch.h"

#include "render/ZDecal.h"

#include <limits>

// The draw (Flush) is in ZDecal.cpp, beside the decal's own draw whose effect values and states it shares.

ZDecalBatch::Gather::Gather(ZDecalBatch& batch)
    : m_Batch(batch)
    , m_Outer(!batch.m_Gathering)
{
    // m_Outer was set from the flag before this line, so a nested Gather neither ends the phase
    // nor flushes.
    batch.m_Gathering = true;
}

ZDecalBatch::Gather::~Gather()
{
    if (!m_Outer)
        return;
    m_Batch.m_Gathering = false;
    m_Batch.Flush();
}

bool ZDecalBatch::Look::operator==(const Look& other) const
{
    return Shader == other.Shader && Texture == other.Texture && Colour.x == other.Colour.x &&
           Colour.y == other.Colour.y && Colour.z == other.Colour.z && Colour.w == other.Colour.w &&
           Blink == other.Blink && TechniqueFlag == other.TechniqueFlag;
}

ZDecalBatch& ZDecalBatch::SceneDecals()
{
    static ZDecalBatch batch;
    return batch;
}

void ZDecalBatch::GridIndices(uint32_t columns, uint32_t rows, uint32_t stride, uint32_t base, uint16_t* out)
{
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            // i is the cell's first corner and j the one a row further on. With stride 3 and base
            // 0, row 1, column 0 gives triangles 3, 6, 4 and 4, 6, 7.
            const auto i = static_cast<uint16_t>(base + stride * r + c);
            const auto j = static_cast<uint16_t>(i + stride);
            *out++ = i;
            *out++ = j;
            *out++ = static_cast<uint16_t>(i + 1);
            *out++ = static_cast<uint16_t>(i + 1);
            *out++ = j;
            *out++ = static_cast<uint16_t>(j + 1);
        }
    }
}

bool ZDecalBatch::Add(const ZDecal& decal, const Look& look, uint32_t columns, uint32_t rows, uint32_t stride)
{
    if (!m_Gathering)
        return false;
    const size_t count = decal.GetVertexCount();
    constexpr size_t IndexLimit = static_cast<size_t>(std::numeric_limits<uint16_t>::max()) + 1;
    if (m_Decals > 0 && (!(look == m_Look) || m_Vertices.size() + count > IndexLimit))
        Flush();
    m_Look = look;
    // Read only after the possible Flush, which empties the vertices and so restarts the base at
    // 0.
    const auto base = static_cast<uint32_t>(m_Vertices.size());
    m_Vertices.insert(m_Vertices.end(), decal.GetVertices(), decal.GetVertices() + count);
    const size_t first = m_Indices.size();
    m_Indices.resize(first + static_cast<size_t>(columns) * rows * 6);
    GridIndices(columns, rows, stride, base, m_Indices.data() + first);
    ++m_Decals;
    return true;
}
