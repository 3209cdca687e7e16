#pragma once
// ZHUDLayout: what the HUD shows, worked out apart from drawing it: the clock and countdown lines, the cell
// of the pointer strip, the colours of the obstacle debug view and the part of it a quadrant shows.
#include "ZExport.h"
#include "core/ZRect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZHUDLayout {
constexpr float ReinforcementDelay = 300.0f;
constexpr float SpecialForcesDelay = 240.0f;
constexpr int CursorSize = 32;

// "label: MM:SS" of the whole seconds (truncated, never below 0), each part with at least two digits.
ZAVEX_API std::string ClockLine(const char* label, float seconds);

// The state the mission clock block shows; a countdown below 0 is not shown.
struct ClockState
{
    float GameTime = 0.0f;
    bool ReinforcementWaiting = false; // counter set and its button disabled
    bool SpecialForcesWaiting = false;
    float SatelliteLeft = -1.0f;
    float IntelligenceLeft = -1.0f;
};
// The block's lines from the bottom up: the mission time, then the reinforcement and special-forces
// countdowns (while the game time is below their delays), the satellite and the intelligence.
ZAVEX_API std::vector<std::string> ClockLines(const ClockState& state);

// The cell of the pointer strip: column animation index, row pointer kind, pixels 1 to 32 of the cell.
ZAVEX_API ZRect PointerCell(int32_t animIndex, int32_t pointerKind);

// A pixel of the obstacle debug view (4 bits each of alpha, red, green, blue) for a ground obstacle tile
// word and the terrain tile's obstacle bit.
ZAVEX_API uint16_t ObstaclePixel(uint32_t tileWord, bool terrainObstacle);
// The part of the 512 x 512 picture a quadrant (1 to 4) shows; anything else shows it whole.
ZAVEX_API ZRect ObstacleSource(int32_t quadrant);
} // namespace ZHUDLayout
