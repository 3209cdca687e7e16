/*
 * Runs the Z_ functions that scripts use to create, find and change engine objects, and checks the
 * outcome from the C++ side. A test runs a chunk that leaves its result in a global; Object then
 * reads that global as an engine pointer, or Text reads an expression as a string. The chunks of
 * one test share the script's globals, so later steps build on earlier ones. Object adds no
 * reference, so the tests themselves release what the script functions handed out, and the
 * expected counts depend on the order of those releases.
 */
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZObject.h"
#include "core/ZScript.h"
#include "core/ZVector3.h"
#include "units/ZEntity.h"

#include "support/FileFixtures.h"
#include "support/ObjectFileFixture.h"
#include "support/ScriptTestRoot.h"

#include <gtest/gtest.h>

#include <string>

using fixtures::WriteBytes;
using objecttest::EngineObjectsTest;

namespace {
class ScriptFunctionsTest : public EngineObjectsTest
{
protected:
    ZClassFarm& Farm() { return ZClassFarm::GetInstance(); }

    // The engine object a global holds (null for anything else).
    ZObject* Object(const char* global)
    {
        // GetGlobal leaves the value on the script's stack, so it is popped once the pointer has
        // been read. The pointer stays usable after that, as popping the value does not release
        // the object.
        void* value = m_Script->GetGlobal(global).GetUserData();
        m_Script->Pop();
        return static_cast<ZObject*>(value);
    }

    std::string Text(const std::string& expression)
    {
        // The expression is pasted in as source, and each call overwrites the global result.
        Run("result = " + expression);
        const char* text = m_Script->GetGlobal("result").GetString();
        // Copied before the pop, because the characters belong to the script.
        std::string value = text ? text : "<nil>";
        m_Script->Pop();
        return value;
    }
};
} // namespace

TEST_F(ScriptFunctionsTest, TheSixFunctionsAreRegistered)
{
    for (const char* name :
         {"Z_CreateInstance", "Z_GetObject", "Z_InsertObject", "Z_SetProperty", "Z_AddPath", "Z_DisableUnit"})
        EXPECT_EQ(Text(std::string("type(") + name + ")"), "function") << name;
}

TEST_F(ScriptFunctionsTest, CreateInstanceMakesPlainObjectsAndDescriptions)
{
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    // Each run of this file raises loads by one, so the counter tells whether a lookup ran the
    // file or found the object in memory.
    WriteBytes(folder / "Rock.tgh",
               "loads = (loads or 0) + 1\n"
               "CreateObject{ CLSID = 26, Name = \"Rock\", IsDescription = 1, Description = \"Rock\", }\n");

    // Two arguments: not held, not described; asking for the name afterwards loads the object file.
    Run("plain = Z_CreateInstance(26, \"Rock\")");
    ZObject* plain = Object("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->GetName(), "Rock");
    EXPECT_EQ(plain->GetClassID(), 26u);
    EXPECT_EQ(plain->GetDescriptionPtr(), plain);
    // Zero although plain is alive: the manager counts only what it holds. The lookup by name
    // therefore cannot find plain and has to run Rock.tgh, which gives a second object.
    EXPECT_EQ(Farm().GetObjectsCount(26), 0);
    Run("found = Z_GetObject(26, \"Rock\")");
    EXPECT_EQ(Text("loads"), "1");
    ZObject* loaded = Object("found");
    EXPECT_NE(loaded, plain);
    plain->Release();
    loaded->Release();

    // A description is held by its manager and found without loading.
    Run("proto = Z_CreateInstance(26, \"Crag\", 0, 1)");
    ZObject* proto = Object("proto");
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->GetIsDescription(), 1);
    // The lower-case name still finds Crag, so the lookup ignores case, and loads stays at 1.
    Run("same = Z_GetObject(26, \"crag\")");
    EXPECT_EQ(Object("same"), proto);
    EXPECT_EQ(Text("loads"), "1");
    proto->Release(); // the script's reference from Z_GetObject

    // An instance of a description takes its values and keeps it as description.
    proto->SetProperty("Type", "2");
    Run("unit = Z_CreateInstance(26, \"Boulder\", 0, 0, \"Crag\")");
    ZObject* unit = Object("unit");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetDescriptionPtr(), proto);
    EXPECT_EQ(unit->GetPropertyValueAsString("Type"), "2");
    // The instance keeps the lookup's reference while it lives and gives it back when it dies.
    EXPECT_EQ(proto->AddRef(), 3); // the manager's, the instance's, this one
    proto->Release();
    unit->Release();
    // With Boulder gone two are left: the manager's and the one just added.
    EXPECT_EQ(proto->AddRef(), 2);
    proto->Release();

    // A description described by another keeps itself as description.
    Run("copy = Z_CreateInstance(26, \"Crag2\", 0, 1, \"Crag\")");
    ZObject* copy = Object("copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDescriptionPtr(), copy);
    EXPECT_EQ(copy->GetPropertyValueAsString("Type"), "2");
    // The three are Rock from the object file, Crag and Crag2; the plain Rock and Boulder were
    // never held.
    EXPECT_EQ(Farm().GetObjectsCount(26), 3);

    // A numeric text is a number; the entity kind selects the class; the player of class 31 is numbered.
    Run("tank = Z_CreateInstance(\"22\", \"Tank\", 3)");
    auto* tank = dynamic_cast<ZEntity*>(Object("tank"));
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->GetEntityID(), 3);
    EXPECT_NE(tank->GetObjID(), 0u);
    tank->Release();
}

TEST_F(ScriptFunctionsTest, WrongArgumentsGiveANullUserDatum)
{
    const char* const calls[] = {
        "Z_CreateInstance(99, \"NoManager\")",
        "Z_CreateInstance(\"x\", \"y\")",
        "Z_CreateInstance(26)",
        "Z_GetObject(26)",
        "Z_GetObject(\"x\", \"y\")",
        "Z_GetObject(23, \"y\")",
    };
    for (const char* call : calls) {
        Run(std::string("r = ") + call);
        // Object gives null for nil as well, so the type has to be checked separately to tell a
        // null user datum from no result.
        EXPECT_EQ(Text("type(r)"), "userdata") << call;
        EXPECT_EQ(Object("r"), nullptr) << call;
    }
}

TEST_F(ScriptFunctionsTest, ANullOrForeignUserDatumIsIgnored)
{
    Run("nothing = Z_CreateInstance(99, \"x\")");
    Run("Z_SetProperty(nothing, \"Health\", 2, \"5\")");
    Run("r = Z_InsertObject(nothing, \"Modificators\", 288, \"Fast\")");
    EXPECT_EQ(Object("r"), nullptr);
    EXPECT_EQ(Text("type(r)"), "userdata");
    // Where the script state hides newproxy there is no way to make a foreign user datum from a
    // script, and this part is skipped.
    if (Text("type(newproxy)") == "function") {
        Run("Z_SetProperty(newproxy(), \"Health\", 2, \"5\")");
        Run("r = Z_InsertObject(newproxy(), \"Modificators\", 288, \"Fast\")");
        EXPECT_EQ(Object("r"), nullptr);
    }
    Run("Z_SetProperty(nil, \"Health\", 2, \"5\")");
    Run("Z_SetProperty({}, \"Health\", 2, \"5\")");
}

TEST_F(ScriptFunctionsTest, SetPropertySetsAndCreatesProperties)
{
    Run("u = Z_CreateInstance(22, \"Unit\")\n"
        "Z_SetProperty(u, \"Origin\", 8, \"1 2 3\")\n"
        "Z_SetProperty(u, \"Speed\", 3, \"2.5\")\n"
        "Z_SetProperty(u, \"Health\", 2, \"\")\n"
        "Z_SetProperty(u, 5, 2, \"40\")\n"
        "Z_SetProperty(u, \"Armor\")\n");
    auto* unit = dynamic_cast<ZEntity*>(Object("u"));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetPosition(), ZVector3(1.0f, 2.0f, 3.0f));
    // The value is stored as a number and written back with six decimals, so the text differs from
    // the "2.5" that was set.
    EXPECT_EQ(unit->GetPropertyValueAsString("Speed"), "2.500000");
    EXPECT_EQ(unit->GetPropertyValueAsString("Health"), "100"); // an empty text changes nothing
    EXPECT_EQ(unit->GetPropertyValueAsString("5"), "40");       // a number names the property as text
    unit->Release();
}

TEST_F(ScriptFunctionsTest, InsertObjectFillsCollections)
{
    Run("fast = Z_CreateInstance(32, \"Fast\", 0, 1)\n"
        "u = Z_CreateInstance(22, \"Unit\")\n"
        "r = Z_InsertObject(u, \"Modificators\", 288, \"Fast\")\n"
        "bad = Z_InsertObject(u, \"Modificators\", 288)\n");
    ZObject* unit = Object("u");
    ASSERT_NE(unit, nullptr);
    // On success the function returns the object it was given, so u and r are one object, released
    // once below.
    EXPECT_EQ(Object("r"), unit);
    EXPECT_EQ(Object("bad"), nullptr);
    // Still one: the call without an element name returned null and added nothing.
    EXPECT_EQ(unit->CollectionSize("Modificators"), 1);
    // An instance holds its own copy of the element, not the held description.
    EXPECT_NE(unit->GetPropertyValueAsString("Modificators"), "Fast");
    // Only the description Fast is counted; the copy inside the unit is not held by the manager.
    EXPECT_EQ(Farm().GetObjectsCount(32), 1);
    unit->Release();
}

TEST_F(ScriptFunctionsTest, AddPathAddsFoldersBelowTheRootOnly)
{
    ZFileSystem& fs = ZFileSystem::GetInstance();
    const unsigned long paths = fs.GetNumberOfPaths();
    // A missing kind, a missing path and swapped arguments each leave the list as it was.
    Run("Z_AddPath(5)\nZ_AddPath(\"Data\")\nZ_AddPath(21, \"Data\")");
    EXPECT_EQ(fs.GetNumberOfPaths(), paths);
    // "Data\..\.." is the subtle one: the first step up only returns to the root, the second
    // leaves it. The others start above the root or are absolute.
    Run("Z_AddPath(\"..\\\\Outside\", 21)\nZ_AddPath(\"/etc\", 21)\nZ_AddPath(\"Data\\\\..\\\\..\", 21)\n"
        "Z_AddPath(\"C:\\\\Games\", 21)");
    EXPECT_EQ(fs.GetNumberOfPaths(), paths);
    EXPECT_TRUE(Reported("Refused search path"));

    Run("Z_AddPath(\"Data\\\\Triggers\", 21)\nZ_AddPath(\"Data\\\\Objects.zfa\", \"21\")");
    // New paths go to the end of the list, so the old count is the index of the first one. The
    // check must stop the test on failure, since the lines below index both entries.
    ASSERT_EQ(fs.GetNumberOfPaths(), paths + 2);
    EXPECT_EQ(std::string(fs.GetPathIndexed(static_cast<int>(paths))->GetPath()),
              fixtures::ToEngine(ZFileSystem::Root()) + "Data\\Triggers\\");
    EXPECT_EQ(fs.GetPathIndexed(static_cast<int>(paths))->GetKind(), ZFSP_TRIGGERS);
    EXPECT_TRUE(fs.GetPathIndexed(static_cast<int>(paths + 1))->IsArchive());

    // Written after its folder was added, so a file that appears later is found without adding the
    // path again.
    WriteScriptTestFile("Data/Triggers/Found.tgh",
                        "CreateObject{ CLSID = 26, Name = \"Found\", IsDescription = 0, }\n");
    ZObject* found = Farm().GetObjectA(26, "Found");
    ASSERT_NE(found, nullptr);
    found->Release();
}

TEST_F(ScriptFunctionsTest, DisableUnitChangesNothing)
{
    Run("r = Z_DisableUnit(1)\ns = Z_DisableUnit()");
    EXPECT_EQ(Text("type(r)"), "nil");
    EXPECT_EQ(Text("type(s)"), "nil");
}
