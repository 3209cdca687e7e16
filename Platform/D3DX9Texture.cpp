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
    if (!image.Decode(data, size))
        return E_FAIL;
    std::vector<uint32_t> pixels = image.TakePixels();
    bool alpha = image.HasAlpha();
    if (colorKey != 0) {
        for (uint32_t& texel : pixels) {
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
        made->Release();
        return result;
    }
    const size_t rowBytes = static_cast<size_t>(image.GetWidth()) * 4;
    for (UINT y = 0; y < image.GetHeight(); ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                    pixels.data() + static_cast<size_t>(y) * image.GetWidth(), rowBytes);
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
    if (length <= 0 || length > MaxTextureFileSize)
        return E_FAIL;
    std::vector<uint8_t> data(static_cast<size_t>(length));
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
