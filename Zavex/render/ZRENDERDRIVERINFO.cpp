/*
 * Assigns one driver record to another field by field.
 */
#include "render/ZRENDERDRIVERINFO.h"

ZRENDERDRIVERINFO& ZRENDERDRIVERINFO::operator=(const ZRENDERDRIVERINFO& other)
{
    // A field added to the struct must be added here too; otherwise assignment keeps the target's
    // old value while the defaulted copy constructor copies the new one.
    Adapter = other.Adapter;
    VendorId = other.VendorId;
    DeviceId = other.DeviceId;
    Revision = other.Revision;
    ScreenWidth = other.ScreenWidth;
    ScreenHeight = other.ScreenHeight;
    ColorBits = other.ColorBits;
    DepthBits = other.DepthBits;
    RefreshRate = other.RefreshRate;
    FullScreen = other.FullScreen;
    ShaderVersion = other.ShaderVersion;
    MaxTextureWidth = other.MaxTextureWidth;
    MaxTextureHeight = other.MaxTextureHeight;
    ShadowMapSize = other.ShadowMapSize;
    Flags = other.Flags;
    return *this;
}
