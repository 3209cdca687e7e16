#pragma once
// A fixture for tests of the class farm, the object managers, object files and the engine's script
// functions: a fresh file system over the script test root, the engine's script state with the Lua function
// "CreateObject" that saved object files call (as the game's start-up scripts define it), the class farm with
// every engine manager registered, and the error reports collected. Everything is torn down after each test.
#include "core/ZTCLSID.h"
#include "core/ZTPath.h"

#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class ZLog;
class ZObject;
class ZScript;

namespace objecttest {
// CreateObject(t): Z_CreateInstance with the table's class id, name, sub-type (0 when absent), description flag
// and description name, one Z_SetProperty per plain "prop_<n>" record and one Z_InsertObject per element of a
// collection record; the object goes to "Loading_RetVal" last.
extern const char* const CreateObjectLua;

// Name, type and value text of one property.
struct PropertyValue
{
    std::string Name;
    ZTCLSID Type;
    std::string Text;
    bool operator==(const PropertyValue&) const = default;
};
std::vector<PropertyValue> Snapshot(ZObject* object);

class EngineObjectsTest : public testing::Test
{
protected:
    EngineObjectsTest();
    ~EngineObjectsTest() override;
    void SetUp() override;
    void TearDown() override;

    // Runs Lua text in the engine's script state; fails the test on an error.
    void Run(const std::string& text);
    // A new folder search path of that kind (its disk folder).
    std::filesystem::path AddFolder(ZTFILESYSPATH kind);
    // An archive search path of that kind holding the given entries (name, content); returns its path text.
    std::string AddArchive(ZTFILESYSPATH kind, const std::vector<std::pair<std::string, std::string>>& entries);
    // True when an error report contained text; the reports are cleared.
    bool Reported(const std::string& text);

    fixtures::TempFolder m_Temp;
    std::unique_ptr<ZScript> m_Script;
    std::unique_ptr<ZLog> m_ErrorLog;
    int m_Folders = 0;
};

// Deletes every object manager singleton of the engine (registered or not).
void DeleteObjectManagers();
} // namespace objecttest
