/*
 * Drives the class farm, the singleton that maps a class id to an object manager, and checks what
 * it hands out and who owns it. Objects are made through the farm with one reference for the
 * caller; adding one under a free name passes that reference to the manager of its class, while an
 * object that is not added must be released by the test. Ids, names, counts and info texts are
 * then read back through the farm. The farm, its managers and the id counter are shared state, so
 * several tests call Init, register managers or delete instances in a fixed order before they look
 * at a result.
 */
#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "units/ZEntityManager.h"
#include "core/ZObject.h"
#include "core/ZObjectManagerTable.h"
#include "units/ZPlayerManager.h"
#include "units/ZTriggerGlyphManager.h"
#include "core/ZTypedObjectManager.h"
#include "units/ZEntity.h"
#include "units/ZPlayer.h"
#include "units/ZTriggerGlyph.h"

#include "support/ObjectFileFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using objecttest::EngineObjectsTest;

namespace {
class ClassFarmTest : public EngineObjectsTest
{
protected:
    // Fetches the singleton anew on each call, so a test can delete the instance and go on using
    // Farm() without holding a stale reference.
    ZClassFarm& Farm() { return ZClassFarm::GetInstance(); }

    // Makes the player "US" of kind 1 (unique id 1), held by the player manager, the active player.
    void ActivatePlayer()
    {
        // The second argument is the kind of player for class 31; the class 22 tests use the same
        // argument as the entity id.
        ZObject* player = Farm().ForbidenCreateObject(31, 1);
        ASSERT_NE(player, nullptr);
        player->SetName("US");
        // A successful add takes over the creation reference, so there is no Release here. A
        // failed ASSERT leaves just this helper, and the calling test would still run on.
        ASSERT_TRUE(Farm().ForbidenAddObject(player));
        ASSERT_EQ(ZavexGPActivatePlayer("US", 1), 0);
        unsigned long id = 0;
        ASSERT_EQ(ZavexGPGetActivePlayerUniqueID(&id), 0);
        ASSERT_EQ(id, 1u);
    }
};

// Hands out one shared object for every creation: ids can be drawn quickly.
class SharedObjectManager : public ZTypedObjectManager<ZObject>
{
public:
    // Class 23 has no row in the manager table, so this manager does not displace an engine one.
    // The last argument is the id flag; without it the farm would leave the object ids at 0.
    SharedObjectManager()
        : ZTypedObjectManager<ZObject>(23, "", ZFSP_ASGIVEN, true)
    {}
    // Adds a reference for each creation, which the caller's Release takes back. The member starts
    // with one reference of its own, so the count goes 1, 2, 1 and never reaches 0, which matters
    // because the object is not on the heap.
    ZObject* CreateObject(unsigned long) override
    {
        shared.AddRef();
        return &shared;
    }
    ZObject shared;
};
} // namespace

TEST_F(ClassFarmTest, TableListsTheManagersInRegistrationOrder)
{
    size_t count = 0;
    const ZObjectManagerRow* rows = ZGetObjectManagerTable(&count);
    std::vector<ZTCLSID> order;
    std::vector<ZTCLSID> withManager;
    for (size_t i = 0; i < count; ++i) {
        order.push_back(rows[i].ClassID);
        if (rows[i].Manager)
            withManager.push_back(rows[i].ClassID);
    }
    // The comparison is exact, so adding, dropping or moving a table row means changing this list
    // too. It also contains rows without a manager, such as 30.
    EXPECT_EQ(order, (std::vector<ZTCLSID>{20, 21, 19, 18, 17, 15, 22, 24, 16, 26, 25, 27, 28, 32, 31, 29, 30}));
    // Every class the engine has gets a manager; the GUI callbacks (30) have no class.
    for (ZTCLSID classId : {19u, 18u, 17u, 22u, 24u, 16u, 26u, 25u, 27u, 32u, 31u, 29u})
        EXPECT_NE(std::find(withManager.begin(), withManager.end(), classId), withManager.end()) << classId;
    // Rows 15, 20, 21 and 28 are in neither check, so this test passes whether or not they have a
    // manager.
    EXPECT_EQ(std::find(withManager.begin(), withManager.end(), 30u), withManager.end());

    struct Row
    {
        ZTCLSID classId;
        const char* extension;
        ZTFILESYSPATH kind;
        bool idFlag;
    };
    const Row expected[] = {
        {15, "mvo", ZFSP_MESHES, false},   {16, "tgr", ZFSP_TRIGGERS, false}, {17, "mat", ZFSP_MATERIALS, false},
        {18, "fx", ZFSP_SHADERS, false},   {19, "dds", ZFSP_TEXTURES, false}, {20, "zps", ZFSP_PARTICLESYSTEMS, false},
        {21, "zpe", ZFSP_EMITTERS, false}, {22, "ent", ZFSP_ENTITIES, true},  {24, "sfx", ZFSP_SOUNDS, false},
        {25, "tfn", ZFSP_TRIGGERS, false}, {26, "tgh", ZFSP_TRIGGERS, false}, {27, "tga", ZFSP_TRIGGERS, false},
        {28, "rgn", ZFSP_REGIONS, false},  {29, "gui", ZFSP_GUI, true},       {30, "GCF", ZFSP_GUI, false},
        {31, "zpl", ZFSP_PLAYERS, true},   {32, "zmdf", ZFSP_ASGIVEN, false},
    };
    for (const Row& row : expected) {
        const ZObjectManagerRow* found = ZFindObjectManagerRow(row.classId);
        ASSERT_NE(found, nullptr) << row.classId;
        EXPECT_STREQ(found->Extension, row.extension);
        EXPECT_EQ(found->PathKind, row.kind) << row.classId;
        EXPECT_EQ(found->IdFlag, row.idFlag) << row.classId;
        // A row may have no manager registered, as with 30, and then the table alone is checked.
        // Where there is one, it must have been built with the same extension, path kind and id
        // flag as its row.
        if (ZObjectManager* manager = Farm().GetManager(row.classId)) {
            EXPECT_STREQ(Farm().GetObjectFileExtension(row.classId), row.extension);
            EXPECT_EQ(manager->GetPath(), row.kind);
            EXPECT_EQ(manager->GetIdFlag(), row.idFlag);
        }
    }
    EXPECT_EQ(ZFindObjectManagerRow(23), nullptr);
}

TEST_F(ClassFarmTest, StartUpStagesRegisterTheirRows)
{
    // Deleting the instance makes the next Farm() call start from a fresh farm, so that the
    // managers found below come from the one stage registered here.
    ZClassFarm::DeleteInstance();
    Farm().RegisterManagers(ZMS_ENGINE);
    size_t count = 0;
    const ZObjectManagerRow* rows = ZGetObjectManagerTable(&count);
    for (size_t i = 0; i < count; ++i) {
        // A manager is expected when the row belongs to this stage and also names one; a row that
        // fails either condition must still give null.
        const bool expected = rows[i].Startup == ZMS_ENGINE && rows[i].Manager;
        EXPECT_EQ(Farm().GetManager(rows[i].ClassID) != nullptr, expected) << rows[i].ClassID;
    }
    EXPECT_EQ(Farm().GetManager(29), nullptr);
    Farm().RegisterManagers(ZMS_GUI);
    EXPECT_NE(Farm().GetManager(29), nullptr);
    EXPECT_EQ(Farm().GetManager(30), nullptr); // GUI callbacks have no class yet
    // Asking for the row directly does not help either: with no manager in the row, null comes
    // back.
    EXPECT_EQ(Farm().RegisterManagerOf(30), nullptr);
}

TEST_F(ClassFarmTest, ObjectIdsCarryTheActivePlayersUniqueId)
{
    ActivatePlayer();
    // A fresh counter: the first entity id is counter 1, player 1, class 22.
    Farm().Init();
    // The manager of class 22 is registered again after Init, because the creation below goes
    // through it.
    ASSERT_NE(Farm().RegisterManagerOf(22), nullptr);
    ZObject* first = Farm().ForbidenCreateObject(22, 0);
    ASSERT_NE(first, nullptr);
    // The id is counter << 12 | player << 9 | class: 0x1000 + 0x200 + 0x16 = 0x1216. That leaves
    // 20 bits for the counter, 3 for the player and 9 for the class.
    EXPECT_EQ(first->GetObjID(), 0x1216u);
    EXPECT_EQ(first->GetClassID(), 22u);
    EXPECT_EQ(Farm().GetObjectsCount(22), 0); // created, not held
    first->Release();

    ZPlayerManager::GetInstance().RemoveAllPlayers(); // no active player any more
    Farm().Init();
    ASSERT_NE(Farm().RegisterManagerOf(22), nullptr);
    ZObject* neutral = Farm().ForbidenCreateObject(22, 0);
    ASSERT_NE(neutral, nullptr);
    // The player bits are 0 without an active player, so counter 1 and class 22 give 0x1000 + 0x16
    // = 0x1016.
    EXPECT_EQ(neutral->GetObjID(), 0x1016u);
    neutral->Release();
}

TEST_F(ClassFarmTest, OnlyManagersWithTheIdFlagNumberTheirObjects)
{
    ZObject* glyph = Farm().ForbidenCreateObject(26, 0);
    ASSERT_NE(glyph, nullptr);
    // Class 26 has its id flag off, so the id stays 0, yet the class id is still filled in.
    EXPECT_EQ(glyph->GetObjID(), 0u);
    EXPECT_EQ(glyph->GetClassID(), 26u);
    glyph->Release();

    ZObject* entity = Farm().ForbidenCreateObject(22, 0);
    ZObject* clone = Farm().CloneObject(entity, "Copy");
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "Copy");
    // Shifting out the 12 low bits leaves the counter. The clone is numbered right after its
    // source, so no other id may be drawn between the two calls.
    EXPECT_EQ(clone->GetObjID() >> 12, (entity->GetObjID() >> 12) + 1);
    // The mask 0x1FF keeps the nine class bits; 22 shows that a clone gets the class of its source
    // in its id.
    EXPECT_EQ(clone->GetObjID() & 0x1FFu, 22u);
    entity->SetName("Held");
    const uint32_t before = entity->GetObjID();
    EXPECT_TRUE(Farm().ForbidenAddObject(entity)); // the manager takes the reference and a new id is given
    EXPECT_NE(entity->GetObjID(), before);
    EXPECT_EQ(Farm().GetObjectsCount(22), 1);
    // The clone was never added, so its one reference belongs to the test. The entity is not
    // released here, since the manager took that reference over.
    clone->Release();
}

TEST_F(ClassFarmTest, IdCounterBitsWrapAfterTwoToTheTwenty)
{
    SharedObjectManager manager;
    Farm().RegisterManager(&manager);
    uint32_t last = 0;
    // Counts from 1 because the first id drawn has counter 1; the loop index is therefore the
    // counter of the id drawn in that pass.
    for (uint32_t i = 1; i <= (1u << 20); ++i) {
        ZObject* object = Farm().ForbidenCreateObject(23, 0);
        last = object->GetObjID();
        object->Release();
        if (i == (1u << 20) - 1) {
            // Counter 2^20 - 1 fills its 20 bits: 0xFFFFF000 plus class 23 (0x17) is 0xFFFFF017,
            // the last id before the wrap.
            EXPECT_EQ(last, 0xFFFFF017u);
        }
    }
    EXPECT_EQ(last, 23u); // counter 2^20: its bits are 0
    ZObject* next = Farm().ForbidenCreateObject(23, 0);
    // Counter 2^20 + 1 keeps just its lowest bit, so the id equals the very first one, 0x1000 +
    // 0x17. Ids are therefore not unique over more than 2^20 draws.
    EXPECT_EQ(next->GetObjID(), 0x1017u);
    next->Release();
    // The manager is a local of this test and is taken out of the farm while it is still whole.
    Farm().ReleaseManager(&manager);
}

TEST_F(ClassFarmTest, GetObjectFindsHeldObjectsAndCountsReferences)
{
    EXPECT_EQ(Farm().GetObjectA(26, ""), nullptr);
    EXPECT_EQ(Farm().GetObjectA(26, nullptr), nullptr);
    EXPECT_EQ(Farm().GetObjectA(23, "Anything"), nullptr); // no manager

    ZObject* glyph = Farm().ForbidenCreateObject(26, 0);
    glyph->SetName("Gate");
    ASSERT_TRUE(Farm().ForbidenAddObject(glyph));
    // Names are found without regard to case, and each successful lookup adds a reference that the
    // caller has to release.
    ZObject* a = Farm().GetObjectA(26, "gate");
    ZObject* b = Farm().GetObject(26, "GATE");
    EXPECT_EQ(a, glyph);
    EXPECT_EQ(b, glyph);
    EXPECT_EQ(glyph->AddRef(), 4); // the manager's, a, b and this one
    glyph->Release();
    a->Release();
    b->Release();

    // A second object of a held name is not taken: the caller keeps it.
    ZObject* twin = Farm().ForbidenCreateObject(26, 0);
    twin->SetName("GATE");
    // The duplicate check ignores case as well: "GATE" collides with the held "Gate".
    EXPECT_FALSE(Farm().ForbidenAddObject(twin));
    EXPECT_EQ(Farm().GetObjectsCount(26), 1);
    twin->Release();
}

TEST_F(ClassFarmTest, CloneByNameUsesOnlyHeldObjects)
{
    // An object file of that name exists, but nothing is loaded for a clone.
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    fixtures::WriteBytes(folder / "Loose.tgh", "CreateObject{ CLSID = 26, Name = \"Loose\", IsDescription = 1, };\n");
    EXPECT_EQ(Farm().CloneObject(26, "Loose", "New"), nullptr);
    EXPECT_EQ(Farm().GetObjectsCount(26), 0);

    ZObject* glyph = Farm().ForbidenCreateObject(26, 0);
    glyph->SetName("Gate");
    glyph->SetProperty("Type", "2");
    Farm().ForbidenAddObject(glyph);
    // Cloning by name does not use the third argument as the new name, unlike cloning from an
    // object pointer. The copy gets a name that is neither the argument nor the source's.
    ZObject* copy = Farm().CloneObject(26, "gate", "Ignored");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, glyph);
    EXPECT_STRNE(copy->GetName(), "Ignored");
    EXPECT_STRNE(copy->GetName(), "Gate");
    EXPECT_EQ(copy->GetPropertyValueAsString("Type"), "2");
    // The copy is not added to the manager, so the count stays 1 and the test releases the copy
    // itself.
    EXPECT_EQ(Farm().GetObjectsCount(26), 1);
    copy->Release();
}

TEST_F(ClassFarmTest, ASecondManagerReplacesTheFirstWhichStaysAlive)
{
    ZObjectManager* first = Farm().GetManager(26);
    ASSERT_EQ(first, ZTriggerGlyphManager::GetInstancePtr());
    ZObject* kept = Farm().ForbidenCreateObject(26, 0);
    kept->SetName("Kept");
    Farm().ForbidenAddObject(kept);
    {
        // A second manager for the same class id, made in its own block so that its destructor
        // runs while the farm is still in use.
        ZTypedObjectManager<ZTriggerGlyph> second(26, "tgh", ZFSP_TRIGGERS, false);
        Farm().RegisterManager(&second);
        EXPECT_EQ(Farm().GetManager(26), &second);
        // Lookups now go to the second manager, which holds nothing. The first keeps its object
        // but cannot be reached through the farm.
        EXPECT_EQ(Farm().GetObjectA(26, "Kept"), nullptr);
        EXPECT_EQ(first->GetObjectCount(), 1u);
        // Deleting a registered manager takes it out of the farm.
    }
    // The first manager does not come back by itself when its replacement goes; the class has none
    // until one is registered.
    EXPECT_EQ(Farm().GetManager(26), nullptr);
    Farm().RegisterManager(first); // registration empties the manager (UnloadAll)
    EXPECT_EQ(first->GetObjectCount(), 0u);

    // The pointer in first is this singleton, so it must not be used after this call.
    ZTriggerGlyphManager::DeleteInstance();
    EXPECT_EQ(Farm().GetManager(26), nullptr);
}

TEST_F(ClassFarmTest, InfoComesFromTheEntityAndPlayerManagers)
{
    // The -5 is a marker: finding it unchanged afterwards shows that a failed query does not write
    // to the output.
    int value = -5;
    char* text = nullptr;
    EXPECT_FALSE(Farm().GetInfo(23, 0, &value, &text));
    EXPECT_FALSE(Farm().GetInfo(26, 0, &value, &text)); // a manager without information
    EXPECT_EQ(value, -5);

    ASSERT_TRUE(Farm().GetInfo(22, 1, &value, &text));
    EXPECT_EQ(value, 3);
    EXPECT_STREQ(text, "Tank entity");
    EXPECT_FALSE(Farm().GetInfo(22, 17, &value, &text));

    const struct
    {
        int index;
        bool result;
        int kind;
        const char* name;
    } players[] = {{0, true, 0, ""},
                   {1, true, 1, "Human controled player"},
                   {2, true, 2, "AI controled player"},
                   {3, false, 0, nullptr},
                   {-1, false, 0, nullptr}};
    // Both outputs are reset for each case, so a value left by an earlier case cannot make a later
    // one pass.
    for (const auto& c : players) {
        value = -5;
        text = nullptr;
        EXPECT_EQ(Farm().GetInfo(31, c.index, &value, &text), c.result) << c.index;
        if (c.result) {
            EXPECT_EQ(value, c.kind);
            EXPECT_STREQ(text, c.name);
        }
    }
}

TEST_F(ClassFarmTest, PlayersAreNumberedUntilTheyAreRemoved)
{
    // Kind 3 is refused with null, in line with the info query, which knows the kinds 0 to 2.
    EXPECT_EQ(Farm().ForbidenCreateObject(31, 3), nullptr);
    auto* a = dynamic_cast<ZPlayer*>(Farm().ForbidenCreateObject(31, 2));
    auto* b = dynamic_cast<ZPlayer*>(Farm().ForbidenCreateObject(31, 0));
    ASSERT_TRUE(a && b);
    // Players are numbered as they are created, not as they are added: a gets 1 and b gets 2
    // before either is held.
    EXPECT_EQ(a->GetUniqueID(), 1u);
    EXPECT_EQ(a->GetKind(), 2u);
    EXPECT_EQ(b->GetUniqueID(), 2u);
    a->SetName("A");
    Farm().ForbidenAddObject(a);
    b->Release();
    ZPlayerManager::GetInstance().RemoveAllPlayers();
    EXPECT_EQ(Farm().GetObjectsCount(31), 0);
    ZObject* again = Farm().ForbidenCreateObject(31, 1);
    // Removing the players also restarts the numbering, so the next one created is 1 again and not
    // 3.
    EXPECT_EQ(dynamic_cast<ZPlayer*>(again)->GetUniqueID(), 1u);
    again->Release();
}

TEST_F(ClassFarmTest, EntitiesAreMadeAndClonedAsTheClassOfTheirSubType)
{
    // For class 22 the second argument becomes the entity id, and the cast below checks that the
    // object really is a ZEntity and not a plain ZObject.
    ZObject* created = Farm().ForbidenCreateObject(22, 141);
    auto* general = dynamic_cast<ZEntity*>(created);
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->GetEntityID(), 141);
    general->SetName("Rifleman");
    general->SetIsDescription(1);
    Farm().ForbidenAddObject(general);

    // With a null name the clone gets a generated one, which begins with the source's name and
    // "_EID".
    ZObject* clone = Farm().CloneObject(general, nullptr);
    auto* entity = dynamic_cast<ZEntity*>(clone);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetEntityID(), 141);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test;
    // the rest of the generated name is left open.
    EXPECT_EQ(std::string(entity->GetName()).rfind("Rifleman_EID", 0), 0u) << entity->GetName();
    clone->Release();
}

TEST_F(ClassFarmTest, RemovingAndDestroyingGiveBackTheManagersReferences)
{
    ZObject* glyph = Farm().ForbidenCreateObject(26, 0);
    glyph->SetName("Gate");
    Farm().ForbidenAddObject(glyph);
    glyph->AddRef(); // the test's own
    Farm().RemoveAllManagerObjects();
    EXPECT_EQ(Farm().GetObjectsCount(26), 0);
    // The count is 2, the test's own reference and the one added here, so the manager's has gone.
    // Without the extra AddRef above, the glyph could not be looked at any more.
    EXPECT_EQ(glyph->AddRef(), 2); // only the test's references are left
    glyph->Release();

    Farm().ForbidenAddObject(glyph); // the manager takes the test's reference
    glyph->AddRef();
    EXPECT_EQ(ZClassFarm::GetInstance().Destroy(), 1);
    EXPECT_EQ(Farm().GetManager(26), nullptr);
    // A result of 0 proves that the test held the last reference: the count was 2 after the
    // AddRef, and deleting the farm brought it to 1.
    EXPECT_EQ(glyph->Release(), 0); // the deleted manager gave its reference back
}
