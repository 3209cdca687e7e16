/*
 * Checks how descriptions are listed and who keeps them alive. A DescriptionList stores records
 * that point at descriptions and takes no reference, while ZDescriptionManager holds one reference
 * for each description it lists and returns it on removal or destruction. When a description is
 * not listed, the manager gets it through the class farm. The tests read the reference count from
 * the results of AddRef and Release, and put the lists and managers in inner blocks so that their
 * destructors run before the final counts.
 */
#include "core/DescriptionList.h"
#include "core/ZClassFarm.h"
#include "core/ZDescriptionManager.h"
#include "core/ZObject.h"

#include "support/FileFixtures.h"
#include "support/ObjectFileFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using objecttest::EngineObjectsTest;

namespace {
// A description of a class, with one reference for the test.
ZObject* Description(const char* name, ZTCLSID classId)
{
    auto* object = new ZObject();
    object->SetName(name);
    object->SetClassID(classId);
    object->SetIsDescription(1);
    return object;
}

// Walks with the list's own cursor, so it moves the position that GetNext goes on from and must
// not be used inside another walk of the same list.
std::vector<std::string> Names(DescriptionList& list)
{
    std::vector<std::string> names;
    for (DescriptionListElement* e = list.GetFirst(); e; e = list.GetNext())
        names.push_back(e->Description->GetName());
    return names;
}

using DescriptionManagerTest = EngineObjectsTest;
} // namespace

TEST(DescriptionList, KeepsOneElementPerNameAndClassNewestFirst)
{
    ZObject* rock = Description("Rock", 26);
    ZObject* rockOther = Description("Rock", 25);
    ZObject* sand = Description("Sand", 26);
    {
        DescriptionList list;
        // Ownership means the element records, not the descriptions they point at; those are
        // released by the test at the end.
        list.SetOwnsElements(true);
        EXPECT_TRUE(list.AddElement(rock));
        EXPECT_FALSE(list.AddElement(rock));
        // Name and class together form the key, so "Rock" of class 25 is accepted beside "Rock" of
        // class 26.
        EXPECT_TRUE(list.AddElement(rockOther));
        EXPECT_TRUE(list.AddElement(sand));
        EXPECT_FALSE(list.AddElement(nullptr));
        EXPECT_EQ(Names(list), (std::vector<std::string>{"Sand", "Rock", "Rock"}));
        EXPECT_EQ(list.GetElement("Rock", 25), rockOther);
        EXPECT_EQ(list.GetElement("rock", 26), nullptr); // names compare exactly
        // The cursor is still at the end from the walk in Names, and asking again keeps giving
        // null.
        EXPECT_EQ(list.GetNext(), nullptr);

        ZObject* stranger = Description("Stranger", 26);
        EXPECT_FALSE(list.RemoveElement(stranger));
        EXPECT_EQ(list.GetCount(), 3);
        // Removes the class 25 record and leaves the "Rock" of class 26 in place.
        EXPECT_TRUE(list.RemoveElement(rockOther));
        EXPECT_EQ(Names(list), (std::vector<std::string>{"Sand", "Rock"}));
        stranger->Release();

        // A copy has records of its own: both lists free only their own.
        DescriptionList copy(list);
        DescriptionList assigned;
        assigned = list;
        EXPECT_TRUE(list.RemoveElement(sand));
        EXPECT_EQ(Names(copy), (std::vector<std::string>{"Sand", "Rock"}));
        EXPECT_EQ(Names(assigned), (std::vector<std::string>{"Sand", "Rock"}));
    }
    // The list never releases its descriptions.
    for (ZObject* d : {rock, rockOther, sand})
        EXPECT_EQ(d->Release(), 0);
}

TEST_F(DescriptionManagerTest, HoldsAReferenceOnEveryListedDescription)
{
    ZObject* rock = Description("Rock", 26);
    ZObject* sand = Description("Sand", 26);
    ZObject* tank = Description("Tank", 22);
    {
        ZDescriptionManager manager;
        manager.AddDescription(rock);
        // Adding it twice must not count twice, or the single reference given back later would
        // leave the object alive.
        manager.AddDescription(rock);
        manager.AddDescription(sand);
        manager.AddDescription(tank);
        EXPECT_EQ(rock->AddRef(), 3); // the test's, the manager's once and this one
        rock->Release();

        // Listed descriptions come without asking the class farm (which has no such object).
        EXPECT_EQ(manager.GetDescription("Rock", 26), rock);
        // The caller owns the returned list and has to delete it.
        std::unique_ptr<DescriptionList> rocks(manager.GetDescriptionsByType(26));
        ASSERT_NE(rocks, nullptr);
        // The manager holds Tank, Sand, Rock, newest first. Copying the matches in that order puts
        // Sand in, then Rock in front of it, which gives Rock, Sand.
        EXPECT_EQ(Names(*rocks), (std::vector<std::string>{"Rock", "Sand"})); // reverse of the manager's
        // A class without descriptions gives an empty list, not null.
        std::unique_ptr<DescriptionList> none(manager.GetDescriptionsByType(30));
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->GetFirst(), nullptr);

        manager.RemoveDescription(sand);
        manager.RemoveDescription(sand);
        // The second removal did nothing: the count of 2 is the test's reference and the one just
        // added. A second release would have shown 1.
        EXPECT_EQ(sand->AddRef(), 2);
        sand->Release();

        ZDescriptionManager copy;
        copy = manager;
        EXPECT_EQ(Names(*copy.GetAllDescriptions()), Names(*manager.GetAllDescriptions()));
        ZDescriptionManager constructed(copy);
        EXPECT_EQ(Names(*constructed.GetAllDescriptions()), (std::vector<std::string>{"Tank", "Rock"}));
    }
    // Every manager gave its references back; the descriptions were not deleted outright.
    for (ZObject* d : {rock, sand, tank})
        EXPECT_EQ(d->Release(), 0);
}

TEST_F(DescriptionManagerTest, LoadsMissingDescriptionsThroughTheClassFarm)
{
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    fixtures::WriteBytes(folder / "Scout.tgh",
                         "CreateObject{ CLSID = 26, Name = \"Scout\", IsDescription = 1, Description = \"Scout\", }\n");
    {
        ZDescriptionManager manager;
        // The first request loads the file named after the description; the second finds it listed
        // and returns the same object.
        ZObject* scout = manager.GetDescription("Scout", 26);
        ASSERT_NE(scout, nullptr);
        EXPECT_EQ(manager.GetDescription("Scout", 26), scout);
        EXPECT_EQ(manager.GetDescription("Missing", 26), nullptr);
        // Held by its object manager too: destroying the description manager must not free it.
        EXPECT_EQ(ZClassFarm::GetInstance().GetObjectsCount(26), 1);
    }
    ZObject* scout = ZClassFarm::GetInstance().GetObjectA(26, "Scout");
    ASSERT_NE(scout, nullptr);
    // The lookup added a reference, and 1 remains after releasing it: the object manager's. The
    // description manager's own is already gone.
    EXPECT_EQ(scout->Release(), 1);
}
