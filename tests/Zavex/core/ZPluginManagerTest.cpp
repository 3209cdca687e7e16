/*
 * Tests ZPluginManager on two levels: with plug-in objects made in this process, and with real
 * modules loaded from a fixture folder. The in-process classes count their live objects in two
 * globals, which shows version filtering, sorting by type and who releases what. The module tests
 * cover registration order, creating instances by id or position, and which modules stay loaded.
 * There the counts come from the modules themselves through a probe, and loader messages are
 * caught by a log observer. Accepted modules outlive the manager that loaded them, so they are
 * still in the process when later tests run.
 */
#include "core/ZFileSystem.h"
#include "core/ZGeometryIO.h"
#include "core/ZLog.h"
#include "core/ZPlugin.h"
#include "core/ZPluginClassDesc.h"
#include "core/ZPluginManager.h"
#include "render/ZRenderDriver.h"

#include "ZDynamicLibrary.h"
#include "ZWinTypes.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using fixtures::TempFolder;
using fixtures::ToEngine;

namespace {
// The test modules built by tests/fixtures/plugins (see its CMakeLists.txt for what each one offers).
const std::string FixtureFolder = std::string(ZAVEX_TEST_BUILD_DIR) + "/tests/fixtures/plugins/modules/";

// Puts the fixture folder in front of the bare file name, because ZDynamicLibrary::Load refuses a
// path that is not absolute.
std::string Module(const char* name)
{
    return FixtureFolder + name;
}

// --- In-process plug-ins -------------------------------------------------------------------------------

int s_liveDescs = 0;
// Constructors raise these counts and destructors lower them. The tests compare absolute values,
// so each test has to leave both at 0 for the next.
int s_livePlugins = 0;

// Keeps its type as a plain int, so a test can offer numbers that have no enumerator, such as 3,
// and see them turned away.
class InProcessDesc : public ZPluginClassDesc
{
public:
    InProcessDesc(int type, uint32_t id)
        : m_Type(type)
        , m_Id(id)
    {
        ++s_liveDescs;
    }
    ~InProcessDesc() override { --s_liveDescs; }
    int PublicPlugin() override { return 1; }
    int Create(void** instance) override
    {
        *instance = this; // any non-null value: these tests only look at registration
        return 1;
    }
    int CreateDlg(void**) override { return 0; }
    ZPLUGIN_TYPE PluginType() override { return static_cast<ZPLUGIN_TYPE>(m_Type); }
    uint32_t PluginClassID() override { return m_Id; }
    const char* PluginName() override { return "in-process"; }
    const char* AuthorName() override { return "tests"; }

private:
    int m_Type;
    uint32_t m_Id;
};

struct OfferedClass
{
    int Type; // -1: GetClassDesc answers null
    uint32_t ID;
};

// Plays a module's plug-in object from a list of classes. The list's length is the ClassCount
// reported to the manager, null entries included.
class InProcessPlugin : public ZPlugin
{
public:
    InProcessPlugin(uint32_t version, std::vector<OfferedClass> classes)
        : m_Version(version)
        , m_Classes(std::move(classes))
    {
        ++s_livePlugins;
    }
    ~InProcessPlugin() override { --s_livePlugins; }
    uint32_t PluginVersion() override { return m_Version; }
    unsigned long ClassCount() override { return static_cast<unsigned long>(m_Classes.size()); }
    // Makes a new descriptor on each call and keeps no pointer to it, so whoever asks has to
    // release it. An index past the list makes at() throw.
    ZPluginClassDesc* GetClassDesc(unsigned long index) override
    {
        const OfferedClass& offered = m_Classes.at(index);
        return offered.Type < 0 ? nullptr : new InProcessDesc(offered.Type, offered.ID);
    }

private:
    uint32_t m_Version;
    std::vector<OfferedClass> m_Classes;
};

// Reads one type's list through the public count and index calls, so the result also shows the
// order of registration.
std::vector<uint32_t> IDsOf(const ZPluginManager& manager, ZPLUGIN_TYPE type)
{
    std::vector<uint32_t> ids;
    for (unsigned long i = 0; i < manager.TypeCount(type); ++i)
        ids.push_back(manager.GetIndexedTypeID(type, i));
    return ids;
}

// --- Error log capture ---------------------------------------------------------------------------------

std::vector<std::string> s_messages;
void Record(const ZLog&, const char* message)
{
    // The observer is a plain function without state of its own, so it stores a copy of the text
    // in a global.
    s_messages.push_back(message);
}

class LogCapture
{
public:
    LogCapture()
        : m_Rooted(ZFileSystem::SetRoot(m_Root.Path().string().c_str()))
        , m_Log("errors.log", "ELN error log\n")
    {
        // Drops what an earlier capture recorded, so Saw answers for this one alone.
        s_messages.clear();
        ZLog::SetErrorLog(&m_Log);
        ZLog::SetObserver(Record);
    }
    ~LogCapture()
    {
        // Runs before any member is destroyed, so neither the observer nor the error log pointer
        // is left referring to a log that is gone.
        ZLog::SetObserver(nullptr);
        ZLog::SetErrorLog(nullptr);
    }
    // True when one message holds every one of the texts.
    static bool Saw(const std::vector<std::string>& texts)
    {
        for (const std::string& message : s_messages) {
            // Each message starts afresh: texts spread over two messages do not add up to a match.
            // With no messages recorded the answer is false.
            bool all = true;
            for (const std::string& text : texts)
                all = all && message.find(text) != std::string::npos;
            if (all)
                return true;
        }
        return false;
    }

private:
    // Declaration order is working order here. The folder must exist before SetRoot can point at
    // it, and the root must be set before m_Log is given its relative file name.
    TempFolder m_Root;
    bool m_Rooted;
    ZLog m_Log;
};

// Asks a test module how many of its objects are alive (see TestPluginLive in the fixture). The module is
// already loaded by the manager; the probe only takes and gives back one more reference.
int Live(const char* module, int which)
{
    // Answers -100 when the module does not load or lacks the symbol. No count expected in these
    // tests has that value, so a failed probe cannot pass for a real answer.
    ZDynamicLibrary probe;
    if (!probe.Load(Module(module).c_str()))
        return -100;
    auto live = reinterpret_cast<int (*)(int)>(probe.GetSymbol("TestPluginLive"));
    const int result = live ? live(which) : -100;
    // Comes after the call through live, since a function pointer into a module must not be used
    // once the module may be gone.
    probe.Unload();
    return result;
}
// Selects which count Live asks for. The numbers are passed to TestPluginLive as they are, so they
// have to agree with the fixture modules.
enum
{
    LivePlugins = 0,
    LiveDescs = 1,
    LiveInstances = 2,
    DescsWhenPluginDied = 3
};

class ZPluginManagerOnModules : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so modules that were not built are
        // reported as such and not as wrong counts.
        ASSERT_TRUE(std::filesystem::exists(Module("B_Geometry.zp")))
            << "the test plug-ins are built with the tree: " << FixtureFolder;
        manager.LoadPlugins(ToEngine(FixtureFolder).c_str());
    }

    // GoogleTest builds a new fixture object for each test, so each one starts from its own
    // freshly loaded manager.
    ZPluginManager manager;
};
} // namespace

// --- AddPlugin -----------------------------------------------------------------------------------------

TEST(ZPluginManager, AcceptsMajorVersionOneOnly)
{
    struct Case
    {
        uint32_t Version;
        bool Accepted;
    };
    // The upper 16 bits have to be exactly 1 and the lower 16 are free: 0x1FFFF has 1 above and
    // passes, 0x0FFFF has 0 and fails. 0xFFFF0001 has its 1 in the lower half only, which does not
    // count.
    const Case cases[] = {
        {0x10000, true},  {0x10005, true}, {0x1FFFF, true},      {0x20000, false},
        {0x0FFFF, false}, {0, false},      {0xFFFF0001u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Version);
        ZPluginManager manager;
        // Offers a single class with id 7 under type 1, the type that TypeCount is asked for below
        // as ZPLUGIN_RENDER.
        auto* plugin = new InProcessPlugin(c.Version, {{1, 7}});
        const long result = manager.AddPlugin(plugin);
        EXPECT_EQ(result, c.Accepted ? 0 : E_FAIL);
        EXPECT_EQ(manager.PluginCount(), c.Accepted ? 1u : 0u);
        EXPECT_EQ(manager.TypeCount(ZPLUGIN_RENDER), c.Accepted ? 1u : 0u);
        if (!c.Accepted) {
            EXPECT_EQ(s_livePlugins, 1); // a refused plug-in is still the caller's
            plugin->Release();
        }
    }
    // Each manager ended with its loop pass, so the accepted plug-ins must have been released by
    // their managers and the refused ones by the test.
    EXPECT_EQ(s_livePlugins, 0);
    EXPECT_EQ(s_liveDescs, 0);

    ZPluginManager manager;
    EXPECT_EQ(manager.AddPlugin(nullptr), E_FAIL);
}

TEST(ZPluginManager, FilesDescriptorsByTypeInOrderAndOwnsThem)
{
    {
        ZPluginManager manager;
        ASSERT_EQ(manager.AddPlugin(
                      new InProcessPlugin(0x10000, {{0, 11}, {-1, 0}, {1, 21}, {0, 12}, {2, 31}, {3, 41}, {-5, 0}})),
                  0);
        ASSERT_EQ(manager.AddPlugin(new InProcessPlugin(0x10001, {{0, 13}, {1, 22}})), 0);

        // Lists continue across plug-ins: 11 and 12 come from the first, 13 from the second. Null
        // descriptors and other types in between leave no gaps.
        EXPECT_EQ(IDsOf(manager, ZPLUGIN_GEOMETRY_IO), (std::vector<uint32_t>{11, 12, 13}));
        EXPECT_EQ(IDsOf(manager, ZPLUGIN_RENDER), (std::vector<uint32_t>{21, 22}));
        EXPECT_EQ(IDsOf(manager, ZPLUGIN_RESERVED), (std::vector<uint32_t>{31}));
        EXPECT_EQ(manager.TypeCount(static_cast<ZPLUGIN_TYPE>(3)), 0u);
        EXPECT_EQ(manager.TypeCount(static_cast<ZPLUGIN_TYPE>(-1)), 0u);
        // The descriptor of type 3 was not registered and is released at once; the registered ones live on.
        EXPECT_EQ(s_liveDescs, 6);
        EXPECT_EQ(s_livePlugins, 2);

        // A class is found by id and type together: 12 exists, but not among the render classes.
        // 41 was offered under type 3 and never registered.
        EXPECT_NE(manager.FindPlugin(12, ZPLUGIN_GEOMETRY_IO), nullptr);
        EXPECT_EQ(manager.FindPlugin(12, ZPLUGIN_RENDER), nullptr);
        EXPECT_EQ(manager.FindPlugin(41, static_cast<ZPLUGIN_TYPE>(3)), nullptr);
        // 0 is the answer both for an index past the end and for a type the manager does not keep.
        EXPECT_EQ(manager.GetIndexedTypeID(ZPLUGIN_RENDER, 2), 0u);
        EXPECT_EQ(manager.GetIndexedTypeID(static_cast<ZPLUGIN_TYPE>(7), 0), 0u);
    }
    EXPECT_EQ(s_liveDescs, 0);
    EXPECT_EQ(s_livePlugins, 0);
}

// --- LoadPlugins on the test modules -------------------------------------------------------------------

TEST_F(ZPluginManagerOnModules, RegistersTheAcceptedModulesInNameOrder)
{
    // B (0x10005) and F (0x10000) are accepted; C (0x20000), D (0x0FFFF), E (no entry), A (not a module)
    // and G (not "*.zp") add nothing.
    EXPECT_EQ(manager.PluginCount(), 2u);
    // B brings 101, 102, 201 and 301, F brings 103 and 203. In each list B's ids come first, as
    // its file name does.
    EXPECT_EQ(IDsOf(manager, ZPLUGIN_GEOMETRY_IO), (std::vector<uint32_t>{101, 102, 103}));
    EXPECT_EQ(IDsOf(manager, ZPLUGIN_RENDER), (std::vector<uint32_t>{201, 203}));
    EXPECT_EQ(IDsOf(manager, ZPLUGIN_RESERVED), (std::vector<uint32_t>{301}));
}

TEST_F(ZPluginManagerOnModules, TheRenderDriverIsTheFirstRenderClassRegistered)
{
    const uint32_t id = manager.GetIndexedTypeID(ZPLUGIN_RENDER, 0);
    EXPECT_EQ(id, 201u);
    // Nothing checks the cast; it holds only because the class was looked up under the render
    // type.
    auto* driver = static_cast<ZRenderDriver*>(manager.CreateInstance(id, ZPLUGIN_RENDER));
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->Configure(), 201); // the fixture's driver answers with its class id
    driver->Release();
}

TEST_F(ZPluginManagerOnModules, CreatesInstancesByClassID)
{
    struct Case
    {
        uint32_t ID;
        ZPLUGIN_TYPE Type;
        const char* Accepts; // file name the importer detects; null: no instance
    };
    const Case cases[] = {
        {101, ZPLUGIN_GEOMETRY_IO, "level.g1"},
        {102, ZPLUGIN_GEOMETRY_IO, "mesh.g2"},
        {103, ZPLUGIN_GEOMETRY_IO, nullptr}, // Create returns 0
        {999, ZPLUGIN_GEOMETRY_IO, nullptr}, // no such class
        {201, ZPLUGIN_GEOMETRY_IO, nullptr}, // a class of another type
        {202, ZPLUGIN_RENDER, nullptr},      // only in the refused major-2 module
        {104, ZPLUGIN_GEOMETRY_IO, nullptr}, // only in the refused 0x0FFFF module
        {101, static_cast<ZPLUGIN_TYPE>(7), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ID);
        auto* importer = static_cast<ZGeometryIO*>(manager.CreateInstance(c.ID, c.Type));
        if (!c.Accepts) {
            EXPECT_EQ(importer, nullptr);
            continue;
        }
        ASSERT_NE(importer, nullptr);
        EXPECT_EQ(importer->Detect(c.Accepts), 1);
        EXPECT_EQ(importer->Detect("other.mvo"), 0);
        // The starting address is never dereferenced here, as the test looks only at Load's
        // result.
        ZObject* object = reinterpret_cast<ZObject*>(1);
        EXPECT_NE(importer->Load(nullptr, nullptr, nullptr, &object), 0);
        delete importer;
    }
    // Each importer was deleted in the loop, so a count above 0 would mean that a failed creation
    // left an object behind in the module.
    EXPECT_EQ(Live("B_Geometry.zp", LiveInstances), 0);
}

TEST_F(ZPluginManagerOnModules, CreatesInstancesByPosition)
{
    // Positions count within the geometry list alone: 0 is class 101, 1 is 102 and 2 is 103, whose
    // Create returns 0.
    const char* accepts[] = {"a.g1", "a.g2", nullptr, nullptr}; // position 2 fails, 3 is past the end
    for (unsigned long index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        auto* importer = static_cast<ZGeometryIO*>(manager.CreateInstanceIndexed(index, ZPLUGIN_GEOMETRY_IO));
        if (!accepts[index]) {
            EXPECT_EQ(importer, nullptr);
            continue;
        }
        ASSERT_NE(importer, nullptr);
        EXPECT_EQ(importer->Detect(accepts[index]), 1);
        delete importer;
    }
    EXPECT_EQ(manager.CreateInstanceIndexed(0, static_cast<ZPLUGIN_TYPE>(3)), nullptr);
}

TEST(ZPluginManager, ModulesStayLoadedExceptOneWithoutEntry)
{
    ASSERT_TRUE(std::filesystem::exists(Module("E_NoEntry.zp")));
    {
        ZPluginManager manager;
        // The result is 0 although two modules register and others are refused, so it cannot be
        // read as a number of plug-ins.
        EXPECT_EQ(manager.LoadPlugins(FixtureFolder.c_str()), 0u);
        EXPECT_EQ(Live("B_Geometry.zp", LiveDescs), 4); // 101, 201, 102, 301; type 9 was released
        // A refused plug-in object is given back; its module stays loaded.
        EXPECT_EQ(Live("C_Major2.zp", LivePlugins), 0);
        EXPECT_EQ(Live("D_Minor.zp", LivePlugins), 0);
    }
    // The destructor released every descriptor before the plug-in objects, and no module was unloaded.
    for (const char* module : {"B_Geometry.zp", "F_Render.zp"}) {
        SCOPED_TRACE(module);
        EXPECT_TRUE(ZDynamicLibrary::IsModuleLoaded(Module(module).c_str()));
        EXPECT_EQ(Live(module, LivePlugins), 0);
        EXPECT_EQ(Live(module, LiveDescs), 0);
        // The module notes how many descriptors were alive when its plug-in object died. Zero
        // shows the order, which the two final counts above could not.
        EXPECT_EQ(Live(module, DescsWhenPluginDied), 0);
    }
    EXPECT_TRUE(ZDynamicLibrary::IsModuleLoaded(Module("C_Major2.zp").c_str()));
    EXPECT_FALSE(ZDynamicLibrary::IsModuleLoaded(Module("E_NoEntry.zp").c_str()));
    EXPECT_FALSE(ZDynamicLibrary::IsModuleLoaded(Module("G_Other.so").c_str()));
}

TEST(ZPluginManager, LogsEachLoadAndTheLoadersMessage)
{
    // Declared before the manager and so destroyed after it: messages from loading and from the
    // manager's destructor both find the log in place.
    LogCapture capture;
    ZPluginManager manager;
    manager.LoadPlugins(FixtureFolder.c_str());

    EXPECT_TRUE(LogCapture::Saw({"Loaded module", Module("B_Geometry.zp")}));
    EXPECT_TRUE(LogCapture::Saw({"Loaded module", Module("F_Render.zp")}));
    // The loader's own words for a file that is no module (an ELF complaint of some kind).
    EXPECT_TRUE(LogCapture::Saw({"Can't load module", Module("A_NotModule.zp"), ": "}));
    EXPECT_FALSE(LogCapture::Saw({"Loaded module", Module("A_NotModule.zp")}));
    // E does load, but the entry symbol is missing, so it is unloaded again. Both steps have to
    // appear in the log.
    EXPECT_TRUE(LogCapture::Saw({Module("E_NoEntry.zp"), "no symbol ZavexPluginFunction"}));
    EXPECT_TRUE(LogCapture::Saw({"Unloaded module", Module("E_NoEntry.zp")}));
}

TEST(ZPluginManager, FoldersWithoutModulesLoadNothing)
{
    TempFolder empty;
    fixtures::WriteBytes(empty / "readme.txt", "no modules here\n");
    std::filesystem::create_directory(empty / "sub.zp"); // a folder is not a module
    const std::string present = empty.EnginePath();
    // This folder is never created, so the loop covers an existing folder without modules, a
    // missing one, an empty text and null.
    const std::string missing = present + "missing\\";
    for (const char* folder : {present.c_str(), missing.c_str(), "", static_cast<const char*>(nullptr)}) {
        ZPluginManager manager;
        EXPECT_EQ(manager.LoadPlugins(folder), 0u);
        EXPECT_EQ(manager.PluginCount(), 0u);
        EXPECT_EQ(manager.TypeCount(ZPLUGIN_GEOMETRY_IO), 0u);
    }
}

TEST(ZPluginManager, FolderMayLackItsTrailingSeparatorOrUseAnotherCase)
{
    // The modules are found by absolute path whatever the folder text looks like.
    std::string folder = ToEngine(FixtureFolder);
    folder.pop_back();
    ZPluginManager manager;
    manager.LoadPlugins(folder.c_str());
    EXPECT_EQ(manager.PluginCount(), 2u);

    std::string upper = folder;
    // Searches from the end, so the fixture folder's own part is changed and not an earlier folder
    // of the same name in the build path. Both words have 7 characters.
    const size_t at = upper.rfind("plugins");
    ASSERT_NE(at, std::string::npos);
    upper.replace(at, 7, "PLUGINS");
    ZPluginManager second;
    second.LoadPlugins(upper.c_str());
    // The first manager is still alive and the modules are already in the process, yet the second
    // one registers both plug-ins for itself.
    EXPECT_EQ(second.PluginCount(), 2u);
}

TEST(ZPluginManager, DynamicLibraryRefusesRelativePaths)
{
    LogCapture capture;
    ZDynamicLibrary library;
    EXPECT_FALSE(library.Load("B_Geometry.zp"));
    EXPECT_FALSE(library.Load("./B_Geometry.zp"));
    EXPECT_FALSE(library.Load(nullptr));
    // After three refused loads the object still holds no module, so looking up even the real
    // entry name gives null.
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetSymbol(ZPluginEntryName), nullptr);
    EXPECT_TRUE(LogCapture::Saw({"B_Geometry.zp", "not absolute"}));
    EXPECT_FALSE(ZDynamicLibrary::IsModuleLoaded("B_Geometry.zp"));
}

TEST(ZPluginManager, DefaultFolderIsPluginsBesideTheProgram)
{
    const std::string folder = ZPluginManager::DefaultFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.substr(folder.size() - 8), "Plugins/");
    const std::filesystem::path tests = std::filesystem::weakly_canonical(std::string(ZAVEX_TEST_BUILD_DIR) + "/tests");
    // The folder ends in a separator, so the first parent_path only strips that and yields
    // ".../Plugins". The second one reaches the program's folder.
    EXPECT_EQ(std::filesystem::path(folder).parent_path().parent_path(), tests);
}
