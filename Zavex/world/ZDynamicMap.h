#pragma once
// ZDynamicMap: per terrain tile, which unit or object stands there and which tiles the terrain blocks. The
// terrain map owns two, the ground map and the air map. Units write their footprint as they move (Push at
// the new place, Pop at the old one), the path finders ask whether a tile may be entered (CantGoThere,
// IsEnabled), units test planned positions (IsObstacle), and the path manager reads breakable scenery.
//
// Tile (x, y) is world (x, z), stored row by row in world z: index y * width + x, which is (y << 9) + x for
// the full 512 x 512 map. Coordinates outside the map never reach a stored tile: they give the default
// tile (read as free) or the "outside" answer of each query.
//
// Threads: Push, Pop, IsObstacle, Populate and PutStaticObstacle run on the main thread only. The path
// thread reads through CantGoThere, IsEnabled, GetObstacle, BreakableObstacle and GetObjectStrength; tile
// words are atomics, so a search sees each tile from before or after a unit's move, never half of it. The
// occupants the path thread dereferences must live until the path thread is joined.
//
// What the map reads of an entity (its kind, footprint, owner, tile information and strength) it asks the
// installed IMapOccupants; the entities themselves are opaque here.
#include "ZExport.h"
#include "world/ZDynamicMapTile.h"

#include <cstdint>
#include <memory>

class ZDynamicMapScene;
class ZEntity;
class ZVector3;

class ZAVEX_API ZDynamicMap
{
public:
    static constexpr long MaxSide = 512;
    static constexpr int MaxBlockers = 16; // size of the blocker lists units pass to IsObstacle

    // A 512 x 512 map.
    ZDynamicMap();
    // A width x height map of free tiles; sizes are clamped to 1..512.
    ZDynamicMap(long width, long height);
    ~ZDynamicMap();
    ZDynamicMap(const ZDynamicMap&) = delete;
    ZDynamicMap& operator=(const ZDynamicMap&) = delete;

    // Frees every tile (static obstacles too).
    void Clear();

    long GetWidth() const { return m_Width; }
    long GetHeight() const { return m_Height; }

    // The tile, or the default tile (free) outside the map.
    ZDynamicMapTile& GetTile(long x, long y);
    // The tile of index y * width + x, or the default tile when the index is not below the tile count.
    ZDynamicMapTile& operator[](long index);

    // Pushes the scene's entities: the air map takes the aircraft among the players' units and the updatable
    // entities whose bounding box top is above 40.0; the ground map takes every other unit and every other
    // updatable entity, handing water to the scene. Also takes the scene's local player index.
    void Populate(ZDynamicMapScene& scene, bool air);

    // Writes the entity's information word, with its player index and counter, over its footprint at its
    // position and orientation; tiles held by others stay theirs. Entities of sub-type 0 are never written.
    void Push(ZEntity* entity);
    // Clears the entity's own tiles of its footprint (static obstacles stay). position is not read.
    void Pop(ZEntity& entity, ZVector3* position);

    // Tests the footprint an entity of the given strength, width and length would cover at pos facing dir.
    // blocked: static or off-map tiles; others: tiles of occupants other than mover that stop it; passable:
    // false when something stops it for good. Each distinct blocking occupant is written once into found,
    // at most foundCapacity of them. Returns the number written (with no found list, the single-tile
    // footprint still returns 1 for another occupant). Null outputs are allowed.
    int IsObstacle(ZVector3& pos, ZVector3& dir, int strength, const float& width, const float& length, int* blocked,
                   int* others, bool* passable, ZEntity* mover, ZEntity** found, int foundCapacity = MaxBlockers);
    // The entity's own footprint at its position, with itself as the mover.
    int IsObstacle(ZEntity* entity, int* blocked, int* others);

    // May a mover (object id, strength) not enter the tile?
    bool CantGoThere(long x, long y, const unsigned long& moverId, int strength);
    // True outside the map, on a static obstacle, or where a unit or object stands.
    bool IsEnabled(long x, long y);
    // True outside the map, or when the tile's occupant is destructible scenery.
    bool BreakableObstacle(long x, long y);
    // The occupant's strength, or 0 when the tile has none.
    int GetObjectStrength(long x, long y);
    // True when a unit or object stands on the tile; *out (when given) receives the occupant.
    bool GetObstacle(long x, long y, ZEntity** out);
    // Marks a blocked terrain tile; false outside the map.
    bool PutStaticObstacle(long x, long y);

    // Player index of the local human player (IsObstacle); 1 until set or populated.
    uint32_t GetLocalPlayer() const { return m_LocalPlayer; }
    void SetLocalPlayer(uint32_t playerIndex) { m_LocalPlayer = playerIndex & 0x7u; }

private:
    struct Footprint;
    bool MakeFootprint(const ZVector3& pos, const ZVector3& dir, float width, float length, Footprint& out) const;
    void Write(ZEntity& entity, uint32_t word, ZEntity* occupant);
    bool InMap(long x, long y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    ZDynamicMapTile& At(long x, long y) { return m_Tiles[y * m_Width + x]; }

    ZDynamicMapTile m_Default;
    std::unique_ptr<ZDynamicMapTile[]> m_Tiles;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Count = 0;
    uint32_t m_LocalPlayer = 1;
};
