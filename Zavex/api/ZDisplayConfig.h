#pragma once
// The engine's display configuration as read from cfg.dat (one instance, DisplayConfig()). Fields hold the
// file's values after the rules of the reader (bit depth 16 or 32, switches true only for a stored 1).
#include <cstdint>

struct ZDisplayConfig
{
    uint32_t ScreenWidth = 0;
    uint32_t ScreenHeight = 0;
    int32_t ShadowMapSize = 0;
    int32_t RefreshRate = 0;
    int32_t TrackRender = 0; // as stored; 1 means on
    int32_t BitDepth = 32;
    bool ShadowMapFiltering = false;
    bool Force11Shaders = false;
};

// The engine's configuration (not exported: read through the ZavexGet... functions).
ZDisplayConfig& DisplayConfig();
