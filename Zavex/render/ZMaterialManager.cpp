#include "render/ZMaterialManager.h"

#include "core/ZClassFarm.h"
#include "core/ZLog.h"
#include "core/ZObjectLoadScope.h"
#include "core/ZObjectManagerTable.h"
#include "core/ZScript.h"
#include "render/ZResourceLog.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cctype>
#include <string>

template <> ZAVEX_API ZMaterialManager* ZSingleton<ZMaterialManager>::Instance = nullptr;

namespace {
constexpr char LoadingRetVal[] = "Loading_RetVal";

const ZObjectManagerRow& MaterialRow()
{
    static const ZObjectManagerRow fallback{ZMaterial::ClassID, "mat", ZFSP_MATERIALS, false, ZMS_ENGINE, nullptr};
    const ZObjectManagerRow* row = ZFindObjectManagerRow(ZMaterial::ClassID);
    return row ? *row : fallback;
}

// Keeps the global "Loading_RetVal" of the engine's script state aside while a material file runs: it is
// cleared first and put back afterwards. Raw access, so no tag method of the scripts runs meanwhile.
class LoadingRetValGuard
{
public:
    LoadingRetValGuard()
        : m_State(ZScript::Script ? ZScript::Script->GetState() : nullptr)
        , m_Top(0)
    {
        if (!m_State || !lua_checkstack(m_State, 4)) {
            m_State = nullptr;
            return;
        }
        m_Top = lua_gettop(m_State);
        lua_pushstring(m_State, LoadingRetVal);
        lua_rawget(m_State, LUA_GLOBALSINDEX); // the saved value, at m_Top + 1
        lua_pushstring(m_State, LoadingRetVal);
        lua_pushnil(m_State);
        lua_rawset(m_State, LUA_GLOBALSINDEX);
    }
    ~LoadingRetValGuard()
    {
        if (!m_State)
            return;
        lua_pushstring(m_State, LoadingRetVal);
        lua_pushvalue(m_State, m_Top + 1);
        lua_rawset(m_State, LUA_GLOBALSINDEX);
        lua_settop(m_State, m_Top);
    }
    LoadingRetValGuard(const LoadingRetValGuard&) = delete;
    LoadingRetValGuard& operator=(const LoadingRetValGuard&) = delete;

    bool IsReady() const { return m_State != nullptr; }

private:
    lua_State* m_State;
    int m_Top;
};
} // namespace

ZObject* ZTypedObjectManager<ZMaterial>::CreateObject(unsigned long)
{
    return ZCreateManagedObject<ZMaterial>(m_ClassID);
}

ZObject* ZTypedObjectManager<ZMaterial>::CloneObject(ZObject* source, const char*)
{
    return ZShareManagedObject(source, m_ClassID);
}

ZObject* ZTypedObjectManager<ZMaterial>::LoadObject(const char* name)
{
    if (!name || !*name)
        return nullptr;
    std::string fileName = ObjectFileName(name);
    if (!IsSafeObjectName(name)) {
        ZLog::ReportError("Can't load material : %s", fileName.c_str());
        return nullptr;
    }

    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (std::find(m_LoadingNames.begin(), m_LoadingNames.end(), key) != m_LoadingNames.end())
        return nullptr;

    ZObject* object = nullptr;
    {
        m_LoadingNames.push_back(key);
        LoadingRetValGuard guard;
        ZObjectLoadScope created;
        if (guard.IsReady() && ZScript::Script && ZScript::Script->DoFile(fileName.data(), m_PathKind) == ZSCRIPT_OK) {
            const ZScript::Object value = ZScript::Script->GetGlobal(LoadingRetVal);
            // Engine objects reach scripts as light user data; any other value is no object. Only an object
            // this run made, or one this manager holds, is known to be alive: a file that kept its material
            // in a global of its own hands back, on a later run, one that may have been freed since.
            if (lua_type(value.GetState(), static_cast<int>(value.GetStackIndex())) == LUA_TLIGHTUSERDATA) {
                auto* left = static_cast<ZObject*>(value.GetUserData());
                if (created.Made(left) || HoldsObject(left))
                    object = left;
                else if (left)
                    ZLog::ReportError("Material file %s returned an object it did not make", fileName.c_str());
            }
            ZScript::Script->Pop();
        }
        // The objects the file made and neither returned nor handed to a manager go back.
        created.ReleaseUnclaimed(object);
    }
    m_LoadingNames.pop_back();

    if (object && object->GetClassID() != m_ClassID) {
        // The file's reference is ours to give back unless the object's own manager holds it.
        const ZObjectManager* owner = ZClassFarm::GetInstance().GetManager(object->GetClassID());
        if (!owner || !owner->HoldsObject(object))
            object->Release();
        object = nullptr;
    }
    if (!object) {
        ZLog::ReportError("Can't load material : %s", fileName.c_str());
        return nullptr;
    }
    // A material that the file handed to this manager (a description) keeps the creation reference here;
    // the caller gets one of its own.
    if (HoldsObject(object))
        object->AddRef();
    ZResourceLogInfo("Loaded material : %s", fileName.c_str());
    return object;
}

ZMaterialManager::ZMaterialManager()
    : ZTypedObjectManager<ZMaterial>(MaterialRow())
{}

ZMaterialManager::~ZMaterialManager() = default;
