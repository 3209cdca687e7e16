#pragma once
// IDirect3DBaseTexture9: what a texture stage or an effect's texture parameter holds. The stand-in has one
// kind of texture (IDirect3DTexture9); the base exists so stages and effects take the type they name.
#include "ZD3DResource.h"
#include "ZExport.h"
#include "ZWinTypes.h"

class ZAVEX_API IDirect3DBaseTexture9 : public ZD3DResource
{
public:
    /* 1 */ virtual UINT GetLevelCount() const = 0;

protected:
    IDirect3DBaseTexture9() = default;
    ~IDirect3DBaseTexture9() override;
};
