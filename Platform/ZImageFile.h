#pragma once
// ZImageFile: PNG pictures on disk, 8-bit RGBA, top row first (screenshots and the tests that read them).
#include "ZExport.h"

#include <cstdint>
#include <string>
#include <vector>

struct ZAVEX_API ZImage
{
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Pixels; // Width * Height * 4 bytes: red, green, blue, alpha

    // The pixel at (x, y); x and y must be inside.
    const uint8_t* At(uint32_t x, uint32_t y) const { return Pixels.data() + (static_cast<size_t>(y) * Width + x) * 4; }
};

class ZAVEX_API ZImageFile
{
public:
    // Writes the picture as a PNG (the path as the system names it, '/' separators). False when the file
    // cannot be written or the picture is empty or its size does not match its pixels.
    static bool WritePNG(const std::string& path, const ZImage& image);
    // Reads a PNG (or any picture stb_image reads) as RGBA; false with the reason in error on failure.
    static bool Read(const std::string& path, ZImage& image, std::string* error);
};
