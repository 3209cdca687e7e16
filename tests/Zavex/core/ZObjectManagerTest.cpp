#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZObject.h"
#include "core/ZObjectManager.h"
#include "core/ZScript.h"

#include "support/FakeObjectManager.h"
#include "support/FileFixtures.h"
#include "support/ObjectFileFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

using fixtures::ReadBytes;
using fixtures::ToEngine;
using fixtures::WriteBytes;
using objecttest::EngineObjectsTest;
using objecttest::PropertyValue;
using objecttest::Snapshot;

namespace {
class ObjectFileTest : public EngineObjectsTest
{
protected:
    ZClassFarm& Farm() { return ZClassFarm::GetInstance(); }

    // A held object of class classId named name (the manager keeps the creation reference). Borrowed.
    ZObject* MakeHeld(ZTCLSID classId, const char* name)
    {
        ZObject* object = Farm().ForbidenCreateObject(classId, 0);
        EXPECT_NE(object, nullptr);
        object->SetName(name);
        EXPECT_TRUE(Farm().ForbidenAddObject(object));
        return object;
    }

    // The number a Lua global holds (0 for nil).
    double Number(const char* name)
    {
        ZScript::Object value = m_Script->GetGlobal(name);
        const double number = value.IsNumber() ? value.GetNumber() : 0.0;
        m_Script->Pop();
        return number;
    }

    std::string EnginePath(const std::filesystem::path& folder) { return ToEngine(folder.string()) + "\\"; }
};

struct Value
{
    const char* name;
    ZTCLSID type; // 0: a property the class registers; else created with this type
    const char* text;
};

struct ClassCase
{
    ZTCLSID classId;
    ZTFILESYSPATH kind;
    std::vector<Value> values;
};

// A text that needs every kind of escape to come back unchanged.
const char* const Awkward = "Textures\\rock\\new \"big\" [[x]] ]]\ttab\r\nline";

const ClassCase RoundTripClasses[] = {
    {22,
     ZFSP_ENTITIES,
     {{"Health", 0, "75"},
      {"Width", 0, "2.500000"},
      {"UnitName", 0, "Marine \"A\"\\1"},
      {"BulletPass", 0, "T"},
      {"Origin", 0, "1.000000 2.000000 3.000000"},
      {"Note", 7, Awkward}}},
    {24,
     ZFSP_SOUNDS,
     {{"Loop Count", 0, "3"},
      {"Stream", 0, "T"},
      {"Min Radius", 0, "4.500000"},
      {"Position", 0, "1.000000 0.000000 -2.000000"}}},
    {25, ZFSP_TRIGGERS, {{"Param_1", 7, Awkward}, {"Param_2", 3, "0.250000"}}},
    {26, ZFSP_TRIGGERS, {{"Type", 0, "2"}}},
    {27, ZFSP_TRIGGERS, {{"Message", 7, "say \"hi\"\n"}}},
    {31, ZFSP_PLAYERS, {{"Side", 7, "Blue\\Team"}}},
    {32, ZFSP_ASGIVEN, {{"Damage", 0, "12.500000"}, {"Range", 0, "1.000000 2.000000 3.000000"}, {"Type", 0, "100"}}},
};

// The current folder, changed for the lifetime of the guard (objects of search-path kind 0 are saved there).
class CurrentFolder
{
public:
    explicit CurrentFolder(const std::filesystem::path& folder)
        : m_Previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(m_Previous); }

private:
    std::filesystem::path m_Previous;
};
} // namespace

TEST_F(ObjectFileTest, EveryClassRoundTripsThroughFoldersAndArchives)
{
    for (const ClassCase& c : RoundTripClasses) {
        SCOPED_TRACE(c.classId);
        ZObjectManager* manager = Farm().GetManager(c.classId);
        ASSERT_NE(manager, nullptr);
        const std::string name = "Obj" + std::to_string(c.classId);
        const std::string fileName = name + "." + manager->GetFileExtension();

        // Created and held, found without regard to case.
        ZObject* object = MakeHeld(c.classId, name.c_str());
        for (const Value& v : c.values) {
            if (v.type)
                object->CreateProperty(v.name, v.type);
            object->SetProperty(v.name, v.text);
            EXPECT_EQ(object->GetPropertyValueAsString(v.name), v.text) << v.name;
        }
        ZObject* found = Farm().GetObjectA(c.classId, ("oBJ" + std::to_string(c.classId)).c_str());
        EXPECT_EQ(found, object);
        found->Release();

        // Cloned: the registered values, not the name.
        ZObject* clone = Farm().CloneObject(object, nullptr);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetClassID(), c.classId);
        EXPECT_STRNE(clone->GetName(), name.c_str());
        for (const Value& v : c.values) {
            if (!v.type) {
                EXPECT_EQ(clone->GetPropertyValueAsString(v.name), v.text) << v.name;
            }
        }
        clone->Release();

        // Saved into the first path of the kind, and loaded back from a folder.
        const std::vector<PropertyValue> expected = Snapshot(object);
        std::filesystem::path folder = m_Temp / ("cwd" + std::to_string(c.classId));
        std::filesystem::create_directories(folder);
        std::unique_ptr<CurrentFolder> cwd;
        if (c.kind == ZFSP_ASGIVEN)
            cwd = std::make_unique<CurrentFolder>(folder);
        else
            folder = AddFolder(c.kind);
        ASSERT_TRUE(Farm().SaveObject(c.classId, name.c_str()));
        const std::string saved = ReadBytes(folder / fileName);
        ASSERT_FALSE(saved.empty());
        manager->RemoveAllObjects();
        ZObject* loaded = Farm().GetObjectA(c.classId, name.c_str());
        ASSERT_NE(loaded, nullptr) << saved;
        EXPECT_EQ(Snapshot(loaded), expected) << saved;
        EXPECT_EQ(loaded->GetDescriptionPtr(), loaded); // named itself as description: still its own
        loaded->Release();

        // Loaded back from an archive of the same kind.
        if (c.kind == ZFSP_ASGIVEN)
            std::filesystem::remove(folder / fileName);
        else
            ZFileSystem::GetInstance().RemovePath(EnginePath(folder).c_str());
        const std::string archive = AddArchive(c.kind, {{fileName, saved}});
        manager->RemoveAllObjects();
        loaded = Farm().GetObjectA(c.classId, name.c_str());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Snapshot(loaded), expected);

        // Saved again (into the archive) and loaded again.
        ASSERT_TRUE(Farm().SaveObject(loaded));
        loaded->Release();
        manager->RemoveAllObjects();
        loaded = Farm().GetObjectA(c.classId, name.c_str());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Snapshot(loaded), expected);
        loaded->Release();
        ZFileSystem::GetInstance().RemovePath(archive.c_str());
    }
}

TEST_F(ObjectFileTest, SavedFilesHaveTheObjectFileShape)
{
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    ZObject* rock = MakeHeld(26, "Rock");
    rock->SetProperty("Type", "1");
    ASSERT_TRUE(Farm().SaveObject(rock));
    const std::string text = ReadBytes(folder / "Rock.tgh");
    EXPECT_EQ(
        text.rfind("-- Object CLSID : 26\n\nCreateObject{\n  CLSID = 26,\n  Name = \"Rock\",\n"
                   "  IsDescription = 0,\n  Description = \"Rock\",\n  prop_1 = { \"Object name\", 6, \"Rock\"},\n",
                   0),
        0u)
        << text;
    EXPECT_NE(text.find("  prop_2 = { \"Type\", 2, \"1\"},\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 3), "};\n");

    ZObjectManager* manager = Farm().GetManager(26);
    ASSERT_TRUE(manager->Save(rock, "MakeGlyph"));
    EXPECT_EQ(ReadBytes(folder / "Rock.tgh").find("MakeGlyph{\n"), 22u);
    // Only a Lua name may call the table; nothing is written otherwise.
    EXPECT_FALSE(manager->Save(rock, "os.exit() CreateObject"));
    EXPECT_FALSE(manager->Save(rock, "9lives"));
    EXPECT_EQ(ReadBytes(folder / "Rock.tgh").find("MakeGlyph{\n"), 22u);
    EXPECT_FALSE(Farm().SaveObject(26, "NotHeld"));
    EXPECT_FALSE(Farm().SaveObject(26, nullptr));

    // Without a search path of the kind nothing is saved.
    ZObject* sound = MakeHeld(24, "Bang");
    EXPECT_FALSE(Farm().SaveObject(sound));
}

TEST_F(ObjectFileTest, HeldObjectsAreFoundWithoutLoadingAgain)
{
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    WriteBytes(folder / "Rock.tgh",
               "loads = (loads or 0) + 1\n"
               "CreateObject{ CLSID = 26, Name = \"Rock\", IsDescription = 0, Description = \"Rock\", }\n");
    WriteBytes(folder / "Pebble.tgh", "loads = (loads or 0) + 1\n"
                                      "CreateObject{ CLSID = 26, Name = \"Other\", IsDescription = 0, }\n");

    ZObject* rock = Farm().GetObjectA(26, "Rock");
    ASSERT_NE(rock, nullptr);
    ZObject* again = Farm().GetObjectA(26, "rock");
    EXPECT_EQ(again, rock);
    EXPECT_EQ(Number("loads"), 1.0);
    EXPECT_EQ(rock->AddRef(), 4); // the manager's, the two lookups' and this one
    rock->Release();
    rock->Release();
    again->Release();

    // A file that makes an object of another name: returned, held under that name, loaded again next time.
    ZObject* other = Farm().GetObjectA(26, "Pebble");
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->GetName(), "Other");
    EXPECT_TRUE(Reported("WARNING! Object name Other doesn't match file name Pebble"));
    ZObject* heldOther = Farm().GetObjectA(26, "other");
    EXPECT_EQ(heldOther, other);
    ZObject* second = Farm().GetObjectA(26, "Pebble");
    EXPECT_EQ(Number("loads"), 3.0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, other); // the name is held already: the new object is only the caller's
    EXPECT_EQ(Farm().GetObjectsCount(26), 2);
    for (ZObject* o : {other, heldOther, second})
        o->Release();

    EXPECT_EQ(Farm().GetObjectA(26, ""), nullptr);
    EXPECT_EQ(Farm().GetObjectA(26, "Missing"), nullptr);
    EXPECT_TRUE(Reported("Can't load object : Missing.tgh"));
    EXPECT_EQ(Number("loads"), 3.0);

    // Removing gives back the manager's references.
    ZObject* kept = Farm().GetObjectA(26, "Rock");
    Farm().GetManager(26)->RemoveAllObjects();
    EXPECT_EQ(Farm().GetObjectsCount(26), 0);
    EXPECT_EQ(kept->Release(), 0);
}

TEST_F(ObjectFileTest, LoadObjectDoesNotKeepTheObject)
{
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    WriteBytes(folder / "Plain.tgh", "CreateObject{ CLSID = 26, Name = \"Plain\", IsDescription = 0, }\n");
    WriteBytes(folder / "Proto.tgh",
               "CreateObject{ CLSID = 26, Name = \"Proto\", IsDescription = 1, Description = \"Proto\", }\n");

    ZObject* plain = Farm().LoadObject(26, "Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Farm().GetObjectsCount(26), 0);
    EXPECT_EQ(plain->Release(), 0);

    // A description file hands its object to the manager; the caller still gets a reference of its own.
    ZObject* proto = Farm().LoadObject(26, "Proto");
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(Farm().GetObjectsCount(26), 1);
    EXPECT_EQ(proto->GetIsDescription(), 1);
    EXPECT_EQ(proto->Release(), 1);
}

TEST_F(ObjectFileTest, TriggersAreSavedButNeverLoaded)
{
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    ZObject* alarm = MakeHeld(16, "Alarm");
    ASSERT_TRUE(Farm().SaveObject(alarm));
    EXPECT_FALSE(ReadBytes(folder / "Alarm.tgr").empty());
    Farm().GetManager(16)->RemoveAllObjects();
    EXPECT_EQ(Farm().GetObjectA(16, "Alarm"), nullptr);
}

TEST_F(ObjectFileTest, GuiSheetsLoadFromFoldersAndArchivesAndAreNotWritten)
{
    const std::string sheet =
        "CreateObject{ CLSID = 29, Name = \"Menu\", IsDescription = 1, Description = \"Menu\", }\n";
    const auto folder = AddFolder(ZFSP_GUI);
    WriteBytes(folder / "Menu.gui", sheet);
    ZObject* menu = Farm().GetObjectA(29, "Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetClassID(), 29u);
    EXPECT_NE(menu->GetObjID(), 0u); // descriptions pass through the farm, which numbers GUI sheets
    EXPECT_FALSE(Farm().SaveObject(menu));
    menu->Release();

    ZFileSystem::GetInstance().RemovePath(EnginePath(folder).c_str());
    AddArchive(ZFSP_GUI, {{"Pause.gui", "CreateObject{ CLSID = 29, Name = \"Pause\", IsDescription = 1, }\n"}});
    ZObject* pause = Farm().GetObjectA(29, "PAUSE");
    ASSERT_NE(pause, nullptr);
    EXPECT_STREQ(pause->GetName(), "Pause");
    pause->Release();
}

TEST_F(ObjectFileTest, AStaleLoadingRetValIsNeverHandedBack)
{
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    WriteBytes(folder / "Silent.tgh", "x = 1\n");
    WriteBytes(folder / "Broken.tgh", "Loading_RetVal = Z_CreateInstance(26, \"Broken\")\nerror(\"stop\")\n");

    // A global left pointing at an object that has been freed since.
    MakeHeld(26, "Gone");
    Run("Loading_RetVal = Z_GetObject(26, \"Gone\")");
    Farm().GetManager(26)->RemoveAllObjects(); // the lookup's reference is the script's: still alive
    ZObject* gone = static_cast<ZObject*>(m_Script->GetGlobal("Loading_RetVal").GetUserData());
    m_Script->Pop();
    gone->Release(); // now freed, and the global still names it

    EXPECT_EQ(Farm().GetObjectA(26, "Silent"), nullptr);
    EXPECT_TRUE(Reported("Can't load object : Silent.tgh"));
    Run("_ALERT = function(s) end");
    EXPECT_EQ(Farm().GetObjectA(26, "Broken"), nullptr); // a failed script yields nothing
    EXPECT_EQ(Farm().GetObjectsCount(26), 0);
    // The global is given back as it was.
    EXPECT_EQ(m_Script->GetGlobal("Loading_RetVal").GetUserData(), gone);
    m_Script->Pop();
    Run("Loading_RetVal = nil");
}

TEST_F(ObjectFileTest, AnObjectAFileKeptFromAnEarlierRunIsRefused)
{
    // The file keeps its object in a global of its own; object files share one script state, so the
    // second run finds the first run's object there, freed since.
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    WriteBytes(folder / "Cached.tgh",
               "if not cached then cached = Z_CreateInstance(26, \"Cached\", 0) end\nLoading_RetVal = cached\n");
    ZObjectManager* manager = Farm().GetManager(26);
    ZObject* first = manager->LoadObject("Cached");
    ASSERT_NE(first, nullptr);
    first->Release(); // freed: the script's global still names it

    EXPECT_EQ(manager->LoadObject("Cached"), nullptr);
    EXPECT_TRUE(Reported("returned an object it did not make"));
    Run("cached = nil");
    // A held object handed back is alive, and is taken.
    ZObject* held = MakeHeld(26, "Held");
    WriteBytes(folder / "Alias.tgh", "Loading_RetVal = Z_GetObject(26, \"Held\")\n");
    ZObject* alias = manager->LoadObject("Alias");
    EXPECT_EQ(alias, held);
    held->Release(); // the caller's reference
    held->Release(); // the script's, from Z_GetObject
}

TEST_F(ObjectFileTest, ANestedLoadGivesTheEnclosingFileItsValueBack)
{
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    WriteBytes(folder / "Outer.tgh", "Loading_RetVal = Z_CreateInstance(26, \"Outer\", 0, 1)\n"
                                     "inner = Z_GetObject(26, \"Inner\")\n");
    WriteBytes(folder / "Inner.tgh", "Loading_RetVal = Z_CreateInstance(26, \"Inner\", 0, 1)\n");
    ZObject* outer = Farm().GetObjectA(26, "Outer");
    ASSERT_NE(outer, nullptr);
    EXPECT_STREQ(outer->GetName(), "Outer");
    EXPECT_EQ(Farm().GetObjectsCount(26), 2);
    outer->Release();
    ZObject* inner = static_cast<ZObject*>(m_Script->GetGlobal("inner").GetUserData());
    m_Script->Pop();
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->GetName(), "Inner");
    inner->Release(); // the script's reference from Z_GetObject
}

TEST_F(ObjectFileTest, FilesThatDescribeThemselvesOrEachOtherLoadOnce)
{
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    WriteBytes(folder / "Self.tgh",
               "loads = (loads or 0) + 1\n"
               "CreateObject{ CLSID = 26, Name = \"Self\", IsDescription = 0, Description = \"Self\", "
               "prop_1 = { \"Type\", 2, \"2\"}, }\n");
    WriteBytes(folder / "A.tgh", "CreateObject{ CLSID = 26, Name = \"A\", IsDescription = 0, Description = \"B\", }\n");
    WriteBytes(folder / "B.tgh", "CreateObject{ CLSID = 26, Name = \"B\", IsDescription = 0, Description = \"A\", "
                                 "prop_1 = { \"Type\", 2, \"1\"}, }\n");

    ZObject* self = Farm().GetObjectA(26, "Self");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(Number("loads"), 1.0);
    EXPECT_EQ(self->GetDescriptionPtr(), self);
    EXPECT_EQ(self->GetPropertyValueAsString("Type"), "2");
    EXPECT_TRUE(Reported("asks for its own object"));
    self->Release();

    ZObject* a = Farm().GetObjectA(26, "A");
    ASSERT_NE(a, nullptr);
    ZObject* b = a->GetDescriptionPtr();
    ASSERT_NE(b, a);
    EXPECT_STREQ(b->GetName(), "B");
    EXPECT_EQ(b->GetDescriptionPtr(), b);
    EXPECT_EQ(a->GetPropertyValueAsString("Type"), "1"); // taken from its description
    a->Release();
    EXPECT_EQ(b->AddRef(), 3); // the manager's, A's (given back when A dies), this one
    b->Release();
}

TEST_F(ObjectFileTest, AnInstanceOfAHeldDescriptionGivesItsReferenceBackWhenItDies)
{
    // The file's object is named apart from the file and describes itself by that name: the first load is
    // held as Other, a second load of the file makes an instance described by the held Other.
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    WriteBytes(folder / "Twice.tgh", "CreateObject{ CLSID = 26, Name = \"Other\", IsDescription = 0, "
                                     "Description = \"Other\", prop_1 = { \"Type\", 2, \"3\"}, }\n");
    ZObject* first = Farm().GetObjectA(26, "Twice");
    ASSERT_NE(first, nullptr);
    first->Release();
    ZObject* held = Farm().GetManager(26)->FindObject("Other");
    ASSERT_EQ(held, first);

    ZObject* second = Farm().GetObjectA(26, "Twice");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, held);
    EXPECT_EQ(second->GetDescriptionPtr(), held);
    EXPECT_EQ(second->GetPropertyValueAsString("Type"), "3");
    EXPECT_EQ(held->AddRef(), 3); // the manager's, the instance's, this one
    held->Release();

    second->Release();
    EXPECT_EQ(held->AddRef(), 2); // only the manager's left: emptying the manager frees it
    held->Release();
}

TEST_F(ObjectFileTest, NamesCannotReachOutsideTheSearchFolders)
{
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    std::filesystem::create_directories(folder / "sub");
    WriteBytes(m_Temp / "Evil.tgh", "evil = 1\n");
    WriteBytes(folder / "sub" / "Deep.tgh", "CreateObject{ CLSID = 26, Name = \"sub\\\\Deep\", IsDescription = 0, }\n");
    const std::string absolute = ToEngine((m_Temp / "Evil").string());
    const std::string longName(64, 'n');
    WriteBytes(folder / (longName + ".tgh"), "evil = 1\n");

    for (const std::string& name : {std::string("..\\Evil"), std::string("../Evil"), std::string("sub\\..\\..\\Evil"),
                                    absolute, std::string("C:\\Evil"), longName}) {
        EXPECT_EQ(Farm().GetObjectA(26, name.c_str()), nullptr) << name;
        EXPECT_TRUE(Reported("Refused object name")) << name;
    }
    EXPECT_EQ(Number("evil"), 0.0);

    // Subfolders below a search path are fine.
    ZObject* deep = Farm().GetObjectA(26, "sub\\Deep");
    ASSERT_NE(deep, nullptr);
    deep->Release();

    // Saving refuses such names too, whatever the object's name says.
    ZObject* escaping = MakeHeld(26, "..\\Escaped");
    EXPECT_FALSE(Farm().SaveObject(escaping));
    EXPECT_FALSE(std::filesystem::exists(m_Temp / "Escaped.tgh"));
    EXPECT_TRUE(ZObjectManager::IsSafeObjectName("a..b\\c.d"));
    EXPECT_FALSE(ZObjectManager::IsSafeObjectName("a\nb"));
    EXPECT_FALSE(ZObjectManager::IsSafeObjectName(""));
}

TEST_F(ObjectFileTest, ObjectsAFileMakesAndNeverHandsOverAreGivenBack)
{
    // A class whose objects count themselves.
    static int alive = 0;
    struct Counted : ZObject
    {
        Counted() { ++alive; }
        ~Counted() override { --alive; }
    };
    constexpr ZTCLSID countedClass = 990;
    FakeObjectManager counted(countedClass, [] { return new Counted(); });
    Farm().RegisterManager(&counted);

    const auto folder = AddFolder(ZFSP_TRIGGERS);
    WriteBytes(folder / "Strays.tgh", "Z_CreateInstance(990, \"stray\")\n"
                                      "local kept = Z_CreateInstance(990, \"also\")\n"
                                      "Z_CreateInstance(26, \"Handed\", 0, 1)\n" // its manager takes it
                                      "Loading_RetVal = Z_CreateInstance(26, \"Strays\", 0, 1)\n");
    WriteBytes(folder / "Nothing.tgh", "Z_CreateInstance(990, \"stray\")\n");
    WriteBytes(folder / "Failing.tgh", "Z_CreateInstance(990, \"stray\")\nerror(\"stop\")\n");
    Run("_ALERT = function(s) end");

    ZObject* strays = Farm().GetObjectA(26, "Strays");
    ASSERT_NE(strays, nullptr);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(Farm().GetObjectsCount(26), 2); // the returned description and the one handed over
    strays->Release();
    EXPECT_EQ(Farm().GetObjectA(26, "Nothing"), nullptr);
    EXPECT_EQ(Farm().GetObjectA(26, "Failing"), nullptr);
    EXPECT_EQ(alive, 0);

    // Outside an object file a script's object is the script's.
    Run("outside = Z_CreateInstance(990, \"mine\")");
    EXPECT_EQ(alive, 1);
    ZObject* mine = static_cast<ZObject*>(m_Script->GetGlobal("outside").GetUserData());
    m_Script->Pop();
    mine->Release();
    Run("outside = nil");
    EXPECT_EQ(alive, 0);
    Farm().ReleaseManager(&counted);
}

TEST_F(ObjectFileTest, AnObjectOfAnotherClassIsRefused)
{
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    WriteBytes(folder / "Wrong.tgh", "CreateObject{ CLSID = 25, Name = \"Wrong\", IsDescription = 0, }\n");
    WriteBytes(folder / "WrongHeld.tgh", "CreateObject{ CLSID = 25, Name = \"WrongHeld\", IsDescription = 1, }\n");
    EXPECT_EQ(Farm().GetObjectA(26, "Wrong"), nullptr);
    EXPECT_TRUE(Reported("made an object of class 25"));
    EXPECT_EQ(Farm().GetObjectA(26, "WrongHeld"), nullptr);
    EXPECT_EQ(Farm().GetObjectsCount(25), 1); // the function manager keeps its description
    EXPECT_EQ(Farm().GetObjectsCount(26), 0);
}
