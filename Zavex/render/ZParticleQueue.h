#pragma once
// ZParticleQueue: the particle systems to draw in this frame, a lazy singleton. Systems queue themselves while
// the scene passes draw their nodes (ZParticleSystem::Render); the effect manager queues its running effects
// and then draws the whole queue once, in the order of queuing, after setting the device up for particles.
// The facade empties it at the start of every scene render.
//
// The queue owns none of the systems it lists: each entry points at the element that its system owns, and a
// system that is destroyed takes its entries out (Forget), so the queue never draws a dead system.
// Main thread only.
#include "ZExport.h"
#include "core/ZSingleton.h"

#include <vector>

class ZRenderDevice;
struct ZParticleQueueElement;

class ZAVEX_API ZParticleQueue : public ZSingleton<ZParticleQueue>
{
public:
    ZParticleQueue();
    ZParticleQueue(const ZParticleQueue&) = delete;
    ZParticleQueue& operator=(const ZParticleQueue&) = delete;

    /* 0 */ virtual ~ZParticleQueue();
    // RealRender(device, &element matrix) of the system of every element, in queuing order; elements
    // without a system are skipped. Returns 0.
    /* 1 */ virtual long Render(ZRenderDevice* device);

    // Appends the element (borrowed); null is ignored. An element queued twice is drawn twice.
    void Add(ZParticleQueueElement* element);
    // Empties the queue.
    void Reset();
    long GetCount() const { return static_cast<long>(m_Elements.size()); }
    ZParticleQueueElement* GetElement(long index) const; // borrowed; null outside the queue

    // Takes every entry of element out of the queue, when a queue exists.
    static void Forget(const ZParticleQueueElement* element);

private:
    std::vector<ZParticleQueueElement*> m_Elements;
};

template <> ZAVEX_API ZParticleQueue* ZSingleton<ZParticleQueue>::Instance;
