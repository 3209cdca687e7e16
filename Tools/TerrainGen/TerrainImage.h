#pragma once
// The terrain file writer shared by the terrain generator and the tests: a terrain image (size, height bytes
// and attribute bytes per tile, row by row, index y * width + x) turned into the bytes of a terrain file.
//
// A terrain file is a chunk file: each chunk an 8-byte header (four tag characters, a little-endian 32-bit
// data length) followed by its data. The writer puts "ZR23" (empty), "FETE" (width, height), "TILE" (height
// byte, attribute byte per tile) and "NORM" (three little-endian floats per vertex: the negated unit normal
// of the surface, so flat ground stores (0, -1, 0)). The companion file carries "ZR23", "FETE" and "TILE".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace terrain {
constexpr float HeightScale = 0.2f;  // world height of one height step
constexpr uint8_t BlockedBit = 0x80; // attribute bit of a static obstacle; bits 0-6 the texture index

struct Image
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> heights;    // width * height
    std::vector<uint8_t> attributes; // width * height

    Image() = default;
    Image(uint32_t w, uint32_t h)
        : width(w)
        , height(h)
        , heights(size_t(w) * h, 0)
        , attributes(size_t(w) * h, 0)
    {}
    size_t Index(uint32_t x, uint32_t y) const { return size_t(y) * width + x; }
};

inline void AppendLE32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void AppendFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    AppendLE32(out, bits);
}

// Appends one chunk; length is the data length written into the header.
inline void AppendChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& data)
{
    out.insert(out.end(), tag, tag + 4);
    AppendLE32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

inline std::vector<uint8_t> SizeChunkData(const Image& image)
{
    std::vector<uint8_t> data;
    AppendLE32(data, image.width);
    AppendLE32(data, image.height);
    return data;
}

inline std::vector<uint8_t> TileChunkData(const Image& image)
{
    std::vector<uint8_t> data;
    data.reserve(image.heights.size() * 2);
    for (size_t i = 0; i < image.heights.size(); ++i) {
        data.push_back(image.heights[i]);
        data.push_back(image.attributes[i]);
    }
    return data;
}

// The surface normal at each vertex from central differences of the world heights (one-sided at the edges),
// negated as the terrain file stores it.
inline std::vector<uint8_t> NormalChunkData(const Image& image)
{
    std::vector<uint8_t> data;
    data.reserve(image.heights.size() * 12);
    auto worldHeight = [&image](long x, long y) {
        x = std::clamp(x, 0L, long(image.width) - 1);
        y = std::clamp(y, 0L, long(image.height) - 1);
        return image.heights[image.Index(uint32_t(x), uint32_t(y))] * HeightScale;
    };
    for (long y = 0; y < long(image.height); ++y) {
        for (long x = 0; x < long(image.width); ++x) {
            const long x0 = std::max(x - 1, 0L), x1 = std::min(x + 1, long(image.width) - 1);
            const long y0 = std::max(y - 1, 0L), y1 = std::min(y + 1, long(image.height) - 1);
            const float dx = x1 > x0 ? (worldHeight(x1, y) - worldHeight(x0, y)) / float(x1 - x0) : 0.0f;
            const float dz = y1 > y0 ? (worldHeight(x, y1) - worldHeight(x, y0)) / float(y1 - y0) : 0.0f;
            const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
            AppendFloat(data, dx / length);
            AppendFloat(data, -1.0f / length);
            AppendFloat(data, dz / length);
        }
    }
    return data;
}

// "ZR23", "FETE", "TILE" and, when withNormals, "NORM".
inline std::vector<uint8_t> TerrainFileBytes(const Image& image, bool withNormals = true)
{
    std::vector<uint8_t> out;
    AppendChunk(out, "ZR23", {});
    AppendChunk(out, "FETE", SizeChunkData(image));
    AppendChunk(out, "TILE", TileChunkData(image));
    if (withNormals)
        AppendChunk(out, "NORM", NormalChunkData(image));
    return out;
}

inline std::vector<uint8_t> CompanionFileBytes(const Image& image)
{
    return TerrainFileBytes(image, false);
}
} // namespace terrain
