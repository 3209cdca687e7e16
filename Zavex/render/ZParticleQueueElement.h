#pragma once
// ZParticleQueueElement: one entry of the particle queue: the particle system to draw (borrowed) and the
// world matrix it was queued with. Each particle system owns the element it queues.
#include "core/ZMatrix4.h"

class ZParticleSystem;

struct ZParticleQueueElement
{
    ZParticleSystem* System = nullptr;
    ZMatrix4 Matrix; // the identity at first

    ZParticleQueueElement() = default;
    ZParticleQueueElement(const ZParticleQueueElement& other) = default;
    ZParticleQueueElement& operator=(const ZParticleQueueElement& other) = default;
};
