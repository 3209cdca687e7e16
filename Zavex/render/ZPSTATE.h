#pragma once
// ZPSTATE: the play state that particle emitters and particle systems report.
#include <cstdint>

enum ZPSTATE : uint32_t
{
    ZPS_STOPPED = 2, // stopped, or finished: nothing emits and no particle lives
    ZPS_PLAYING = 3, // emitting, or particles still live
    ZPS_PAUSED = 4,  // a paused particle system
};
