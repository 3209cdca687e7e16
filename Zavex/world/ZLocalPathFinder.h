#pragma once
// ZLocalPathFinder: one complete A* search on a window of the map of at most 9216 tiles. The dynamic
// obstacle map is turned into window obstacle bits, dilated for the unit's footprint, with a blocked border
// of the footprint's radius; the unit's own tiles and the start are always free. The result is smoothed
// (corner cutting) and offset back to map coordinates. Terrain costs do not weigh the search. A unit with a
// footprint dilates every tile it cannot enter by the same radius, and only tiles at least that far inside
// the window: the window is then dilated a word at a time, along y and then along x.
//
// Window cell (i, j) is map tile (lo.x + i, lo.y + j), bit i * H + j for a window H tiles high.
//
// Rounds: the searches between BeginRound and EndRound share what they learn of which tiles are taken (word
// not 0), each tile read the first time a search of the round needs it; each search then reads only the
// taken tiles again, and not even those when they were bare static tiles (static, no occupant). A tile that a unit
// enters or leaves during a round may thus be seen as it was by the later searches of that round, as if they had run
// when it was read. Outside a round every search reads every tile of its window. One finder serves one thread.
#include "ZExport.h"
#include "core/ZBitArray.h"
#include "world/ZPathFinder.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZDynamicMap;
class ZPath;
class ZRoadMap;
class ZTerrainPoint;

class ZAVEX_API ZLocalPathFinder
{
public:
    static constexpr int MaxWindow = 9216; // tiles
    static constexpr int SearchBudget = 5000;

    ZLocalPathFinder();
    virtual ~ZLocalPathFinder();
    ZLocalPathFinder(const ZLocalPathFinder&) = delete;
    ZLocalPathFinder& operator=(const ZLocalPathFinder&) = delete;

    // Searches from start to goal inside the window lo..hi (inclusive) and writes the path into path in map
    // coordinates; when the goal cannot be reached, the path to the reachable cell nearest it (possibly
    // empty). The mover is the path's unit (its own tiles are freed; its object id goes to CantGoThere) with
    // the given strength. footprint: 0 a unit closing in on a target, 1..3 the width class, 18 an aircraft.
    // roadMap and costs are not read. 0 path written; 5 no grid finder or a window of 9217 tiles or more;
    // 7 an empty window, start below lo or goal above hi; other grid-finder codes passed on.
    ePathFindRV FindSmallPath(ZRoadMap* roadMap, int strength, unsigned char footprint, ZTerrainPoint& lo,
                              ZTerrainPoint& hi, ZTerrainPoint& start, ZTerrainPoint& goal, unsigned char reserved,
                              bool smoothing, unsigned char costShift, const unsigned char* costs,
                              ZDynamicMap* dynamicMap, ZPath* path);

    // Starts a round of searches (see above); EndRound ends it. A new round forgets what the last one read.
    void BeginRound();
    void EndRound();

    // Border radius of a footprint: 0, 1, otherwise (footprint + 3) >> 1.
    static int BorderRadius(unsigned char footprint);
    // The window obstacle bits of the last search (tests and tools).
    const ZBitArray& GetWindowBits() const { return m_Bits; }

private:
    // The taken tiles of one map read this round: one bit per tile, row y's block b (tiles 64 b to
    // 64 b + 63) at y * blocks per row + b, of the tiles marked read, valid when its stamp is the round;
    // beside them the bare static tiles (static, no occupant), whose rules need nothing more of the tile.
    struct SeenTiles
    {
        const ZDynamicMap* map = nullptr;
        long width = 0;
        long height = 0;
        uint32_t lastRound = 0;
        std::vector<uint64_t> taken;
        std::vector<uint64_t> statics;
        std::vector<uint64_t> read;
        std::vector<uint32_t> stamps;
    };
    SeenTiles* SeenTilesOf(ZDynamicMap* map);
    // The taken bits of block `block` of row y (and in statics its bare static ones) of the tiles in need,
    // each read from the map unless read already this round.
    uint64_t TakenTiles(SeenTiles& seen, ZDynamicMap* map, long y, long block, uint64_t need, uint64_t& statics);

    std::unique_ptr<unsigned char[]> m_Costs; // never filled: the searches run without terrain costs
    ZBitArray m_Bits;
    std::unique_ptr<ZPathFinder> m_Finder;
    std::vector<int> m_OwnCells;     // window cells of the mover's own tiles, freed after the dilation
    std::vector<uint64_t> m_Stops;   // the window cells that stop the mover, before the dilation
    std::vector<uint64_t> m_Dilated; // scratch of the dilation
    uint32_t m_Round = 0;            // the current or last round (stamps of the tiles read)
    bool m_InRound = false;
    SeenTiles m_Seen[2]; // the ground and the air map
};
