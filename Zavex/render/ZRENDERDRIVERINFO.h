#pragma once
// ZRENDERDRIVERINFO: a plain record of fifteen 32-bit fields describing a render driver's adapter and mode.
// Nothing in the engine fills or reads it; the field meanings are the render plug-in's.
#include "ZExport.h"

#include <cstdint>

struct ZAVEX_API ZRENDERDRIVERINFO
{
    uint32_t Adapter = 0;
    uint32_t VendorId = 0;
    uint32_t DeviceId = 0;
    uint32_t Revision = 0;
    uint32_t ScreenWidth = 0;
    uint32_t ScreenHeight = 0;
    uint32_t ColorBits = 0;
    uint32_t DepthBits = 0;
    uint32_t RefreshRate = 0;
    uint32_t FullScreen = 0;
    uint32_t ShaderVersion = 0;
    uint32_t MaxTextureWidth = 0;
    uint32_t MaxTextureHeight = 0;
    uint32_t ShadowMapSize = 0;
    uint32_t Flags = 0;

    ZRENDERDRIVERINFO() = default;
    ZRENDERDRIVERINFO(const ZRENDERDRIVERINFO& other) = default;
    // Field by field.
    ZRENDERDRIVERINFO& operator=(const ZRENDERDRIVERINFO& other);
};

static_assert(sizeof(ZRENDERDRIVERINFO) == 60);
