#pragma once
// ZQuadBatch: textured quads drawn in the scene pass that share one texture and one set of device states
// (the units' health bars). While the scene pass gathers (a Gather lives), Add keeps the quads and the end of
// the gathering sends them to the raw device together: one upload and one draw for all of them instead of
// one of each per quad. Outside a gathering Add draws its quad at once.
//
// A draw is one triangle strip: each quad the strip of its four corners, joined to the next by two
// degenerate triangles (a quad starts on an even vertex, so every quad keeps its winding); the quads are
// drawn in the order they were added. A quad with another texture than those gathered before it first has
// those drawn.
//
// The states of a draw: the world transform identity (through the render device), no alpha test, blending
// by the texture's alpha (source alpha, inverse source alpha), stage 0 the texture's colour and alpha, stage
// 1 off, no shaders, vertices of a position and one texture coordinate. They are left as set. The texture is
// borrowed; a null texture leaves stage 0's texture as it is. Nothing is drawn without a raw device.
//
// Main thread only.
#include "ZExport.h"
#include "core/ZVector2.h"
#include "core/ZVector3.h"

#include <cstddef>
#include <vector>

class ZRenderDevice;
class ZTexture;

class ZAVEX_API ZQuadBatch
{
public:
    struct Vertex
    {
        ZVector3 Position;
        ZVector2 UV;
    };

    // The scene pass's gathering: from its making to its end the quads added are kept, then drawn.
    class Gather
    {
    public:
        Gather(ZQuadBatch& batch, ZRenderDevice* device);
        ~Gather();
        Gather(const Gather&) = delete;
        Gather& operator=(const Gather&) = delete;

    private:
        ZQuadBatch& m_Batch;
        ZRenderDevice* m_Device;
        bool m_Outer;
    };

    // The batch of the scene pass's camera-facing quads.
    static ZQuadBatch& SceneQuads();

    // A quad, its corners in strip order (right top, left top, right bottom, left bottom).
    void Add(ZRenderDevice* device, ZTexture* texture, const Vertex (&corners)[4]);
    // Draws what was gathered and empties the batch.
    void Flush(ZRenderDevice* device);
    size_t GetQuadCount() const { return m_Vertices.size() / 4; }

private:
    ZTexture* m_Texture = nullptr;
    bool m_Gathering = false;
    std::vector<Vertex> m_Vertices; // four corners a quad
    std::vector<Vertex> m_Strip;    // the joined strip of a draw
};
