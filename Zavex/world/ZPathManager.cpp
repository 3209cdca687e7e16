#include "world/ZPathManager.h"

#include "core/ZLog.h"
#include "units/ZMovableEntity.h"
#include "world/RMPathFinder.h"
#include "world/ZDynamicMap.h"
#include "world/ZMap.h"
#include "world/ZPath.h"
#include "world/ZPathMapSource.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <new>
#include <system_error>

template<> ZAVEX_API ZPathManager* ZSingleton<ZPathManager>::Instance = nullptr;

namespace
{
// The terrain map as the path manager reads it.
class ZTerrainPathSource final : public ZPathMapSource
{
public:
    explicit ZTerrainPathSource(ZMap* map) : m_map(map) {}

    long GetWidth() override { return static_cast<long>(m_map->GetMapWidth()); }
    long GetHeight() override { return static_cast<long>(m_map->GetMapHeight()); }
    unsigned char GetTileHeight(long x, long y) override { return m_map->GetTileHeight(x, y); }
    bool GetTile(long x, long y, bool& blocked) override { return m_map->GetTile(x, y, blocked); }
    ZDynamicMap* GetDynamicMap() override { return m_map->GetDynamicMap(); }
    ZDynamicMap* GetAirDynamicMap() override { return m_map->GetAirDynamicMap(); }

private:
    ZMap* m_map;
};

constexpr int TileCount = ZPathManager::MapSide * ZPathManager::MapSide;
} // namespace

ZPathManager::FinderSlot::FinderSlot() = default;

ZPathManager::FinderSlot::~FinderSlot() = default;

ZPathManager::ZPathManager()
    : m_costMap(new (std::nothrow) unsigned char[TileCount]()), m_staticObstacles(TileCount)
{
    for (auto& roadMap : m_roadMaps)
        roadMap.reset(new (std::nothrow) ZRoadMap());
}

ZPathManager::~ZPathManager()
{
    StopPathThread();
}

uint8_t ZPathManager::WidthClassOf(float width, bool aircraft)
{
    if (aircraft || !(width >= 1.0f))
        return 0;
    if (width >= 4.0f)
        return 3;
    return static_cast<uint8_t>(width);
}

ZPathManager::UnitInfo ZPathManager::InfoOf(ZMovableEntity* unit)
{
    UnitInfo info;
    if (unit)
    {
        info.widthClass = WidthClassOf(unit->GetWidth(), false);
        info.aircraft = unit->GetEntityID() == ENTID_AIR;
        info.strength = static_cast<uint32_t>(unit->GetStrength());
    }
    return info;
}

// ---------------------------------------------------------------------------------------------------------
// Main thread

ZPMRV ZPathManager::FindPath(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit)
{
    if (!unit)
        return PM_FAIL;
    const UnitInfo info = InfoOf(unit);
    for (ZPathRequest& slot : m_requests)
    {
        uint8_t expected = ZPathRequest::Free;
        if (!slot.used.compare_exchange_strong(expected, ZPathRequest::Claimed, std::memory_order_acquire,
                                               std::memory_order_relaxed))
            continue;
        slot.start = start;
        slot.goal = goal;
        slot.unit = unit;
        slot.widthClass = info.widthClass;
        slot.aircraft = info.aircraft;
        slot.strength = info.strength;
        slot.used.store(ZPathRequest::Queued, std::memory_order_release);
        m_queued.fetch_add(1, std::memory_order_release);
        {
            // Taking the lock orders this request before a path thread that is about to wait.
            std::lock_guard<std::mutex> lock(m_wakeMutex);
        }
        m_wake.notify_one();
        return PM_OK;
    }
    return PM_FAIL;
}

int ZPathManager::DeliverPaths()
{
    {
        std::lock_guard<std::mutex> lock(m_doneMutex);
        m_draining.swap(m_done);
    }
    for (const Delivery& delivery : m_draining)
        HandOver(delivery.unit, delivery.path);
    const int delivered = static_cast<int>(m_draining.size());
    {
        std::lock_guard<std::mutex> lock(m_doneMutex);
        for (const Delivery& delivery : m_draining)
            if (delivery.path)
            {
                delivery.path->Clear();
                m_spareDeliveries.push_back(delivery.path);
            }
    }
    m_draining.clear();
    return delivered;
}

void ZPathManager::HandOver(ZMovableEntity* unit, ZPath* path)
{
    if (path)
        unit->AttachPath(path);
    else
        unit->PathNotFound();
}

bool ZPathManager::StartPathThread(ZMap* map)
{
    StopPathThread();
    if (!map)
        return false;
    m_terrainSource.reset(new (std::nothrow) ZTerrainPathSource(map));
    m_terrainMap = m_terrainSource ? map : nullptr;
    return m_terrainSource && Launch(m_terrainSource.get());
}

bool ZPathManager::StartPathThread(ZPathMapSource* map)
{
    StopPathThread();
    return map && Launch(map);
}

bool ZPathManager::Launch(ZPathMapSource* map)
{
    m_stop.store(false, std::memory_order_release);
    try
    {
        m_thread = std::thread(&ZPathManager::PathThreadMain, this, map);
    }
    catch (const std::system_error& error)
    {
        ZLog::ReportError("ZPathManager: the path thread could not be started (%s)", error.what());
        return false;
    }
    return true;
}

void ZPathManager::RequestStop()
{
    m_stop.store(true, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
    }
    m_wake.notify_all();
}

void ZPathManager::StopPathThread()
{
    RequestStop();
    if (m_thread.joinable())
    {
        const auto begin = std::chrono::steady_clock::now();
        m_thread.join();
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
        if (waited > SlowJoinMs)
            ZLog::ReportError("ZPathManager: the path thread took %lld ms to stop", static_cast<long long>(waited));
    }
    Clear();
    m_terrainSource.reset();
    m_terrainMap = nullptr;
    m_stop.store(false, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------------------
// Path thread

void ZPathManager::PathThreadMain(ZPathMapSource* map)
{
    LoadFromPMap(map);
    while (!IsStopRequested())
    {
        Update(ThreadBudget);
        if (m_activeFinders != 0 || m_queued.load(std::memory_order_acquire) != 0)
            continue;
        std::unique_lock<std::mutex> lock(m_wakeMutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(IdleWaitMs), [this] {
            return IsStopRequested() || m_queued.load(std::memory_order_acquire) != 0;
        });
    }
    Clear();
}

ZPMRV ZPathManager::LoadFromPMap(ZMap* map)
{
    if (!map)
        return LoadFromPMap(static_cast<ZPathMapSource*>(nullptr));
    if (m_terrainMap != map)
    {
        m_terrainSource.reset(new (std::nothrow) ZTerrainPathSource(map));
        m_terrainMap = m_terrainSource ? map : nullptr;
    }
    return LoadFromPMap(m_terrainSource.get());
}

ZPMRV ZPathManager::LoadFromPMap(ZPathMapSource* map)
{
    m_loaded = false;
    m_map = nullptr;
    m_mapWidth = 0;
    m_mapHeight = 0;
    if (!map || !m_costMap)
        return PM_FAIL;
    for (const auto& roadMap : m_roadMaps)
        if (!roadMap)
            return PM_FAIL;
    const long width = map->GetWidth();
    const long height = map->GetHeight();
    if (width < 1 || height < 1 || width > MapSide || height > MapSide)
        return PM_FAIL;
    m_mapWidth = static_cast<int32_t>(width);
    m_mapHeight = static_cast<int32_t>(height);
    m_map = map;
    m_staticObstacles.Resize(TileCount);
    m_staticObstacles.DisableAll();
    std::fill(m_costMap.get(), m_costMap.get() + TileCount, static_cast<unsigned char>(0));
    m_loaded = true;

    auto abandon = [this] {
        m_loaded = false;
        return PM_FAIL;
    };

    // Aircraft fly over blocked terrain: road map 0 holds only the heaviest scenery of the air map.
    ZBitArray bits(m_staticObstacles);
    if (!BuildRoadMap(0, bits, map->GetAirDynamicMap(), AirBreakableStrength))
        return abandon();

    for (int x = 0; x < m_mapWidth; ++x)
    {
        if (IsStopRequested())
            return abandon();
        for (int y = 0; y < m_mapHeight; ++y)
        {
            m_costMap[Index(x, y)] = std::min<unsigned char>(map->GetTileHeight(x, y), MaxCost);
            bool blocked = false;
            if (map->GetTile(x, y, blocked) && blocked)
                m_staticObstacles.Enable(Index(x, y));
        }
    }

    // A wider class drives through weaker scenery.
    for (int w = 1; w < WidthClasses; ++w)
    {
        bits = m_staticObstacles;
        if (!BuildRoadMap(w, bits, map->GetDynamicMap(), (w - 1) * 5))
            return abandon();
    }
    return PM_OK;
}

bool ZPathManager::BuildRoadMap(int w, ZBitArray& bits, ZDynamicMap* scenery, int threshold)
{
    if (scenery)
        for (int x = 0; x < m_mapWidth; ++x)
        {
            if (IsStopRequested())
                return false;
            for (int y = 0; y < m_mapHeight; ++y)
                if (scenery->BreakableObstacle(x, y) && scenery->GetObjectStrength(x, y) >= threshold)
                    bits.Enable(Index(x, y));
        }
    // Class 0 passes 10, which is no width class: no dilation and no border.
    PreprocessWidth(static_cast<unsigned char>(w == 0 ? 10 : w), 255, bits);
    BlockOffMap(bits);
    if (IsStopRequested())
        return false;
    m_roadMaps[w]->Build(MapSide, MapSide, m_costMap.get(), &bits, nullptr);
    return !IsStopRequested();
}

void ZPathManager::BlockOffMap(ZBitArray& bits) const
{
    for (int x = 0; x < MapSide; ++x)
        for (int y = x < m_mapWidth ? m_mapHeight : 0; y < MapSide; ++y)
            bits.Enable(Index(x, y));
}

ZPMRV ZPathManager::PreprocessWidth(unsigned char w, unsigned char /*reserved*/, ZBitArray& obstacles)
{
    if (!m_loaded)
        return PM_NOT_LOADED;
    if (w == 0 || w >= WidthClasses)
        return PM_OK;
    const int r = w == 1 ? 0 : (w + 3) >> 1;
    if (r == 0)
        return PM_OK;
    const int width = m_mapWidth;
    const int height = m_mapHeight;

    // The square dilation in two passes: along y into the scratch map, then along x into the bits.
    m_dilation.assign(TileCount, 0);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (obstacles.IsEnabled(Index(x, y)))
                for (int v = std::max(y - r, 0); v <= std::min(y + r, height - 1); ++v)
                    m_dilation[Index(x, v)] = 1;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (m_dilation[Index(x, y)])
                for (int u = std::max(x - r, 0); u <= std::min(x + r, width - 1); ++u)
                    obstacles.Enable(Index(u, y));

    // The body of a wide unit may not leave the map.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (y < r || y >= height - r || x < r || x >= width - r)
                obstacles.Enable(Index(x, y));
    return PM_OK;
}

ZPMRV ZPathManager::Update(unsigned long /*budget*/)
{
    for (ZPathRequest& slot : m_requests)
    {
        if (slot.used.load(std::memory_order_acquire) != ZPathRequest::Queued)
            continue;
        if (IsStopRequested())
            return PM_OK;
        ZTerrainPoint start = slot.start;
        ZTerrainPoint goal = slot.goal;
        ZMovableEntity* unit = slot.unit;
        UnitInfo info;
        info.widthClass = slot.widthClass;
        info.aircraft = slot.aircraft;
        info.strength = slot.strength;
        slot.used.store(ZPathRequest::Free, std::memory_order_release);
        m_queued.fetch_sub(1, std::memory_order_release);
        if (FindPathInternal(start, goal, unit, info) != PM_OK)
            QueueDelivery(unit, nullptr);
    }

    for (const auto& slot : m_finders)
    {
        RMPathFinder& finder = *slot->finder;
        if (!finder.IsBusy())
            continue;
        if (IsStopRequested())
            return PM_OK;
        if (slot->wholeLocal)
        {
            Finish(*slot);
            continue;
        }
        m_stepping = slot.get();
        const int step = finder.Step(nullptr);
        m_stepping = nullptr;
        if (step == RMPathFinder::StepLeg && finder.GetTargetPath())
            finder.GetPath()->Merge(*finder.GetTargetPath(), 0);
        else if (step != RMPathFinder::StepLeg)
            Finish(*slot);
    }
    return PM_OK;
}

void ZPathManager::Finish(FinderSlot& slot)
{
    RMPathFinder& finder = *slot.finder;
    ZPath* target = finder.GetTargetPath();
    ZMovableEntity* unit = target ? target->GetUnit() : nullptr;
    finder.Straighten();
    if (target)
        target->SetAppend(false);
    if (unit)
        QueueDelivery(unit, finder.GetPath());
    finder.GetPath()->Release();
    if (target)
        target->Release();
    finder.SetBusy(false);
    slot.wholeLocal = false;
    --m_activeFinders;
}

void ZPathManager::QueueDelivery(ZMovableEntity* unit, const ZPath* path)
{
    ZPath* copy = nullptr;
    if (path)
    {
        {
            std::lock_guard<std::mutex> lock(m_doneMutex);
            if (!m_spareDeliveries.empty())
            {
                copy = m_spareDeliveries.back();
                m_spareDeliveries.pop_back();
            }
        }
        if (!copy)
        {
            std::unique_ptr<ZPath> made(new (std::nothrow) ZPath(static_cast<int>(ZPath::Growth)));
            if (made)
            {
                copy = made.get();
                std::lock_guard<std::mutex> lock(m_doneMutex);
                m_deliveryPaths.push_back(std::move(made));
            }
        }
        if (!copy)
            return;  // no memory: the unit keeps waiting, as for a lost request
        copy->Clear();
        copy->SetOwner(this);
        copy->Merge(const_cast<ZPath&>(*path), 0);
        copy->SetUnit(unit);
        copy->SetAppend(false);
    }
    std::lock_guard<std::mutex> lock(m_doneMutex);
    m_done.push_back({unit, copy});
}

ZPMRV ZPathManager::FindPathInternal(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit,
                                     const UnitInfo& info)
{
    if (!unit)
        return PM_FAIL;
    if (!m_loaded || !m_map)
        return PM_NOT_LOADED;
    uint8_t w = info.widthClass;

    // A newer request of the unit takes over the finder still routing its older one.
    FinderSlot* slot = nullptr;
    for (const auto& candidate : m_finders)
    {
        RMPathFinder& finder = *candidate->finder;
        if (finder.IsBusy() && finder.GetTargetPath() && finder.GetTargetPath()->GetUnit() == unit)
        {
            finder.SetBusy(false);
            --m_activeFinders;
            finder.GetTargetPath()->Release();
            candidate->wholeLocal = false;
            slot = candidate.get();
            break;
        }
    }
    if (!slot)
        slot = GetFreePathFinder();
    if (!slot)
        return PM_FAIL;
    ZPath* path = GetFreePath();
    if (!path)
        return PM_FAIL;
    path->SetOwner(this);
    path->SetUnit(unit);
    path->SetBusy(true);
    slot->unit = info;
    RMPathFinder& finder = *slot->finder;

    if (info.aircraft)
    {
        w = 0;
        finder.SetDynamicMap(m_map->GetAirDynamicMap());
    }
    else
        finder.SetDynamicMap(m_map->GetDynamicMap());
    finder.SetGrid(m_mapWidth, m_mapHeight, m_costMap.get());
    ZRoadMap& roadMap = *m_roadMaps[w];

    ZPath* local = nullptr;
    LocalSearch(start, goal, unit, info, &local, false);
    if (local && local->GetCount() > 0)
    {
        const ZTerrainPoint& last = (*local)[local->GetCount() - 1];
        if (last.x == goal.x && last.y == goal.y)
        {
            // The whole path is local: the finder holds it and has no route left to step.
            finder.Setup(&roadMap, nullptr, 0, info.strength, w, start, goal, path);
            finder.GetPath()->Merge(*local, 0);
            path->SetRouteCount(0);
            path->SetUnit(unit);
            slot->wholeLocal = true;
            finder.SetBusy(true);
            ++m_activeFinders;
            return PM_OK;
        }
    }

    path->SetRouteCount(0);
    const int found = roadMap.FindRoute(&start, &goal, path->GetRoute(), ZPath::MaxRoute, path->GetRouteCountPtr());
    if (found == ZRoadMap::RouteBadEnds)
    {
        path->Release();
        return PM_BLOCKED_END;
    }
    if (found == ZRoadMap::RouteNone)
        roadMap.RouteToClosest(path->GetRouteCountPtr());

    finder.Setup(&roadMap, path->GetRoute(), path->GetRouteCount(), info.strength, w, start, goal, path);
    path->SetUnit(unit);
    slot->wholeLocal = false;
    finder.SetBusy(true);
    ++m_activeFinders;
    path->SetBusy(true);
    return PM_OK;
}

ZPMRV ZPathManager::FindLocalPath(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit, ZPath** out,
                                  bool goingClose)
{
    // A leg of a route searches with what the request recorded of its unit.
    const ZPath* target = m_stepping ? m_stepping->finder->GetTargetPath() : nullptr;
    const UnitInfo info = target && target->GetUnit() == unit ? m_stepping->unit : InfoOf(unit);
    return LocalSearch(start, goal, unit, info, out, goingClose);
}

ZPMRV ZPathManager::LocalSearch(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit,
                                const UnitInfo& info, ZPath** out, bool goingClose)
{
    if (!out)
        return PM_FAIL;
    *out = nullptr;
    if (!m_loaded || !m_map)
        return PM_FAIL;
    const uint8_t w = info.aircraft ? 0 : info.widthClass;
    // A scratch path: it stays free in the pool and serves the next search too.
    ZPath* path = GetFreePath();
    if (!path)
        return PM_FAIL;
    path->Clear();
    path->SetOwner(this);
    path->SetUnit(unit);

    // The largest margin whose window has fewer than WindowLimit tiles, when the first one fits at all.
    const int64_t spanX = std::abs(static_cast<int64_t>(goal.x) - start.x);
    const int64_t spanY = std::abs(static_cast<int64_t>(goal.y) - start.y);
    auto window = [&](int64_t m) { return (spanY + 2 * m + 1) * (spanX + 2 * m + 1); };
    int m = FirstMargin;
    if (window(m) > WindowLimit)
        return PM_FAIL;
    while (window(m) < WindowLimit)
        ++m;
    --m;

    ZTerrainPoint lo(std::min(start.x, goal.x), std::min(start.y, goal.y));
    ZTerrainPoint hi(std::max(start.x, goal.x), std::max(start.y, goal.y));
    lo.x = lo.x > m ? lo.x - m : 0;
    lo.y = lo.y > m ? lo.y - m : 0;
    hi.x = hi.x < m_mapWidth - m - 1 ? hi.x + m : m_mapWidth - 1;
    hi.y = hi.y < m_mapHeight - m - 1 ? hi.y + m : m_mapHeight - 1;
    m_lastLo = lo;
    m_lastHi = hi;

    ZDynamicMap* dynamicMap = nullptr;
    unsigned char footprint = 0;
    if (w == 0)
    {
        dynamicMap = m_map->GetAirDynamicMap();
        footprint = AircraftFootprint;
    }
    else
    {
        dynamicMap = m_map->GetDynamicMap();
        footprint = goingClose ? 0 : w;
    }
    const int strength = static_cast<int>(std::min<uint32_t>(info.strength, INT_MAX));
    const ePathFindRV result = m_localFinder.FindSmallPath(m_roadMaps[w].get(), strength, footprint, lo, hi, start,
                                                           goal, 2, true, 4, m_costMap.get(), dynamicMap, path);
    if (result != PF_DONE)
    {
        path->Release();
        path->SetBusy(false);
        return PM_FAIL;
    }
    path->SetAppend(false);
    const uint32_t count = path->GetCount();
    if (count > 0 && !(count == 2 && (*path)[0] == (*path)[1]))
        *out = path;
    return PM_OK;
}

ZPathManager::FinderSlot* ZPathManager::GetFreePathFinder()
{
    for (const auto& slot : m_finders)
        if (!slot->finder->IsBusy())
            return slot.get();
    std::unique_ptr<FinderSlot> slot(new (std::nothrow) FinderSlot());
    if (!slot)
        return nullptr;
    slot->finder.reset(new (std::nothrow) RMPathFinder());
    if (!slot->finder)
        return nullptr;
    slot->finder->SetOwner(this);
    m_finders.push_back(std::move(slot));
    return m_finders.back().get();
}

ZPath* ZPathManager::GetFreePath()
{
    for (const auto& path : m_paths)
        if (!path->IsBusy())
            return path.get();
    std::unique_ptr<ZPath> path(new (std::nothrow) ZPath(static_cast<int>(ZPath::Growth)));
    if (!path || path->GetCapacity() == 0)
        return nullptr;
    path->SetOwner(this);
    m_paths.push_back(std::move(path));
    return m_paths.back().get();
}

bool ZPathManager::InWideObstacles(int w, int x, int y) const
{
    if (w < 0 || w >= WidthClasses || !m_roadMaps[w])
        return true;
    return m_roadMaps[w]->IsWideObstacle(x, y);
}

void ZPathManager::Clear()
{
    for (ZPathRequest& slot : m_requests)
        slot.used.store(ZPathRequest::Free, std::memory_order_release);
    m_queued.store(0, std::memory_order_release);
    m_stepping = nullptr;
    m_finders.clear();
    m_paths.clear();
    m_activeFinders = 0;
    {
        // Results of the ending level: their units are about to go.
        std::lock_guard<std::mutex> lock(m_doneMutex);
        for (const Delivery& delivery : m_done)
            if (delivery.path)
            {
                delivery.path->Clear();
                m_spareDeliveries.push_back(delivery.path);
            }
        m_done.clear();
    }
    m_loaded = false;
    m_map = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Inspection

const ZRoadMap* ZPathManager::GetRoadMap(int w) const
{
    return w >= 0 && w < WidthClasses ? m_roadMaps[w].get() : nullptr;
}

int ZPathManager::GetQueuedCount() const
{
    int queued = 0;
    for (const ZPathRequest& slot : m_requests)
        if (slot.used.load(std::memory_order_acquire) == ZPathRequest::Queued)
            ++queued;
    return queued;
}

size_t ZPathManager::GetPendingDeliveries() const
{
    std::lock_guard<std::mutex> lock(m_doneMutex);
    return m_done.size();
}
