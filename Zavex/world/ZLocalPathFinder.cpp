#include "world/ZLocalPathFinder.h"

#include "world/ZDynamicMap.h"
#include "world/ZDynamicMapTile.h"
#include "world/ZPath.h"
#include "world/ZTerrainPoint.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

namespace {

// dst bit p |= src bit p - shift, over `words` words; bits shifted past either end are dropped.
void OrShifted(uint64_t* dst, const uint64_t* src, size_t words, long shift)
{
    const size_t whole = static_cast<size_t>(shift >= 0 ? shift : -shift) >> 6;
    const unsigned part = static_cast<unsigned>(shift >= 0 ? shift : -shift) & 63u;
    if (whole >= words)
        return;
    if (shift >= 0) {
        for (size_t w = whole; w < words; ++w) {
            uint64_t bits = src[w - whole] << part;
            if (part != 0 && w > whole)
                bits |= src[w - whole - 1] >> (64 - part);
            dst[w] |= bits;
        }
        return;
    }
    for (size_t w = 0; w + whole < words; ++w) {
        uint64_t bits = src[w + whole] >> part;
        if (part != 0 && w + whole + 1 < words)
            bits |= src[w + whole + 1] << (64 - part);
        dst[w] |= bits;
    }
}

} // namespace

ZLocalPathFinder::ZLocalPathFinder()
    : m_Costs(new (std::nothrow) unsigned char[MaxWindow]())
    , m_Bits(MaxWindow)
    , m_Finder(new (std::nothrow) ZPathFinder())
{
    m_OwnCells.reserve(MaxWindow);
}

ZLocalPathFinder::~ZLocalPathFinder() = default;

void ZLocalPathFinder::BeginRound()
{
    m_InRound = true;
    if (++m_Round == 0) {
        // The stamps of 2^32 rounds ago would read as current: start them all over.
        for (SeenTiles& seen : m_Seen)
            std::fill(seen.stamps.begin(), seen.stamps.end(), 0u);
        m_Round = 1;
    }
}

void ZLocalPathFinder::EndRound()
{
    m_InRound = false;
}

ZLocalPathFinder::SeenTiles* ZLocalPathFinder::SeenTilesOf(ZDynamicMap* map)
{
    for (SeenTiles& seen : m_Seen)
        if (seen.map == map && seen.width == map->GetWidth() && seen.height == map->GetHeight())
            return &seen;
    // A map not seen yet takes the entry used least recently.
    SeenTiles& seen = m_Seen[0].lastRound <= m_Seen[1].lastRound ? m_Seen[0] : m_Seen[1];
    seen.map = map;
    seen.width = map->GetWidth();
    seen.height = map->GetHeight();
    const size_t blocks = static_cast<size_t>(seen.height) * static_cast<size_t>((seen.width + 63) >> 6);
    seen.taken.assign(blocks, 0);
    seen.statics.assign(blocks, 0);
    seen.read.assign(blocks, 0);
    seen.stamps.assign(blocks, 0u);
    seen.lastRound = m_Round;
    return &seen;
}

uint64_t ZLocalPathFinder::TakenTiles(SeenTiles& seen, ZDynamicMap* map, long y, long block, uint64_t need,
                                      uint64_t& statics)
{
    seen.lastRound = m_Round;
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>((seen.width + 63) >> 6) + static_cast<size_t>(block);
    if (seen.stamps[at] != m_Round) {
        seen.taken[at] = 0;
        seen.statics[at] = 0;
        seen.read[at] = 0;
        seen.stamps[at] = m_Round;
    }
    uint64_t missing = need & ~seen.read[at];
    if (missing != 0) {
        const ZDynamicMapTile* row = &map->GetTile(block << 6, y);
        uint64_t taken = 0;
        uint64_t bare = 0;
        // The tiles not read yet, a run of them at a time.
        while (missing != 0) {
            const int first = std::countr_zero(missing);
            const int count = std::countr_one(missing >> first);
            for (int k = first; k < first + count; ++k) {
                const uint32_t word = row[k].GetWord();
                taken |= static_cast<uint64_t>(word != 0) << k;
                bare |= static_cast<uint64_t>(word == ZDynamicMapTile::StaticObstacle) << k;
            }
            missing &= count + first >= 64 ? 0 : ~0ull << (first + count);
        }
        seen.taken[at] |= taken;
        seen.statics[at] |= bare;
        seen.read[at] |= need;
    }
    statics = seen.statics[at];
    return seen.taken[at];
}

int ZLocalPathFinder::BorderRadius(unsigned char footprint)
{
    if (footprint <= 1)
        return footprint;
    return (footprint + 3) >> 1;
}

ePathFindRV ZLocalPathFinder::FindSmallPath(ZRoadMap* /*roadMap*/, int strength, unsigned char footprint,
                                            ZTerrainPoint& lo, ZTerrainPoint& hi, ZTerrainPoint& start,
                                            ZTerrainPoint& goal, unsigned char reserved, bool smoothing,
                                            unsigned char costShift, const unsigned char* /*costs*/,
                                            ZDynamicMap* dynamicMap, ZPath* path)
{
    const int64_t w = static_cast<int64_t>(hi.x) - lo.x + 1;
    const int64_t h = static_cast<int64_t>(hi.y) - lo.y + 1;
    if (!m_Finder || !m_Costs || w * h > MaxWindow)
        return PF_NO_MEMORY;
    if (w < 1 || h < 1 || !dynamicMap || !path)
        return PF_NOT_INITIALISED;
    if (start.x < lo.x || start.y < lo.y || goal.x > hi.x || goal.y > hi.y)
        return PF_NOT_INITIALISED;
    const int W = static_cast<int>(w);
    const int H = static_cast<int>(h);

    ZTerrainPoint localStart(start.x - lo.x, start.y - lo.y);
    ZTerrainPoint localGoal(goal.x - lo.x, goal.y - lo.y);
    m_Bits.DisableAll();
    // Window cells (i, j0..j1) of one column, a word at a time.
    auto blockColumn = [&](int i, int j0, int j1) {
        if (j0 <= j1)
            m_Bits.EnableRange(i * H + j0, j1 - j0 + 1);
    };

    // A border of the footprint's radius: the unit's body may not leave the window.
    const int r = BorderRadius(footprint);
    // With a footprint every tile that stops the unit is dilated by r and lies at least r inside the
    // window, so its square never crosses a column's end: the window's cells are dilated a word at a time.
    const bool wordwise = footprint != 0;
    const size_t cellWords = (static_cast<size_t>(W) * static_cast<size_t>(H) + 63) >> 6;
    if (wordwise)
        m_Stops.assign(cellWords, 0);
    for (int i = 0; i < W; ++i) {
        if (i < r || i >= W - r) {
            blockColumn(i, 0, H - 1);
            continue;
        }
        blockColumn(i, 0, std::min(r, H) - 1);
        blockColumn(i, std::max(H - r, 0), H - 1);
    }

    // The mover's id as its request recorded it on the main thread; its own tiles carry the owner part of it.
    const bool mover = path->GetUnit() != nullptr;
    const unsigned long moverId = mover ? path->GetMoverID() : 0;
    const uint32_t moverOwner = ZDynamicMapTile::OwnerOf(static_cast<uint32_t>(moverId));
    ZEntity* goalOccupant = nullptr;
    if (!dynamicMap->GetObstacle(goal.x, goal.y, &goalOccupant))
        goalOccupant = nullptr;

    // One pass over the window's tiles, row by row as the map stores them. A free tile (word 0) stops
    // nobody and has no occupant; a static one stops everybody; only the others need the full rules.
    // Every tile the unit cannot enter is dilated by its radius (a unit closing in on a target by 1, and
    // not at all on the target's own tiles); the unit's own tiles are freed afterwards.
    const long mapWidth = dynamicMap->GetWidth();
    const long mapHeight = dynamicMap->GetHeight();
    const bool inside = lo.x >= 0 && lo.y >= 0 && hi.x < mapWidth && hi.y < mapHeight;
    m_OwnCells.clear();
    int lastI = -2; // the previous tile of this row that was dilated, and by how much
    int lastD = -1;
    // Tile (i, j) of the window with its word; onMap false for a tile outside the map (word 0).
    auto visit = [&](int i, int j, bool interiorRow, bool onMap, uint32_t word) {
        const long x = lo.x + i;
        const long y = lo.y + j;
        const bool interior = interiorRow && i >= r && i < W - r;
        if (onMap) {
            ZEntity* occupant = nullptr;
            if (mover && ZDynamicMapTile::PlayerOf(word) != 0 && (word & ZDynamicMapTile::OwnerMask) == moverOwner &&
                dynamicMap->GetObstacle(x, y, &occupant) && occupant)
                m_OwnCells.push_back(i * H + j);
        }
        if (!interior)
            return;
        // Off the map, or on a static obstacle, nobody may enter.
        if (onMap && !ZDynamicMapTile::IsStatic(word) && !dynamicMap->CantGoThere(x, y, moverId, strength))
            return;
        if (wordwise) {
            const uint32_t cell = static_cast<uint32_t>(i * H + j);
            m_Stops[cell >> 6] |= 1ull << (cell & 63u);
            return;
        }
        int d = r;
        if (footprint == 0) {
            d = 1;
            ZEntity* occupant = nullptr;
            if (goalOccupant && dynamicMap->GetObstacle(x, y, &occupant) && occupant == goalOccupant)
                d = 0;
        }
        // Next to a tile dilated alike, only the one new column of the square is missing.
        const int firstColumn = lastI == i - 1 && lastD == d ? i + d : i - d;
        for (int u = std::max(firstColumn, 0); u <= std::min(i + d, W - 1); ++u)
            blockColumn(u, std::max(j - d, 0), std::min(j + d, H - 1));
        lastI = i;
        lastD = d;
    };
    SeenTiles* seen = inside && m_InRound ? SeenTilesOf(dynamicMap) : nullptr;
    for (int j = 0; j < H; ++j) {
        const long y = lo.y + j;
        const bool interiorRow = j >= r && j < H - r;
        lastI = -2;
        lastD = -1;
        if (seen) {
            // Only the tiles that were taken this round are read again, now.
            const ZDynamicMapTile* row = &dynamicMap->GetTile(0, y);
            for (long block = lo.x >> 6; block <= (hi.x >> 6); ++block) {
                const long first = block << 6;
                uint64_t need = ~0ull;
                if (lo.x > first)
                    need &= ~0ull << (lo.x - first);
                if (hi.x < first + 63)
                    need &= ~0ull >> (first + 63 - hi.x);
                uint64_t statics = 0;
                uint64_t bits = TakenTiles(*seen, dynamicMap, y, block, need, statics) & need;
                while (bits) {
                    const int k = std::countr_zero(bits);
                    bits &= bits - 1;
                    const long x = first + k;
                    // A static tile without occupant is known from the round's read.
                    const uint32_t word = (statics >> k) & 1u ? ZDynamicMapTile::StaticObstacle : row[x].GetWord();
                    if (word != 0)
                        visit(static_cast<int>(x - lo.x), j, interiorRow, true, word);
                }
            }
            continue;
        }
        const ZDynamicMapTile* row = inside ? &dynamicMap->GetTile(lo.x, y) : nullptr;
        for (int i = 0; i < W; ++i) {
            const long x = lo.x + i;
            const bool onMap = row || (x >= 0 && y >= 0 && x < mapWidth && y < mapHeight);
            uint32_t word = 0;
            if (onMap) {
                word = row ? row[i].GetWord() : dynamicMap->GetTile(x, y).GetWord();
                if (word == 0)
                    continue;
            }
            visit(i, j, interiorRow, onMap, word);
        }
    }
    if (wordwise) {
        // Along y within each column, then along x by whole columns, into the window bits.
        m_Dilated = m_Stops;
        for (int k = 1; k <= r; ++k) {
            OrShifted(m_Dilated.data(), m_Stops.data(), cellWords, k);
            OrShifted(m_Dilated.data(), m_Stops.data(), cellWords, -k);
        }
        m_Stops = m_Dilated;
        for (int k = 1; k <= r; ++k) {
            OrShifted(m_Dilated.data(), m_Stops.data(), cellWords, static_cast<long>(k) * H);
            OrShifted(m_Dilated.data(), m_Stops.data(), cellWords, -static_cast<long>(k) * H);
        }
        int32_t* words = m_Bits.GetWords();
        const size_t wordCount = static_cast<size_t>(m_Bits.GetWordCount());
        for (size_t n = 0; n < cellWords; ++n) {
            const uint64_t bits = m_Dilated[n];
            if (bits == 0)
                continue;
            words[2 * n] |= static_cast<int32_t>(static_cast<uint32_t>(bits));
            if (2 * n + 1 < wordCount)
                words[2 * n + 1] |= static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
        }
    }
    for (const int cell : m_OwnCells)
        m_Bits.Disable(cell);
    if (localStart.x >= 0 && localStart.x < W && localStart.y >= 0 && localStart.y < H)
        m_Bits.Disable(localStart.x * H + localStart.y);

    ePathFindRV result = m_Finder->Init(W, H, m_Costs.get(), &m_Bits, nullptr);
    if (result != PF_DONE)
        return result;
    result = m_Finder->FindPathInit(localStart, -1, localGoal, -1, 0, false, reserved, smoothing, costShift, path,
                                    PFA_ASTAR);
    if (result != PF_DONE)
        return result;
    do
        result = m_Finder->FindPathUpdate(SearchBudget);
    while (result == PF_BUDGET_USED);
    if (result == PF_NO_PATH)
        m_Finder->GetPathToClosestNode();
    else if (result != PF_DONE)
        return result;

    ZTerrainPoint* points = path->GetPoints();
    for (uint32_t i = 0; i < path->GetCount(); ++i) {
        points[i].x += lo.x;
        points[i].y += lo.y;
    }
    return PF_DONE;
}
