#pragma once
// ZFormation: the rules that lay units out on the ground, apart from players and the scene so that they
// test on their own.
//
// Layout computes one slot (ground point and facing) per unit from a formation type, a spacing, an origin
// and a facing. A local point (x, z) of a layout stands at world x = X0 + x d.z + z d.x, world
// z = Z0 - x d.x + z d.z: local z points along the facing d, local x across it. Ground units are taken widest
// first (equal widths keep their order), aircraft last in a file 20 apart along local z. Units outside the
// formation (not selected, with selectedOnly) keep their present place and facing as their slot.
//
// StartArea is the geometry of start placement: the rectangle 6 inside the start region, the facing from the
// region's centre to the middle of the map (256, 256), and the front point where the line through the
// rectangle's centre along the facing leaves the rectangle nearest to the middle of the map. A rectangle too
// small for any crossing to count takes its centre as the front point.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "units/ZUnitTypes.h"

#include <vector>

class ZAVEX_API ZFormation
{
public:
    static constexpr float CircleTurn = 6.28f;
    static constexpr float AircraftGap = 20.0f;
    static constexpr float StartInset = 6.0f;
    static constexpr float StartSpacing = 2.0f;
    static constexpr float StartAircraftHeight = 42.0f;
    static constexpr float MoveAircraftHeight = 45.0f;

    struct Unit
    {
        float width = 0.0f;
        float length = 0.0f;
        bool aircraft = false;
        bool selected = false;
        float x = 0.0f; // present ground position
        float z = 0.0f;
        ZVector3 direction; // present orientation
    };
    struct Slot
    {
        float x = 0.0f;
        float z = 0.0f;
        ZVector3 direction;
    };
    struct Area
    {
        float xLow = 0.0f, xHigh = 0.0f, zLow = 0.0f, zHigh = 0.0f;
        ZVector3 facing;
        float frontX = 0.0f, frontZ = 0.0f;
    };

    // Fills one slot per unit (same positions as units) and returns the number laid out (the formation
    // count). random gives integers 0..32767; only the circle uses it, to shuffle its ground units.
    static int Layout(const std::vector<Unit>& units, E_FORMATION_TYPE type, float spacing, float originX,
                      float originZ, ZVector3 facing, bool selectedOnly, std::vector<Slot>& slots, int (*random)());

    // The start placement geometry of a region with corners min and max; false when the corners coincide.
    static bool StartArea(const ZVector3& min, const ZVector3& max, Area& out);
    // Whether (x, z) lies in the area's rectangle, bounds included.
    static bool InArea(const Area& area, float x, float z)
    {
        return x >= area.xLow && x <= area.xHigh && z >= area.zLow && z <= area.zHigh;
    }
};
