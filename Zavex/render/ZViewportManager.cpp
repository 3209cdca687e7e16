/*
 * Keeps the owned viewports in a vector and remembers the last one found by id. Each path that
 * deletes a viewport also clears the cached pointer when it could refer to it.
 */
#include "render/ZViewportManager.h"

#include "render/ZViewport.h"

#include <algorithm>

ZViewportManager::ZViewportManager()
    : m_CachedViewport(nullptr)
{}

ZViewportManager::~ZViewportManager()
{
    DestroyAll();
}

void ZViewportManager::AddViewort(ZViewport* viewport)
{
    if (viewport)
        m_Viewports.push_back(viewport);
}

ZViewport* ZViewportManager::GetViewport(long index) const
{
    if (index < 0 || index >= ViewportCount())
        return nullptr;
    return m_Viewports[static_cast<size_t>(index)];
}

ZViewport* ZViewportManager::GetViewportByID(uint32_t id)
{
    // When two viewports share an id, the cached one wins over list order. A failed search leaves
    // the cache as it was.
    if (m_CachedViewport && m_CachedViewport->GetID() == id)
        return m_CachedViewport;
    for (ZViewport* viewport : m_Viewports) {
        if (viewport->GetID() == id) {
            m_CachedViewport = viewport;
            return viewport;
        }
    }
    return nullptr;
}

void ZViewportManager::Destroy(uint32_t id)
{
    const auto found = std::find_if(m_Viewports.begin(), m_Viewports.end(),
                                    [id](const ZViewport* viewport) { return viewport->GetID() == id; });
    if (found == m_Viewports.end())
        return;
    ZViewport* viewport = *found;
    m_Viewports.erase(found);
    // Otherwise the next lookup would read the id of a deleted viewport.
    if (m_CachedViewport == viewport)
        m_CachedViewport = nullptr;
    delete viewport;
}

void ZViewportManager::DestroyAll()
{
    std::vector<ZViewport*> viewports;
    // The swap empties the member list before the first delete, so it never holds a deleted
    // viewport.
    viewports.swap(m_Viewports);
    m_CachedViewport = nullptr;
    for (ZViewport* viewport : viewports)
        delete viewport;
}
