#pragma once
// ZPath: a growable array of ZTerrainPoint with the length of each segment and of the whole path. The path
// finders write paths, the path manager pools them (a pooled path also carries the road-map route of its
// request) and the units copy and follow them. A path is never copied by value.
//
// Storage grows by 100 points at a time in AddPoint and to what is needed in Merge; Clear and Release keep
// the storage, so a pooled or scratch path stops allocating once it has reached its largest size.
#include "ZExport.h"
#include "world/ZRoadWaypoint.h"
#include "world/ZTerrainPoint.h"

#include <cstdint>

class ZMovableEntity;
class ZPathManager;

class ZAVEX_API ZPath
{
public:
    static constexpr int MaxRoute = 256; // road-map records a pooled path carries
    static constexpr uint32_t Growth = 100;

    // No storage.
    ZPath();
    // Room for capacity points (none when the allocation fails or capacity is not positive).
    explicit ZPath(int capacity);
    virtual ~ZPath();
    ZPath(const ZPath&) = delete;
    ZPath& operator=(const ZPath&) = delete;

    // Empties the path: count, unit, busy flag, route count, append flag and length to 0. Storage, capacity
    // and owner stay. Release does the same; it gives a pooled path back to its pool.
    void Clear();
    void Release() { Clear(); }

    // Appends (x, y). A full path grows by 100 points; when that allocation fails nothing is added.
    // The new point's length is its distance to the previous point (left as stored for the first point).
    void AddPoint(unsigned long x, unsigned long y);

    // Appends other's points from index `from` on (all fields copied), skipping other's point `from` when
    // it repeats this path's last point. The lengths of this path's points are recomputed, and so is the
    // length of every appended point that has a predecessor. Takes other's owner when this path has none.
    // False only when growing fails (the path is then unchanged); an empty other, or `from` past its end,
    // changes nothing and gives true.
    bool Merge(ZPath& other, unsigned long from);

    // Points. Index below GetCapacity(); points at and past GetCount() hold whatever was written last.
    uint32_t GetCount() const { return m_Count; }
    // Sets the number of points in use (at most the capacity). Lengths are not recomputed.
    void SetCount(uint32_t count) { m_Count = count <= m_Capacity ? count : m_Capacity; }
    uint32_t GetCapacity() const { return m_Capacity; }
    ZTerrainPoint* GetPoints() { return m_Points; }
    const ZTerrainPoint* GetPoints() const { return m_Points; }
    ZTerrainPoint& operator[](uint32_t i) { return m_Points[i]; }
    const ZTerrainPoint& operator[](uint32_t i) const { return m_Points[i]; }
    // Sum of the segment lengths.
    float GetLength() const { return m_Length; }

    // The unit the path is for (borrowed).
    ZMovableEntity* GetUnit() const { return m_Unit; }
    void SetUnit(ZMovableEntity* unit) { m_Unit = unit; }
    // What the request recorded of its unit on the main thread: its object id and whether it only has to
    // come close to the goal. The path thread reads these instead of asking the unit.
    void SetMover(unsigned long id, bool goingClose)
    {
        m_MoverID = id;
        m_GoingClose = goingClose;
    }
    unsigned long GetMoverID() const { return m_MoverID; }
    bool IsGoingClose() const { return m_GoingClose; }
    // Set while the path manager uses a pooled path.
    bool IsBusy() const { return m_Busy != 0; }
    void SetBusy(bool busy) { m_Busy = busy ? 1 : 0; }
    // The manager that made the path (borrowed).
    ZPathManager* GetOwner() const { return m_Owner; }
    void SetOwner(ZPathManager* owner) { m_Owner = owner; }
    // The road-map route of a pooled path's request: MaxRoute records and the number in use.
    ZRoadWaypoint* GetRoute() { return m_Route; }
    const ZRoadWaypoint* GetRoute() const { return m_Route; }
    int32_t GetRouteCount() const { return m_RouteCount; }
    int32_t* GetRouteCountPtr() { return &m_RouteCount; }
    void SetRouteCount(int32_t count) { m_RouteCount = count; }
    // The unit appends the points to its current path instead of replacing it.
    bool IsAppend() const { return m_Append != 0; }
    void SetAppend(bool append) { m_Append = append ? 1 : 0; }

private:
    // Moves the points into new storage of `capacity` points; false (nothing changed) when that fails.
    bool Reallocate(uint32_t capacity);

    ZTerrainPoint* m_Points = nullptr;
    uint32_t m_Word0 = 0;
    uint32_t m_Word1 = 0;
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
    ZMovableEntity* m_Unit = nullptr;
    unsigned long m_MoverID = 0;
    bool m_GoingClose = false;
    int32_t m_Busy = 0;
    ZPathManager* m_Owner = nullptr;
    ZRoadWaypoint m_Route[MaxRoute];
    int32_t m_RouteCount = 0;
    int32_t m_Append = 0;
    float m_Length = 0.0f;
};
