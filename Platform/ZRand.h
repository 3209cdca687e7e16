#pragma once
// The engine's random generator: a linear congruential generator (state = state * 214013 + 2531011,
// result = (state >> 16) & 0x7FFF), one state per thread, seed 1.
// Every engine and game random number comes from here; formulas divide by ZRAND_MAX (32767).
#include "ZExport.h"

constexpr int ZRAND_MAX = 0x7FFF;

ZAVEX_API int ZRand();
ZAVEX_API void ZSRand(unsigned int seed);
