/*
 * Checks how the scene turns picks and rays into a selection, numbered groups, a hit object or a
 * line-of-sight answer. The selection tests run on a scene without terrain and with a sound driver
 * that records plays, so a call can be judged by the selection list, the unit's flag and the
 * voices started. The terrain tests load a small generated map and put units on its obstacle tiles
 * before casting rays. Both fixtures add the same two players. Expected lists are compared in
 * order, so the order in which units are picked matters.
 */
#include "scene/ZSceneManager.h"

#include "sound/ZRecordingSoundDriver.h"
#include "sound/ZSound.h"
#include "api/ZavexAPI.h"
#include "gui/ZGUIGlobals.h"
#include "support/TerrainFixtures.h"
#include "units/ZLandMine.h"
#include "units/ZLandMineManager.h"
#include "world/ZDynamicMap.h"
#include "world/ZMap.h"

#include "SceneUnitFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using scenetest::FakeUnit;

namespace {
// Units made for this player are the ones the scene lets into the selection; those of the second
// player stand for the other side.
constexpr uint32_t Human = 1;
constexpr uint32_t Enemy = 2;

class SelectionTest : public scenetest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        AddPlayer("US", Human);
        AddPlayer("Enemy", Enemy);
        // Sound has to be up before a test gives a unit its voice, because Plays() and
        // FinishSound() go through the recorder fetched on the next line.
        ASSERT_EQ(ZavexSoundInit(32), 0);
        // The cast is unchecked: it relies on ZavexSoundInit having installed the recording driver
        // as the global SoundDriver.
        recorder = static_cast<ZRecordingSoundDriver*>(SoundDriver);
    }
    void TearDown() override
    {
        // The scene lets its units go while the sound driver still exists. The test's own
        // references in keep are dropped after that, and the base fixture goes last because SetUp
        // started it first.
        scene->Clear();
        ZavexSoundDestroy();
        for (ZObject* object : keep)
            object->Release();
        SceneFixture::TearDown();
    }

    // A new selection voice held by the unit (and by the test until tear-down).
    ZSound* GiveVoice(FakeUnit* unit)
    {
        auto* voice = new ZSound();
        unit->AddSelectionVoice(voice);
        // The reference from new stays with the test, so the voice can still be compared and
        // finished whatever the unit does with its own.
        keep.push_back(voice);
        return voice;
    }
    std::vector<ZObject*> Selection() const
    {
        // Copies the selection out by index. The entries keep the scene's order, so comparing with
        // a literal list also checks the order and that nothing is listed twice.
        std::vector<ZObject*> entries;
        for (long i = 0; i < scene->SelectionCount(); ++i)
            entries.push_back(scene->GetSelectedObject(i));
        return entries;
    }
    std::vector<ZObject*> Group(int g) const
    {
        std::vector<ZObject*> members;
        for (long i = 0; i < scene->GetGroupSize(g); ++i)
            members.push_back(scene->GetGroupMember(g, i));
        return members;
    }
    // A running total since SetUp, never reset, so a test that expects silence repeats the
    // previous number.
    size_t Plays() const { return recorder->GetPlayed().size(); }

    ZRecordingSoundDriver* recorder = nullptr;
    // Each entry carries one reference that TearDown releases. Objects handed to the scene and
    // released at once do not belong here.
    std::vector<ZObject*> keep;
};

TEST_F(SelectionTest, AnOwnUnitIsSelectedOnceAndSpeaksOnce)
{
    FakeUnit* soldier = AddUnit(Human, 1, 5.0f, 5.0f);
    ZSound* voice = GiveVoice(soldier);
    // This is a global that outlives a test, so it is zeroed here to make the 1 expected below
    // come from this selection alone.
    SelectionBoxRefresh = 0;
    scene->Update(0.0f);
    scene->Update(0.0f); // the change of construction is reported and over

    // The second argument asks for the selection voice. One call has to set the flag, add the
    // entry, request a box refresh and mark the selection as changed.
    scene->Select(soldier, true);
    EXPECT_TRUE(soldier->IsFlagSet(ZSceneManager::FlagSelected));
    EXPECT_EQ(Selection(), std::vector<ZObject*>{soldier});
    EXPECT_EQ(SelectionBoxRefresh, 1);
    EXPECT_TRUE(scene->IsSelectionChanged());
    ASSERT_EQ(Plays(), 1u);
    EXPECT_EQ(recorder->GetPlayed()[0].Sound, voice);
    // The voice object itself is played and not a copy, which is why finishing that same object
    // below lets the unit speak again.
    EXPECT_FALSE(recorder->GetPlayed()[0].PlayCopy);

    // Again while the voice plays: no second entry, no second voice.
    scene->Select(soldier, true);
    EXPECT_EQ(scene->SelectionCount(), 1);
    EXPECT_EQ(Plays(), 1u);
    // Once it has played out the unit may speak again.
    recorder->FinishSound(voice);
    scene->Select(soldier, true);
    EXPECT_EQ(Plays(), 2u);
    EXPECT_EQ(scene->SelectedObjectCount(), 1);
    // With one entry, index 1 is just past the end and -1 just before the start; both give null
    // instead of reading outside the list.
    EXPECT_EQ(scene->GetSelectedObject(1), nullptr);
    EXPECT_EQ(scene->GetSelectedObject(-1), nullptr);
}

TEST_F(SelectionTest, EnemiesSpeakButAreNotSelectedAndTheDeadDoNeither)
{
    FakeUnit* enemy = AddUnit(Enemy, 1, 5.0f, 5.0f);
    GiveVoice(enemy);
    FakeUnit* dead = AddUnit(Human, 2, 6.0f, 6.0f);
    // The dead unit gets a voice too, so its silence below comes from being dead and not from
    // having nothing to say.
    GiveVoice(dead);
    dead->SetDead(true);
    FakeUnit* disabled = AddUnit(Human, 3, 7.0f, 7.0f);
    disabled->SetDisabled(true);

    // An enemy answers with its voice although it gets neither an entry nor the flag, so speaking
    // does not depend on being selected.
    scene->Select(enemy, true);
    EXPECT_EQ(Plays(), 1u);
    EXPECT_EQ(scene->SelectionCount(), 0);
    EXPECT_FALSE(enemy->IsFlagSet(ZSceneManager::FlagSelected));

    // The enemy's voice is ended first. Otherwise the last call could be silent because the voice
    // was still playing, and not because its second argument is false.
    recorder->FinishSound(recorder->GetPlayed()[0].Sound);
    scene->Select(dead, true);
    scene->Select(disabled, true);
    scene->Select(enemy, false);
    EXPECT_EQ(Plays(), 1u);
    EXPECT_EQ(scene->SelectionCount(), 0);
}

TEST_F(SelectionTest, PassengersRideAlongWithoutTheFlagAndOnlyOnce)
{
    FakeUnit* carrier = AddUnit(Human, 1, 5.0f, 5.0f, ENTID_CAR);
    FakeUnit* rider = AddUnit(Human, 2, 5.0f, 5.0f);
    carrier->AddPassenger(rider);

    // Selecting the carrier appends its passenger behind it. The flag stays with the unit that was
    // picked, so the flag alone does not tell whether an object is in the selection.
    scene->Select(carrier, false);
    EXPECT_EQ(Selection(), (std::vector<ZObject*>{carrier, rider}));
    EXPECT_FALSE(rider->IsFlagSet(ZSceneManager::FlagSelected));

    // Dropping the carrier leaves the rider listed. On the second pick the rider is found already
    // present and is not added again, so the carrier now comes after it.
    scene->DeSelect(carrier);
    EXPECT_EQ(Selection(), std::vector<ZObject*>{rider});
    scene->Select(carrier, false);
    EXPECT_EQ(Selection(), (std::vector<ZObject*>{rider, carrier}));
}

TEST_F(SelectionTest, SelectingEveryUnitRefreshesTheFlags)
{
    FakeUnit* first = AddUnit(Human, 1, 5.0f, 5.0f);
    FakeUnit* second = AddUnit(Human, 2, 6.0f, 6.0f);
    FakeUnit* dead = AddUnit(Human, 3, 7.0f, 7.0f);
    dead->SetDead(true);
    // An enemy joins the dead and the disabled unit as a candidate that a selection of everything
    // must pass over.
    AddUnit(Enemy, 4, 8.0f, 8.0f);
    scene->Select(first, false);
    scene->Select(second, false);

    // The second unit is disabled: it leaves the selection and loses its flag, so it can be picked again.
    second->SetDisabled(true);
    // A null object stands for every unit that may be selected. The list is rebuilt: the first
    // unit stays without being doubled, while the dead, disabled and enemy units are left out.
    scene->Select(nullptr, true);
    EXPECT_EQ(Selection(), std::vector<ZObject*>{first});
    EXPECT_FALSE(second->IsFlagSet(ZSceneManager::FlagSelected));
    EXPECT_EQ(Plays(), 0u);

    second->SetDisabled(false);
    // This pick works because the flag was cleared along with the entry. The unit is appended
    // behind the first one.
    scene->Select(second, false);
    EXPECT_EQ(Selection(), (std::vector<ZObject*>{first, second}));

    // Rectangles are the facade's: the scene's rectangle forms do nothing.
    scene->Select(ZRect(0, 0, 100, 100));
    scene->DeSelect(ZRect(0, 0, 100, 100));
    // Both units are still listed after the two rectangle calls, so neither call selected or
    // removed anything.
    EXPECT_EQ(scene->SelectionCount(), 2);
}

TEST_F(SelectionTest, GroupsTakeTheSelectionAndLetGoOfOldMembers)
{
    FakeUnit* a = AddUnit(Human, 1, 5.0f, 5.0f);
    FakeUnit* b = AddUnit(Human, 2, 6.0f, 6.0f);
    FakeUnit* c = AddUnit(Human, 3, 7.0f, 7.0f);
    scene->Select(a, false);
    scene->Select(b, false);
    scene->Select(c, false);
    // The group copies the selection in its order, and each member is told its group number.
    scene->CreateGroup(1);
    EXPECT_EQ(Group(1), (std::vector<ZObject*>{a, b, c}));
    EXPECT_EQ(b->GetGroupNumber(), 1);

    // Two of group 1 move to group 3; group 1 keeps the third.
    scene->DeSelect(nullptr);
    scene->Select(a, false);
    scene->Select(b, false);
    // A unit belongs to one group at a time: joining group 3 takes a and b out of group 1, and c
    // stays there with its number unchanged.
    scene->CreateGroup(3);
    EXPECT_EQ(Group(3), (std::vector<ZObject*>{a, b}));
    EXPECT_EQ(Group(1), std::vector<ZObject*>{c});
    EXPECT_EQ(a->GetGroupNumber(), 3);
    EXPECT_EQ(c->GetGroupNumber(), 1);

    // A new group 3 lets its old members go.
    scene->DeSelect(nullptr);
    scene->Select(c, false);
    // c was the last member of group 1, so moving it leaves that group empty, and an empty group
    // does not exist. The former members of group 3 fall back to -1, the number for no group.
    scene->CreateGroup(3);
    EXPECT_EQ(Group(3), std::vector<ZObject*>{c});
    EXPECT_FALSE(scene->GroupExists(1));
    EXPECT_EQ(a->GetGroupNumber(), -1);

    // Selecting an empty group changes nothing; selecting a group makes it the selection.
    scene->SelectGroup(5);
    EXPECT_EQ(Selection(), std::vector<ZObject*>{c});
    scene->DeSelect(nullptr);
    scene->Select(a, false);
    // Group 7 holds a, which is also the selection at this point. Selecting group 3 must therefore
    // replace a by c and clear the flag of a, not merely add c.
    scene->CreateGroup(7);
    scene->SelectGroup(3);
    EXPECT_EQ(Selection(), std::vector<ZObject*>{c});
    EXPECT_FALSE(a->IsFlagSet(ZSceneManager::FlagSelected));

    // Disbanding deselects the members.
    scene->DisbandGroup(3);
    EXPECT_FALSE(scene->GroupExists(3));
    EXPECT_EQ(scene->SelectionCount(), 0);
    EXPECT_EQ(c->GetGroupNumber(), -1);

    // Group numbers outside 0..9 and an empty selection change nothing.
    scene->CreateGroup(4);
    EXPECT_FALSE(scene->GroupExists(4));
    // With a selected again, the refusals below can only come from the numbers. a must still
    // report group 7, which shows that a refused call does not first take it out of its old group.
    scene->Select(a, false);
    scene->CreateGroup(10);
    scene->CreateGroup(-1);
    scene->SelectGroup(12);
    EXPECT_FALSE(scene->GroupExists(10));
    EXPECT_EQ(a->GetGroupNumber(), 7);
}

TEST_F(SelectionTest, UnitsAreSelectedByKindAndByDescription)
{
    // Descriptions first: a unit takes its description's values.
    auto* sniperKind = new FakeUnit();
    sniperKind->SetName("Sniper");
    auto* medicKind = new FakeUnit();
    medicKind->SetName("Medic");
    // Descriptions are not added to the scene, so the test keeps them alive until tear-down for
    // the units that refer to them.
    keep.push_back(sniperKind);
    keep.push_back(medicKind);

    // One row per unit. A null description leaves the unit without a sub type, as with the tank.
    struct Spec
    {
        uint32_t player;
        ENTID kind;
        FakeUnit* description;
        bool dead;
    };
    // The row number is the index into units below: 0 is the sniper, 1 the medic, 2 the tank, 3 a
    // dead sniper and 4 an enemy sniper. The last two match by kind and name but must be left out.
    const Spec specs[] = {
        {Human, ENTID_HUMAN, sniperKind, false}, {Human, ENTID_HUMAN, medicKind, false},
        {Human, ENTID_TANK, nullptr, false},     {Human, ENTID_HUMAN, sniperKind, true},
        {Enemy, ENTID_HUMAN, sniperKind, false},
    };
    std::vector<FakeUnit*> units;
    uint32_t counter = 1;
    for (const Spec& spec : specs) {
        auto* unit = new FakeUnit(scenetest::UnitID(spec.player, counter++), spec.kind);
        if (spec.description)
            unit->SetDescription(spec.description);
        // Set after the description, so that values taken from the description cannot overwrite
        // it.
        unit->SetDead(spec.dead);
        // The flag goes on all five units, the enemy included, so it is not what keeps the enemy
        // out of the results.
        unit->FlagEnable(ZSceneManager::FlagPlayerUnit);
        scene->AddObject(unit);
        // The scene holds its own reference from here on; the pointers in units are borrowed and
        // last as long as the scene keeps the objects.
        unit->Release();
        units.push_back(unit);
    }

    // Three of the human units belong to the player, but one of them is dead, which leaves 2.
    EXPECT_EQ(scene->CountSelectByEntID(ENTID_HUMAN), 2);
    EXPECT_EQ(scene->CountSelectByEntID(ENTID_AIR), 0);
    scene->SelectByEntID(ENTID_HUMAN);
    EXPECT_EQ(Selection(), (std::vector<ZObject*>{units[0], units[1]}));

    scene->Select(units[2], false);
    // With true the earlier selection is dropped first, so the tank and the medic go and the
    // sniper remains.
    scene->SelectBySubType("Sniper", true);
    EXPECT_EQ(Selection(), std::vector<ZObject*>{units[0]});
    scene->Select(units[2], false);
    // With false the match is added to what is there: sniper, tank, then the medic at the end,
    // although the medic entered the scene before the tank.
    scene->SelectBySubType("Medic", false);
    EXPECT_EQ(Selection(), (std::vector<ZObject*>{units[0], units[2], units[1]}));

    EXPECT_TRUE(scene->IsSelectableBySubType("Medic"));
    EXPECT_FALSE(scene->IsSelectableBySubType("medic")); // exact names
    EXPECT_FALSE(scene->IsSelectableBySubType("Pilot"));
    EXPECT_FALSE(scene->IsSelectableBySubType(nullptr));
}

// ---- Picking and line of sight on a terrain --------------------------------------------------------------------

// A 64 x 64 flat terrain (height 0) with a wall of height byte 100 (20 units) along x = 32.
class TerrainSceneTest : public scenetest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        AddPlayer("US", Human);
        AddPlayer("Enemy", Enemy);
        // The height depends on x alone, so the wall runs the full depth of the map and a low line
        // from one side to the other cannot go round it.
        terrain::Image image =
            fixtures::MakeImage(64, 64, [](uint32_t x, uint32_t) { return uint8_t(x == 32 ? 100 : 0); });
        const std::filesystem::path file = m_Temp / "flat.map";
        fixtures::WriteFileBytes(file, terrain::TerrainFileBytes(image, true));
        map = new ZMap();
        ASSERT_EQ(fixtures::LoadMap(*map, file, scene), 0);
        map->Release(); // the scene holds the map
        ASSERT_EQ(scene->GetMap(), map);
        // The obstacle map is borrowed from the terrain map and must not be released here.
        ground = map->GetDynamicMap();
        ASSERT_NE(ground, nullptr);
    }

    // A unit standing on its tile in the ground obstacle map.
    FakeUnit* Occupy(uint32_t player, uint32_t counter, float x, float z)
    {
        FakeUnit* unit = AddUnit(player, counter, x, z);
        // Adding a unit to the scene does not by itself serve these tests; picking by tile and
        // unit blocking read the obstacle map, so the unit is pushed there as well.
        ground->Push(unit);
        ZEntity* occupant = nullptr;
        // Cutting off the fraction gives the tile: a unit at (20.5, 30.5) stands on tile (20, 30).
        EXPECT_TRUE(ground->GetObstacle(static_cast<long>(x), static_cast<long>(z), &occupant));
        EXPECT_EQ(occupant, unit);
        return unit;
    }

    fixtures::TempFolder m_Temp;
    fixtures::ErrorCapture m_Errors;
    // Not owned by the test after SetUp: the pointer is good as long as the scene keeps the map.
    ZMap* map = nullptr;
    ZDynamicMap* ground = nullptr;
};

TEST_F(TerrainSceneTest, PickingPrefersTheTileOccupantThenMinesThenTheNearestBox)
{
    ZVector3 down(0.0f, -1.0f, 0.0f);
    // The ray starts 50 units up and falls straight down, so it meets the ground in the middle of
    // tile (20, 30) and x and z never change.
    ZVector3 above(20.5f, 50.0f, 30.5f);
    ZVector3 hit;

    // A unit in sight whose box the ray meets.
    FakeUnit* seen = AddUnit(Enemy, 1, 20.9f, 30.5f); // its box spans x 20.4 to 21.4
    seen->FlagEnable(ZSceneManager::FlagInSight);
    EXPECT_EQ(scene->CollideRay(above, down, hit), seen);
    EXPECT_NEAR(hit.x, 20.5f, 1e-3f);
    EXPECT_NEAR(hit.z, 30.5f, 1e-3f);

    // A unit out of sight is not hit by its box.
    seen->FlagDisable(ZSceneManager::FlagInSight);
    EXPECT_EQ(scene->CollideRay(above, down, hit), nullptr);

    // A visible mine on the far corner of the tile hit is picked when no box was met.
    ZLandMineManager::GetInstance().AddMine(ZLMT_ANTIPERSONNEL, 21.0f, 31.0f);
    // Index 0 is this mine only if the manager held none before. The cast gives null for another
    // kind of object, which the next line catches.
    auto* mine = dynamic_cast<ZLandMine*>(ZLandMineManager::GetInstance().GetMineIndexed(0));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(scene->CollideRay(above, down, hit), nullptr); // not yet spotted
    mine->SetVisible();
    EXPECT_EQ(scene->CollideRay(above, down, hit), mine);
    seen->FlagEnable(ZSceneManager::FlagInSight);
    EXPECT_EQ(scene->CollideRay(above, down, hit), seen); // a box hit comes before the mine

    // The tile's occupant wins over a nearer box.
    FakeUnit* standing = Occupy(Human, 2, 20.5f, 30.5f);
    EXPECT_EQ(scene->CollideRay(above, down, hit), standing);
    EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
}

TEST_F(TerrainSceneTest, ARayThatMissesTheTerrainPicksOnlyWhatItsBoxesMet)
{
    Occupy(Human, 1, 0.5f, 0.5f); // tile (0, 0), where a terrain miss used to point
    ZVector3 origin(0.5f, 1.0f, 5.5f);
    ZVector3 along(1.0f, 0.0f, 0.0f);
    ZVector3 hit;
    // The unit on tile (0, 0) must not be returned for a ray that runs along z = 5.5, well away
    // from it.
    EXPECT_EQ(scene->CollideRay(origin, along, hit), nullptr);

    // Boxes reach 0.5 to each side, so this one starts at x = 10.0, where the ray coming from x =
    // 0.5 enters it.
    FakeUnit* seen = AddUnit(Enemy, 2, 10.5f, 5.5f);
    seen->FlagEnable(ZSceneManager::FlagInSight);
    EXPECT_EQ(scene->CollideRay(origin, along, hit), seen);
    EXPECT_NEAR(hit.x, 10.0f, 1e-3f); // the box face, kept when no terrain is met

    ZVector3 up(0.0f, 1.0f, 0.0f);
    // Starting above the ground and going up, the ray has nothing to meet.
    ZVector3 sky(5.5f, 10.0f, 5.5f);
    EXPECT_EQ(scene->CollideRay(sky, up, hit), nullptr);
    // Without an active viewport there is no window point to cast from.
    EXPECT_EQ(scene->CollideRay(100, 100), nullptr);
}

TEST_F(TerrainSceneTest, LineOfSightFollowsTheTerrainAndTheUnitsInBetween)
{
    // The three units stand in one row on tiles 10, 15 and 20, so the middle one lies exactly on
    // the line between the other two.
    FakeUnit* shooter = Occupy(Human, 1, 10.5f, 10.5f);
    FakeUnit* wall = Occupy(Enemy, 2, 15.5f, 10.5f);
    FakeUnit* target = Occupy(Enemy, 3, 20.5f, 10.5f);

    struct Case
    {
        const char* name;
        ZVector3 from;
        ZVector3 to;
        bool visible;
        ZEntity* blocker;
    };
    // Heights decide most rows: 1 is below the 20 unit wall and below a unit, 5 clears a unit, 30
    // clears the wall. A blocker is reported for a unit in the way, while terrain, map edges and a
    // shared tile give false with no blocker.
    const Case cases[] = {
        {"same tile", {5.2f, 1, 5.2f}, {5.9f, 1, 5.9f}, false, nullptr},
        {"open ground", {2.5f, 1, 40.5f}, {20.5f, 1, 50.5f}, true, nullptr},
        {"low across the wall", {28.5f, 1, 40.5f}, {36.5f, 1, 42.5f}, false, nullptr},
        {"high over the wall", {28.5f, 30, 40.5f}, {36.5f, 30, 40.5f}, true, nullptr},
        {"off the map", {10.5f, 1, 40.5f}, {70.5f, 1, 40.5f}, false, nullptr},
        {"negative coordinates", {-3.5f, 1, 40.5f}, {10.5f, 1, 40.5f}, false, nullptr},
        {"a unit in between", {10.5f, 1, 10.5f}, {20.5f, 1, 10.5f}, false, wall},
        {"over the unit in between", {10.5f, 5, 10.5f}, {20.5f, 5, 10.5f}, true, nullptr},
        {"units block only from an occupied start", {11.5f, 1, 10.5f}, {20.5f, 1, 10.5f}, true, nullptr},
        {"the ends themselves do not block", {10.5f, 1, 10.5f}, {15.5f, 1, 10.5f}, true, nullptr},
    };
    for (const Case& c : cases) {
        // Reset for each case, so a blocker left from an earlier row cannot pass for this one's.
        ZEntity* blocker = nullptr;
        EXPECT_EQ(scene->Visible(c.from, c.to, &blocker), c.visible) << c.name;
        EXPECT_EQ(blocker, c.blocker) << c.name;
    }
    // Symmetric here, and a blocker that lets bullets pass does not block.
    EXPECT_FALSE(scene->Visible(target->GetPosition(), shooter->GetPosition()));
    bool passes = true;
    // The property is passed by address. Nothing moves between the two checks, so this value alone
    // turns the line from blocked to open.
    wall->SetProperty("BulletPass", &passes);
    EXPECT_TRUE(scene->Visible(shooter->GetPosition(), target->GetPosition()));
}

TEST_F(SelectionTest, WithoutATerrainPickingUsesTheBoxesAndNothingIsVisible)
{
    // The boxes begin at x = 5.0 and x = 9.0, both on the ray and both in sight, so distance
    // decides which one is returned.
    FakeUnit* near = AddUnit(Enemy, 1, 5.5f, 5.5f);
    FakeUnit* far = AddUnit(Human, 2, 9.5f, 5.5f);
    near->FlagEnable(ZSceneManager::FlagInSight);
    far->FlagEnable(ZSceneManager::FlagInSight);
    ZVector3 origin(0.5f, 1.0f, 5.5f);
    ZVector3 along(1.0f, 0.0f, 0.0f);
    ZVector3 hit;
    EXPECT_EQ(scene->CollideRay(origin, along, hit), near);
    // No map is loaded in this fixture, and without one the answer is false even for two points
    // with nothing between them.
    EXPECT_FALSE(scene->Visible(ZVector3(1, 1, 1), ZVector3(9, 1, 9)));
}
} // namespace
