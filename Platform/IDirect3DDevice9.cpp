/*
 * Works out how many vertices a draw reads from its primitive type and count.
 */
#include "IDirect3DDevice9.h"

IDirect3DDevice9::~IDirect3DDevice9() = default;

UINT IDirect3DDevice9::VertexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    // Without this an empty strip or fan would still report 1 or 2 vertices.
    if (primitiveCount == 0)
        return 0;
    switch (type) {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    default:
        return 0;
    }
}
