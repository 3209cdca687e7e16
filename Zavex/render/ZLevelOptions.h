#pragma once
// Special options a level may grant, and the weather flags of the facade.
#include <cstdint>

enum ZSPECIAL_OPTION : int32_t
{
    AirStrike = 0,
    Artillery = 1,
    LaserBomb = 2,
    SatelliteReconnaissance = 3,
    Special_forces = 4,
    Reinforcement = 5,
    IntelligenceActivity = 6,
    long_range_missile = 7,
    ZSPECIAL_OPTION_NONE = 8,
};

constexpr int ZSPECIAL_OPTION_COUNT = 8;

// Weather flags: only ever added during a level load, all cleared by a clearing of resources.
enum ZWEATHER : uint32_t
{
    ZWEATHER_SUN = 1,
    ZWEATHER_RAIN = 2,
    ZWEATHER_FOG = 4,
    ZWEATHER_CLOUDS = 8,
    ZWEATHER_THUNDER = 16,
};
