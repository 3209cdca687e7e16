// TextureGen: writes the demo textures into <data folder>/Textures.
//
//     TextureGen <data folder>
//
// Each texture is drawn procedurally at full size and written as an uncompressed 32-bit DDS file. Textures
// with detail variants also get "<name>me.dds" (halved once) and "<name>lo.dds" (halved twice), box-filtered
// from the full-size image, the files the texture detail levels 2 and 3 prefer. Output is byte for byte
// reproducible: the only randomness is a fixed-seed generator of our own.
#include "Tools/TextureGen/DDSWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

struct Image
{
    uint32_t Width;
    uint32_t Height;
    std::vector<uint32_t> Texels; // A << 24 | R << 16 | G << 8 | B
};

uint32_t Pack(int a, int r, int g, int b)
{
    const auto clamp = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

int Channel(uint32_t texel, int shift)
{
    return static_cast<int>((texel >> shift) & 0xFF);
}

// A small linear congruential generator, so the noise does not depend on the C library.
class Noise
{
public:
    explicit Noise(uint32_t seed)
        : m_State(seed)
    {}
    // 0 to 255.
    int Next()
    {
        m_State = m_State * 1664525u + 1013904223u;
        return static_cast<int>(m_State >> 24);
    }

private:
    uint32_t m_State;
};

Image Draw(uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t, uint32_t)>& texel)
{
    Image image{width, height, {}};
    image.Texels.reserve(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            image.Texels.push_back(texel(x, y));
    return image;
}

// Every 2 x 2 block becomes its average.
Image Halve(const Image& source)
{
    return Draw(std::max(1u, source.Width / 2), std::max(1u, source.Height / 2), [&](uint32_t x, uint32_t y) {
        int sum[4] = {0, 0, 0, 0};
        for (uint32_t dy = 0; dy < 2; ++dy) {
            for (uint32_t dx = 0; dx < 2; ++dx) {
                const uint32_t sx = std::min(source.Width - 1, 2 * x + dx);
                const uint32_t sy = std::min(source.Height - 1, 2 * y + dy);
                const uint32_t t = source.Texels[static_cast<size_t>(sy) * source.Width + sx];
                for (int c = 0; c < 4; ++c)
                    sum[c] += Channel(t, 24 - 8 * c);
            }
        }
        return Pack((sum[0] + 2) / 4, (sum[1] + 2) / 4, (sum[2] + 2) / 4, (sum[3] + 2) / 4);
    });
}

// A wooden crate: planks with dark seams, a frame and a diagonal brace.
Image Crate()
{
    Noise noise(17);
    std::vector<int> grain(64 * 64);
    for (int& g : grain)
        g = noise.Next() % 24;
    return Draw(64, 64, [&](uint32_t x, uint32_t y) {
        const bool frame = x < 6 || x > 57 || y < 6 || y > 57;
        const bool brace = (x > y ? x - y : y - x) < 5;
        const bool seam = y % 13 == 0;
        int shade = 150 + grain[y * 64 + x] - static_cast<int>((x * 7 + y * 3) % 11);
        if (frame || brace)
            shade -= 35;
        if (seam && !frame && !brace)
            shade -= 60;
        return Pack(255, shade, shade * 3 / 4, shade / 2);
    });
}

// Ground: grass with patches of dirt.
Image Ground()
{
    Noise noise(29);
    std::vector<int> speckle(64 * 64);
    for (int& s : speckle)
        s = noise.Next() % 40;
    return Draw(64, 64, [&](uint32_t x, uint32_t y) {
        const double patch = std::sin(x * 0.19) + std::cos(y * 0.23) + std::sin((x + y) * 0.11);
        const int s = speckle[y * 64 + x];
        if (patch > 1.2)
            return Pack(255, 120 + s, 95 + s, 60 + s / 2);
        return Pack(255, 60 + s / 2, 110 + s, 40 + s / 3);
    });
}

// A streak that glows in the middle and fades to transparent at its edges (tracers and rain); its height
// over its width sets the strips' width.
Image Streak()
{
    return Draw(32, 8, [](uint32_t x, uint32_t y) {
        const double across = 1.0 - std::fabs((y + 0.5) / 4.0 - 1.0);
        const double along = std::min(1.0, (x + 0.5) / 8.0);
        const int alpha = static_cast<int>(255.0 * across * across * along);
        return Pack(alpha, 255, 240, 200);
    });
}

// The range ring's band: opaque in the middle, soft edges.
Image Band()
{
    return Draw(32, 8, [](uint32_t, uint32_t y) {
        const double across = 1.0 - std::fabs((y + 0.5) / 4.0 - 1.0);
        return Pack(static_cast<int>(255.0 * std::min(1.0, across * 1.6)), 255, 255, 255);
    });
}

// A scorch mark for ground decals: dark and opaque at the centre, ragged and fading towards the rim, fully
// transparent at the border so the decal's border addressing leaves no seam.
Image Scorch(uint32_t seed = 41)
{
    Noise noise(seed);
    std::vector<int> grit(64 * 64);
    for (int& g : grit)
        g = noise.Next() % 48;
    return Draw(64, 64, [&](uint32_t x, uint32_t y) {
        const double dx = (x + 0.5) / 32.0 - 1.0;
        const double dy = (y + 0.5) / 32.0 - 1.0;
        const double r = std::sqrt(dx * dx + dy * dy) + (grit[y * 64 + x] - 24) / 400.0;
        const double fade = std::clamp(1.0 - r, 0.0, 1.0);
        const int shade = 20 + grit[y * 64 + x] / 3;
        return Pack(static_cast<int>(255.0 * std::min(1.0, fade * 1.8)), shade + 10, shade + 5, shade);
    });
}

// Water: blue-green with soft crossing ripples; it tiles.
Image Water()
{
    return Draw(64, 64, [](uint32_t x, uint32_t y) {
        const double pi2 = 6.283185307179586;
        const double ripple = std::sin(x * pi2 / 32.0 + std::sin(y * pi2 / 64.0) * 2.0) +
                              std::cos(y * pi2 / 16.0 + std::cos(x * pi2 / 64.0) * 1.5);
        const int light = static_cast<int>(ripple * 12.0);
        return Pack(255, 30 + light, 90 + light, 120 + light);
    });
}

// The smoke puff's particle sheet: four 64 x 64 frames, two by two; in frame f (0 to 3) the puff's radius
// grows from 0.55 to 0.95 of the half frame and its density falls.
Image SmokePuff()
{
    constexpr uint32_t FrameSize = 64;
    constexpr uint32_t Columns = 2;
    constexpr uint32_t SheetSize = FrameSize * Columns;
    Noise noise(41);
    std::vector<int> grain(SheetSize * SheetSize);
    for (int& g : grain)
        g = noise.Next() % 48 - 24;
    return Draw(SheetSize, SheetSize, [&](uint32_t x, uint32_t y) {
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
        return Pack(alpha, shade, shade, shade);
    });
}

// A bevelled tile edge: light on the top and left, dark on the bottom and right, "width" texels wide.
int Bevel(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t width)
{
    if (x < width || y < width)
        return 40;
    if (x >= w - width || y >= h - width)
        return -50;
    return 0;
}

// The main menu's backdrop: a dark blue-grey vertical gradient with a lighter band across the middle and a
// darker rim.
Image MenuBackdrop()
{
    return Draw(256, 256, [](uint32_t x, uint32_t y) {
        const double dx = (x + 0.5) / 128.0 - 1.0;
        const double dy = (y + 0.5) / 128.0 - 1.0;
        const double vignette = 1.0 - 0.45 * (dx * dx + dy * dy);
        const double band = std::exp(-std::pow((y - 96.0) / 18.0, 2.0)) * 40.0;
        const int base = static_cast<int>((30.0 + y / 8.0) * vignette + band);
        return Pack(255, base, base + 8, base + 24);
    });
}

// Menu buttons: four 256 x 32 pictures one under the other: normal (steel), under the pointer (lighter),
// held down (amber, bevel inverted) and disabled (dim grey); each with a bevelled rim and a stripe.
Image MenuButtons()
{
    return Draw(256, 128, [](uint32_t x, uint32_t y) {
        const uint32_t state = y / 32;
        const uint32_t ly = y % 32;
        static const int colours[4][3] = {{90, 100, 115}, {130, 145, 165}, {170, 120, 40}, {70, 70, 70}};
        const int* c = colours[state];
        int bevel = Bevel(x, ly, 256, 32, 3);
        if (state == 2)
            bevel = -bevel;
        const int stripe = (ly >= 14 && ly <= 17 && x >= 24 && x < 232) ? 30 : 0;
        const int shade = bevel + stripe - static_cast<int>(ly);
        return Pack(255, c[0] + shade, c[1] + shade, c[2] + shade);
    });
}

// The in-game panel: rows 0-63 a frame with a bevelled rim, rows 64-95 eight 32 x 32 command icons (one
// shape each on a dark tile), rows 96-255 a plain panel fill.
Image InGamePanel()
{
    return Draw(256, 256, [](uint32_t x, uint32_t y) {
        if (y < 64) {
            const int shade = 60 + Bevel(x, y, 256, 64, 4);
            return Pack(230, shade, shade + 6, shade - 4);
        }
        if (y < 96) {
            const uint32_t icon = x / 32;
            const double cx = (x % 32) + 0.5 - 16.0;
            const double cy = (y - 64) + 0.5 - 16.0;
            const double r = std::sqrt(cx * cx + cy * cy);
            bool on = false;
            switch (icon) {
            case 0:
                on = std::fabs(cx) + std::fabs(cy) < 10.0;
                break; // diamond: move
            case 1:
                on = std::fabs(cx - cy) < 3.0 || std::fabs(cx + cy) < 3.0;
                break; // cross: attack
            case 2:
                on = r < 10.0 && r > 6.0;
                break; // ring: guard
            case 3:
                on = std::fabs(cx) < 8.0 && std::fabs(cy) < 8.0;
                break; // square: stop
            case 4:
                on = std::fabs(cx) < 3.0 || std::fabs(cy) < 3.0;
                break; // plus: heal
            case 5:
                on = cy > -8.0 && cy < 8.0 && std::fabs(cx) < (8.0 - cy) / 2.0 + 1.0;
                break; // triangle
            case 6:
                on = r < 9.0;
                break; // disc: bomb
            default:
                on = std::fabs(cy) < 3.0;
                break; // bar: demine
            }
            const int tile = 35 + Bevel(x % 32, y - 64, 32, 32, 2) / 2;
            return on ? Pack(255, 230, 200, 80) : Pack(255, tile, tile, tile + 5);
        }
        return Pack(200, 45, 50, 45);
    });
}

// The selection panel, 1024 x 384, transparent but for these pictures: (0,0)-(75,64) an empty unit slot
// (a faint rim), (182,0)-(256,64) a unit badge on an olive tile (slots and the portrait), (300,0)-(600,75) the
// views' translucent backdrop, (640,0)-(672,32) the back button's arrow, (0,100)-(256,108) a detail bar's trough with
// (0,110)-(256,118) the green and (0,120)-(256,128) the amber fill, (901,0)-(945,19) the count label's plate, and the
// two rows of a slot's health bar: (665,213)-(774,215) the trough and (165,364)-(274,366) the fill.
Image SelectionPanel()
{
    const auto inside = [](uint32_t x, uint32_t y, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
        return x >= x0 && x < x1 && y >= y0 && y < y1;
    };
    return Draw(1024, 384, [inside](uint32_t x, uint32_t y) {
        if (inside(x, y, 0, 0, 75, 64)) {
            const bool rim = x < 2 || y < 2 || x >= 73 || y >= 62;
            return rim ? Pack(160, 150, 160, 140) : Pack(60, 20, 24, 20);
        }
        if (inside(x, y, 182, 0, 256, 64)) {
            const double cx = (x - 182) + 0.5 - 37.0;
            const double cy = y + 0.5;
            const bool head = (cx * cx + (cy - 18.0) * (cy - 18.0)) < 64.0;
            const bool body = cy > 28.0 && cy < 58.0 && std::fabs(cx) < 14.0 - (cy - 28.0) / 6.0;
            const int shade = Bevel(x - 182, y, 74, 64, 3);
            if (head || body)
                return Pack(255, 225, 215, 170);
            return Pack(255, 85 + shade, 100 + shade, 55 + shade);
        }
        if (inside(x, y, 640, 0, 672, 32)) {
            // The back button: an arrow pointing left on a dark tile.
            const double cx = (x - 640) + 0.5 - 16.0;
            const double cy = y + 0.5 - 16.0;
            const bool head = cx > -10.0 && cx < 0.0 && std::fabs(cy) < (cx + 10.0);
            const bool shaft = cx >= 0.0 && cx < 10.0 && std::fabs(cy) < 3.0;
            const int tile = 35 + Bevel(x - 640, y, 32, 32, 2) / 2;
            return head || shaft ? Pack(255, 230, 200, 80) : Pack(255, tile, tile, tile + 5);
        }
        if (inside(x, y, 300, 0, 600, 75)) {
            const int shade = Bevel(x - 300, y, 300, 75, 2) / 2;
            return Pack(190, 40 + shade, 46 + shade, 40 + shade);
        }
        if (inside(x, y, 0, 100, 256, 108))
            return Pack(255, 25, 25, 25);
        if (inside(x, y, 0, 110, 256, 118))
            return Pack(255, 60, 220, 60);
        if (inside(x, y, 0, 120, 256, 128))
            return Pack(255, 230, 170, 40);
        if (inside(x, y, 901, 0, 945, 19))
            return Pack(220, 15, 15, 15);
        if (inside(x, y, 665, 213, 774, 215))
            return Pack(255, 110, 20, 20);
        if (inside(x, y, 165, 364, 274, 366))
            return Pack(255, 40, 240, 40);
        return Pack(0, 0, 0, 0);
    });
}

// The health bar sheet: 101 rows of 10 texels, row r showing a unit at health 100 - r: a dark frame, the
// filled part from the left (green at full health, through yellow to red) and an empty dark-red rest.
// Below row 100 the sheet is transparent.
Image HealthBars()
{
    constexpr uint32_t Width = 64;
    constexpr uint32_t RowHeight = 10;
    return Draw(Width, 1024, [](uint32_t x, uint32_t y) {
        const uint32_t row = y / RowHeight;
        if (row > 100)
            return Pack(0, 0, 0, 0);
        const uint32_t ly = y % RowHeight;
        if (x < 2 || x >= Width - 2 || ly < 2 || ly >= RowHeight - 2)
            return Pack(230, 10, 10, 10);
        const int health = 100 - static_cast<int>(row);
        const bool filled = (x - 2) * 100 < static_cast<uint32_t>(health) * (Width - 4);
        if (!filled)
            return Pack(200, 70, 12, 10);
        const int red = health > 50 ? (100 - health) * 255 / 50 : 255;
        const int green = health > 50 ? 230 : health * 230 / 50;
        return Pack(255, red, green, 20);
    });
}

// A ring on the ground under a selected unit: a bright green band, soft at both edges, clear elsewhere.
Image SelectionRing()
{
    return Draw(64, 64, [](uint32_t x, uint32_t y) {
        const double dx = (x + 0.5) / 32.0 - 1.0;
        const double dy = (y + 0.5) / 32.0 - 1.0;
        const double band = 1.0 - std::fabs(std::sqrt(dx * dx + dy * dy) - 0.8) / 0.12;
        return Pack(static_cast<int>(255.0 * std::clamp(band * 1.5, 0.0, 1.0)), 80, 255, 90);
    });
}

// A mine's warning decal: a filled disc with a ring round it, clear outside; red for anti-personnel mines,
// amber for anti-vehicle mines.
Image MineMark(int red, int green, int blue)
{
    return Draw(32, 32, [=](uint32_t x, uint32_t y) {
        const double dx = (x + 0.5) / 16.0 - 1.0;
        const double dy = (y + 0.5) / 16.0 - 1.0;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r > 0.95)
            return Pack(0, red, green, blue);
        if (r > 0.75)
            return Pack(255, red, green, blue);
        if (r > 0.55)
            return Pack(90, 20, 20, 20);
        return Pack(220, red * 3 / 4, green * 3 / 4, blue * 3 / 4);
    });
}

// The mouse pointer: a white arrow with a dark rim pointing to the top left corner, clear elsewhere.
Image Pointer()
{
    return Draw(32, 32, [](uint32_t x, uint32_t y) {
        const bool head = x <= y && y < 20 && x + y / 2 < 20;
        const bool shaft = x >= 4 && x <= 9 && y >= 12 && y < 28 && x + 2 >= (y - 8) / 3;
        if (!head && !shaft)
            return Pack(0, 0, 0, 0);
        const bool rim = x == 0 || x == y || y == 19 || x + y / 2 >= 18;
        return rim ? Pack(255, 20, 20, 20) : Pack(255, 240, 240, 240);
    });
}

// The microphone sign: a rounded capsule on a stand, clear elsewhere.
Image Microphone()
{
    return Draw(32, 32, [](uint32_t x, uint32_t y) {
        const double cx = x + 0.5 - 16.0;
        const bool capsule = std::fabs(cx) < 5.0 && y >= 4 && y < 20;
        const bool stand = (std::fabs(cx) < 1.5 && y >= 20 && y < 27) || (std::fabs(cx) < 7.0 && y >= 27 && y < 29);
        if (capsule)
            return Pack(255, 200, 200, 210);
        return stand ? Pack(255, 120, 120, 130) : Pack(0, 0, 0, 0);
    });
}

// The pause sign: two upright bars on a dark translucent tile.
Image PauseSign()
{
    return Draw(128, 64, [](uint32_t x, uint32_t y) {
        const bool bar = y >= 12 && y < 52 && ((x >= 44 && x < 58) || (x >= 70 && x < 84));
        return bar ? Pack(255, 235, 235, 235) : Pack(150, 20, 22, 26);
    });
}

// The loading picture, 1024 x 1024: the backdrop in the top 1024 x 768 texels (dusk over a ridge line) and
// the progress bar's amber strip in the rows 768 to 800 below it. menu: the main menu's picture instead
// (bluer, no bar).
Image LoadingPicture(bool menu)
{
    return Draw(1024, 1024, [=](uint32_t x, uint32_t y) {
        if (y >= 768) {
            if (menu || y >= 800)
                return Pack(255, 0, 0, 0);
            const int glow = 40 - static_cast<int>(std::fabs(y - 784.0)) * 3;
            return Pack(255, 210 + glow, 140 + glow, 30);
        }
        const double ridge = 520.0 + 60.0 * std::sin(x * 0.006) + 25.0 * std::sin(x * 0.021 + 1.0);
        if (y > ridge)
            return menu ? Pack(255, 14, 18, 30) : Pack(255, 28, 24, 20);
        const double t = y / ridge;
        const int r = static_cast<int>((menu ? 30.0 : 90.0) + t * (menu ? 60.0 : 120.0));
        const int g = static_cast<int>((menu ? 40.0 : 60.0) + t * 70.0);
        const int b = static_cast<int>((menu ? 90.0 : 70.0) + t * (menu ? 50.0 : 10.0));
        return Pack(255, r, g, b);
    });
}

// The controls of the options, profile and pool screens, 256 x 256:
//   rows 0-31: four 32 x 32 check box pictures (off, off under the pointer, on, on held down): off an empty
//   dark box, on a green box with a white tick, a lighter rim under the pointer;
//   rows 32-63: the same four for radio buttons (a white dot on green when on);
//   rows 64-79: a progress bar's background (dark groove); rows 80-95: its fill (green);
//   rows 96-127, columns 0-15: the knob (light grey, bevelled);
//   rows 128-159: an edit box's frame; rows 160-163, columns 0-3: the caret and selection (white);
//   rows 168-175: an edit box's text background (dark blue);
//   rows 176-255: four 64 x 80 unit card pictures (rest, under the pointer, disabled, selected): a frame
//   with a clear middle.
Image Controls()
{
    return Draw(256, 256, [](uint32_t x, uint32_t y) {
        if (y < 64) {
            const uint32_t state = x / 32;
            const double cx = (x % 32) + 0.5 - 16.0;
            const double cy = (y % 32) + 0.5 - 16.0;
            const bool radio = y >= 32;
            const bool box = radio ? std::sqrt(cx * cx + cy * cy) < 13.0 : std::fabs(cx) < 13.0 && std::fabs(cy) < 13.0;
            if (!box)
                return Pack(0, 0, 0, 0);
            // On and off read apart at a glance: on is a green box with a white tick (a white dot for radio
            // buttons), off an empty dark box; under the pointer or held down only the rim lightens.
            const bool on = state >= 2;
            const bool rim =
                radio ? std::sqrt(cx * cx + cy * cy) >= 10.5 : std::fabs(cx) >= 10.5 || std::fabs(cy) >= 10.5;
            if (rim) {
                const int light = state % 2 == 1 ? 235 : 170;
                return Pack(255, light, light, light);
            }
            if (!on)
                return Pack(255, 28, 30, 36);
            // The tick: a short stroke down to the right, then a long one up to the right.
            const bool tick = radio ? std::sqrt(cx * cx + cy * cy) < 5.0
                                    : (cx >= -7.0 && cx <= -1.0 && std::fabs(cy - (cx + 4.0)) < 2.2) ||
                                          (cx >= -2.0 && cx <= 7.5 && std::fabs(cy - (3.0 - (cx + 1.0))) < 2.2);
            return tick ? Pack(255, 250, 250, 250) : Pack(255, 30, 170, 60);
        }
        if (y < 80)
            return Pack(255, 25 + Bevel(x, y - 64, 256, 16, 2) / 4, 28, 35);
        if (y < 96)
            return Pack(255, 40, 170 + static_cast<int>(y - 80) * 3, 60);
        if (y < 128 && x < 16)
            return Pack(255, 200 + Bevel(x, y - 96, 16, 32, 2) / 2, 200, 205);
        if (y >= 128 && y < 160)
            return Pack(255, 60 + Bevel(x, y - 128, 256, 32, 3), 70, 90);
        if (y >= 160 && y < 164 && x < 4)
            return Pack(255, 255, 255, 255);
        if (y >= 168 && y < 176)
            return Pack(255, 20, 30, 70);
        if (y >= 176) {
            const uint32_t state = x / 64;
            const uint32_t lx = x % 64;
            const uint32_t ly = y - 176;
            const bool rim = lx < 4 || lx >= 60 || ly < 4 || ly >= 76;
            static const int colours[4][3] = {{120, 110, 80}, {200, 180, 90}, {80, 80, 80}, {60, 200, 240}};
            if (!rim)
                return Pack(0, 0, 0, 0);
            return Pack(255, colours[state][0], colours[state][1], colours[state][2]);
        }
        return Pack(0, 0, 0, 0);
    });
}

// The compass of the in-game panel, 128 x 64: (0,0)-(64,64) its dial (a dark disc in a light ring, with four
// ticks), (64,0)-(128,64) its needle (a red point up, a white tail down), clear around both.
Image Compass()
{
    return Draw(128, 64, [](uint32_t x, uint32_t y) {
        const double cx = (x % 64) + 0.5 - 32.0;
        const double cy = y + 0.5 - 32.0;
        const double r = std::sqrt(cx * cx + cy * cy);
        if (x < 64) {
            if (r >= 31.0)
                return Pack(0, 0, 0, 0);
            if (r >= 27.0)
                return Pack(255, 200, 200, 190);
            const bool tick = r >= 20.0 && (std::fabs(cx) < 1.5 || std::fabs(cy) < 1.5);
            return tick ? Pack(255, 220, 220, 210) : Pack(220, 25, 30, 35);
        }
        const double half = 5.0 * (1.0 - std::fabs(cy) / 24.0);
        if (std::fabs(cy) >= 24.0 || std::fabs(cx) >= half)
            return Pack(0, 0, 0, 0);
        return cy < 0.0 ? Pack(255, 230, 40, 30) : Pack(255, 235, 235, 235);
    });
}

// The special options' buttons, 256 x 96: eight 32 x 32 icons in a row (air strike, artillery, laser bomb,
// satellite, special forces, reinforcements, intelligence, long-range missile), one row per state: normal,
// under the pointer (lighter) and held down (amber).
Image SpecialOptions()
{
    return Draw(256, 96, [](uint32_t x, uint32_t y) {
        const uint32_t option = x / 32;
        const uint32_t state = y / 32;
        const double cx = (x % 32) + 0.5 - 16.0;
        const double cy = (y % 32) + 0.5 - 16.0;
        const double r = std::sqrt(cx * cx + cy * cy);
        bool on = false;
        switch (option) {
        case 0: // a plane seen from above
            on = (std::fabs(cx) < 2.5 && std::fabs(cy) < 11.0) || (std::fabs(cy + 2.0) < 2.5 && std::fabs(cx) < 11.0) ||
                 (std::fabs(cy - 9.0) < 1.5 && std::fabs(cx) < 5.0);
            break;
        case 1: // three shells
            on = std::fabs(cy) < 9.0 && (std::fabs(cx) < 2.0 || std::fabs(cx - 6.0) < 2.0 || std::fabs(cx + 6.0) < 2.0);
            break;
        case 2: // a beam onto a ring
            on = std::fabs(cx) < 1.5 || (r > 8.0 && r < 10.5);
            break;
        case 3: // a satellite: a body between two panels
            on = (std::fabs(cx) < 3.0 && std::fabs(cy) < 3.0) ||
                 (std::fabs(cy) < 2.5 && std::fabs(cx) > 5.0 && std::fabs(cx) < 12.0);
            break;
        case 4: // a star
            on = std::fabs(cx) + std::fabs(cy) * 2.5 < 10.0 || std::fabs(cy) + std::fabs(cx) * 2.5 < 10.0;
            break;
        case 5: // two chevrons
            on = std::fabs(cy - std::fabs(cx) * 0.8 + 2.0) < 2.0 || std::fabs(cy - std::fabs(cx) * 0.8 - 6.0) < 2.0;
            on = on && std::fabs(cx) < 10.0;
            break;
        case 6: // an eye
            on = (r < 4.0) || (std::fabs(std::fabs(cy) - (6.0 - cx * cx / 20.0)) < 1.5 && std::fabs(cx) < 11.0);
            break;
        default: // a missile
            on = (std::fabs(cx) < 2.5 && cy > -8.0 && cy < 10.0) || (cy <= -8.0 && std::fabs(cx) < (cy + 13.0) / 2.0);
            break;
        }
        static const int tiles[3][3] = {{45, 55, 60}, {75, 90, 100}, {150, 110, 40}};
        const int* t = tiles[state];
        if (on)
            return Pack(255, 240, 220, 150);
        const int shade = Bevel(x % 32, y % 32, 32, 32, 2) / 2;
        return Pack(255, t[0] + shade, t[1] + shade, t[2] + shade);
    });
}

// A 5 x 7 block letter for the few characters the mission titles use; blank for any other.
const char* const* Glyph(char c)
{
    static const char* const blank[7] = {".....", ".....", ".....", ".....", ".....", ".....", "....."};
    static const struct
    {
        char Letter;
        const char* Rows[7];
    } glyphs[] = {
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    };
    for (const auto& glyph : glyphs)
        if (glyph.Letter == c)
            return glyph.Rows;
    return blank;
}

// True when the texel (x, y) lies on the text written from (left, top) in block letters of scale texels
// per dot, one dot apart.
bool OnText(const char* text, uint32_t left, uint32_t top, uint32_t scale, uint32_t x, uint32_t y)
{
    if (x < left || y < top)
        return false;
    const uint32_t column = (x - left) / scale;
    const uint32_t row = (y - top) / scale;
    const uint32_t letter = column / 6;
    if (row >= 7 || letter >= std::strlen(text) || column % 6 == 5)
        return false;
    return Glyph(text[letter])[row][column % 6] == '#';
}

// A mission's title picture, 256 x 64: "MISSION n" in light block letters on a dark bevelled banner.
Image MissionTitle(int mission)
{
    const std::string text = "MISSION " + std::to_string(mission);
    return Draw(256, 64, [&](uint32_t x, uint32_t y) {
        // Letters of 4 x 4 texels a dot, centred, with a shadow 2 texels down and right.
        const auto width = static_cast<uint32_t>(text.size() * 6 - 1) * 4;
        const uint32_t left = (256 - width) / 2;
        const bool letter = OnText(text.c_str(), left, 18, 4, x, y);
        if (letter || OnText(text.c_str(), left, 18, 4, x - 2, y - 2))
            return letter ? Pack(255, 235, 225, 190) : Pack(255, 10, 12, 18);
        const int shade = 34 + Bevel(x, y, 256, 64, 3) / 2 + static_cast<int>(y) / 4;
        return Pack(255, shade, shade + 4, shade + 14);
    });
}

// A mission's map, 256 x 256: mottled ground, a road across it, and the objective ringed in red (a place
// of its own for each mission).
Image MissionMap(int mission)
{
    static const double targets[3][2] = {{128.0, 128.0}, {176.0, 88.0}, {84.0, 170.0}};
    const double* target = targets[(mission - 1) % 3];
    return Draw(256, 256, [&](uint32_t x, uint32_t y) {
        Noise noise(x * 7919u + y * 104729u + static_cast<uint32_t>(mission));
        const int mottle = noise.Next() / 16;
        const double road = std::fabs(y - (60.0 + x * 0.55 + 12.0 * std::sin(x * 0.05 + mission)));
        const double dx = x - target[0];
        const double dy = y - target[1];
        const double r = std::sqrt(dx * dx + dy * dy);
        if (std::fabs(r - 22.0) < 3.0)
            return Pack(255, 220, 40, 30);
        if (x < 3 || y < 3 || x >= 253 || y >= 253)
            return Pack(255, 20, 24, 18);
        if (road < 4.0)
            return Pack(255, 150 + mottle, 120 + mottle, 80);
        return Pack(255, 60 + mottle, 95 + mottle, 45 + mottle / 2);
    });
}

// The content rating card shown before the intro, 1024 x 1024 with the picture in the top 1024 x 768: a
// light card with a round emblem and lines of notice text (bars) in the middle of a black screen.
Image RatingCard()
{
    return Draw(1024, 1024, [](uint32_t x, uint32_t y) {
        const bool card = x >= 352 && x < 672 && y >= 184 && y < 584;
        if (!card)
            return Pack(255, 0, 0, 0);
        if (x < 360 || x >= 664 || y < 192 || y >= 576)
            return Pack(255, 20, 20, 20);
        const double dx = x - 512.0;
        const double dy = y - 320.0;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r < 84.0)
            return r > 72.0 ? Pack(255, 240, 240, 240) : Pack(255, 20, 20, 20);
        const bool line = y >= 440 && y < 560 && (y - 440) % 24 < 10 && x >= 392 && x < (y >= 536 ? 560u : 632u);
        return line ? Pack(255, 20, 20, 20) : Pack(255, 240, 240, 240);
    });
}

bool WriteBytes(const fs::path& file, const std::string& bytes, const Image& image)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "TextureGen: cannot write %s\n", file.string().c_str());
        return false;
    }
    std::printf("%s (%ux%u)\n", file.string().c_str(), image.Width, image.Height);
    return true;
}

bool Write(const fs::path& file, const Image& image, bool alpha)
{
    return WriteBytes(file, ddswriter::MakeDDS(image.Width, image.Height, image.Texels, alpha), image);
}

// The texture and, when asked, its "me" and "lo" detail variants.
bool WriteTexture(const fs::path& folder, const std::string& stem, const std::string& extension, const Image& image,
                  bool alpha, bool variants)
{
    bool ok = Write(folder / (stem + extension), image, alpha);
    if (variants) {
        const Image medium = Halve(image);
        ok = Write(folder / (stem + "me.dds"), medium, alpha) && ok;
        ok = Write(folder / (stem + "lo.dds"), Halve(medium), alpha) && ok;
    }
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    const char usage[] = "usage: TextureGen <data folder>\n"
                         "  writes the demo textures into <data folder>/Textures (uncompressed or DXT1 DDS)\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fputs(usage, stderr);
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "Textures";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "TextureGen: cannot create %s\n", folder.string().c_str());
        return 1;
    }
    bool ok = WriteTexture(folder, "crate", ".dds", Crate(), false, true);
    ok = WriteTexture(folder, "ground", ".dds", Ground(), false, true) && ok;
    ok = WriteTexture(folder, "tracerbullet", ".DDS", Streak(), true, false) && ok;
    ok = WriteTexture(folder, "rangedecal", ".DDS", Band(), true, false) && ok;
    ok = WriteTexture(folder, "water", ".dds", Water(), false, false) && ok;
    ok = WriteTexture(folder, "smokepuff", ".dds", SmokePuff(), true, true) && ok;
    ok = WriteTexture(folder, "linijice", ".dds", HealthBars(), true, false) && ok;
    ok = WriteTexture(folder, "Selection", ".dds", SelectionRing(), true, false) && ok;
    ok = WriteTexture(folder, "microphone", ".DDS", Microphone(), true, false) && ok;
    fs::create_directories(folder / "Terrain", error);
    ok = !error && WriteTexture(folder / "Terrain", "decal", ".dds", Scorch(), true, false) && ok;
    ok = !error && WriteTexture(folder / "Terrain", "blast", ".dds", Scorch(53), true, false) && ok;
    fs::create_directories(folder / "Objects", error);
    ok = !error && WriteTexture(folder / "Objects", "fleka", ".DDS", Scorch(67), true, false) && ok;
    ok = !error && WriteTexture(folder / "Objects", "m_Mine", ".dds", MineMark(220, 40, 30), true, false) && ok;
    ok = !error && WriteTexture(folder / "Objects", "v_mine", ".dds", MineMark(240, 170, 30), true, false) && ok;
    fs::create_directories(folder / "GUI", error);
    ok = !error && WriteTexture(folder / "GUI", "menu", ".dds", MenuBackdrop(), false, false) && ok;
    ok = !error && WriteTexture(folder / "GUI", "buttons", ".dds", MenuButtons(), false, false) && ok;
    ok = !error && WriteTexture(folder / "GUI", "ingame", ".dds", InGamePanel(), true, false) && ok;
    ok = !error && WriteTexture(folder / "GUI", "ingamegui", ".dds", InGamePanel(), true, false) && ok;
    ok = !error && WriteTexture(folder / "GUI", "selection", ".dds", SelectionPanel(), true, false) && ok;
    ok = !error && WriteTexture(folder / "GUI", "Pointer", ".DDS", Pointer(), true, false) && ok;
    ok = !error && WriteTexture(folder / "GUI", "pause", ".dds", PauseSign(), true, false) && ok;
    ok = !error &&
         WriteTexture(folder / "GUI", "crno", ".DDS", Draw(8, 8, [](uint32_t, uint32_t) { return Pack(255, 0, 0, 0); }),
                      false, false) &&
         ok;
    for (const bool menu : {false, true}) {
        const Image picture = LoadingPicture(menu);
        ok = !error &&
             WriteBytes(folder / "GUI" / (menu ? "loading2.DDS" : "loading.DDS"),
                        ddswriter::MakeDXT1(picture.Width, picture.Height, picture.Texels), picture) &&
             ok;
    }
    ok = !error && WriteTexture(folder / "GUI", "controls", ".dds", Controls(), true, false) && ok;
    ok = !error && WriteTexture(folder / "GUI", "compass", ".dds", Compass(), true, false) && ok;
    ok = !error && WriteTexture(folder / "GUI", "specials", ".dds", SpecialOptions(), true, false) && ok;
    for (int mission = 1; mission <= 3; ++mission) {
        const std::string number = (mission < 10 ? "0" : "") + std::to_string(mission);
        ok = !error &&
             WriteTexture(folder / "GUI", std::string("missionPIC_") + number, ".DDS", MissionMap(mission), false,
                          false) &&
             ok;
        ok = !error &&
             WriteTexture(folder / "GUI", std::string("missionTEXT_") + number, ".DDS", MissionTitle(mission), false,
                          false) &&
             ok;
    }
    const Image rating = RatingCard();
    ok = !error &&
         WriteBytes(folder / "GUI" / "T_ESRB.dds", ddswriter::MakeDXT1(rating.Width, rating.Height, rating.Texels),
                    rating) &&
         ok;
    return ok ? 0 : 1;
}
