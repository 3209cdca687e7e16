#pragma once
// MvoEncoder: turns a mesh held in plain arrays into the bytes of a ".mvo" file (format:
// RenderEngine/Plugins/Geometry/MvoReader/README.md). Used by the mesh writer tool and by tests that need
// well-formed files to start from. Header-only, standard library only.
#include "RenderEngine/Plugins/Geometry/MvoReader/MvoFormat.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace mvo {
struct MeshData
{
    std::vector<float> Positions;  // three per vertex
    std::vector<float> Normals;    // three per vertex, or empty: the reader computes them
    std::vector<float> UVs;        // two per vertex, or empty
    std::vector<uint16_t> Indices; // three per triangle
    std::string Material;          // empty: no material chunk
    uint32_t Flags = 0;

    uint32_t VertexCount() const { return static_cast<uint32_t>(Positions.size() / 3); }
    uint32_t TriangleCount() const { return static_cast<uint32_t>(Indices.size() / 3); }
};

inline void AppendU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One chunk: the id, the length and the bytes.
inline void AppendChunk(std::string& out, const char (&id)[4], const std::string& bytes)
{
    out.append(id, 4);
    AppendU32(out, static_cast<uint32_t>(bytes.size()));
    out += bytes;
}

inline std::string FloatBytes(const std::vector<float>& values)
{
    std::string bytes;
    for (float value : values) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        AppendU32(bytes, bits);
    }
    return bytes;
}

inline std::string IndexBytes(const std::vector<uint16_t>& values)
{
    std::string bytes;
    for (uint16_t value : values) {
        bytes.push_back(static_cast<char>(value & 0xFF));
        bytes.push_back(static_cast<char>(value >> 8));
    }
    return bytes;
}

// The file's bytes, chunks in the order header, positions, normals, texture coordinates, triangles,
// material. The arrays are written as they are: a mesh the reader refuses gives a file it refuses.
inline std::string Encode(const MeshData& mesh)
{
    std::string header;
    AppendU32(header, Version);
    AppendU32(header, mesh.VertexCount());
    AppendU32(header, mesh.TriangleCount());
    AppendU32(header, mesh.Flags);
    std::string out;
    AppendChunk(out, HeaderChunk, header);
    AppendChunk(out, PositionChunk, FloatBytes(mesh.Positions));
    if (!mesh.Normals.empty())
        AppendChunk(out, NormalChunk, FloatBytes(mesh.Normals));
    if (!mesh.UVs.empty())
        AppendChunk(out, UVChunk, FloatBytes(mesh.UVs));
    AppendChunk(out, TriangleChunk, IndexBytes(mesh.Indices));
    if (!mesh.Material.empty())
        AppendChunk(out, MaterialChunk, mesh.Material);
    return out;
}
} // namespace mvo
