// The map-script functions run from small scripts written by each test: a level's script loaded with its
// terrain places textures, entities, regions, goals, camera limits, weather and music; bad arguments are
// refused; the current entity (LastAddedEntity) carries from one call to the next.
#include "scene/ZMapScript.h"

#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "render/ZGameState.h"
#include "core/ZClassFarm.h"
#include "core/ZFile.h"
#include "core/ZObjectProperty.h"
#include "units/ZEntityManager.h"
#include "units/ZPlayerManager.h"
#include "render/ZCamera.h"
#include "render/ZMISSIONGOAL.h"
#include "scene/ZSceneManager.h"
#include "render/ZSunMorpher.h"
#include "render/ZTexture.h"
#include "support/FileFixtures.h"
#include "support/ResourceTestRig.h"
#include "support/TerrainFixtures.h"
#include "units/ZEntity.h"
#include "units/ZLandMineManager.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"
#include "units/ZWeaponEntity.h"
#include "world/ZMap.h"
#include "world/ZMapScriptEntity.h"
#include "world/ZPath.h"
#include "world/ZRegion.h"
#include "world/ZRegionManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

using fixtures::TempFolder;
using fixtures::ToEngine;

namespace {
// Sixteen numbers, four rows of four. The lines a unit saves carry only the first three rows (see
// AddGunner), and the script function takes both lengths.
constexpr const char* Identity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

// A Z_AddEntity call with the identity matrix and the given minimum skill.
std::string Entity(float x, float z, const std::string& side, const std::string& name, int skill = 0)
{
    // Side and name are pasted in without escaping, so neither may hold a quote or a backslash.
    // The second coordinate, the height, is fixed at 0.
    return "Z_AddEntity(" + std::to_string(x) + ", 0, " + std::to_string(z) + ", \"" + side + "\", \"" + name +
           "\", \"" + Identity + "\", " + std::to_string(skill) + ")\n";
}

// Gives each test a farm with one unit description and one region, and two ways to run a script:
// Run executes bare text, LoadLevel runs it as part of loading a terrain. The functions under test
// write to statics and singletons, which outlive a test, so SetUp and TearDown together must bring
// each of them back to a known state.
class MapScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZClassFarm& farm = ZClassFarm::GetInstance();
        // Both managers are registered before the farm is asked to create or hold objects: kind 22
        // is used for entities here and kind 28 for regions.
        farm.RegisterManager(ZEntityManager::GetInstancePtr());
        farm.RegisterManager(ZRegionManager::GetInstancePtr());
        ZavexGamePlayerInit();
        ZMapScript::RegisterFunctions();
        // -1 stands for "no terrain type yet"; the first Z_AddTerrainType raises it to 0. It is
        // static, so a value left by an earlier test would shift the table indexes of this one.
        ZMap::CurrentType = -1;
        ZMap::CurrentTexture = 0;
        for (const char* name : {"mask0.dds", "mask1.dds", "sand.dds", "rock.dds", "grass.dds"})
            m_Rig.WriteTexture(name, 4, 4);

        // A unit description the scripts place by name.
        ZObject* rifleman = farm.ForbidenCreateObject(22, ENTID_HUMAN);
        // A fatal failure in SetUp skips the test body, but TearDown still runs, so TearDown must
        // cope with a half-finished setup.
        ASSERT_NE(rifleman, nullptr);
        rifleman->SetName("Rifleman");
        ASSERT_TRUE(farm.ForbidenAddObject(rifleman));
        // A region the scripts place by name.
        ZRegion* region = ZRegionManager::GetInstance().CreateRegionByName("Base");
        ASSERT_TRUE(farm.ForbidenAddObject(region));
        // Messages logged while setting up must not count, since tests check for the absence of
        // errors as well as for their presence.
        m_Rig.ClearErrors();
    }

    void TearDown() override
    {
        // The scene is emptied first, while the players, mines and managers that its contents were
        // filed with still exist; the entity and region managers go last.
        ZSceneManager::GetInstance().Clear();
        ZSceneManager::DeleteInstance();
        ZPlayerManager::GetInstance().RemoveAllPlayers();
        ZPlayerManager::DeleteInstance();
        ZLandMineManager::DeleteInstance();
        ZSunMorpher::DeleteInstance();
        Zavex::DeleteInstance();
        ZEntityManager::DeleteInstance();
        ZRegionManager::DeleteInstance();
        // Each filled slot owns a reference. Releasing it is not enough: the slot must also be
        // null again, because later tests read a non-null slot as one that their own script
        // filled.
        for (ZTexture*& texture : ZMap::Textures) {
            if (texture)
                texture->Release();
            texture = nullptr;
        }
        for (ZTexture*& texture : ZMap::AlphaTextures) {
            if (texture)
                texture->Release();
            texture = nullptr;
        }
        // 0 and 511 are the limits that BadArgumentsAreRefused expects to find untouched, so a
        // range set by another test must not survive.
        ZCamera::RangeXMin = ZCamera::RangeZMin = 0.0f;
        ZCamera::RangeXMax = ZCamera::RangeZMax = 511.0f;
    }

    // Runs the text as a map script; the reported progress pairs go to m_Progress.
    long Run(const std::string& text)
    {
        // One file name serves all runs and is truncated each time. Only the file and the progress
        // list start afresh: the scene, the terrain tables and LastAddedEntity keep what the
        // previous Run left, and several tests build on that.
        const std::filesystem::path file = m_Temp / "test.mapent";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the script is opened. Binary mode keeps the line feeds as written, and the line count
        // depends on them.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        m_Progress.clear();
        return ZMapScript::Run(ToEngine(file.string()).c_str(), &Record, &m_Progress);
    }

    // Static because it is passed as a plain function pointer; the list travels as the context.
    // The cast is unchecked, so the context must be exactly the vector type of m_Progress.
    static void Record(void* context, long first, long second)
    {
        static_cast<std::vector<std::pair<long, long>>*>(context)->emplace_back(first, second);
    }

    // A 64 x 64 terrain whose height rises by 0.2 per tile along x, loaded into the scene with its script.
    void LoadLevel(const std::string& script)
    {
        // LoadMap below is given only the terrain's path. The script is found through the shared
        // stem, level.map and level.mapent, so both files must be written before the load.
        const std::filesystem::path terrain = m_Temp / "level.map";
        // The height byte is x itself, at most 63 here, so the narrowing to a byte loses nothing.
        // Tile 10 gets 10 * 0.2 = 2.0.
        const auto rising = [](uint32_t x, uint32_t) { return static_cast<uint8_t>(x); };
        fixtures::WriteFileBytes(terrain, terrain::TerrainFileBytes(fixtures::MakeImage(64, 64, rising), true));
        std::ofstream(m_Temp / "level.mapent", std::ios::binary | std::ios::trunc) << script;
        ZMap* map = new ZMap();
        ZMapScript::RegisterFunctions(); // this test's script state
        EXPECT_EQ(fixtures::LoadMap(*map, terrain, &ZSceneManager::GetInstance()), 0);
        map->Release(); // the scene keeps its own reference
    }

    // True when an error-log message contains the text.
    bool SawError(const std::string& text) const
    {
        // A plain, case-sensitive substring search over all messages since the last ClearErrors,
        // not only the newest one.
        for (const std::string& message : m_Rig.Errors()) {
            if (message.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // Compares names with their case, so "iraq" and "Iraq" are different players. The pointer is
    // borrowed: callers do not release it. Null when no player has the name.
    static ZPlayer* FindPlayer(const char* name)
    {
        ZSceneManager& scene = ZSceneManager::GetInstance();
        for (long i = 0; i < scene.GetNumPlayers(); ++i) {
            if (std::string(scene.GetPlayer(i)->GetName()) == name)
                return scene.GetPlayer(i);
        }
        return nullptr;
    }

    // The rig and the folder are members, so they exist before SetUp writes textures and until
    // after TearDown has released them.
    ResourceTestRig m_Rig;
    TempFolder m_Temp;
    std::vector<std::pair<long, long>> m_Progress;
};

// One script covers most of the functions at once. It goes through LoadLevel and not Run because
// the region takes its heights from the terrain.
TEST_F(MapScriptTest, LevelScriptSetsTheLevelUp)
{
    // Backslashes are escaped twice: four in this source are two in the script text, which the
    // script reads as one.
    const std::string script = "Z_AddTerrainType(\"Desert\", \"Data\\\\Textures\\\\mask0.dds\")\n"
                               "Z_AddTerrainTexture(\"Sand\", \"Data\\\\Textures\\\\sand.dds\", \"tankmove\")\n"
                               "Z_AddTerrainTexture(\"Rock\", \"Data\\\\Textures\\\\rock.dds\")\n"
                               "Z_AddTerrainType(\"Meadow\", \"Data\\\\Textures\\\\mask1.dds\")\n"
                               "Z_AddTerrainTexture(\"Grass\", \"Data\\\\Textures\\\\grass.dds\", \"tankmove\")\n"
                               "Z_AddCameraRange(500, 20, 10, 480)\n"
                               "Z_AddWeather(\"Fog\")\n"
                               "Z_AddSpecOpt(\"Laser bomb\")\n"
                               "Z_AddSpecOpt(\"laser bomb\")\n" +
                               Entity(20, 30, "America", "Rifleman") + Entity(40, 30, "Iraq", "Rifleman") +
                               "Z_AddRegion(\"Base\", 30, 12, 10, 40)\n"
                               "Z_AddMissionGoal(1, 2, 100, 0, 30, 12, 10, 40)\n"
                               "Z_AddMissionGoalCombiner(1, 2, 0)\n"
                               "Z_AddLandMine(1, 12.5, 14.5)\n";
    LoadLevel(script);
    EXPECT_FALSE(SawError("Z_Add"));

    // Terrain tables: type k's n-th texture has index k * 8 + n.
    ASSERT_NE(ZMap::AlphaTextures[0], nullptr);
    ASSERT_NE(ZMap::AlphaTextures[1], nullptr);
    EXPECT_STREQ(ZMap::AlphaTextures[0]->GetName(), "mask0.dds");
    EXPECT_STREQ(ZMap::AlphaTextures[1]->GetName(), "mask1.dds");
    // Rock is the second texture of type 0, so 0 * 8 + 1 = 1; Grass is the first of type 1, so 1 *
    // 8 + 0 = 8. The slots between them stay empty.
    const std::pair<int, const char*> textures[] = {{0, "sand.dds"}, {1, "rock.dds"}, {8, "grass.dds"}};
    for (const auto& [index, name] : textures) {
        ASSERT_NE(ZMap::Textures[index], nullptr) << index;
        EXPECT_STREQ(ZMap::Textures[index]->GetName(), name);
    }
    EXPECT_EQ(ZMap::Textures[2], nullptr);
    EXPECT_EQ(ZMap::AlphaTextures[2], nullptr);

    // The arguments are two corners, x z x z, sorted per axis: 500 and 10 give x from 10 to 500.
    // The limit of 500 is kept although this terrain is only 64 tiles wide.
    EXPECT_EQ(ZCamera::RangeXMin, 10.0f);
    EXPECT_EQ(ZCamera::RangeXMax, 500.0f);
    EXPECT_EQ(ZCamera::RangeZMin, 20.0f);
    EXPECT_EQ(ZCamera::RangeZMax, 480.0f);

    EXPECT_EQ(Zavex::GetInstance().GetWeather(), 1u | 4u); // "Sun" first, then "Fog"
    // The script gives the option's name in two spellings. Between them they must enable option 2,
    // and neither may switch on option 0.
    EXPECT_TRUE(ZavexSpecialOptionsIsEnabled(static_cast<ZSPECIAL_OPTION>(2)));
    EXPECT_FALSE(ZavexSpecialOptionsIsEnabled(static_cast<ZSPECIAL_OPTION>(0)));

    // Units: the US unit moves strictly; each sits with its player.
    ZPlayer* us = FindPlayer("US");
    ZPlayer* iraq = FindPlayer("Iraq");
    ASSERT_NE(us, nullptr);
    ASSERT_NE(iraq, nullptr);
    EXPECT_EQ(us->GetKind(), 1u);
    EXPECT_EQ(iraq->GetKind(), 2u);
    EXPECT_EQ(us->GetObjectCount(), 1);
    EXPECT_EQ(iraq->GetObjectCount(), 1);
    // The region, goal and mine lines that follow the units do not change the current entity, so
    // this is still the second unit, placed at (40, 30).
    auto* last = dynamic_cast<ZMovableEntity*>(LastAddedEntity);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->IsFlagSet(ZSceneManager::FlagPlayerUnit));
    EXPECT_EQ(last->GetPosition().x, 40.0f);
    EXPECT_EQ(last->GetPosition().z, 30.0f);

    // The region spans the sorted corners at the terrain's heights there.
    ZObject* found = ZClassFarm::GetInstance().GetObjectA(28, "Base");
    // The pointer from the farm is kept apart from the cast one because the lookup hands out a
    // reference, which is given back through it below.
    auto* region = dynamic_cast<ZRegion*>(found);
    ASSERT_NE(region, nullptr);
    EXPECT_FLOAT_EQ(region->Min().x, 10.0f);
    // The corners were given as x 30 and 10. On the slope these are 30 * 0.2 = 6 and 10 * 0.2 = 2,
    // so the y range runs from 2 to 6.
    EXPECT_FLOAT_EQ(region->Min().y, 2.0f);
    EXPECT_FLOAT_EQ(region->Min().z, 12.0f);
    EXPECT_FLOAT_EQ(region->Max().x, 30.0f);
    EXPECT_FLOAT_EQ(region->Max().y, 6.0f);
    EXPECT_FLOAT_EQ(region->Max().z, 40.0f);
    found->Release();

    EXPECT_EQ(ZLandMineManager::GetInstance().GetMineCount(), 1u);

    // The goal: a success goal on the sorted area, tied to the entity placed last.
    ZSceneManager& scene = ZSceneManager::GetInstance();
    // Must stop the test on failure: front() on an empty list is undefined.
    ASSERT_EQ(scene.GetMissionGoals().size(), 1u);
    // The script's first argument, 1, files the goal with the success goals; 0 files it with the
    // failure goals, as a later test shows. MinY and MaxY of the area hold z values.
    const ZMISSIONGOAL& goal = scene.GetMissionGoals().front();
    EXPECT_EQ(goal.Type, ZMGT_REACHREGION);
    EXPECT_EQ(goal.Points, 100u);
    EXPECT_EQ(goal.Region.MinX, 10);
    EXPECT_EQ(goal.Region.MinY, 12);
    EXPECT_EQ(goal.Region.MaxX, 30);
    EXPECT_EQ(goal.Region.MaxY, 40);
    EXPECT_EQ(goal.Target, LastAddedEntity);
    // Z_AddMissionGoalCombiner numbers its lists differently from Z_AddMissionGoal: 1 is success
    // here too, but failure is 2 and not 0.
    EXPECT_EQ(scene.GetMissionSuccessCombiner(), 2u);

    // 11 of the 15 lines have a progress step.
    EXPECT_EQ(ZMapScript::GetLineCount(), 15);
    EXPECT_EQ(ZMapScript::GetLineCounter(), 11);
    // Integer division: 1100 / 15 gives 73. The percentage stays below 100 after a complete run
    // because not every line counts a step.
    EXPECT_EQ(ZMapScript::GetPercentage(), 11 * 100 / 15);
}

TEST_F(MapScriptTest, BadArgumentsAreRefused)
{
    // A case with an error text passes when some message contains it, whatever else was logged; a
    // case with null demands an empty log.
    struct Case
    {
        const char* script;
        const char* error; // expected in the error log; null for a silent refusal
    };
    // Some cases need two lines. A path that ends in a backslash leaves no file name, and this is
    // noticed only once a terrain type exists. Z_AddTerrainType(1) is refused and so creates no
    // type, which is why the texture line after it fails as if it came first.
    const Case cases[] = {
        {"Z_AddTerrainTexture(\"Sand\", \"Data\\\\Textures\\\\sand.dds\")\n", "before any terrain type"},
        {"Z_AddTerrainType(\"Short\", \"mask0.dds\")\nZ_AddTerrainTexture(\"S\", \"Data\\\\Textures\\\\\")\n",
         "has no name"},
        {"Z_AddTerrainType(1)\nZ_AddTerrainTexture(\"Sand\", \"Data\\\\Textures\\\\sand.dds\")\n",
         "before any terrain type"},
        {"Z_AddCameraRange(1, 2, \"x\")\n", nullptr},
        {"Z_AddCameraRange(nil, 2, 3, 4)\n", nullptr},
        {"Z_AddEntity(1, 2, 3, \"America\")\n", nullptr},
        {"Z_AddEntity(\"a\", 2, 3, \"America\", \"Rifleman\", \"1\", 0)\n", nullptr},
        {"Z_AddRegion(\"Base\", 1, 2, 3)\n", nullptr},
        {"Z_AddRegion(\"Nowhere\", 1, 2, 3, 4)\n", "Nowhere.rgn"},
        {"Z_AddLandMine(1, 2)\n", nullptr},
        {"Z_AddMusic(\"calm\")\n", nullptr},
        {"Z_AddSunBehaviour(1, 2, 3)\n", nullptr},
        {"Z_AddWater(1, 2, 3)\n", nullptr},
        {"Z_AddMissionGoal(1, 2, 3)\n", nullptr},
        {"Z_AddPatrolRoute(0, 1, 10, 10, 20, 20)\n", nullptr}, // no current entity
        {"Z_AddTerrainType(\"Broken\" \n", "error"},           // malformed: logged, nothing runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Run resets none of this. Without it the type created by the second case would still be
        // current in the third, and its texture line would be accepted. The patrol case in turn
        // needs LastAddedEntity to be null.
        m_Rig.ClearErrors();
        ZMap::CurrentType = -1;
        ZMap::CurrentTexture = 0;
        LastAddedEntity = nullptr;
        Run(c.script);
        // Every case is checked against all the effects, not only its own, so a refused call that
        // changes something unrelated is caught too.
        for (ZTexture* texture : ZMap::Textures)
            EXPECT_EQ(texture, nullptr);
        EXPECT_EQ(ZCamera::RangeXMin, 0.0f);
        EXPECT_EQ(ZCamera::RangeXMax, 511.0f);
        EXPECT_EQ(LastAddedEntity, nullptr);
        EXPECT_EQ(ZLandMineManager::GetInstance().GetMineCount(), 0u);
        EXPECT_EQ(LevelMusic, nullptr);
        EXPECT_EQ(ZSceneManager::GetInstance().GetNumUpdEnt(), 0);
        // The streamed front() is evaluated only when the check fails, and then the log has at
        // least one message.
        if (c.error)
            EXPECT_TRUE(SawError(c.error));
        else
            EXPECT_TRUE(m_Rig.Errors().empty()) << m_Rig.Errors().front();
    }
}

TEST_F(MapScriptTest, CameraRangesAndGoalAreasAreHeldToTheMap)
{
    // The goal area uses a different order from the range pairs: both minimums first, then both
    // maximums, each as x, z.
    struct Case
    {
        const char* script;
        float rangeMin[2], rangeMax[2]; // x, z
        int32_t goal[4];                // min x, min z, max x, max z
    };
    // Values are held to 0..512 and sorted per axis. In the last case z runs from -3 to 600 and
    // becomes 0 to 512, while x keeps 8 and 120. In the middle case not-a-number ends as 0 and
    // infinity as 512, so z, from not-a-number and minus infinity, collapses to 0..0. A goal area
    // wholly beyond the map shrinks to the single point (512, 512).
    const Case cases[] = {
        {"Z_AddCameraRange(-1e30, 1e30, 1e30, -1e30)\n"
         "Z_AddMissionGoal(1, 2, 100, 0, -1000000, 1000000, 1000000, -1000000)\n",
         {0, 0},
         {512, 512},
         {0, 0, 512, 512}},
        {"Z_AddCameraRange(0/0, -0/0, 1/0, -1/0)\n"
         "Z_AddMissionGoal(1, 2, 100, 0, 1e9, 1e9, 1e9 + 4, 1e9 + 4)\n",
         {0, 0},
         {512, 0},
         {512, 512, 512, 512}},
        {"Z_AddCameraRange(8, 600, 120, -3)\n"
         "Z_AddMissionGoal(1, 2, 100, 0, 10, -10, 40, 600)\n",
         {8, 0},
         {120, 512},
         {10, 0, 40, 512}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Goals pile up from run to run, and front() below would keep returning the first case's
        // goal. The camera limits need no reset, as each case overwrites all four.
        ZSceneManager::GetInstance().ClearMissionGoals();
        Run(c.script);
        EXPECT_EQ(ZCamera::RangeXMin, c.rangeMin[0]);
        EXPECT_EQ(ZCamera::RangeZMin, c.rangeMin[1]);
        EXPECT_EQ(ZCamera::RangeXMax, c.rangeMax[0]);
        EXPECT_EQ(ZCamera::RangeZMax, c.rangeMax[1]);
        ASSERT_EQ(ZSceneManager::GetInstance().GetMissionGoals().size(), 1u);
        const ZRect& goal = ZSceneManager::GetInstance().GetMissionGoals().front().Region;
        EXPECT_EQ(goal.MinX, c.goal[0]);
        EXPECT_EQ(goal.MinY, c.goal[1]);
        EXPECT_EQ(goal.MaxX, c.goal[2]);
        EXPECT_EQ(goal.MaxY, c.goal[3]);
    }
}

TEST_F(MapScriptTest, TerrainTablesAreBounded)
{
    // Goes one past each limit: nine textures for the first type, where eight fit, and seventeen
    // types, where sixteen fit. The other types get one texture each.
    std::string script;
    for (int type = 0; type < 17; ++type) {
        script += "Z_AddTerrainType(\"T\", \"Data\\\\Textures\\\\mask0.dds\")\n";
        for (int texture = 0; texture < (type == 0 ? 9 : 1); ++texture)
            script += "Z_AddTerrainTexture(\"S\", \"Data\\\\Textures\\\\sand.dds\")\n";
    }
    Run(script);
    // The refused type still advances the counter. That is how its texture line is recognised and
    // refused too, rather than being added to the sixteenth type.
    EXPECT_EQ(ZMap::CurrentType, 16);
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(ZMap::Textures[i], nullptr) << i;
    // Each further type has just its first slot filled: type 1 has index 8 but not 9, type 2 has
    // 16 but not 17.
    for (int type = 1; type < 16; ++type) {
        EXPECT_NE(ZMap::Textures[type * 8], nullptr) << type;
        EXPECT_EQ(ZMap::Textures[type * 8 + 1], nullptr) << type;
    }
    EXPECT_TRUE(SawError("more than 8 textures")) << m_Rig.Errors().size();
    EXPECT_TRUE(SawError("more than 16 terrain types"));
    EXPECT_TRUE(SawError("belongs to a refused terrain type"));
}

TEST_F(MapScriptTest, LastAddedEntityCarriesToTheNextCalls)
{
    // A unit, then one above every skill level: the route goes to the first unit.
    Run(Entity(10, 12, "America", "Rifleman") + Entity(50, 50, "America", "Rifleman", 99) +
        "Z_AddPatrolRoute(5, 1, 10, 12, 20, 12, 20, 30)\n"
        "Z_ModifyProperty(\"Health\", \"55\")\n");
    // The unit with minimum skill 99 is not placed and does not become the current entity, so the
    // route and the health value land on the unit at x = 10.
    auto* unit = dynamic_cast<ZMovableEntity*>(LastAddedEntity);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetPosition().x, 10.0f);
    EXPECT_EQ(unit->GetMovingMode(), static_cast<unsigned long>(ZMM_STRICT));
    EXPECT_EQ(unit->GetHealth(), 55);
    ASSERT_NE(unit->GetPatrolPath(), nullptr);
    // After the start time and the loop flag come x z pairs: six numbers make three points.
    EXPECT_EQ(unit->GetPatrolPath()->GetCount(), 3u);
    EXPECT_EQ(unit->GetPatrolStartTime(), 5.0f);
    EXPECT_TRUE(unit->IsPatrolLooping());

    // One point pair gives no route; a point off the tile grid ends the route before it.
    Run(Entity(30, 30, "Neutral", "Rifleman") + "Z_AddPatrolRoute(0, 0, 10, 10)\n");
    // The scene is not cleared between runs, so the earlier unit still exists and this one must be
    // a different object.
    auto* neutral = dynamic_cast<ZMovableEntity*>(LastAddedEntity);
    ASSERT_NE(neutral, nullptr);
    EXPECT_NE(neutral, unit);
    EXPECT_EQ(neutral->GetFireMode(), static_cast<unsigned long>(ZFM_RETURNFIRE));
    EXPECT_EQ(neutral->GetPatrolPath(), nullptr);
    // This script adds no unit, so the route is meant for the one from the previous run. Only (10,
    // 10) comes before the point at x = 600, and a single point makes no route; the valid point
    // after it is not used.
    Run("Z_AddPatrolRoute(0, 0, 10, 10, 600, 10, 20, 20)\n");
    EXPECT_EQ(neutral->GetPatrolPath(), nullptr);
    EXPECT_TRUE(SawError("outside the tile grid"));

    // Sides: "iraq" keeps its own text, "america" in lower case is neutral.
    Run(Entity(5, 5, "iraq", "Rifleman") + Entity(6, 6, "america", "Rifleman"));
    EXPECT_NE(FindPlayer("iraq"), nullptr);
    ZPlayer* neutralPlayer = FindPlayer("Neutral");
    ASSERT_NE(neutralPlayer, nullptr);
    // The two are the unit at (30, 30) from the earlier run and the lower-case "america" unit at
    // (6, 6).
    EXPECT_EQ(neutralPlayer->GetObjectCount(), 2);

    // An unknown name makes a plain entity, which takes no route; a ".x" name an animated one.
    Run(Entity(7, 7, "Neutral", "crate.mvo") + "Z_AddPatrolRoute(0, 0, 1, 1, 2, 2)\n");
    // The entity is created and becomes current even though its file is missing; the missing file
    // only shows in the log.
    ASSERT_NE(LastAddedEntity, nullptr);
    EXPECT_EQ(LastAddedEntity->GetEntityID(), ENTID_ENTITY);
    EXPECT_FALSE(LastAddedEntity->IsFlagSet(ZSceneManager::FlagPlayerUnit));
    EXPECT_TRUE(SawError("crate.mvo"));
    // An animated entity is no unit: route and weapon are refused instead of treating it as one.
    m_Rig.ClearErrors();
    // The extension is matched in either case: ".X" is taken as an animated model as well.
    Run(Entity(8, 8, "Neutral", "Soldier.X") + "Z_AddPatrolRoute(0, 0, 1, 1, 2, 2)\nZ_ActivateWeapon(\"Rifle\")\n");
    ASSERT_NE(LastAddedEntity, nullptr);
    EXPECT_EQ(LastAddedEntity->GetEntityID(), ENTID_ANIMATED);
    EXPECT_TRUE(SawError("is no unit"));
    EXPECT_EQ(ZMapScript::LastActivatedWeapon, nullptr);

    // A weapon that the unit does not carry selects none; the property goes to the entity.
    Run(Entity(9, 9, "America", "Rifleman") + "Z_ActivateWeapon(\"Rifle\")\nZ_ModifyProperty(\"Health\", \"70\")\n");
    EXPECT_EQ(ZMapScript::LastActivatedWeapon, nullptr);
    // With no weapon selected, Z_ModifyProperty falls back to the current entity. The next test
    // shows the other path, where a selected weapon receives the value.
    EXPECT_EQ(LastAddedEntity->GetHealth(), 70);
}

TEST_F(MapScriptTest, UnitsCarryTheirDescriptionsWeaponsAndTheScriptTunesOne)
{
    // A gunner description that lists a rifle description among its child entities.
    ZClassFarm& farm = ZClassFarm::GetInstance();
    // The rifle is put in the farm before the gunner, because the gunner's list refers to it by
    // name only.
    ZObject* rifle = farm.ForbidenCreateObject(22, ENTID_GUN);
    ASSERT_NE(rifle, nullptr);
    rifle->SetName("Rifle");
    rifle->SetIsDescription(1);
    ASSERT_TRUE(farm.ForbidenAddObject(rifle));
    ZObject* gunner = farm.ForbidenCreateObject(22, ENTID_HUMAN);
    ASSERT_NE(gunner, nullptr);
    gunner->SetName("Gunner");
    gunner->SetIsDescription(1);
    ASSERT_TRUE(farm.ForbidenAddObject(gunner));
    gunner->InsertObject("Entities", "Rifle", nullptr);

    // The second gunner is placed after the change on purpose: had the value been written to the
    // shared description, this unit would arrive with 55 as well.
    Run(Entity(10, 12, "America", "Gunner") + "Z_ActivateWeapon(\"Rifle\")\nZ_ModifyProperty(\"Damage\", \"55\")\n" +
        Entity(20, 12, "America", "Gunner"));
    ZPlayer* us = FindPlayer("US");
    ASSERT_NE(us, nullptr);
    ASSERT_EQ(us->GetObjectCount(), 2);
    // Objects come back in the order they were placed, so index 0 is the tuned gunner.
    auto* tuned = dynamic_cast<ZMovableEntity*>(us->GetObjectAt(0));
    auto* plain = dynamic_cast<ZMovableEntity*>(us->GetObjectAt(1));
    ASSERT_NE(tuned, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(tuned->GetWeaponsCount(), 1);
    ASSERT_EQ(plain->GetWeaponsCount(), 1);
    // Each unit must get its own copy of the weapon; with one shared object the damage checks
    // below could not both hold.
    EXPECT_NE(tuned->GetWeapon(0), plain->GetWeapon(0));
    EXPECT_EQ(tuned->GetWeapon(0)->GetParent(), tuned);
    EXPECT_FLOAT_EQ(tuned->GetWeapon(0)->GetDamage(), 55.0f) << "the script's line reached this unit's rifle";
    EXPECT_FLOAT_EQ(plain->GetWeapon(0)->GetDamage(), 10.0f) << "the other keeps the description's value";
    EXPECT_EQ(tuned->GetHealth(), 100) << "the property went to the weapon, not the unit";
}

TEST_F(MapScriptTest, WeatherReinforcementsAndCombiners)
{
    ZObject* description = ZClassFarm::GetInstance().GetObjectA(22, "Rifleman");
    ASSERT_NE(description, nullptr);
    // The getter returns a reference, so this writes to the description itself. Units made from it
    // afterwards start at 100, and rain with sun brings them to 100 * 0.66 = 66. It has to be set
    // before the script runs.
    dynamic_cast<ZMovableEntity*>(description)->GetViewingRange() = 100.0f;
    description->Release();

    // Rain with sun: units placed or held back see 0.66 as far.
    Run("Z_AddWeather(\"Rain\")\n"
        "Z_AddReinforcement(10, 0, 20, \"Rifleman\")\n"
        "Z_AddReinforcement(10, 0, 20, \"Nobody\")\n" +
        Entity(4, 4, "America", "Rifleman") +
        "Z_AddMissionGoalCombiner(2, 5, 0)\n"
        "Z_AddMissionGoal(0, 16, 40, 0, 0, 0, 0, 0)\n");
    ZSceneManager& scene = ZSceneManager::GetInstance();
    EXPECT_EQ(Zavex::GetInstance().GetWeather(), 1u | 2u);
    // Two reinforcements were requested, but "Nobody" names no description and adds nothing.
    EXPECT_EQ(scene.GetReinforcementCount(), 1);
    auto* unit = dynamic_cast<ZMovableEntity*>(LastAddedEntity);
    ASSERT_NE(unit, nullptr);
    EXPECT_FLOAT_EQ(unit->GetViewingRange(), 66.0f);
    // First argument 2 selects the failure combiner; the success combiner keeps its 0.
    EXPECT_EQ(scene.GetMissionFailedCombiner(), 5u);
    EXPECT_EQ(scene.GetMissionSuccessCombiner(), 0u);
    ASSERT_EQ(scene.GetMissionFailureGoals().size(), 1u);
    EXPECT_EQ(scene.GetMissionFailureGoals().front().Target, unit);

    // A weather name outside the four leaves only "Sun"; water that cannot be set up stays out of the scene.
    Zavex::DeleteInstance();
    Run("Z_AddWeather(\"Snow\")\n"
        "Z_AddWater(10, 1, 10, 8, 8, 2, \"w.dds\", \"e.dds\", 1, 1, 1, 1, 8, 0.9, 0.1, 0, 0.5)\n");
    // The weather is held by the Zavex instance, which was deleted above, so the rain bit of the
    // first script is gone and only the sun bit is set.
    EXPECT_EQ(Zavex::GetInstance().GetWeather(), 1u);
    // The unit placed by the first script is not in this count, because it is filed with its
    // player; water that was accepted would be.
    EXPECT_EQ(scene.GetNumUpdEnt(), 0);
    EXPECT_TRUE(SawError("Z_AddWater"));
}

TEST_F(MapScriptTest, ProgressFillsTheFirstHalfOfTheBar)
{
    // Each report is the number of steps so far * 100 / the number of lines, paired with 0.
    struct Case
    {
        std::string script;
        long lines;
        std::vector<std::pair<long, long>> reports;
    };
    // Steps are counted per call but divided by lines, so three calls on one line report 100, 200
    // and 300: a receiver cannot rely on 100 as the upper end. In the last case the only report is
    // 2 * 100 / 2 = 100, so two steps had been counted by then, the first without a report.
    const Case cases[] = {
        {"Z_AddTrigger(1)\nZ_AddTerrainMesh(1)\nZ_AddCameraRange(0, 0, 9, 9)\nZ_AddTerrainMeshGroup(2)\n",
         4,
         {{25, 0}, {50, 0}, {75, 0}}},
        {"Z_AddTrigger(1)", 1, {{100, 0}}}, // no line feed: one line
        {"Z_AddTrigger(1) Z_AddTrigger(2) Z_AddTrigger(3)\n", 1, {{100, 0}, {200, 0}, {300, 0}}},
        {Entity(1, 1, "America", "Rifleman", 99) + Entity(2, 2, "America", "Rifleman"), 2, {{100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run(c.script), 0);
        EXPECT_EQ(ZMapScript::GetLineCount(), c.lines);
        EXPECT_EQ(m_Progress, c.reports);
    }
}

TEST_F(MapScriptTest, DemoLevelScriptsRunToTheirEnd)
{
    const std::filesystem::path data = std::filesystem::path(ZAVEX_TEST_SOURCE_DIR) / "Data";
    // Copied into the rig's texture folder, since the scripts name this texture and the test
    // expects it to load from there.
    m_Rig.Write("Textures", "ground.dds", fixtures::ReadBytes(data / "Textures/ground.dds"));
    struct Case
    {
        const char* script;
        float rangeXMax;
        unsigned long mines;
    };
    const Case cases[] = {{"Levels/main.mapent", 56.0f, 0}, {"Levels/afghan/afgan0103.mapent", 122.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Without this the second script's first terrain type would become number 1, and the
        // checks for type 0 would fail.
        ZMap::CurrentType = -1;
        EXPECT_EQ(ZMapScript::Run(ToEngine((data / c.script).string()).c_str(), nullptr, nullptr), 0);
        EXPECT_EQ(ZMap::CurrentType, 0);
        ASSERT_NE(ZMap::Textures[0], nullptr);
        EXPECT_STREQ(ZMap::Textures[0]->GetName(), "ground.dds");
        EXPECT_EQ(ZCamera::RangeXMax, c.rangeXMax);
        // The loop itself clears no mines. With the script that lays none first, the expected
        // counts also hold as running totals.
        EXPECT_EQ(ZLandMineManager::GetInstance().GetMineCount(), c.mines);
        EXPECT_NE(LastAddedEntity, nullptr);
    }
}

TEST_F(MapScriptTest, MusicAndMissingScript)
{
    // Sounds that are not found leave both tracks empty and release the previous ones.
    Run("Z_AddMusic(\"calm\", \"battle\")\n");
    EXPECT_EQ(LevelMusic, nullptr);
    EXPECT_EQ(BattleMusic, nullptr);
    m_Rig.ClearErrors();
    // A script that cannot be opened returns 2, where a completed run returns 0.
    EXPECT_EQ(ZMapScript::Run(ToEngine((m_Temp / "missing.mapent").string()).c_str(), nullptr, nullptr), 2);
    // The count is 1 and not 0 for a missing file, so a percentage computed from it still has a
    // valid divisor.
    EXPECT_EQ(ZMapScript::GetLineCount(), 1);
    ASSERT_EQ(m_Rig.Errors().size(), 1u); // reported once
    EXPECT_TRUE(SawError("missing.mapent"));
}
} // namespace

namespace {
// The map-script lines a unit writes of itself.
std::string SavedLines(ZEntity* unit, const std::filesystem::path& file)
{
    ZFile out;
    // EXPECT is used throughout because the function returns a value, and the ASSERT macros can
    // only be used in functions that return void.
    EXPECT_TRUE(out.Open(ToEngine(file.string()).c_str(), ZFM_WRITE));
    EXPECT_TRUE(unit->SaveEntity(&out));
    // The file is closed before its success is asked for and before it is read back, so that the
    // whole text is on disk.
    out.Close();
    EXPECT_TRUE(out.LastSaveSucceeded());
    return fixtures::ReadBytes(file);
}

// Name and value text of every property but the two a unit's lines leave out and the collections (whose
// texts name each unit's own copies).
std::vector<std::pair<std::string, std::string>> Values(ZObject* object)
{
    std::vector<std::pair<std::string, std::string>> values;
    for (long i = 0; i < object->GetPropertiesCount(); ++i) {
        ZObjectProperty* property = object->GetProperty(static_cast<int>(i));
        const std::string name = property->GetName();
        // The property type is tested as a bit, not compared as a whole. The pairs keep the
        // property order, so comparing two lists also catches a missing or reordered property.
        if (name != "Object name" && name != "Origin" && (property->GetPropertyType() & ZTCLSID_COLLECTION) == 0)
            values.emplace_back(name, property->GetPropertyValueAsString());
    }
    return values;
}

// What a unit writes for itself: position zero, side "America", three matrix rows and no skill
// argument, whatever its real place and player are.
const char* const AddGunner = "Z_AddEntity(0.00,0.00,0.00,\"America\",\"Gunner\",\"1.000000 0.000000 0.000000 "
                              "0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 "
                              "0.000000\");\n";
} // namespace

TEST_F(MapScriptTest, AUnitWritesMapScriptLinesThatLoadBackToTheSameUnit)
{
    ZClassFarm& farm = ZClassFarm::GetInstance();
    ZObject* rifle = farm.ForbidenCreateObject(22, ENTID_GUN);
    ASSERT_NE(rifle, nullptr);
    rifle->SetName("Rifle");
    rifle->SetIsDescription(1);
    ASSERT_TRUE(farm.ForbidenAddObject(rifle));
    ZObject* gunner = farm.ForbidenCreateObject(22, ENTID_HUMAN);
    ASSERT_NE(gunner, nullptr);
    gunner->SetName("Gunner");
    gunner->SetIsDescription(1);
    ASSERT_TRUE(farm.ForbidenAddObject(gunner));
    gunner->InsertObject("Entities", "Rifle", nullptr);

    // Untouched, at two places: the add line and the weapon's select line only, the same for both.
    Run(Entity(10, 12, "Neutral", "Gunner") + Entity(40, 30, "Iraq", "Gunner"));
    // The units differ in place and player on purpose, so equal output proves that neither is
    // written.
    ZPlayer* neutral = FindPlayer("Neutral");
    ZPlayer* iraq = FindPlayer("Iraq");
    ASSERT_NE(neutral, nullptr);
    ASSERT_NE(iraq, nullptr);
    auto* first = dynamic_cast<ZMovableEntity*>(neutral->GetObjectAt(0));
    auto* second = dynamic_cast<ZMovableEntity*>(iraq->GetObjectAt(0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->SetFireMode(second->GetFireMode()); // the neutral side's fire mode is the script's, not the unit's
    // No Z_ModifyProperty line is expected, because only values that differ from the description
    // are written.
    const std::string plain = std::string(AddGunner) + "Z_ActivateWeapon(\"Rifle\");\n";
    EXPECT_EQ(SavedLines(first, m_Temp / "first.lines"), plain);
    EXPECT_EQ(SavedLines(second, m_Temp / "second.lines"), plain);

    // Tuned: the unit's and the weapon's changed values, a quote and a backslash among them; a property the
    // description lacks is not written.
    second->SetProperty("Health", "55");
    // The value is Sgt "Rock" \1. Quote and backslash both need escaping in the script, otherwise
    // the saved line would end its string early or lose a character.
    second->SetProperty("UnitName", "Sgt \"Rock\" \\1");
    second->CreateProperty("Nickname", 7);
    second->SetProperty("Nickname", "Only mine");
    second->GetWeapon(0)->SetProperty("Damage", "42");
    const std::string lines = SavedLines(second, m_Temp / "tuned.lines");
    // Searching backwards from position 0 can match only at the start, so this checks that the add
    // line comes first.
    EXPECT_EQ(lines.rfind(AddGunner, 0), 0u) << lines;
    // The last text spans two lines to fix their order: a property line changes the weapon only
    // when it follows the line that selects it. Numbers are written in the property's own format,
    // so 42 comes back as 42.000000.
    for (const char* line :
         {"Z_ModifyProperty(\"Health\",\"55\");\n", "Z_ModifyProperty(\"UnitName\",\"Sgt \\\"Rock\\\" \\\\1\");\n",
          "Z_ActivateWeapon(\"Rifle\");\nZ_ModifyProperty(\"Damage\",\"42.000000\");\n"})
        EXPECT_NE(lines.find(line), std::string::npos) << line << " in\n" << lines;
    EXPECT_EQ(lines.find("Nickname"), std::string::npos);
    EXPECT_EQ(lines.find("Origin"), std::string::npos);

    // Read back as a level's script: the same unit, weapon included.
    Run(lines);
    auto* loaded = dynamic_cast<ZMovableEntity*>(LastAddedEntity);
    ASSERT_NE(loaded, nullptr);
    // The saved unit is still alive, so a different pointer shows that the script really placed a
    // new one.
    ASSERT_NE(loaded, second);
    EXPECT_EQ(loaded->GetPropertyValueAsString("UnitName"), "Sgt \"Rock\" \\1");
    // Starts from the tuned unit's values and drops the one property that was not saved; the rest
    // must match in value and in order.
    auto expected = Values(second);
    std::erase_if(expected, [](const auto& value) { return value.first == "Nickname"; });
    EXPECT_EQ(Values(loaded), expected);
    ASSERT_EQ(loaded->GetWeaponsCount(), 1);
    // The weapon is compared on its own because Values skips collections, so a difference in the
    // rifle would not show in the unit's list.
    EXPECT_EQ(Values(loaded->GetWeapon(0)), Values(second->GetWeapon(0)));
    // Saving the loaded unit must give the same text again, so repeated saving and loading does
    // not drift.
    EXPECT_EQ(SavedLines(loaded, m_Temp / "again.lines"), lines);
}
