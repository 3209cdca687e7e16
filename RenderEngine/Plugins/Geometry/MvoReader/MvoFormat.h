#pragma once
// The ".mvo" mesh file: a sequence of chunks, each an 8-byte header (four id characters, then the data
// length as a little-endian unsigned 32-bit number) and that many data bytes. All numbers are little-endian;
// floats are IEEE 754 single precision. README.md beside this file describes the format in full; the reader
// (MvoReader) and the writer (Tools/MvoWriter) share these constants.
#include <cstdint>

namespace mvo {
constexpr uint32_t Version = 1;
constexpr uint32_t ChunkHeaderBytes = 8;

// Chunk ids.
constexpr char HeaderChunk[4] = {'M', 'V', 'O', 'H'};   // first chunk: version, counts, flags (16 bytes)
constexpr char PositionChunk[4] = {'P', 'O', 'S', 'N'}; // vertexCount x 3 floats
constexpr char NormalChunk[4] = {'N', 'O', 'R', 'M'};   // optional: vertexCount x 3 floats
constexpr char UVChunk[4] = {'T', 'X', 'U', 'V'};       // optional: vertexCount x 2 floats
constexpr char TriangleChunk[4] = {'T', 'R', 'I', 'S'}; // triangleCount x 3 unsigned 16-bit indices
constexpr char MaterialChunk[4] = {'M', 'A', 'T', 'L'}; // optional: the material's name

constexpr uint32_t HeaderBytes = 16;

// Header flags.
constexpr uint32_t FlagWeld = 1; // merge vertices equal in position, normal and texture coordinate
constexpr uint32_t FlagFlip = 2; // triangles are stored in the other winding: reverse each one
constexpr uint32_t KnownFlags = FlagWeld | FlagFlip;

// Limits.
constexpr uint32_t MaxVertices = 65536;       // indices are 16-bit
constexpr uint32_t MaxTriangles = 0x01000000; // the engine mesh's own limit
constexpr uint32_t MaxMaterialName = 63;      // an object name
} // namespace mvo
