// The configuration family of the flat API: the display settings read from cfg.dat. The values stay as
// read for the life of the engine; before the configuration is read they are 0 (bit depth 32).
#include "api/ZavexAPI.h"

#include "api/ZDisplayConfig.h"

ZDisplayConfig& DisplayConfig()
{
    static ZDisplayConfig config;
    return config;
}

unsigned long ZavexGetScreenWidth()
{
    return DisplayConfig().ScreenWidth;
}

unsigned long ZavexGetScreenHeight()
{
    return DisplayConfig().ScreenHeight;
}

unsigned long ZavexGetShadowMapSize()
{
    return static_cast<unsigned long>(DisplayConfig().ShadowMapSize);
}

bool ZavexGetShadowMapFiltering()
{
    return DisplayConfig().ShadowMapFiltering;
}

bool ZavexGetTrackRender()
{
    return DisplayConfig().TrackRender == 1;
}

unsigned long ZavexGetRefreshRate()
{
    return static_cast<unsigned long>(static_cast<uint32_t>(DisplayConfig().RefreshRate));
}

unsigned long ZavexGetBitDepth()
{
    return static_cast<unsigned long>(DisplayConfig().BitDepth);
}

bool ZavexGetForce11Shaders()
{
    return DisplayConfig().Force11Shaders;
}

long ZavexSetShadowMapSize(long size)
{
    DisplayConfig().ShadowMapSize = static_cast<int32_t>(size);
    return size;
}
