/*
 * Saves and loads RGBA pictures through stb, with four bytes per pixel and rows packed without
 * padding in both directions. Each call stands alone and keeps nothing between calls.
 */
#include "ZImageFile.h"

// stb's single-file libraries (Debian's libstb-dev), compiled here with file-local linkage.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

bool ZImageFile::WritePNG(const std::string& path, const ZImage& image)
{
    // The limit keeps the row stride, at most 65535 * 4 = 262140, inside stb's int, and the size
    // check keeps stb from reading past the end of Pixels: a 2 x 3 picture must hold exactly 24
    // bytes.
    if (image.Width == 0 || image.Height == 0 || image.Width > 65535 || image.Height > 65535 ||
        image.Pixels.size() != static_cast<size_t>(image.Width) * image.Height * 4)
        return false;
    return stbi_write_png(path.c_str(), static_cast<int>(image.Width), static_cast<int>(image.Height), 4,
                          image.Pixels.data(), static_cast<int>(image.Width * 4)) != 0;
}

bool ZImageFile::Read(const std::string& path, ZImage& image, std::string* error)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 makes stb expand any file to four channels, so channels, the file's own count,
    // goes unused.
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        if (error)
            *error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable picture";
        return false;
    }
    image.Width = static_cast<uint32_t>(width);
    image.Height = static_cast<uint32_t>(height);
    image.Pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return true;
}
