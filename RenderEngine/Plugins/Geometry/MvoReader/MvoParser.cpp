/*
 * Checks a mesh file held in memory and hands out pointers into those same bytes, copying only the
 * material name. Parse first walks the chunks and notes where each known one lies, then checks the
 * header's counts, then the chunk lengths against those counts, and only then the values inside.
 * Each stage relies on the one before it for staying within bounds. The first broken rule ends the
 * parse with its reason.
 */
#include "MvoParser.h"

#include <cmath>
#include <cstring>

namespace mvo {
namespace {
// Assembled byte by byte, so neither the alignment of the data nor the machine's byte order
// matters: 10 00 00 00 (hex) gives 16. The casts come before the shifts to keep the top byte out
// of a signed int's sign bit.
uint32_t ReadU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

uint16_t ReadU16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

bool SameId(const uint8_t* at, const char (&id)[4])
{
    return std::memcmp(at, id, 4) == 0;
}

// For error texts only: bytes outside printable ASCII become '?', so a damaged id can't garble the
// message.
std::string IdText(const uint8_t* at)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(at[i]);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

bool AllFinite(const uint8_t* floats, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i) {
        float value;
        // Copied rather than read through a float pointer, because chunk data may start at any
        // byte offset.
        std::memcpy(&value, floats + 4 * i, sizeof value);
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

struct Chunk
{
    const uint8_t* Data = nullptr;
    uint32_t Length = 0;
    // Kept apart from Length because a chunk of zero bytes is still present: it counts for the
    // duplicate check and must then fail its length check.
    bool Present = false;
};

bool Fail(std::string& error, const std::string& reason)
{
    error = reason;
    return false;
}

// The chunk must be present (when required) and hold exactly expected bytes.
bool CheckLength(const Chunk& chunk, uint64_t expected, const char* what, bool required, std::string& error)
{
    if (!chunk.Present)
        return required ? Fail(error, std::string("no ") + what + " chunk") : true;
    if (chunk.Length != expected)
        return Fail(error, std::string(what) + " chunk holds " + std::to_string(chunk.Length) + " bytes, not " +
                               std::to_string(expected));
    return true;
}
} // namespace

bool Parse(const uint8_t* data, size_t length, MeshView& mesh, std::string& error)
{
    // Clears the result of an earlier parse. The pointers are filled only after the last check, so
    // a refused file leaves them null, although the counts and flags may already be set.
    mesh = MeshView();
    if (!data || length < ChunkHeaderBytes + HeaderBytes)
        return Fail(error, "too short for a mesh file");
    // Ensures that the walk below fills the header slot on its first step, so header.Data is not
    // null afterwards.
    if (!SameId(data, HeaderChunk))
        return Fail(error, "no \"MVOH\" header chunk at the start");

    Chunk header, positions, normals, uvs, triangles, material;
    struct Known
    {
        // A pointer to the whole array keeps the length of 4 in the type, as SameId demands.
        const char (*Id)[4];
        Chunk* Slot;
    };
    const Known known[] = {{&HeaderChunk, &header}, {&PositionChunk, &positions}, {&NormalChunk, &normals},
                           {&UVChunk, &uvs},        {&TriangleChunk, &triangles}, {&MaterialChunk, &material}};

    size_t at = 0;
    while (at < length) {
        if (length - at < ChunkHeaderBytes)
            return Fail(error, "truncated chunk header at byte " + std::to_string(at));
        const uint8_t* chunkHeader = data + at;
        const uint32_t chunkLength = ReadU32(chunkHeader + 4);
        at += ChunkHeaderBytes;
        // Compares with the bytes left instead of adding to at, which a huge length could wrap.
        // With 100 bytes in all and at = 40, a length of 60 fits exactly and 61 is refused. It
        // also keeps at <= length, so the subtractions can't underflow.
        if (chunkLength > length - at)
            return Fail(error, "chunk \"" + IdText(chunkHeader) + "\" runs past the end of the file");
        for (const Known& k : known) {
            if (!SameId(chunkHeader, *k.Id))
                continue;
            if (k.Slot->Present)
                return Fail(error, "chunk \"" + IdText(chunkHeader) + "\" appears twice");
            k.Slot->Data = data + at;
            k.Slot->Length = chunkLength;
            k.Slot->Present = true;
        }
        // The next header follows directly, without padding, so a chunk of odd length leaves the
        // later ones unaligned.
        at += chunkLength; // chunks of other ids are skipped
    }

    // Must come before the reads below, which reach up to byte 16 of the header's data.
    if (header.Length != HeaderBytes)
        return Fail(error, "header chunk holds " + std::to_string(header.Length) + " bytes, not 16");
    const uint32_t version = ReadU32(header.Data);
    mesh.VertexCount = ReadU32(header.Data + 4);
    mesh.TriangleCount = ReadU32(header.Data + 8);
    mesh.Flags = ReadU32(header.Data + 12);
    if (version != Version)
        return Fail(error, "version " + std::to_string(version) + " is not 1");
    if (mesh.VertexCount == 0 || mesh.VertexCount > MaxVertices)
        return Fail(error, "vertex count " + std::to_string(mesh.VertexCount) + " outside 1..65536");
    if (mesh.TriangleCount == 0 || mesh.TriangleCount > MaxTriangles)
        return Fail(error, "triangle count " + std::to_string(mesh.TriangleCount) + " outside 1..16777216");
    // Only the unknown bits are reported: flags 5 gives 4, since bit 1 is known.
    if (mesh.Flags & ~KnownFlags)
        return Fail(error, "unknown flags " + std::to_string(mesh.Flags & ~KnownFlags));

    const uint64_t vertices = mesh.VertexCount;
    // For 4 vertices and 2 triangles this asks for 48 bytes of positions, 48 of normals, 32 of
    // texture coordinates and 12 of indices. The loops below run by the header's counts, not by
    // chunk length, so they stay inside the chunks only because of this check.
    if (!CheckLength(positions, vertices * 12, "position", true, error) ||
        !CheckLength(normals, vertices * 12, "normal", false, error) ||
        !CheckLength(uvs, vertices * 8, "texture coordinate", false, error) ||
        !CheckLength(triangles, uint64_t{mesh.TriangleCount} * 6, "triangle", true, error))
        return false;
    if (!AllFinite(positions.Data, vertices * 3) || (normals.Present && !AllFinite(normals.Data, vertices * 3)) ||
        (uvs.Present && !AllFinite(uvs.Data, vertices * 2)))
        return Fail(error, "a vertex value is not a finite number");
    // Runs over all corners, three to a triangle: i = 7 belongs to triangle 2. With the full 65536
    // vertices every 16-bit index is valid.
    for (uint64_t i = 0; i < uint64_t{mesh.TriangleCount} * 3; ++i) {
        const uint16_t index = ReadU16(triangles.Data + 2 * i);
        if (index >= mesh.VertexCount)
            return Fail(error, "index " + std::to_string(index) + " of triangle " + std::to_string(i / 3) +
                                   " names no vertex");
    }
    if (material.Present) {
        if (material.Length == 0 || material.Length > MaxMaterialName)
            return Fail(error, "material name of " + std::to_string(material.Length) + " bytes outside 1..63");
        for (uint32_t i = 0; i < material.Length; ++i) {
            if (material.Data[i] < 0x20 || material.Data[i] >= 0x7F)
                return Fail(error, "material name holds a byte that is no printable character");
        }
        // The name has no terminator in the file, so its length is passed along; the check above
        // has already ruled out zero bytes within it.
        mesh.Material.assign(reinterpret_cast<const char*>(material.Data), material.Length);
    }
    // These point into the caller's data, so the mesh is usable only while that buffer lives.
    mesh.Positions = positions.Data;
    mesh.Normals = normals.Present ? normals.Data : nullptr;
    mesh.UVs = uvs.Present ? uvs.Data : nullptr;
    mesh.Triangles = triangles.Data;
    return true;
}
} // namespace mvo
