/*
 * Exercises ZObject through GoogleTest: default state, generated names, reference counts, flags,
 * property-wise assignment, descriptions, property overlays and the Lua text written by Save. Two
 * subclasses carry most of the observations: one writes through a bool pointer when it dies, the
 * other exposes plain fields as registered properties and counts the change notifications it gets.
 * The assignment tests go through a ZObject reference so that the base operator runs, then read
 * the subclass's fields to see what the property lists carried over. Objects made with new end by
 * their last Release, while those on the stack are left to their scope.
 */
#include "core/ZFile.h"
#include "core/ZObject.h"
#include "core/ZObjectProperty.h"
#include "core/ZRefCounter.h"
#include "core/ZVector3.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Sets *flag when destroyed.
struct Tracked : ZObject
{
    bool* destroyed;
    // Only the pointer is stored, so the flag must outlive the object. A copy made by the implicit
    // copy constructor shares the flag until it is pointed elsewhere.
    explicit Tracked(bool* flag)
        : destroyed(flag)
    {}
    ~Tracked() override { *destroyed = true; }
};

// A class with a few registered fields; class id 40.
struct Sample : ZObject
{
    int32_t count = 0;
    float speed = 0.0f;
    ZVector3 offset;
    char label[64] = {};
    // Raised by the PropertyChanged hook alone: writing count or speed directly leaves it as it
    // is.
    int changes = 0;

    Sample()
    {
        // Assignment compares this id: two Samples copy into each other until one of them is given
        // another number.
        SetClassID(40);
        RegisterProperty("Count", 1, &count);
        RegisterProperty("Speed", 3, &speed);
        RegisterProperty("Offset", 8, &offset);
        // Goes in as kind 5, but the Save test reads it back as kind 6, the same shift that
        // "Object name" shows.
        RegisterProperty("Label", 5, label);
    }
    void PropertyChanged(ZObjectProperty*) override { ++changes; }
};

// Skips the three characters of "ID:" and parses the rest, so "ID:12" gives 12. A wrong prefix is
// recorded as a failure without stopping the calling test.
int NameNumber(const ZObject& o)
{
    const std::string name = o.GetName();
    EXPECT_EQ(name.rfind("ID:", 0), 0u) << name;
    return std::atoi(name.c_str() + 3);
}
} // namespace

TEST(ZObject, StartsWithDefaults)
{
    ZObject o;
    EXPECT_EQ(o.GetObjID(), 0u);
    EXPECT_EQ(o.GetClassID(), 0u);
    EXPECT_EQ(o.GetDescriptionPtr(), &o);
    EXPECT_EQ(o.GetFlags(), 0u);
    EXPECT_EQ(o.GetIsDescription(), 0);
    EXPECT_EQ(o.GetObjectTimer(), 0.0f);
    EXPECT_EQ(o.Update(1.0f, nullptr), 0u);
    EXPECT_FALSE(o.IsRenderable());
    EXPECT_EQ(o.Render(nullptr, nullptr), 0);
    EXPECT_TRUE(o.HandleMessage(nullptr));
    // "Object name" is the first property: registered as 5, reported as 6, over the name buffer.
    ASSERT_GE(o.GetPropertiesCount(), 1);
    EXPECT_STREQ(o.GetProperty(0)->GetName(), "Object name");
    EXPECT_EQ(o.GetProperty(0)->GetPropertyType(), 6u);
    EXPECT_EQ(o.GetPropertyValue(0), o.GetName());
    o.SetObjID(0x1216);
    o.SetClassID(22);
    EXPECT_EQ(o.GetObjID(), 0x1216u);
    EXPECT_EQ(o.GetClassID(), 22u);
}

TEST(ZObject, DefaultNamesCountConstructedObjects)
{
    ZObject first;
    // The first number depends on how many objects this process has already constructed, so only
    // the steps from it are compared.
    const int n = NameNumber(first);
    EXPECT_GE(n, 1);
    ZObject second;
    // A subclass object takes a number as well, because the base part is constructed with it.
    Sample third;
    EXPECT_EQ(NameNumber(second), n + 1);
    EXPECT_EQ(NameNumber(third), n + 2);
    EXPECT_EQ(std::string(second.GetName()), "ID:" + std::to_string(n + 1));
    EXPECT_LE(std::strlen(second.GetName()), 10u);
}

TEST(ZObject, SetNameKeeps63Characters)
{
    ZObject o;
    const std::string longName(80, 'n');
    // A name that is too long is cut, not refused: 80 characters go in and the first 63 come back.
    o.SetName(longName.c_str());
    EXPECT_EQ(std::string(o.GetName()), std::string(63, 'n'));
    o.SetName("Rock");
    EXPECT_STREQ(o.GetName(), "Rock");
    // Null leaves the current name in place instead of clearing it.
    o.SetName(nullptr);
    EXPECT_STREQ(o.GetName(), "Rock");
    // The name is also the "Object name" property, both ways.
    EXPECT_EQ(o.GetPropertyValueAsString("Object name"), "Rock");
    o.SetProperty("Object name", "Sand");
    EXPECT_STREQ(o.GetName(), "Sand");
}

TEST(ZObject, ReferenceCounting)
{
    bool destroyed = false;
    auto* o = new Tracked(&destroyed);
    // The new object already holds its creator's reference, so the first AddRef answers 2. There
    // is no delete in this test: the second Release reaches 0 and destroys the object.
    EXPECT_EQ(o->AddRef(), 2);
    EXPECT_EQ(o->Release(), 1);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(o->Release(), 0);
    EXPECT_TRUE(destroyed);
}

TEST(ZObject, RefCounterStartsAtZero)
{
    struct Counted : ZRefCounter
    {
        bool* destroyed;
        explicit Counted(bool* flag)
            : destroyed(flag)
        {}
        ~Counted() override { *destroyed = true; }
    };
    bool destroyed = false;
    auto* c = new Counted(&destroyed);
    // Unlike a ZObject, a bare ZRefCounter begins without a creator's reference. The first AddRef
    // therefore answers 1, and each AddRef needs its own Release.
    EXPECT_EQ(c->AddRef(), 1);
    EXPECT_EQ(c->AddRef(), 2);
    EXPECT_EQ(c->Release(), 1);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(c->Release(), 0);
    EXPECT_TRUE(destroyed);
}

TEST(ZObject, Flags)
{
    // One run on a fresh object: enable is applied first, then disable. After that, set is the
    // expected answer for the query mask and flags the whole expected word.
    struct Case
    {
        uint32_t enable;
        uint32_t disable;
        uint32_t query;
        bool set;
        uint32_t flags;
    };
    // 0x1 | 0x8 is 0x9, and disabling 0x8 leaves 0x1. Disabling 0x1 when only 0x200 is set changes
    // nothing. An empty query mask answers true, since no bit of it is missing.
    const Case cases[] = {
        {0x1 | 0x8, 0, 0x1, true, 0x9},    {0x1 | 0x8, 0, 0x1 | 0x2, false, 0x9}, // every bit of the mask must be set
        {0x1 | 0x8, 0x8, 0x8, false, 0x1}, {0x200, 0x1, 0x200, true, 0x200},      {0, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        ZObject o;
        o.FlagEnable(c.enable);
        o.FlagDisable(c.disable);
        EXPECT_EQ(o.IsFlagSet(c.query), c.set);
        EXPECT_EQ(o.GetFlags(), c.flags);
    }
}

TEST(ZObject, EnablingFlagTwoResetsTheObjectTimer)
{
    // Derives from ZObject only to reach m_ObjectTimer, which the test needs to move off zero
    // first.
    struct Timed : ZObject
    {
        void Run(float t) { m_ObjectTimer = t; }
    };
    Timed o;
    o.Run(3.0f);
    o.FlagEnable(0x8);
    EXPECT_EQ(o.GetObjectTimer(), 3.0f);
    // Bit 0x2 arrives together with 0x4, so the reset has to look for the bit inside the mask and
    // not for a mask equal to 2.
    o.FlagEnable(0x2 | 0x4);
    EXPECT_EQ(o.GetObjectTimer(), 0.0f);
}

TEST(ZObject, AssignmentCopiesPropertyValuesOfTheSameClass)
{
    Sample source;
    source.SetName("Source");
    source.count = 7;
    source.speed = 2.5f;
    source.offset = ZVector3(1, 2, 3);
    std::strcpy(source.label, "label");
    source.FlagEnable(0x10);

    Sample target;
    target.SetName("Target");
    // The cast selects ZObject's operator. Sample's implicit one would also copy every member
    // directly, changes included, and hide what the property list does.
    static_cast<ZObject&>(target) = source;
    EXPECT_EQ(target.count, 7);
    EXPECT_EQ(target.speed, 2.5f);
    EXPECT_EQ(target.offset, ZVector3(1, 2, 3));
    EXPECT_STREQ(target.label, "label");
    EXPECT_STREQ(target.GetName(), "Target"); // the name is not copied
    EXPECT_EQ(target.GetFlags(), 0u);
    EXPECT_EQ(target.GetDescriptionPtr(), &source);
    EXPECT_EQ(target.changes, 4); // one per copied property, not for the name

    Sample otherClass;
    // With ids 40 and 41 the assignment does nothing at all: no values, no description pointer and
    // no notifications.
    otherClass.SetClassID(41);
    static_cast<ZObject&>(otherClass) = source;
    EXPECT_EQ(otherClass.count, 0);
    EXPECT_EQ(otherClass.GetDescriptionPtr(), &otherClass);
    EXPECT_EQ(otherClass.changes, 0);
}

TEST(ZObject, AssignmentMatchesPropertiesByNameAndKind)
{
    // Two objects of one class whose lists differ: scripts added other properties to each.
    Sample source;
    source.count = 7;
    source.CreateProperty("Extra", 7);
    source.SetProperty("Extra", "a text that must not land in a float");
    source.CreateProperty("Shared", 3);
    source.SetProperty("Shared", "4.5");
    source.CreateProperty("Clash", 7);
    source.SetProperty("Clash", "text");

    Sample target;
    // The same three names as in the source but in another order, so pairing by position would put
    // the text of "Extra" on the "Shared" float.
    target.CreateProperty("Shared", 3);
    target.CreateProperty("Clash", 3);
    target.CreateProperty("Extra", 3);
    static_cast<ZObject&>(target) = source;
    EXPECT_EQ(target.count, 7);
    EXPECT_EQ(target.GetPropertyValueAsString("Shared"), "4.500000");
    // "Clash" and "Extra" exist on both sides, but as kind 7 there and kind 3 here, so both floats
    // keep their zero.
    EXPECT_EQ(target.GetPropertyValueAsString("Clash"), "0.000000");
    EXPECT_EQ(target.GetPropertyValueAsString("Extra"), "0.000000");
    // Index-wise copying where the lists agree still works the other way round.
    static_cast<ZObject&>(source) = target;
    EXPECT_EQ(source.GetPropertyValueAsString("Shared"), "4.500000");
    EXPECT_EQ(source.GetPropertyValueAsString("Extra"), "a text that must not land in a float");
}

TEST(ZObject, SetDescription)
{
    Sample description;
    description.SetIsDescription(1);
    description.count = 5;

    Sample instance;
    instance.SetDescription(&description);
    EXPECT_EQ(instance.count, 5);
    EXPECT_EQ(instance.GetDescriptionPtr(), &description);

    // A description takes the values but stays its own description.
    Sample derived;
    derived.SetIsDescription(1);
    derived.SetDescription(&description);
    EXPECT_EQ(derived.count, 5);
    EXPECT_EQ(derived.GetDescriptionPtr(), &derived);

    instance.SetDescription(nullptr);
    EXPECT_EQ(instance.GetDescriptionPtr(), &description);
    instance.SetDescription(&instance);
    EXPECT_EQ(instance.GetDescriptionPtr(), &instance);
    // All four notifications come from the first call, one each for Count, Speed, Offset and
    // Label. The null call and the self call add none.
    EXPECT_EQ(instance.changes, 4);
}

TEST(ZObject, AnAdoptedDescriptionIsGivenBackWhenTheObjectDies)
{
    bool firstGone = false;
    bool secondGone = false;
    bool instanceGone = false;
    auto* first = new Tracked(&firstGone);
    auto* second = new Tracked(&secondGone);
    auto* instance = new Tracked(&instanceGone);

    // Makes two references: the test's own and one that AdoptDescription takes over without adding
    // another. After the test's Release the instance holds the last one.
    first->AddRef(); // the reference handed over
    instance->AdoptDescription(first);
    EXPECT_EQ(instance->GetDescriptionPtr(), first);
    first->Release();
    EXPECT_FALSE(firstGone); // the instance keeps it alive

    // A second adoption gives the first one back.
    instance->AdoptDescription(second);
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(instance->GetDescriptionPtr(), second);

    // A copy borrows the description and adopts nothing.
    {
        bool copyGone = false;
        Tracked copy(*instance);
        // Must happen before the copy leaves its scope, or its destructor would set instanceGone
        // while the instance still lives.
        copy.destroyed = &copyGone;
        EXPECT_EQ(copy.GetDescriptionPtr(), second);
    }
    EXPECT_FALSE(secondGone);

    // Adopting itself only gives the reference back; null changes nothing.
    instance->AddRef();
    instance->AdoptDescription(instance);
    instance->AdoptDescription(nullptr);
    EXPECT_EQ(instance->GetDescriptionPtr(), instance);
    // The count went from 1 to 2 before the self-adoption and back to 1 through it, so this
    // probing AddRef answers 2. The Release after it restores the count.
    EXPECT_EQ(instance->AddRef(), 2);
    instance->Release();

    instance->Release();
    EXPECT_TRUE(instanceGone);
    EXPECT_TRUE(secondGone);
}

TEST(ZObject, ApplyPropertyChangesLaysNonZeroValuesOver)
{
    struct Case
    {
        const char* name;
        const char* modifier; // value text in the modifier
        const char* result;   // target's text afterwards (it starts at Count 3, Speed 1.5, Offset 1 1 1)
    };
    // A vector is judged as a whole: "0 0 0" changes nothing, while "0 0 2" replaces all three
    // components, giving 0 0 2 and not 1 1 2.
    const Case cases[] = {
        {"Count", "0", "3"},
        {"Count", "5", "5"},
        {"Speed", "0", "1.500000"},
        {"Speed", "-2", "-2.000000"},
        {"Offset", "0 0 0", "1.000000 1.000000 1.000000"},
        {"Offset", "0 0 2", "0.000000 0.000000 2.000000"},
        {"Label", "text", "old"}, // other kinds are skipped
    };
    for (const Case& c : cases) {
        Sample target;
        target.count = 3;
        target.speed = 1.5f;
        target.offset = ZVector3(1, 1, 1);
        std::strcpy(target.label, "old");
        ZObject modifier;
        // Differs from Sample's 40 on purpose: an overlay works across classes, where assignment
        // would refuse.
        modifier.SetClassID(32);
        // Count is created as kind 2 although Sample registers it as 1, and its 5 must still
        // arrive. Kind 3, tried after the loop, must not.
        modifier.CreateProperty(c.name, std::string(c.name) == "Count"    ? 2
                                        : std::string(c.name) == "Speed"  ? 3
                                        : std::string(c.name) == "Offset" ? 8
                                                                          : 6);
        modifier.SetProperty(c.name, c.modifier);
        target.ApplyPropertyChanges(&modifier);
        EXPECT_EQ(target.GetPropertyValueAsString(c.name), c.result) << c.name << " <- " << c.modifier;
        // An overlay writes the values without calling PropertyChanged, unlike assignment.
        EXPECT_EQ(target.changes, 0);
        EXPECT_STRNE(target.GetName(), modifier.GetName());
    }

    // A namesake of another kind is left alone.
    Sample target;
    target.count = 3;
    ZObject modifier;
    modifier.CreateProperty("Count", 3);
    modifier.SetProperty("Count", "9.5");
    target.ApplyPropertyChanges(&modifier);
    EXPECT_EQ(target.count, 3);
}

TEST(ZObject, SaveWritesTheBodyAsLua)
{
    Sample description;
    description.SetName("CrateKind");
    Sample crate;
    crate.SetName("Crate");
    // Copies the description's property values into the crate, so it has to come before the fields
    // are filled in. The other order would reset them to the description's defaults.
    crate.SetDescription(&description);
    crate.count = 3;
    crate.speed = 0.5f;
    crate.offset = ZVector3(1, -2, 0);
    std::strcpy(crate.label, "Textures\\rock \"new\"\n");
    ZObjectArray items;
    ZObject rock;
    rock.SetName("Rock");
    ZObject rockCopy;
    // An object with a description is listed under the description's name, and a null entry is
    // left out. The three entries below therefore come out as "Rock", "Rock".
    rockCopy.SetDescription(&rock);
    items.push_back(&rockCopy);
    items.push_back(nullptr);
    items.push_back(&rock);
    crate.RegisterProperty("Items", 0x111, &items);

    ZFile file;
    ASSERT_TRUE(file.Open("Crate.test", ZFM_WRITE));
    EXPECT_TRUE(crate.Save(&file));
    // The text is bounded by Tell(), the number of bytes written so far, and not by a terminator.
    const std::string body(static_cast<const char*>(file.GetDataPtr()), static_cast<size_t>(file.Tell()));
    EXPECT_EQ(body, "  Name = \"Crate\",\n"
                    "  IsDescription = 0,\n"
                    "  Description = \"CrateKind\",\n"
                    "  prop_1 = { \"Object name\", 6, \"Crate\"},\n"
                    "  prop_2 = { \"Count\", 1, \"3\"},\n"
                    "  prop_3 = { \"Speed\", 3, \"0.500000\"},\n"
                    "  prop_4 = { \"Offset\", 8, \"1.000000 -2.000000 0.000000\"},\n"
                    "  prop_5 = { \"Label\", 6, \"Textures\\\\rock \\\"new\\\"\\n\"},\n"
                    "  prop_6 = { \"Items\", 273, {\"Rock\", \"Rock\", }},\n");

    // The text reads back as Lua, every value exactly.
    lua_State* L = luaL_newstate();
    // Save writes only table fields, so they need a surrounding table before Lua can compile them.
    const std::string chunk = "t = {\n" + body + "}";
    ASSERT_EQ(luaL_loadstring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
    // Loading only compiled the chunk; running it is what defines the global t.
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    lua_getglobal(L, "t");
    lua_getfield(L, -1, "prop_5");
    // Lua counts from 1, so 3 is the value after the name and the kind.
    lua_rawgeti(L, -1, 3);
    EXPECT_STREQ(lua_tostring(L, -1), crate.label);
    lua_close(L);

    EXPECT_FALSE(crate.Save(nullptr));
}
