/*
 * Picks a DejaVu file for a face name, opens it at one size and turns characters into coverage
 * bitmaps. FaceFile gives a path that Load can take; Load hands back a sized face or an error
 * text, and RenderGlyph works on that face. Each ZFontFace holds its own FreeType library
 * instance, and the face is released before the library, both on the failure paths and in the
 * destructor.
 */
#include "ZFontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <sys/stat.h>

namespace {
constexpr int DefaultHeight = 16;

std::string Lower(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

std::string ZFontFace::FaceFile(const char* face, unsigned int weight, bool italic)
{
    const std::string name = Lower(face);
    const bool bold = weight >= 600;
    std::string family = "DejaVuSans";
    bool serif = false;
    if (Contains(name, "courier") || Contains(name, "console") || Contains(name, "consolas") ||
        Contains(name, "mono")) {
        family = "DejaVuSansMono";
    } else if (Contains(name, "times") || Contains(name, "georgia") || Contains(name, "serif") ||
               Contains(name, "garamond")) {
        // "MS Sans Serif" contains "serif" but names a sans face, so "sans" keeps the default
        // family.
        if (!Contains(name, "sans")) {
            family = "DejaVuSerif";
            serif = true;
        }
    }
    std::string style;
    // DejaVu names its slanted serif files Italic and the others Oblique: "Times New Roman" at 700
    // with italic gives DejaVuSerif-BoldItalic.ttf.
    if (bold && italic)
        style = serif ? "-BoldItalic" : "-BoldOblique";
    else if (bold)
        style = "-Bold";
    else if (italic)
        style = serif ? "-Italic" : "-Oblique";
    return std::string(FontFolder) + family + style + ".ttf";
}

ZFontFace* ZFontFace::Load(const std::string& file, int height, unsigned int width, std::string& error)
{
    struct stat info
    {
    };
    if (stat(file.c_str(), &info) != 0) {
        error = "font file " + file + " is missing (install Debian's fonts-dejavu-core: scripts/install-deps)";
        return nullptr;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "the font library could not start";
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0 || !FT_IS_SCALABLE(face)) {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
        error = "font file " + file + " is not a usable outline font";
        return nullptr;
    }
    // 0 becomes a positive 16 and so takes the cell-height branch.
    if (height == 0)
        height = DefaultHeight;
    // The magnitude in a wider type: -INT_MIN fits no int.
    const int64_t pixels = height < 0 ? -static_cast<int64_t>(height) : height;
    FT_Error sized = 0;
    if (pixels > MaxPixels || width > static_cast<unsigned int>(MaxPixels)) {
        sized = FT_Err_Invalid_Pixel_Size;
    } else if (height < 0) {
        // Em height: the usual pixel size.
        sized = FT_Set_Pixel_Sizes(face, width, static_cast<FT_UInt>(pixels));
    } else {
        // Cell height: ascent plus descent fill the height. A width asks for that average character
        // width, which the real-dimension request expresses against the same ascent plus descent.
        FT_Size_RequestRec request{};
        request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
        // FreeType takes this size in 1/64 pixel: height 16 becomes 1024.
        request.height = static_cast<FT_Long>(height) * 64;
        request.width = 0;
        if (width > 0) {
            // The request scales the whole ascent plus descent, so the wanted width is enlarged by
            // realDim / xAvgCharWidth: width 8 with realDim 2400 and an average of 1200 asks for 8
            // * 64 * 2400 / 1200 = 1024, and the average character gets half of those 16 pixels.
            // Without usable table values the width stays 0 and FreeType keeps the proportions.
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            const long realDim = static_cast<long>(face->ascender) - face->descender;
            if (os2 && os2->xAvgCharWidth > 0 && realDim > 0)
                request.width = static_cast<FT_Long>(width) * 64 * realDim / os2->xAvgCharWidth;
        }
        sized = FT_Request_Size(face, &request);
    }
    if (sized != 0) {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        error = "font file " + file + " cannot be sized to " + std::to_string(height) + " pixels (width " +
                std::to_string(width) + ", at most " + std::to_string(MaxPixels) + " each way)";
        return nullptr;
    }
    auto* result = new ZFontFace();
    result->m_Library = library;
    result->m_Face = face;
    // Rounded up from 1/64 pixel so that no row is cut: 912 (14.25 pixels) gives 15. The descender
    // is negative below the baseline, hence its sign change.
    result->m_Ascent = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
    result->m_Descent = static_cast<int32_t>((-face->size->metrics.descender + 63) >> 6);
    result->m_File = file;
    return result;
}

ZFontFace::~ZFontFace()
{
    if (m_Face)
        FT_Done_Face(static_cast<FT_Face>(m_Face));
    if (m_Library)
        FT_Done_FreeType(static_cast<FT_Library>(m_Library));
}

bool ZFontFace::RenderGlyph(uint32_t character, Glyph& glyph)
{
    auto face = static_cast<FT_Face>(m_Face);
    // Index 0 means the font has no glyph; without this test its placeholder would be drawn.
    if (!face || FT_Get_Char_Index(face, character) == 0)
        return false;
    if (FT_Load_Char(face, character, FT_LOAD_RENDER) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && slot->bitmap.rows > 0)
        return false;
    // Rounded to the nearest pixel: 544 (8.5 pixels) gives 9.
    glyph.Advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    glyph.BearingX = slot->bitmap_left;
    glyph.BearingY = slot->bitmap_top;
    glyph.Width = slot->bitmap.width;
    glyph.Height = slot->bitmap.rows;
    glyph.Coverage.assign(static_cast<size_t>(glyph.Width) * glyph.Height, 0);
    for (uint32_t y = 0; y < glyph.Height; ++y) {
        // Rows are copied singly because pitch may differ from the width. It is signed, and the
        // cast keeps the product signed too.
        const unsigned char* row = slot->bitmap.buffer + static_cast<ptrdiff_t>(y) * slot->bitmap.pitch;
        std::memcpy(glyph.Coverage.data() + static_cast<size_t>(y) * glyph.Width, row, glyph.Width);
    }
    return true;
}
