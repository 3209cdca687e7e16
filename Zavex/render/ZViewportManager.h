#pragma once
// ZViewportManager: the facade's list of viewports, in insertion order, with a one-entry cache of the
// viewport found last by id. The manager owns its viewports and deletes them with itself, in DestroyAll and
// in Destroy. Main thread only.
#include "ZExport.h"

#include <cstdint>
#include <vector>

class ZViewport;

class ZAVEX_API ZViewportManager
{
public:
    ZViewportManager();
    ZViewportManager(const ZViewportManager&) = delete;
    ZViewportManager& operator=(const ZViewportManager&) = delete;
    // Deletes every viewport.
    virtual ~ZViewportManager();

    // Appends viewport (owned from now on; null is ignored).
    void AddViewort(ZViewport* viewport);
    long ViewportCount() const { return static_cast<long>(m_Viewports.size()); }
    // Null when index is not below the count. Borrowed.
    ZViewport* GetViewport(long index) const;
    // The first viewport with that id (the cached one when its id matches), or null. Borrowed.
    ZViewport* GetViewportByID(uint32_t id);
    // Removes and deletes the first viewport with that id; nothing when none has it.
    void Destroy(uint32_t id);
    // Deletes every viewport and forgets the cached one.
    void DestroyAll();

protected:
    std::vector<ZViewport*> m_Viewports;
    ZViewport* m_CachedViewport; // borrowed
};
