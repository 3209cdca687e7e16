#pragma once
// Test doubles for the path manager: a terrain seen through ZPathMapSource over an ASCII grid (its ground
// obstacle map carries the blocked tiles as static obstacles, as the terrain map's load does), units that
// record the paths handed to them, and a manager that records every hand-over.
#include "Zavex/world/NavFakes.h"
#include "Zavex/world/NavGrid.h"
#include "world/ZDynamicMap.h"
#include "world/ZPath.h"
#include "world/ZPathManager.h"
#include "world/ZPathMapSource.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace navtest {
using Points = std::vector<std::pair<int, int>>;

inline Points PointsOf(const ZPath& path)
{
    Points out;
    for (uint32_t i = 0; i < path.GetCount(); ++i)
        out.emplace_back(path[i].x, path[i].y);
    return out;
}

class GridMapSource : public ZPathMapSource
{
public:
    GridMapSource(const Grid& grid, int width, int height)
        : m_Width(width)
        , m_Height(height)
        , m_Heights(static_cast<size_t>(width) * height, 0)
        , m_Blocked(static_cast<size_t>(width) * height, false)
        , ground(width, height)
        , air(width, height)
    {
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (BlockedAt(grid, x, y, false)) {
                    m_Blocked[Tile(x, y)] = true;
                    ground.PutStaticObstacle(x, y);
                }
    }

    void SetHeight(int x, int y, unsigned char height) { m_Heights[Tile(x, y)] = height; }

    long GetWidth() override { return m_Width; }
    long GetHeight() override { return m_Height; }
    unsigned char GetTileHeight(long x, long y) override
    {
        ++tileReads;
        return InMap(x, y) ? m_Heights[Tile(x, y)] : 255;
    }
    bool GetTile(long x, long y, bool& blocked) override
    {
        if (!InMap(x, y))
            return false;
        blocked = m_Blocked[Tile(x, y)];
        return true;
    }
    ZDynamicMap* GetDynamicMap() override { return &ground; }
    ZDynamicMap* GetAirDynamicMap() override { return &air; }

    std::atomic<long> tileReads{0};

private:
    bool InMap(long x, long y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    size_t Tile(long x, long y) const { return static_cast<size_t>(y) * m_Width + x; }

    long m_Width;
    long m_Height;
    std::vector<unsigned char> m_Heights;
    std::vector<bool> m_Blocked;

public:
    ZDynamicMap ground;
    ZDynamicMap air;
};

// A unit that keeps a copy of every path handed to it.
class PathUnit : public FakeEntity
{
public:
    PathUnit(ENTID kind, uint32_t objId, float width, float x = 0.5f, float z = 0.5f)
        : FakeEntity(kind, objId, width, width, x, z)
    {}

    void AttachPath(ZPath* path) override { attached.push_back(path ? PointsOf(*path) : Points()); }

    std::vector<Points> attached;
};

// A manager built for one test (not the engine's instance) that records the hand-overs. Found paths go on to
// the unit's AttachPath; "not found" is only recorded.
class RecordingPathManager : public ZPathManager
{
public:
    struct Handed
    {
        ZMovableEntity* unit;
        bool found;
        Points points;
    };

    // The path thread must not outlive the parts of the manager that this class adds.
    ~RecordingPathManager() override { StopPathThread(); }

    std::vector<Handed> handed;
    // Called for "not found" on the main thread during DeliverPaths; may queue a new request.
    std::function<void(ZMovableEntity*)> onNotFound;

protected:
    void HandOver(ZMovableEntity* unit, ZPath* path) override
    {
        handed.push_back({unit, path != nullptr, path ? PointsOf(*path) : Points()});
        if (path)
            ZPathManager::HandOver(unit, path);
        else if (onNotFound)
            onNotFound(unit);
    }
};
} // namespace navtest
