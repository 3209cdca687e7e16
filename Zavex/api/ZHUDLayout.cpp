#include "api/ZHUDLayout.h"

#include <cstdio>

namespace ZHUDLayout {
std::string ClockLine(const char* label, float seconds)
{
    const int whole = seconds > 0.0f ? static_cast<int>(seconds) : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%s: %.2d:%.2d", label, whole / 60, whole % 60);
    return text;
}

std::vector<std::string> ClockLines(const ClockState& state)
{
    std::vector<std::string> lines{ClockLine("Mission time", state.GameTime)};
    if (state.ReinforcementWaiting && state.GameTime < ReinforcementDelay)
        lines.push_back(ClockLine("Reinforcement", ReinforcementDelay - state.GameTime));
    if (state.SpecialForcesWaiting && state.GameTime < SpecialForcesDelay)
        lines.push_back(ClockLine("Special forces", SpecialForcesDelay - state.GameTime));
    if (state.SatelliteLeft >= 0.0f)
        lines.push_back(ClockLine("Satellite", state.SatelliteLeft));
    if (state.IntelligenceLeft >= 0.0f)
        lines.push_back(ClockLine("Intelligence", state.IntelligenceLeft));
    return lines;
}

ZRect PointerCell(int32_t animIndex, int32_t pointerKind)
{
    const int32_t left = animIndex * CursorSize;
    const int32_t top = pointerKind * CursorSize;
    return ZRect(left + 1, top + 1, left + CursorSize, top + CursorSize);
}

uint16_t ObstaclePixel(uint32_t tileWord, bool terrainObstacle)
{
    constexpr uint32_t CountMask = 7u << 20;
    constexpr uint32_t Moving = 1u << 23;
    constexpr uint32_t Waiting = 1u << 24;
    if ((tileWord & CountMask) == 0)
        return terrainObstacle ? 0x6F00 : 0x6000;
    if ((tileWord & (Moving | Waiting)) == 0)
        return 0xFFFF;
    return (tileWord & Waiting) ? 0xF00F : 0xF0F0;
}

ZRect ObstacleSource(int32_t quadrant)
{
    switch (quadrant) {
    case 1:
        return ZRect(0, 0, 256, 256);
    case 2:
        return ZRect(256, 0, 512, 256);
    case 3:
        return ZRect(0, 256, 256, 512);
    case 4:
        return ZRect(256, 256, 512, 512);
    default:
        return ZRect(0, 0, 512, 512);
    }
}
} // namespace ZHUDLayout
