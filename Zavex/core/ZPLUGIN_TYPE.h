#pragma once
// ZPLUGIN_TYPE: the kind of class a plug-in class descriptor creates. The values are part of the plug-in
// contract (a descriptor reports one with PluginType).
#include <cstdint>

enum ZPLUGIN_TYPE : int32_t
{
    ZPLUGIN_GEOMETRY_IO = 0, // instances are ZGeometryIO importers of level and mesh files
    ZPLUGIN_RENDER = 1,      // instances are ZRenderDriver
    ZPLUGIN_RESERVED = 2,    // accepted and listed, never asked for
};

constexpr int ZPLUGIN_TYPE_COUNT = 3;
