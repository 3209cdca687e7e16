/*
 * Keeps a grid of tile words and occupant pointers that tells which tiles are held by entities or
 * static obstacles. Push and Pop turn an entity's size, place and heading into rows of tiles
 * through MakeFootprint and Write; IsObstacle scans a footprint of the same shape without writing,
 * and the other queries read a single tile. Facts about the entities come from the installed
 * IMapOccupants. Pop works out the footprint from the entity's present state, so it must run
 * before the entity moves or turns, or tiles of the old place stay taken.
 */
#include "world/ZDynamicMap.h"

#include "core/ZBoundAABB.h"
#include "core/ZFloatToInt.h"
#include "core/ZVector3.h"
#include "core/ZObjectID.h"
#include "world/IMapOccupants.h"
#include "world/ZDynamicMapScene.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr float AirObstacleTop = 40.0f;
// Sizes and positions beyond these give no footprint to write; a test of such a footprint reports it blocked.
constexpr float MaxFootprintSide = 1024.0f;
// Far inside the range of int32_t, so tile coordinates cannot overflow even with half a footprint
// added.
constexpr float MaxCoordinate = 1.0e6f;

struct Corner
{
    int32_t x = 0;
    int32_t z = 0;
};

// x of the edge a-b in row r (linear, rounded); a horizontal edge gives its first corner's x.
int32_t EdgeX(const Corner& a, const Corner& b, int32_t r)
{
    if (b.z == a.z)
        return a.x;
    // For an edge from (10, 0) to (14, 8), row 2 gives t = 0.25 and x = 11.
    const float t = static_cast<float>(r - a.z) / static_cast<float>(b.z - a.z);
    return RoundToInt(static_cast<float>(a.x) + static_cast<float>(b.x - a.x) * t);
}

// Counts the columns of [left, right] that lie outside [0, width).
long OutsideColumns(int32_t left, int32_t right, long width)
{
    if (right < left)
        return 0;
    // Columns -3 to 4 on a map 100 wide: 8 in total, 5 of them inside, so 3 are outside.
    const long total = static_cast<long>(right) - left + 1;
    const long inLeft = std::max<long>(left, 0);
    const long inRight = std::min<long>(right, width - 1);
    return inRight >= inLeft ? total - (inRight - inLeft + 1) : total;
}
} // namespace

// A footprint: either one tile, or the rows top.z..bottom.z of a quadrilateral whose row bounds run along
// the edges top-left, left-bottom (left bound) and top-right, right-bottom (right bound).
struct ZDynamicMap::Footprint
{
    bool single = false;
    Corner top, left, right, bottom;

    // From left.z on, the lower edge takes over. For an upright rectangle the left corner lies in
    // the bottom row, where that edge is horizontal and EdgeX gives left.x, the row's left end.
    int32_t Left(int32_t r) const { return r >= left.z ? EdgeX(left, bottom, r) : EdgeX(top, left, r); }
    int32_t Right(int32_t r) const { return r >= right.z ? EdgeX(right, bottom, r) : EdgeX(top, right, r); }
};

ZDynamicMap::ZDynamicMap()
    : ZDynamicMap(MaxSide, MaxSide)
{}

ZDynamicMap::ZDynamicMap(long width, long height)
{
    m_Width = static_cast<int32_t>(std::clamp<long>(width, 1, MaxSide));
    m_Height = static_cast<int32_t>(std::clamp<long>(height, 1, MaxSide));
    m_Count = m_Width * m_Height;
    m_Tiles = std::make_unique<ZDynamicMapTile[]>(static_cast<size_t>(m_Count));
}

ZDynamicMap::~ZDynamicMap() = default;

// Zeroes whole words, static bits included, so static obstacles have to be put again afterwards.
void ZDynamicMap::Clear()
{
    for (int32_t i = 0; i < m_Count; ++i) {
        m_Tiles[i].SetWord(0);
        m_Tiles[i].SetOccupant(nullptr);
    }
}

ZDynamicMapTile& ZDynamicMap::GetTile(long x, long y)
{
    if (!InMap(x, y)) {
        m_Default = ZDynamicMapTile(); // whatever a caller wrote into it, outside reads as free
        return m_Default;
    }
    return At(x, y);
}

ZDynamicMapTile& ZDynamicMap::operator[](long index)
{
    if (index < 0 || index >= m_Count) {
        // Shares m_Default with GetTile, so a reference kept from an earlier outside access is
        // reset as well.
        m_Default = ZDynamicMapTile();
        return m_Default;
    }
    return m_Tiles[index];
}

// Adds to what the map already holds. Where footprints of different owners meet, Write leaves a
// tile to the player's entity that came first, so the players' units, pushed first, win over the
// entities of the update list.
void ZDynamicMap::Populate(ZDynamicMapScene& scene, bool air)
{
    const IMapOccupants& occupants = ZGetMapOccupants();
    SetLocalPlayer(scene.GetLocalPlayerIndex());
    const long players = scene.GetNumPlayers();
    for (long p = 0; p < players; ++p) {
        const long units = scene.GetPlayerUnitCount(p);
        for (long i = 0; i < units; ++i) {
            ZEntity* unit = scene.GetPlayerUnit(p, i);
            // Of the players' units, an air map takes the aircraft and a ground map all the
            // others.
            if (unit && occupants.IsAircraft(*unit) == air)
                Push(unit);
        }
    }
    const long entities = scene.GetNumUpdEnt();
    for (long i = 0; i < entities; ++i) {
        ZEntity* entity = scene.GetUpdEnt(i);
        if (!entity)
            continue;
        if (air) {
            // Tall objects obstruct aircraft.
            const ZBoundAABB* box = dynamic_cast<const ZBoundAABB*>(occupants.GetBoundingVolume(*entity));
            // The cast gives null when there is no volume or it is of another type; such entities
            // stay out of the air map.
            if (box && box->CornerMax(true).y > AirObstacleTop)
                Push(entity);
        } else {
            // PushWater is asked for scenery only; when it returns true, the entity is not written
            // to the tiles.
            if (occupants.IsScenery(*entity) && scene.PushWater(entity))
                continue;
            Push(entity);
        }
    }
}

bool ZDynamicMap::MakeFootprint(const ZVector3& pos, const ZVector3& dir, float width, float length,
                                Footprint& out) const
{
    // One tile looks the same from every side, so the heading is not used here.
    if (width == 1.0f && length == 1.0f) {
        out.single = true;
        out.top.x = FloatToInt(pos.x);
        out.top.z = FloatToInt(pos.z);
        return true;
    }
    // Longer sides are cut rather than refused, which bounds the rows and columns a scan has to
    // visit.
    width = std::min(width, MaxFootprintSide);
    length = std::min(length, MaxFootprintSide);

    ZVector3 d(dir.x, 0.0f, dir.z);
    d.Normalize();
    // The sideways vector: signs aside, its x is the heading's z and its z the heading's x. A
    // large s.z therefore means that the unit looks along x.
    const ZVector3 s = d.Cross(ZVector3(0.0f, 1.0f, 0.0f));
    if (!std::isfinite(s.x) || !std::isfinite(s.z))
        return false;

    Corner c[4];
    if (std::fabs(s.x) > 0.99f || std::fabs(s.z) > 0.99f) {
        // Within about 8 degrees of an axis: a rectangle of whole tiles around the position's tile.
        int32_t hw = width == 1.0f ? 0 : FloatToInt(width + 1.0f) / 2;
        // The half side in whole tiles: a side of 1 gives 0 and so 1 tile, 2 gives 3 / 2 = 1 and
        // so 3 tiles, 4 gives 5 / 2 = 2 and so 5 tiles.
        int32_t hl = length == 1.0f ? 0 : FloatToInt(length + 1.0f) / 2;
        if (std::fabs(s.z) > 0.99f)
            std::swap(hw, hl); // the unit points along x
        const int32_t cx = FloatToInt(pos.x);
        const int32_t cz = FloatToInt(pos.z);
        c[0] = {cx - hw, cz - hl};
        c[1] = {cx + hw, cz - hl};
        c[2] = {cx - hw, cz + hl};
        c[3] = {cx + hw, cz + hl};
    } else {
        // The extra 0.75 adds 0.375 of a tile at each end before rounding: a width of 2 reaches
        // 1.375 to either side of the centre.
        const ZVector3 sp = s * (width + 0.75f) * 0.5f;
        const ZVector3 dp = d * (length + 0.75f) * 0.5f;
        const ZVector3 p[4] = {pos + dp + sp, pos + dp - sp, pos - dp + sp, pos - dp - sp};
        for (int i = 0; i < 4; ++i)
            c[i] = {RoundToInt(p[i].x), RoundToInt(p[i].z)};
    }

    // Top: smallest z (ties: smaller x). Bottom: largest z of the others (ties: larger x). Of the remaining
    // two the one with the smaller x is the left corner (ties: the first).
    int top = 0;
    for (int i = 1; i < 4; ++i)
        if (c[i].z < c[top].z || (c[i].z == c[top].z && c[i].x < c[top].x))
            top = i;
    int bottom = -1;
    for (int i = 0; i < 4; ++i) {
        if (i == top)
            continue;
        if (bottom < 0 || c[i].z > c[bottom].z || (c[i].z == c[bottom].z && c[i].x > c[bottom].x))
            bottom = i;
    }
    // The bottom is picked among the corners other than the top, so exactly two remain, even when
    // corners fall on the same tile.
    int rest[2];
    int n = 0;
    for (int i = 0; i < 4; ++i)
        if (i != top && i != bottom)
            rest[n++] = i;
    // Corners (4, 4), (6, 4), (4, 6) and (6, 6) give top (4, 4), bottom (6, 6), left (4, 6) and
    // right (6, 4).
    const int left = c[rest[1]].x < c[rest[0]].x ? rest[1] : rest[0];
    const int right = left == rest[0] ? rest[1] : rest[0];
    out.single = false;
    out.top = c[top];
    out.left = c[left];
    out.right = c[right];
    out.bottom = c[bottom];
    return true;
}

namespace {
// Turns away values that cannot be converted to a tile. Sizes need only be finite, because
// MakeFootprint caps them.
bool Drawable(const ZVector3& pos, const ZVector3& dir, float width, float length)
{
    return std::isfinite(pos.x) && std::isfinite(pos.z) && std::fabs(pos.x) < MaxCoordinate &&
           std::fabs(pos.z) < MaxCoordinate && std::isfinite(dir.x) && std::isfinite(dir.z) && std::isfinite(width) &&
           std::isfinite(length);
}
} // namespace

void ZDynamicMap::Write(ZEntity& entity, uint32_t word, ZEntity* occupant)
{
    const IMapOccupants& occupants = ZGetMapOccupants();
    const float width = occupants.GetWidth(entity);
    const float length = occupants.GetLength(entity);
    // Written as a negated comparison so that a NaN size is turned away too.
    if (!(width > 0.0f) || !(length > 0.0f))
        return;
    const ZVector3 pos = occupants.GetPosition(entity);
    const ZVector3 dir = occupants.GetOrientation(entity);
    Footprint fp;
    if (!Drawable(pos, dir, width, length) || !MakeFootprint(pos, dir, width, length, fp))
        return;

    const uint32_t owner = ZDynamicMapTile::OwnerOf(occupants.GetObjID(entity));
    auto writeTile = [&](long x, long y) {
        if (!InMap(x, y))
            return;
        ZDynamicMapTile& tile = At(x, y);
        const uint32_t old = tile.GetWord();
        // Only free tiles and the entity's own; tiles of other units stay theirs.
        if (ZDynamicMapTile::PlayerOf(old) != 0 && (old & ZDynamicMapTile::OwnerMask) != owner)
            return;
        // A reader may pair the word with the previous pointer; it never sees a word without its occupant's
        // bits being whole.
        if (occupant) {
            // The pointer is stored before the word, and on removal the word is zeroed before the
            // pointer goes, so no word naming an owner is stored while the pointer is still null.
            tile.SetOccupant(occupant);
            // The static bit of the old word is carried over here and on removal, so a static tile
            // stays blocked after a unit has left it.
            tile.SetWord(word | (old & ZDynamicMapTile::StaticObstacle));
        } else {
            tile.SetWord(word | (old & ZDynamicMapTile::StaticObstacle));
            tile.SetOccupant(nullptr);
        }
    };

    if (fp.single) {
        writeTile(fp.top.x, fp.top.z);
        return;
    }
    // Cut to the map before the loops, so a footprint across the border writes just its inner
    // part.
    const int32_t firstRow = std::max<int32_t>(fp.top.z, 0);
    const int32_t lastRow = std::min<int32_t>(fp.bottom.z, m_Height - 1);
    for (int32_t r = firstRow; r <= lastRow; ++r) {
        const int32_t from = std::max<int32_t>(fp.Left(r), 0);
        const int32_t to = std::min<int32_t>(fp.Right(r), m_Width - 1);
        for (int32_t x = from; x <= to; ++x)
            writeTile(x, r);
    }
}

void ZDynamicMap::Push(ZEntity* entity)
{
    const IMapOccupants& occupants = ZGetMapOccupants();
    if (!entity || occupants.IsPlain(*entity))
        return;
    const uint32_t info = occupants.GetInfoWord(*entity);
    // The static bit is masked out of the entity's own word: Write carries that bit over, so Pop
    // could never take it away again.
    const uint32_t word = (info & ZDynamicMapTile::UnitBits & ~ZDynamicMapTile::StaticObstacle) |
                          ZDynamicMapTile::OwnerOf(occupants.GetObjID(*entity));
    Write(*entity, word, entity);
}

void ZDynamicMap::Pop(ZEntity& entity, ZVector3* /*position*/)
{
    if (ZGetMapOccupants().IsPlain(entity))
        return;
    // Write compares owners before it frees a tile, so tiles that another player's entity holds
    // inside this footprint stay taken.
    Write(entity, 0, nullptr);
}

// Tests a footprint without changing the map. For more than one tile the result is the number of
// different occupants stored in found, so it is 0 without that array even if tiles are taken; a
// single tile returns 1 for a foreign occupant either way. Static and outside tiles add to
// blocked, obstructing occupants' tiles add to others, and passable tells whether the way stays
// open.
int ZDynamicMap::IsObstacle(ZVector3& pos, ZVector3& dir, int strength, const float& width, const float& length,
                            int* blocked, int* others, bool* passable, ZEntity* mover, ZEntity** found,
                            int foundCapacity)
{
    int blockedCount = 0;
    int otherCount = 0;
    bool free = true;
    int written = 0;
    if (!found)
        foundCapacity = 0;

    // Each exit goes through here, so the outputs the caller asked for are set on early returns
    // too.
    auto finish = [&](int result) {
        if (blocked)
            *blocked = blockedCount;
        if (others)
            *others = otherCount;
        if (passable)
            *passable = free;
        return result;
    };
    // An entity usually covers several tiles but is stored once; when the array is full, further
    // occupants are neither stored nor counted in the result.
    auto note = [&](ZEntity* occupant) {
        if (!occupant || written >= foundCapacity)
            return;
        for (int i = 0; i < written; ++i)
            if (found[i] == occupant)
                return;
        found[written++] = occupant;
    };

    // A size that is zero, negative or NaN covers no tile, so nothing is counted and the place is
    // passable.
    if (!(width > 0.0f) || !(length > 0.0f))
        return finish(0);
    Footprint fp;
    if (!Drawable(pos, dir, width, length) || !MakeFootprint(pos, dir, width, length, fp)) {
        ++blockedCount; // a footprint that cannot lie on the map
        free = false;
        return finish(0);
    }

    const IMapOccupants& occupants = ZGetMapOccupants();
    const uint32_t moverOwner = mover ? ZDynamicMapTile::OwnerOf(occupants.GetObjID(*mover)) : 0;
    // Widened so that the signed strength and the occupant's unsigned one are compared as signed
    // numbers.
    const int64_t moverStrength = strength;

    if (fp.single) {
        if (!InMap(fp.top.x, fp.top.z)) {
            ++blockedCount;
            free = false;
            return finish(0);
        }
        const ZDynamicMapTile& tile = At(fp.top.x, fp.top.z);
        const uint32_t word = tile.GetWord();
        if (ZDynamicMapTile::IsStatic(word)) {
            ++blockedCount;
            free = false;
            return finish(0);
        }
        if (ZDynamicMapTile::PlayerOf(word) == 0 || (word & ZDynamicMapTile::OwnerMask) == moverOwner)
            return finish(0);
        ++otherCount;
        // Strength plays no part for a single tile: the local player's unit closes it, another
        // player's only when it is not passing.
        if (ZDynamicMapTile::PlayerOf(word) == m_LocalPlayer || !ZDynamicMapTile::IsPassing(word))
            free = false;
        note(tile.GetOccupant());
        return finish(1);
    }

    auto testTile = [&](const ZDynamicMapTile& tile) {
        const uint32_t word = tile.GetWord();
        if (ZDynamicMapTile::IsStatic(word)) {
            ++blockedCount;
            free = false;
            return;
        }
        if (ZDynamicMapTile::PlayerOf(word) == 0 || (word & ZDynamicMapTile::OwnerMask) == moverOwner)
            return;
        ZEntity* occupant = tile.GetOccupant();
        const int64_t occupantStrength = occupant ? static_cast<int64_t>(occupants.GetStrength(*occupant)) : 0;
        const bool local = ZDynamicMapTile::PlayerOf(word) == m_LocalPlayer;
        const bool weaker = moverStrength < occupantStrength;
        // With a mover of strength 3, a local player's occupant of strength 5 counts and closes
        // the way, while one of strength 3 is merely noted. Another player's tile counts at any
        // strength and closes the way unless it is passing.
        if (weaker && local)
            free = false;
        if (weaker || !local)
            ++otherCount;
        if (!local && !ZDynamicMapTile::IsPassing(word))
            free = false;
        note(occupant);
    };

    // Rows are not cut to the map as in Write, because the parts outside have to be counted.
    for (int32_t r = fp.top.z; r <= fp.bottom.z; ++r) {
        const int32_t from = fp.Left(r);
        const int32_t to = fp.Right(r);
        if (r < 0 || r >= m_Height) {
            // Tiles off the map count as static obstacles.
            if (to >= from) {
                blockedCount += to - from + 1;
                free = false;
            }
            continue;
        }
        const long outside = OutsideColumns(from, to, m_Width);
        if (outside > 0) {
            blockedCount += static_cast<int>(outside);
            free = false;
        }
        const int32_t first = std::max<int32_t>(from, 0);
        const int32_t last = std::min<int32_t>(to, m_Width - 1);
        for (int32_t x = first; x <= last; ++x)
            testTile(At(x, r));
    }
    return finish(written);
}

int ZDynamicMap::IsObstacle(ZEntity* entity, int* blocked, int* others)
{
    // Returns before blocked and others are written, so the caller has to give them a value first.
    if (!entity)
        return 0;
    const IMapOccupants& occupants = ZGetMapOccupants();
    ZVector3 pos = occupants.GetPosition(*entity);
    ZVector3 dir = occupants.GetOrientation(*entity);
    const float width = occupants.GetWidth(*entity);
    const float length = occupants.GetLength(*entity);
    bool passable = true;
    // Without a found array the outcome is read from blocked and others. The entity is passed as
    // the mover, so its own tiles do not count against it.
    return IsObstacle(pos, dir, static_cast<int>(occupants.GetStrength(*entity)), width, length, blocked, others,
                      &passable, entity, nullptr);
}

bool ZDynamicMap::CantGoThere(long x, long y, const unsigned long& moverId, int strength)
{
    if (!InMap(x, y))
        return true;
    const ZDynamicMapTile& tile = At(x, y);
    const uint32_t word = tile.GetWord();
    if (ZDynamicMapTile::IsStatic(word))
        return true;
    if (word == 0)
        return false;
    // Settled from the word alone, before the occupant is read or its owner compared.
    if (ZDynamicMapTile::IsPassing(word))
        return false;
    const IMapOccupants& occupants = ZGetMapOccupants();
    ZEntity* occupant = tile.GetOccupant();
    const bool scenery = occupant && occupants.IsScenery(*occupant);
    // A unit waiting for its own path does not block others' searches.
    if (occupant && !scenery && (occupants.GetInfoWord(*occupant) & ZDynamicMapTile::Searching))
        return false;
    if ((word & ZDynamicMapTile::OwnerMask) == ZDynamicMapTile::OwnerOf(static_cast<uint32_t>(moverId)))
        return false;
    // The word and the pointer are read one after the other, so the tile may be freed in between;
    // it then counts as free.
    if (!occupant)
        return false;
    const int64_t occupantStrength =
        ZDynamicMapTile::CounterOf(word) != 0 ? static_cast<int64_t>(occupants.GetStrength(*occupant)) : 0;
    // A unit with strength stops everyone else, and a mover of strength 0 is stopped by any unit.
    // Otherwise only movers of the same player are stopped: a unit of player 2 whose counter is 0
    // lets a mover of player 3 with strength 4 through, but not one of player 2.
    if (!scenery) {
        if (occupantStrength > 0 || strength == 0)
            return true;
        return ZDynamicMapTile::PlayerOf(word) == ZObjectID::PlayerOf(static_cast<uint32_t>(moverId));
    }
    // Scenery of strength 5 stops a mover of strength 3 but not one of strength 5.
    return static_cast<int64_t>(strength) < static_cast<int64_t>(occupants.GetStrength(*occupant));
}

// True means taken, not open: outside the map, static, or held by a player, the asking unit's own
// tiles included.
bool ZDynamicMap::IsEnabled(long x, long y)
{
    if (!InMap(x, y))
        return true;
    const uint32_t word = At(x, y).GetWord();
    return ZDynamicMapTile::IsStatic(word) || ZDynamicMapTile::PlayerOf(word) != 0;
}

bool ZDynamicMap::BreakableObstacle(long x, long y)
{
    // Outside the map the answer is true as well, so true does not promise an occupant.
    if (!InMap(x, y))
        return true;
    const ZDynamicMapTile& tile = At(x, y);
    if (ZDynamicMapTile::CounterOf(tile.GetWord()) == 0)
        return false;
    ZEntity* occupant = tile.GetOccupant();
    return occupant && ZGetMapOccupants().IsScenery(*occupant);
}

int ZDynamicMap::GetObjectStrength(long x, long y)
{
    // Zero stands alike for a place outside, a counter of 0, a missing occupant and an occupant
    // without strength.
    if (!InMap(x, y))
        return 0;
    const ZDynamicMapTile& tile = At(x, y);
    if (ZDynamicMapTile::CounterOf(tile.GetWord()) == 0)
        return 0;
    ZEntity* occupant = tile.GetOccupant();
    return occupant ? static_cast<int>(ZGetMapOccupants().GetStrength(*occupant)) : 0;
}

bool ZDynamicMap::GetObstacle(long x, long y, ZEntity** out)
{
    if (!InMap(x, y))
        return false;
    const ZDynamicMapTile& tile = At(x, y);
    if (ZDynamicMapTile::PlayerOf(tile.GetWord()) == 0)
        return false;
    // Written on success only; on false the caller's pointer keeps its old value.
    if (out)
        *out = tile.GetOccupant();
    return true;
}

bool ZDynamicMap::PutStaticObstacle(long x, long y)
{
    if (!InMap(x, y))
        return false;
    // Write carries this bit over, so it outlasts Push and Pop on the tile; Clear removes it.
    At(x, y).EnableBits(ZDynamicMapTile::StaticObstacle);
    return true;
}
