#pragma once
// D3DX texture creation of the stand-in: DDS files (ZDDSImage) become 32-bit textures on the given device,
// A8R8G8B8 when the image has alpha (or a colour key made some texels transparent), else X8R8G8B8. One
// mip level is made and the image keeps its own size: the requested size, level count, format, filters
// and palette are ignored. Other image formats are refused. Bad or truncated data fails cleanly
// (E_FAIL) and makes no texture. The file is read through the engine's path boundary ('\' separators,
// case-blind names).
#include "D3D9Types.h"
#include "ZExport.h"

class IDirect3DDevice9;
class IDirect3DTexture9;

// "Use the file's value" for sizes and level counts.
constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;

struct D3DXIMAGE_INFO
{
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format; // the file's own layout, e.g. D3DFMT_DXT1
};

// colorKey: when not 0, texels equal to it (as A8R8G8B8) become transparent black.
ZAVEX_API long D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                                   UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                   D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                                   D3DXIMAGE_INFO* sourceInfo, void* palette,
                                                   IDirect3DTexture9** texture);
ZAVEX_API long D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* file, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo,
                                            void* palette, IDirect3DTexture9** texture);
ZAVEX_API long D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* file, IDirect3DTexture9** texture);
