/*
 * Paints two fog-of-war images in memory: a large one with a texel per map tile and a small one
 * that shows the map turned by half a turn. Each has a base, which remembers ground once seen, and
 * a work copy. UpdateMiniMap starts the work copies from the bases, draws the human side's sight
 * circles into base and work copy alike, then lays goal areas, pings and dots over the small work
 * copy only. The sight test for other sides reads that small copy back, so the order of the steps
 * decides who is visible. Clip bounds are class-wide and taken from the camera before any circle
 * is drawn.
 */
#include "world/ZMiniMap.h"
#include "render/IGameHost.h"

#include "core/ZFloatToInt.h"
#include "render/ZCamera.h"
#include "render/ZMISSIONGOAL.h"
#include "render/ZRenderDevice.h"
#include "render/ZTexture.h"
#include "world/IMiniMapUnits.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

int32_t ZMiniMap::FogMinX = 0;
int32_t ZMiniMap::FogMaxX = 511;
int32_t ZMiniMap::FogMinZ = 0;
int32_t ZMiniMap::FogMaxZ = 511;
int32_t ZMiniMap::SmallMinX = 0;
int32_t ZMiniMap::SmallMaxX = 127;
int32_t ZMiniMap::SmallMinZ = 0;
int32_t ZMiniMap::SmallMaxZ = 127;
ZTexture* ZMiniMap::ViewTexture = nullptr;

namespace {
constexpr uint32_t FlagPlayerUnit = 1;
constexpr uint32_t FlagSelected = 2;
constexpr uint32_t FlagSeen = 0x100;
constexpr uint32_t FlagInSight = 0x200;
constexpr uint32_t FlagsVisible = FlagSeen | FlagInSight;
constexpr float PingDuration = 0.8f;
constexpr float PingGrowth = 21.25f;
constexpr float AttackForgetTime = 3.0f;
constexpr int SatelliteRadius = 100;
// Sight beyond this radius sees no more of the map: held to it, a unit's range never overflows the small
// image's scaling nor makes a circle walk far past the images.
constexpr int MaxSightRadius = 4 * static_cast<int>(ZMiniMap::FogSize);

int Clamp(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}
} // namespace

// A size outside 1 to FogSize becomes 128. Without a device, or when a texture can't be created,
// that texture pointer is null, yet the pixel arrays exist and sight still works.
ZMiniMap::ZMiniMap(unsigned long size, ZRenderDevice* device)
    : m_FogTexture(nullptr)
    , m_SmallBase(nullptr)
    , m_SmallWork(nullptr)
    , m_SmallTexture(nullptr)
    , m_FogBase(nullptr)
    , m_FogWork(nullptr)
    , m_Size(size >= 1 && size <= FogSize ? static_cast<uint32_t>(size) : 128u)
    , m_Device(device)
{
    static_assert(std::is_standard_layout_v<ZMiniMap> && offsetof(ZMiniMap, m_FogTexture) == 0,
                  "drawers read the fog texture as the minimap's first field");
    if (m_Device) {
        if (m_Device->CreateTexture(m_Size, m_Size, &m_SmallTexture, 1) != 0 && m_SmallTexture) {
            m_SmallTexture->Release();
            m_SmallTexture = nullptr;
        }
        if (m_Device->CreateTexture(FogSize, FogSize, &m_FogTexture, 1) != 0 && m_FogTexture) {
            m_FogTexture->Release();
            m_FogTexture = nullptr;
        }
    }
    const size_t small = static_cast<size_t>(m_Size) * m_Size;
    const size_t fog = static_cast<size_t>(FogSize) * FogSize;
    m_SmallBase = new uint16_t[small];
    m_SmallWork = new uint16_t[small];
    m_FogBase = new uint16_t[fog];
    m_FogWork = new uint16_t[fog];
    std::fill(m_SmallBase, m_SmallBase + small, SmallNeverSeen);
    std::fill(m_SmallWork, m_SmallWork + small, SmallNeverSeen);
    std::fill(m_FogBase, m_FogBase + fog, FogNeverSeen);
    std::fill(m_FogWork, m_FogWork + fog, FogNeverSeen);
}

ZMiniMap::~ZMiniMap()
{
    // ViewTexture is shared by the class and may point at this map's small texture; it must be
    // nulled before the release or it would dangle.
    if (ViewTexture == m_SmallTexture)
        ViewTexture = nullptr;
    if (m_SmallTexture)
        m_SmallTexture->Release();
    if (m_FogTexture)
        m_FogTexture->Release();
    delete[] m_SmallBase;
    delete[] m_SmallWork;
    delete[] m_FogBase;
    delete[] m_FogWork;
}

// Circles are cut to these bounds, so ground outside the camera's range is neither shown as seen
// now nor added to the remembered images in this update.
void ZMiniMap::UpdateClipBounds()
{
    const int fogLast = static_cast<int>(FogSize) - 1;
    const int32_t minX = RoundToInt(ZCamera::RangeXMin);
    const int32_t maxX = RoundToInt(ZCamera::RangeXMax);
    const int32_t minZ = RoundToInt(ZCamera::RangeZMin);
    const int32_t maxZ = RoundToInt(ZCamera::RangeZMax);
    FogMinX = Clamp(minX, 0, fogLast);
    FogMaxX = Clamp(maxX, 0, fogLast);
    FogMinZ = Clamp(minZ, 0, fogLast);
    FogMaxZ = Clamp(maxZ, 0, fogLast);
    // The small image is the map turned by half a turn (column 128 - x / 4 for a 128-texel image), so the
    // camera range's columns and rows are turned the same way; one texel more on the low side holds the unit
    // dots, which sit one texel before their circles. A range of the whole map gives the whole image.
    const int32_t smallLast = static_cast<int32_t>(FogSize >> 2) - 1;
    // The half turn makes the fog maximum give the small minimum. With FogMinX = 100 and FogMaxX =
    // 300 the columns run from 127 - 75 = 52 to 128 - 25 = 103.
    SmallMinX = Clamp(smallLast - (FogMaxX >> 2), 0, smallLast);
    SmallMaxX = Clamp(smallLast + 1 - (FogMinX >> 2), 0, smallLast);
    SmallMinZ = Clamp(smallLast - (FogMaxZ >> 2), 0, smallLast);
    SmallMaxZ = Clamp(smallLast + 1 - (FogMinZ >> 2), 0, smallLast);
}

// Moves each 4-bit channel by itself, so none carries into its neighbour: 4 toward 12 at amount
// 0.5 gives 8. amount must stay within 0 to 1, or the mask could wrap a channel.
uint16_t ZMiniMap::BlendARGB4444(uint16_t oldPixel, uint16_t newPixel, float amount)
{
    uint16_t result = 0;
    for (int shift = 0; shift < 16; shift += 4) {
        const int from = (oldPixel >> shift) & 15;
        const int to = (newPixel >> shift) & 15;
        const int channel = from + FloatToInt(static_cast<float>(to - from) * amount);
        result = static_cast<uint16_t>(result | ((channel & 15) << shift));
    }
    return result;
}

// Fills a disc row by row, with bounds inclusive, and writes remembered to the same texels of base
// unless base is null.
void ZMiniMap::FillCircle(uint16_t* image, uint16_t* base, uint32_t width, int cx, int cy, int r, uint16_t colour,
                          uint16_t remembered, int minX, int maxX, int minZ, int maxZ)
{
    // The bounds never leave the image, whatever the class-wide values say.
    const int last = static_cast<int>(width) - 1;
    minX = std::max(minX, 0);
    minZ = std::max(minZ, 0);
    maxX = std::min(maxX, last);
    maxZ = std::min(maxZ, last);
    auto span = [&](int left, int right, int row) {
        if (row < minZ || row > maxZ)
            return;
        left = std::max(left, minX);
        right = std::min(right, maxX);
        // Rejects spans that clipping has turned inside out, which std::fill must not get, and
        // also those one texel wide, so r = 0 paints nothing.
        if (right <= left)
            return;
        const size_t at = static_cast<size_t>(row) * width + static_cast<size_t>(left);
        std::fill(image + at, image + at + (right - left + 1), colour);
        if (base)
            std::fill(base + at, base + at + (right - left + 1), remembered);
    };
    // Midpoint circle walk over an eighth of the outline, mirrored into four rows; d tells when x
    // must step in. For r = 2 it paints rows -1 to 1 five texels wide and rows -2 and 2 three
    // wide. A row may be filled twice, so this suits plain colour but not blending.
    int x = r;
    int y = 0;
    int d = 1 - r;
    while (x >= y) {
        span(cx - x, cx + x, cy - y);
        span(cx - x, cx + x, cy + y);
        span(cx - y, cx + y, cy + x);
        span(cx - y, cx + y, cy - x);
        ++y;
        if (d < 0) {
            d += 2 * y + 1;
        } else {
            --x;
            d += 2 * (y - x) + 1;
        }
    }
}

// The centre and radius are in tiles. With both false the base stays as it was, and the circle is
// gone after the next update's copy.
void ZMiniMap::DrawCircle16(int cx, int cy, int r, short colour, short remembered, bool both)
{
    FillCircle(m_FogWork, both ? m_FogBase : nullptr, FogSize, cx, cy, r, static_cast<uint16_t>(colour),
               static_cast<uint16_t>(remembered), FogMinX, FogMaxX, FogMinZ, FogMaxZ);
}

void ZMiniMap::DrawCircle32(int cx, int cy, int r, short colour, short remembered, bool both)
{
    FillCircle(m_SmallWork, both ? m_SmallBase : nullptr, m_Size, cx, cy, r, static_cast<uint16_t>(colour),
               static_cast<uint16_t>(remembered), SmallMinX, SmallMaxX, SmallMinZ, SmallMaxZ);
}

void ZMiniMap::SetSmallPixel(int column, int row, uint16_t colour)
{
    const int size = static_cast<int>(m_Size);
    if (column >= 0 && row >= 0 && column < size && row < size)
        m_SmallWork[static_cast<size_t>(row) * m_Size + static_cast<size_t>(column)] = colour;
}

uint16_t ZMiniMap::SmallPixel(int column, int row) const
{
    const int size = static_cast<int>(m_Size);
    if (column < 0 || row < 0 || column >= size || row >= size)
        return SmallNeverSeen;
    return m_SmallWork[static_cast<size_t>(row) * m_Size + static_cast<size_t>(column)];
}

void ZMiniMap::Dot(int column, int row, uint16_t colour)
{
    SetSmallPixel(column, row, colour);
    SetSmallPixel(column + 1, row, colour);
    SetSmallPixel(column, row + 1, colour);
    SetSmallPixel(column + 1, row + 1, colour);
}

// Maps x, or z for a row, to the turned image: with 128 texels, x = 100 gives 128 - 25 = 103. x =
// 0 gives 128, one past the last column, which suits a circle's centre because FillCircle clips.
int ZMiniMap::CircleColumn(float x) const
{
    // In 64 bits: a position far off the map gives a column far off the image, never an overflow.
    const int64_t s = m_Size;
    return static_cast<int>(s - ((static_cast<int64_t>(FloatToInt(x)) * s) >> 9));
}

// A dot covers this column and the next, so it includes the circle's centre column.
int ZMiniMap::DotColumn(float x) const
{
    return CircleColumn(x) - 1;
}

// Turns the position before scaling, so it rounds the other way from CircleColumn: with 128
// texels, x = 101 gives 102 here and 103 there.
int ZMiniMap::AreaColumn(float x) const
{
    return static_cast<int>((static_cast<int64_t>(FloatToInt(512.0f - x)) * m_Size) >> 9);
}

void ZMiniMap::UpdateMiniMap()
{
    const size_t fogPixels = static_cast<size_t>(FogSize) * FogSize;
    // In the menu only the large work image is cleared; the small image and the units' visibility
    // flags keep their last state.
    if (ZGetGameHost().IsMenuActive()) {
        std::fill(m_FogWork, m_FogWork + fogPixels, Clear);
        return;
    }
    UpdateClipBounds();
    std::copy(m_FogBase, m_FogBase + fogPixels, m_FogWork);
    std::copy(m_SmallBase, m_SmallBase + static_cast<size_t>(m_Size) * m_Size, m_SmallWork);

    const int s = static_cast<int>(m_Size);
    const IMiniMapUnits& units = ZGetMiniMapUnits();
    uint32_t humanId = 0;
    uint32_t neutralId = 0;
    units.GetPlayerIDs(humanId, neutralId);
    std::vector<IMiniMapUnits::Unit> all;
    units.GetUnits(all);

    // Sight is decided anew on every update.
    for (const IMiniMapUnits::Unit& unit : all)
        units.ClearUnitVisibility(*unit.entity);

    // The human side's sight circles.
    for (const IMiniMapUnits::Unit& unit : all) {
        if (unit.player != humanId || !unit.playerActive || unit.inVehicle || unit.dead ||
            !units.IsFlagSet(*unit.entity, FlagPlayerUnit))
            continue;
        // A disabled unit draws no sight circle but is itself still marked visible.
        if (!unit.disabled) {
            const ZVector3& at = unit.position;
            const int r = Clamp(SaturatingTruncate(unit.viewingRange), 0, MaxSightRadius);
            DrawCircle16(FloatToInt(at.x), FloatToInt(at.z), r, static_cast<short>(Clear),
                         static_cast<short>(FogSeenBefore), true);
            // The shift by 9 scales tiles to texels on a 512-tile map: a range of 60 becomes 15 at
            // 128 texels.
            DrawCircle32(CircleColumn(at.x), CircleColumn(at.z), (r * s) >> 9, static_cast<short>(SmallSeenNow),
                         static_cast<short>(SmallSeenBefore), true);
        }
        units.FlagEnable(*unit.entity, FlagsVisible);
    }

    // Special options that widen the view.
    float remaining = 0.0f;
    const bool intelligence = ZGetGameHost().IsSpecialOptionEnabled(IntelligenceActivity, &remaining);
    const bool satellite = ZGetGameHost().IsSpecialOptionEnabled(SatelliteReconnaissance, &remaining);
    float targetX = 0.0f;
    float targetZ = 0.0f;
    ZGetGameHost().GetSpecialOptionCoordinates(&targetX, &targetZ);
    // Drawn before the other sides are tested, so units under it are revealed; nothing is
    // remembered once the option ends.
    if (satellite) {
        DrawCircle16(FloatToInt(targetX), FloatToInt(targetZ), SatelliteRadius, static_cast<short>(Clear), 0, false);
        DrawCircle32(CircleColumn(targetX), CircleColumn(targetZ), (s * SatelliteRadius) >> 9,
                     static_cast<short>(SmallSeenNow), 0, false);
    }

    // Other sides: in sight where the human side sees now.
    for (const IMiniMapUnits::Unit& unit : all) {
        if (unit.player == humanId || unit.dead || !units.IsFlagSet(*unit.entity, FlagPlayerUnit))
            continue;
        const ZVector3& at = unit.position;
        // Must run before goals, pings and dots are painted, since they would overwrite the texel
        // that says whether the ground is seen now.
        const uint16_t seen = SmallPixel(DotColumn(at.x), DotColumn(at.z));
        if (seen == SmallSeenNow || seen == SelectedDot)
            units.FlagEnable(*unit.entity, FlagsVisible);
        // Sets only FlagInSight, without FlagSeen, wherever the unit stands.
        if (intelligence)
            units.FlagEnable(*unit.entity, FlagInSight);
    }

    // Mission-goal areas.
    for (const ZMISSIONGOAL& goal : units.GetMissionGoals()) {
        if (goal.Type != ZMGT_REACHREGION && goal.Type != ZMGT_OCCUPYREGION && goal.Type != ZMGT_HOLDREGION)
            continue;
        // Only the tiles of the map (0 to 512) reach the image: the walk is held to them, however far the
        // area reaches.
        const auto first = [](int32_t min) { return static_cast<int32_t>(std::max<int64_t>(int64_t{min} + 1, 0)); };
        const auto last = [](int32_t max) {
            return static_cast<int32_t>(std::min<int64_t>(int64_t{max} - 2, int64_t{FogSize}));
        };
        // A region from 10 to 20 paints 11 to 18. The 64-bit sums above keep limits near the
        // int32_t ends from overflowing.
        for (int32_t x = first(goal.Region.MinX); x <= last(goal.Region.MaxX); ++x) {
            const int column = AreaColumn(static_cast<float>(x));
            for (int32_t z = first(goal.Region.MinY); z <= last(goal.Region.MaxY); ++z) {
                const int row = AreaColumn(static_cast<float>(z));
                if (column < 0 || row < 0 || column >= s || row >= s)
                    continue;
                uint16_t& pixel = m_SmallWork[static_cast<size_t>(row) * m_Size + static_cast<size_t>(column)];
                // At 128 texels, four by four tiles share a texel, so one inside the area is
                // blended up to 16 times and its tint is stronger than a single GoalBlend step.
                pixel = BlendARGB4444(pixel, GoalTint, GoalBlend);
            }
        }
    }

    // Pings of the human side's units under attack.
    for (const IMiniMapUnits::Unit& unit : all) {
        if (unit.player != humanId || unit.dead || !units.IsFlagSet(*unit.entity, FlagPlayerUnit))
            continue;
        const float time = unit.alertTime;
        // The alert outlasts its ring: from PingDuration on nothing is drawn, and the flag is
        // dropped only past AttackForgetTime.
        if (unit.alert && time < PingDuration) {
            const ZVector3& at = unit.position;
            DrawCircle32(CircleColumn(at.x), CircleColumn(at.z), FloatToInt(time * PingGrowth),
                         static_cast<short>(PingColour), 0, false);
        } else if (time > AttackForgetTime) {
            units.SetAlert(*unit.entity, false);
        }
    }

    // Dots of every active side.
    for (const IMiniMapUnits::Unit& unit : all) {
        // FlagInSight was cleared and set anew earlier in this update, so this pass must follow
        // the sight and intelligence steps.
        if (!unit.playerActive || unit.dead || !units.IsFlagSet(*unit.entity, FlagPlayerUnit | FlagInSight))
            continue;
        const uint32_t id = unit.player;
        uint16_t colour = id == humanId ? HumanDot : id == neutralId ? NeutralDot : EnemyDot;
        if (unit.disabled)
            colour = DisabledDot;
        else if (units.IsFlagSet(*unit.entity, FlagSelected))
            colour = SelectedDot;
        const ZVector3& at = unit.position;
        Dot(DotColumn(at.x), DotColumn(at.z), colour);
    }

    // Land mines.
    std::vector<ZVector3> mines;
    units.GetMines(intelligence, mines);
    for (const ZVector3& at : mines)
        Dot(AreaColumn(at.x), AreaColumn(at.z), MineDot);

    // Targets of the strikes in flight.
    for (int option :
         {static_cast<int>(AirStrike), static_cast<int>(LaserBomb), static_cast<int>(long_range_missile)}) {
        ZEntity* entity = units.GetSpecialOption(option);
        if (!entity)
            continue;
        ZVector3 at;
        if (!units.GetStrikeTarget(*entity, option != AirStrike, at))
            continue;
        const int column = AreaColumn(at.x);
        const int row = AreaColumn(at.z);
        // Tested here so that a target beyond the image leaves no partial dot at its edge.
        if (column >= 0 && row >= 0 && column <= s - 1 && row <= s - 1)
            Dot(column, row, Clear);
    }
}
