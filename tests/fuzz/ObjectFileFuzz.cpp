// Object files (materials, emitters, particle systems, regions, entity descriptions, triggers, players,
// sounds): Lua texts that a class's manager runs when the class farm is asked for an object it does not hold.
// The first input byte picks the class (modulo the table below: 0x02 a material, 0x03 a region); the rest is
// the file, written under a search folder of the manager's kind with its extension and loaded through the
// class farm as the engine loads it. The file runs in a script state that defines "CreateObject" (as the
// start-up scripts do) and is stopped after a fixed number of instructions. The object is asked for twice,
// the second time while the manager holds what the first load made (an object named apart from its file is
// loaded again, and may find the first one as its description), and a third time after every manager let
// its objects go (the script state keeps the file's globals). Afterwards the objects are given back and
// every manager is taken down, resources before the managers they hold.
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZObject.h"
#include "core/ZScript.h"
#include "core/ZTCLSID.h"
#include "core/ZTPath.h"
#include "gui/ZGUIManager.h"
#include "render/ZMaterialManager.h"
#include "render/ZMeshManager.h"
#include "render/ZParticleEmiterManager.h"
#include "render/ZParticleSystemManager.h"
#include "render/ZShaderManager.h"
#include "render/ZTextureManager.h"
#include "sound/ZSoundManager.h"
#include "units/ZEntityManager.h"
#include "units/ZEntityPropertyModificatorManager.h"
#include "units/ZPlayerManager.h"
#include "units/ZTriggerActionManager.h"
#include "units/ZTriggerFunctionManager.h"
#include "units/ZTriggerGlyphManager.h"
#include "units/ZTriggerManager.h"
#include "world/ZRegionManager.h"

#include "fuzz/FuzzFiles.h"

extern "C" {
#include <lua.h>
}

#include <filesystem>
#include <string>

namespace {
struct ObjectClass
{
    ZTCLSID classId;
    const char* extension;
    ZTFILESYSPATH kind;
};

constexpr ObjectClass Classes[] = {
    {20, "zps", ZFSP_PARTICLESYSTEMS}, {21, "zpe", ZFSP_EMITTERS}, {17, "mat", ZFSP_MATERIALS},
    {28, "rgn", ZFSP_REGIONS},         {22, "ent", ZFSP_ENTITIES}, {16, "tgr", ZFSP_TRIGGERS},
    {26, "tgh", ZFSP_TRIGGERS},        {25, "tfn", ZFSP_TRIGGERS}, {27, "tga", ZFSP_TRIGGERS},
    {31, "zpl", ZFSP_PLAYERS},         {24, "sfx", ZFSP_SOUNDS},
};
constexpr size_t ClassCount = sizeof Classes / sizeof Classes[0];

// What the start-up scripts define for saved object files.
constexpr char CreateObjectLua[] = R"lua(
_ALERT = function(s) end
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

// One search folder per class, <fuzz folder>/<extension>, entered once.
std::string FolderOf(const ObjectClass& objectClass)
{
    static bool added[ClassCount] = {};
    const size_t index = static_cast<size_t>(&objectClass - Classes);
    const std::string folder = fuzz::Folder() + "/" + objectClass.extension;
    if (!added[index]) {
        std::filesystem::create_directories(folder);
        std::string engine = folder;
        for (char& c : engine)
            c = c == '/' ? '\\' : c;
        ZFileSystem::GetInstance().AddPath(engine.c_str(), objectClass.kind);
        added[index] = true;
    }
    return folder;
}

void TakeDown()
{
    ZClassFarm::DeleteInstance();
    ZMaterialManager::DeleteInstance();
    ZShaderManager::DeleteInstance();
    ZTextureManager::DeleteInstance();
    ZParticleSystemManager::DeleteInstance();
    ZParticleEmiterManager::DeleteInstance();
    ZMeshManager::DeleteInstance();
    ZEntityManager::DeleteInstance();
    ZSoundManager::DeleteInstance();
    ZTriggerManager::DeleteInstance();
    ZTriggerGlyphManager::DeleteInstance();
    ZTriggerFunctionManager::DeleteInstance();
    ZTriggerActionManager::DeleteInstance();
    ZEntityPropertyModificatorManager::DeleteInstance();
    ZRegionManager::DeleteInstance();
    ZPlayerManager::DeleteInstance();
    ZGUIManager::DeleteInstance();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const bool rooted = ZFileSystem::SetRoot(fuzz::Folder().c_str());
    (void)rooted;
    const ObjectClass& objectClass = Classes[data[0] % ClassCount];
    const std::string name = FolderOf(objectClass) + "/fuzz." + objectClass.extension;
    {
        std::FILE* file = std::fopen(name.c_str(), "wb");
        if (!file)
            std::abort();
        if (size > 1 && std::fwrite(data + 1, 1, size - 1, file) != size - 1)
            std::abort();
        std::fclose(file);
    }
    {
        ZScript script(true);
        script.DoString(CreateObjectLua);
        script.SetInstructionBudget(1000000);
        ZClassFarm& farm = ZClassFarm::GetInstance();
        farm.RegisterManagers(ZMS_ENGINE);
        farm.RegisterManagers(ZMS_GUI);
        if (ZObject* object = farm.GetObjectA(objectClass.classId, "fuzz"))
            object->Release();
        // Loaded a second time, now from what the manager holds.
        if (ZObject* object = farm.GetObjectA(objectClass.classId, "fuzz"))
            object->Release();
        // And a third time after the managers let everything go, as between two levels: the script state
        // stays, with whatever globals the file left.
        farm.RemoveAllManagerObjects();
        if (ZObject* object = farm.GetObjectA(objectClass.classId, "fuzz"))
            object->Release();
        farm.RemoveAllManagerObjects();
        TakeDown();
    }
    return 0;
}
