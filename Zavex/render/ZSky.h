#pragma once
// ZSky: the sky behind a level, drawn over the whole view before the terrain, so the view past the map's edge
// shows sky instead of the clear colour. A dome at infinity, coloured by the elevation of the view ray: deep
// blue 45 degrees and more above the horizon, light blue at the horizon, pale haze 45 degrees and more below
// it; nothing is behind it, so the camera cannot look past it. The colour of a screen row is that of the ray
// through the middle of the row (exact for a camera without roll); the rows are drawn as SkyBands bands of
// screen-space vertices whose colours the device blends between the band edges, without depth test or depth
// writes, so everything of the scene drawn after it covers it.
//
// The frame draws it in the scene pass while a level is loaded. Main thread only.
#include "ZExport.h"

#include <cstdint>

class ZCamera;

class ZAVEX_API ZSky
{
public:
    static constexpr int SkyBands = 24;
    static constexpr uint32_t ZenithColour = 0xFF4270B4u;  // 45 degrees and more above the horizon
    static constexpr uint32_t HorizonColour = 0xFF8CB2DAu; // at the horizon
    static constexpr uint32_t HazeColour = 0xFFCEDCE9u;    // 45 degrees and more below it

    // The sky's colour for a view ray elevation radians above the horizon (negative below it): the three
    // colours blended linearly between -45, 0 and 45 degrees, held beyond. Not a number counts as the horizon.
    static uint32_t ColourAt(float elevation);
    // The elevation (radians) of the ray through the middle of a row of the view, row from 0 at the top to 1
    // at the bottom, as camera sees it (its look direction and vertical field of view; a perspective camera).
    static float RowElevation(ZCamera& camera, float row);

    // Draws the sky over the viewport (left, top, width, height in pixels) of the raw device as camera sees
    // it. The render states it changes (depth test and writes, blending, alpha test, culling) are put back;
    // the texture stage states, texture 0, shaders and vertex format are left as set. Nothing without a raw
    // device or for an empty viewport.
    static void Render(ZCamera& camera, float left, float top, float width, float height);
};
