/*
 * Covers what the scene offers around a running mission: special options, weather effects,
 * reinforcements, the range ring and hiding GUI sheets. Strike entities are fetched from the class
 * farm at the first request, kept until the level is cleared, and updated and drawn with the
 * scene. Reinforcements wait in a list until a call, or the end of a special option's countdown,
 * moves them to the human player. Much of this runs through global state such as the farm, the
 * message server and the game clock, so the fixtures reset part of it after each test.
 */
#include "scene/ZSceneManager.h"

#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "core/ZMessageServer.h"
#include "gui/ZGUI.h"
#include "gui/ZGUISelectionBox.h"
#include "render/ZRangeDecal.h"
#include "support/TerrainFixtures.h"
#include "world/ZDynamicMap.h"
#include "world/ZMap.h"

#include "SceneUnitFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using scenetest::FakeUnit;
using scenetest::Refs;
using scenetest::UnitID;

namespace {
constexpr uint32_t Human = 1;
constexpr uint32_t Enemy = 2;

// A special-option entity that counts its updates and draws.
class StrikeProbe : public ZEntity
{
public:
    using ZEntity::Update;
    // The using declaration above keeps other Update overloads of the base callable, since this
    // override would otherwise hide them by name.
    uint32_t Update(float, ZMatrix4*) override
    {
        ++Updates;
        return 0;
    }
    long Render(ZRenderDevice*, ZMatrix4*) override
    {
        ++Draws;
        return 0;
    }
    int Updates = 0;
    int Draws = 0;
};

class SpecialOptionTest : public scenetest::SceneFixture
{
protected:
    void TearDown() override
    {
        // The base teardown runs before the farm is deleted, because the scene may still hold
        // strike entities. Removing the farm and the playing status keeps them out of the next
        // test, and one test depends on finding no entity manager.
        SceneFixture::TearDown();
        ZClassFarm::DeleteInstance();
        ZavexEnginePlayingStatus(false);
    }

    // A strike entity held by the entity manager under that name. Borrowed.
    StrikeProbe* HoldStrike(const char* name)
    {
        // There is no Release here: the creation reference stays with the manager. That is why the
        // count is 1 again once the scene has let go.
        auto* strike = new StrikeProbe();
        strike->SetName(name);
        EXPECT_TRUE(ZClassFarm::GetInstance().ForbidenAddObject(strike));
        return strike;
    }
};

TEST_F(SpecialOptionTest, StrikeEntitiesComeFromTheFarmAndTakePartInTheFrame)
{
    // The manager has to exist before HoldStrike can add anything to it.
    ASSERT_NE(ZClassFarm::GetInstance().RegisterManagerOf(22), nullptr);
    StrikeProbe* alcm = HoldStrike("ALCM");
    StrikeProbe* artillery = HoldStrike("Artillery");
    StrikeProbe* airStrike = HoldStrike("AirStrike"); // no "LaserBomb": its entry stays empty

    // Satellite reconnaissance has no entity, yet the first request fills the list.
    EXPECT_EQ(scene->GetSpecialOption(SatelliteReconnaissance), nullptr);
    // Three strikes were found and the missing one still takes up an entry, which gives 4.
    EXPECT_EQ(scene->GetSpecialOptionCount(), 4);

    struct Case
    {
        int option;
        ZEntity* expected;
    };
    // Options without a strike entity, the none value and a negative number must all answer null
    // instead of reading outside the list.
    const Case cases[] = {
        {AirStrike, airStrike},          {Artillery, artillery},          {LaserBomb, nullptr},
        {long_range_missile, alcm},      {Special_forces, nullptr},       {Reinforcement, nullptr},
        {IntelligenceActivity, nullptr}, {ZSPECIAL_OPTION_NONE, nullptr}, {-1, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene->GetSpecialOption(c.option), c.expected) << c.option;
    // Repeated requests neither fill the list again nor take more references. The pointer returned
    // by GetSpecialOption is borrowed.
    EXPECT_EQ(scene->GetSpecialOptionCount(), 4);
    EXPECT_EQ(Refs(airStrike), 2); // the manager's and the scene's

    // Found by id, updated every frame while playing, and always drawn.
    ZObject* found = scene->GetObjectA(artillery->GetObjID());
    EXPECT_EQ(found, artillery);
    // Unlike GetSpecialOption, the lookup by id returns a reference that the caller must release.
    // The check above does not stop the test, so null has to be handled here.
    if (found)
        found->Release();
    ZavexEnginePlayingStatus(true);
    scene->Update(0.1f);
    scene->Update(0.1f);
    scene->RenderNodes();
    for (StrikeProbe* strike : {alcm, artillery, airStrike}) {
        EXPECT_EQ(strike->Updates, 2) << strike->GetName();
        EXPECT_EQ(strike->Draws, 1) << strike->GetName();
    }

    // Released with the level; the next level asks the farm again.
    scene->Clear();
    EXPECT_EQ(scene->GetSpecialOptionCount(), 0);
    EXPECT_EQ(Refs(airStrike), 1);
    // Asking again after Clear fills the list anew, so clearing a level does not disable the
    // options for the next one.
    EXPECT_EQ(scene->GetSpecialOption(AirStrike), airStrike);
}

// The list still gets its four entries, all empty. Update and RenderNodes must skip them, and the
// test passes by getting through both without a crash.
TEST_F(SpecialOptionTest, WithoutAnEntityManagerEveryOptionIsEmpty)
{
    EXPECT_EQ(scene->GetSpecialOption(AirStrike), nullptr);
    EXPECT_EQ(scene->GetSpecialOptionCount(), 4);
    ZavexEnginePlayingStatus(true);
    scene->Update(0.1f);
    scene->RenderNodes();
}

// ---- Weather -------------------------------------------------------------------------------------------------

struct WeatherCase
{
    const char* name;
    std::vector<const char*> weather;
    // Expected product of all weather effects, applied alike to viewing range, speed and accuracy.
    float factor;
};

void PrintTo(const WeatherCase& c, std::ostream* out)
{
    *out << c.name;
}

class WeatherTest : public scenetest::SceneFixture, public ::testing::WithParamInterface<WeatherCase>
{
};

TEST_P(WeatherTest, ScalesSensesSpeedAndAimOfUnits)
{
    const WeatherCase& c = GetParam();
    // A cleared level has no weather until its map script declares some.
    Zavex::GetInstance().ClearResources();
    for (const char* name : c.weather)
        ZavexSetWeather(const_cast<char*>(name));

    auto* unit = new FakeUnit(UnitID(Human, 1));
    // The getters return references, so the test sets the starting values through them.
    unit->GetViewingRange() = 100.0f;
    unit->GetMaxSpeed() = 10.0f;
    scenetest::FakeWeapon* rifle = unit->Arm(20.0f, 0.5f);
    scenetest::FakeWeapon* grenade = unit->Arm(60.0f, 0.8f);
    scene->AdjustUnitParamsForWeather(unit);
    // A null unit must be accepted and ignored.
    scene->AdjustUnitParamsForWeather(nullptr);

    EXPECT_FLOAT_EQ(unit->GetViewingRange(), 100.0f * c.factor);
    EXPECT_FLOAT_EQ(unit->GetMaxSpeed(), 10.0f * c.factor);
    EXPECT_FLOAT_EQ(rifle->GetAccuracy(), 0.5f * c.factor);
    EXPECT_FLOAT_EQ(grenade->GetAccuracy(), 0.8f * c.factor);
    EXPECT_FLOAT_EQ(rifle->GetDamage(), 20.0f); // only the aim changes
    unit->Release();
}

// Missing sun and present rain each cost a factor of 0.66, and the two multiply: rain without sun
// turns a viewing range of 100 into 43.56. Fog, clouds and thunder add no factor of their own;
// that row gets 0.66 because no sun is declared.
const WeatherCase WeatherCases[] = {
    {"SunLeavesUnitsAsTheyAre", {"Sun"}, 1.0f},
    {"NoWeatherAtAllIsNoSun", {}, 0.66f},
    {"SunAndRain", {"Sun", "Rain"}, 0.66f},
    {"RainWithoutSun", {"Rain"}, 0.66f * 0.66f},
    {"FogAndCloudsHideTheSun", {"Fog", "Clouds", "Thunder"}, 0.66f},
};

INSTANTIATE_TEST_SUITE_P(Weather, WeatherTest, ::testing::ValuesIn(WeatherCases),
                         [](const ::testing::TestParamInfo<WeatherCase>& param) {
                             return std::string(param.param.name);
                         });

// ---- Reinforcements ------------------------------------------------------------------------------------------

// A 64 x 64 flat terrain at height byte 10 (2.0 units) in the scene, the human and an enemy player.
class ReinforcementTest : public scenetest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        terrain::Image image = fixtures::MakeImage(64, 64, [](uint32_t, uint32_t) { return uint8_t(10); });
        const std::filesystem::path file = m_Temp / "field.map";
        fixtures::WriteFileBytes(file, terrain::TerrainFileBytes(image, true));
        auto* map = new ZMap();
        ASSERT_EQ(fixtures::LoadMap(*map, file, scene), 0);
        // The scene keeps the loaded map, so the test gives up its own reference.
        map->Release();
        human = AddPlayer("US", Human);
        AddPlayer("Enemy", Enemy);
    }
    void TearDown() override
    {
        // Removes the global message server so that orders still queued for this test's units
        // cannot reach a later test.
        ZMessageServer::DeleteInstance();
        SceneFixture::TearDown();
    }

    // A registered reinforcement at (x, z): the scene's list holds it. Borrowed.
    FakeUnit* Register(float x, float z, uint32_t id = 0)
    {
        // The creation reference passes to the scene's list and later to the player, so a test
        // that needs the unit after the level is cleared must add its own.
        auto* unit = new FakeUnit(id);
        unit->FlagEnable(ZSceneManager::FlagPlayerUnit);
        unit->PlaceAt(x, z);
        scene->AddReinforcement(unit);
        return unit;
    }
    // The facing from (x, z) to the point (tx, ty, tz), the way a unit at ground height 0 sees it.
    static ZVector3 Facing(const FakeUnit* unit, const ZVector3& point)
    {
        // Tests compute this before the call, while the unit is still at height 0. The const_cast
        // is needed because GetPosition is not a const method.
        return (point - const_cast<FakeUnit*>(unit)->GetPosition()).Normalized();
    }

    fixtures::TempFolder m_Temp;
    fixtures::ErrorCapture m_Errors;
    ZPlayer* human = nullptr;
};

void ExpectNear(const ZVector3& actual, const ZVector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Numbering starts at the player's object count. With one unit present the first arrival gets 1,
// and the second gets 2. The enemy's unit 2 does not block that number, because the player is part
// of the id. The id the first unit was registered with is replaced.
TEST_F(ReinforcementTest, ArriveNumberedInThePlayersSequenceFacingTheMapCentre)
{
    AddUnit(Human, 7, 30.5f, 30.5f);
    AddUnit(Enemy, 2, 31.5f, 31.5f);
    FakeUnit* first = Register(5.5f, 10.5f, UnitID(4, 99));
    FakeUnit* second = Register(6.5f, 12.5f);
    const ZVector3 centre(256.0f, 0.0f, 256.0f);
    const ZVector3 firstFacing = Facing(first, centre);
    EXPECT_EQ(scene->GetReinforcementCount(), 2);

    scene->CallReinforcement(0.0f, 125.0f); // x 0: no target
    EXPECT_EQ(scene->GetReinforcementCount(), 0);
    EXPECT_EQ(first->GetObjID(), UnitID(Human, 1));
    EXPECT_EQ(second->GetObjID(), UnitID(Human, 2));
    ASSERT_EQ(human->GetObjectCount(), 3);
    EXPECT_EQ(human->GetObjectAt(1), first);
    EXPECT_EQ(human->GetObjectAt(2), second);
    EXPECT_EQ(Refs(first), 1); // the player's only
    ExpectNear(first->GetOrientation(), firstFacing, "facing the map centre");

    // In the ground obstacle map, and no order was given.
    ZEntity* occupant = nullptr;
    // Cell (6, 12) is the position (6.5, 12.5) of the second unit without its fraction.
    ASSERT_TRUE(scene->GetMap()->GetDynamicMap()->GetObstacle(6, 12, &occupant));
    EXPECT_EQ(occupant, second);
    // Messages are delivered during Update. Without this call the list would be empty even if an
    // order had been queued, and the next check would prove nothing.
    ZMessageServer::GetInstance().Update(0.0f);
    EXPECT_TRUE(first->Messages.empty());

    // Nothing is registered any more: a second call does nothing.
    scene->CallReinforcement(40.0f, 40.0f);
    EXPECT_EQ(human->GetObjectCount(), 3);
}

TEST_F(ReinforcementTest, AreOrderedToTheTargetPoint)
{
    FakeUnit* unit = Register(5.5f, 10.5f);
    const ZVector3 target(40.5f, 2.0f, 20.5f); // the terrain is at 2.0 there
    const ZVector3 facing = Facing(unit, target);
    scene->CallReinforcement(40.5f, 20.5f);
    ExpectNear(unit->GetOrientation(), facing, "facing the target");

    // Delivers the queued order, which the unit has not received until now.
    ZMessageServer::GetInstance().Update(0.0f);
    ASSERT_EQ(unit->Messages.size(), 1u);
    const FakeUnit::Received& order = unit->Messages[0];
    EXPECT_EQ(order.Message.Type, 12u);
    EXPECT_EQ(order.Message.Param1, 0u);
    EXPECT_EQ(order.Message.Param2, 2u);
    ASSERT_TRUE(order.HasOrder);
    EXPECT_EQ(order.Order.Target, nullptr);
    ExpectNear(order.Order.Position, target, "order position");
}

TEST_F(ReinforcementTest, ComeWhenTheCountdownOfTheirSpecialOptionEnds)
{
    struct Case
    {
        ZSPECIAL_OPTION option;
        float duration;
    };
    for (const Case& c : {Case{Reinforcement, 15.0f}, Case{Special_forces, 10.0f}}) {
        ZavexGameUpdate(-1.0f);
        Register(5.5f, 10.5f);
        ZavexGameEnableSpecialOption(c.option, c.duration);
        // Fifteen steps of 1 second bring a 15 second countdown exactly to its end, where the
        // units still wait. The extra half second passes the end and triggers the call.
        for (float t = 0.0f; t < c.duration; t += 1.0f)
            ZavexGameUpdate(1.0f); // the clock at the end time: still counting down
        EXPECT_EQ(scene->GetReinforcementCount(), 1) << c.option;
        ZavexGameUpdate(0.5f);
        EXPECT_EQ(scene->GetReinforcementCount(), 0) << c.option << ": called in once the clock passed the end";
    }
    ZavexGameUpdate(-1.0f);
}

TEST_F(ReinforcementTest, TakeTheNextNumberNoObjectOfTheSceneCarries)
{
    // Two units whose counters 2 and 3 are what the player's object count would give next.
    FakeUnit* two = AddUnit(Human, 2, 30.5f, 30.5f);
    FakeUnit* three = AddUnit(Human, 3, 31.5f, 31.5f);
    FakeUnit* unit = Register(5.5f, 10.5f);
    // The player has two objects, so the search starts at 2, finds 2 and 3 taken and settles on 4.
    // A duplicate id would make the lookups below return the wrong unit.
    scene->CallReinforcement(0.0f, 0.0f);

    EXPECT_EQ(unit->GetObjID(), UnitID(Human, 4));
    for (FakeUnit* expected : {two, three, unit}) {
        ZObject* found = scene->GetObjectA(expected->GetObjID());
        EXPECT_EQ(found, expected);
        if (found)
            found->Release();
    }
    EXPECT_EQ(human->GetObjectCount(), 3);
}

TEST_F(ReinforcementTest, WaitWithoutTheHumanPlayerAndLeaveWithTheLevel)
{
    // Reinforcements go to the player with the active id. When no such player exists, the call
    // must leave the units in the list with their ids unchanged.
    scene->SetActivePlayerID(5); // no player of that id in the scene
    FakeUnit* unit = Register(5.5f, 10.5f);
    // This extra reference keeps the unit readable after Clear: the count falls from 2 to 1 when
    // the list gives up its own.
    unit->AddRef();
    scene->CallReinforcement(40.5f, 20.5f);
    EXPECT_EQ(scene->GetReinforcementCount(), 1);
    EXPECT_EQ(unit->GetObjID(), 0u);
    EXPECT_EQ(Refs(unit), 2);

    scene->Clear();
    EXPECT_EQ(scene->GetReinforcementCount(), 0);
    EXPECT_EQ(Refs(unit), 1);
    unit->Release();
}

// ---- Range ring and GUI sheets -------------------------------------------------------------------------------

// A selection panel that shows the units a test gives it as the selected list.
class TestSelectionBox : public ZGUISelectionBox
{
public:
    TestSelectionBox()
        : ZGUISelectionBox(ZGUI_CONTROL_DESC())
    {}
    void Show(ZMovableEntity* unit)
    {
        m_ViewMode = 3;
        // Entries are filed under the unit's name, so two units shown together need different
        // names.
        m_Selected.emplace(unit->GetName(), unit);
    }
};

TEST_F(SpecialOptionTest, TheRangeRingFollowsTheOneSelectedUnit)
{
    const ZRangeDecal* ring = scene->GetRangeDecalEffect();
    scene->SetRangeDecal(3.0f, 4.0f, 5.0f);
    EXPECT_TRUE(ring->IsVisible());
    // The ring was switched on by hand just before, so this shows that rendering decides its
    // visibility anew from the selection.
    scene->RenderRangeDecals(); // no selection panel: nothing is selected
    EXPECT_FALSE(ring->IsVisible());

    auto* box = new TestSelectionBox();
    auto* unit = new FakeUnit(UnitID(Human, 1));
    unit->PlaceAt(12.0f, 34.0f);
    unit->Arm(10.0f, 0.5f, 25.0f);
    unit->Arm(10.0f, 0.5f, 40.0f);
    box->Show(unit);
    scene->RenderRangeDecals();
    EXPECT_TRUE(ring->IsVisible());
    EXPECT_FLOAT_EQ(ring->GetX(), 12.0f);
    EXPECT_FLOAT_EQ(ring->GetZ(), 34.0f);
    // With weapon ranges of 25 and 40, the ring takes the longer one.
    EXPECT_FLOAT_EQ(ring->GetRadius(), 40.0f);

    auto* other = new FakeUnit(UnitID(Human, 2));
    other->SetName("other");
    box->Show(other);
    scene->RenderRangeDecals(); // two selected: the ring is hidden
    EXPECT_FALSE(ring->IsVisible());

    // The panel is released before the units, while the entries in its list are still valid.
    box->Release();
    unit->Release();
    other->Release();
}

TEST_F(SpecialOptionTest, HideAllGUIsHidesEverySheet)
{
    std::vector<ZGUI*> sheets;
    for (uint32_t i = 1; i <= 2; ++i) {
        auto* sheet = new ZGUI();
        // The shifted index gives the sheets different ids, 4125 and 8221, so the scene can tell
        // them apart.
        sheet->SetObjID((i << 12) | 29u);
        scene->AddObject(sheet);
        // The scene holds the sheet from here on, and the pointer kept in the list is borrowed.
        sheet->Release();
        sheets.push_back(sheet);
    }
    scene->HideAllGUIs();
    for (ZGUI* sheet : sheets)
        EXPECT_FALSE(sheet->IsVisible());
}
} // namespace
