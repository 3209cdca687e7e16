/*
 * Starts a fresh engine object environment for each test and takes it down again. SetUp renews the
 * file system and class farm, routes error reports into a shared list, then creates the script
 * state and registers the managers. Tests add search paths, run Lua through Run and look for
 * messages with Reported. TearDown removes the objects' owners first and the log last.
 */
#include "support/ObjectFileFixture.h"

#include "core/ZArchive.h"
#include "core/ZClassFarm.h"
#include "units/ZEntityManager.h"
#include "units/ZEntityPropertyModificatorManager.h"
#include "core/ZFileSystem.h"
#include "gui/ZGUIManager.h"
#include "core/ZLog.h"
#include "core/ZObject.h"
#include "core/ZObjectProperty.h"
#include "units/ZPlayerManager.h"
#include "core/ZScript.h"
#include "sound/ZSoundManager.h"
#include "units/ZTriggerActionManager.h"
#include "units/ZTriggerFunctionManager.h"
#include "units/ZTriggerGlyphManager.h"
#include "units/ZTriggerManager.h"

#include "support/ScriptTestRoot.h"

namespace objecttest {
// Both loops stop at the first missing number: with prop_1, prop_2 and prop_4 given, prop_4 is
// never applied.
const char* const CreateObjectLua = R"lua(
function CreateObject(t)
  local o = Z_CreateInstance(t.CLSID, t.Name, t.SubType or 0, t.IsDescription, t.Description)
  local i = 1
  local p = t["prop_" .. i]
  while p do
    if type(p[3]) == "table" then
      local j = 1
      while p[3][j] do
        Z_InsertObject(o, p[1], p[2], p[3][j])
        j = j + 1
      end
    else
      Z_SetProperty(o, p[1], p[2], p[3])
    end
    i = i + 1
    p = t["prop_" .. i]
  end
  Loading_RetVal = o
end
)lua";

namespace {
// At namespace scope because the observer is a plain function with no pointer to the fixture;
// SetUp clears it, as it outlasts each test.
std::vector<std::string> g_reports;

void Collect(const ZLog&, const char* message)
{
    g_reports.emplace_back(message);
}
} // namespace

std::vector<PropertyValue> Snapshot(ZObject* object)
{
    std::vector<PropertyValue> values;
    // A null object gives an empty list.
    for (long i = 0; object && i < object->GetPropertiesCount(); ++i) {
        ZObjectProperty* property = object->GetProperty(static_cast<int>(i));
        values.push_back({property->GetName(), property->GetPropertyType(), property->GetPropertyValueAsString()});
    }
    return values;
}

void DeleteObjectManagers()
{
    ZEntityManager::DeleteInstance();
    ZSoundManager::DeleteInstance();
    ZTriggerManager::DeleteInstance();
    ZTriggerGlyphManager::DeleteInstance();
    ZTriggerFunctionManager::DeleteInstance();
    ZTriggerActionManager::DeleteInstance();
    ZEntityPropertyModificatorManager::DeleteInstance();
    ZPlayerManager::DeleteInstance();
    ZGUIManager::DeleteInstance();
}

EngineObjectsTest::EngineObjectsTest() = default;
EngineObjectsTest::~EngineObjectsTest() = default;

void EngineObjectsTest::SetUp()
{
    ScriptTestRoot();
    // Drops what an earlier test in the same process may have left, so its search paths and
    // registrations do not carry over.
    ZFileSystem::DeleteInstance();
    ZClassFarm::DeleteInstance();
    ASSERT_NE(ZFileSystem::GetInstancePtr(), nullptr);
    g_reports.clear();
    m_ErrorLog = std::make_unique<ZLog>("errors.log", "test error log\n");
    ZLog::SetErrorLog(m_ErrorLog.get());
    ZLog::SetObserver(&Collect);

    m_Script = std::make_unique<ZScript>(true);
    Run(CreateObjectLua);
    ZClassFarm& farm = ZClassFarm::GetInstance();
    farm.RegisterManagers(ZMS_ENGINE);
    farm.RegisterManagers(ZMS_GUI);
}

void EngineObjectsTest::TearDown()
{
    ZClassFarm::DeleteInstance();
    DeleteObjectManagers();
    m_Script.reset();
    ZFileSystem::DeleteInstance();
    // The observer and log stay set until here, so errors raised while the managers and the script
    // go are still taken. The global log pointer is cleared before the log it points to is
    // deleted.
    ZLog::SetObserver(nullptr);
    ZLog::SetErrorLog(nullptr);
    m_ErrorLog.reset();
}

void EngineObjectsTest::Run(const std::string& text)
{
    // A failed ASSERT returns from Run only; the calling test carries on with its next statement.
    ASSERT_EQ(m_Script->DoString(text.c_str()), ZSCRIPT_OK) << m_Script->GetLastError();
}

std::filesystem::path EngineObjectsTest::AddFolder(ZTFILESYSPATH kind)
{
    // Folders and archives share the counter, so a folder followed by an archive gives folder1 and
    // archive2.zfa.
    const std::string name = "folder" + std::to_string(++m_Folders);
    std::filesystem::create_directories(m_Temp / name);
    ZFileSystem::GetInstance().AddPath((m_Temp.EnginePath() + name).c_str(), kind);
    return m_Temp / name;
}

std::string EngineObjectsTest::AddArchive(ZTFILESYSPATH kind,
                                          const std::vector<std::pair<std::string, std::string>>& entries)
{
    const std::string path = m_Temp.EnginePath() + "archive" + std::to_string(++m_Folders) + ".zfa";
    ZArchive archive;
    EXPECT_TRUE(archive.SetName(path.c_str()));
    for (const auto& [name, content] : entries)
        EXPECT_TRUE(archive.Save(name.c_str(), content.data(), static_cast<unsigned long>(content.size())));
    ZFileSystem::GetInstance().AddPath(path.c_str(), kind);
    return path;
}

bool EngineObjectsTest::Reported(const std::string& text)
{
    // Clearing makes each call cover only the reports since the last one; a second call for
    // another text of the same error finds nothing.
    bool found = false;
    for (const std::string& report : g_reports)
        found = found || report.find(text) != std::string::npos;
    g_reports.clear();
    return found;
}
} // namespace objecttest
