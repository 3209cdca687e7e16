/*
 * Checks how trigger conditions and actions get from a routine's name to the function they run.
 * Each kind has its own registry that maps names to functions; setting a text property on the
 * object looks the name up there and stores the result, which Evaluate or Execute then uses. The
 * InRegion routine reads its region and node from the condition's parameter properties. The last
 * test sends the objects through their files, where the saved text has to bring back the same
 * routine.
 */
#include "core/ZClassFarm.h"
#include "core/ZNode.h"
#include "core/ZObjectManager.h"
#include "units/ZTriggerAction.h"
#include "units/ZTriggerActionRegistry.h"
#include "units/ZTriggerFunction.h"
#include "units/ZTriggerFunctionRegistry.h"
#include "world/ZRegion.h"

#include "support/ObjectFileFixture.h"

#include <gtest/gtest.h>

using objecttest::EngineObjectsTest;

TEST(ZTriggerRegistries, NamesAreCaseSensitiveAndUnknownNamesGiveNoRoutine)
{
    auto& conditions = ZTriggerFunctionRegistry::GetInstance();
    auto& actions = ZTriggerActionRegistry::GetInstance();
    EXPECT_EQ(conditions.Find("InRegion"), &ZTriggerFunctionRegistry::InRegion);
    EXPECT_EQ(actions.Find("Action1"), &ZTriggerActionRegistry::Action1);
    // The trailing space shows that names are not trimmed, and "Action1" that the condition
    // registry does not know the actions' names.
    for (const char* name : {"inregion", "INREGION", "InRegion ", "", "Action1"})
        EXPECT_EQ(conditions.Find(name), nullptr) << name;
    for (const char* name : {"action1", "InRegion", ""})
        EXPECT_EQ(actions.Find(name), nullptr) << name;
    EXPECT_EQ(conditions.Find(nullptr), nullptr);
    EXPECT_EQ(&conditions, &ZTriggerFunctionRegistry::GetInstance());
}

TEST(ZTriggerRegistries, ATextPropertyPicksTheRoutineAndOtherKindsDoNot)
{
    auto* condition = new ZTriggerFunction();
    // The property's type makes its text a routine name: the condition here calls it "Routine",
    // the action below "Name".
    condition->CreateProperty("Routine", 6);
    condition->CreateProperty("Count", 1);
    condition->SetProperty("Routine", "InRegion");
    EXPECT_EQ(condition->GetRoutine(), &ZTriggerFunctionRegistry::InRegion);
    condition->SetProperty("Count", "3"); // not a text: the routine stays
    EXPECT_EQ(condition->GetRoutine(), &ZTriggerFunctionRegistry::InRegion);
    condition->SetProperty("Routine", "inregion");
    // An unknown name clears the routine found before instead of keeping it, and a condition
    // without a routine evaluates to false.
    EXPECT_EQ(condition->GetRoutine(), nullptr);
    EXPECT_FALSE(condition->Evaluate());
    condition->PropertyChanged(nullptr); // nothing
    condition->Release();

    auto* action = new ZTriggerAction();
    action->CreateProperty("Name", 6);
    action->SetProperty("Name", "Action1");
    EXPECT_EQ(action->GetRoutine(), &ZTriggerActionRegistry::Action1);
    action->Execute(); // no effect
    EXPECT_EQ(action->GetPropertyValueAsString("Name"), "Action1");
    action->SetProperty("Name", "Other");
    EXPECT_EQ(action->GetRoutine(), nullptr);
    action->Release();
}

TEST(ZTriggerRegistries, InRegionTestsTheNodePositionAgainstTheRegion)
{
    auto* region = new ZRegion(ZRegion::KindBox);
    region->Min(ZVector3(10.0f, 0.0f, 10.0f));
    region->Max(ZVector3(20.0f, 0.0f, 20.0f));
    auto* node = new ZNode();
    ZObject* regionSlot = nullptr;
    ZObject* nodeSlot = nullptr;

    auto* condition = new ZTriggerFunction();
    // Set directly, without a text property, so that from here on only the parameters decide the
    // result.
    condition->SetRoutine(&ZTriggerFunctionRegistry::InRegion);
    EXPECT_FALSE(condition->Evaluate()); // no parameters
    // The properties are bound to the addresses of the two slots, so assigning a slot later
    // changes what the condition reads without registering again. Both variables must therefore
    // live as long as the condition uses them.
    condition->RegisterProperty("Param_1", ZRegion::ClassID, &regionSlot);
    condition->RegisterProperty("Param_2", 22, &nodeSlot);
    EXPECT_FALSE(condition->Evaluate()); // parameters without objects
    regionSlot = region;
    EXPECT_FALSE(condition->Evaluate()); // still no node

    struct Case
    {
        ZVector3 position;
        bool inside;
    };
    // The region spans 10 to 20 in x and z. The first point passes although its height of 99 is
    // outside the region's 0 to 0; the second has x equal to the minimum, so the edge counts as
    // outside.
    const Case cases[] = {
        {ZVector3(15.0f, 99.0f, 15.0f), true}, // height is not tested
        {ZVector3(10.0f, 0.0f, 15.0f), false}, // on the edge
        {ZVector3(25.0f, 0.0f, 15.0f), false},
    };
    nodeSlot = node;
    for (const Case& c : cases) {
        node->SetPosition(c.position);
        EXPECT_EQ(condition->Evaluate(), c.inside) << c.position.x;
    }
    // A node in the region slot and a region in the node slot are not what the routine reads.
    regionSlot = node;
    nodeSlot = region;
    EXPECT_FALSE(condition->Evaluate());

    condition->Release();
    node->Release();
    region->Release();
}

namespace {
class TriggerFileTest : public EngineObjectsTest
{
};
} // namespace

TEST_F(TriggerFileTest, AConditionAndAnActionKeepTheirRoutinesThroughTheirFiles)
{
    AddFolder(ZFSP_TRIGGERS);
    ZClassFarm& farm = ZClassFarm::GetInstance();
    struct Case
    {
        ZTCLSID classId;
        const char* name;
        const char* routine;
    };
    // "Nothing" names no routine, yet its text must survive saving and loading like the others.
    const Case cases[] = {{25, "Watch", "InRegion"}, {27, "Alarm", "Action1"}, {25, "Idle", "Nothing"}};
    for (const Case& c : cases) {
        ZObject* object = farm.ForbidenCreateObject(c.classId, 0);
        ASSERT_NE(object, nullptr);
        object->SetName(c.name);
        object->CreateProperty("Routine", 6);
        object->SetProperty("Routine", c.routine);
        ASSERT_TRUE(farm.ForbidenAddObject(object));
        ASSERT_TRUE(farm.SaveObject(object));
        // Drops the object from memory, so that the second loop has to load it from its file.
        farm.GetManager(c.classId)->RemoveAllObjects();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZObject* loaded = farm.GetObjectA(c.classId, c.name);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetPropertyValueAsString("Routine"), c.routine);
        if (c.classId == 25) {
            // The registry itself gives the expected result: true for "InRegion", false for
            // "Nothing".
            const bool known = ZTriggerFunctionRegistry::GetInstance().Find(c.routine) != nullptr;
            EXPECT_EQ(static_cast<ZTriggerFunction*>(loaded)->GetRoutine() != nullptr, known);
        } else {
            EXPECT_EQ(static_cast<ZTriggerAction*>(loaded)->GetRoutine(), &ZTriggerActionRegistry::Action1);
        }
        loaded->Release();
    }
}
