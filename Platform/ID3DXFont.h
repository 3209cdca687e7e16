#pragma once
// ID3DXFont: the D3DX font stand-in. Glyphs come from a ZFontFace (FreeType over the bundled DejaVu files)
// and are rendered once into texture atlases made on the font's device (A8R8G8B8 pages of AtlasSize square,
// white with the glyph coverage in alpha). DrawTextA lays the text out and draws it as textured quads on the
// device: one triangle list per atlas page of screen-space vertices (x, y, z 0, rhw 1, colour, u, v; vertex
// format XYZRHW | DIFFUSE | TEX1, stride 28) with the texture modulated by the colour and alpha blending on.
// The states it sets are left as set.
//
// Formats (the DT_ values): horizontal left (0), centre (1) or right (2) per line; vertical top (0), centre
// (4) or bottom (8) of the text block; word break (16) wraps lines at spaces to fit the rectangle's width;
// single line (32) ignores line breaks; no clip (256) draws glyphs outside the rectangle, otherwise each
// quad is cut at the rectangle; calculate rectangle (1024) draws nothing and sets the rectangle's right and
// bottom to the text's extent. Line breaks are '\n' (a '\r' before it is ignored). Trailing spaces of a
// line do not count in its width (as the original D3DX does), so a right-aligned or measured text ends at
// its last visible character. DrawTextA returns the height of the text (for vertical centre or bottom:
// from the rectangle's top to the text's bottom), 0 when nothing is laid out.
//
// Main thread only.
#include "D3D9Types.h"
#include "ZD3DResource.h"
#include "ZExport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IDirect3DDevice9;
class IDirect3DTexture9;
class ZFontFace;

constexpr DWORD DT_TOP = 0x0;
constexpr DWORD DT_LEFT = 0x0;
constexpr DWORD DT_CENTER = 0x1;
constexpr DWORD DT_RIGHT = 0x2;
constexpr DWORD DT_VCENTER = 0x4;
constexpr DWORD DT_BOTTOM = 0x8;
constexpr DWORD DT_WORDBREAK = 0x10;
constexpr DWORD DT_SINGLELINE = 0x20;
constexpr DWORD DT_NOCLIP = 0x100;
constexpr DWORD DT_CALCRECT = 0x400;

class ZAVEX_API ID3DXFont : public ZD3DResource
{
public:
    static constexpr UINT AtlasSize = 256;

    // One vertex of the drawn quads.
    struct Vertex
    {
        float X, Y, Z, Rhw;
        D3DCOLOR Colour;
        float U, V;
    };

    // Draws (or with DT_CALCRECT measures) count characters of text (-1: up to its terminator) into rect.
    // sprite must be null (no sprite batching). Returns the text height in pixels, 0 for nothing.
    int32_t DrawTextA(void* sprite, const char* text, int32_t count, RECT* rect, DWORD format, D3DCOLOR colour);
    // Renders the glyphs of the text into the atlas ahead of drawing. D3D_OK, or E_FAIL when a page could
    // not be made.
    long PreloadTextA(const char* text, int32_t count);

    IDirect3DDevice9* GetDevice() const { return m_Device; }
    // Stand-in views: the face, the atlas pages made so far (borrowed).
    ZFontFace& GetFace() const { return *m_Face; }
    size_t GetAtlasCount() const { return m_Pages.size(); }
    IDirect3DTexture9* GetAtlas(size_t page) const;

    // Where a character lies in the atlas: page, texel rectangle and pen metrics. False when it has no
    // glyph (the font then draws '?' in its place).
    struct GlyphSlot
    {
        uint32_t Page = 0;
        uint32_t X = 0, Y = 0, Width = 0, Height = 0;
        int32_t Advance = 0, BearingX = 0, BearingY = 0;
        bool Present = false;
    };
    bool FindGlyph(unsigned char character, GlyphSlot& slot);

private:
    friend long D3DXCreateFontA(IDirect3DDevice9*, int32_t, UINT, UINT, UINT, BOOL, DWORD, DWORD, DWORD, DWORD,
                                const char*, ID3DXFont**);
    ID3DXFont(IDirect3DDevice9* device, ZFontFace* face);
    ~ID3DXFont() override;

    struct Line
    {
        size_t Begin;
        size_t End; // one past the last character that counts (trailing spaces excluded)
        int32_t Width;
    };
    void LayOut(const char* text, size_t length, DWORD format, int32_t maxWidth, std::vector<Line>& lines);
    int32_t Advance(unsigned char character);
    bool AddToAtlas(unsigned char character, GlyphSlot& slot);

    IDirect3DDevice9* m_Device; // one reference
    std::unique_ptr<ZFontFace> m_Face;
    std::vector<IDirect3DTexture9*> m_Pages; // one reference each
    GlyphSlot m_Glyphs[256];
    bool m_Cached[256] = {};
    uint32_t m_PenX = 0, m_PenY = 0, m_RowHeight = 0; // packing position on the last page
};

// Creates a font on the device (see ZFontFace for how the face name, weight, italic flag, height and width
// choose the file and size). mipLevels, charSet, precision, quality and pitchAndFamily are accepted and not
// used. D3D_OK with one reference for the caller; E_FAIL when the font cannot be made, with the reason in
// D3DXGetLastFontError.
ZAVEX_API long D3DXCreateFontA(IDirect3DDevice9* device, int32_t height, UINT width, UINT weight, UINT mipLevels,
                               BOOL italic, DWORD charSet, DWORD precision, DWORD quality, DWORD pitchAndFamily,
                               const char* face, ID3DXFont** font);
// Why the calling thread's last D3DXCreateFontA failed ("" after a success).
ZAVEX_API const char* D3DXGetLastFontError();
