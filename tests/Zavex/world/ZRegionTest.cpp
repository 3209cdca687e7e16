/*
 * Tests regions first as plain objects (containment, the paired point names, copying) and then
 * through ZClassFarm and the region manager. The second group writes .rgn files into a registered
 * folder, asks for the regions by name and checks what is loaded, saved and held. Reference counts
 * matter there: each region obtained through Get carries a reference that the test gives back.
 */
#include "world/ZRegion.h"

#include "core/ZClassFarm.h"
#include "core/ZObjectProperty.h"
#include "support/ObjectFileFixture.h"
#include "world/ZRegionManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using objecttest::EngineObjectsTest;

namespace {
// Release returns the count that remains, so the pair reads the current count and leaves it
// unchanged. The caller must hold a reference of its own.
long Refs(ZObject* object)
{
    object->AddRef();
    return object->Release();
}

struct ContainCase
{
    const char* name;
    uint32_t kind;
    // Goes in through Center: the minimum corner of a box or the middle of a circle.
    ZVector3 first;
    // Goes in through Perimeter: the maximum corner of a box or a point on the rim, whose distance
    // from the middle is the radius.
    ZVector3 second;
    ZVector3 point;
    bool inside;
};

// Edges and rim count as outside. A box ignores y, while a circle measures in all three axes: with
// radius 10, (6, 0, 7) gives 36 + 49 = 85 < 100 and is inside, (7, 0, 8) gives 113 and is outside,
// and (6, 9, 0) gives 117 and is outside by its height.
const ContainCase ContainCases[] = {
    {"box inside", 0, {10, 0, 20}, {30, 0, 40}, {15, 0, 25}, true},
    {"box on the minimum x edge", 0, {10, 0, 20}, {30, 0, 40}, {10, 0, 25}, false},
    {"box on the maximum z edge", 0, {10, 0, 20}, {30, 0, 40}, {15, 0, 40}, false},
    {"box far above", 0, {10, 0, 20}, {30, 0, 40}, {15, 500, 25}, true},
    {"box far below", 0, {10, 0, 20}, {30, 0, 40}, {15, -500, 25}, true},
    {"box outside in x", 0, {10, 0, 20}, {30, 0, 40}, {31, 0, 25}, false},
    {"inverted box holds nothing", 0, {30, 0, 40}, {10, 0, 20}, {15, 0, 25}, false},
    {"any kind but 1 is a box", 7, {10, 0, 20}, {30, 0, 40}, {15, 0, 25}, true},
    {"circle inside", 1, {0, 0, 0}, {10, 0, 0}, {6, 0, 7}, true},
    {"circle outside", 1, {0, 0, 0}, {10, 0, 0}, {7, 0, 8}, false},
    {"circle on the rim", 1, {0, 0, 0}, {10, 0, 0}, {0, 0, 10}, false},
    {"circle counts height", 1, {0, 0, 0}, {10, 0, 0}, {6, 7, 0}, true},
    {"circle counts height out", 1, {0, 0, 0}, {10, 0, 0}, {6, 9, 0}, false},
};

TEST(ZRegion, ContainsPointsOfItsBoxOrCircle)
{
    for (const ContainCase& c : ContainCases) {
        ZRegion region(c.kind);
        region.Center(c.first);
        region.Perimeter(c.second);
        EXPECT_EQ(region.Contain(c.point), c.inside) << c.name;
    }
}

TEST(ZRegion, ThePointsHaveTwoNamesEachAsMembersAndAsProperties)
{
    ZRegion region(ZRegion::KindBox);
    EXPECT_EQ(region.GetClassID(), 28u);
    EXPECT_EQ(region.Min(), ZVector3());
    region.Center(ZVector3(1, 2, 3));
    region.Perimeter(ZVector3(4, 5, 6));
    EXPECT_EQ(region.Min(), ZVector3(1, 2, 3));
    EXPECT_EQ(region.Max(), ZVector3(4, 5, 6));

    const char* const names[] = {"Center", "Min", "Perimeter", "Max"};
    // Type 8 is also the number that the object files below pass along with these points.
    for (const char* name : names) {
        ZObjectProperty* property = region.GetProperty(name);
        ASSERT_NE(property, nullptr) << name;
        EXPECT_EQ(property->GetPropertyType(), 8u) << name;
    }
    // Written under one name and read under the other, to show that both reach the same point.
    region.SetProperty("Max", "7 8 9");
    EXPECT_EQ(region.Perimeter(), ZVector3(7, 8, 9));
    EXPECT_EQ(region.GetPropertyValueAsString("Center"), region.GetPropertyValueAsString("Min"));

    // The plain constructor: a box without properties that keeps ZObject's class id.
    ZRegion plain;
    EXPECT_EQ(plain.GetKind(), ZRegion::KindBox);
    EXPECT_EQ(plain.GetProperty("Center"), nullptr);
    EXPECT_EQ(plain.GetClassID(), ZObject().GetClassID());
}

TEST(ZRegion, CopiesTakeKindAndPoints)
{
    ZRegion circle(ZRegion::KindCircle);
    circle.Center(ZVector3(5, 0, 5));
    circle.Perimeter(ZVector3(8, 0, 5));
    ZRegion copy(circle);
    EXPECT_TRUE(copy.IsCircle());
    EXPECT_EQ(copy.Max(), ZVector3(8, 0, 5));
    ASSERT_NE(copy.GetProperty("Perimeter"), nullptr);
    // If the copied property still referred to the source's point, this write would change circle
    // and leave copy as it was.
    copy.SetProperty("Perimeter", "5 0 9");
    EXPECT_EQ(copy.Max(), ZVector3(5, 0, 9));
    EXPECT_EQ(circle.Max(), ZVector3(8, 0, 5)); // the copy's properties are its own

    ZRegion box(ZRegion::KindBox);
    box = circle;
    EXPECT_TRUE(box.IsCircle());
    EXPECT_EQ(box.Center(), ZVector3(5, 0, 5));
    // Holds only if the kind was assigned too: the point lies about 1.4 from the centre with
    // radius 3, but a box with these corners has no extent in z.
    EXPECT_TRUE(box.Contain(ZVector3(6, 0, 6)));
}

// ---- Object files ----------------------------------------------------------------------------------------------

class RegionFileTest : public EngineObjectsTest
{
protected:
    // The base fixture is set up before its AddFolder is used; the folder must be registered
    // before a test asks for a region.
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        folder = AddFolder(ZFSP_REGIONS);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
    // Gives null when the object is not found or is no ZRegion. A region comes with a reference
    // that the caller must release.
    ZRegion* Get(const char* name)
    {
        return dynamic_cast<ZRegion*>(ZClassFarm::GetInstance().GetObjectA(ZRegion::ClassID, name));
    }

    std::filesystem::path folder;
};

TEST_F(RegionFileTest, RegionsLoadFromTheirObjectFilesAndStayHeld)
{
    // Script form: the last argument of Z_CreateInstance is the kind, here a circle, and the
    // region is handed back in Loading_RetVal. Its radius is 14 - 10 = 4.
    Write("Harbour.rgn", "local r = Z_CreateInstance(28, \"Harbour\", 1)\n"
                         "Z_SetProperty(r, \"Center\", 8, \"10 0 10\")\n"
                         "Z_SetProperty(r, \"Perimeter\", 8, \"14 0 10\")\n"
                         "Loading_RetVal = r\n");
    // Table form, which names no kind and yields a box; it sets the corners by their other names,
    // Min and Max.
    Write("Base.rgn", "CreateObject{\n  CLSID = 28,\n  Name = \"Base\", IsDescription = 0, Description = \"Base\",\n"
                      "  prop_1 = {\"Min\", 8, \"0 0 0\"},\n  prop_2 = {\"Max\", 8, \"40 0 30\"},\n};\n");

    // Asked for in lower case although the file and the object say "Harbour": lookup by name
    // ignores case.
    ZRegion* harbour = Get("harbour");
    ASSERT_NE(harbour, nullptr);
    EXPECT_TRUE(harbour->IsCircle());
    // 4 + 1 + 1 = 6 is below the squared radius 16; the next point, 5 away, is outside.
    EXPECT_TRUE(harbour->Contain(ZVector3(12, 1, 11)));
    EXPECT_FALSE(harbour->Contain(ZVector3(15, 0, 10)));
    EXPECT_EQ(Refs(harbour), 2); // the manager's and ours

    ZRegion* base = Get("Base");
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->IsCircle());
    EXPECT_TRUE(base->Contain(ZVector3(20, 0, 15)));
    EXPECT_FALSE(base->Contain(ZVector3(20, 0, 35)));

    // Held: the second request finds the same region without running the file again.
    std::filesystem::remove(folder / "Harbour.rgn");
    ZRegion* again = Get("HARBOUR");
    EXPECT_EQ(again, harbour);
    EXPECT_EQ(ZClassFarm::GetInstance().GetObjectsCount(ZRegion::ClassID), 2);

    EXPECT_EQ(Get("Nowhere"), nullptr);
    // harbour and again are the same region, listed twice because each Get added a reference.
    for (ZRegion* region : {harbour, base, again})
        region->Release();
}

TEST_F(RegionFileTest, ASavedRegionLoadsBackWithItsCorners)
{
    ZClassFarm& farm = ZClassFarm::GetInstance();
    auto* depot = dynamic_cast<ZRegion*>(farm.ForbidenCreateObject(ZRegion::ClassID, 0));
    ASSERT_NE(depot, nullptr);
    depot->SetName("Depot");
    depot->Min(ZVector3(5, 1, 6));
    depot->Max(ZVector3(25, 1, 16));
    // The manager takes over the reference from creation, so depot is not released here and must
    // not be used once the manager's objects are removed.
    ASSERT_TRUE(farm.ForbidenAddObject(depot));
    ASSERT_TRUE(farm.SaveObject(ZRegion::ClassID, "Depot"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Depot.rgn"));

    // Without this, Get would return the region still held and the file would not be read.
    farm.RemoveAllManagerObjects(); // the saved region is gone: only its file is left
    EXPECT_EQ(farm.GetObjectsCount(ZRegion::ClassID), 0);
    ZRegion* loaded = Get("Depot");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Min(), ZVector3(5, 1, 6));
    EXPECT_EQ(loaded->Max(), ZVector3(25, 1, 16));
    EXPECT_TRUE(loaded->Contain(ZVector3(10, 0, 10)));
    loaded->Release();
}

TEST_F(RegionFileTest, TheManagerMakesRegionsAndHandsOutTheRegionItselfAsACopy)
{
    ZClassFarm& farm = ZClassFarm::GetInstance();
    ZObjectManager* manager = farm.GetManager(ZRegion::ClassID);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, ZRegionManager::GetInstancePtr());
    EXPECT_STREQ(manager->GetFileExtension(), "rgn");

    auto* circle = dynamic_cast<ZRegion*>(farm.ForbidenCreateObject(ZRegion::ClassID, ZRegion::KindCircle));
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->IsCircle());
    EXPECT_NE(circle->GetProperty("Center"), nullptr);
    EXPECT_EQ(circle->GetObjID(), 0u); // regions get no object id

    // A copy is the region itself with one more reference, which the caller gives back like any copy.
    ZObject* copy = farm.CloneObject(circle, nullptr);
    EXPECT_EQ(copy, circle);
    // The region was not added to the manager, so the two references are the one from creation and
    // the one from the copy.
    EXPECT_EQ(Refs(circle), 2);
    copy->Release();
    EXPECT_EQ(manager->CloneObject(nullptr, nullptr), nullptr);
    circle->Release();

    // Unlike a region made with a kind, this one has no properties, yet it carries class id 28,
    // which the plain constructor does not set.
    ZRegion* named = ZRegionManager::GetInstance().CreateRegionByName("USPlayer");
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->GetName(), "USPlayer");
    EXPECT_EQ(named->GetProperty("Min"), nullptr);
    EXPECT_EQ(named->GetClassID(), 28u);
    EXPECT_TRUE(farm.ForbidenAddObject(named)); // the manager takes it over
    ZRegion* held = Get("usplayer");
    EXPECT_EQ(held, named);
    // Gives back only the reference from Get; the one from creation now belongs to the manager.
    held->Release();
    EXPECT_EQ(ZRegionManager::GetInstance().CreateRegionByName(nullptr), nullptr);
}
} // namespace
