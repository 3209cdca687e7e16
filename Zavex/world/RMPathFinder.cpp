/*
 * Turns a coarse road route into tile legs and shortens the joined path. Setup must come before
 * Step, which moves m_Index through the borrowed records, lets AdjustGate shift the coming gate in
 * place and leaves the local search's result in m_Target. The end of one leg is kept in m_ReachedX
 * and m_ReachedY as the start of the next. Straighten works on m_Path, which Step does not fill,
 * and relies on LineClear.
 */
#include "world/RMPathFinder.h"

#include "core/ZFloatToInt.h"
#include "world/ZDynamicMap.h"
#include "world/ZDynamicMapTile.h"
#include "world/ZLocalPathSource.h"

#include <algorithm>
#include <cstdlib>

RMPathFinder::RMPathFinder() = default;

RMPathFinder::~RMPathFinder() = default;

void RMPathFinder::SetGrid(int width, int height, const unsigned char* costs)
{
    m_Width = width;
    m_Height = height;
    m_Costs = costs;
}

void RMPathFinder::Setup(ZRoadMap* roadMap, ZRoadWaypoint* waypoints, int count, unsigned long strength,
                         unsigned char widthClass, ZTerrainPoint& start, ZTerrainPoint& goal, ZPath* target)
{
    m_RoadMap = roadMap;
    m_Route = waypoints;
    // A null route or a negative count becomes an empty route, which Step walks as one leg from
    // start to goal.
    m_Count = waypoints ? std::max(count, 0) : 0;
    // With an empty route the single leg raises -1 to 0, which equals m_Count, so the next Step
    // reports the end.
    m_Index = m_Count > 0 ? 0 : -1;
    m_Strength = strength;
    m_WidthClass = widthClass;
    m_Start = start;
    m_Goal = goal;
    m_Target = target;
    // A negative x makes HasReached false, so the first leg starts at its own from point.
    m_ReachedX = -1;
    m_ReachedY = -1;
    m_Path.Release();
}

unsigned long RMPathFinder::MoverId() const
{
    return m_Target && m_Target->GetUnit() ? m_Target->GetMoverID() : 0;
}

bool RMPathFinder::CantGo(int x, int y, unsigned long moverId) const
{
    if (!m_DynamicMap)
        return x < 0 || y < 0 || x >= m_Width || y >= m_Height;
    return m_DynamicMap->CantGoThere(x, y, moverId, static_cast<int>(m_Strength));
}

// Stricter than CantGo: a tile held by a player's unit counts as taken whatever the mover's id or
// strength.
bool RMPathFinder::TileFree(int x, int y) const
{
    if (!m_DynamicMap)
        return x >= 0 && y >= 0 && x < m_Width && y < m_Height;
    return !m_DynamicMap->IsEnabled(x, y);
}

int RMPathFinder::Step(int* kind)
{
    // The last leg can leave m_Index past m_Count: with 3 records it runs 0, 2, 4.
    if (m_Index >= m_Count)
        return StepFinished;
    if (kind)
        *kind = m_Index >= 0 ? m_Route[m_Index].kind : ZRoadWaypoint::Walk;

    // The leg: a walk and the gate after it; the last walk ends at the goal.
    ZTerrainPoint from;
    ZTerrainPoint to;
    if (m_Count == 0) {
        from = m_Start;
        to = m_Goal;
        m_Index += 1;
    } else if (m_Index == m_Count - 1) {
        from = ZTerrainPoint(m_Route[m_Index].fromX, m_Route[m_Index].fromY);
        to = m_Goal;
        m_Index += 2;
    } else {
        // The gate has to be moved before the leg's end is read from it, since AdjustGate rewrites
        // its coordinates.
        if (m_Route[m_Index + 1].kind == ZRoadWaypoint::Gate)
            AdjustGate(m_Index + 1);
        from = ZTerrainPoint(m_Route[m_Index].fromX, m_Route[m_Index].fromY);
        // When this walk and one more record are all that is left, the leg runs on to the goal
        // instead of stopping at that record.
        if (m_Index + 2 == m_Count)
            to = m_Goal;
        else
            to = ZTerrainPoint(m_Route[m_Index + 1].toX, m_Route[m_Index + 1].toY);
        m_Index += 2;
    }

    // The previous search may have ended away from the point it aimed at, so the leg starts where
    // it really ended.
    ZTerrainPoint a = HasReached() ? GetLastReached() : from;
    ZMovableEntity* unit = m_Target ? m_Target->GetUnit() : nullptr;
    const bool goingClose = unit && m_Target->IsGoingClose();
    ZPath* local = nullptr;

    // Near the goal, try to reach it at once.
    if (m_Owner && std::abs(m_Goal.x - a.x) + std::abs(m_Goal.y - a.y) < ShortcutDistance) {
        // The search gets a copy, so m_Goal stays as set even if the argument is written to.
        ZTerrainPoint goal = m_Goal;
        m_Owner->FindLocalPath(a, goal, unit, &local, goingClose);
        if (local && local->GetCount() > 0) {
            const ZTerrainPoint& last = (*local)[local->GetCount() - 1];
            // Ending at most one tile off on both axes counts as arrival and skips the rest of the
            // route; any other result is dropped and the ordinary leg is searched below.
            if (std::abs(last.x - m_Goal.x) < 2 && std::abs(last.y - m_Goal.y) < 2)
                m_Index = m_Count;
            else
                local = nullptr;
        } else
            local = nullptr;
    }
    if (!local && m_Owner) {
        ZTerrainPoint target = to;
        m_Owner->FindLocalPath(a, target, unit, &local, goingClose);
    }

    if (m_Target) {
        // Emptied even when no search succeeded, so points of the previous leg cannot be taken for
        // new ones.
        m_Target->SetCount(0);
        if (local && local->GetCount() > 0) {
            m_Target->Merge(*local, 0);
            const ZTerrainPoint& last = (*local)[local->GetCount() - 1];
            m_ReachedX = last.x;
            m_ReachedY = last.y;
        } else if (from == to) {
            // A leg without length needs no path to count as reached. In other failures the old
            // reached point stays and the next leg starts from it.
            m_ReachedX = from.x;
            m_ReachedY = from.y;
        }
    }
    return StepLeg;
}

void RMPathFinder::AdjustGate(int i)
{
    // The walk before the gate is read and rewritten too, so i must be at least 1.
    if (!m_Route || i < 1 || i >= m_Count || m_Route[i].kind != ZRoadWaypoint::Gate)
        return;
    ZRoadWaypoint& gate = m_Route[i];
    const int fx = gate.fromX, fy = gate.fromY, tx = gate.toX, ty = gate.toY;
    const int px = m_Route[i - 1].fromX, py = m_Route[i - 1].fromY;
    const int gx = m_Goal.x, gy = m_Goal.y;
    // True for a gate that steps along y and for a diagonal one; both slide along x.
    const bool stepsInY = fx == tx || (fx != tx && fy != ty);

    // Walks the border row (or column) from the gate towards the wanted coordinate (excluded), keeping the
    // last free tile before anything blocks; with none, the wanted coordinate itself.
    auto slide = [&](int from, int wanted, auto tileFree) {
        int kept = wanted;
        // From 20 towards 30 with tile 24 blocked this keeps 23; with nothing blocked it keeps 29.
        const int step = wanted > from ? 1 : -1;
        for (int c = from; c != wanted && tileFree(c); c += step)
            kept = c;
        return kept;
    };

    if (stepsInY) {
        int wanted = fx;
        if (py != gy) {
            // Where the line from the walk's start to the goal crosses the gate's row: from (10,
            // 0) to (50, 40) with fy = 20 it gives 800 / -40 + 50 = 30.
            const int xl = (px - gx) * (fy - gy) / (py - gy) + gx;
            if (xl >= std::min(px, gx) && xl <= std::max(px, gx))
                wanted = xl;
        }
        // Both sides of the crossing must be free: a gate may not slide into a wall on the far side.
        auto open = [&](int c) { return TileFree(c, fy) && TileFree(c, ty); };
        const int x = slide(fx, wanted, open);
        // slide returns the untested wanted coordinate when the gate's own place is taken, so the
        // result is tested before any record changes.
        if (!open(x))
            return;
        // The walk before, the gate and the record after it share this coordinate and move
        // together, or the route would no longer join up.
        m_Route[i - 1].toX = x;
        gate.fromX = x;
        gate.toX = x;
        if (i + 1 < m_Count)
            m_Route[i + 1].fromX = x;
    } else if (fy == ty) {
        int wanted = fy;
        // Equal x would divide by zero; the gate then keeps its row.
        if (px != gx) {
            const int yl = (py - gy) * (fx - gx) / (px - gx) + gy;
            if (yl >= std::min(py, gy) && yl <= std::max(py, gy))
                wanted = yl;
        }
        auto open = [&](int c) { return TileFree(fx, c) && TileFree(tx, c); };
        const int y = slide(fy, wanted, open);
        if (!open(y))
            return;
        m_Route[i - 1].toY = y;
        gate.fromY = y;
        gate.toY = y;
        if (i + 1 < m_Count)
            m_Route[i + 1].fromY = y;
    }
}

bool RMPathFinder::LineClear(const ZTerrainPoint& a, const ZTerrainPoint& b)
{
    if (a.x < 0 || a.y < 0 || a.x >= m_Width || a.y >= m_Height || b.x < 0 || b.y < 0 || b.x >= m_Width ||
        b.y >= m_Height)
        return false;
    const unsigned long moverId = MoverId();
    // The loop below covers only the steps between the ends, so the two end tiles are tested here,
    // without the square around them.
    if (CantGo(a.x, a.y, moverId) || CantGo(b.x, b.y, moverId))
        return false;
    // The half size of the square: 2 tests 5 by 5 tiles around each step, and class 0 is taken as
    // 10.
    const int k = m_WidthClass == 0 ? 10 : m_WidthClass;
    const int dx = b.x - a.x;
    const int dy = b.y - a.y;
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const int steps = alongX ? std::abs(dx) : std::abs(dy);
    const int s = (alongX ? dx : dy) >= 0 ? 1 : -1;
    // When a equals b there are no steps; the test avoids dividing by zero.
    const float slope = steps ? static_cast<float>(alongX ? dy : dx) / static_cast<float>(steps) : 0.0f;
    float other = static_cast<float>(alongX ? a.y : a.x);
    // The square around each step; the tiles of the square before it were tested already, so a step one
    // tile on (and at most one across) tests only its new edges.
    int lastX = 0;
    int lastY = 0;
    for (int n = 1; n < steps; ++n) {
        other += slope;
        const int x = alongX ? a.x + s * n : RoundToInt(other);
        const int y = alongX ? RoundToInt(other) : a.y + s * n;
        const int across = alongX ? y - lastY : x - lastX;
        if (n == 1 || across < -1 || across > 1) {
            for (int v = -k; v <= k; ++v)
                if (RowBlocked(x - k, x + k, y + v, moverId))
                    return false;
        } else if (alongX) {
            // From (11, 10) to (12, 11) with k = 2, only column 14 over rows 9 to 13 and row 13
            // over columns 10 to 14 are new.
            if (ColumnBlocked(x + s * k, y - k, y + k, moverId) ||
                (across != 0 && RowBlocked(x - k, x + k, y + across * k, moverId)))
                return false;
        } else {
            if (RowBlocked(x - k, x + k, y + s * k, moverId) ||
                (across != 0 && ColumnBlocked(x + across * k, y - k, y + k, moverId)))
                return false;
        }
        lastX = x;
        lastY = y;
    }
    return true;
}

bool RMPathFinder::ColumnBlocked(int x, int y0, int y1, unsigned long moverId) const
{
    for (int y = y0; y <= y1; ++y) {
        // GetTile would hand out a free tile for a place outside the map, so such places go to
        // CantGo, which reports them blocked.
        if (!m_DynamicMap || x < 0 || y < 0 || x >= m_DynamicMap->GetWidth() || y >= m_DynamicMap->GetHeight()) {
            if (CantGo(x, y, moverId))
                return true;
            continue;
        }
        const uint32_t word = m_DynamicMap->GetTile(x, y).GetWord();
        if (word != 0 && (ZDynamicMapTile::IsStatic(word) || CantGo(x, y, moverId)))
            return true;
    }
    return false;
}

bool RMPathFinder::RowBlocked(int x0, int x1, int y, unsigned long moverId) const
{
    if (!m_DynamicMap || x0 < 0 || y < 0 || x1 >= m_DynamicMap->GetWidth() || y >= m_DynamicMap->GetHeight()) {
        for (int x = x0; x <= x1; ++x)
            if (CantGo(x, y, moverId))
                return true;
        return false;
    }
    // A free tile stops nobody and a static one everybody: only the others need the full rules.
    const ZDynamicMapTile* row = &m_DynamicMap->GetTile(x0, y);
    for (int x = x0; x <= x1; ++x) {
        const uint32_t word = row[x - x0].GetWord();
        if (word == 0)
            continue;
        if (ZDynamicMapTile::IsStatic(word) || CantGo(x, y, moverId))
            return true;
    }
    return false;
}

void RMPathFinder::Straighten()
{
    ZTerrainPoint* points = m_Path.GetPoints();
    uint32_t count = m_Path.GetCount();
    for (uint32_t i = 0; i + 1 < count; ++i) {
        // Tries the farthest point first. The next point, i + 1, needs no test, and j never falls
        // below it, so the unsigned index cannot wrap.
        for (uint32_t j = count - 1; j >= i + 2; --j) {
            if (!LineClear(points[i], points[j]))
                continue;
            // With i = 0, j = 4 and 6 points, points 4 and 5 move to 1 and 2 and the count drops
            // to 3.
            std::copy(points + j, points + count, points + i + 1);
            count -= j - i - 1;
            break;
        }
    }
    m_Path.SetCount(count);
}
