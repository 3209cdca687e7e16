#include "render/ZGameState.h"
#include "sound/ZRecordingSoundDriver.h"
#include "sound/ZSound.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZBoundAABB.h"
#include "core/ZNode.h"
#include "render/ZRenderDriver.h"
#include "scene/ZSceneManager.h"
#include "render/ZSpatialGrid.h"
#include "render/ZSunMorpher.h"
#include "render/ZViewFrustum.h"
#include "support/RecordingRenderDriver.h"
#include "support/UnitFakes.h"
#include "units/ZLandMineManager.h"
#include "units/ZPlayer.h"
#include "world/ZMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using unittest::EntityObjID;

namespace {
using CallLog = std::vector<std::string>;

// An entity that records its updates, draws and modificators; it draws (a line list tagged with its colour)
// only in the pass it belongs to.
class ProbeEntity : public unittest::FakeEntity
{
public:
    ProbeEntity(const char* name, ENTID kind, uint32_t id, CallLog& log)
        : FakeEntity(kind, id)
        , m_Log(log)
    {
        SetName(name);
    }

    using FakeEntity::Update;
    uint32_t Update(float, ZMatrix4*) override
    {
        m_Log.push_back(std::string("update ") + GetName());
        return 0;
    }
    long Render(ZRenderDevice* device, ZMatrix4*) override
    {
        ++RenderCount;
        LastDevice = device;
        if (ZRenderDriver::RenderAlphaBlended == Transparent) {
            m_Log.push_back(std::string("draw ") + GetName());
            if (device)
                device->DrawLines(nullptr, nullptr, Colour, 0);
        }
        return 0;
    }
    void ApplyModificator(ZENTITYMODIFICATOR kind) override { Applied.push_back(kind); }

    bool Transparent = false;
    uint32_t Colour = 0;
    int RenderCount = 0;
    ZRenderDevice* LastDevice = nullptr;
    std::vector<ZENTITYMODIFICATOR> Applied;

private:
    CallLog& m_Log;
};

class ProbePlayer : public ZPlayer
{
public:
    ProbePlayer(const char* name, uint32_t uniqueId, uint32_t counter, CallLog& log)
        : m_Log(log)
    {
        SetName(name);
        SetUniqueID(uniqueId);
        SetObjID((counter << 12) | 31u);
    }
    uint32_t Update(float dt, ZMatrix4* parent) override
    {
        m_Log.push_back(std::string("update ") + GetName());
        return ZPlayer::Update(dt, parent);
    }

private:
    CallLog& m_Log;
};

// A bare object of any class (triggers, GUI sheets, classes the scene does not file).
class ProbeObject : public ZObject
{
public:
    ProbeObject(const char* name, ZTCLSID classId, uint32_t counter, CallLog& log)
        : m_Log(log)
    {
        SetName(name);
        SetClassID(classId);
        SetObjID((counter << 12) | classId);
    }
    uint32_t Update(float, ZMatrix4*) override
    {
        m_Log.push_back(std::string("update ") + GetName());
        return 0;
    }

private:
    CallLog& m_Log;
};

class BoxNode : public ZNode
{
public:
    BoxNode() { SetBoundVolume(new ZBoundAABB(ZVector3(1.0f, 0.0f, 1.0f), ZVector3(2.0f, 1.0f, 2.0f))); }
};

// The reference count, read without changing it.
long Refs(ZObject* object)
{
    object->AddRef();
    return object->Release();
}

// A straight-down view of the ground square 0..size.
ZViewFrustum TopDownOutline(long size)
{
    ZViewFrustum frustum;
    frustum.Build(
        size, size, 0, 0,
        [](float x, float y, ZVector3& origin, ZVector3& direction) {
            origin = ZVector3(x, 100.0f, y);
            direction = ZVector3(0.0f, -1.0f, 0.0f);
        },
        [](const ZVector3& origin, const ZVector3&, ZVector3& point) {
            point = ZVector3(origin.x, 0.0f, origin.z);
            return true;
        });
    return frustum;
}

bool Contains(const CallLog& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

class SceneManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = ZSceneManager::GetInstancePtr();
        ZRenderDriver::RenderAlphaBlended = false; // the opaque pass
        ZavexEnginePlayingStatus(false);
        ZavexGameMenuActivate(false);
    }
    void TearDown() override
    {
        ZSceneManager::DeleteInstance();
        ZLandMineManager::DeleteInstance();
        ZSunMorpher::DeleteInstance();
        ZavexGameMenuActivate(false);
        Zavex::DeleteInstance();
        ZRenderDriver::RenderAlphaBlended = false;
        ZMap::FrustumMin = ZMap::FrustumMax = ZVector3();
    }

    // Hands a new object to the scene, which keeps the only reference (borrowed by the test).
    template <class T> T* Add(T* object)
    {
        scene->AddObject(object);
        object->Release();
        return object;
    }
    ProbeEntity* AddEntity(const char* name, ENTID kind, uint32_t id, float x, float z)
    {
        auto* entity = new ProbeEntity(name, kind, id, log);
        entity->PlaceAt(x, z);
        return Add(entity);
    }
    ProbeEntity* AddUnit(const char* name, uint32_t player, uint32_t counter, float x, float z)
    {
        auto* unit = new ProbeEntity(name, ENTID_HUMAN, EntityObjID(player, counter), log);
        unit->FlagEnable(ZSceneManager::FlagPlayerUnit);
        unit->PlaceAt(x, z);
        return Add(unit);
    }

    ZSceneManager* scene = nullptr;
    CallLog log;
};
} // namespace

TEST_F(SceneManagerTest, FilesObjectsByClassWithOneReferenceEach)
{
    auto* trigger = Add(new ProbeObject("Trigger", 16, 1, log));
    auto* smoke = new ProbeEntity("smoke", ENTID_ENTITY, (2u << 12) | 20u, log);
    smoke->SetClassID(20);
    smoke->PlaceAt(30.0f, 30.0f);
    Add(smoke);
    auto* tree = AddEntity("tree", ENTID_ENTITY, EntityObjID(0, 3), 20.0f, 20.0f);
    auto* wreck = AddEntity("wreck", ENTID_TANK, EntityObjID(0, 4), 20.0f, 21.0f);
    auto* player = Add(new ProbePlayer("US", 2, 5, log));
    auto* soldier = AddUnit("soldier", 2, 6, 20.0f, 22.0f);
    auto* sheet = Add(new ProbeObject("Sheet", 29, 7, log));

    EXPECT_EQ(scene->GetNumPlayers(), 1);
    ASSERT_EQ(player->GetObjectCount(), 1);
    EXPECT_EQ(player->GetObjectAt(0), soldier);
    ASSERT_EQ(scene->GetNumUpdEnt(), 2);
    EXPECT_EQ(scene->GetUpdEnt(0), smoke);
    EXPECT_EQ(scene->GetUpdEnt(1), wreck);
    EXPECT_EQ(scene->GetNumGUIs(), 1);
    EXPECT_EQ(scene->GetGUI(0), sheet);

    // Scenery of a kind other than 0 enters the scene as an updatable entity; plain scenery does not.
    EXPECT_TRUE(wreck->IsFlagSet(ZSceneManager::FlagUpdatable));
    EXPECT_EQ(wreck->Applied, std::vector<ZENTITYMODIFICATOR>{ZEM_ENTERSCENE});
    EXPECT_FALSE(tree->IsFlagSet(ZSceneManager::FlagUpdatable));
    EXPECT_TRUE(tree->Applied.empty());

    // Scenery and particle systems are in the grid; units are not.
    const std::vector<ZObject*>& cell = scene->GetGrid()->GetCell(2, 2);
    EXPECT_EQ(cell, (std::vector<ZObject*>{tree, wreck}));
    EXPECT_EQ(scene->GetGrid()->GetCell(3, 3).size(), 1u);

    // The same object again: still one entry and one reference.
    scene->AddObject(tree);
    EXPECT_EQ(Refs(tree), 1);
    EXPECT_EQ(scene->GetGrid()->GetCell(2, 2).size(), 2u);
    for (ZObject* object : {static_cast<ZObject*>(trigger), static_cast<ZObject*>(player),
                            static_cast<ZObject*>(soldier), static_cast<ZObject*>(sheet)})
        EXPECT_EQ(Refs(object), 1) << object->GetName();

    // A unit whose player is not in the scene is filed nowhere and keeps the reference the scene took.
    auto* stray = new ProbeEntity("stray", ENTID_HUMAN, EntityObjID(4, 9), log);
    stray->FlagEnable(ZSceneManager::FlagPlayerUnit);
    scene->AddObject(stray);
    EXPECT_EQ(scene->GetObjectA(stray->GetObjID()), nullptr);
    EXPECT_EQ(Refs(stray), 2);
    stray->Release();
    stray->Release();
}

TEST_F(SceneManagerTest, FindsObjectsByIdAndByClassAndName)
{
    auto* trigger = Add(new ProbeObject("Alarm", 16, 1, log));
    auto* tree = AddEntity("Tree", ENTID_ENTITY, EntityObjID(0, 3), 20.0f, 20.0f);
    auto* wreck = AddEntity("wreck", ENTID_TANK, EntityObjID(0, 4), 20.0f, 20.0f);
    auto* player = Add(new ProbePlayer("US", 2, 5, log));
    auto* unit = AddUnit("Tree", 2, 6, 50.0f, 50.0f);
    auto* sheet = Add(new ProbeObject("Menu", 29, 7, log));

    struct IdCase
    {
        uint32_t id;
        ZObject* expected;
    };
    const IdCase byId[] = {
        {trigger->GetObjID(), trigger}, {tree->GetObjID(), tree},    {wreck->GetObjID(), wreck},
        {player->GetObjID(), player},   {unit->GetObjID(), unit},    {sheet->GetObjID(), sheet},
        {EntityObjID(0, 77), nullptr},  {(3u << 12) | 23u, nullptr}, // no map
        {(1u << 12) | 40u, nullptr},
    };
    for (const IdCase& c : byId) {
        ZObject* found = scene->GetObjectA(c.id);
        EXPECT_EQ(found, c.expected) << std::hex << c.id;
        if (found) {
            EXPECT_EQ(Refs(found), 2); // the scene's and the caller's
            found->Release();
        }
    }

    struct NameCase
    {
        ZTCLSID classId;
        const char* name;
        ZObject* expected;
    };
    const NameCase byName[] = {
        {16, "ALARM", trigger}, {22, "Tree", unit}, // a player's unit comes before scenery of the same name
        {22, "TREE", tree},   // players compare exactly, the scene's own lists without regard to case
        {22, "Wreck", wreck}, // updatable entities
        {29, "menu", sheet},    {31, "us", player},     {23, "anything", nullptr},
        {40, "Tree", nullptr},  {22, nullptr, nullptr},
    };
    for (const NameCase& c : byName) {
        ZObject* found = scene->GetObjectA(c.classId, c.name);
        EXPECT_EQ(found, c.expected) << c.classId << " " << (c.name ? c.name : "null");
        if (found)
            found->Release();
    }
}

TEST_F(SceneManagerTest, LookupCacheNeverHandsOutAnObjectThatLeftTheScene)
{
    auto* player = Add(new ProbePlayer("US", 2, 1, log));
    auto* first = AddUnit("first", 2, 2, 10.0f, 10.0f);
    auto* second = AddUnit("second", 2, 3, 11.0f, 11.0f);

    ZObject* found = scene->GetObjectA(second->GetObjID()); // cached at the player's place 1
    ASSERT_EQ(found, second);
    found->Release();

    // The cached place now holds another unit: the lookup must still answer with the right one.
    player->RemoveObject(first);
    auto* third = AddUnit("third", 2, 4, 12.0f, 12.0f);
    ASSERT_EQ(player->GetObjectAt(1), third);
    found = scene->GetObjectA(second->GetObjID());
    EXPECT_EQ(found, second);
    found->Release();

    // A unit its player let go of is not in the scene any more.
    found = scene->GetObjectA(second->GetObjID());
    found->Release();
    player->RemoveObject(second);
    EXPECT_EQ(scene->GetObjectA(second->GetObjID()), nullptr);
    first->Release(); // the references the player handed back
    second->Release();

    // After Clear the object found just before is gone.
    auto* tree = AddEntity("tree", ENTID_ENTITY, EntityObjID(0, 5), 20.0f, 20.0f);
    const uint32_t treeId = tree->GetObjID();
    found = scene->GetObjectA(treeId);
    ASSERT_EQ(found, tree);
    found->Release();
    scene->Clear();
    EXPECT_EQ(scene->GetObjectA(treeId), nullptr);
    EXPECT_EQ(scene->GetNumPlayers(), 0);
}

TEST_F(SceneManagerTest, UpdateRunsTheMissionPartOnlyWhilePlaying)
{
    AddEntity("smoke", ENTID_TANK, EntityObjID(0, 1), 5.0f, 5.0f);
    Add(new ProbePlayer("US", 2, 2, log));
    AddUnit("soldier", 2, 3, 6.0f, 6.0f);
    AddEntity("wreck", ENTID_CAR, EntityObjID(0, 4), 7.0f, 7.0f);
    AddEntity("rock", ENTID_ENTITY, EntityObjID(0, 5), 8.0f, 8.0f); // plain scenery is not updated
    Add(new ProbeObject("Menu", 29, 6, log));

    scene->Update(0.25f);
    EXPECT_EQ(log, CallLog{"update Menu"});

    log.clear();
    ZavexEnginePlayingStatus(true);
    scene->Update(0.5f);
    const CallLog expected = {"update US", "update soldier", "update smoke", "update wreck", "update Menu"};
    EXPECT_EQ(log, expected);
    EXPECT_FLOAT_EQ(scene->GetStatusTimer(), 0.75f);

    log.clear();
    scene->UpdateGui(0.1f);
    EXPECT_EQ(log, CallLog{"update Menu"});
}

TEST_F(SceneManagerTest, MusicFadesFromCalmToBattleOverFiveSeconds)
{
    ASSERT_EQ(ZavexSoundInit(32), 0);
    auto* recorder = static_cast<ZRecordingSoundDriver*>(SoundDriver);
    ZavexGameUpdate(-1.0f); // a fresh game clock, no battle
    auto* calm = new ZSound();
    auto* battle = new ZSound();
    LevelMusic = calm;
    BattleMusic = battle;
    ZavexEnginePlayingStatus(true);

    struct Step
    {
        long calmVolume;
        long battleVolume;
    };
    // The music follows the battle time read before the frame's game update advances the clock.
    const Step steps[] = {{255, 0}, {128, 127}, {0, 255}};
    scene->Update(0.5f);
    ZavexGameStartBattleMode();
    for (const Step& step : steps) {
        scene->Update(2.5f);
        EXPECT_EQ(calm->GetVolume(), step.calmVolume);
        EXPECT_EQ(battle->GetVolume(), step.battleVolume);
        EXPECT_EQ(ZavexSoundIsPlayingSound(calm), step.calmVolume > 0);
        EXPECT_EQ(ZavexSoundIsPlayingSound(battle), step.battleVolume > 0);
    }
    EXPECT_EQ(recorder->GetStopped(), std::vector<ZSound*>{calm});

    LevelMusic = BattleMusic = nullptr;
    ZavexSoundDestroy();
    calm->Release();
    battle->Release();
    ZavexGameUpdate(-1.0f);
}

TEST_F(SceneManagerTest, SelectionChangeIsReportedUntilTheSecondUpdate)
{
    // A new scene reports a change, as after construction the selection is new.
    EXPECT_TRUE(scene->IsSelectionChanged());
    scene->Update(0.0f);
    EXPECT_TRUE(scene->IsSelectionChanged());
    scene->Update(0.0f);
    EXPECT_FALSE(scene->IsSelectionChanged());

    scene->SelectionChange();
    EXPECT_TRUE(scene->IsSelectionChanged());
    scene->Update(0.0f);
    EXPECT_TRUE(scene->IsSelectionChanged());
    scene->Update(0.0f);
    EXPECT_FALSE(scene->IsSelectionChanged());

    scene->DeSelect(nullptr);
    EXPECT_TRUE(scene->IsSelectionChanged());
    EXPECT_EQ(scene->SelectionCount(), 0);
}

TEST_F(SceneManagerTest, SelectionChangeRightAfterAnotherIsStillReported)
{
    // The level's change is seen by one update; the player's selection in the next frame must reach the
    // update after it too, or the selection panel never learns of it and the orders go to nobody.
    scene->Update(0.0f);
    scene->Update(0.0f);
    scene->SelectionChange();
    scene->Update(0.0f);
    scene->DeSelect(nullptr);
    scene->Update(0.0f);
    EXPECT_TRUE(scene->IsSelectionChanged());
    scene->Update(0.0f);
    EXPECT_FALSE(scene->IsSelectionChanged());
}

TEST_F(SceneManagerTest, RenderPassesDrawOpaqueThenTransparentOnTheRecordingDriver)
{
    RecordingRenderDriver driver;
    ZRenderDevice* device = nullptr;
    ASSERT_EQ(driver.CreateDevice(&device), 0);

    auto* glass = AddEntity("glass", ENTID_ENTITY, EntityObjID(0, 1), 10.0f, 10.0f);
    glass->Transparent = true;
    glass->Colour = 2;
    auto* wall = AddEntity("wall", ENTID_ENTITY, EntityObjID(0, 2), 12.0f, 12.0f);
    wall->Colour = 1;

    // The pick cull of the GUI is not followed by a draw; the next cull still sees everything.
    scene->CullGeometry(TopDownOutline(512));
    scene->CullGeometry(TopDownOutline(512));
    ASSERT_EQ(scene->VisibleNodeCount(), 2);

    ZRenderDriver::RenderAlphaBlended = false;
    scene->RenderNodes();
    ZRenderDriver::RenderAlphaBlended = true;
    scene->RenderNodes();
    ZRenderDriver::RenderAlphaBlended = false;

    const std::vector<std::string>& calls = driver.GetLog()->Calls;
    const auto opaque = std::find(calls.begin(), calls.end(), "DrawLines(0,0x00000001)");
    const auto transparent = std::find(calls.begin(), calls.end(), "DrawLines(0,0x00000002)");
    ASSERT_NE(opaque, calls.end());
    ASSERT_NE(transparent, calls.end());
    EXPECT_LT(opaque, transparent);
    EXPECT_EQ(driver.GetLog()->Count("DrawLines"), 2u);
    for (ProbeEntity* node : {glass, wall}) {
        EXPECT_EQ(node->RenderCount, 2); // asked in both passes; each draws in its own
        EXPECT_EQ(node->LastDevice, device);
        EXPECT_FALSE(node->IsFlagSet(ZSpatialGrid::CulledFlag));
    }
}

TEST_F(SceneManagerTest, ObjectsOutsideTheViewAreNotDrawn)
{
    AddEntity("near", ENTID_ENTITY, EntityObjID(0, 1), 40.0f, 40.0f);
    AddEntity("far", ENTID_ENTITY, EntityObjID(0, 2), 400.0f, 400.0f);
    Add(new ProbePlayer("US", 1, 3, log));
    AddUnit("inside", 1, 4, 60.0f, 99.6f);
    AddUnit("outside", 1, 5, 300.0f, 300.0f);
    AddUnit("dead", 1, 6, 310.0f, 310.0f)->SetDead(true);
    AddUnit("disabled", 1, 7, 315.0f, 315.0f)->SetDisabled(true);
    AddUnit("seen", 1, 8, 320.0f, 320.0f)->FlagEnable(ZSceneManager::FlagInSight);

    scene->CullGeometry(TopDownOutline(100));
    EXPECT_FLOAT_EQ(ZMap::FrustumMin.x, 0.0f);
    EXPECT_FLOAT_EQ(ZMap::FrustumMax.z, 100.0f);
    scene->RenderNodes();
    const CallLog expected = {"draw near", "draw inside", "draw dead", "draw disabled", "draw seen"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(Zavex::GetInstance().IsShadowMapDirty()); // units were drawn

    // With the game menu up every unit is drawn; culled scenery stays culled.
    log.clear();
    ZavexGameMenuActivate(true);
    scene->RenderNodes();
    EXPECT_TRUE(Contains(log, "draw outside"));
    EXPECT_FALSE(Contains(log, "draw far"));
}

TEST_F(SceneManagerTest, VisibleListHoldsAtMost5000Nodes)
{
    std::vector<BoxNode*> nodes;
    for (int i = 0; i < ZSceneManager::MaxVisibleNodes + 7; ++i) {
        nodes.push_back(new BoxNode());
        scene->GetGrid()->Insert(nodes.back());
    }
    scene->CullGeometry(TopDownOutline(512));
    EXPECT_EQ(scene->VisibleNodeCount(), ZSceneManager::MaxVisibleNodes);
    EXPECT_EQ(scene->GetQuadNode(ZSceneManager::MaxVisibleNodes - 1), nodes[ZSceneManager::MaxVisibleNodes - 1]);

    scene->Clear();
    EXPECT_EQ(scene->VisibleNodeCount(), 0);
    for (BoxNode* node : nodes)
        node->Release();
}
