#include "core/ZVector3.h"
#include "render/IMapGround.h"
#include "render/IRenderUnits.h"
#include "render/ZViewFrustum.h"
#include "units/ZMapOccupants.h"
#include "scene/ZMiniMapUnits.h"
#include "units/ZMovableEntity.h"
#include "units/ZRenderUnits.h"
#include "world/IMapOccupants.h"
#include "world/IMapScript.h"
#include "world/IMiniMapUnits.h"
#include "world/ZMap.h"
#include "world/ZMapGround.h"

#include <gtest/gtest.h>

#include <vector>

// The library installs, when it loads, the answers of the higher folders to what the lower ones ask.
TEST(ZEngineWiring, TheHigherFoldersAnswersAreInstalledWhenTheLibraryLoads)
{
    EXPECT_NE(nullptr, dynamic_cast<ZMapGround*>(&ZGetMapGround()));
    EXPECT_NE(nullptr, dynamic_cast<ZRenderUnits*>(&ZGetRenderUnits()));
    EXPECT_NE(nullptr, dynamic_cast<const ZMapOccupants*>(&ZGetMapOccupants()));
    EXPECT_NE(nullptr, dynamic_cast<const ZMiniMapUnits*>(&ZGetMiniMapUnits()));
    EXPECT_NE(nullptr, ZGetMapScript());
}

// Without installed answers a lower folder sees no ground, no unit and no occupant, and nothing breaks.
TEST(ZEngineWiring, TheDefaultAnswersAreNothing)
{
    auto* map = new ZMap();
    auto* unit = new ZMovableEntity();
    ZEntity* entity = unit;

    const IMapGround ground;
    long tileX = 7;
    long tileY = 7;
    ZVector3 point(1.0f, 2.0f, 3.0f);
    ZVector3 normal;
    EXPECT_FLOAT_EQ(0.0f, ground.GetHeight(*map, 10.0f, 10.0f));
    EXPECT_FALSE(ground.IntersectRayTile(*map, ZVector3(0, 10, 0), ZVector3(0, -1, 0), tileX, tileY, point, 1));
    EXPECT_EQ(0, tileX);
    EXPECT_EQ(0, tileY);
    EXPECT_EQ(ZVector3(0.0f, 0.0f, 0.0f), point);
    EXPECT_EQ(0u, ground.GetMapWidth(*map));
    EXPECT_FALSE(ground.GetTileVertex(*map, 0, 0, point, normal));
    EXPECT_EQ(nullptr, ground.GetFogTexture(*map));

    IRenderUnits units;
    units.AddRef(unit);
    units.Release(unit);
    EXPECT_FALSE(units.IsDead(unit));
    unit->SetPosition(ZVector3(5.0f, 0.0f, 5.0f));
    EXPECT_EQ(ZVector3(0.0f, 0.0f, 0.0f), units.GetPosition(unit));

    const IMapOccupants occupants;
    EXPECT_TRUE(occupants.IsPlain(*entity)); // never written to an obstacle map
    EXPECT_FALSE(occupants.IsAircraft(*entity));
    EXPECT_FALSE(occupants.IsScenery(*entity));
    EXPECT_FLOAT_EQ(0.0f, occupants.GetWidth(*entity));
    EXPECT_EQ(0u, occupants.GetStrength(*entity));

    const IMiniMapUnits miniMapUnits;
    std::vector<ZVector3> mines(3);
    miniMapUnits.GetMines(true, mines);
    EXPECT_TRUE(mines.empty());
    EXPECT_FALSE(miniMapUnits.GetStrikeTarget(*entity, false, point));

    EXPECT_EQ(0, unit->Release()); // the default took no reference
    EXPECT_EQ(0, map->Release());
}

// The installed answers read the unit itself.
TEST(ZEngineWiring, TheUnitsAnswerFromTheUnit)
{
    auto* unit = new ZMovableEntity();
    unit->SetPosition(ZVector3(12.0f, 1.0f, 34.0f));
    ZEntity& entity = *unit;

    EXPECT_EQ(ZVector3(12.0f, 1.0f, 34.0f), ZGetMapOccupants().GetPosition(entity));
    EXPECT_EQ(unit->GetObjID(), ZGetMapOccupants().GetObjID(entity));
    EXPECT_EQ(ZVector3(12.0f, 1.0f, 34.0f), ZGetRenderUnits().GetPosition(unit));
    EXPECT_FALSE(ZGetRenderUnits().IsDead(unit));

    ZGetRenderUnits().AddRef(unit);
    EXPECT_EQ(1, unit->Release()); // the reference taken above is left
    ZVector3 at;
    EXPECT_TRUE(ZGetMiniMapUnits().GetStrikeTarget(entity, false, at));
    EXPECT_EQ(ZVector3(12.0f, 1.0f, 34.0f), at);
    EXPECT_FALSE(ZGetMiniMapUnits().GetStrikeTarget(entity, true, at)); // no weapon, no rocket
    EXPECT_EQ(0, unit->Release());
}

// The terrain map's view bounds are the render folder's: one pair of vectors under two names.
TEST(ZEngineWiring, TheMapsViewBoundsAreTheLastCullsBounds)
{
    EXPECT_EQ(&ZMap::FrustumMin, &ZViewFrustum::LastMin);
    EXPECT_EQ(&ZMap::FrustumMax, &ZViewFrustum::LastMax);
}
