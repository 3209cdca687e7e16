#pragma once
// MvoParser: checks the bytes of a ".mvo" file and gives views of its parts. Nothing in the file is trusted:
// every chunk must lie inside the file, the header must come first, required chunks must be present once,
// every chunk length must match the header's counts, every index must name a vertex and every float must be
// finite. A file that breaks any rule is refused with the reason.
#include "MvoFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace mvo {
// Views into the checked bytes (valid while they live). Optional parts are null when absent.
struct MeshView
{
    uint32_t VertexCount = 0;
    uint32_t TriangleCount = 0;
    uint32_t Flags = 0;
    const uint8_t* Positions = nullptr; // VertexCount x 3 floats
    const uint8_t* Normals = nullptr;   // VertexCount x 3 floats, or null
    const uint8_t* UVs = nullptr;       // VertexCount x 2 floats, or null
    const uint8_t* Triangles = nullptr; // TriangleCount x 3 unsigned 16-bit indices
    std::string Material;               // empty when the file names none
};

// True with the views filled when the bytes are a well-formed mesh file; false with the reason otherwise.
bool Parse(const uint8_t* data, size_t length, MeshView& mesh, std::string& error);
} // namespace mvo
