/*
 * Turns text into textured quads in two stages: LayOut splits the text into measured lines, then
 * DrawTextA places each line's glyphs, clips them and issues the draws. Both stages get their
 * glyphs through FindGlyph, which has AddToAtlas render and pack a character on first use and
 * answers from the cache afterwards, so even a pure measurement can create textures on the device.
 * The packing pen belongs to the newest page, and earlier pages get no further glyphs.
 * D3DXCreateFontA is the entry point and reports failures through a text kept per thread.
 */
#include "ID3DXFont.h"

#include "IDirect3DDevice9.h"
#include "IDirect3DTexture9.h"
#include "ZFontFace.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
thread_local std::string LastFontError;

// The field order of Vertex has to follow this format: 16 bytes of position with rhw, 4 of colour
// and 8 of texture coordinates make the 28 checked below.
constexpr DWORD FontVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(ID3DXFont::Vertex) == 28, "font vertices are 28 bytes");
} // namespace

// The pointer refers to the thread's own string, so it holds only until that thread calls
// D3DXCreateFontA again.
const char* D3DXGetLastFontError()
{
    return LastFontError.c_str();
}

long D3DXCreateFontA(IDirect3DDevice9* device, int32_t height, UINT width, UINT weight, UINT /*mipLevels*/, BOOL italic,
                     DWORD /*charSet*/, DWORD /*precision*/, DWORD /*quality*/, DWORD /*pitchAndFamily*/,
                     const char* face, ID3DXFont** font)
{
    // Clearing first is what makes the error text empty after a success. Once the output pointer
    // is known to be usable it is nulled too, so the later failures leave the caller with a null
    // font.
    LastFontError.clear();
    if (!font) {
        LastFontError = "no place for the font";
        return E_FAIL;
    }
    *font = nullptr;
    if (!device) {
        LastFontError = "no render device";
        return E_FAIL;
    }
    std::string error;
    // The face comes back as a raw pointer and passes to the font, whose unique_ptr then owns it.
    ZFontFace* loaded = ZFontFace::Load(ZFontFace::FaceFile(face, weight, italic != 0), height, width, error);
    if (!loaded) {
        LastFontError = error;
        return E_FAIL;
    }
    *font = new ID3DXFont(device, loaded);
    return D3D_OK;
}

ID3DXFont::ID3DXFont(IDirect3DDevice9* device, ZFontFace* face)
    : m_Device(device)
    , m_Face(face)
{
    // The font draws and creates pages on the device for as long as it lives, so it holds a
    // reference of its own.
    m_Device->AddRef();
}

ID3DXFont::~ID3DXFont()
{
    // Pages go before the device reference because they were created on that device.
    for (IDirect3DTexture9* page : m_Pages)
        page->Release();
    m_Device->Release();
}

IDirect3DTexture9* ID3DXFont::GetAtlas(size_t page) const
{
    return page < m_Pages.size() ? m_Pages[page] : nullptr;
}

// Renders one glyph, finds room for it on the last page and copies its coverage in. The slot's
// metrics are filled before the steps that can fail, so after a false result its contents must be
// discarded, as FindGlyph does.
bool ID3DXFont::AddToAtlas(unsigned char character, GlyphSlot& slot)
{
    ZFontFace::Glyph glyph;
    if (!m_Face->RenderGlyph(character, glyph))
        return false;
    slot.Advance = glyph.Advance;
    slot.BearingX = glyph.BearingX;
    slot.BearingY = glyph.BearingY;
    slot.Width = glyph.Width;
    slot.Height = glyph.Height;
    slot.Present = true;
    // A glyph without pixels, such as a space, succeeds with its advance alone and takes no atlas
    // room or page.
    if (glyph.Width == 0 || glyph.Height == 0) {
        slot.Width = slot.Height = 0;
        return true;
    }
    // Shelf packing with one texel of space around each glyph so that filtering never reaches a neighbour.
    if (glyph.Width + 2 > AtlasSize || glyph.Height + 2 > AtlasSize)
        return false;
    // The row is closed before the page test, which needs the new pen height. With the pen at x
    // 250, a glyph 8 wide would need 250 + 8 + 1 = 259 texels, so it starts a new row, one texel
    // below the tallest glyph of the old one.
    if (!m_Pages.empty() && m_PenX + glyph.Width + 1 > AtlasSize) {
        m_PenX = 1;
        m_PenY += m_RowHeight + 1;
        m_RowHeight = 0;
    }
    if (m_Pages.empty() || m_PenY + glyph.Height + 1 > AtlasSize) {
        IDirect3DTexture9* page = nullptr;
        if (FAILED(m_Device->CreateTexture(AtlasSize, AtlasSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &page,
                                           nullptr)) ||
            !page)
            return false;
        m_Pages.push_back(page);
        m_PenX = 1;
        m_PenY = 1;
        m_RowHeight = 0;
    }
    IDirect3DTexture9* page = m_Pages.back();
    D3DLOCKED_RECT locked{};
    if (FAILED(page->LockRect(0, &locked, nullptr, 0)))
        return false;
    auto* bits = static_cast<uint8_t*>(locked.pBits);
    for (uint32_t y = 0; y < glyph.Height; ++y) {
        // Rows are stepped by the locked pitch, which may be larger than the 1024 bytes of 256
        // texels.
        auto* row = bits + static_cast<size_t>(m_PenY + y) * static_cast<size_t>(locked.Pitch);
        for (uint32_t x = 0; x < glyph.Width; ++x) {
            // Colour stays white at every coverage, so only alpha varies: coverage 0x80 gives
            // 0x80FFFFFF. Filtering at a glyph's edge then doesn't darken the text colour.
            const uint32_t texel =
                0x00FFFFFFu | (static_cast<uint32_t>(glyph.Coverage[static_cast<size_t>(y) * glyph.Width + x]) << 24);
            std::memcpy(row + static_cast<size_t>(m_PenX + x) * 4, &texel, 4);
        }
    }
    page->UnlockRect(0);
    slot.Page = static_cast<uint32_t>(m_Pages.size() - 1);
    slot.X = m_PenX;
    slot.Y = m_PenY;
    // A glyph 10 wide placed at x 1 moves the pen to 12, leaving column 11 as the gap.
    m_PenX += glyph.Width + 1;
    m_RowHeight = std::max(m_RowHeight, glyph.Height);
    return true;
}

// Control characters give an empty slot with no advance and are not cached. For a character that
// cannot be made, the slot carries the drawing data of '?' while the result is false, so callers
// that only draw or measure can ignore the result.
bool ID3DXFont::FindGlyph(unsigned char character, GlyphSlot& slot)
{
    if (character < 0x20) {
        slot = GlyphSlot{};
        return false;
    }
    if (!m_Cached[character]) {
        GlyphSlot made;
        if (!AddToAtlas(character, made)) {
            made = GlyphSlot{};
            // The test for '?' itself ends the recursion: if that glyph fails as well, an empty
            // slot is cached.
            if (character != '?') {
                GlyphSlot substitute;
                if (FindGlyph('?', substitute))
                    made = substitute;
                made.Present = false;
            }
        }
        m_Glyphs[character] = made;
        m_Cached[character] = true;
    }
    slot = m_Glyphs[character];
    return slot.Present;
}

int32_t ID3DXFont::Advance(unsigned char character)
{
    GlyphSlot slot;
    FindGlyph(character, slot);
    return slot.Advance;
}

// Handles one '\n'-separated stretch at a time and wraps inside it when asked. An empty stretch
// still yields a line of width 0, so "a\n" gives two lines, and lines is never left empty. A width
// of zero or less turns wrapping off.
void ID3DXFont::LayOut(const char* text, size_t length, DWORD format, int32_t maxWidth, std::vector<Line>& lines)
{
    const bool single = (format & DT_SINGLELINE) != 0;
    const bool wrap = (format & DT_WORDBREAK) != 0 && !single && maxWidth > 0;
    auto push = [&](size_t begin, size_t end) {
        while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\r'))
            --end;
        int32_t width = 0;
        for (size_t i = begin; i < end; ++i)
            width += Advance(static_cast<unsigned char>(text[i]));
        lines.push_back(Line{begin, end, width});
    };
    size_t pos = 0;
    for (;;) {
        size_t end = pos;
        while (end < length && !(text[end] == '\n' && !single))
            ++end;
        if (wrap) {
            size_t lineStart = pos;
            size_t lastBreak = std::string::npos;
            int32_t width = 0;
            size_t i = pos;
            while (i < end) {
                const auto c = static_cast<unsigned char>(text[i]);
                const int32_t advance = Advance(c);
                // With 10-pixel characters and a limit of 30, "aa bb" reaches width 30 after the
                // space; the first 'b' would make 40, so "aa" is pushed and measuring restarts at
                // that 'b'. A space never triggers a break, and a word with no break before it
                // runs past the limit rather than being split.
                if (c != ' ' && width + advance > maxWidth && lastBreak != std::string::npos) {
                    push(lineStart, lastBreak);
                    i = lastBreak;
                    while (i < end && text[i] == ' ')
                        ++i;
                    lineStart = i;
                    lastBreak = std::string::npos;
                    width = 0;
                    continue;
                }
                // A space at the very start of a line is no break point, as breaking there would
                // push an empty line.
                if (c == ' ' && i > lineStart)
                    lastBreak = i;
                width += advance;
                ++i;
            }
            push(lineStart, end);
        } else {
            push(pos, end);
        }
        if (end >= length)
            break;
        pos = end + 1;
    }
}

long ID3DXFont::PreloadTextA(const char* text, int32_t count)
{
    if (!text)
        return E_FAIL;
    // A count larger than the text is harmless here, since the loop also stops at the terminator.
    const size_t length = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    for (size_t i = 0; i < length && text[i]; ++i) {
        GlyphSlot slot;
        FindGlyph(static_cast<unsigned char>(text[i]), slot);
    }
    return D3D_OK;
}

int32_t ID3DXFont::DrawTextA(void* /*sprite*/, const char* text, int32_t count, RECT* rect, DWORD format,
                             D3DCOLOR colour)
{
    if (!text || !rect)
        return 0;
    // A positive count is an upper bound: the text ends at its terminator if that comes first.
    size_t length = count < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(count));
    if (length == 0)
        return 0;
    std::vector<Line> lines;
    LayOut(text, length, format, rect->right - rect->left, lines);
    if (lines.empty())
        return 0;
    const int32_t lineHeight = m_Face->GetLineHeight();
    const int32_t total = lineHeight * static_cast<int32_t>(lines.size());
    if (format & DT_CALCRECT) {
        int32_t widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, line.Width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int32_t top = rect->top;
    // Bottom wins over centre when both flags are given. Text taller than the rectangle gets a top
    // above it, and clipping then trims the overflow.
    if (format & DT_BOTTOM)
        top = rect->bottom - total;
    else if (format & DT_VCENTER)
        top = rect->top + (rect->bottom - rect->top - total) / 2;
    const bool clip = (format & DT_NOCLIP) == 0;
    const float inv = 1.0f / static_cast<float>(AtlasSize);

    // Quads are gathered per page so that each texture is bound once per call, which means glyphs
    // are drawn in page order rather than text order.
    std::vector<std::vector<Vertex>> batches(m_Pages.size());
    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        int32_t pen = rect->left;
        if (format & DT_RIGHT)
            pen = rect->right - line.Width;
        else if (format & DT_CENTER)
            pen = rect->left + (rect->right - rect->left - line.Width) / 2;
        const int32_t baseline = top + static_cast<int32_t>(l) * lineHeight + m_Face->GetAscent();
        for (size_t i = line.Begin; i < line.End; ++i) {
            GlyphSlot slot;
            FindGlyph(static_cast<unsigned char>(text[i]), slot);
            if (slot.Width > 0 && slot.Height > 0) {
                float x0 = static_cast<float>(pen + slot.BearingX);
                float y0 = static_cast<float>(baseline - slot.BearingY);
                float x1 = x0 + static_cast<float>(slot.Width);
                float y1 = y0 + static_cast<float>(slot.Height);
                float u0 = static_cast<float>(slot.X) * inv, v0 = static_cast<float>(slot.Y) * inv;
                float u1 = static_cast<float>(slot.X + slot.Width) * inv;
                float v1 = static_cast<float>(slot.Y + slot.Height) * inv;
                bool visible = true;
                if (clip) {
                    // Cut the quad at the rectangle, moving the texture coordinates with each cut edge.
                    const float cl = static_cast<float>(rect->left), ct = static_cast<float>(rect->top);
                    const float cr = static_cast<float>(rect->right), cb = static_cast<float>(rect->bottom);
                    // Texture units per pixel, taken before any edge moves. For a glyph at x 10 to
                    // 20 with u from 1/256 to 11/256, a left edge at 14 moves u0 by 4/256 to
                    // 5/256. The divisors are nonzero because empty glyphs were skipped above.
                    const float du = (u1 - u0) / (x1 - x0), dv = (v1 - v0) / (y1 - y0);
                    if (x0 < cl) {
                        u0 += (cl - x0) * du;
                        x0 = cl;
                    }
                    if (x1 > cr) {
                        u1 -= (x1 - cr) * du;
                        x1 = cr;
                    }
                    if (y0 < ct) {
                        v0 += (ct - y0) * dv;
                        y0 = ct;
                    }
                    if (y1 > cb) {
                        v1 -= (y1 - cb) * dv;
                        y1 = cb;
                    }
                    // A quad wholly outside ends up with crossed edges: x 10 to 20 against a left
                    // edge of 30 gives x0 30 and x1 20, and is dropped.
                    visible = x0 < x1 && y0 < y1;
                }
                if (visible) {
                    if (batches.size() < m_Pages.size())
                        batches.resize(m_Pages.size());
                    // Taken after the resize, which may move the inner vectors.
                    std::vector<Vertex>& batch = batches[slot.Page];
                    const Vertex a{x0, y0, 0.0f, 1.0f, colour, u0, v0};
                    const Vertex b{x1, y0, 0.0f, 1.0f, colour, u1, v0};
                    const Vertex c{x0, y1, 0.0f, 1.0f, colour, u0, v1};
                    const Vertex d{x1, y1, 0.0f, 1.0f, colour, u1, v1};
                    batch.insert(batch.end(), {a, b, c, c, b, d});
                }
            }
            pen += slot.Advance;
        }
    }

    bool statesSet = false;
    for (size_t page = 0; page < batches.size(); ++page) {
        const std::vector<Vertex>& batch = batches[page];
        if (batch.empty())
            continue;
        // States are set just before the first real draw, so text with nothing visible leaves the
        // device untouched.
        if (!statesSet) {
            m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            m_Device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
            m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
            m_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            m_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            m_Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            m_Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
            m_Device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            m_Device->SetVertexShader(nullptr);
            m_Device->SetPixelShader(nullptr);
            m_Device->SetFVF(FontVertexFormat);
            statesSet = true;
        }
        m_Device->SetTexture(0, m_Pages[page]);
        m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(batch.size() / 3), batch.data(),
                                  sizeof(Vertex));
    }
    // For a rectangle from 0 to 100 and a 20-pixel block, vertical centring gives top 40 and
    // returns 60.
    if (format & (DT_VCENTER | DT_BOTTOM))
        return top + total - rect->top;
    return total;
}
