// The configuration family of the flat API: the display settings read from cfg.dat. The values stay as
// read for the life of the engine; before the configuration is read they are 0 (bit depth 32).
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"

#include "api/ZDisplayConfig.h"

ZDisplayConfig& DisplayConfig()
{
    static ZDisplayConfig config;
    return config;
}

unsigned long ZavexGetScreenWidth()
try {
    return DisplayConfig().ScreenWidth;
} catch (...) {
    return ZApiFailure(__func__, 0);
}

unsigned long ZavexGetScreenHeight()
try {
    return DisplayConfig().ScreenHeight;
} catch (...) {
    return ZApiFailure(__func__, 0);
}

unsigned long ZavexGetShadowMapSize()
try {
    return static_cast<unsigned long>(DisplayConfig().ShadowMapSize);
} catch (...) {
    return ZApiFailure(__func__, 0);
}

bool ZavexGetShadowMapFiltering()
try {
    return DisplayConfig().ShadowMapFiltering;
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexGetTrackRender()
try {
    return DisplayConfig().TrackRender == 1;
} catch (...) {
    return ZApiFailure(__func__, false);
}

unsigned long ZavexGetRefreshRate()
try {
    return static_cast<unsigned long>(static_cast<uint32_t>(DisplayConfig().RefreshRate));
} catch (...) {
    return ZApiFailure(__func__, 0);
}

unsigned long ZavexGetBitDepth()
try {
    return static_cast<unsigned long>(DisplayConfig().BitDepth);
} catch (...) {
    return ZApiFailure(__func__, 0);
}

bool ZavexGetForce11Shaders()
try {
    return DisplayConfig().Force11Shaders;
} catch (...) {
    return ZApiFailure(__func__, false);
}

long ZavexSetShadowMapSize(long size)
try {
    DisplayConfig().ShadowMapSize = static_cast<int32_t>(size);
    return size;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}
