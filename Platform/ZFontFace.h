#pragma once
// ZFontFace: one outline font opened at one pixel size, over FreeType. Glyphs are rendered as 8-bit coverage
// bitmaps with their metrics in whole pixels (hinted), so text laid out from them lands on pixel edges.
//
// The engine bundles no font file of its own: faces come from Debian's fonts-dejavu-core package at its fixed
// path (FontFolder). FaceFile maps the face names the game data uses to a DejaVu file: serif faces ("Times
// New Roman", "Georgia") to DejaVu Serif, fixed-pitch faces ("Courier New", "Lucida Console", "Consolas") to
// DejaVu Sans Mono, everything else ("Arial", "Tahoma", "Verdana", unknown names) to DejaVu Sans; weight 600
// and above takes the bold file and italic the oblique one.
//
// Heights come in two kinds: a positive height is the cell height (ascent plus descent), a
// negative one the em height; 0 takes a default of 16. A width of 0 keeps the face's proportions. A height
// or width beyond MaxPixels either way is refused (glyph bitmaps of that size would not fit any screen,
// and their memory grows with the square).
// Characters are single bytes read as Latin-1. Not thread-safe: one face is used by one thread at a time.
#include "ZExport.h"

#include <cstdint>
#include <string>
#include <vector>

class ZAVEX_API ZFontFace
{
public:
    struct Glyph
    {
        int32_t Advance = 0;  // pixels to the next pen position
        int32_t BearingX = 0; // pen position to the bitmap's left edge
        int32_t BearingY = 0; // baseline up to the bitmap's top row
        uint32_t Width = 0;   // bitmap size in pixels (0 for a blank glyph such as the space)
        uint32_t Height = 0;
        std::vector<uint8_t> Coverage; // Width x Height bytes, top row first
    };

    static constexpr const char* FontFolder = "/usr/share/fonts/truetype/dejavu/";
    static constexpr int MaxPixels = 2048;

    // The full path of the DejaVu file for a face name, weight and slant (see above).
    static std::string FaceFile(const char* face, unsigned int weight, bool italic);

    // Opens the file at that height and width; null with a readable reason in error when the file is
    // missing, is not a font or cannot be sized. The caller owns the face (delete).
    static ZFontFace* Load(const std::string& file, int height, unsigned int width, std::string& error);
    ~ZFontFace();

    ZFontFace(const ZFontFace&) = delete;
    ZFontFace& operator=(const ZFontFace&) = delete;

    // Renders one character; false when the face cannot render it (the caller may use a substitute).
    bool RenderGlyph(uint32_t character, Glyph& glyph);

    // Line metrics in whole pixels: ascent above the baseline, descent below it (positive), and the line
    // height (ascent + descent), which is the height a line of text takes.
    int32_t GetAscent() const { return m_Ascent; }
    int32_t GetDescent() const { return m_Descent; }
    int32_t GetLineHeight() const { return m_Ascent + m_Descent; }
    const std::string& GetFile() const { return m_File; }

private:
    ZFontFace() = default;

    void* m_Library = nullptr; // FT_Library
    void* m_Face = nullptr;    // FT_Face
    int32_t m_Ascent = 0;
    int32_t m_Descent = 0;
    std::string m_File;
};
