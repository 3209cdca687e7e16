#pragma once
// The seed the rain gives the engine's random generator when it is made (ZRain's constructor): the calendar
// time in seconds, or what a source set here returns. A program that replays a seeded run sets a fixed
// source, so a level with rain does not make the run depend on when it ran. Main thread only.
#include "ZExport.h"

#include <cstdint>

using ZRainSeedSource = uint32_t (*)();

// nullptr goes back to the calendar time.
ZAVEX_API void ZRainSetSeedSource(ZRainSeedSource source);
ZAVEX_API uint32_t ZRainSeed();
