#pragma once
// ZMiniMap: the map's fog of war and the small minimap picture, kept as 16-bit ARGB4444 images (four 4-bit
// channels from the top: alpha, red, green, blue; pixel (column c, row r) at r * width + c).
//
//   fog image    512 x 512, one pixel per tile; the terrain, mesh and decal effects receive it as "FogOfWar"
//   small image  size x size (128 for the map's minimap); the GUI's minimap view shows it. It is the map
//                turned by half a turn: world x and z both run from its right and bottom edges leftwards/up.
//
// Each image has a base (what the human side has explored) and a working copy rebuilt by UpdateMiniMap from
// the base, the human side's sight circles, the units, land mines, special-option targets, mission-goal
// areas and the pings of units under attack. UpdateMiniMap also decides which units of other sides are in
// sight now (object flags 0x300). The map's Render uploads the working images into the two textures.
//
// Clipping: the circle bounds are class-wide and follow the camera's movement range (each limit rounded to
// the nearest integer, and shifted right by 2 for the small image). They are clamped to the images, so a
// range beyond the map never makes a circle write outside its image. Dots and goal pixels are written only
// inside the image, and a goal area is walked only over the map's tiles, however far it reaches.
//
// Layout: the fog texture is the first field; drawers of other modules get it through IMapGround.
// The units, their flags and alerts, the mines and the strike targets are read through IMiniMapUnits.
// Main thread only.
#include "ZExport.h"

#include <cstddef>
#include <cstdint>

class ZRenderDevice;
class ZTexture;

class ZAVEX_API ZMiniMap
{
public:
    static constexpr uint32_t FogSize = 512;

    // Pixel values.
    static constexpr uint16_t FogNeverSeen = 0xF777;
    static constexpr uint16_t FogSeenBefore = 0xFBBB;
    static constexpr uint16_t Clear = 0xFFFF; // fog seen now; the menu; special-option markers
    static constexpr uint16_t SmallNeverSeen = 0xB000;
    static constexpr uint16_t SmallSeenBefore = 0x7000;
    static constexpr uint16_t SmallSeenNow = 0x0000;
    static constexpr uint16_t HumanDot = 0xA0A0;
    static constexpr uint16_t NeutralDot = 0xF00F;
    static constexpr uint16_t EnemyDot = 0xFF00;
    static constexpr uint16_t SelectedDot = 0xF0F0;
    static constexpr uint16_t DisabledDot = 0xAAAA;
    static constexpr uint16_t MineDot = 0xFFF0;
    static constexpr uint16_t PingColour = 0x7BB0;
    static constexpr uint16_t GoalTint = 0xF0AF;
    static constexpr float GoalBlend = 0.15f;

    // Creates the small texture (size x size) and then the fog texture (512 x 512) on the device (flag 1;
    // a null device or a failed creation leaves the texture null), allocates the images and fills the fog
    // base with FogNeverSeen and the small base with SmallNeverSeen. Sizes outside 1..512 become 128.
    ZMiniMap(unsigned long size, ZRenderDevice* device);
    // Images and textures are the minimap's own; nothing copies a minimap.
    ZMiniMap(const ZMiniMap&) = delete;
    ZMiniMap& operator=(const ZMiniMap&) = delete;
    // Releases both textures and frees the images.
    ~ZMiniMap();

    // The small working image (size x size pixels); borrowed.
    short* GetBuffer() { return reinterpret_cast<short*>(m_SmallWork); }
    const uint16_t* GetSmallImage() const { return m_SmallWork; }
    const uint16_t* GetSmallBase() const { return m_SmallBase; }
    const uint16_t* GetFogImage() const { return m_FogWork; }
    const uint16_t* GetFogBase() const { return m_FogBase; }
    ZTexture* GetFogTexture() const { return m_FogTexture; }     // borrowed
    ZTexture* GetSmallTexture() const { return m_SmallTexture; } // borrowed
    unsigned long GetSize() const { return m_Size; }

    // A filled circle into the fog working image in colour and, when both, into the fog base in remembered.
    void DrawCircle16(int cx, int cy, int r, short colour, short remembered, bool both);
    // The same into the small working image and, when both, the small base.
    void DrawCircle32(int cx, int cy, int r, short colour, short remembered, bool both);

    // Rebuilds both working images and the units' visibility flags from the scene (see the banner).
    void UpdateMiniMap();

    // Recomputes the class-wide clipping bounds from the camera's movement range.
    static void UpdateClipBounds();
    // Per-channel blend of two ARGB4444 pixels: old + trunc((new - old) * amount).
    static uint16_t BlendARGB4444(uint16_t oldPixel, uint16_t newPixel, float amount);

    // Class-wide clipping bounds (inclusive): the fog image's columns and rows, and the small image's.
    static int32_t FogMinX, FogMaxX, FogMinZ, FogMaxZ;
    static int32_t SmallMinX, SmallMaxX, SmallMinZ, SmallMaxZ;

    // The small texture that ZMap::Render published last for the GUI's minimap view (borrowed; null while
    // no map draws).
    static ZTexture* ViewTexture;

private:
    // One filled circle into image (width x width) and, when base is not null, into base.
    static void FillCircle(uint16_t* image, uint16_t* base, uint32_t width, int cx, int cy, int r, uint16_t colour,
                           uint16_t remembered, int minX, int maxX, int minZ, int maxZ);
    // A 2 x 2 dot into the small working image, clipped to it.
    void Dot(int column, int row, uint16_t colour);
    void SetSmallPixel(int column, int row, uint16_t colour);
    uint16_t SmallPixel(int column, int row) const;
    // Small-image positions of world (x, z).
    int CircleColumn(float x) const;
    int DotColumn(float x) const;
    int AreaColumn(float x) const;

    ZTexture* m_FogTexture; // first field: part of the published layout
    uint16_t* m_SmallBase;
    uint16_t* m_SmallWork;
    ZTexture* m_SmallTexture;
    uint16_t* m_FogBase;
    uint16_t* m_FogWork;
    uint32_t m_Size;
    ZRenderDevice* m_Device; // borrowed
};
