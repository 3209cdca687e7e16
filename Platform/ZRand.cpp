/*
 * Steps a wrapping 32-bit state per thread; seed 1 first gives 41 (2745024 >> 16).
 */
#include "ZRand.h"

#include <cstdint>

namespace {
thread_local uint32_t t_randState = 1;
}

int ZRand()
{
    t_randState = t_randState * 214013u + 2531011u;
    return static_cast<int>((t_randState >> 16) & 0x7FFF);
}

void ZSRand(unsigned int seed)
{
    t_randState = seed;
}
