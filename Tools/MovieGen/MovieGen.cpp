// MovieGen: the demo intro movie, three seconds of 320 x 240 pictures at 25 per second with a mono tone,
// MPEG-1 in an MPEG program stream. Every run writes the same bytes.
//   second 1: left half red, right half blue (the movie test reads these colours);
//   second 2: top half green, bottom half white;
//   second 3: the title in white over a dark blue that brightens, a yellow bar sweeping across.
// The sound is a 440 Hz tone for the first two seconds and 660 Hz in the third.
//
// Usage: MovieGen <output.mpg>
#include "ZFontFace.h"
#include "ZMovieWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr uint32_t Width = 320;
constexpr uint32_t Height = 240;
constexpr uint32_t Rate = 25;
constexpr uint32_t Seconds = 3;
constexpr uint32_t SampleRate = 44100;
constexpr double Pi = 3.14159265358979323846;

struct Picture
{
    std::vector<uint8_t> Pixels = std::vector<uint8_t>(static_cast<size_t>(Width) * Height * 4);

    void Set(uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b)
    {
        uint8_t* p = &Pixels[(static_cast<size_t>(y) * Width + x) * 4];
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = 255;
    }
    void Fill(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint8_t r, uint8_t g, uint8_t b)
    {
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                Set(x, y, r, g, b);
    }
    // White text blended by coverage, its pen starting at (x, baseline).
    void Text(ZFontFace& face, const char* text, int32_t x, int32_t baseline)
    {
        for (const char* c = text; *c; ++c) {
            ZFontFace::Glyph glyph;
            if (!face.RenderGlyph(static_cast<unsigned char>(*c), glyph))
                continue;
            for (uint32_t gy = 0; gy < glyph.Height; ++gy) {
                for (uint32_t gx = 0; gx < glyph.Width; ++gx) {
                    const int32_t px = x + glyph.BearingX + static_cast<int32_t>(gx);
                    const int32_t py = baseline - glyph.BearingY + static_cast<int32_t>(gy);
                    if (px < 0 || py < 0 || px >= static_cast<int32_t>(Width) || py >= static_cast<int32_t>(Height))
                        continue;
                    const uint32_t a = glyph.Coverage[static_cast<size_t>(gy) * glyph.Width + gx];
                    uint8_t* p = &Pixels[(static_cast<size_t>(py) * Width + static_cast<uint32_t>(px)) * 4];
                    for (int k = 0; k < 3; ++k)
                        p[k] = static_cast<uint8_t>((p[k] * (255 - a) + 255 * a) / 255);
                }
            }
            x += glyph.Advance;
        }
    }
};
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: MovieGen <output.mpg>\n  writes the demo intro movie (generated pictures and a tone)\n");
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: MovieGen <output.mpg>\n");
        return 2;
    }
    std::string error;
    std::unique_ptr<ZMovieWriter> writer(ZMovieWriter::Create(argv[1], Width, Height, Rate, SampleRate, error));
    if (!writer) {
        std::fprintf(stderr, "MovieGen: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<ZFontFace> face(ZFontFace::Load(ZFontFace::FaceFile("Arial", 700, false), 40, 0, error));
    if (!face) {
        std::fprintf(stderr, "MovieGen: %s\n", error.c_str());
        return 1;
    }
    const uint32_t frames = Rate * Seconds;
    const uint32_t samplesPerFrame = SampleRate / Rate;
    std::vector<int16_t> tone(samplesPerFrame);
    uint64_t sample = 0;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        Picture picture;
        const uint32_t second = frame / Rate;
        if (second == 0) {
            picture.Fill(0, 0, Width / 2, Height, 255, 0, 0);
            picture.Fill(Width / 2, 0, Width, Height, 0, 0, 255);
        } else if (second == 1) {
            picture.Fill(0, 0, Width, Height / 2, 0, 255, 0);
            picture.Fill(0, Height / 2, Width, Height, 255, 255, 255);
        } else {
            const auto shade = static_cast<uint8_t>(40 + (frame % Rate) * 4);
            picture.Fill(0, 0, Width, Height, 10, 20, shade);
            const uint32_t bar = (frame % Rate) * Width / Rate;
            picture.Fill(bar, Height - 40, std::min(Width, bar + 24), Height - 24, 255, 220, 0);
            picture.Text(*face, "Ember Line", 52, 130);
        }
        if (!writer->WritePicture(picture.Pixels.data())) {
            std::fprintf(stderr, "MovieGen: picture %u could not be written\n", frame);
            return 1;
        }
        const double pitch = second < 2 ? 440.0 : 660.0;
        for (uint32_t i = 0; i < samplesPerFrame; ++i, ++sample)
            tone[i] =
                static_cast<int16_t>(8000.0 * std::sin(2.0 * Pi * pitch * static_cast<double>(sample) / SampleRate));
        if (!writer->WriteSound(tone.data(), tone.size())) {
            std::fprintf(stderr, "MovieGen: sound could not be written\n");
            return 1;
        }
    }
    if (!writer->Finish()) {
        std::fprintf(stderr, "MovieGen: %s could not be finished\n", argv[1]);
        return 1;
    }
    return 0;
}
