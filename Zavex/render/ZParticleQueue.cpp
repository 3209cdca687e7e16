/*
 * Keeps the frame's list of particle systems to draw and draws them in the order they were added.
 * It stores bare pointers to elements that the systems own, so a system that goes away must call
 * Forget before its element dies.
 */
#include "render/ZParticleQueue.h"

#include "render/ZParticleQueueElement.h"
#include "render/ZParticleSystem.h"

#include <algorithm>

template <> ZAVEX_API ZParticleQueue* ZSingleton<ZParticleQueue>::Instance = nullptr;

ZParticleQueue::ZParticleQueue() = default;

ZParticleQueue::~ZParticleQueue() = default;

long ZParticleQueue::Render(ZRenderDevice* device)
{
    // Indexed: drawing never queues, but an entry may be forgotten meanwhile.
    for (size_t i = 0; i < m_Elements.size(); ++i) {
        ZParticleQueueElement* element = m_Elements[i];
        if (element && element->System)
            element->System->RealRender(device, &element->Matrix);
    }
    return 0;
}

void ZParticleQueue::Add(ZParticleQueueElement* element)
{
    if (element)
        m_Elements.push_back(element);
}

void ZParticleQueue::Reset()
{
    m_Elements.clear();
}

ZParticleQueueElement* ZParticleQueue::GetElement(long index) const
{
    // The sign is tested first, because a negative index cast to size_t would become a huge one.
    if (index < 0 || static_cast<size_t>(index) >= m_Elements.size())
        return nullptr;
    return m_Elements[static_cast<size_t>(index)];
}

void ZParticleQueue::Forget(const ZParticleQueueElement* element)
{
    // Instance is read directly, so a dying system does not create a queue just to leave it.
    ZParticleQueue* queue = Instance;
    if (!queue || !element)
        return;
    std::vector<ZParticleQueueElement*>& elements = queue->m_Elements;
    elements.erase(std::remove(elements.begin(), elements.end(), element), elements.end());
}
