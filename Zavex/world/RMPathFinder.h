#pragma once
// RMPathFinder: follows a road-map route. Each Step joins the unit's last reached point to the next gate of
// the route (a walk and the gate after it) with one local search from the path service, so a long path is
// built up over several path-manager updates; the manager appends each leg (the target path) to the
// finder's own path. When the route is done the own path is straightened along clear corridors.
//
// A finder is idle, then busy from Setup until Step reports the route finished (8); the manager then hands
// the own path to the unit and sets the finder idle. Everything runs on the path thread.
#include "ZExport.h"
#include "world/ZPath.h"
#include "world/ZRoadWaypoint.h"
#include "world/ZTerrainPoint.h"

#include <cstdint>

class ZDynamicMap;
class ZLocalPathSource;
class ZRoadMap;

class ZAVEX_API RMPathFinder
{
public:
    static constexpr int StepLeg = 0;
    static constexpr int StepFinished = 8;
    static constexpr int ShortcutDistance = 160; // Manhattan distance below which the goal is tried at once

    RMPathFinder();
    virtual ~RMPathFinder();
    RMPathFinder(const RMPathFinder&) = delete;
    RMPathFinder& operator=(const RMPathFinder&) = delete;

    // Stores the route (borrowed records, count of them) and the request; empties the own path.
    void Setup(ZRoadMap* roadMap, ZRoadWaypoint* waypoints, int count, unsigned long strength, unsigned char widthClass,
               ZTerrainPoint& start, ZTerrainPoint& goal, ZPath* target);
    // Computes the next leg into the target path: 0 after a leg, 8 when the route is finished. *kind (when
    // given) receives the kind of the current record.
    int Step(int* kind);
    // Removes, from each point on, the points up to the farthest later point in a clear corridor. The first
    // and last points always stay.
    void Straighten();
    // True when a unit of this finder's width class can go straight from a to b: both inside the map and
    // enterable, and every tile within the class's half size of each step between them enterable.
    bool LineClear(const ZTerrainPoint& a, const ZTerrainPoint& b);
    // Slides gate record i along its sector border towards the straight line from the walk before it to the
    // goal, as far as free tiles allow.
    void AdjustGate(int i);

    void SetGrid(int width, int height, const unsigned char* costs);
    void SetDynamicMap(ZDynamicMap* map) { m_DynamicMap = map; }
    void SetTargetPath(ZPath* path) { m_Target = path; }
    void SetWidthClass(unsigned char widthClass) { m_WidthClass = widthClass; }
    ZPath* GetTargetPath() const { return m_Target; }
    ZPath* GetPath() { return &m_Path; }

    // The path service that runs the local searches (borrowed).
    void SetOwner(ZLocalPathSource* owner) { m_Owner = owner; }
    ZLocalPathSource* GetOwner() const { return m_Owner; }
    bool IsBusy() const { return m_Busy; }
    void SetBusy(bool busy) { m_Busy = busy; }

    int GetCurrentIndex() const { return m_Index; }
    bool HasReached() const { return m_ReachedX >= 0; }
    ZTerrainPoint GetLastReached() const { return ZTerrainPoint(m_ReachedX, m_ReachedY); }

private:
    // Whether any tile (x0..x1, y) stops the mover.
    bool RowBlocked(int x0, int x1, int y, unsigned long moverId) const;
    // Whether any tile (x, y0..y1) stops the mover.
    bool ColumnBlocked(int x, int y0, int y1, unsigned long moverId) const;
    bool CantGo(int x, int y, unsigned long moverId) const;
    unsigned long MoverId() const;
    bool TileFree(int x, int y) const;

    bool m_Busy = false;
    ZLocalPathSource* m_Owner = nullptr;
    ZPath m_Path;
    int m_Width = 0;
    int m_Height = 0;
    const unsigned char* m_Costs = nullptr;
    ZDynamicMap* m_DynamicMap = nullptr;
    ZRoadWaypoint* m_Route = nullptr;
    int32_t m_Count = 0;
    int32_t m_Index = 0;
    unsigned long m_Strength = 0;
    unsigned char m_WidthClass = 0;
    ZTerrainPoint m_Start;
    ZTerrainPoint m_Goal;
    ZPath* m_Target = nullptr;
    int32_t m_ReachedX = -1;
    int32_t m_ReachedY = -1;
    ZRoadMap* m_RoadMap = nullptr;
};
