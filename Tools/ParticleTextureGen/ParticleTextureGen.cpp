// ParticleTextureGen: writes the demo particle textures into <data folder>/Textures.
//
//     ParticleTextureGen <data folder>
//
// "smokepuff.dds" is a sheet of four 64 x 64 frames in reading order (two columns, two rows): a soft puff
// that grows and thins out, for emitters with "Animation Frames" 4 and "Frame Size" 64. Its detail variants
// "smokepuffme.dds" (halved once) and "smokepufflo.dds" (halved twice) keep the sheet's layout, so the
// emitters' frame grid, measured in texels of the full-size sheet, fits every detail level. Output is byte
// for byte reproducible: the only randomness is a fixed-seed generator of our own.
#include "Tools/TextureGen/DDSWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr uint32_t FrameSize = 64;
constexpr uint32_t Columns = 2;
constexpr uint32_t SheetSize = FrameSize * Columns;

struct Image
{
    uint32_t Size;
    std::vector<uint32_t> Texels; // A << 24 | R << 16 | G << 8 | B, row by row
};

uint32_t Pack(int a, int r, int g, int b)
{
    const auto clamp = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// A small linear congruential generator, so the grain does not depend on the C library.
class Noise
{
public:
    explicit Noise(uint32_t seed) : m_state(seed) {}
    // 0 to 255.
    int Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<int>(m_state >> 24);
    }

private:
    uint32_t m_state;
};

// Frame f (0 to 3): the puff's radius grows from 0.55 to 0.95 of the half frame and its density falls.
Image Sheet()
{
    Noise noise(41);
    std::vector<int> grain(SheetSize * SheetSize);
    for (int& g : grain)
        g = noise.Next() % 48 - 24;
    Image image{SheetSize, {}};
    image.Texels.reserve(static_cast<size_t>(SheetSize) * SheetSize);
    for (uint32_t y = 0; y < SheetSize; ++y) {
        for (uint32_t x = 0; x < SheetSize; ++x) {
            const uint32_t frame = (y / FrameSize) * Columns + x / FrameSize;
            const double half = FrameSize / 2.0;
            const double dx = (x % FrameSize + 0.5 - half) / half;
            const double dy = (y % FrameSize + 0.5 - half) / half;
            const double radius = 0.55 + 0.4 * frame / 3.0;
            const double d = std::sqrt(dx * dx + dy * dy) / radius;
            const double density = 1.0 - 0.18 * frame;
            const double falloff = d >= 1.0 ? 0.0 : (1.0 - d * d) * (1.0 - d * d);
            const int g = grain[static_cast<size_t>(y) * SheetSize + x];
            const int alpha = static_cast<int>(255.0 * density * falloff) + (falloff > 0.0 ? g / 3 : 0);
            const int shade = 200 + g;
            image.Texels.push_back(Pack(alpha, shade, shade, shade));
        }
    }
    return image;
}

// Every 2 x 2 block becomes its average.
Image Halve(const Image& source)
{
    const uint32_t size = std::max(1u, source.Size / 2);
    Image image{size, {}};
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (uint32_t dy = 0; dy < 2; ++dy) {
                for (uint32_t dx = 0; dx < 2; ++dx) {
                    const uint32_t sx = std::min(source.Size - 1, 2 * x + dx);
                    const uint32_t sy = std::min(source.Size - 1, 2 * y + dy);
                    const uint32_t t = source.Texels[static_cast<size_t>(sy) * source.Size + sx];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += static_cast<int>((t >> (24 - 8 * c)) & 0xFF);
                }
            }
            image.Texels.push_back(Pack((sum[0] + 2) / 4, (sum[1] + 2) / 4, (sum[2] + 2) / 4, (sum[3] + 2) / 4));
        }
    }
    return image;
}

bool Write(const fs::path& file, const Image& image)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const std::string bytes = ddswriter::MakeDDS(image.Size, image.Size, image.Texels, true);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "ParticleTextureGen: cannot write %s\n", file.string().c_str());
        return false;
    }
    std::printf("%s (%ux%u)\n", file.string().c_str(), image.Size, image.Size);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ParticleTextureGen <data folder>\n");
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "Textures";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "ParticleTextureGen: cannot create %s\n", folder.string().c_str());
        return 1;
    }
    const Image full = Sheet();
    const Image medium = Halve(full);
    bool ok = Write(folder / "smokepuff.dds", full);
    ok = Write(folder / "smokepuffme.dds", medium) && ok;
    ok = Write(folder / "smokepufflo.dds", Halve(medium)) && ok;
    return ok ? 0 : 1;
}
