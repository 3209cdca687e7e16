/*
 * Turns path requests into finished paths, on a path thread or, in threadless mode, inside
 * DeliverPaths. FindPath fills a request slot; Update takes the queued slots, tries a local search
 * first and otherwise lays a route over the road map of the unit's width class, then steps the
 * busy finders one leg per call. Finish queues a copy of the result, and DeliverPaths hands it to
 * the unit. Slots change hands through their atomic state, results through lists under
 * m_DoneMutex. Searches succeed only once a map has been loaded.
 */
#include "world/ZPathManager.h"
#include "world/IPathUnits.h"

#include "core/ZLog.h"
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

template <> ZAVEX_API ZPathManager* ZSingleton<ZPathManager>::Instance = nullptr;

namespace {
// The terrain map as the path manager reads it.
class ZTerrainPathSource final : public ZPathMapSource
{
public:
    // The map is borrowed and read through this object until StopPathThread drops it, so it must
    // outlive the path thread.
    explicit ZTerrainPathSource(ZMap* map)
        : m_Map(map)
    {}

    long GetWidth() override { return static_cast<long>(m_Map->GetMapWidth()); }
    long GetHeight() override { return static_cast<long>(m_Map->GetMapHeight()); }
    unsigned char GetTileHeight(long x, long y) override { return m_Map->GetTileHeight(x, y); }
    bool GetTile(long x, long y, bool& blocked) override { return m_Map->GetTile(x, y, blocked); }
    ZDynamicMap* GetDynamicMap() override { return m_Map->GetDynamicMap(); }
    ZDynamicMap* GetAirDynamicMap() override { return m_Map->GetAirDynamicMap(); }

private:
    ZMap* m_Map;
};

// The maps are sized for the largest terrain, so loading a smaller one allocates no new cost map;
// BlockOffMap closes the unused cells.
constexpr int TileCount = ZPathManager::MapSide * ZPathManager::MapSide;
} // namespace

ZPathManager::FinderSlot::FinderSlot() = default;

// Defined here, where RMPathFinder is a complete type, because destroying the slot destroys the
// finder it owns.
ZPathManager::FinderSlot::~FinderSlot() = default;

// A failed allocation does not throw here. The null cost map or road map is found by LoadFromPMap,
// which then returns PM_FAIL.
ZPathManager::ZPathManager()
    : m_CostMap(new (std::nothrow) unsigned char[TileCount]())
    , m_StaticObstacles(TileCount)
{
    for (auto& roadMap : m_RoadMaps)
        roadMap.reset(new (std::nothrow) ZRoadMap());
}

ZPathManager::~ZPathManager()
{
    StopPathThread();
}

uint8_t ZPathManager::WidthClassOf(float width, bool aircraft)
{
    // The negated comparison sends NaN to class 0 along with widths below 1. From 1 up to 4 the
    // fraction is cut off: 2.7 gives class 2, 3.9 gives class 3, and anything wider stays at 3.
    if (aircraft || !(width >= 1.0f))
        return 0;
    if (width >= 4.0f)
        return 3;
    return static_cast<uint8_t>(width);
}

// Asks the unit interface for what a search needs to know. Without a unit or a registered
// interface the defaults of UnitInfo are returned. The width class is not forced to 0 for aircraft
// here; FindPathInternal and LocalSearch do that from the aircraft flag.
ZPathManager::UnitInfo ZPathManager::InfoOf(ZMovableEntity* unit)
{
    UnitInfo info;
    IPathUnits* units = ZGetPathUnits();
    if (unit && units) {
        info.widthClass = WidthClassOf(units->GetWidth(unit), false);
        info.aircraft = units->IsAircraft(unit);
        info.strength = units->GetStrength(unit);
        info.id = units->GetObjID(unit);
        info.goingClose = units->GoingClose(unit);
    }
    return info;
}

// ---------------------------------------------------------------------------------------------------------
// Main thread

ZPMRV ZPathManager::FindPath(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit)
{
    if (!unit)
        return PM_FAIL;
    // The unit's properties are read on the caller's thread and copied into the slot, so the path
    // thread works from this snapshot and does not have to query a unit that may be changing.
    const UnitInfo info = InfoOf(unit);
    for (ZPathRequest& slot : m_Requests) {
        uint8_t expected = ZPathRequest::Free;
        // Claimed keeps other callers and the path thread away while the fields are filled. The
        // acquire pairs with the release that freed the slot, so the old fields have been read
        // before they are overwritten.
        if (!slot.used.compare_exchange_strong(expected, ZPathRequest::Claimed, std::memory_order_acquire,
                                               std::memory_order_relaxed))
            continue;
        slot.start = start;
        slot.goal = goal;
        slot.unit = unit;
        slot.widthClass = info.widthClass;
        slot.aircraft = info.aircraft;
        slot.strength = info.strength;
        slot.unitId = info.id;
        slot.goingClose = info.goingClose;
        // The release publishes the fields written above: Update loads the state with acquire and
        // reads them only when it sees Queued.
        slot.used.store(ZPathRequest::Queued, std::memory_order_release);
        m_Queued.fetch_add(1, std::memory_order_release);
        {
            // Taking the lock orders this request before a path thread that is about to wait.
            std::lock_guard<std::mutex> lock(m_WakeMutex);
        }
        m_Wake.notify_one();
        return PM_OK;
    }
    // All slots are taken. Nothing was recorded and no delivery will follow, so the caller has to
    // ask again.
    return PM_FAIL;
}

int ZPathManager::DeliverPaths()
{
    // Threadless: the path thread's work of this frame, done here. Each Update starts every queued request
    // and steps every route by one leg; the bound only guards against a route that never ends.
    constexpr int MaxThreadlessRounds = 100000;
    // Without a loaded map the loop does not run at all, and requests stay queued. The joinable
    // test keeps this thread from calling Update beside a running path thread.
    for (int round = 0; m_Threadless && !m_Thread.joinable() && m_Loaded && round < MaxThreadlessRounds; ++round) {
        if (m_ActiveFinders == 0 && m_Queued.load(std::memory_order_acquire) == 0)
            break;
        Update(ThreadBudget);
    }
    {
        // The swap keeps the lock short and lets HandOver run without it. m_Draining was cleared
        // by the previous call, so m_Done becomes empty and both vectors keep their capacity.
        std::lock_guard<std::mutex> lock(m_DoneMutex);
        m_Draining.swap(m_Done);
    }
    for (const Delivery& delivery : m_Draining)
        HandOver(delivery.unit, delivery.path);
    const int delivered = static_cast<int>(m_Draining.size());
    {
        // Only now, after the hand-over, are the paths emptied and made available to QueueDelivery
        // again. A receiver must therefore take what it needs during HandOver and not keep the
        // pointer.
        std::lock_guard<std::mutex> lock(m_DoneMutex);
        for (const Delivery& delivery : m_Draining)
            if (delivery.path) {
                delivery.path->Clear();
                m_SpareDeliveries.push_back(delivery.path);
            }
    }
    m_Draining.clear();
    return delivered;
}

// The path is null when the request could not be started. Without a registered interface the
// result is dropped.
void ZPathManager::HandOver(ZMovableEntity* unit, ZPath* path)
{
    if (IPathUnits* units = ZGetPathUnits())
        units->HandOver(unit, path);
}

// Any earlier thread is stopped first, which also drops its terrain source. In threadless mode the
// map is loaded on the calling thread, so the result tells whether loading worked; otherwise it
// only tells whether the thread was started.
bool ZPathManager::StartPathThread(ZMap* map)
{
    StopPathThread();
    if (!map)
        return false;
    m_TerrainSource.reset(new (std::nothrow) ZTerrainPathSource(map));
    m_TerrainMap = m_TerrainSource ? map : nullptr;
    if (m_TerrainSource && m_Threadless)
        return LoadFromPMap(m_TerrainSource.get()) == PM_OK;
    return m_TerrainSource && Launch(m_TerrainSource.get());
}

bool ZPathManager::StartPathThread(ZPathMapSource* map)
{
    StopPathThread();
    if (map && m_Threadless)
        return LoadFromPMap(map) == PM_OK;
    return map && Launch(map);
}

bool ZPathManager::Launch(ZPathMapSource* map)
{
    // Lowered before the thread exists; a flag left raised would make the new thread abandon its
    // loading at once.
    m_Stop.store(false, std::memory_order_release);
    try {
        m_Thread = std::thread(&ZPathManager::PathThreadMain, this, map);
    } catch (const std::system_error& error) {
        ZLog::ReportError("ZPathManager: the path thread could not be started (%s)", error.what());
        return false;
    }
    return true;
}

void ZPathManager::RequestStop()
{
    m_Stop.store(true, std::memory_order_release);
    {
        // The empty lock closes the gap between the waiter's test of its condition and its sleep.
        // A stop raised inside that gap would otherwise miss the notification and be noticed only
        // after IdleWaitMs.
        std::lock_guard<std::mutex> lock(m_WakeMutex);
    }
    m_Wake.notify_all();
}

void ZPathManager::StopPathThread()
{
    // The order matters: the thread must be joined before Clear destroys finders and paths it may
    // be using, and the terrain source goes last because the thread reads the map through it. With
    // no thread running this is still a full reset.
    RequestStop();
    if (m_Thread.joinable()) {
        const auto begin = std::chrono::steady_clock::now();
        m_Thread.join();
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
        if (waited > SlowJoinMs)
            ZLog::ReportError("ZPathManager: the path thread took %lld ms to stop", static_cast<long long>(waited));
    }
    Clear();
    m_TerrainSource.reset();
    m_TerrainMap = nullptr;
    m_Stop.store(false, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------------------
// Path thread

void ZPathManager::PathThreadMain(ZPathMapSource* map)
{
    // The result is not needed: after a failed load the loop still runs, and FindPathInternal
    // answers PM_NOT_LOADED, so waiting units receive a null path instead of nothing.
    LoadFromPMap(map);
    while (!IsStopRequested()) {
        Update(ThreadBudget);
        // Routes under way are stepped again without sleeping; the thread waits only when no
        // finder is busy and no request is queued.
        if (m_ActiveFinders != 0 || m_Queued.load(std::memory_order_acquire) != 0)
            continue;
        std::unique_lock<std::mutex> lock(m_WakeMutex);
        m_Wake.wait_for(lock, std::chrono::milliseconds(IdleWaitMs),
                        [this] { return IsStopRequested() || m_Queued.load(std::memory_order_acquire) != 0; });
    }
    Clear();
}

ZPMRV ZPathManager::LoadFromPMap(ZMap* map)
{
    if (!map)
        return LoadFromPMap(static_cast<ZPathMapSource*>(nullptr));
    // The source is rebuilt only for a different map, so reloading the same one keeps the existing
    // source object.
    if (m_TerrainMap != map) {
        m_TerrainSource.reset(new (std::nothrow) ZTerrainPathSource(map));
        m_TerrainMap = m_TerrainSource ? map : nullptr;
    }
    return LoadFromPMap(m_TerrainSource.get());
}

ZPMRV ZPathManager::LoadFromPMap(ZPathMapSource* map)
{
    m_Loaded = false;
    m_Map = nullptr;
    m_MapWidth = 0;
    m_MapHeight = 0;
    if (!map || !m_CostMap)
        return PM_FAIL;
    for (const auto& roadMap : m_RoadMaps)
        if (!roadMap)
            return PM_FAIL;
    const long width = map->GetWidth();
    const long height = map->GetHeight();
    if (width < 1 || height < 1 || width > MapSide || height > MapSide)
        return PM_FAIL;
    m_MapWidth = static_cast<int32_t>(width);
    m_MapHeight = static_cast<int32_t>(height);
    m_Map = map;
    m_StaticObstacles.Resize(TileCount);
    m_StaticObstacles.DisableAll();
    std::fill(m_CostMap.get(), m_CostMap.get() + TileCount, static_cast<unsigned char>(0));
    // Set before the road maps are built, because PreprocessWidth refuses to work while the flag
    // is down. Each failure from here on goes through abandon, which lowers it again.
    m_Loaded = true;

    auto abandon = [this] {
        m_Loaded = false;
        return PM_FAIL;
    };

    // Aircraft fly over blocked terrain: road map 0 holds only the heaviest scenery of the air map.
    ZBitArray bits(m_StaticObstacles);
    if (!BuildRoadMap(0, bits, map->GetAirDynamicMap(), AirBreakableStrength))
        return abandon();

    for (int x = 0; x < m_MapWidth; ++x) {
        if (IsStopRequested())
            return abandon();
        for (int y = 0; y < m_MapHeight; ++y) {
            // Heights serve as tile costs, capped at MaxCost.
            m_CostMap[Index(x, y)] = std::min<unsigned char>(map->GetTileHeight(x, y), MaxCost);
            bool blocked = false;
            if (map->GetTile(x, y, blocked) && blocked)
                m_StaticObstacles.Enable(Index(x, y));
        }
    }

    // A wider class drives through weaker scenery.
    for (int w = 1; w < WidthClasses; ++w) {
        // Each class starts again from the plain terrain, since BuildRoadMap widens the bits it is
        // given. The strength thresholds are 0, 5 and 10 for classes 1, 2 and 3: scenery of
        // strength 7 blocks classes 1 and 2 but not class 3.
        bits = m_StaticObstacles;
        if (!BuildRoadMap(w, bits, map->GetDynamicMap(), (w - 1) * 5))
            return abandon();
    }
    return PM_OK;
}

// Adds the scenery at or above the threshold to the bits, widens them for the class, closes the
// cells outside the terrain and builds the road map from the result. Null scenery adds nothing.
// False means a stop was requested, and the caller must then treat the whole load as abandoned.
bool ZPathManager::BuildRoadMap(int w, ZBitArray& bits, ZDynamicMap* scenery, int threshold)
{
    if (scenery)
        for (int x = 0; x < m_MapWidth; ++x) {
            if (IsStopRequested())
                return false;
            for (int y = 0; y < m_MapHeight; ++y)
                if (scenery->BreakableObstacle(x, y) && scenery->GetObjectStrength(x, y) >= threshold)
                    bits.Enable(Index(x, y));
        }
    // Class 0 passes 10, which is no width class: no dilation and no border.
    PreprocessWidth(static_cast<unsigned char>(w == 0 ? 10 : w), 255, bits);
    BlockOffMap(bits);
    if (IsStopRequested())
        return false;
    m_RoadMaps[w]->Build(MapSide, MapSide, m_CostMap.get(), &bits, nullptr);
    return !IsStopRequested();
}

void ZPathManager::BlockOffMap(ZBitArray& bits) const
{
    // For columns inside the terrain only the cells from m_MapHeight on are closed; for columns
    // beyond its width, all of them. With a 100 x 80 terrain, column 99 is closed from y = 80 and
    // column 100 from y = 0.
    for (int x = 0; x < MapSide; ++x)
        for (int y = x < m_MapWidth ? m_MapHeight : 0; y < MapSide; ++y)
            bits.Enable(Index(x, y));
}

ZPMRV ZPathManager::PreprocessWidth(unsigned char w, unsigned char /*reserved*/, ZBitArray& obstacles)
{
    if (!m_Loaded)
        return PM_NOT_LOADED;
    if (w == 0 || w >= WidthClasses)
        return PM_OK;
    // The reach is 0, 2 and 3 cells for classes 1, 2 and 3. For class 2 an obstacle at (10, 10)
    // closes x 8 to 12 and y 8 to 12, 25 cells, and the outer two rows and columns of the map.
    const int r = w == 1 ? 0 : (w + 3) >> 1;
    if (r == 0)
        return PM_OK;
    const int width = m_MapWidth;
    const int height = m_MapHeight;

    // The square dilation in two passes: along y into the scratch map, then along x into the bits.
    m_Dilation.assign(TileCount, 0);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (obstacles.IsEnabled(Index(x, y)))
                for (int v = std::max(y - r, 0); v <= std::min(y + r, height - 1); ++v)
                    m_Dilation[Index(x, v)] = 1;
    // This pass reads the scratch map and writes the bits, so cells it closes do not spread
    // further. Testing the bits themselves would let one obstacle run on along x.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (m_Dilation[Index(x, y)])
                for (int u = std::max(x - r, 0); u <= std::min(x + r, width - 1); ++u)
                    obstacles.Enable(Index(u, y));

    // The body of a wide unit may not leave the map.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (y < r || y >= height - r || x < r || x >= width - r)
                obstacles.Enable(Index(x, y));
    return PM_OK;
}

// Queued requests are started before the finders are stepped, so a request taken here gets its
// first leg, or its finished local path, in the same call. The amount of work does not depend on
// the argument.
ZPMRV ZPathManager::Update(unsigned long /*budget*/)
{
    // The searches of one Update share what they read of the dynamic maps' taken tiles.
    struct Round
    {
        explicit Round(ZLocalPathFinder& finder)
            : m_Finder(finder)
        {
            m_Finder.BeginRound();
        }
        // Runs on the early returns for a stop as well, so a round that was begun is also ended.
        ~Round() { m_Finder.EndRound(); }
        ZLocalPathFinder& m_Finder;
    } round(m_LocalFinder);

    for (ZPathRequest& slot : m_Requests) {
        if (slot.used.load(std::memory_order_acquire) != ZPathRequest::Queued)
            continue;
        // The slot stays Queued on a stop; Clear frees it afterwards without a delivery.
        if (IsStopRequested())
            return PM_OK;
        ZTerrainPoint start = slot.start;
        ZTerrainPoint goal = slot.goal;
        ZMovableEntity* unit = slot.unit;
        UnitInfo info;
        info.widthClass = slot.widthClass;
        info.aircraft = slot.aircraft;
        info.strength = slot.strength;
        info.id = slot.unitId;
        info.goingClose = slot.goingClose;
        // The fields were copied out above, so the slot can be given back before the search and
        // the main thread can refill it meanwhile.
        slot.used.store(ZPathRequest::Free, std::memory_order_release);
        m_Queued.fetch_sub(1, std::memory_order_release);
        // Whatever the reason for the failure, the unit gets a null delivery and learns that no
        // path is coming.
        if (FindPathInternal(start, goal, unit, info) != PM_OK)
            QueueDelivery(unit, nullptr);
    }

    for (const auto& slot : m_Finders) {
        RMPathFinder& finder = *slot->finder;
        if (!finder.IsBusy())
            continue;
        if (IsStopRequested())
            return PM_OK;
        if (slot->wholeLocal) {
            Finish(*slot);
            continue;
        }
        // Tells FindLocalPath whose route is being stepped, so that a leg searched during Step
        // uses the recorded unit data. Cleared right after, or a later call could pick up the
        // wrong slot.
        m_Stepping = slot.get();
        const int step = finder.Step(nullptr);
        m_Stepping = nullptr;
        if (step == RMPathFinder::StepLeg && finder.GetTargetPath())
            finder.GetPath()->Merge(*finder.GetTargetPath(), 0);
        else if (step != RMPathFinder::StepLeg)
            Finish(*slot);
    }
    return PM_OK;
}

// Closes a finder's work and frees it for the next request. The unit is read from the target path
// before that path is released, and QueueDelivery copies the result before the finder's own path
// is released. The counter must fall with the busy flag, as the path thread sleeps only at 0.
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
    --m_ActiveFinders;
}

// The delivered path is a copy, so the finder can be reused while the result waits for the main
// thread. m_DeliveryPaths owns the copies; m_Done and m_SpareDeliveries hold plain pointers to
// them. A null path is queued as null.
void ZPathManager::QueueDelivery(ZMovableEntity* unit, const ZPath* path)
{
    ZPath* copy = nullptr;
    if (path) {
        {
            std::lock_guard<std::mutex> lock(m_DoneMutex);
            if (!m_SpareDeliveries.empty()) {
                copy = m_SpareDeliveries.back();
                m_SpareDeliveries.pop_back();
            }
        }
        if (!copy) {
            std::unique_ptr<ZPath> made(new (std::nothrow) ZPath(static_cast<int>(ZPath::Growth)));
            if (made) {
                copy = made.get();
                std::lock_guard<std::mutex> lock(m_DoneMutex);
                m_DeliveryPaths.push_back(std::move(made));
            }
        }
        if (!copy)
            return; // no memory: the unit keeps waiting, as for a lost request
        // Filled outside the lock: a path taken from the spares or just made is in neither list,
        // so DeliverPaths cannot reach it yet.
        copy->Clear();
        copy->SetOwner(this);
        copy->Merge(const_cast<ZPath&>(*path), 0);
        copy->SetUnit(unit);
        copy->SetAppend(false);
    }
    std::lock_guard<std::mutex> lock(m_DoneMutex);
    m_Done.push_back({unit, copy});
}

ZPMRV ZPathManager::FindPathInternal(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit,
                                     const UnitInfo& info)
{
    if (!unit)
        return PM_FAIL;
    if (!m_Loaded || !m_Map)
        return PM_NOT_LOADED;
    uint8_t w = info.widthClass;

    // A newer request of the unit takes over the finder still routing its older one.
    FinderSlot* slot = nullptr;
    for (const auto& candidate : m_Finders) {
        RMPathFinder& finder = *candidate->finder;
        if (finder.IsBusy() && finder.GetTargetPath() && finder.GetTargetPath()->GetUnit() == unit) {
            // The finder is taken out of the active count here and counted again when the new
            // route starts. If the new request fails, it simply remains free.
            finder.SetBusy(false);
            --m_ActiveFinders;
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
    path->SetMover(info.id, info.goingClose);
    // Must precede LocalSearch, which takes its scratch path from the same pool; a path not marked
    // busy would be handed out a second time.
    path->SetBusy(true);
    slot->unit = info;
    RMPathFinder& finder = *slot->finder;

    if (info.aircraft) {
        w = 0;
        finder.SetDynamicMap(m_Map->GetAirDynamicMap());
    } else
        finder.SetDynamicMap(m_Map->GetDynamicMap());
    finder.SetGrid(m_MapWidth, m_MapHeight, m_CostMap.get());
    ZRoadMap& roadMap = *m_RoadMaps[w];

    ZPath* local = nullptr;
    // The result code is not needed: on failure local stays null and the request goes on to the
    // road map.
    LocalSearch(start, goal, unit, info, &local, false);
    if (local && local->GetCount() > 0) {
        const ZTerrainPoint& last = (*local)[local->GetCount() - 1];
        if (last.x == goal.x && last.y == goal.y) {
            // The whole path is local: the finder holds it and has no route left to step.
            finder.Setup(&roadMap, nullptr, 0, info.strength, w, start, goal, path);
            // Merged right away because the local path is still free in the pool, and the next
            // search may clear it.
            finder.GetPath()->Merge(*local, 0);
            path->SetRouteCount(0);
            path->SetUnit(unit);
            slot->wholeLocal = true;
            finder.SetBusy(true);
            ++m_ActiveFinders;
            return PM_OK;
        }
    }

    path->SetRouteCount(0);
    const int found = roadMap.FindRoute(&start, &goal, path->GetRoute(), ZPath::MaxRoute, path->GetRouteCountPtr());
    // Bad end points fail the request, whereas a missing connection does not: RouteToClosest then
    // sets the route count, and the finder starts on that route.
    if (found == ZRoadMap::RouteBadEnds) {
        path->Release();
        return PM_BLOCKED_END;
    }
    if (found == ZRoadMap::RouteNone)
        roadMap.RouteToClosest(path->GetRouteCountPtr());

    finder.Setup(&roadMap, path->GetRoute(), path->GetRouteCount(), info.strength, w, start, goal, path);
    path->SetUnit(unit);
    slot->wholeLocal = false;
    finder.SetBusy(true);
    ++m_ActiveFinders;
    path->SetBusy(true);
    return PM_OK;
}

ZPMRV ZPathManager::FindLocalPath(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit, ZPath** out,
                                  bool goingClose)
{
    // A leg of a route searches with what the request recorded of its unit.
    const ZPath* target = m_Stepping ? m_Stepping->finder->GetTargetPath() : nullptr;
    // The recorded data counts only if the stepped route belongs to this unit; for other callers
    // the unit is asked directly.
    const UnitInfo info = target && target->GetUnit() == unit ? m_Stepping->unit : InfoOf(unit);
    return LocalSearch(start, goal, unit, info, out, goingClose);
}

// Searches a window around start and goal, limited by WindowLimit. The path put in *out still
// belongs to the pool and is not marked busy, so the caller must copy it before the next search.
// PM_OK with a null *out is possible, so callers have to test the pointer too.
ZPMRV ZPathManager::LocalSearch(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit, const UnitInfo& info,
                                ZPath** out, bool goingClose)
{
    if (!out)
        return PM_FAIL;
    *out = nullptr;
    if (!m_Loaded || !m_Map)
        return PM_FAIL;
    const uint8_t w = info.aircraft ? 0 : info.widthClass;
    // A scratch path: it stays free in the pool and serves the next search too.
    ZPath* path = GetFreePath();
    if (!path)
        return PM_FAIL;
    path->Clear();
    path->SetOwner(this);
    path->SetUnit(unit);
    path->SetMover(info.id, info.goingClose);

    // The largest margin whose window has fewer than WindowLimit tiles, when the first one fits at all.
    const int64_t spanX = std::abs(static_cast<int64_t>(goal.x) - start.x);
    const int64_t spanY = std::abs(static_cast<int64_t>(goal.y) - start.y);
    // Tiles in the window with margin m on each side. Spans of 10 and 4 with m = 3 give (4 + 6 +
    // 1) * (10 + 6 + 1) = 187. The 64-bit type keeps distant end points from overflowing the
    // product.
    auto window = [&](int64_t m) { return (spanY + 2 * m + 1) * (spanX + 2 * m + 1); };
    int m = FirstMargin;
    if (window(m) > WindowLimit)
        return PM_FAIL;
    while (window(m) < WindowLimit)
        ++m;
    // The loop stops at the first margin that is too large, so one step back is the last that
    // fits. A first window of exactly WindowLimit tiles ends one below FirstMargin.
    --m;

    ZTerrainPoint lo(std::min(start.x, goal.x), std::min(start.y, goal.y));
    ZTerrainPoint hi(std::max(start.x, goal.x), std::max(start.y, goal.y));
    // The window is cut at the map edges. With a margin of 10 on a map 100 wide, lo.x = 7 becomes
    // 0, hi.x = 88 becomes 98 and hi.x = 89 becomes 99.
    lo.x = lo.x > m ? lo.x - m : 0;
    lo.y = lo.y > m ? lo.y - m : 0;
    hi.x = hi.x < m_MapWidth - m - 1 ? hi.x + m : m_MapWidth - 1;
    hi.y = hi.y < m_MapHeight - m - 1 ? hi.y + m : m_MapHeight - 1;
    m_LastLo = lo;
    m_LastHi = hi;

    ZDynamicMap* dynamicMap = nullptr;
    unsigned char footprint = 0;
    if (w == 0) {
        dynamicMap = m_Map->GetAirDynamicMap();
        footprint = AircraftFootprint;
    } else {
        dynamicMap = m_Map->GetDynamicMap();
        footprint = goingClose ? 0 : w;
    }
    // Capped before the cast, so that a strength above INT_MAX does not turn negative.
    const int strength = static_cast<int>(std::min<uint32_t>(info.strength, INT_MAX));
    const ePathFindRV result = m_LocalFinder.FindSmallPath(m_RoadMaps[w].get(), strength, footprint, lo, hi, start,
                                                           goal, 2, true, 4, m_CostMap.get(), dynamicMap, path);
    if (result != PF_DONE) {
        path->Release();
        path->SetBusy(false);
        return PM_FAIL;
    }
    path->SetAppend(false);
    // An empty path, or one whose two points are the same cell, leads nowhere. *out then stays
    // null although the search succeeded.
    const uint32_t count = path->GetCount();
    if (count > 0 && !(count == 2 && (*path)[0] == (*path)[1]))
        *out = path;
    return PM_OK;
}

ZPathManager::FinderSlot* ZPathManager::GetFreePathFinder()
{
    for (const auto& slot : m_Finders)
        if (!slot->finder->IsBusy())
            return slot.get();
    std::unique_ptr<FinderSlot> slot(new (std::nothrow) FinderSlot());
    if (!slot)
        return nullptr;
    slot->finder.reset(new (std::nothrow) RMPathFinder());
    if (!slot->finder)
        return nullptr;
    slot->finder->SetOwner(this);
    // The list holds slots by pointer, so the returned address stays valid when the list grows.
    m_Finders.push_back(std::move(slot));
    return m_Finders.back().get();
}

ZPath* ZPathManager::GetFreePath()
{
    for (const auto& path : m_Paths)
        if (!path->IsBusy())
            return path.get();
    std::unique_ptr<ZPath> path(new (std::nothrow) ZPath(static_cast<int>(ZPath::Growth)));
    // A path without capacity could not get its point storage and is dropped here instead of
    // joining the pool.
    if (!path || path->GetCapacity() == 0)
        return nullptr;
    path->SetOwner(this);
    m_Paths.push_back(std::move(path));
    return m_Paths.back().get();
}

bool ZPathManager::InWideObstacles(int w, int x, int y) const
{
    // An unknown class, or one without a road map, counts as blocked everywhere.
    if (w < 0 || w >= WidthClasses || !m_RoadMaps[w])
        return true;
    return m_RoadMaps[w]->IsWideObstacle(x, y);
}

// Drops requests, searches and undelivered results, without telling the units. It may run twice in
// a shutdown, at the end of the path thread and again in StopPathThread. Finders go before the
// paths they point to. Delivery copies are kept as spares for the next map, as are the road maps
// and the cost map.
void ZPathManager::Clear()
{
    for (ZPathRequest& slot : m_Requests)
        slot.used.store(ZPathRequest::Free, std::memory_order_release);
    m_Queued.store(0, std::memory_order_release);
    m_Stepping = nullptr;
    m_Finders.clear();
    m_Paths.clear();
    m_ActiveFinders = 0;
    {
        // Results of the ending level: their units are about to go.
        std::lock_guard<std::mutex> lock(m_DoneMutex);
        for (const Delivery& delivery : m_Done)
            if (delivery.path) {
                delivery.path->Clear();
                m_SpareDeliveries.push_back(delivery.path);
            }
        m_Done.clear();
    }
    m_Loaded = false;
    m_Map = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Inspection

const ZRoadMap* ZPathManager::GetRoadMap(int w) const
{
    return w >= 0 && w < WidthClasses ? m_RoadMaps[w].get() : nullptr;
}

// Counts the slots themselves, so a slot still being filled is left out. With both threads running
// the number is only a snapshot.
int ZPathManager::GetQueuedCount() const
{
    int queued = 0;
    for (const ZPathRequest& slot : m_Requests)
        if (slot.used.load(std::memory_order_acquire) == ZPathRequest::Queued)
            ++queued;
    return queued;
}

// Null deliveries are included; results DeliverPaths has already swapped out are not.
size_t ZPathManager::GetPendingDeliveries() const
{
    std::lock_guard<std::mutex> lock(m_DoneMutex);
    return m_Done.size();
}
