#include "core/ZObjectManager.h"

#include "core/ZClassFarm.h"
#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "core/ZObject.h"
#include "core/ZObjectLoadScope.h"
#include "core/ZObjectManagerTable.h"
#include "core/ZScript.h"
#include "ZCaseCompare.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace {
constexpr char LoadingRetVal[] = "Loading_RetVal";

std::string Lower(const char* text)
{
    std::string out(text ? text : "");
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A Lua name or a dotted path of names: the only text that may stand before the table of an object file.
bool IsFunctionName(const char* text)
{
    bool nameStart = true;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '.' && !nameStart) {
            nameStart = true;
        } else if (std::isalpha(c) || c == '_' || (!nameStart && std::isdigit(c))) {
            nameStart = false;
        } else {
            return false;
        }
    }
    return *text && !nameStart;
}

// A loaded object that is not used: the script's reference is given back unless the object's manager holds
// it (a description the file handed to its manager).
void GiveBack(ZObject* object)
{
    const ZObjectManager* owner = ZClassFarm::GetInstance().GetManager(object->GetClassID());
    if (!owner || !owner->HoldsObject(object))
        object->Release();
}

bool WriteText(ZFile* file, const std::string& text)
{
    return file->WriteS(text.c_str()) == text.size();
}
} // namespace

ZObjectManager::ZObjectManager(const ZObjectManagerRow& row)
    : ZObjectManager(row.ClassID, row.Extension, row.PathKind, row.IdFlag)
{}

ZObjectManager::ZObjectManager(ZTCLSID classId, const char* extension, ZTFILESYSPATH kind, bool idFlag)
    : m_IdFlag(idFlag)
    , m_ClassID(classId)
    , m_PathKind(ZFSP_ASGIVEN)
    , m_FileExtension("")
{
    SetPath(kind);
    SetFileExtension(extension);
    m_Objects.reserve(InitialCapacity);
}

ZObjectManager::ZObjectManager(ZTCLSID classId, bool idFlag)
    : ZObjectManager(classId, "", ZFSP_ASGIVEN, idFlag)
{}

ZObjectManager::~ZObjectManager()
{
    ZObjectManager::RemoveAllObjects();
    ZClassFarm::ForgetManager(this);
}

long ZObjectManager::UnloadAll()
{
    return RemoveAllObjects();
}

long ZObjectManager::RemoveAllObjects()
{
    // An object's destructor may reach this manager again: empty the array before releasing.
    std::vector<ZObject*> objects;
    objects.swap(m_Objects);
    m_Objects.reserve(InitialCapacity);
    for (ZObject* object : objects)
        object->Release();
    return 1;
}

ZObject* ZObjectManager::GetObject(const char* name)
{
    if (!name || !*name)
        return nullptr;
    if (ZObject* held = FindObject(name)) {
        held->AddRef();
        return held;
    }
    ZObject* loaded = LoadObject(name);
    // Once held, the manager keeps the load's reference and the caller gets one more; an object that is not
    // taken (held already, or its name is taken) keeps the load's reference for the caller.
    if (loaded && AddObject(loaded))
        loaded->AddRef();
    return loaded;
}

ZObject* ZObjectManager::LoadObject(const char* name)
{
    if (!name || !*name)
        return nullptr;
    if (!IsSafeObjectName(name)) {
        ZLog::ReportError("Refused object name outside the search folders: %.300s", name);
        return nullptr;
    }
    const std::string fileName = ObjectFileName(name);
    const std::string key = Lower(name);
    if (std::find(m_Loading.begin(), m_Loading.end(), key) != m_Loading.end()) {
        ZLog::ReportError("Object file %s asks for its own object while it loads", fileName.c_str());
        return nullptr;
    }
    m_Loading.push_back(key);
    ZObject* object = nullptr;
    const bool ran = RunObjectFile(fileName, object);
    m_Loading.pop_back();

    if (object && ran && object->GetClassID() != m_ClassID)
        ZLog::ReportError("Object file %s made an object of class %u, not %u", fileName.c_str(),
                          static_cast<unsigned>(object->GetClassID()), static_cast<unsigned>(m_ClassID));
    if (object && (!ran || object->GetClassID() != m_ClassID)) {
        GiveBack(object);
        object = nullptr;
    }
    if (!object) {
        ZLog::ReportError("Can't load object : %s", fileName.c_str());
        return nullptr;
    }
    if (ZPlatformCaseCompare(object->GetName(), name) != 0)
        ZLog::ReportError("WARNING! Object name %s doesn't match file name %s", object->GetName(), name);
    // A description that the file handed to this manager is held with the creation reference; the caller
    // gets a reference of its own.
    if (HoldsObject(object))
        object->AddRef();
    return object;
}

bool ZObjectManager::RunObjectFile(const std::string& fileName, ZObject*& object)
{
    object = nullptr;
    ZScript* script = ZScript::Script;
    lua_State* L = script ? script->GetState() : nullptr;
    if (!L || !lua_checkstack(L, 4))
        return false;

    // Raw access: no tag method of the script may run (or raise) while the global is swapped.
    const int top = lua_gettop(L);
    lua_pushstring(L, LoadingRetVal);
    lua_rawget(L, LUA_GLOBALSINDEX); // the saved value, at top + 1
    lua_pushstring(L, LoadingRetVal);
    lua_pushnil(L);
    lua_rawset(L, LUA_GLOBALSINDEX);

    std::string name = fileName;
    ZObjectLoadScope created;
    const bool ran = ZScript::Script && ZScript::Script->DoFile(name.data(), m_PathKind) == ZSCRIPT_OK;
    // Whatever the global holds now was put there by this run, also when the run failed half-way. The value
    // may still be stale: object files share one script state, and a file that keeps its object in a global
    // of its own hands back, on a later run, an object that may have been freed since. Only an object this
    // run made, or one this manager holds, is known to be alive; anything else is never touched.
    lua_pushstring(L, LoadingRetVal);
    lua_rawget(L, LUA_GLOBALSINDEX);
    // Engine objects reach scripts as light user data (ZScript::PushReturnValue).
    if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
        ZObject* left = static_cast<ZObject*>(lua_touserdata(L, -1));
        if (created.Made(left) || HoldsObject(left))
            object = left;
        else if (left)
            ZLog::ReportError("Object file %s returned an object it did not make", fileName.c_str());
    }
    lua_pop(L, 1);
    // The objects the file made and neither returned nor handed to a manager go back.
    created.ReleaseUnclaimed(object);

    lua_pushstring(L, LoadingRetVal);
    lua_pushvalue(L, top + 1);
    lua_rawset(L, LUA_GLOBALSINDEX);
    lua_settop(L, top);
    return ran;
}

void ZObjectManager::Reserved7() {}

bool ZObjectManager::Save(ZObject* object, const char* functionName)
{
    if (!object)
        return false;
    if (!IsSafeObjectName(object->GetName())) {
        ZLog::ReportError("Refused object name outside the search folders: %s", object->GetName());
        return false;
    }
    if (functionName && !IsFunctionName(functionName)) {
        ZLog::ReportError("Refused object file function name: %.300s", functionName);
        return false;
    }
    ZFileSystem* fs = ZFileSystem::GetInstancePtr();
    if (!fs)
        return false;
    if (!fs->GetPath(m_PathKind)) {
        ZLog::ReportError("No search path of kind %d to save %s in", static_cast<int>(m_PathKind), object->GetName());
        return false;
    }
    ZFile* file = fs->Create();
    if (!file)
        return false;
    file->SetPath(m_PathKind);
    const std::string fileName = ObjectFileName(object->GetName());
    bool written = false;
    if (file->Open(fileName.c_str(), ZFM_WRITE)) {
        const std::string classId = std::to_string(static_cast<int32_t>(m_ClassID));
        bool ok = WriteText(file, "-- Object CLSID : " + classId + "\n\n");
        ok = ok && WriteText(file, std::string(functionName ? functionName : "CreateObject") + "{\n");
        ok = ok && WriteText(file, "  CLSID = " + classId + ",\n");
        ok = ok && object->Save(file);
        ok = ok && WriteText(file, "};\n");
        // A file whose body could not be written is dropped (destroying an open file saves nothing).
        if (ok) {
            file->Close();
            written = file->LastSaveSucceeded();
        }
    }
    fs->Destroy(file);
    return written;
}

bool ZObjectManager::SaveObject(const char* name)
{
    if (!name)
        return false;
    ZObject* object = FindObject(name);
    return object && Save(object, nullptr);
}

bool ZObjectManager::GetInfo(int, int*, char**)
{
    return false;
}

ZObject* ZObjectManager::FindObject(const char* name, unsigned long* index) const
{
    if (!name)
        return nullptr;
    for (size_t i = 0; i < m_Objects.size(); ++i) {
        if (ZPlatformCaseCompare(m_Objects[i]->GetName(), name) == 0) {
            if (index)
                *index = static_cast<unsigned long>(i);
            return m_Objects[i];
        }
    }
    return nullptr;
}

bool ZObjectManager::AddObject(ZObject* obj)
{
    if (!obj || HoldsObject(obj) || FindObject(obj->GetName()))
        return false;
    m_Objects.push_back(obj);
    // The array grows to the new count plus half of it when an append fills it.
    if (m_Objects.size() == m_Objects.capacity())
        m_Objects.reserve(m_Objects.size() + m_Objects.size() / 2);
    return true;
}

bool ZObjectManager::HoldsObject(const ZObject* obj) const
{
    return obj && std::find(m_Objects.begin(), m_Objects.end(), obj) != m_Objects.end();
}

ZObject* ZObjectManager::GetObjectAt(unsigned long index) const
{
    return index < m_Objects.size() ? m_Objects[index] : nullptr;
}

bool ZObjectManager::IsSafeObjectName(const char* name)
{
    if (!name || !*name || strnlen(name, ZObject::NameSize) >= static_cast<size_t>(ZObject::NameSize))
        return false;
    if (name[0] == '/' || name[0] == '\\')
        return false;
    const char* component = name;
    for (const char* p = name;; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == ':' || (c != 0 && c < 0x20) || c == 0x7F)
            return false;
        if (c == 0 || c == '/' || c == '\\') {
            if (p - component == 2 && component[0] == '.' && component[1] == '.')
                return false;
            if (c == 0)
                return true;
            component = p + 1;
        }
    }
}

std::string ZObjectManager::ObjectFileName(const char* name) const
{
    return std::string(name ? name : "") + "." + m_FileExtension;
}
