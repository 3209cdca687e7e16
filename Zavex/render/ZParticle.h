#pragma once
// ZParticle: one record of a particle emitter's fixed pool. Live records are threaded into a doubly linked
// list from the newest (the emitter's head) to the oldest (its tail); a record is free when alive is 0. A
// new pool is zero-filled.
#include "core/ZVector3.h"

#include <cstdint>

struct ZParticle
{
    ZParticle* next;   // toward older particles
    ZParticle* prev;   // toward newer particles
    uint32_t alive;    // 1 or 0
    ZVector3 position; // world space
    float age;         // seconds
    ZVector3 push;     // force added every update
    ZVector3 velocity;
    float mass;
    float size;     // half the quad's edge in world units
    uint32_t frame; // texture frame index
};
