/*
 * Builds single-level 32-bit textures from DDS data. The file functions load the whole file into
 * memory and pass it to D3DXCreateTextureFromFileInMemoryEx, which parses the header, settles the
 * pixel format, creates and locks the texture, and writes the texels. The caller's texture pointer
 * is cleared early and set only at the end, so a failure leaves it null.
 */
#include "D3DX9Texture.h"

#include "IDirect3DDevice9.h"
#include "IDirect3DTexture9.h"
#include "ZDDSImage.h"
#include "ZFileIO.h"

#include <cstring>
#include <vector>

namespace {
// Large enough for an 8192 x 8192 DXT5 image with its mip chain, the most the reader accepts at 8 bits.
constexpr int64_t MaxTextureFileSize = 512ll * 1024 * 1024;
} // namespace

long D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT /*width*/,
                                         UINT /*height*/, UINT /*mipLevels*/, DWORD usage, D3DFORMAT /*format*/,
                                         D3DPOOL pool, DWORD /*filter*/, DWORD /*mipFilter*/, D3DCOLOR colorKey,
                                         D3DXIMAGE_INFO* sourceInfo, void* /*palette*/, IDirect3DTexture9** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!device || !data)
        return D3DERR_INVALIDCALL;

    ZDDSImage image;
    if (!image.ReadHeader(data, size))
        return E_FAIL;
    // The texels are decoded straight into the new texture's memory. A colour key may turn an image without
    // alpha into one with it, which only its texels tell: that image is decoded first, keyed, then copied.
    const bool keyed = colorKey != 0;
    std::vector<uint32_t> keyedPixels;
    bool alpha = image.HasAlpha();
    // The format has to be known before CreateTexture, so an image without alpha is decoded into a
    // side buffer to see whether the key matches. If no texel matches, alpha stays false and the
    // texture is X8R8G8B8, still filled from this buffer.
    if (keyed && !alpha) {
        keyedPixels.resize(static_cast<size_t>(image.GetWidth()) * image.GetHeight());
        image.DecodeTo(keyedPixels.data(), image.GetWidth());
        for (uint32_t& texel : keyedPixels) {
            // The whole 32-bit value is compared, alpha included: key 0xFFFF00FF does not match
            // texel 0x80FF00FF.
            if (texel == colorKey) {
                texel = 0;
                alpha = true;
            }
        }
    }

    IDirect3DTexture9* made = nullptr;
    long result = device->CreateTexture(image.GetWidth(), image.GetHeight(), 1, usage,
                                        alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, pool, &made, nullptr);
    if (FAILED(result))
        return result;
    D3DLOCKED_RECT locked;
    result = made->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result)) {
        // Nothing has been handed to the caller yet, so the new texture must be released here.
        made->Release();
        return result;
    }
    // Pitch is in bytes while the row steps below are in texels: a pitch of 512 bytes is 128
    // texels, even if the image is only 100 wide. Rows are therefore copied one at a time.
    const size_t pitch = static_cast<size_t>(locked.Pitch) / 4;
    uint32_t* texels = static_cast<uint32_t*>(locked.pBits);
    if (!keyedPixels.empty()) {
        const size_t rowBytes = static_cast<size_t>(image.GetWidth()) * 4;
        for (UINT y = 0; y < image.GetHeight(); ++y)
            std::memcpy(texels + y * pitch, keyedPixels.data() + static_cast<size_t>(y) * image.GetWidth(), rowBytes);
    } else {
        image.DecodeTo(texels, pitch);
        // Reached with a key only when the image already had alpha, so the format is A8R8G8B8 and
        // texels can be keyed in place.
        if (keyed) {
            for (UINT y = 0; y < image.GetHeight(); ++y)
                for (uint32_t *texel = texels + y * pitch, *end = texel + image.GetWidth(); texel != end; ++texel)
                    if (*texel == colorKey)
                        *texel = 0;
        }
    }
    made->UnlockRect(0);

    if (sourceInfo)
        *sourceInfo =
            D3DXIMAGE_INFO{image.GetWidth(), image.GetHeight(), 1, image.GetMipLevels(), image.GetSourceFormat()};
    *texture = made;
    return D3D_OK;
}

long D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* file, UINT width, UINT height, UINT mipLevels,
                                  DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                  D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo, void* palette,
                                  IDirect3DTexture9** texture)
{
    if (texture)
        *texture = nullptr;
    if (!file || !texture)
        return D3DERR_INVALIDCALL;
    const int64_t length = ZPlatformFileLength(file);
    // The upper limit also keeps the later narrowing to UINT lossless: 512 MiB is 536870912, well
    // below 2^32.
    if (length <= 0 || length > MaxTextureFileSize)
        return E_FAIL;
    std::vector<uint8_t> data(static_cast<size_t>(length));
    // A short read counts as failure, so a partly filled buffer is never decoded.
    if (ZPlatformReadFile(file, data.data(), static_cast<uint64_t>(length)) != length)
        return E_FAIL;
    return D3DXCreateTextureFromFileInMemoryEx(device, data.data(), static_cast<UINT>(length), width, height, mipLevels,
                                               usage, format, pool, filter, mipFilter, colorKey, sourceInfo, palette,
                                               texture);
}

long D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* file, IDirect3DTexture9** texture)
{
    return D3DXCreateTextureFromFileExA(device, file, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}
