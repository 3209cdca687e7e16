/*
 * Turns 24-bit pictures into texels of a Direct3D texture. SetMediaType fixes the size, source
 * pitch and texture format, and DoRenderSample relies on these for its size check and its choice
 * of copy loop, so it has to come first. The device and the texture are each held by one
 * reference, which the destructor gives back; a caller with its own reference can keep the texture
 * longer.
 */
#include "TextureRenderer.h"

#include "IDirect3DDevice9.h"
#include "IDirect3DTexture9.h"
#include "core/ZLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The renderer's error box: its text (at most 1023 characters) to the error log and standard error.
void ShowBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ShowBox(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ZLog::ReportError("DirectShow CaptureTex9 Sample: %s\n", text);
}
} // namespace

TextureRenderer::TextureRenderer(IDirect3DDevice9* device)
    : m_Device(device)
{
    // A null device is accepted here; SetMediaType then answers E_POINTER.
    if (m_Device)
        m_Device->AddRef();
}

TextureRenderer::~TextureRenderer()
{
    if (m_Texture)
        m_Texture->Release();
    if (m_Device)
        m_Device->Release();
}

long TextureRenderer::CheckMediaType(const ZMediaType* type) const
{
    if (!type)
        return E_POINTER;
    // The format is tested first, so a type with both a wrong format and a wrong subtype gives
    // E_INVALIDARG.
    if (type->FormatType != ZMediaFormatType::VideoInfo)
        return E_INVALIDARG;
    if (type->MajorType == ZMediaMajorType::Video && type->SubType == ZMediaSubType::RGB24)
        return 0;
    return E_FAIL;
}

long TextureRenderer::SetMediaType(const ZMediaType* type)
{
    if (!type || !m_Device)
        return E_POINTER;
    m_VideoWidth = type->Width;
    // Only the size of the height counts: -240 gives 240 rows. The pitch is rounded up to four
    // bytes, so a row 5 pixels wide takes 16 bytes, not 15.
    m_VideoHeight = std::abs(type->Height);
    m_Pitch = PitchOf(m_VideoWidth);
    // The texture is the video's own size (no power of two) and never dynamic.
    if (m_Texture) {
        // A second call replaces the texture, so the old reference is given back first.
        m_Texture->Release();
        m_Texture = nullptr;
    }
    const long made = m_Device->CreateTexture(static_cast<UINT>(m_VideoWidth), static_cast<UINT>(m_VideoHeight), 1, 0,
                                              D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &m_Texture, nullptr);
    if (FAILED(made)) {
        // Null keeps the destructor from releasing it and makes DoRenderSample answer
        // E_UNEXPECTED.
        m_Texture = nullptr;
        ShowBox("Could not create the D3DX texture!  hr=0x%x", static_cast<unsigned>(made));
        return made;
    }
    D3DSURFACE_DESC desc{};
    const long described = m_Texture->GetLevelDesc(0, &desc);
    if (FAILED(described)) {
        ShowBox("Could not get level Description of D3DX texture! hr = 0x%x", static_cast<unsigned>(described));
        return described;
    }
    // The format is read back from the texture itself, since it decides between the 32-bit and
    // 16-bit copy loops.
    m_TextureFormat = desc.Format;
    if (m_TextureFormat != D3DFMT_X8R8G8B8 && m_TextureFormat != D3DFMT_A1R5G5B5) {
        ShowBox("Texture is format we can't handle! Format = 0x%x", static_cast<unsigned>(m_TextureFormat));
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    return 0;
}

long TextureRenderer::DoRenderSample(const ZMediaSample* sample)
{
    if (!sample || !sample->Data)
        return E_POINTER;
    if (!m_Texture)
        return E_UNEXPECTED;
    // A short sample would be read past its end: refused.
    if (sample->Size < static_cast<size_t>(m_Pitch) * static_cast<size_t>(m_VideoHeight))
        return E_FAIL;
    D3DLOCKED_RECT locked{};
    if (FAILED(m_Texture->LockRect(0, &locked, nullptr, 0)))
        return E_FAIL;
    const uint8_t* source = sample->Data;
    auto* target = static_cast<uint8_t*>(locked.pBits);
    const int32_t width = m_VideoWidth;
    for (int32_t row = 0; row < m_VideoHeight; ++row) {
        if (m_TextureFormat == D3DFMT_X8R8G8B8) {
            // Four pixels at a time (three source words give four texels), then the rest one by one.
            auto* texel = reinterpret_cast<uint32_t*>(target);
            int32_t x = 0;
            for (; x + 4 <= width; x += 4) {
                uint32_t words[3];
                // Copied with memcpy because source + x * 3 need not be aligned for 32-bit reads.
                // The masks below expect little-endian words: bytes 01 02 03 04 05 06 07 08 give
                // words 04030201 and 08070605, hence texels FF030201 and FF060504.
                std::memcpy(words, source + x * 3, sizeof words);
                texel[x] = 0xFF000000u | (words[0] & 0x00FFFFFFu);
                texel[x + 1] = 0xFF000000u | (words[0] >> 24) | ((words[1] & 0x0000FFFFu) << 8);
                texel[x + 2] = 0xFF000000u | (words[1] >> 16) | ((words[2] & 0x000000FFu) << 16);
                texel[x + 3] = 0xFF000000u | (words[2] >> 8);
            }
            // For a width of 5 this handles the pixel at x = 4, where another 12-byte read would
            // run past the row's pixels.
            for (; x < width; ++x) {
                const uint8_t* p = source + x * 3;
                texel[x] =
                    0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
            }
        } else {
            // 16 bits: top bit set, then red, green and blue in five bits each.
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = source + x * 3;
                // The low three bits of each colour are lost: red 255, green 128 and blue 0 become
                // 31, 16 and 0, which packs to 0xFE00.
                const auto texel =
                    static_cast<uint16_t>(0x8000u | ((p[2] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[0] >> 3));
                std::memcpy(target + x * 2, &texel, sizeof texel);
            }
        }
        // Source and texture rows are stepped by their own pitches, as the locked texture's rows
        // may be spaced differently from the sample's.
        source += m_Pitch;
        target += locked.Pitch;
    }
    if (FAILED(m_Texture->UnlockRect(0)))
        return E_FAIL;
    return 0;
}
