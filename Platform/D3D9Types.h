#pragma once
// Direct3D 9 shaped names of the stand-in device: only the states, values and records the engine uses.
//
// The numbers are this project's own, except where the engine's data or callers fix one: the primitive
// types 3 (line strip) and 4 (triangle list); the flexible-vertex-format bits (0x142, 0x112, 0x152, 0x44);
// the address mode 1 = wrap that the render statics start with; a depth test switched on with 1; clockwise
// culling 2; the stage operation 1 = disable; the texture formats 22 (X8R8G8B8) and 25 (A1R5G5B5); the
// declaration type 4 (D3DCOLOR) and usage 2 (blend indices). The compressed formats carry their four-letter
// codes, as in DDS files.
//
// Status results are `long`: D3D_OK (0) or a negative code.
#include "ZWinTypes.h"

#include <cstdint>

constexpr long D3D_OK = S_OK;
constexpr long D3DERR_INVALIDCALL = E_INVALIDARG;

// A 32-bit colour: alpha in bits 24-31, then red, green, blue.
using D3DCOLOR = uint32_t;
constexpr D3DCOLOR D3DCOLOR_ARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

constexpr uint32_t ZD3DFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

enum D3DPRIMITIVETYPE : uint32_t
{
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

enum D3DRENDERSTATETYPE : uint32_t
{
    D3DRS_ZENABLE = 1,
    D3DRS_ZWRITEENABLE,
    D3DRS_ZFUNC,
    D3DRS_FILLMODE,
    D3DRS_CULLMODE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_SEPARATEALPHABLENDENABLE,
    D3DRS_BLENDOP,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_LIGHTING,
    D3DRS_SPECULARENABLE,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
};
// One past the largest render state: the size of a state table indexed by D3DRENDERSTATETYPE.
constexpr uint32_t ZD3D_RENDERSTATE_LIMIT = D3DRS_ALPHAFUNC + 1;

enum D3DZBUFFERTYPE : uint32_t
{
    D3DZB_FALSE = 0,
    D3DZB_TRUE = 1,
};

enum D3DCMPFUNC : uint32_t
{
    D3DCMP_NEVER = 1,
    D3DCMP_LESS,
    D3DCMP_EQUAL,
    D3DCMP_LESSEQUAL,
    D3DCMP_GREATER,
    D3DCMP_ALWAYS,
    D3DCMP_NOTEQUAL,
    D3DCMP_GREATEREQUAL,
};

enum D3DFILLMODE : uint32_t
{
    D3DFILL_POINT = 1,
    D3DFILL_WIREFRAME = 2,
    D3DFILL_SOLID = 3,
};

enum D3DCULL : uint32_t
{
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
};

enum D3DBLEND : uint32_t
{
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE,
    D3DBLEND_SRCALPHA,
    D3DBLEND_INVSRCALPHA,
    D3DBLEND_SRCCOLOR,
    D3DBLEND_INVSRCCOLOR,
    D3DBLEND_DESTALPHA,
    D3DBLEND_INVDESTALPHA,
    D3DBLEND_DESTCOLOR,
    D3DBLEND_INVDESTCOLOR,
};

enum D3DBLENDOP : uint32_t
{
    D3DBLENDOP_ADD = 1,
};

enum D3DTEXTURESTAGESTATETYPE : uint32_t
{
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1,
    D3DTSS_COLORARG2,
    D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1,
    D3DTSS_ALPHAARG2,
    D3DTSS_TEXCOORDINDEX,
    D3DTSS_TEXTURETRANSFORMFLAGS,
    D3DTSS_RESULTARG,
};
constexpr uint32_t ZD3D_STAGESTATE_LIMIT = D3DTSS_RESULTARG + 1;

enum D3DTEXTUREOP : uint32_t
{
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
};

// Texture-stage arguments.
constexpr DWORD D3DTA_DIFFUSE = 0;
constexpr DWORD D3DTA_CURRENT = 1;
constexpr DWORD D3DTA_TEXTURE = 2;

enum D3DTEXTURETRANSFORMFLAGS : uint32_t
{
    D3DTTFF_DISABLE = 0,
};

enum D3DSAMPLERSTATETYPE : uint32_t
{
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV,
    D3DSAMP_BORDERCOLOR,
    D3DSAMP_MAGFILTER,
    D3DSAMP_MINFILTER,
    D3DSAMP_MIPFILTER,
};
constexpr uint32_t ZD3D_SAMPLERSTATE_LIMIT = D3DSAMP_MIPFILTER + 1;

enum D3DTEXTUREADDRESS : uint32_t
{
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_CLAMP = 2,
    D3DTADDRESS_BORDER = 3,
};

enum D3DTEXTUREFILTERTYPE : uint32_t
{
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
};

enum D3DTRANSFORMSTATETYPE : uint32_t
{
    D3DTS_WORLD = 1,
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
};
constexpr uint32_t ZD3D_TRANSFORM_LIMIT = D3DTS_PROJECTION + 1;

// Flexible vertex format bits.
constexpr DWORD D3DFVF_XYZ = 0x002;
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_TEX1 = 0x100;

// Resource usage bits.
constexpr DWORD D3DUSAGE_WRITEONLY = 0x1;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x2;
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x4;

// Lock flags.
constexpr DWORD D3DLOCK_READONLY = 0x1;
constexpr DWORD D3DLOCK_DISCARD = 0x2;

enum D3DPOOL : uint32_t
{
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
};

enum D3DFORMAT : uint32_t
{
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_DXT1 = ZD3DFourCC('D', 'X', 'T', '1'),
    D3DFMT_DXT2 = ZD3DFourCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = ZD3DFourCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = ZD3DFourCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = ZD3DFourCC('D', 'X', 'T', '5'),
};

enum D3DLIGHTTYPE : uint32_t
{
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
};

enum D3DDECLTYPE : uint8_t
{
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UNUSED = 17,
};

enum D3DDECLMETHOD : uint8_t
{
    D3DDECLMETHOD_DEFAULT = 0,
};

enum D3DDECLUSAGE : uint8_t
{
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_COLOR = 10,
};

struct D3DVECTOR
{
    float x, y, z;
};

struct D3DCOLORVALUE
{
    float r, g, b, a;
};

// Sixteen floats, row-vector layout: m[row][column], the translation in m[3][0..2]. Same memory image as
// the engine's matrices.
struct D3DMATRIX
{
    float m[4][4];
};

struct D3DMATERIAL9
{
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;
};

struct D3DLIGHT9
{
    D3DLIGHTTYPE Type;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    float Range;
    float Falloff;
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    float Theta;
    float Phi;
};

struct D3DVIEWPORT9
{
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

struct D3DVERTEXELEMENT9
{
    WORD Stream;
    WORD Offset;
    BYTE Type;
    BYTE Method;
    BYTE Usage;
    BYTE UsageIndex;
};

// The element that ends a declaration list.
constexpr D3DVERTEXELEMENT9 D3DDECL_END()
{
    return D3DVERTEXELEMENT9{0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
}

struct D3DSURFACE_DESC
{
    D3DFORMAT Format;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Width;
    UINT Height;
};

struct D3DLOCKED_RECT
{
    int32_t Pitch;
    void* pBits;
};

struct D3DVERTEXBUFFER_DESC
{
    DWORD Usage;
    DWORD FVF;
    D3DPOOL Pool;
    UINT Size;
};

struct D3DINDEXBUFFER_DESC
{
    D3DFORMAT Format;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
};
